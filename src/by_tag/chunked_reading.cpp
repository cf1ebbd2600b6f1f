#include "by_tag/chunked_reading.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/text_reader.h"
#include "files/failure.h"

namespace citeweld {
namespace {

constexpr std::uint64_t kNoEnd = static_cast<std::uint64_t>(-1);
// What a chunk's reader reads past the chunk's end at a time, to finish
// its last record: a few records.
constexpr std::size_t kReadOn = std::size_t{16} << 10;
// The buffer of a chunk's text reader.
constexpr std::uint64_t kReaderBuffer = std::uint64_t{64} << 10;
// Text a chunk's reader or slot keeps for the next chunk; more, after a
// long record, is given back.
constexpr std::size_t kKeptText = std::size_t{4} << 20;
// How often a reader that waits for a free slot looks again.
constexpr auto kLookAgain = std::chrono::microseconds(200);

// Hands out a chunk first, then the bytes past it a little at a time, so
// that finishing the last record reads little more than that record.
class ChunkSource : public ByteSource {
 public:
  ChunkSource(std::unique_ptr<ByteSource> range, std::uint64_t first)
      : range_(std::move(range)), first_(first) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::uint64_t most = read_ < first_ ? first_ - read_ : kReadOn;
    const std::size_t n =
        range_->Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(size, most)));
    read_ += n;
    return n;
  }

 private:
  std::unique_ptr<ByteSource> range_;
  std::uint64_t first_;
  std::uint64_t read_ = 0;
};

// What a chunk gave, until it is written.
struct Slot {
  bool ready = false;
  std::string rows;
  TagReadingCounts counts;
  WrittenCounts written;
  bool text_ended = false;  // the text ended in it: later chunks hold none
  std::exception_ptr failure;
};

class ChunkedReading {
 public:
  ChunkedReading(const RangeSource& download, std::uint64_t begin, std::uint64_t end,
                 const TagLayout& layout, const std::vector<std::string>& tags,
                 RecordWriter& writer, const ChunkPlan& plan)
      : download_(download),
        begin_(begin),
        end_(end),
        layout_(layout),
        tags_(tags),
        writer_(writer),
        size_(std::max<std::uint64_t>(plan.chunk_size, 1)),
        chunks_(end > begin ? (end - begin + size_ - 1) / size_ : 0),
        threads_(Threads(plan)),
        max_line_length_(plan.max_line_length),
        page_(std::max<std::uint64_t>(plan.page, 1)),
        this_thread_only_(plan.this_thread_only),
        slots_(threads_ * std::max<std::size_t>(plan.chunks_per_thread, 1)) {}

  ~ChunkedReading() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    free_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  TagReadingCounts Run(const ChunkDone& done);

 private:
  static std::size_t Threads(const ChunkPlan& plan) {
    if (plan.threads > 0) return plan.threads;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, ChunkPlan::kMaxThreads);
  }
  void StartWorkers();
  void Work();
  void ReadChunk(std::uint64_t i, TaggedRecord& record, Slot& slot);
  std::uint64_t SkippedMark() const;

  const RangeSource& download_;
  const std::uint64_t begin_;
  const std::uint64_t end_;
  const TagLayout& layout_;
  const std::vector<std::string>& tags_;
  RecordWriter& writer_;
  const std::uint64_t size_;
  const std::uint64_t chunks_;
  const std::size_t threads_;
  const std::size_t max_line_length_;
  const std::uint64_t page_;
  const bool this_thread_only_;
  std::uint64_t mark_ = 0;  // the byte-order mark's bytes at the start

  std::vector<Slot> slots_;  // chunk i in slot i % slots
  std::mutex mutex_;
  std::condition_variable ready_;  // a slot is ready
  std::condition_variable free_;   // stop, or no chunk is being read
  std::uint64_t next_ = 0;         // the next chunk to read
  std::uint64_t written_ = 0;      // chunks written
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

// 3 when the text opens with a UTF-8 byte-order mark, else 0.
std::uint64_t ChunkedReading::SkippedMark() const {
  if (end_ - begin_ < 3) return 0;
  const std::unique_ptr<ByteSource> head = download_.Range(begin_, begin_ + 3);
  char bytes[3];
  std::size_t got = 0;
  while (got < 3) {
    const std::size_t n = head->Read(bytes + got, 3 - got);
    if (n == 0) return 0;
    got += n;
  }
  return std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

void ChunkedReading::StartWorkers() {
  if (this_thread_only_) return;
  const std::size_t threads = static_cast<std::size_t>(std::min<std::uint64_t>(threads_, chunks_));
  workers_.reserve(threads);  // no allocation once threads run
  for (std::size_t t = 0; t < threads; ++t) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
      // No more threads to be had (a limit on threads or memory): those
      // started do the work, or without any this one does.
      break;
    }
  }
}

// Reads chunks in order, each once its slot is free, until none is left.
void ChunkedReading::Work() {
  TaggedRecord record;
  for (;;) {
    std::uint64_t i;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Looks again now and then rather than being woken: waking a thread
      // costs the writer more than a chunk's write.
      while (!(stop_ || next_ >= chunks_ || next_ < written_ + slots_.size())) {
        free_.wait_for(lock, kLookAgain);
      }
      if (stop_ || next_ >= chunks_) return;
      i = next_++;
    }
    Slot& slot = slots_[i % slots_.size()];
    try {
      ReadChunk(i, record, slot);
    } catch (...) {
      slot.failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.ready = true;
    }
    ready_.notify_one();
  }
}

// Reads chunk `i` into its slot. A chunk after the first reads from the
// start of the page that holds the byte before its start, but not from
// inside a byte-order mark; the lines it meets
// after the first line end are those of the reading in one piece, and it
// passes over them up to its first opening line.
void ChunkedReading::ReadChunk(std::uint64_t i, TaggedRecord& record, Slot& slot) {
  const std::uint64_t from = begin_ + i * size_;
  const std::uint64_t until = i + 1 < chunks_ ? from + size_ : kNoEnd;
  const std::uint64_t start =
      i == 0 ? begin_ + mark_ : std::max(begin_ + mark_, (from - 1) / page_ * page_);
  const std::uint64_t first = std::min(end_, std::min(until, end_) + page_) - start;
  ChunkSource source(download_.Range(start, end_), first);
  TextReader text(source, static_cast<std::size_t>(std::min(first, kReaderBuffer)),
                  max_line_length_);
  TagReader reader(text, layout_, tags_);
  reader.ReadPart(start, i == 0 ? std::nullopt : std::optional<std::uint64_t>(from), until);
  // Room for the rows of most chunks at once: no copies as they grow.
  slot.rows.clear();
  slot.rows.reserve(static_cast<std::size_t>(size_ + size_ / 4));
  const std::unique_ptr<RecordWriter> rows = writer_.RowsInto(slot.rows);
  while (reader.Next(record)) rows->Write(record);
  if (record.text.capacity() > kKeptText) record = TaggedRecord();  // after a long record
  slot.counts = reader.Counts();
  slot.written = rows->TakeCounts();
  slot.text_ended = !reader.EndedPart();
}

TagReadingCounts ChunkedReading::Run(const ChunkDone& done) {
  TagReadingCounts total;
  if (chunks_ == 0) return total;
  mark_ = SkippedMark();
  StartWorkers();
  TaggedRecord record;  // for this thread's own reading, without workers
  std::uint64_t records = 0;
  for (std::uint64_t w = 0; w < chunks_; ++w) {
    Slot& slot = slots_[w % slots_.size()];
    if (workers_.empty()) {
      ReadChunk(w, record, slot);
    } else {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return slot.ready; });
    }
    if (slot.failure) RethrowAfterLines(slot.failure, total.lines);
    writer_.WriteRows(slot.rows, slot.written);
    if (slot.rows.capacity() > kKeptText) std::string().swap(slot.rows);  // after a long record
    AddCounts(total, slot.counts);
    records += slot.written.records;
    const bool ended = slot.text_ended;
    bool idle = false;  // no chunk is being read: the readers wait for this slot
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.ready = false;
      ++written_;
      stop_ = stop_ || ended;
      idle = next_ <= written_;
    }
    if (ended) {
      free_.notify_all();
    } else if (idle) {
      free_.notify_one();
    }
    if (done) done(std::min(end_, begin_ + (w + 1) * size_) - begin_, records);
    if (ended) break;
  }
  return total;
}

}  // namespace

std::unique_ptr<ByteSource> MemoryRanges::Range(std::uint64_t begin, std::uint64_t end) const {
  const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(begin, bytes_.size()));
  const std::size_t to = static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes_.size()));
  return std::make_unique<MemorySource>(bytes_.substr(from, to - std::min(from, to)));
}

void AddCounts(TagReadingCounts& total, const TagReadingCounts& later) {
  total.lines += later.lines;
  total.records += later.records;
  total.lines_outside += later.lines_outside;
  total.dropped_after_blank += later.dropped_after_blank;
  total.left_out_further += later.left_out_further;
  total.byte_order_marks += later.byte_order_marks;
  auto& all = total.left_out;
  for (std::size_t i = 0; i < later.left_out.size(); ++i) {
    const std::string& tag = later.left_out[i].first;
    const std::uint64_t values = later.left_out[i].second;
    // The tags mostly come in the same order: look where this one was first.
    const auto same = [&tag](const auto& entry) { return entry.first == tag; };
    auto it = i < all.size() && same(all[i]) ? all.begin() + static_cast<std::ptrdiff_t>(i)
                                             : std::find_if(all.begin(), all.end(), same);
    if (it != all.end()) {
      it->second += values;
    } else if (all.size() < TagReadingCounts::kMaxLeftOutTags) {
      all.emplace_back(tag, values);
    } else {
      total.left_out_further += values;  // as a reading in one piece counts a tag past the table
    }
  }
}

TagReadingCounts ReadInChunks(const RangeSource& download, std::uint64_t begin, std::uint64_t end,
                              const TagLayout& layout, const std::vector<std::string>& tags,
                              RecordWriter& writer, const ChunkPlan& plan, const ChunkDone& done) {
  ChunkedReading reading(download, begin, end, layout, tags, writer, plan);
  return reading.Run(done);
}

}  // namespace citeweld
