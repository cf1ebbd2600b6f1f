/*
 * Checks three small helpers of the passes: packing labels into one string for lookup, stepping a
 * 16-bit counter that wraps, and turning a number into text.
 */
#include "convert/pass_settings.h"

#include <gtest/gtest.h>

#include "convert/number_text.h"

namespace citeweld {
namespace {

TEST(PassSettingsTest, PackedLabelsHoldABlankBeforeEveryLabelAndThreeAtTheEnd) {
  EXPECT_EQ(MakePackedLabels({"L1  ", "L2  ", "L3  "}), " L1   L2   L3     ");
  EXPECT_EQ(MakePackedLabels({"PMID"}), " PMID   ");
  // Two empty labels still give a blank each, and three more follow.
  EXPECT_EQ(MakePackedLabels({"", ""}), "     ");  // L = 0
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

}  // namespace
}  // namespace citeweld
