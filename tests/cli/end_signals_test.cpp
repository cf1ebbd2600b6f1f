// What the command line's end-signal handling leaves on disk when the
// program ends in a way that runs no destructor.
#include "cli/end_signals.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>

#include "files/replacement_file.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

TEST(EndSignalsDeathTest, AFailureNothingCatchesLeavesNoTemporaryFile) {
  testing::TempDir dir;
  dir.WriteFile("out.csv", "precious");
  EXPECT_DEATH(
      {
        const SignalCleanup cleanup;
        ReplacementFile output = ReplacementFile::CreateNamed("out.csv");
        output.Write("new", 3);
        std::terminate();
      },
      "");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u) << "the temporary output is gone";
  EXPECT_EQ(dir.ReadFile("out.csv"), "precious");
}

}  // namespace
}  // namespace citeweld
