// The groups: chains that would join conflicting records, records that
// several groups would claim, the kept record and the groups' numbers.
#include "dedup/duplicate_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dedup/owned_record.h"

namespace citeweld {
namespace {

// Feeds made-up records to a DuplicateMatcher and checks how they are grouped, which are kept and
// which pairs are listed as merely possible. Match adds the records in order and then calls
// Finish; Groups and Possible turn the result into plain lists to compare. Records are written as
// key=value parts, and tests append parts to these shared texts, where a later sp or is replaces
// the earlier one.
const std::string kCrabs =
    "ti=Tidal rhythms in the feeding of shore crabs|py=1998|au=Marsh, A|so=J Coastal Ecol|vl=12|is=3|sp=201-209";
const std::string kSeabirds = "ti=Seabird colonies of the northern coasts|py=2004|au=Lindqvist, E|vl=7|sp=15-22";
const std::string kThinCrabs = "ti=Tidal rhythms in the feeding of shore crabs|py=1998|au=Marsh, A";

MatchResult Match(const std::vector<std::string>& records) {
  DuplicateMatcher matcher;
  for (const std::string& record : records) matcher.Add(MadeUp(record).View());
  EXPECT_EQ(matcher.Size(), records.size());
  return matcher.Finish();
}

// One number for each record, in the order added; 0 means the record is in no group.
std::vector<std::uint32_t> Groups(const MatchResult& result) {
  std::vector<std::uint32_t> groups;
  for (const MatchPlacement& placement : result.records) groups.push_back(placement.group);
  return groups;
}

// Record indexes count from 0. The order of the result is kept, so the tests also fix the order in
// which pairs are listed.
std::vector<std::string> Possible(const MatchResult& result) {
  std::vector<std::string> pairs;
  for (const PossiblePair& pair : result.possible) {
    pairs.push_back(std::to_string(pair.first) + "-" + std::to_string(pair.second) + " " + PossibleWords(pair));
  }
  return pairs;
}

TEST(DuplicateMatcherTest, AChainNeverJoinsRecordsWithDifferentDois) {
  // The third matches both, but the first two have different DOIs.
  const MatchResult result = Match({kCrabs + "|do=10.1000/one", kCrabs + "|do=10.1000/two", kCrabs});
  // Record 2 fits both others equally well and joins record 0 by the earlier pair; record 1, whose
  // DOI conflicts with record 0's, stays alone.
  EXPECT_EQ(Groups(result), (std::vector<std::uint32_t>{1, 0, 1}));
  EXPECT_EQ(Possible(result), (std::vector<std::string>{
                                   "0-1 title, year, first author and pages; DOIs differ",
                                   "1-2 title, year, first author and pages; in another group that conflicts"}));
}

TEST(DuplicateMatcherTest, ARecordClaimedTwiceGoesWithItsStrongestMatch) {
  // The empty is drops the issue, and the pages start at 215 instead of 201, so this record
  // conflicts with kCrabs. kThinCrabs has no volume or pages and fits both.
  const std::string other_page = kCrabs + "|is=|sp=215-220";
  // Equal claims: the earlier pair first.
  MatchResult result = Match({kCrabs, other_page, kThinCrabs});
  EXPECT_EQ(Groups(result), (std::vector<std::uint32_t>{1, 0, 1}));
  EXPECT_EQ(Possible(result), (std::vector<std::string>{
                                   "0-1 title, year, first author and volume; start pages differ",
                                   "1-2 title, year and first author; in another group that conflicts"}));
  // A shared DOI outweighs the title.
  result = Match({kCrabs, other_page + "|do=10.1000/x", kThinCrabs + "|do=10.1000/X"});
  // DOIs match without regard to case, so x and X join records 1 and 2 first. Record 0 then stays
  // out, because its start page conflicts with record 1's.
  EXPECT_EQ(Groups(result), (std::vector<std::uint32_t>{0, 1, 1}));
  EXPECT_EQ(result.records[2].rule, MatchRule::kSameDoi);
  EXPECT_EQ(Possible(result), (std::vector<std::string>{
                                   "0-1 title, year, first author and volume; start pages differ",
                                   "0-2 title, year and first author; in another group that conflicts"}));
}

TEST(DuplicateMatcherTest, AClaimIsListedOnceForEachGroupThatMakesIt) {
  // The last record matches both of the second group but joins the first.
  const MatchResult result =
      Match({kCrabs + "|do=10.1000/one", kCrabs + "|do=10.1000/two", kCrabs + "|is=|do=10.1000/two", kThinCrabs});
  EXPECT_EQ(Groups(result), (std::vector<std::uint32_t>{1, 2, 2, 1}));
  // Record 3 goes with record 0, so both members of group 2 lose their claim to it, yet just 1-3
  // is listed, not 2-3. Pairs 0-1 and 0-2 both appear, since there the two records themselves
  // conflict.
  EXPECT_EQ(Possible(result), (std::vector<std::string>{
                                   "0-1 title, year, first author and pages; DOIs differ",
                                   "0-2 title, year, first author and pages; DOIs differ",
                                   "1-3 title, year and first author; in another group that conflicts"}));
}

TEST(DuplicateMatcherTest, GroupsNumberedByTheirFirstRecordWhichIsKept) {
  const MatchResult result = Match({kSeabirds, kCrabs, kSeabirds + "|au=LINDQVIST E", "ti=Alone on a rock|au=X, Y",
                                    kCrabs + "|py=1999", kThinCrabs + "|do=10.1000/c"});
  EXPECT_EQ(result.groups, 2u);
  // The seabirds come first and make group 1 (records 0 and 2); the crabs make group 2 (1, 4 and
  // 5). The year 1999 does not keep record 4 from matching 1998.
  EXPECT_EQ(Groups(result), (std::vector<std::uint32_t>{1, 2, 1, 0, 2, 2}));
  std::vector<bool> kept;
  for (const MatchPlacement& placement : result.records) kept.push_back(placement.kept);
  // False covers both removed duplicates and record 3, which is in no group, so kept must be read
  // together with group.
  EXPECT_EQ(kept, (std::vector<bool>{true, true, false, false, false, false}));
  EXPECT_EQ(result.records[0].rule, MatchRule::kTitleYearAuthorPages) << "the kept record's strongest match";
  EXPECT_EQ(result.records[3].rule, MatchRule::kNone);
  // Kept records are not counted: 2 and 4 fall to the rule with pages and 5 to the one without, 3
  // in all, which is the five grouped records less the two kept.
  EXPECT_EQ(result.removed_by_rule[static_cast<std::size_t>(MatchRule::kTitleYearAuthorPages)], 2u);
  EXPECT_EQ(result.removed_by_rule[static_cast<std::size_t>(MatchRule::kTitleYearAuthor)], 1u);
}

TEST(DuplicateMatcherTest, RecordsWithoutTitleOrAuthorsJoinOnlyByIdentifier) {
  const MatchResult result = Match({"do=10.1000/d|py=1998", "pm=42", kCrabs + "|do=10.1000/D", kSeabirds + "|pm=42",
                                    "py=1998", "py=1998|so=J Coastal Ecol"});
  EXPECT_EQ(Groups(result), (std::vector<std::uint32_t>{1, 2, 1, 2, 0, 0}));
  EXPECT_EQ(result.records[2].rule, MatchRule::kSameDoi);
  EXPECT_EQ(result.records[3].rule, MatchRule::kSamePmid);
  // Record 5 shares year and source with record 2, yet without a title or author that does not
  // even make a possible pair.
  EXPECT_TRUE(result.possible.empty());
}

TEST(DuplicateMatcherTest, ManyCopiesMakeOneGroup) {
  std::vector<std::string> records(300, kCrabs);
  records.push_back(kSeabirds);
  const MatchResult result = Match(records);
  EXPECT_EQ(result.groups, 1u);
  for (std::size_t i = 0; i < 300; ++i) EXPECT_EQ(result.records[i].group, 1u) << "record " << i;
  EXPECT_EQ(result.records[300].group, 0u);
}

TEST(DuplicateMatcherTest, BytesOfAnyKindInEveryField) {
  // Markup, entities and brackets cut short, bytes that are no UTF-8, NULs,
  // long fields, and one record twice: every record is placed (and under
  // the sanitizers nothing reads or writes out of bounds).
  std::uint64_t state = 12345;
  // A xorshift generator with a fixed seed, so each run builds the same records. The state must
  // not start at 0, since shifts and xors would keep it there.
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // The NUL needs the counted constructor, because a literal holding just a NUL would convert to
  // an empty string.
  const std::string pieces[] = {"<", "</i", "&", "&#", "&#x110000;", "&amp", "[", "]", "]]", "\xC3", "\xE2\x80",
                                "\xF4\x90\x80\x80", std::string(1, '\0'), "10.", "10.1234/", "-", "e", ",", " ",
                                "Marsh", "1998", std::string(300, 'x')};
  const auto random_text = [&] {
    std::string text;
    for (std::uint64_t n = next() % 12; n > 0; --n) text += pieces[next() % std::size(pieces)];
    return text;
  };
  std::vector<OwnedRecord> records(400);
  for (OwnedRecord& record : records) {
    for (std::string* field : {&record.id, &record.title, &record.year, &record.first_author, &record.source,
                               &record.volume, &record.issue, &record.pages, &record.doi, &record.pmid,
                               &record.type, &record.format}) {
      *field = random_text();
    }
    record.authors = next() % 3;
  }
  records.push_back(records[7]);
  DuplicateMatcher matcher;
  for (const OwnedRecord& record : records) matcher.Add(record.View());
  const MatchResult result = matcher.Finish();
  ASSERT_EQ(result.records.size(), records.size());
  for (const MatchPlacement& placement : result.records) EXPECT_LE(placement.group, result.groups);
  // Strictly less: the earlier record comes first, and none is paired with itself.
  for (const PossiblePair& pair : result.possible) EXPECT_LT(pair.first, pair.second);
}

TEST(DuplicateMatcherTest, NothingToMatch) {
  const MatchResult result = Match({});
  EXPECT_TRUE(result.records.empty());
  EXPECT_EQ(result.groups, 0u);
  // A record with no fields still gets its place in the result.
  EXPECT_EQ(Match({""}).records.size(), 1u);
}

}  // namespace
}  // namespace citeweld
