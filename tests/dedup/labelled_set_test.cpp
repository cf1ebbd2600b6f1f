// The labelled set of duplicates (tests/data/duplicates): the matcher's
// groups scored as score-duplicates scores a table, record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

#include "dedup/duplicate_matcher.h"
#include "dedup/labelled_set.h"
#include "dedup/match_results.h"

namespace citeweld {
namespace {

// Every record goes through the matcher in input order, and the ids left after removing duplicates
// are scored against the true groups. The number of records is asserted first, since the limits at
// the end hold for this set alone.
TEST(LabelledSetTest, NoFalseMergeAndAtLeast312Of314Found) {
  const LabelledSet set = ReadLabelledSet();
  ASSERT_EQ(set.records.size(), 1292u);
  DuplicateMatcher matcher;
  for (const OwnedRecord& record : set.records) matcher.Add(record.View());
  const MatchResult result = matcher.Finish();
  std::set<std::string> kept;
  for (std::size_t i = 0; i < set.records.size(); ++i) {
    // A record in no group is unique and stays, and a group leaves just its kept record.
    if (result.records[i].group == 0 || result.records[i].kept) kept.insert(set.records[i].id);
  }
  const DuplicateScore score = ScoreKept(set, kept);
  std::cout << "TP " << score.tp << " FP " << score.fp << " FN " << score.fn << " TN " << score.tn << "\n";
  // The details are printed on request and change nothing in the checks below.
  if (std::getenv("CITEWELD_DEDUP_DETAILS") != nullptr) {
    // True groups are numbered from 1, so that 0 can mean no group, as it does in the matcher's
    // placements.
    std::map<std::string, std::size_t> truth;
    for (std::size_t g = 0; g < set.groups.size(); ++g) {
      for (const std::string& id : set.groups[g]) truth[id] = g + 1;
    }
    const auto group_of = [&](std::size_t i) {
      const auto found = truth.find(set.records[i].id);
      return found == truth.end() ? 0 : found->second;
    };
    const auto show = [&](std::size_t i) {
      const OwnedRecord& r = set.records[i];
      std::cout << "    " << r.id << " [" << group_of(i) << "] g" << result.records[i].group
                << " " << RuleWords(result.records[i].rule) << " | " << r.title << " | " << r.year << " | "
                << r.first_author << " (" << r.authors << ") | " << r.source << " | " << r.volume << " ("
                << r.issue << ") " << r.pages << "\n";
    };
    // Compares every pair once, about 834,000 pairs for 1292 records, with map lookups for each.
    // That is one reason to keep it behind the environment variable.
    for (std::size_t i = 0; i < set.records.size(); ++i) {
      for (std::size_t j = i + 1; j < set.records.size(); ++j) {
        // Both comparisons require a group other than 0; otherwise two unique records would count
        // as belonging together.
        const bool same_truth = group_of(i) != 0 && group_of(i) == group_of(j);
        const bool same_group = result.records[i].group != 0 && result.records[i].group == result.records[j].group;
        if (same_truth != same_group) {
          std::cout << (same_group ? "FALSE MERGE\n" : "MISSED\n");
          show(i);
          show(j);
        }
      }
    }
    for (std::size_t r = 0; r < kMatchRules; ++r) {
      if (result.removed_by_rule[r] != 0) {
        std::cout << "RULE " << RuleWords(static_cast<MatchRule>(r)) << ": " << result.removed_by_rule[r] << "\n";
      }
    }
    // Lists the records joined by any rule other than title, year, author and pages, whose joins
    // appear only as a count above.
    for (std::size_t i = 0; i < set.records.size(); ++i) {
      const MatchRule rule = result.records[i].rule;
      if (rule != MatchRule::kNone && rule != MatchRule::kTitleYearAuthorPages) {
        std::cout << "JOINED BY " << RuleWords(rule) << "\n";
        show(i);
      }
    }
    for (const PossiblePair& pair : result.possible) {
      std::cout << "POSSIBLE " << PossibleWords(pair) << "\n";
      show(pair.first);
      show(pair.second);
    }
  }
  // No wrong merge is accepted, since it would drop a distinct record, while a few missed
  // duplicates are.
  EXPECT_EQ(score.fp, 0u);
  EXPECT_GE(score.tp, 312u);
}

// The groups as sets of ids, each with the id of its kept record.
std::set<std::pair<std::string, std::set<std::string>>> GroupsOf(const std::vector<OwnedRecord>& records) {
  DuplicateMatcher matcher;
  for (const OwnedRecord& record : records) matcher.Add(record.View());
  const MatchResult result = matcher.Finish();
  std::map<std::uint32_t, std::pair<std::string, std::set<std::string>>> groups;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const MatchPlacement& placement = result.records[i];
    if (placement.group == 0) continue;
    auto& group = groups[placement.group];
    if (placement.kept) group.first = records[i].id;
    // Records are visited in input order, so an empty set means that this is the group's first
    // record.
    if (group.second.empty()) {
      EXPECT_TRUE(placement.kept) << "the group's first record is the one kept";
    }
    group.second.insert(records[i].id);
  }
  std::set<std::pair<std::string, std::set<std::string>>> sets;
  // The group number is dropped, because it may change with the input order while the ids of a
  // group should not.
  for (auto& [number, group] : groups) sets.insert(group);
  return sets;
}

// Repeats the thread comparison on real records. The check for possible pairs makes sure that this
// part of the result is compared too.
TEST(LabelledSetTest, OneThreadAndManyGiveTheSameResult) {
  const LabelledSet set = ReadLabelledSet();
  const MatchResult alone = MatchOn(1, set.records);
  EXPECT_GT(alone.possible.size(), 0u);
  for (const std::size_t threads : {2u, 5u, 16u}) {
    EXPECT_EQ(FirstDifference(MatchOn(threads, set.records), alone), "") << threads << " threads";
  }
}

// Only the ids in each group are compared across orders. Which record is kept does depend on the
// order, so it is checked separately against the positions in the shuffled list.
TEST(LabelledSetTest, TheGroupsDoNotDependOnTheOrder) {
  const LabelledSet set = ReadLabelledSet();
  std::set<std::set<std::string>> first;
  for (const auto& [kept, ids] : GroupsOf(set.records)) first.insert(ids);
  std::vector<OwnedRecord> shuffled = set.records;
  for (const unsigned seed : {1u, 2u, 3u}) {
    // The list is not reset between seeds, so each shuffle starts from the order the previous one
    // left.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < shuffled.size(); ++i) position[shuffled[i].id] = i;
    std::set<std::set<std::string>> again;
    for (const auto& [kept, ids] : GroupsOf(shuffled)) {
      again.insert(ids);
      // The kept record must come no later than any member of its group; it is compared with
      // itself as well, hence the less-or-equal.
      for (const std::string& id : ids) EXPECT_LE(position[kept], position[id]) << "seed " << seed;
    }
    EXPECT_EQ(again, first) << "seed " << seed;
  }
}

}  // namespace
}  // namespace citeweld
