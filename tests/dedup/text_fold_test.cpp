#include "dedup/text_fold.h"

#include <gtest/gtest.h>

namespace citeweld {
namespace {

TEST(TextFoldTest, Basic) { EXPECT_EQ(Folded("Hello, World"), "hello world"); }

}  // namespace
}  // namespace citeweld
