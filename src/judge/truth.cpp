#include "judge/truth.h"

#include <system_error>

namespace citeweld {
namespace {

const std::string kNoName;

}  // namespace

StoredTruth::StoredTruth(TruthSource& truth) {
  TaggedRecord record;
  while (truth.Next(record)) {
    for (const TaggedRecord::Line& line : record.lines) {
      if (line.tag < 0) continue;
      const std::size_t tag = static_cast<std::size_t>(line.tag);
      if (names_.size() <= tag) names_.resize(tag + 1);
      if (names_[tag].empty()) names_[tag] = truth.TagName(line.tag);
    }
    records_.push_back(record);
  }
}

bool StoredTruth::Cursor::Next(TaggedRecord& record) {
  const TaggedRecord* kept = NextKept();
  if (kept == nullptr) return false;
  record = *kept;
  return true;
}

const std::string& StoredTruth::Cursor::TagName(int tag) const {
  const auto& names = truth_.names_;
  return tag >= 0 && static_cast<std::size_t>(tag) < names.size() ? names[static_cast<std::size_t>(tag)]
                                                                  : kNoName;
}

ThreadedTruth::ThreadedTruth(ByteSource& download, const TagLayout& layout,
                             std::vector<std::string> tags)
    : download_(download), layout_(layout), tags_(std::move(tags)) {
  try {
    thread_ = std::thread([this] { Read(); });
  } catch (const std::system_error&) {
    TagReader& reader = reader_.emplace(text_.emplace(download_).reader(), layout_, tags_);
    reader.TrackLines(false);
  }
}

// Hands a filled batch over; false once the judge has stopped.
bool ThreadedTruth::Publish(Batch& batch, std::size_t size) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || ready_.size() < kBatchesAhead; });
  if (stop_) return false;
  // The names of the tags met so far: a record names only those.
  const TagReader& reader = *reader_;
  for (std::size_t tag = names_.size(); tag < tags_.size() + reader.Counts().left_out.size();
       ++tag) {
    names_.push_back(reader.TagName(static_cast<int>(tag)));
  }
  ready_.emplace_back(std::move(batch), size);
  batch.clear();
  if (!spare_.empty()) {
    batch = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
  return true;
}

void ThreadedTruth::Read() {
  try {
    DownloadText text(download_);
    TagReader& reader = reader_.emplace(text.reader(), layout_, tags_);
    reader.TrackLines(false);
    Batch batch;
    std::size_t size = 0;
    for (;;) {
      if (batch.size() <= size) batch.resize(size + 1);
      if (!reader.Next(batch[size])) break;
      if (++size == kBatch) {
        if (!Publish(batch, size)) return;
        size = 0;
      }
    }
    if (size > 0 && !Publish(batch, size)) return;
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  done_ = true;
  changed_.notify_all();
}

bool ThreadedTruth::Next(TaggedRecord& record) {
  if (text_) return reader_->Next(record);  // no thread: read here
  if (taken_ == taking_size_) {
    std::unique_lock lock(mutex_);
    if (!taking_.empty()) spare_.push_back(std::move(taking_));
    changed_.wait(lock, [&] { return done_ || !ready_.empty(); });
    if (ready_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return false;
    }
    taking_ = std::move(ready_.front().first);
    taking_size_ = ready_.front().second;
    taken_ = 0;
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
  }
  // Swapped, so that the record's memory goes back with the batch.
  std::swap(record, taking_[taken_++]);
  return true;
}

const std::string& ThreadedTruth::TagName(int tag) const {
  if (text_) return reader_->TagName(tag);
  const std::lock_guard lock(mutex_);
  return tag >= 0 && static_cast<std::size_t>(tag) < names_.size() ? names_[static_cast<std::size_t>(tag)]
                                                                   : kNoName;
}

ThreadedTruth::~ThreadedTruth() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace citeweld
