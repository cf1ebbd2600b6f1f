#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tags/tag_layout.h"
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
      : source_(text),
        lines_(source_, std::min(kTextBuffer, text.size() + 1)),  // no larger than the text
        reader_(lines_, layout, tags) {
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

}  // namespace citeweld
