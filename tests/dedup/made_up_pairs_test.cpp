// Made-up pairs of records through the whole matcher: one per rule that
// merges, one per guard that keeps records apart.
#include <gtest/gtest.h>

#include <string>

#include "dedup/duplicate_matcher.h"
#include "dedup/owned_record.h"

namespace citeweld {
namespace {

// One record to vary: later fields replace earlier ones.
const std::string kCrabs =
    "ti=Tidal rhythms in the feeding of shore crabs|py=1998|au=Marsh, A|n=2|so=J Coastal Ecol|vl=12|is=3|"
    "sp=201-209|ty=JOUR";
// The title alone, for second records that must leave the other fields empty instead of repeating
// those of the full record.
const std::string kCrabsTitle = "ti=Tidal rhythms in the feeding of shore crabs";

// What a pair should come to: merged by a rule, reported as possible with the rule that suggested
// it and the obstacle that stopped it, or left apart with no report. The rule and obstacle stay
// kNone where they do not apply.
struct Expected {
  enum class Kind { kMerge, kPossible, kApart } kind;
  MatchRule rule = MatchRule::kNone;
  Obstacle obstacle = Obstacle::kNone;
};
Expected Merge(MatchRule rule) { return {Expected::Kind::kMerge, rule, Obstacle::kNone}; }
Expected Possible(MatchRule rule, Obstacle obstacle) { return {Expected::Kind::kPossible, rule, obstacle}; }
const Expected kApart = {Expected::Kind::kApart};

struct Case {
  const char* what;
  std::string first, second;
  Expected expected;
};

// Runs one pair through a fresh matcher, so no case can affect another. The records get the
// indexes 0 and 1 in the order added, which the checks below use.
void Check(const Case& c) {
  DuplicateMatcher matcher;
  matcher.Add(MadeUp(c.first).View());
  matcher.Add(MadeUp(c.second).View());
  const MatchResult result = matcher.Finish();
  ASSERT_EQ(result.records.size(), 2u);
  switch (c.expected.kind) {
    case Expected::Kind::kMerge:
      EXPECT_EQ(result.groups, 1u) << "case " << c.what;
      EXPECT_EQ(result.records[0].group, 1u) << "case " << c.what;
      EXPECT_EQ(result.records[1].group, 1u) << "case " << c.what;
      // The record added first is the one kept, and the other is the duplicate.
      EXPECT_TRUE(result.records[0].kept && !result.records[1].kept) << "case " << c.what;
      // The rule is read from the removed record. Comparing the words instead of the values makes
      // a failure readable.
      EXPECT_EQ(RuleWords(result.records[1].rule), RuleWords(c.expected.rule)) << "case " << c.what;
      // A merged pair must not be reported as possible as well.
      EXPECT_TRUE(result.possible.empty()) << "case " << c.what;
      break;
    case Expected::Kind::kPossible:
      EXPECT_EQ(result.groups, 0u) << "case " << c.what;
      // This has to stop the check on failure, because the lines below read the first possible
      // pair.
      ASSERT_EQ(result.possible.size(), 1u) << "case " << c.what;
      EXPECT_EQ(result.possible[0].first, 0u);
      EXPECT_EQ(result.possible[0].second, 1u);
      EXPECT_EQ(PossibleWords(result.possible[0]),
                PossibleWords({0, 1, c.expected.rule, c.expected.obstacle}))
          << "case " << c.what;
      break;
    case Expected::Kind::kApart:
      EXPECT_EQ(result.groups, 0u) << "case " << c.what;
      // The message is built only when the check fails, and then there is at least one possible
      // pair to read.
      EXPECT_TRUE(result.possible.empty()) << "case " << c.what << ": " << PossibleWords(result.possible[0]);
      break;
  }
}

// Each second record is usually the first with one field replaced, so the expected rule shows what
// is left to confirm the match. Emptying the pages leaves volume 12 to do it; changing the issue
// to 4 leaves the range 201-209; changing the start page to 205 leaves volume 12 and issue 3.
TEST(MadeUpPairsTest, EachRuleThatMerges) {
  // The cases name the exact rule, not just a merge, so a change that lets another rule claim a
  // pair first fails here. A year one apart merges in this list because the pages agree; with
  // nothing else to confirm it, the same gap is only a possible pair in the next test.
  const Case cases[] = {
      {"the same DOI, in another case, behind a prefix", kCrabs + "|do=10.1000/ABC.1",
       kCrabsTitle + "|do=https://doi.org/10.1000/abc.1", Merge(MatchRule::kSameDoi)},
      {"a record with only a DOI", kCrabs + "|do=10.1000/xyz", "do=10.1000/XYZ", Merge(MatchRule::kSameDoi)},
      {"the same PMID", kCrabs + "|pm=12230038|fmt=medline|ty=Journal Article",
       "ti=Tidal rhythms of feeding in shore crabs|pm=12230038", Merge(MatchRule::kSamePmid)},
      {"the same accession number", kCrabs + "|id=WOS:000123456700001|fmt=wos|ty=Article",
       kCrabsTitle + "|id=WOS:000123456700001", Merge(MatchRule::kSameAccession)},
      {"title, year, first author and pages, written otherwise", kCrabs,
       "ti=TIDAL RHYTHMS IN THE FEEDING OF SHORE-CRABS.|py=1998|au=MARSH A|vl=12|is=3|sp=201-9",
       Merge(MatchRule::kTitleYearAuthorPages)},
      {"accents, markup and entities in the title and the name",
       "ti=Étude of <i>Carcinus maenas</i> feeding &amp; tidal rhythms|py=2001|au=Müller, Jörg|vl=5|sp=10-20",
       "ti=Etude of Carcinus maenas feeding and tidal rhythms|py=2001|au=Muller J|vl=5|sp=10",
       Merge(MatchRule::kTitleYearAuthorPages)},
      {"the year one apart, with the same pages", kCrabs, kCrabs + "|py=1999", Merge(MatchRule::kTitleYearAuthorPages)},
      {"a letter apart in the title", kCrabs, kCrabs + "|ti=Tidal rythms in the feeding of shore crabs",
       Merge(MatchRule::kTitleYearAuthorPages)},
      {"notes in brackets and a translated title", kCrabs,
       kCrabs + "|ti=[Tidal rhythms in the feeding of shore crabs]. [German]", Merge(MatchRule::kTitleYearAuthorPages)},
      {"names written the other way round", kCrabs, kCrabs + "|au=Anna, Marsh", Merge(MatchRule::kTitleYearAuthorPages)},
      {"a conference paper and a journal article in one place", kCrabs, kCrabs + "|ty=CONF",
       Merge(MatchRule::kTitleYearAuthorPages)},
      {"one title the start of the other", kCrabs, kCrabs + "|ti=Tidal rhythms in the feeding of shore crabs: a field study",
       Merge(MatchRule::kTitleStartVolumePages)},
      {"a start page missing", kCrabs, kCrabs + "|sp=", Merge(MatchRule::kTitleYearAuthorVolume)},
      {"issues differ, the whole page range the same", kCrabs, kCrabs + "|is=4",
       Merge(MatchRule::kTitleYearAuthorPageRange)},
      {"start pages differ, volume and issue the same", kCrabs, kCrabs + "|sp=205",
       Merge(MatchRule::kTitleYearAuthorIssue)},
      {"title, year and first author, nothing else to compare", kCrabs, kCrabsTitle + "|py=1998|au=Marsh, Anna",
       Merge(MatchRule::kTitleYearAuthor)},
      {"a short title with its whole place", "ti=Stroke rehabilitation|py=2011|au=Langhorne, P|vl=377|is=9778|sp=1693-1702",
       "ti=STROKE REHABILITATION.|py=2011|au=Langhorne, Peter|vl=377|sp=1693-702", Merge(MatchRule::kGenericTitleLocation)},
  };
  for (const Case& c : cases) Check(c);
}

// Two outcomes are told apart here. Most pairs agree enough to be reported as possible, with the
// obstacle named, while the last ones must not be reported at all, for example two errata or two
// parts of one work.
TEST(MadeUpPairsTest, EachGuardThatKeepsRecordsApart) {
  // Written out in full because a field of the usual record is left out here, not replaced.
  const std::string no_author = "ti=Tidal rhythms in the feeding of shore crabs|py=1998|vl=12|is=3|sp=201-209";
  const std::string no_title = "py=1998|au=Marsh, A|vl=12|is=3|sp=201-209";
  // Title, year and first author without volume, issue or pages, so nothing is left to confirm or
  // contradict a match except what a case adds.
  const std::string thin = kCrabsTitle + "|py=1998|au=Marsh, A";
  // Several cases mirror a merge in the test above. There a differing start page is outweighed by
  // the same volume and issue; here the issue is emptied as well, and start pages 201 and 215
  // leave the pair only possible. Likewise a conference paper merges with an article in the same
  // place, but not when just title, year and author agree.
  const Case cases[] = {
      {"different DOIs", kCrabs + "|do=10.1000/a", kCrabs + "|do=10.1000/b",
       Possible(MatchRule::kTitleYearAuthorPages, Obstacle::kDoisDiffer)},
      {"different PMIDs", kCrabs + "|pm=1", kCrabs + "|pm=2", Possible(MatchRule::kTitleYearAuthorPages, Obstacle::kPmidsDiffer)},
      {"the same DOI, titles unlike", kCrabs + "|do=10.1000/a", "ti=Seabird colonies of the north|do=10.1000/a",
       Possible(MatchRule::kSameDoi, Obstacle::kTitlesDiffer)},
      {"a conflicting start page", kCrabs, kCrabs + "|is=|sp=215-220",
       Possible(MatchRule::kTitleYearAuthorVolume, Obstacle::kStartPagesDiffer)},
      {"volumes differ", kCrabs, kCrabs + "|vl=13|is=1|sp=5-9", Possible(MatchRule::kTitleYearAuthor, Obstacle::kVolumesDiffer)},
      {"a conference paper and a journal article of the same title", kCrabs, thin + "|so=Coastal Ecology Meeting|ty=CONF",
       Possible(MatchRule::kTitleYearAuthor, Obstacle::kConferenceAndArticle)},
      {"a book and a chapter of the same title", thin + "|ty=BOOK", thin + "|ty=CHAP|sp=1-20",
       Possible(MatchRule::kTitleYearAuthor, Obstacle::kKindsDiffer)},
      {"the year one apart, nothing to confirm it", thin, kCrabsTitle + "|py=1999|au=Marsh, A",
       Possible(MatchRule::kTitleYearAuthor, Obstacle::kYearsOneApart)},
      {"years two apart, whatever else agrees", kCrabs, kCrabs + "|py=2000",
       Possible(MatchRule::kTitleYearAuthorPages, Obstacle::kYearsDiffer)},
      {"different first authors", kCrabs, kCrabs + "|au=Okafor, B", Possible(MatchRule::kTitleYearAuthorPages, Obstacle::kFirstAuthorsDiffer)},
      {"a record without authors joins by identifier only", kCrabs, no_author,
       Possible(MatchRule::kTitleYearAuthorPages, Obstacle::kNoAuthors)},
      {"a record without a title joins by identifier only", kCrabs, no_title,
       Possible(MatchRule::kAuthorYearVolumePages, Obstacle::kNoTitle)},
      {"unlike titles in one place", kCrabs, kCrabs + "|ti=Feeding of crabs under the tides",
       Possible(MatchRule::kAuthorYearVolumePages, Obstacle::kTitlesDiffer)},
      {"Erratum twice", "ti=Erratum|py=2010|so=Stroke", "ti=Erratum|py=2010|so=Stroke", kApart},
      {"Erratum twice by one author, other pages", "ti=Erratum|py=2010|au=Marsh, A|vl=41|sp=e12",
       "ti=Erratum|py=2010|au=Marsh, A|vl=41|sp=e40", kApart},
      {"[Not Available] twice", "ti=[Not Available]|py=2010|au=Marsh, A", "ti=[Not Available]|py=2010|au=Marsh, A", kApart},
      {"an erratum and its article", kCrabs, "ti=Erratum: Tidal rhythms in the feeding of shore crabs|py=1999|au=Marsh, A|vl=13|sp=5",
       kApart},
      {"the second part of a work", "ti=Outcomes of stroke care. Part 1: gender|py=2010|au=Feigin, V|vl=75|sp=1597-1607",
       "ti=Outcomes of stroke care. Part 2: gender|py=2010|au=Feigin, V|vl=75|sp=1608-1616", kApart},
      {"two records with only DOIs, different", "do=10.1000/a", "do=10.1000/b", kApart},
      {"nothing alike", kCrabs, "ti=Seabird colonies of the north|py=2004|au=Lindqvist, E|vl=7|sp=15-22", kApart},
  };
  // The obstacle is compared along with the rule, so a pair held back for a different reason than
  // the one named fails too.
  for (const Case& c : cases) Check(c);
}

}  // namespace
}  // namespace citeweld
