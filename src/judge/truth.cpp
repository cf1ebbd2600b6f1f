/*
 * Reads a truth to its end once, keeping copies of its records and the names of the tags on their
 * lines, so that cursors can replay them without the source.
 */
#include "judge/truth.h"


namespace citeweld {
namespace {

const std::string kNoName;

}  // namespace

StoredTruth::StoredTruth(TruthSource& truth) {
  TaggedRecord record;
  while (truth.Next(record)) {
    for (const TaggedRecord::Line& line : record.lines) {
      // A negative tag has no place in the names.
      if (line.tag < 0) continue;
      const std::size_t tag = static_cast<std::size_t>(line.tag);
      // Numbers may arrive out of order; those skipped get empty names until a line uses them.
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

}  // namespace citeweld
