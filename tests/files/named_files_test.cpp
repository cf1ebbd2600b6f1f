// The command line's files: names as given, "-", what is written straight
// and what is replaced, the names failures carry, and the temporary files
// that a signal must not leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "files/file_system.h"
#include "files/output_target.h"
#include "files/removal_on_signal.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

std::size_t Entries(const TempDir& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++n;
  return n;
}

TEST(NamedFilesTest, NamesAreUsedAsGivenAndFailuresNameTheFile) {
  TempDir dir;
  dir.WriteFile("data.txt", "x");
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::string name;
    int error;
    std::string shown;
  } cases[] = {
      {"DATA.TXT", 53, "DATA.TXT"},  // no matching of capitals, unlike typed names
      {"nodir/data.txt", 76, "nodir/data.txt"},
      {"folder", 75, "folder"},
  };
  for (const Case& c : cases) {
    try {
      InputFile::OpenNamed(c.name);
      ADD_FAILURE() << c.name << " opened";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.ErrorNumber, c.error) << c.name;
      EXPECT_EQ(failure.Name, c.shown) << c.name;
    }
  }
  EXPECT_EQ(ShownName("-"), "standard input");
  EXPECT_EQ(ShownName("-", true), "standard output");
  EXPECT_EQ(ShownName("x.csv", true), "x.csv");
  EXPECT_EQ(OpenFileCount(), 0u) << "the command line's files are not listed";
}

TEST(NamedFilesTest, AnOutputIsReplacedOnlyOnCommitAndADeviceIsWrittenStraight) {
  TempDir dir;
  dir.WriteFile("out.csv", "old");
  {
    OutputTarget target("out.csv");
    target.Sink().Write("new", 3);
    EXPECT_EQ(Entries(dir), 2u) << "a temporary file beside the output";
  }
  EXPECT_EQ(dir.ReadFile("out.csv"), "old");
  EXPECT_EQ(Entries(dir), 1u);
  {
    OutputTarget target("out.csv");
    target.Sink().Write("new", 3);
    target.Commit();
  }
  EXPECT_EQ(dir.ReadFile("out.csv"), "new");
  EXPECT_EQ(Entries(dir), 1u);
  {
    OutputTarget target("/dev/null");  // cannot be renamed over: written straight
    target.Sink().Write("new", 3);
    target.Commit();
  }
  EXPECT_EQ(Entries(dir), 1u);
}

TEST(NamedFilesTest, ASignalThatEndsTheProgramFindsEveryTemporaryFilePrepared) {
  TempDir dir;
  dir.WriteFile("data.txt", "old");
  // The full-screen program's replacement and the command line's alike.
  ReplacementFile typed = ReplacementFile::Create("DATA.TXT");
  ReplacementFile named = ReplacementFile::CreateNamed("data.txt");
  EXPECT_EQ(Entries(dir), 3u);
  RemovePreparedPaths();  // what the end-signal handlers do before they exit
  EXPECT_EQ(Entries(dir), 1u);
  EXPECT_EQ(dir.ReadFile("data.txt"), "old");
}

}  // namespace
}  // namespace citeweld
