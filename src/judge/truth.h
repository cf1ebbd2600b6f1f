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

/// Records read once and kept, for judging many label lists on one
/// download, also side by side: each judge reads them through a Cursor.
class StoredTruth {
 public:
  /// Reads all of `truth`.
  explicit StoredTruth(TruthSource& truth);

  /// One reading of the stored records, from the first.
  class Cursor : public TruthSource {
   public:
    explicit Cursor(const StoredTruth& truth) : truth_(truth) {}
    bool Next(TaggedRecord& record) override;
    const TaggedRecord* NextKept() override {
      return next_ < truth_.records_.size() ? &truth_.records_[next_++] : nullptr;
    }
    bool KeepsRecords() const override { return true; }
    const std::string& TagName(int tag) const override;

   private:
    const StoredTruth& truth_;
    std::size_t next_ = 0;
  };

  std::size_t Records() const { return records_.size(); }

 private:
  std::vector<TaggedRecord> records_;
  std::vector<std::string> names_;  // by tag number, as the truth had them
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
  using Batch = std::vector<TaggedRecord>;
  void Read();
  bool Publish(Batch& batch, std::size_t size);

  // Records move between the threads a batch at a time, and batches come
  // back to be filled again, so that neither a lock nor an allocation is
  // needed per record.
  static constexpr std::size_t kBatch = 64;
  static constexpr std::size_t kBatchesAhead = 8;
  ByteSource& download_;
  const TagLayout layout_;
  const std::vector<std::string> tags_;
  std::optional<TagReader> reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<Batch, std::size_t>> ready_;  // batches and how many records each holds
  std::vector<Batch> spare_;                         // batches to fill again
  std::vector<std::string> names_;  // tag numbers' names, published with the records
  bool done_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
  // The judge's side: the batch it takes records from.
  Batch taking_;
  std::size_t taking_size_ = 0;
  std::size_t taken_ = 0;
  // Without a thread to spare: the reading on the judge's thread.
  std::optional<DownloadText> text_;
};

}  // namespace citeweld
