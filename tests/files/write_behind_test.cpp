#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>

#include <string>

#include "files/byte_pipe.h"
#include "files/byte_stream.h"
#include "files/failure.h"
#include "files/read_ahead.h"

namespace citeweld {
namespace {

std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

TEST(WriteBehindTest, WritesEveryByteInOrder) {
  struct Case {
    const char* name;
    std::size_t size;   // bytes written in all
    std::size_t piece;  // per Write
    std::size_t capacity;
  } cases[] = {
      {"nothing", 0, 1, 64},
      {"one byte", 1, 1, 64},
      {"pieces smaller than the ring", 10000, 7, 64},
      {"pieces as large as the ring", 4096, 64, 64},
      {"pieces larger than the ring", 10000, 1000, 64},
      {"a large ring", 3 << 20, 65536, 2 << 20},
  };
  for (const Case& c : cases) {
    const std::string text = Pattern(c.size);
    MemorySink sink;
    {
      WriteBehind behind(sink, nullptr, c.capacity);
      for (std::size_t at = 0; at < text.size(); at += c.piece) {
        behind.Write(text.data() + at, std::min(c.piece, text.size() - at));
      }
      behind.Finish();
      behind.ThrowOwnFailure();  // none: nothing is thrown
    }
    EXPECT_EQ(sink.Data(), text) << c.name;
  }
}

// The error number that `write` throws, or 0.
template <typename Write>
int ErrorOf(Write&& write) {
  try {
    write();
  } catch (const Failure& failure) {
    return failure.ErrorNumber;
  }
  return 0;
}

TEST(WriteBehindTest, AFailingSinkComesOutAndAbandonsThePipeGiven) {
  // A sink that takes 100 bytes, then fails like a full disk.
  enum class Then { kWriteOn, kFinish, kFailElsewhere };
  for (const Then then : {Then::kWriteOn, Then::kFinish, Then::kFailElsewhere}) {
    MemorySink sink(100);
    BytePipe work(64);
    WriteBehind behind(sink, &work, 256);
    const std::string text = Pattern(1000);
    int error = 0;
    if (then == Then::kWriteOn) {
      error = ErrorOf([&] {
        for (;;) behind.Write(text.data(), text.size());
      });
    } else {
      // Room for all in the ring, too much for the sink: it fails meanwhile.
      behind.Write(text.data(), 200);
      pollfd failed{work.AbandonedFd(), POLLIN, 0};
      ASSERT_EQ(::poll(&failed, 1, 10000), 1);
      error = ErrorOf([&] {
        if (then == Then::kFinish) behind.Finish();
        behind.ThrowOwnFailure();
      });
    }
    EXPECT_EQ(error, error_number::kDiskFull);
    // The other pipe learnt of it: its descriptor is readable, its writer fails.
    pollfd abandoned{work.AbandonedFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&abandoned, 1, 10000), 1);
    EXPECT_EQ(ErrorOf([&] { work.Write(text.data(), text.size()); }),
              error_number::kDeviceIoError);
    EXPECT_EQ(ErrorOf([&] { behind.ThrowOwnFailure(); }), error_number::kDiskFull)
        << "asked again";
  }
}

}  // namespace
}  // namespace citeweld
