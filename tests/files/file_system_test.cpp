/*
 * Exercises the file layer on real files in a temporary directory: how typed names find files, how
 * system errors become error numbers, and how open files are counted and closed. Names are mostly
 * typed in capitals while the files on disk are in other cases, so nearly every test also goes
 * through name resolution. A hook gets a turn while files are opened, read and written, and a
 * throw from it ends a wait. Replacement files gather their text in a temporary file that takes
 * the place of the old one on Commit. OpenFileCount shows whether anything was left open.
 */
#include "files/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include <filesystem>
#include <functional>
#include <string>

#include "files/failure.h"
#include "files/file_wait.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::TempDir;

// The error number a failing operation throws, or 0.
template <typename Operation>
int ErrorOf(Operation&& operation) {
  // Only a Failure is turned into a number; an exception of another type passes through and fails
  // the test that called.
  try {
    operation();
  } catch (const Failure& failure) {
    return failure.ErrorNumber;
  }
  return 0;
}

TEST(FileNameTest, TrailingBlanksAreNotPartOfTheName) {
  EXPECT_EQ(FileNameFromField("DATA.TXT                      "), "DATA.TXT");
  // The blank in front and the one inside stay; only the end is cut.
  EXPECT_EQ(FileNameFromField(" A B "), " A B");
  // A field of blanks leaves no name at all, which counts as a bad name, the same as an empty
  // field.
  EXPECT_EQ(ErrorOf([] { FileNameFromField(std::string(30, ' ')); }), 52);
  EXPECT_EQ(ErrorOf([] { FileNameFromField(""); }), 52);
}

TEST(FileSystemTest, ConditionsMapOntoErrorNumbers) {
  // The operations below use bare names, which are looked up in this directory.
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
         // On Linux this device opens like a file, but writing to it fails with ENOSPC, so the
         // disk-full case needs no full disk.
         OutputFile out = OutputFile::Create("/dev/full");
         out.Write("abc", 3);
       }},
      // Opening for writing never waits for a FIFO's reader.
      {"FIFO without a reader", 68, [] { OutputFile::Create("NOREADER.FIFO"); }},
  };
  // The table above only stores the operations, so it is early enough to make the FIFO here,
  // before the loop runs them.
  ASSERT_EQ(::mkfifo((dir.path() / "noreader.fifo").c_str(), 0600), 0);
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.operation), c.expected) << "case " << c.name;
    // An operation that opens its file and fails later, as the disk-full one does, must still give
    // the file back.
    EXPECT_EQ(OpenFileCount(), 0u) << "case " << c.name << " left a file open";
  }
}

// Tests the mapping by itself, for conditions that are awkward to bring about with real files.
TEST(FileSystemTest, ErrnoValuesMapOntoErrorNumbers) {
  struct Case {
    int err;
    int expected;
  } cases[] = {
      {EFBIG, 61},   // past the file-size limit: the disk is full for us
      {ENOSPC, 61},
      {EPIPE, 68},   // a pipe whose reader has gone
      {ENXIO, 68},   // a FIFO without a reader
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberFromErrno(c.err), c.expected) << "errno " << c.err;
}

// Writing past the file-size limit fails with "disk full" once SIGXFSZ is
// ignored, as the terminal console does.
TEST(FileSystemTest, TheFileSizeLimitIsAFullDisk) {
  TempDir dir;
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which maps to
  // 61. This has to come before the limit is lowered.
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old_limit;
  // Only the soft limit goes down; with the hard limit untouched, the old value can be set again
  // without privileges.
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int error = ErrorOf([] {
    OutputFile out = OutputFile::Create("BIG.TXT");
    // Two blocks make 6000 bytes against a limit of 4096: the first fits whole, the second only
    // with its first 1096 bytes.
    const std::string block(3000, 'x');
    out.Write(block.data(), block.size());
    out.Write(block.data(), block.size());
  });
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // The limit and the signal handler belong to the whole process, so both go back before the
  // checks and the tests that follow.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(error, 61);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "BIG.TXT"), 4096u) << "what fitted stays";
}

// A FIFO whose writer is silent: the read waits in the hook, which gets
// its turn again and again and may end the wait by throwing.
TEST(FileWaitTest, AReadThatMustWaitCallsTheHookUntilDataComes) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "slow.fifo").c_str(), 0600), 0);
  std::vector<FileWait> calls;
  // Nobody has the FIFO open for writing yet, and this same thread opens that end below, so the
  // open must return without waiting for a writer.
  InputFile in = InputFile::Open("SLOW.FIFO");
  // Read and write ends at once, so that the FIFO has a writer.
  const int writer = ::open((dir.path() / "slow.fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  int blocked = 0;
  // The hook runs inside Read on this thread, so it can supply the data the read is waiting for.
  // It does so on the third blocked turn, after two turns with nothing to read.
  const ScopedFileWaitHook hook([&](FileWait why) {
    calls.push_back(why);
    if (why == FileWait::kBlocked && ++blocked == 3) {
      ASSERT_EQ(::write(writer, "abc", 3), 3);
    }
  });
  char buffer[16];
  // The read returns with the three bytes that are there and does not wait to fill all 16.
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  // One turn for the transfer itself, then one for each time the read found nothing, up to the
  // turn that wrote the data.
  const std::vector<FileWait> expected = {FileWait::kTransfer, FileWait::kBlocked,
                                          FileWait::kBlocked, FileWait::kBlocked};
  EXPECT_EQ(calls, expected);

  // A hook that throws abandons the wait.
  struct Stop {};
  // The FIFO is empty again but still has a writer, so the next read waits instead of seeing the
  // end. The first hook is still in scope and would write nothing more, so the newer hook has to
  // be the one called.
  const ScopedFileWaitHook stopping([](FileWait why) {
    if (why == FileWait::kBlocked) throw Stop{};
  });
  EXPECT_THROW(in.Read(buffer, sizeof buffer), Stop);
  ::close(writer);
}

TEST(FileWaitTest, OpeningReadingAndWritingGiveTheHookItsTurn) {
  TempDir dir;
  dir.WriteFile("in.txt", "abc");
  std::vector<FileWait> calls;
  {
    // Declared before the files, so it outlives them: they close while it is still in place, and
    // the expected list shows that closing adds no turn.
    const ScopedFileWaitHook hook([&](FileWait why) { calls.push_back(why); });
    InputFile in = InputFile::Open("IN.TXT");
    char buffer[8];
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 3u);
    OutputFile out = OutputFile::Create("OUT.TXT");
    out.Write(buffer, 3);
  }
  // Opening and transfer for the input, then the same pair for the output.
  const std::vector<FileWait> expected = {FileWait::kOpening, FileWait::kTransfer,
                                          FileWait::kOpening, FileWait::kTransfer};
  EXPECT_EQ(calls, expected);
  // The hook goes with its scope.
  InputFile::Open("IN.TXT");
  EXPECT_EQ(calls.size(), expected.size());
}

TEST(ReplacementFileTest, ReplacesTheFileOnlyWhenCommitted) {
  TempDir dir;
  dir.WriteFile("data.txt", "old");
  ::chmod((dir.path() / "data.txt").c_str(), 0640);
  // Lists the directory afresh on each call, so a temporary file shows up by its presence whatever
  // its name is.
  const auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(e.path().filename().string());
    }
    return names;
  };
  {
    // Goes out of scope without Commit, which must remove the temporary file and leave the old
    // text alone.
    ReplacementFile dropped = ReplacementFile::Create("DATA.TXT");
    dropped.Write("new", 3);
    EXPECT_EQ(entries().size(), 2u) << "the temporary file stands beside the file";
  }
  EXPECT_EQ(dir.ReadFile("data.txt"), "old") << "without Commit the file stays as it was";
  EXPECT_EQ(entries(), std::vector<std::string>{"data.txt"}) << "and the temporary file goes";

  ReplacementFile kept = ReplacementFile::Create("DATA.TXT");
  kept.Write("new", 3);
  kept.Commit();
  EXPECT_EQ(dir.ReadFile("data.txt"), "new");
  EXPECT_EQ(entries(), std::vector<std::string>{"data.txt"});
  // The 0640 set on the old file has to be carried over, because the replacement is a new file
  // with permissions of its own.
  EXPECT_EQ(std::filesystem::status(dir.path() / "data.txt").permissions(),
            std::filesystem::perms(0640))
      << "the replacement has the file's permissions";
  // The object is still alive here, so it was Commit that closed the file, not the destructor.
  EXPECT_EQ(OpenFileCount(), 0u);
}

TEST(ReplacementFileTest, AFileWrittenBackWhileWrittenIsWholeOrGone) {
  // Past the size at which the disk is asked to start writing, on a thread
  // beside the writes, and past the room reserved ahead of them at first;
  // the file moves on the way, as files are handed on.
  TempDir dir;
  std::string expected;
  {
    ReplacementFile dropped = ReplacementFile::Create("big.txt");
    // 20 MiB in blocks of 1 MiB, then dropped while writing back may still be going on.
    for (int i = 0; i < 20; ++i) dropped.Write(std::string(1 << 20, 'd').data(), 1 << 20);
  }
  EXPECT_FALSE(dir.Exists("big.txt")) << "dropped while written back: nothing stays";
  ReplacementFile file = ReplacementFile::Create("big.txt");
  for (int i = 0; i < 12; ++i) {
    // The sizes differ by a few bytes so that the blocks do not end on round offsets, and each
    // block has its own letter, so a lost or misplaced block changes the text.
    const std::string block((1 << 20) + i, static_cast<char>('a' + i));
    file.Write(block.data(), block.size());
    expected += block;
  }
  // The move comes in the middle of the writing: what was written so far, and any work still
  // running for it, must pass to the new object.
  ReplacementFile moved(std::move(file));
  // Goes on with the letters "m" to "z", now in blocks slightly under 1 MiB.
  for (int i = 12; i < 26; ++i) {
    const std::string block((1 << 20) - i, static_cast<char>('a' + i));
    moved.Write(block.data(), block.size());
    expected += block;
  }
  moved.Commit();
  // Compared inside EXPECT_TRUE so that a failure does not print some 26 MiB of text twice.
  EXPECT_TRUE(dir.ReadFile("big.txt") == expected) << "every byte, in order";
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "big.txt").c_str(), &st), 0);
  // st_blocks counts units of 512 bytes and so shows the space really taken, which st_size would
  // not. Up to 1 MiB more than the text is accepted.
  EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, expected.size() + (1 << 20))
      << "the room reserved past the end is given back";
  EXPECT_EQ(OpenFileCount(), 0u);
}

TEST(ReplacementFileTest, ASymbolicLinkKeepsLeadingToTheReplacedFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  dir.WriteFile("real/data.txt", "old");
  // The target is relative to the directory that holds the link.
  std::filesystem::create_symlink("real/data.txt", dir.path() / "link.txt");
  ReplacementFile file = ReplacementFile::Create("LINK.TXT");
  // Beside the real file, the finished text can be renamed into place within one directory.
  // canonical() also resolves links in the path of the temporary directory itself.
  EXPECT_EQ(std::filesystem::path(file.TemporaryPath()).parent_path(),
            std::filesystem::canonical(dir.path() / "real"))
      << "the temporary file stands beside the file itself";
  file.Write("new", 3);
  file.Commit();
  // A rename onto the link's own name would have put a regular file in its place and left the old
  // text in "real".
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.txt"));
  EXPECT_EQ(dir.ReadFile("real/data.txt"), "new");
}

TEST(FileSystemTest, AccessRefusedIsAPathErrorNotFatal) {
  // Root may read a file whatever its permission bits say, so the open below would succeed.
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
  // The path is the one found on disk, with the case corrected in the directory as well as in the
  // file name.
  EXPECT_EQ(in.Path(), "Downloads/pubmed.txt");
}

TEST(FileSystemTest, AnExactMatchWinsThenTheFirstInSortedOrder) {
  TempDir dir;
  dir.WriteFile("data.txt", "1");
  dir.WriteFile("Data.txt", "2");
  dir.WriteFile("DATA.txt", "3");
  // It sorts last of the three, so only the exact match can have chosen it.
  EXPECT_EQ(ResolvePath("data.txt"), "data.txt");
  // No file has this exact name, so the order decides, and capitals come before small letters in
  // it.
  EXPECT_EQ(ResolvePath("DATA.TXT"), "DATA.txt");  // "DATA.txt" < "Data.txt" < "data.txt"
  EXPECT_EQ(ResolvePath("DATA.txt"), "DATA.txt");
}

TEST(FileSystemTest, ANewFileKeepsItsTypedNameInAResolvedDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "out");
  {
    // The directory is found as "out", but nothing in it matches RESULT.CSV, so the new file gets
    // the name as typed.
    OutputFile out = OutputFile::Create("OUT/RESULT.CSV");
    out.Write("a,b\r\n", 5);
    out.Close();
  }
  EXPECT_EQ(dir.ReadFile("out/RESULT.CSV"), "a,b\r\n");
  // An existing entry of the same name ignoring case is emptied and reused.
  dir.WriteFile("out/result.csv", "old contents");
  // Without this the exact match would win again and the file in small letters would stay as it
  // was.
  std::filesystem::remove(dir.path() / "out/RESULT.CSV");
  // Creating is enough to empty the file; nothing is written before it is closed.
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
  // Neither name exists, so the comparison has to work on the paths alone.
  EXPECT_TRUE(SameFile("NEW.CSV", "./NEW.CSV"));
  EXPECT_FALSE(SameFile("DATA.TMP", "DATA.TXT"));
}

// Links are followed to their final target, also one not made yet.
TEST(FileSystemTest, SameFileFollowsLinksToFilesNotMadeYet) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  // DATA.TMP does not exist yet, so this link leads nowhere for now, and so does the chain through
  // it.
  std::filesystem::create_symlink("DATA.TMP", dir.path() / "link.csv");
  std::filesystem::create_symlink("link.csv", dir.path() / "chain.csv");
  // Read from "sub", where the link stands, this leads to DATA.TMP in the directory above; read
  // from the current directory it would lead outside.
  std::filesystem::create_symlink("../DATA.TMP", dir.path() / "sub/up.csv");
  std::filesystem::create_symlink("loop.csv", dir.path() / "loop.csv");
  EXPECT_TRUE(SameFile("LINK.CSV", "DATA.TMP"));
  EXPECT_TRUE(SameFile("DATA.TMP", "LINK.CSV")) << "either side may be the link";
  EXPECT_TRUE(SameFile("CHAIN.CSV", "DATA.TMP"));
  EXPECT_TRUE(SameFile("SUB/UP.CSV", "./DATA.TMP"));
  EXPECT_FALSE(SameFile("LINK.CSV", "OTHER.TMP"));
  // The link points to itself, so following it must stop at some point and answer without
  // throwing.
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
  // Closes the files behind the two objects, which live on and must notice it: IsOpen turns false
  // and a read fails.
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
    // The registration moves with the file. Registered twice it would count 2, and dropped by the
    // move it would count 0.
    InputFile second = std::move(first);
    EXPECT_EQ(OpenFileCount(), 1u);
    EXPECT_TRUE(second.IsOpen());
  }
  // Both objects are gone by now, the one moved from as well, and the file was taken off the count
  // once.
  EXPECT_EQ(OpenFileCount(), 0u);
}

TEST(FileSystemTest, ExceptionsCannotLeaveAFileOpen) {
  TempDir dir;
  dir.WriteFile("in.txt", "abc");
  try {
    InputFile in = InputFile::Open("IN.TXT");
    // Unwinding destroys the file object before the handler runs, so no explicit close is needed
    // on the way out.
    throw Failure(61);
  } catch (const Failure&) {
  }
  EXPECT_EQ(OpenFileCount(), 0u);
}

}  // namespace
}  // namespace citeweld
