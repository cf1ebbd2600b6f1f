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

bool StoredTruth::Next(TaggedRecord& record) {
  if (next_ >= records_.size()) return false;
  record = records_[next_++];
  return true;
}

const std::string& StoredTruth::TagName(int tag) const {
  return tag >= 0 && static_cast<std::size_t>(tag) < names_.size() ? names_[static_cast<std::size_t>(tag)]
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

void ThreadedTruth::Read() {
  try {
    DownloadText text(download_);
    TagReader& reader = reader_.emplace(text.reader(), layout_, tags_);
    reader.TrackLines(false);
    TaggedRecord record;
    while (reader.Next(record)) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || ready_.size() < kAhead; });
      if (stop_) return;
      // The names of tags met so far: a record names only tags met by then.
      for (std::size_t tag = names_.size(); tag < tags_.size() + reader.Counts().left_out.size();
           ++tag) {
        names_.push_back(reader.TagName(static_cast<int>(tag)));
      }
      ready_.push_back(std::move(record));
      record = TaggedRecord();
      changed_.notify_all();
    }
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
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done_ || !ready_.empty(); });
  if (ready_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    return false;
  }
  record = std::move(ready_.front());
  ready_.pop_front();
  changed_.notify_all();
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
