#include "judge/threaded_truth.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "engine/line_byte_scan.h"
#include "engine/utf16_text.h"
#include "files/failure.h"

namespace citeweld {
namespace {

const std::string kNoName;

// Bytes read at a time while looking for where a part starts.
constexpr std::size_t kScan = std::size_t{16} << 10;

}  // namespace

ThreadedTruth::ThreadedTruth(const InputFile& file, std::uint64_t begin, std::uint64_t end,
                             const TagLayout& layout, std::vector<std::string> tags)
    : file_(file),
      begin_(begin),
      end_(std::max(begin, end)),
      layout_(layout),
      tags_(std::move(tags)) {
  // UTF-16 is decoded from its start: one reading on the judge's thread.
  FileRange head(file_, begin_, end_);
  if (DetectUtf16In(head) != Utf16::kNone) {
    ReadInOnePiece();
    return;
  }
  parts_ = static_cast<std::size_t>(std::max<std::uint64_t>(1, (end_ - begin_) / kPart));
  // The passes, their readers, the output and the judge have a thread each.
  const unsigned cores = std::thread::hardware_concurrency();
  worker_count_ = std::clamp<std::size_t>(cores > 6 ? cores - 6 : 1, 1, kMostWorkers);
  worker_count_ = std::min(worker_count_, parts_);
  workers_ = std::make_unique<Worker[]>(worker_count_);
  try {
    for (std::size_t w = 0; w < worker_count_; ++w) {
      workers_[w].thread = std::thread([this, w] { Work(w); });
    }
  } catch (const std::system_error&) {
    // No thread to spare: one reading on the judge's thread.
    StopWorkers();
    ReadInOnePiece();
  }
}

void ThreadedTruth::ReadInOnePiece() {
  whole_.emplace(file_, begin_, end_);
  decoded_.emplace(*whole_);
  text_.emplace(*decoded_);
  reader_.emplace(text_->reader(), layout_, tags_);
  reader_->TrackLines(false);
}

ThreadedTruth::~ThreadedTruth() { StopWorkers(); }

void ThreadedTruth::StopWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  for (std::size_t w = 0; w < worker_count_; ++w) workers_[w].changed.notify_all();
  for (std::size_t w = 0; w < worker_count_; ++w) {
    if (workers_[w].thread.joinable()) workers_[w].thread.join();
  }
}

// True when the line [at, line_end) of `bytes` starts a part: the reading
// in one piece, whatever it held before, begins a record afresh there.
bool ThreadedTruth::StartsPart(const std::vector<char>& bytes, std::size_t at,
                               std::size_t line_end) const {
  std::string_view line(bytes.data() + at, line_end - at);
  if (!line.empty() && line.back() == kCr) line.remove_suffix(1);
  // Bytes that the reading drops, or ends a line or the text at: no start.
  for (const char c : line) {
    if (c == kCr || c == kNul || c == kCtrlZ) return false;
  }
  if (layout_.RecordsByBlankLines()) {
    // After an empty line, no refer record is open.
    const char before = bytes[at - 2];
    return before == kLf || (before == kCr && (bytes[at - 3] == kLf || bytes[at - 3] == kCr));
  }
  TagLine tagged;
  return ReadTagLine(line, layout_, tagged) && tagged.tag == layout_.opening_tag;
}

// The first line that starts a part in part `index`'s share of the bytes,
// if any. A line longer than kLongestStart is passed over, not tried, so
// that a very long line costs each share no more than its own bytes.
std::optional<std::uint64_t> ThreadedTruth::StartIn(std::size_t index) const {
  if (index == 0) return begin_;
  const std::uint64_t from = begin_ + index * kPart;
  const std::uint64_t to = index + 1 < parts_ ? from + kPart : end_;
  std::uint64_t base = from - 3;  // bytes[0]: three bytes before, for the line ends there
  FileRange range(file_, base, end_);
  std::vector<char> bytes;
  std::size_t at = 3;  // where the next line may start
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kScan);
    const std::size_t read = range.Read(bytes.data() + had, kScan);
    bytes.resize(had + read);
    const bool all = read == 0;
    for (;;) {
      if (base + at >= to) return std::nullopt;  // no line starts in the share
      const char* const data = bytes.data();
      if (data[at - 1] != kLf) {
        const void* lf =
            at < bytes.size() ? std::memchr(data + at, kLf, bytes.size() - at) : nullptr;
        if (lf == nullptr) {
          at = bytes.size();
          break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
        continue;
      }
      // A line starts at `at`.
      const void* lf = at < bytes.size() ? std::memchr(data + at, kLf, bytes.size() - at) : nullptr;
      if (lf == nullptr && !all) {
        // The line goes on past what is read; a long one is passed over.
        if (bytes.size() - at > kLongestStart) at = bytes.size();
        break;
      }
      const std::size_t line_end =
          lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - data)
                        : bytes.size();
      if (line_end > at && StartsPart(bytes, at, line_end)) return base + at;
      if (lf == nullptr) return std::nullopt;
      at = line_end + 1;
    }
    if (all) return std::nullopt;
    // Only the three bytes before the next line are needed again.
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at - 3));
    base += at - 3;
    at = 3;
  }
}

// Where part `index` ends: where the next part that has a start starts.
std::uint64_t ThreadedTruth::PartEnd(std::size_t index) const {
  for (std::size_t next = index + 1; next < parts_; ++next) {
    if (const std::optional<std::uint64_t> start = StartIn(next)) return *start;
  }
  return end_;
}

void ThreadedTruth::ReadPart(std::size_t index, Part& part,
                             const std::vector<std::string>& listed) const {
  part.count = 0;
  part.lines = 0;
  part.listed = listed.size();
  part.left_out.clear();
  part.ctrl_z = false;
  part.failure = nullptr;
  try {
    // A part whose share holds no start holds nothing: the part before reads it.
    const std::optional<std::uint64_t> start = StartIn(index);
    if (!start) return;
    FileRange range(file_, *start, PartEnd(index));
    std::optional<WithoutByteOrderMark> unmarked;
    if (index == 0) unmarked.emplace(range);  // a byte-order mark only at the start
    TextReader text(unmarked ? static_cast<ByteSource&>(*unmarked) : range, kPartBuffer);
    TagReader reader(text, layout_, listed);
    reader.TrackLines(false);
    for (;;) {
      if (part.records.size() == part.count) part.records.emplace_back();
      if (!reader.Next(part.records[part.count])) break;
      ++part.count;
    }
    part.lines = reader.Counts().lines;
    for (const auto& tag : reader.Counts().left_out) part.left_out.push_back(tag.first);
    part.ctrl_z = text.Counted().ctrl_z;
  } catch (...) {
    part.failure = std::current_exception();
  }
}

// Reads parts worker, worker + workers, ... each while the one before waits
// to be taken.
void ThreadedTruth::Work(std::size_t worker) {
  Part part;
  for (std::size_t index = worker; index < parts_; index += worker_count_) {
    ReadPart(index, part, tags_);
    const bool last = part.failure || part.ctrl_z;  // the reading in one piece ends there
    {
      std::unique_lock lock(mutex_);
      workers_[worker].changed.wait(lock, [&] { return stop_ || !workers_[worker].full; });
      if (stop_) return;
      std::swap(workers_[worker].ready, part);
      workers_[worker].full = true;
    }
    taken_changed_.notify_one();
    if (last) break;
  }
}

void ThreadedTruth::TakePart(std::size_t index) {
  Worker& worker = workers_[index % worker_count_];
  std::unique_lock lock(mutex_);
  taken_changed_.wait(lock, [&] { return worker.full; });
  std::swap(current_, worker.ready);  // the records taken go back to be filled again
  worker.full = false;
  lock.unlock();
  worker.changed.notify_one();
}

// Moves on to the next part; false at the end of the reading.
bool ThreadedTruth::NextPart() {
  if (ended_) return false;
  if (have_current_) {
    if (current_.failure) RethrowAfterLines(current_.failure, lines_before_);
    lines_before_ += current_.lines;
    if (current_.ctrl_z) ended_ = true;
  }
  if (ended_ || next_part_ >= parts_) {
    ended_ = true;
    return false;
  }
  const std::size_t index = next_part_++;
  TakePart(index);
  have_current_ = true;
  taken_ = 0;
  if (current_.left_out.size() >= TagReadingCounts::kMaxLeftOutTags) {
    // Its table of tags left out filled up: read it again knowing the tags
    // met before it, as the reading in one piece does.
    std::vector<std::string> listed = tags_;
    listed.insert(listed.end(), names_.begin(), names_.end());
    ReadPart(index, current_, listed);
  }
  numbers_.clear();
  for (const std::string& name : current_.left_out) numbers_.push_back(Number(name));
  return true;
}

// The number of a tag left out, as the reading in one piece gives it: in
// order of first appearance, while there is room in its table.
int ThreadedTruth::Number(const std::string& left_out) {
  const auto it = number_of_.find(left_out);
  if (it != number_of_.end()) return it->second;
  if (names_.size() >= TagReadingCounts::kMaxLeftOutTags) return -1;
  const int number = static_cast<int>(tags_.size() + names_.size());
  names_.push_back(left_out);
  number_of_.emplace(left_out, number);
  return number;
}

// A record of the current part, numbered as the reading in one piece.
void ThreadedTruth::Renumber(TaggedRecord& record) const {
  record.first_line += lines_before_;
  const int listed = static_cast<int>(current_.listed);
  for (TaggedRecord::Line& line : record.lines) {
    line.number += lines_before_;
    if (line.tag >= listed) line.tag = numbers_[static_cast<std::size_t>(line.tag - listed)];
  }
}

bool ThreadedTruth::Next(TaggedRecord& record) {
  if (reader_) return reader_->Next(record);
  while (!have_current_ || taken_ == current_.count) {
    if (!NextPart()) return false;
  }
  // Swapped, so that the record's memory goes back with the part.
  std::swap(record, current_.records[taken_++]);
  Renumber(record);
  return true;
}

const std::string& ThreadedTruth::TagName(int tag) const {
  if (reader_) return reader_->TagName(tag);
  const int listed = static_cast<int>(tags_.size());
  if (tag >= 0 && tag < listed) return tags_[static_cast<std::size_t>(tag)];
  const std::size_t left_out = static_cast<std::size_t>(tag - listed);
  return tag >= listed && left_out < names_.size() ? names_[left_out] : kNoName;
}

}  // namespace citeweld
