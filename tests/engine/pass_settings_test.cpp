/*
 * Checks the values the passes take as settings and the small helpers around them. Labels are
 * padded with blanks to one length and then packed into a single string, so the packed text
 * depends on the padding. Counters behave as 16-bit integers, and numbers turn into text with a
 * place for the sign. The last test hands several kinds of callable to one function that takes a
 * Progress, and shows that an empty one tests as false.
 */
#include "engine/pass_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/number_text.h"

namespace citeweld {
namespace {

TEST(PassSettingsTest, PackedLabelsHoldABlankBeforeEveryLabelAndThreeAtTheEnd) {
  // Each label keeps its own two filling blanks, so "L3  " and the three at the end make five
  // blanks in a row.
  EXPECT_EQ(MakePackedLabels({"L1  ", "L2  ", "L3  "}), " L1   L2   L3     ");
  EXPECT_EQ(MakePackedLabels({"PMID"}), " PMID   ");
  // Two empty labels still bring a blank each: 2 + 3 = 5.
  EXPECT_EQ(MakePackedLabels({"", ""}), "     ");  // L = 0
}

TEST(PassSettingsTest, LabelsAreFilledToTheLabelLengthAndPacked) {
  const PassSettings settings({"PMID", "TI", "AU"}, 4, 7);
  EXPECT_EQ(settings.LabelList, (std::vector<std::string>{"PMID", "TI  ", "AU  "}));
  EXPECT_EQ(settings.PackedLabels, " PMID TI   AU     ");
  EXPECT_EQ(settings.LabelLength, 4);
  EXPECT_EQ(settings.DataColumn, 7);
  // Outside the limits: no labels, too many, a label that cannot fit.
  EXPECT_THROW(PassSettings({}, 4, 7), std::invalid_argument);
  // Each "A" would fit in four characters, so it is the count of thirteen that is refused.
  EXPECT_THROW(PassSettings(std::vector<std::string>(13, "A"), 4, 7), std::invalid_argument);
  EXPECT_THROW(PassSettings({"PMID"}, 3, 7), std::invalid_argument);
  EXPECT_THROW(PassSettings({"A"}, 13, 7), std::invalid_argument);
}

TEST(PassSettingsTest, CountersWrapFrom32767ToMinus32768) {
  EXPECT_EQ(NextCount(0), 1);
  EXPECT_EQ(NextCount(32766), 32767);
  EXPECT_EQ(NextCount(32767), -32768);
  EXPECT_EQ(NextCount(-1), 0);
}

TEST(PassSettingsTest, NumberTextHasABlankOrAMinusSign) {
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(8), " 8");
  EXPECT_EQ(NumberText(32767), " 32767");
  EXPECT_EQ(NumberText(-1), "-1");
  EXPECT_EQ(NumberText(-32768), "-32768");
}

// A plain function pointer cannot capture, so Record needs a place outside the test for what it
// receives.
std::vector<std::int16_t> recorded;
void Record(std::int16_t counter) { recorded.push_back(counter); }

// Takes a Progress the way the passes do and calls it with 1, 2 and 3.
std::size_t ShowThree(Progress show) {
  if (!show) return 0;
  for (std::int16_t i = 1; i <= 3; ++i) show(i);
  return 3;
}

TEST(PassSettingsTest, ProgressCallsWhatItWasMadeFromOrNothing) {
  std::vector<std::int16_t> shown;
  EXPECT_EQ(ShowThree([&shown](std::int16_t n) { shown.push_back(n); }), 3u);
  EXPECT_EQ(shown, (std::vector<std::int16_t>{1, 2, 3}));

  // A callable with state: the calls reach the object itself, not a copy.
  int total = 0;
  // The factor grows only if one object takes all three calls: 1*1 + 2*2 + 3*3 = 14. A fresh copy
  // for each call would give 1 + 2 + 3 = 6.
  auto add = [&total, calls = 0](std::int16_t n) mutable {
    ++calls;
    total += n * calls;
  };
  EXPECT_EQ(ShowThree(add), 3u);
  EXPECT_EQ(total, 1 + 4 + 9);
  const auto count = [&total](std::int16_t) { ++total; };
  EXPECT_EQ(ShowThree(count), 3u);
  // 14 from the calls before, and one more for each of the three calls.
  EXPECT_EQ(total, 17);

  std::function<void(std::int16_t)> function = [&shown](std::int16_t n) { shown.push_back(-n); };
  EXPECT_EQ(ShowThree(function), 3u);
  EXPECT_EQ(shown, (std::vector<std::int16_t>{1, 2, 3, -1, -2, -3}));
  EXPECT_EQ(ShowThree(&Record), 3u);
  EXPECT_EQ(recorded, (std::vector<std::int16_t>{1, 2, 3}));

  // Nothing to call: an empty Progress, an empty function, a null pointer.
  EXPECT_EQ(ShowThree({}), 0u);
  EXPECT_EQ(ShowThree(std::function<void(std::int16_t)>()), 0u);
  void (*none)(std::int16_t) = nullptr;
  EXPECT_EQ(ShowThree(none), 0u);
}

}  // namespace
}  // namespace citeweld
