// Both passes at once through a pipe in memory: the bytes of the passes in
// turn, read ahead or not, and the failure that was the cause.
#include "engine/passes_at_once.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/byte_order_mark.h"
#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "engine/line_writer.h"
#include "engine/text_reader.h"
#include "files/byte_pipe.h"
#include "files/failure.h"

namespace citeweld {
namespace {

class StringSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { text.append(data, size); }
  std::string text;
};

// Citations of several shapes, `count` of them: several megabytes for a few
// thousand, so that the pipe fills and the readers refill many times.
std::string Download(int count) {
  std::string text = "\xEF\xBB\xBF";
  for (int i = 1; i <= count; ++i) {
    text += "PMID- " + std::to_string(i) + "\r\nTI  - A title\r\n      that goes on\r\n";
    text += "AB  - " + std::string(static_cast<std::size_t>(200 + i % 700), 'a') + "\r\n";
    if (i % 5 != 0) text += "AU  - Someone\r\nAU  - Someone else\r\n";
    if (i % 9 != 0) text += "SO  - A source\r\n";
    text += "\r\n";
  }
  return text;
}

std::string InTurn(const std::string& download, const PassSettings& settings) {
  StringSink work, output;
  {
    MemorySource source(download);
    DownloadText text(source);
    LineWriter writer(work);
    std::int16_t counter = 0;
    CleanUpPass(text.reader(), writer, settings, counter, {});
  }
  MemorySource source(work.text);
  TextReader reader(source);
  LineWriter writer(output);
  std::vector<std::string> fields;
  std::int16_t counter = 0;
  ConvertPass(reader, writer, settings, fields, counter, {});
  return output.text;
}

TEST(PassesAtOnceTest, TheBytesOfThePassesInTurn) {
  const PassSettings settings({"PMID", "TI", "AB", "AU", "SO"}, 4, 7);
  for (const int count : {0, 1, 5000}) {
    const std::string download = Download(count);
    const std::string expected = InTurn(download, settings);
    for (const bool ahead : {false, true}) {
      for (const bool counted : {false, true}) {
        MemorySource source(download, 100000);
        BytePipe work(1 << 16);
        StringSink output;
        PassStats stats;
        RunPassesAtOnce(source, work, output, settings, counted ? &stats : nullptr, nullptr, ahead);
        EXPECT_EQ(output.text, expected) << count << " citations" << (ahead ? ", read ahead" : "");
        // Counted, one record per output line; else nothing.
        const auto rows =
            static_cast<std::uint64_t>(std::count(expected.begin(), expected.end(), '\n'));
        EXPECT_EQ(stats.Records, counted ? rows : 0u);
      }
    }
  }
}

// Hands out `data`, then fails like a disk once `good` bytes are read.
class FailingSource : public ByteSource {
 public:
  FailingSource(const std::string& data, std::size_t good) : data_(data), good_(good) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (at_ >= good_) throw Failure(error_number::kDeviceIoError, "download.txt");
    const std::size_t n = std::min({size, good_ - at_, std::size_t{65536}});
    data_.copy(buffer, n, at_);
    at_ += n;
    return n;
  }

 private:
  const std::string& data_;
  std::size_t good_;
  std::size_t at_ = 0;
};

// The failure RunPassesAtOnce throws, as "name error".
std::string FailureOf(ByteSource& download, const PassSettings& settings, bool ahead) {
  BytePipe work(1 << 16);
  StringSink output;
  try {
    RunPassesAtOnce(download, work, output, settings, nullptr, nullptr, ahead);
  } catch (const Failure& failure) {
    return failure.Name + " " + std::to_string(failure.ErrorNumber);
  }
  return "none";
}

TEST(PassesAtOnceTest, TheFailureThatWasTheCauseComesOut) {
  const std::string download = Download(5000);
  for (int round = 0; round < 5; ++round) {
    for (const bool ahead : {false, true}) {
      // Pass two fails on a record too large while pass one still writes
      // (and waits for room in the pipe): the record's failure.
      PassSettings small({"PMID", "TI", "AB", "AU", "SO"}, 4, 7);
      small.MaxRecordSize = 100;
      MemorySource whole(download, 65536);
      EXPECT_EQ(FailureOf(whole, small, ahead), " 7") << (ahead ? "read ahead" : "in turn");
      // Pass one's download fails half way: its failure, not what it does to
      // pass two.
      const PassSettings settings({"PMID", "TI", "AB", "AU", "SO"}, 4, 7);
      FailingSource failing(download, download.size() / 2);
      EXPECT_EQ(FailureOf(failing, settings, ahead), "download.txt 57")
          << (ahead ? "read ahead" : "in turn");
    }
  }
}

}  // namespace
}  // namespace citeweld
