#include "judge/judge.h"

#include <algorithm>

namespace citeweld {
namespace {

using Role = TaggedRecord::LineRole;

bool HasText(Role role) { return role == Role::kTagLine || role == Role::kContinuation; }

void Keep(std::vector<std::uint64_t>& firsts, std::uint64_t value, std::size_t most) {
  if (firsts.size() < most) firsts.push_back(value);
}

}  // namespace

Judge::Judge(std::vector<std::string> tags, int data_column, TruthSource& truth)
    : tags_(std::move(tags)),
      data_column_(data_column < 1 ? 1 : static_cast<std::size_t>(data_column)),
      truth_(truth) {
  counts_.labels.resize(tags_.size());
}

// Reads records until one begins after `line`, or the truth ends.
void Judge::ReadUpTo(std::uint64_t line) {
  while (!truth_done_ && (window_.empty() || window_.back().record.first_line <= line)) {
    Held held;
    if (!truth_.Next(held.record)) {
      truth_done_ = true;
      break;
    }
    ++counts_.records;
    held.end = held.record.lines.empty() ? held.record.first_line : held.record.lines.back().number;
    window_.push_back(std::move(held));
  }
}

// A record that no row can reach any more: merged, lost, or judged already.
void Judge::Retire(Held& held) {
  if (held.has_row) return;
  if (held.touched) {
    ++counts_.merged;
    if (held.merged_after_last) ++counts_.merged_after_last_label;
    Keep(counts_.merged_lines, held.record.first_line, JudgeCounts::kFirstLines);
  } else {
    ++counts_.lost;
    Keep(counts_.lost_lines, held.record.first_line, JudgeCounts::kFirstLines);
  }
}

Judge::Held* Judge::Holding(std::uint64_t line) {
  for (Held& held : window_) {
    if (held.record.first_line <= line && line <= held.end) return &held;
  }
  return nullptr;
}

// The record's line `line`, or null outside every record held.
const TaggedRecord::Line* Judge::Owner(std::uint64_t line) {
  Held* held = Holding(line);
  if (held == nullptr) return nullptr;
  const auto& lines = held->record.lines;
  const auto it = std::lower_bound(lines.begin(), lines.end(), line,
                                   [](const TaggedRecord::Line& l, std::uint64_t n) {
                                     return l.number < n;
                                   });
  return it != lines.end() && it->number == line ? &*it : nullptr;
}

void Judge::Note(std::size_t label, FieldFault fault) {
  LabelVerdict& v = counts_.labels[label];
  const std::size_t f = static_cast<std::size_t>(fault);
  ++v.faults[f];
  Keep(v.rows[f], counts_.rows, JudgeCounts::kFirstLines);
}

void Judge::JudgeField(std::size_t label, const std::vector<std::uint64_t>& held_lines,
                       const TaggedRecord& record, bool& whole) {
  LabelVerdict& v = counts_.labels[label];
  std::vector<std::uint64_t> expected;
  for (const TaggedRecord::Line& line : record.lines) {
    if (line.tag == static_cast<std::int32_t>(label) && HasText(line.role)) {
      expected.push_back(line.number);
    }
  }
  std::vector<std::uint64_t> actual;
  std::vector<std::uint64_t> foreign;
  bool text_cut = false;
  for (const std::uint64_t n : held_lines) {
    const TaggedRecord::Line* owner = n == 0 ? nullptr : Owner(n);
    // Lines without text: separators, blank lines, tag lines without a value.
    if (n == 0 || (owner != nullptr && (owner->role == Role::kBlank || owner->role == Role::kEmptyTag))) {
      continue;
    }
    actual.push_back(n);
    if (std::find(expected.begin(), expected.end(), n) == expected.end()) {
      foreign.push_back(n);
      ++v.foreign_lines;
      const bool tagged = owner != nullptr && owner->tag >= 0;
      ++v.foreign_tags[tagged ? truth_.TagName(owner->tag) : std::string()];
    } else if (owner->role == Role::kTagLine &&
               static_cast<std::size_t>(owner->data_start) + 1 < data_column_) {
      text_cut = true;  // the form's text begins at the data column, after the value's
    }
  }
  if (expected.empty() && actual.empty()) {
    ++v.lacking;
    return;
  }
  if (foreign.empty() && !text_cut && actual == expected) {
    ++v.whole;
    return;
  }
  whole = false;
  if (!foreign.empty()) Note(label, FieldFault::kForeign);
  if (text_cut) Note(label, FieldFault::kTextCut);
  // What is missing: a tag line before one that is there was replaced; a
  // tag line otherwise is a lost value; continuation lines were cut.
  bool replaced = false, lost = false, cut = false;
  std::uint64_t last_tag_line_held = 0;
  for (const TaggedRecord::Line& line : record.lines) {
    const bool held = std::find(actual.begin(), actual.end(), line.number) != actual.end();
    if (line.tag == static_cast<std::int32_t>(label) && line.role == Role::kTagLine && held) {
      last_tag_line_held = line.number;
    }
  }
  for (const TaggedRecord::Line& line : record.lines) {
    if (line.tag != static_cast<std::int32_t>(label) || !HasText(line.role)) continue;
    if (std::find(actual.begin(), actual.end(), line.number) != actual.end()) continue;
    if (line.role == Role::kTagLine) {
      (line.number < last_tag_line_held ? replaced : lost) = true;
    } else {
      cut = true;
      ++(line.data_start == 0 ? v.cut_unindented : v.cut_indented);
    }
  }
  if (replaced) Note(label, FieldFault::kReplaced);
  if (lost) Note(label, FieldFault::kLost);
  if (cut) Note(label, FieldFault::kCut);
}

bool Judge::JudgeFields(const FormRow& row, const Held& held) {
  bool whole = true;
  for (std::size_t label = 0; label < tags_.size() && label < row.fields.size(); ++label) {
    JudgeField(label, row.fields[label], held.record, whole);
  }
  return whole;
}

void Judge::Row(const FormRow& row) {
  ++counts_.rows;
  ReadUpTo(row.last_line);
  // Records that end before this row are past the reach of every row.
  while (!window_.empty() && window_.front().end < row.first_line) {
    Retire(window_.front());
    window_.pop_front();
  }
  Held* own = Holding(row.first_line);
  if (own == nullptr || own->has_row) {
    ++counts_.stray_rows;
    return;
  }
  own->has_row = true;
  // Which other records this row holds text of.
  bool holds_others = false;
  for (const auto& field : row.fields) {
    for (const std::uint64_t n : field) {
      Held* held = n == 0 ? nullptr : Holding(n);
      if (held == nullptr || held == own) continue;
      holds_others = true;
      if (!held->touched) {
        held->touched = true;
        // Did the record before have the last label? Then its field ran on.
        held->merged_after_last = !row.fields.empty() && !row.fields.back().empty();
      }
    }
  }
  const bool whole = JudgeFields(row, *own);
  if (whole && !holds_others) ++counts_.right;
}

void Judge::Finish() {
  ReadUpTo(UINT64_MAX);
  for (Held& held : window_) Retire(held);
  window_.clear();
}

}  // namespace citeweld
