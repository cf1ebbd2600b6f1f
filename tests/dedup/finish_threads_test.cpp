// The matcher's threads: the result on several against its one-thread
// fallback, keys made on threads and taken in order against Add, the sorts
// on threads against std::sort, and the work threads' tasks and failures.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dedup/duplicate_matcher.h"
#include "dedup/match_results.h"
#include "dedup/sorted_parts.h"
#include "dedup/work_threads.h"

namespace citeweld {
namespace {

// Enough records that every order is sorted and judged in several parts.
constexpr std::size_t kManyRecords = 40000;

// The one-thread result is the reference, and FirstDifference gives an empty text when two results
// agree. The lower bounds on groups, possible pairs and removals come first, because a comparison
// of nearly empty results would prove little.
TEST(FinishThreadsTest, OneThreadAndManyGiveTheSameResult) {
  const std::vector<OwnedRecord> records = ManyMadeUpRecords(kManyRecords, 7);
  const MatchResult alone = MatchOn(1, records);
  // The records hold what could differ: groups, claims and possible pairs.
  EXPECT_GT(alone.groups, 2000u);
  EXPECT_GT(alone.possible.size(), 100u);
  EXPECT_GT(alone.removed_by_rule[static_cast<std::size_t>(MatchRule::kSameDoi)], 0u);
  EXPECT_GT(alone.removed_by_rule[static_cast<std::size_t>(MatchRule::kTitleYearAuthorPages)], 0u);
  for (const std::size_t threads : {2u, 3u, 8u, 16u}) {
    EXPECT_EQ(FirstDifference(MatchOn(threads, records), alone), "") << threads << " threads";
  }
}

// Each maker handles one consecutive range of records and writes to its own row. Taking the rows
// one after another therefore restores the input order, which the comparison with MatchOn relies
// on.
TEST(FinishThreadsTest, KeysMadeOnThreadsAndTakenInOrderAreWhatAddTakes) {
  const std::vector<OwnedRecord> records = ManyMadeUpRecords(6000, 3);
  constexpr std::size_t kMakers = 4;
  // Sized before the threads start, so no row moves in memory while a thread appends to it.
  std::vector<std::string> rows(kMakers);
  std::vector<std::thread> makers;
  for (std::size_t t = 0; t < kMakers; ++t) {
    // The index is captured by value because the loop changes t while the thread is already
    // running.
    makers.emplace_back([&, t] {
      MatchKeyMaker maker;
      // Multiplying before dividing makes neighbouring ranges meet without a gap or overlap: with
      // 6000 records, maker 1 takes 1500 to 2999.
      for (std::size_t i = records.size() * t / kMakers; i < records.size() * (t + 1) / kMakers; ++i) {
        const std::size_t before = rows[t].size();
        maker.Append(records[i].View(), rows[t]);
        EXPECT_EQ(MatchKeysSize(std::string_view(rows[t]).substr(before)), rows[t].size() - before);
        EXPECT_LE(rows[t].size() - before, MatchKeyMaker::kMaxBytes);
      }
    });
  }
  for (std::thread& maker : makers) maker.join();
  DuplicateMatcher taken(1);
  for (const std::string& row : rows) {
    // Take returns how many bytes the first record's keys used, and dropping them leaves the view
    // at the next record.
    for (std::string_view bytes = row; !bytes.empty();) bytes.remove_prefix(taken.Take(bytes));
  }
  ASSERT_EQ(taken.Size(), records.size());
  EXPECT_EQ(FirstDifference(taken.Finish(), MatchOn(1, records)), "");
}

TEST(FinishThreadsTest, KeysCutShortAreRefused) {
  MatchKeyMaker maker;
  std::string keys;
  maker.Append(MadeUp("ti=" + std::string(300, 'w') + "|py=1998|au=Marsh, A").View(), keys);
  EXPECT_EQ(keys.size(), MatchKeyMaker::kMaxBytes) << "a long title keeps its first 128 bytes";
  EXPECT_EQ(MatchKeysSize(keys), keys.size());
  // A size of 0 means that the bytes end before the length of the keys can be read.
  EXPECT_EQ(MatchKeysSize(std::string_view(keys).substr(0, 20)), 0u) << "too short to tell";
  DuplicateMatcher matcher;
  // One missing byte is enough for Take to throw. The size checked at the end shows that a refused
  // record leaves nothing behind in the matcher.
  EXPECT_THROW(matcher.Take(std::string_view(keys).substr(0, keys.size() - 1)), std::invalid_argument);
  EXPECT_THROW(matcher.Take(std::string_view(keys).substr(0, 20)), std::invalid_argument);
  EXPECT_EQ(matcher.Size(), 0u);
}

TEST(FinishThreadsTest, SortsOnThreadsAreStdSort) {
  std::mt19937 random(5);
  // The sizes cover nothing to sort, a single item, a short list, a list just over two least
  // parts, and a long one.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100}, 2 * kLeastPart + 5,
                                 std::size_t{100000}}) {
    // Distinct items, as the matcher's are.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> items;
    // The first number repeats, having only 50 values, while the second is unique. That leaves
    // exactly one sorted order, so the result can be compared with std::sort although neither sort
    // has to be stable.
    for (std::size_t i = 0; i < size; ++i) items.emplace_back(static_cast<std::uint32_t>(random() % 50), i);
    std::shuffle(items.begin(), items.end(), random);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    for (const std::size_t threads : {1u, 2u, 5u, 16u}) {
      WorkThreads work(threads);
      std::vector<std::pair<std::uint32_t, std::uint32_t>> on_threads = items;
      SortOnThreads(on_threads, std::less<>(), work);
      EXPECT_EQ(on_threads, sorted) << size << " items, " << threads << " threads";
      // The same items in sorted parts of uneven sizes, some empty.
      std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> parts(7);
      // Part 0 stays empty, part 1 gets every third item, and the others are spread over parts 2
      // to 6. Item 4, for example, goes to part 4 % 5 + 2 = 6.
      for (std::size_t i = 0; i < items.size(); ++i) parts[i % 3 == 0 ? 1 : (i % 5) + 2].push_back(items[i]);
      for (auto& part : parts) std::sort(part.begin(), part.end());
      EXPECT_EQ(MergeSortedParts(parts, std::less<>(), work), sorted) << size << " items, " << threads << " threads";
    }
  }
}

// The same WorkThreads object runs all batches, so this also covers reuse of the threads from one
// Run to the next and after a task has thrown.
TEST(FinishThreadsTest, EveryTaskRunsOnceAndTheFirstFailureIsRethrown) {
  EXPECT_EQ(MatcherThreads(1), 1u);
  EXPECT_EQ(MatcherThreads(100), WorkThreads::kMaxThreads);
  EXPECT_GE(MatcherThreads(0), 1u);
  for (const std::size_t threads : {1u, 4u}) {
    WorkThreads work(threads);
    EXPECT_LE(work.Size(), threads);
    for (int batch = 0; batch < 20; ++batch) {
      std::vector<std::atomic<int>> runs(300);
      work.Run(runs.size(), [&](std::size_t i) { runs[i].fetch_add(1); });
      for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i;
    }
    // Two tasks fail, and on several threads task 30 may throw before task 7. The failure expected
    // from Run is that of the lowest index, not the earliest in time, so the outcome does not
    // depend on timing.
    const auto failing = [](std::size_t i) {
      if (i == 7 || i == 30) throw std::runtime_error("task " + std::to_string(i));
    };
    try {
      work.Run(50, failing);
      ADD_FAILURE() << "no failure rethrown";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), "task 7") << threads << " threads";
    }
    // The threads go on after a failure.
    std::atomic<int> done{0};
    work.Run(10, [&](std::size_t) { done.fetch_add(1); });
    EXPECT_EQ(done.load(), 10);
  }
}

}  // namespace
}  // namespace citeweld
