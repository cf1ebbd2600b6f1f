// Reading ahead on a thread of its own: every byte in order, then the
// source's failure, never an early end that looks like the end of the file.
#include "files/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "files/byte_stream.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// Hands out `good` bytes of a pattern, at most `piece` a read, then fails
// like a pipe whose writer went away (error 57), or ends when `fails` is
// false.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::size_t good, std::size_t piece, bool fails)
      : good_(good), piece_(piece), fails_(fails) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (at_ == good_) {
      if (fails_) throw Failure(error_number::kDeviceIoError, "standard input");
      return 0;
    }
    const std::size_t n = std::min({size, piece_, good_ - at_});
    for (std::size_t i = 0; i < n; ++i) buffer[i] = Byte(at_ + i);
    at_ += n;
    return n;
  }
  static char Byte(std::size_t at) { return static_cast<char>('a' + (at * 7 + at / 251) % 26); }

 private:
  std::size_t good_, piece_;
  bool fails_;
  std::size_t at_ = 0;
};

TEST(ReadAheadTest, TheSourcesFailureComesOutAfterTheBytesBeforeIt) {
  struct Case {
    const char* what;
    std::size_t good;  // bytes before the failure
    std::size_t piece;
  } cases[] = {
      {"at once", 0, 64},
      {"after one byte", 1, 64},
      {"after less than the ring", 63, 7},
      {"after exactly the ring", 64, 64},
      {"after many rings", 64 * 40 + 5, 13},
  };
  for (const bool fails : {true, false}) {
    for (const Case& c : cases) {
      FailingSource source(c.good, c.piece, fails);
      ReadAhead ahead(source, 64);
      std::string read;
      int error = 0;
      std::string name;
      try {
        char buffer[10];
        while (const std::size_t n = ahead.Read(buffer, sizeof buffer)) read.append(buffer, n);
      } catch (const Failure& failure) {
        error = failure.ErrorNumber;
        name = failure.Name;
      }
      EXPECT_EQ(read.size(), c.good) << c.what;
      for (std::size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i], FailingSource::Byte(i)) << c.what << ", byte " << i;
      }
      EXPECT_EQ(error, fails ? error_number::kDeviceIoError : 0) << c.what;
      EXPECT_EQ(name, fails ? "standard input" : "") << c.what;
    }
  }
}

}  // namespace
}  // namespace citeweld
