#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/pass_stats.h"
#include "judge/judge.h"

namespace citeweld {

/// Makes the FormRow of every record pass two writes from what it tells a
/// FieldObserver, and hands each to the judge as soon as it is complete.
/// (JudgeBehind does the same on a thread of its own.)
class FormRowRecorder : public FieldObserver {
 public:
  FormRowRecorder(std::size_t labels, Judge& judge) : judge_(judge) { row_.fields.resize(labels); }

  void RecordStarts(std::uint64_t line) override {
    row_.first_line = line;
    row_.untraced = false;
    traced_ = 0;
    for (auto& field : row_.fields) field.clear();
  }
  void Set(int field, std::uint64_t line) override {
    auto& lines = row_.fields[static_cast<std::size_t>(field)];
    lines.clear();
    Add(field, line);
  }
  void Add(int field, std::uint64_t line) override {
    if (row_.untraced) return;
    if (++traced_ > FormRow::kMostLines) {
      // Past what is worth holding: only the row's span counts now.
      row_.untraced = true;
      for (auto& lines : row_.fields) std::vector<std::uint64_t>().swap(lines);
      return;
    }
    row_.fields[static_cast<std::size_t>(field)].push_back(line);
  }
  void Clear(int field) override { row_.fields[static_cast<std::size_t>(field)].clear(); }
  void RecordEnds(std::uint64_t last_line) override {
    row_.last_line = last_line > row_.first_line ? last_line : row_.first_line;
    judge_.Row(row_);
  }

 private:
  Judge& judge_;
  FormRow row_;
  std::size_t traced_ = 0;  // lines added to the row so far
};

}  // namespace citeweld
