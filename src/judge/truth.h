#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "by_tag/tag_layout.h"
#include "by_tag/tag_reader.h"
#include "engine/byte_order_mark.h"
#include "engine/text_reader.h"
#include "files/byte_stream.h"
#include "judge/judge.h"

namespace citeweld {

/// The reading by tag of a text in memory, lines tracked, as the truth.
class TextTruth : public TruthSource {
 public:
  TextTruth(std::string_view text, const TagLayout& layout, const std::vector<std::string>& tags)
      : source_(text), lines_(source_), reader_(lines_, layout, tags) {
    reader_.TrackLines(false);
  }
  bool Next(TaggedRecord& record) override { return reader_.Next(record); }
  const std::string& TagName(int tag) const override { return reader_.TagName(tag); }

 private:
  MemorySource source_;
  TextReader lines_;
  TagReader reader_;
};

/// Records read once and given out again, for judging many label lists on
/// one download.
class StoredTruth : public TruthSource {
 public:
  /// Reads all of `truth`.
  explicit StoredTruth(TruthSource& truth);
  /// Gives the records out again from the first.
  void Rewind() { next_ = 0; }
  bool Next(TaggedRecord& record) override;
  const std::string& TagName(int tag) const override;

 private:
  std::vector<TaggedRecord> records_;
  std::vector<std::string> names_;  // by tag number, as the truth had them
  std::size_t next_ = 0;
};

/// The reading by tag of a download on a thread of its own, lines tracked,
/// a bounded number of records ahead of the judge, for judging a conversion
/// while it runs.
class ThreadedTruth : public TruthSource {
 public:
  ThreadedTruth(ByteSource& download, const TagLayout& layout, std::vector<std::string> tags);
  /// Stops the reading, also one that waits.
  ~ThreadedTruth() override;
  ThreadedTruth(const ThreadedTruth&) = delete;
  ThreadedTruth& operator=(const ThreadedTruth&) = delete;

  /// The next record; the reading's failure comes out here.
  bool Next(TaggedRecord& record) override;
  const std::string& TagName(int tag) const override;

 private:
  void Read();

  static constexpr std::size_t kAhead = 256;  // records
  ByteSource& download_;
  const TagLayout layout_;
  const std::vector<std::string> tags_;
  std::optional<TagReader> reader_;  // made on the thread; its names read after the end
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TaggedRecord> ready_;
  std::vector<std::string> names_;  // tag numbers' names, published with the records
  bool done_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
  // Without a thread to spare: the reading on the judge's thread.
  std::optional<DownloadText> text_;
};

}  // namespace citeweld
