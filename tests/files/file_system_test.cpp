#include "files/file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "files/failure.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::TempDir;

// The error number a failing operation throws, or 0.
template <typename Operation>
int ErrorOf(Operation&& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failure.ErrorNumber;
  }
  return 0;
}

TEST(FileNameTest, TrailingBlanksAreNotPartOfTheName) {
  EXPECT_EQ(FileNameFromField("DATA.TXT                      "), "DATA.TXT");
  EXPECT_EQ(FileNameFromField(" A B "), " A B");
  EXPECT_EQ(ErrorOf([] { FileNameFromField(std::string(30, ' ')); }), 52);
  EXPECT_EQ(ErrorOf([] { FileNameFromField(""); }), 52);
}

TEST(FileSystemTest, ConditionsMapOntoErrorNumbers) {
  TempDir dir;
  dir.WriteFile("plain.txt", "x");
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    const char* name;
    int expected;
    std::function<void()> operation;
  } cases[] = {
      {"missing file", 53, [] { InputFile::Open("NOSUCH.TXT"); }},
      {"missing directory", 76, [] { InputFile::Open("NODIR/FILE.TXT"); }},
      {"path through a regular file", 76, [] { InputFile::Open("PLAIN.TXT/FILE"); }},
      {"directory opened as a file", 75, [] { InputFile::Open("FOLDER"); }},
      {"directory created as a file", 75, [] { OutputFile::Create("FOLDER"); }},
      {"output in a missing directory", 76, [] { OutputFile::Create("NODIR/OUT.TXT"); }},
      {"name of 300 characters", 64, [] { InputFile::Open(std::string(300, 'A')); }},
      {"new name of 300 characters", 64, [] { OutputFile::Create(std::string(300, 'A')); }},
      {"empty name", 52, [] { InputFile::Open("   "); }},
      {"delete a missing file", 53, [] { DeleteFile("NOSUCH.TMP"); }},
      {"disk full", 61,
       [] {
         OutputFile out = OutputFile::Create("/dev/full");
         out.Write("abc", 3);
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.operation), c.expected) << "case " << c.name;
    EXPECT_EQ(OpenFileCount(), 0u) << "case " << c.name << " left a file open";
  }
}

TEST(FileSystemTest, AccessRefusedIsAPathErrorNotFatal) {
  if (::geteuid() == 0) GTEST_SKIP() << "root is never refused access";
  TempDir dir;
  dir.WriteFile("secret.txt", "x");
  std::filesystem::permissions(dir.path() / "secret.txt", std::filesystem::perms::none);
  EXPECT_EQ(ErrorOf([] { InputFile::Open("SECRET.TXT"); }), 75);
}

TEST(FileSystemTest, TypedCapitalsFindTheFileWhateverItsCase) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "Downloads");
  dir.WriteFile("Downloads/pubmed.txt", "lower");
  InputFile in = InputFile::Open("DOWNLOADS/PUBMED.TXT");
  char buffer[16];
  ASSERT_EQ(in.Read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "lower");
  EXPECT_EQ(in.Path(), "Downloads/pubmed.txt");
}

TEST(FileSystemTest, AnExactMatchWinsThenTheFirstInSortedOrder) {
  TempDir dir;
  dir.WriteFile("data.txt", "1");
  dir.WriteFile("Data.txt", "2");
  dir.WriteFile("DATA.txt", "3");
  EXPECT_EQ(ResolvePath("data.txt"), "data.txt");
  EXPECT_EQ(ResolvePath("DATA.TXT"), "DATA.txt");  // "DATA.txt" < "Data.txt" < "data.txt"
  EXPECT_EQ(ResolvePath("DATA.txt"), "DATA.txt");
}

TEST(FileSystemTest, ANewFileKeepsItsTypedNameInAResolvedDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "out");
  {
    OutputFile out = OutputFile::Create("OUT/RESULT.CSV");
    out.Write("a,b\r\n", 5);
    out.Close();
  }
  EXPECT_EQ(dir.ReadFile("out/RESULT.CSV"), "a,b\r\n");
  // An existing entry of the same name ignoring case is emptied and reused.
  dir.WriteFile("out/result.csv", "old contents");
  std::filesystem::remove(dir.path() / "out/RESULT.CSV");
  OutputFile again = OutputFile::Create("OUT/RESULT.CSV");
  again.Close();
  EXPECT_EQ(dir.ReadFile("out/result.csv"), "");
}

TEST(FileSystemTest, DeleteResolvesTheNameLikeOpening) {
  TempDir dir;
  dir.WriteFile("data.tmp", "work");
  DeleteFile("DATA.TMP");
  EXPECT_FALSE(dir.Exists("data.tmp"));
}

TEST(FileSystemTest, SameFileComparesResolvedFiles) {
  TempDir dir;
  dir.WriteFile("data.tmp", "w");
  EXPECT_TRUE(SameFile("DATA.TMP", "./data.tmp"));
  EXPECT_TRUE(SameFile("NEW.CSV", "./NEW.CSV"));
  EXPECT_FALSE(SameFile("DATA.TMP", "DATA.TXT"));
}

// Links are followed to their final target, also one not made yet.
TEST(FileSystemTest, SameFileFollowsLinksToFilesNotMadeYet) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_symlink("DATA.TMP", dir.path() / "link.csv");
  std::filesystem::create_symlink("link.csv", dir.path() / "chain.csv");
  std::filesystem::create_symlink("../DATA.TMP", dir.path() / "sub/up.csv");
  std::filesystem::create_symlink("loop.csv", dir.path() / "loop.csv");
  EXPECT_TRUE(SameFile("LINK.CSV", "DATA.TMP"));
  EXPECT_TRUE(SameFile("DATA.TMP", "LINK.CSV")) << "either side may be the link";
  EXPECT_TRUE(SameFile("CHAIN.CSV", "DATA.TMP"));
  EXPECT_TRUE(SameFile("SUB/UP.CSV", "./DATA.TMP"));
  EXPECT_FALSE(SameFile("LINK.CSV", "OTHER.TMP"));
  EXPECT_FALSE(SameFile("LOOP.CSV", "DATA.TMP")) << "a loop of links ends";
  dir.WriteFile("DATA.TMP", "w");
  EXPECT_TRUE(SameFile("CHAIN.CSV", "DATA.TMP")) << "and once the target exists";
}

TEST(FileSystemTest, EveryOpenFileIsClosedByOneCall) {
  TempDir dir;
  dir.WriteFile("in.txt", "abc");
  InputFile in = InputFile::Open("IN.TXT");
  OutputFile out = OutputFile::Create("OUT.TXT");
  EXPECT_EQ(OpenFileCount(), 2u);
  CloseEveryOpenFile();
  EXPECT_EQ(OpenFileCount(), 0u);
  EXPECT_FALSE(in.IsOpen());
  EXPECT_FALSE(out.IsOpen());
  char c;
  EXPECT_EQ(ErrorOf([&] { in.Read(&c, 1); }), 52) << "a closed file is a bad file number";
}

TEST(FileSystemTest, MovedFilesStayRegisteredOnce) {
  TempDir dir;
  dir.WriteFile("in.txt", "abc");
  {
    InputFile first = InputFile::Open("IN.TXT");
    InputFile second = std::move(first);
    EXPECT_EQ(OpenFileCount(), 1u);
    EXPECT_TRUE(second.IsOpen());
  }
  EXPECT_EQ(OpenFileCount(), 0u);
}

TEST(FileSystemTest, ExceptionsCannotLeaveAFileOpen) {
  TempDir dir;
  dir.WriteFile("in.txt", "abc");
  try {
    InputFile in = InputFile::Open("IN.TXT");
    throw Failure(61);
  } catch (const Failure&) {
  }
  EXPECT_EQ(OpenFileCount(), 0u);
}

}  // namespace
}  // namespace citeweld
