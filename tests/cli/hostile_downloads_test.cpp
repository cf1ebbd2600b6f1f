// Made-up downloads that once gave wrong rows, a wrong account or a
// wrong message, one row per fault: what `citeweld convert` must write,
// say and return for each, from a file and through a FIFO, read once.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/convert.h"
#include "support/temp_dir.h"

namespace citeweld {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::TempDir;

// ASCII and `\u` letters as UTF-16, little- or big-endian.
std::string Utf16Of(const std::u16string& text, bool big_endian = false) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(big_endian ? unit >> 8 : unit & 0xFF);
    bytes += static_cast<char>(big_endian ? unit & 0xFF : unit >> 8);
  }
  return bytes;
}

// The CSV that rows of fields make, each field quoted, CR LF after each row.
std::string Csv(const std::vector<std::vector<std::string>>& rows) {
  std::string csv;
  for (const auto& row : rows) {
    for (std::size_t f = 0; f < row.size(); ++f) csv += (f > 0 ? ",\"" : "\"") + row[f] + "\"";
    csv += "\r\n";
  }
  return csv;
}

TEST(HostileDownloadsTest, EachFaultMendedGivesItsRowsAccountAndStatus) {
  const std::string line(3 << 20, 'x');  // a long abstract: a few MiB
  const std::string ris =
      "TY  - JOUR\nTI  - One\nAB  - " + line + "\nER  - \nTY  - JOUR\nTI  - Two\nER  - \n";
  const std::vector<std::string> given = {"-w", "4", "-c", "7", "--opener", "TY"};
  const auto with = [](std::vector<std::string> options, const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
  };
  const std::u16string letters = u"TY  - JOUR\r\nTI  - \u0141\u00F3d\u017A \u010Desk\u00FD\r\n"
                                 u"AU  - Nowak, \u0141\r\nER  - \r\nTY  - JOUR\r\n"
                                 u"TI  - Two \U0001F600\r\nER  - \r\n";
  const std::vector<std::vector<std::string>> letter_rows = {
      {"TI", "AU"},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA \xC4\x8D" "esk\xC3\xBD", "Nowak, \xC5\x81"},
      {"Two \xF0\x9F\x98\x80", ""}};
  // clang-format off
  struct Row {
    const char* fault;
    std::string download;
    std::vector<std::string> options;  // before DOWNLOAD and OUTPUT
    std::size_t line_limit;            // the reading's limit on lines
    std::string output;                // what OUTPUT holds after the run ("old" before it)
    std::vector<std::string> words;    // lines the account or message holds
    int status;
  } rows[] = {
      {"a long line followed by another record took the square of its length",
       ris, {"-l", "TI,AB"}, kMaxLineLength, Csv({{"TI", "AB"}, {"One", line}, {"Two", ""}}),
       {"citeweld: 2 records written to out.csv, each field its tag's whole text"}, 0},
      {"the same with every value given, no survey first",
       ris, with(given, {"-l", "TI,AB"}), kMaxLineLength,
       Csv({{"TI", "AB"}, {"One", line}, {"Two", ""}}), {"citeweld: 2 records written"}, 0},
      {"a long opening line, the last line without a line end",
       "TY  - JOUR\nTI  - One\nER  - \nTY  - " + line + "\nTI  - Two", with(given, {"-l", "TY,TI"}),
       kMaxLineLength, Csv({{"TY", "TI"}, {"JOUR", "One"}, {line, "Two"}}), {"2 records written"}, 0},
      {"a line over the limit failed as memory running out, after gigabytes",
       ris, {"-l", "TI,AB"}, std::size_t{1} << 20, "old",
       {"citeweld: download.txt: line 3 is longer than 1 MiB, the longest line that can be read "
        "(error 7)"}, 1},
      {"the same with every value given", ris, with(given, {"-l", "TI,AB"}), std::size_t{1} << 20,
       "old", {"citeweld: download.txt: line 3 is longer than 1 MiB"}, 1},
      {"UTF-16 lost its first record and its letters past U+00FF",
       "\xFF\xFE" + Utf16Of(letters), {"-l", "TI,AU"}, kMaxLineLength, Csv(letter_rows),
       {"citeweld: download.txt: read as UTF-16 LE, decoded to UTF-8"}, 0},
      {"UTF-16 without a byte-order mark, big-endian",
       Utf16Of(letters, true), with(given, {"-l", "TI,AU"}), kMaxLineLength, Csv(letter_rows),
       {"citeweld: download.txt: read as UTF-16 BE, decoded to UTF-8"}, 0},
      {"broken UTF-16: a surrogate without its partner, a last byte without its pair",
       "\xFF\xFE" + Utf16Of(u"TY  - JOUR\nTI  - a") + "\x3D\xD8" + Utf16Of(u"b\nER  - \n") + "z",
       with(given, {"-l", "TI"}), kMaxLineLength,
       Csv({{"TI"}, {"a\xEF\xBF\xBD" "b"}}),
       {"read as UTF-16 LE, decoded to UTF-8; 2 broken units (a surrogate without its partner, "
        "or a last byte without its pair) became U+FFFD"}, 0},
      {"one byte replaced, read as UTF-8, was \"1 byte that are\"",
       "TY  - JOUR\nTI  - a\xFF" "b\nER  - \n",
       with(given, {"-l", "TI", "--format", "jsonl", "--encoding", "utf-8"}),
       kMaxLineLength, "{\"TI\": \"a\xEF\xBF\xBD" "b\"}\n",
       {"citeweld: warning: 1 byte that is not UTF-8 became U+FFFD, so that every line is valid "
        "UTF-8"}, 0},
  };
  // clang-format on
  // A reading that stops early closes the FIFO on its writer, which then
  // learns of it from EPIPE rather than be ended by SIGPIPE.
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  for (const Row& r : rows) {
    for (const bool fifo : {false, true}) {
      const std::string what = std::string(r.fault) + (fifo ? ", through a FIFO" : ", a file");
      TempDir dir;
      dir.WriteFile("out.csv", "old");
      std::thread writer;
      if (fifo) {
        ASSERT_EQ(::mkfifo("download.txt", 0600), 0);
        writer = std::thread([&] {
          std::ofstream out("download.txt", std::ios::binary);
          out << r.download;
        });
      } else {
        dir.WriteFile("download.txt", r.download);
      }
      std::vector<std::string> args = r.options;
      args.insert(args.end(), {"download.txt", "out.csv"});
      CaptureStderr();
      const int status = RunConvertWith(args, SuggestParameters, r.line_limit);
      const std::string err = GetCapturedStderr();
      if (writer.joinable()) writer.join();
      EXPECT_EQ(status, r.status) << what << ": " << err;
      EXPECT_TRUE(dir.ReadFile("out.csv") == r.output)
          << what << ": " << dir.ReadFile("out.csv").substr(0, 200);
      for (const std::string& words : r.words) {
        EXPECT_NE(err.find(words), std::string::npos) << what << ": " << err;
      }
    }
  }
  ::sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
}  // namespace citeweld
