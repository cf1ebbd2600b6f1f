#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "by_tag/record_writers.h"
#include "tags/tag_layout.h"
#include "by_tag/tag_reader.h"
#include "engine/text_reader.h"
#include "files/byte_stream.h"
#include "files/input_file.h"

namespace citeweld {

/// A download that can be read from any offset, by several threads at once.
class RangeSource {
 public:
  virtual ~RangeSource() = default;
  /// Bytes [begin, end) of the download.
  virtual std::unique_ptr<ByteSource> Range(std::uint64_t begin, std::uint64_t end) const = 0;
};

/// The ranges of a regular file, read with pread(2).
class FileRanges : public RangeSource {
 public:
  explicit FileRanges(const InputFile& file) : file_(file) {}
  std::unique_ptr<ByteSource> Range(std::uint64_t begin, std::uint64_t end) const override {
    return std::make_unique<FileRange>(file_, begin, end);
  }

 private:
  const InputFile& file_;
};

/// The ranges of bytes in memory.
class MemoryRanges : public RangeSource {
 public:
  explicit MemoryRanges(std::string_view bytes) : bytes_(bytes) {}
  std::unique_ptr<ByteSource> Range(std::uint64_t begin, std::uint64_t end) const override;

 private:
  std::string_view bytes_;
};

/// How a download is cut up and read side by side.
struct ChunkPlan {
  static constexpr std::size_t kMaxThreads = 8;
  std::uint64_t chunk_size = std::uint64_t{256} << 10;
  /// Threads that read chunks; 0: one per hardware thread, at most kMaxThreads.
  std::size_t threads = 0;
  /// Chunks read or waiting to be written, at most, per thread.
  std::size_t chunks_per_thread = 2;
  /// The longest line read; a longer one fails (TextReader's limit).
  std::size_t max_line_length = kMaxLineLength;
  /// A chunk's reading begins at a multiple of this before its start (a
  /// page: pages read whole copy quickest) and reads this much past its end
  /// at first; the same rows for any value from 1.
  std::uint64_t page = 4096;
  /// Every chunk read in turn on the calling thread, as when no thread can
  /// be started: the same rows, for a caller that reads many small
  /// downloads (a fuzz target).
  bool this_thread_only = false;
};

/// Called on the calling thread after each chunk is written: the bytes of
/// the download read so far and the records of it written.
using ChunkDone = std::function<void(std::uint64_t bytes, std::uint64_t records)>;

/// Reads bytes [begin, end) of `download` by tag, as a TagReader over a
/// DownloadText reads them in one piece (byte-order mark, Ctrl-Z and all),
/// in chunks of the plan's size on threads side by side, and writes the
/// rows through `writer` in file order. Returns the reading's counts. Each
/// chunk reads from the first opening line at or after its start to the
/// first opening line at or after the next chunk's start, so the chunks
/// agree on their bounds without a word between them. Memory stays bounded
/// whatever the download's size: at most the plan's chunks are held at a
/// time. When no thread can be started, this thread reads every chunk in
/// turn, with the same result. Not for the refer layout, whose records
/// begin after blank lines.
TagReadingCounts ReadInChunks(const RangeSource& download, std::uint64_t begin, std::uint64_t end,
                              const TagLayout& layout, const std::vector<std::string>& tags,
                              RecordWriter& writer, const ChunkPlan& plan = {},
                              const ChunkDone& done = {});

/// Adds the counts of a reading of the text after `total`'s, tag by tag:
/// exactly the counts of one reading of both unless `later` told more than
/// TagReadingCounts::kMaxLeftOutTags tags apart itself.
void AddCounts(TagReadingCounts& total, const TagReadingCounts& later);

}  // namespace citeweld
