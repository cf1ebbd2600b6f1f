// The command line's files: names as given, "-", what is written straight
// and what is replaced, the names failures carry, and the temporary files
// that a signal must not leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "files/file_system.h"
#include "files/output_target.h"
#include "files/removal_on_signal.h"
#include "files/spool.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Counts the entries directly in the directory and does not go into subdirectories: a folder
// counts as one whatever it holds, and "." and ".." are not counted. The tests use the number to
// see whether a temporary file appeared or stayed.
std::size_t Entries(const TempDir& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++n;
  return n;
}

// The bare names here and in the tests below resolve against the working directory, so a TempDir
// must be alive, and be that directory, whenever a file is opened, replaced or checked by name.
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
      // The result is dropped because only the exception matters: the line after it runs only when
      // the open did not throw, and then fails the test.
      InputFile::OpenNamed(c.name);
      ADD_FAILURE() << c.name << " opened";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.ErrorNumber, c.error) << c.name;
      EXPECT_EQ(failure.Name, c.shown) << c.name;
    }
  }
  // "-" stands for a different stream in each direction, so the second argument chooses the words;
  // an ordinary name comes out the same for either.
  EXPECT_EQ(ShownName("-"), "standard input");
  EXPECT_EQ(ShownName("-", true), "standard output");
  EXPECT_EQ(ShownName("x.csv", true), "x.csv");
  EXPECT_EQ(OpenFileCount(), 0u) << "the command line's files are not listed";
}

TEST(NamedFilesTest, AnOutputIsReplacedOnlyOnCommitAndADeviceIsWrittenStraight) {
  TempDir dir;
  dir.WriteFile("out.csv", "old");
  {
    // The target goes out of scope without a Commit, as it would when a run fails half way. The
    // old content must survive and the temporary file must go with the object.
    OutputTarget target("out.csv");
    target.Sink().Write("new", 3);
    // Two entries are out.csv and the temporary file. It has to lie in the same directory because
    // a rename cannot cross file systems.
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
  // Both replacements stay alive and uncommitted across the removal below, so the fall from three
  // entries to one is the work of that call and not of a destructor.
  ReplacementFile named = ReplacementFile::CreateNamed("data.txt");
  EXPECT_EQ(Entries(dir), 3u);
  RemovePreparedPaths();  // what the end-signal handlers do before they exit
  EXPECT_EQ(Entries(dir), 1u);
  EXPECT_EQ(dir.ReadFile("data.txt"), "old");
}

TEST(NamedFilesTest, NamesWithControlCharactersArePrintedQuoted) {
  // One control character or invalid byte puts the whole name into the shell's $'...' form, where
  // quotes and backslashes need escapes too. Bytes are written as three octal digits: 0x1b becomes
  // \033, and in \2332J the full three digits keep the 2 out of the escape. The C1 literal is
  // split in two because C++ would otherwise read that 2 as part of the hex escape.
  struct Case {
    const char* what;
    std::string name, printed;
  } cases[] = {
      {"plain", "out put.csv", "out put.csv"},
      {"UTF-8 letters", "r\xc3\xa9sum\xc3\xa9.ris", "r\xc3\xa9sum\xc3\xa9.ris"},
      {"a terminal title sequence", "a\x1b]0;x\x07.ris", "$'a\\033]0;x\\007.ris'"},
      {"a line end and DEL", "a\nb\x7f", "$'a\\012b\\177'"},
      {"a C1 control (CSI)", "a\xc2\x9b" "2J", "$'a\\302\\2332J'"},
      {"bytes that are no UTF-8", "a\xff\xc3", "$'a\\377\\303'"},
      {"quotes and backslashes beside a control", "it's\\\t", "$'it\\'s\\\\\\011'"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintedName(c.name), c.printed) << c.what;
  EXPECT_EQ(ShownName("a\x1b"), "$'a\\033'") << "messages name files printed";
}

// Replaces the file `name` with "new" through the command line's replace.
void Replace(const std::string& name) {
  // Any step here may throw a Failure, which passes to the caller; the tests on links and long
  // names catch it and check its number.
  ReplacementFile file = ReplacementFile::CreateNamed(name);
  file.Write("new", 3);
  file.Commit();
}

// A new output is made as a temporary file and renamed, yet it takes the
// mode that a plain create would give it: 0666 less the umask.
TEST(NamedFilesTest, ANewOutputTakesTheModeTheUmaskGives) {
  struct Case {
    mode_t umask, mode;
  } cases[] = {{002, 0664}, {022, 0644}, {077, 0600}, {0, 0666}};
  for (const Case& c : cases) {
    TempDir dir;
    const mode_t before = ::umask(c.umask);
    Replace("new.csv");
    ::umask(before);
    struct stat st;
    ASSERT_EQ(::stat("new.csv", &st), 0) << "umask " << c.umask;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << "umask " << c.umask;
    EXPECT_EQ(dir.ReadFile("new.csv"), "new") << "umask " << c.umask;
  }
}

// Sets TMPDIR for the test's life (unset for nullopt), then puts it back.
class TmpdirSet {
 public:
  explicit TmpdirSet(const std::optional<std::string>& value) {
    if (const char* now = std::getenv("TMPDIR")) before_ = now;
    if (value) {
      ::setenv("TMPDIR", value->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ~TmpdirSet() {
    if (before_) {
      ::setenv("TMPDIR", before_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TmpdirSet(const TmpdirSet&) = delete;
  TmpdirSet& operator=(const TmpdirSet&) = delete;

 private:
  std::optional<std::string> before_;
};

// The private files (the copy of standard input, a work file) go where
// TMPDIR says when it names a folder, else to /tmp.
TEST(NamedFilesTest, TheWorkDirectoryIsTmpdirWhenItIsAFolderElseTmp) {
  TempDir dir;
  fs::create_directory(dir.path() / "work");
  dir.WriteFile("file", "x");
  struct Case {
    const char* what;
    std::optional<std::string> tmpdir;
    std::string used;
  } cases[] = {
      {"a folder", (dir.path() / "work").string(), (dir.path() / "work").string()},
      {"a missing folder", (dir.path() / "missing").string(), "/tmp"},
      {"a file", (dir.path() / "file").string(), "/tmp"},
      {"empty", std::string(), "/tmp"},
      {"unset", std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    const TmpdirSet set(c.tmpdir);
    EXPECT_EQ(WorkDirectory(), c.used) << c.what;
    MemorySource input("PMID- 1\n");
    Spool spool(input);
    EXPECT_EQ(spool.Path().rfind(c.used + "/citeweld-", 0), 0u) << c.what << ": " << spool.Path();
    char copied[16];
    EXPECT_EQ(spool.Input().Read(copied, sizeof copied), 8u) << c.what;
  }
}

TEST(NamedFilesTest, AReplacementNeverCarriesTheSetIdAndStickyBits) {
  struct Case {
    const char* what;
    mode_t before, after;
  } cases[] = {
      {"set-user-ID and set-group-ID", 06755, 0755},
      {"sticky", 01644, 0644},
      {"plain", 0640, 0640},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("out.csv", "old");
    // The mode is set after the content is written, since a write can clear the set-ID bits, and
    // by chmod, since the umask would alter a mode given at creation.
    ASSERT_EQ(::chmod("out.csv", c.before), 0) << c.what;
    Replace("out.csv");
    struct stat st;
    ASSERT_EQ(::stat("out.csv", &st), 0) << c.what;
    // The mask drops the file type and keeps the set-ID and sticky bits beside the permissions, so
    // 06755 left unchanged would show up against the expected 0755.
    EXPECT_EQ(st.st_mode & 07777, c.after) << c.what;
    EXPECT_EQ(dir.ReadFile("out.csv"), "new") << c.what;
  }
}

TEST(NamedFilesTest, AReplacementKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  struct Case {
    const char* what;
    uid_t uid;
    gid_t gid;
    mode_t before, after;
  } cases[] = {
      {"another user's file", 65534, 65534, 0640, 0640},
      {"another user's set-user-ID file", 65534, 65534, 06755, 0755},
      {"root's file in another group", 0, 65534, 0660, 0660},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("out.csv", "old");
    ASSERT_EQ(::chown("out.csv", c.uid, c.gid), 0) << c.what;
    // The owner changes first: chown may clear the set-ID bits, and the case would then no longer
    // start from 06755.
    ASSERT_EQ(::chmod("out.csv", c.before), 0) << c.what;
    Replace("out.csv");
    struct stat st;
    ASSERT_EQ(::stat("out.csv", &st), 0) << c.what;
    EXPECT_EQ(st.st_uid, c.uid) << c.what;
    EXPECT_EQ(st.st_gid, c.gid) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.after) << c.what;
  }
}

TEST(NamedFilesTest, ALinkToAFileNotMadeYetCreatesThatFileAndStays) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  // A relative link target is resolved from the link's own directory, so this one leads to
  // real/new.csv, which does not exist yet.
  fs::create_symlink("real/new.csv", dir.path() / "link.csv");
  Replace("link.csv");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.csv"));
  EXPECT_EQ(dir.ReadFile("real/new.csv"), "new");
  // The two entries are the folder and the link: no temporary file is left beside the link. The
  // count does not look inside the folder.
  EXPECT_EQ(Entries(dir), 2u);
  // A link into a directory that does not exist fails as the path does.
  fs::create_symlink("nodir/new.csv", dir.path() / "lost.csv");
  try {
    Replace("lost.csv");
    ADD_FAILURE() << "replaced through a link into no directory";
  } catch (const Failure& failure) {
    // The same number as for nodir/data.txt in the first test.
    EXPECT_EQ(failure.ErrorNumber, 76);
  }
}

// The temporary name adds 17 bytes to the output's; a name that fits the
// directory is replaced whatever its length.
TEST(NamedFilesTest, EveryNameThatFitsCanBeReplaced) {
  struct Case {
    std::size_t length;
    int error;  // 0: replaced
  } cases[] = {{238, 0}, {239, 0}, {255, 0}, {256, 64}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string name(c.length, 'n');
    int error = 0;
    try {
      Replace(name);
    } catch (const Failure& failure) {
      error = failure.ErrorNumber;
    }
    EXPECT_EQ(error, c.error) << c.length << " bytes";
    // The directory starts empty, so success leaves just the new file and a failure must leave
    // nothing, not even a temporary file.
    EXPECT_EQ(Entries(dir), c.error == 0 ? 1u : 0u) << c.length << " bytes";
    if (c.error == 0) {
      EXPECT_EQ(dir.ReadFile(name), "new") << c.length << " bytes";
    }
  }
}

}  // namespace
}  // namespace citeweld
