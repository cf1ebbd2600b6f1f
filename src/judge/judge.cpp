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

Judge::Judge(std::vector<std::string> tags, int data_column, TruthSource& truth,
             std::vector<int> tag_numbers)
    : tags_(std::move(tags)),
      data_column_(data_column < 1 ? 1 : static_cast<std::size_t>(data_column)),
      truth_(truth) {
  counts_.labels.resize(tags_.size());
  if (tag_numbers.empty()) {
    for (std::size_t i = 0; i < tags_.size(); ++i) tag_numbers.push_back(static_cast<int>(i));
  }
  for (std::size_t label = 0; label < tag_numbers.size(); ++label) {
    const int tag = tag_numbers[label];
    if (tag < 0) continue;
    if (label_of_.size() <= static_cast<std::size_t>(tag)) label_of_.resize(tag + 1u, -1);
    if (label_of_[static_cast<std::size_t>(tag)] < 0) label_of_[static_cast<std::size_t>(tag)] = static_cast<int>(label);
  }
}

// Reads the next record into the window; false at the truth's end.
bool Judge::ReadOne() {
  if (truth_done_ || read_ > judged_records_) return false;
  Held held;
  if (truth_.KeepsRecords()) {
    held.record = truth_.NextKept();
    if (held.record == nullptr) {
      truth_done_ = true;
      return false;
    }
  } else {
    // A record retired before lends its memory to the next.
    if (!spare_.empty()) {
      held.owned = std::move(spare_.back());
      spare_.pop_back();
    }
    if (!truth_.Next(held.owned)) {
      truth_done_ = true;
      return false;
    }
  }
  held.index = read_++;
  held.counted = held.index < judged_records_;
  if (held.counted) ++counts_.records;
  const TaggedRecord& r = *held.record;
  held.end = r.lines.empty() ? r.first_line : r.lines.back().number;
  window_.push_back(std::move(held));
  window_.back().record = truth_.KeepsRecords() ? window_.back().record : &window_.back().owned;
  return true;
}

// Reads records until one begins after `line`, or the truth ends.
void Judge::ReadUpTo(std::uint64_t line) {
  while ((window_.empty() || window_.back().record->first_line <= line) && ReadOne()) {
  }
}

// A row too long to trace: its own record has a row; every record that
// begins after it within the row ran into it. Read and retired one at a
// time, so that a row of a whole download needs no more memory.
void Judge::UntracedRow(const FormRowView& row) {
  ReadUpTo(row.first_line);
  Held* own = Holding(row.first_line);
  if (own == nullptr || own->has_row) {
    ++counts_.stray_rows;
  } else {
    own->has_row = true;
  }
  for (;;) {
    while (window_.size() > 1 && window_.front().end < row.last_line) {
      Held& held = window_.front();
      if (held.record->first_line > row.first_line) held.touched = true;
      Retire(held);
      Spare(held);
      window_.pop_front();
    }
    if (!window_.empty() && window_.back().record->first_line > row.last_line) return;
    if (!ReadOne()) return;
  }
}

// A record that no row can reach any more: merged, lost, or judged already.
void Judge::Retire(Held& held) {
  if (held.has_row || !held.counted) return;
  if (held.touched) {
    ++counts_.merged;
    if (held.merged_after_last) ++counts_.merged_after_last_label;
    Keep(counts_.merged_lines, held.record->first_line, JudgeCounts::kFirstLines);
  } else {
    ++counts_.lost;
    Keep(counts_.lost_lines, held.record->first_line, JudgeCounts::kFirstLines);
  }
}

Judge::Held* Judge::Holding(std::uint64_t line) {
  for (Held& held : window_) {
    if (Within(held, line)) return &held;
  }
  return nullptr;
}

// The record that holds `line`, looked for in `own` first: most lines of a
// row are its own record's.
const Judge::Held* Judge::HolderOf(std::uint64_t line, const Held& own) const {
  if (Within(own, line)) return &own;
  for (const Held& held : window_) {
    if (Within(held, line)) return &held;
  }
  return nullptr;
}

void Judge::Spare(Held& held) {
  if (!truth_.KeepsRecords() && spare_.size() < 8) spare_.push_back(std::move(held.owned));
}

// The record's line `line`, or null outside every record held. A record's
// lines follow one another from its first, so the line is found at once.
const TaggedRecord::Line* Judge::Owner(const Held* held, std::uint64_t line) {
  if (held == nullptr) return nullptr;
  const auto& lines = held->record->lines;
  const std::uint64_t at = line - held->record->first_line;
  if (at < lines.size() && lines[at].number == line) return &lines[at];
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

void Judge::JudgeField(std::size_t label, std::span<const std::uint64_t> held_lines,
                       const Held& own, bool& whole) {
  LabelVerdict& v = counts_.labels[label];
  const std::vector<const TaggedRecord::Line*>& expected = expected_[label];  // in line order
  actual_.clear();  // the record's own lines in the field, in line order
  bool foreign = false, other_record = false, text_cut = false, held_any = false, in_order = true;
  std::size_t e = 0;
  for (const std::uint64_t n : held_lines) {
    if (n == 0) continue;  // a separator: no text
    const Held* holder = HolderOf(n, own);
    const TaggedRecord::Line* owner = Owner(holder, n);
    // Lines without text: blank lines, tag lines without a value.
    if (owner != nullptr && (owner->role == Role::kBlank || owner->role == Role::kEmptyTag)) {
      continue;
    }
    held_any = true;
    if (holder != nullptr && holder != &own) {
      other_record = true;  // a record that ran into this row: counted as such
      ++v.other_record_lines;
      continue;
    }
    in_order = in_order && (actual_.empty() || actual_.back() < n);
    actual_.push_back(n);
    while (e < expected.size() && expected[e]->number < n) ++e;
    if (e == expected.size() || expected[e]->number != n) {
      foreign = true;
      ++v.foreign_lines;
      const bool tagged = owner != nullptr && owner->tag >= 0;
      ++v.foreign_tags[tagged ? truth_.TagName(owner->tag) : std::string()];
    } else if (owner->role == Role::kTagLine &&
               static_cast<std::size_t>(owner->data_start) + 1 < data_column_) {
      text_cut = true;  // the form's text begins at the data column, after the value's
    }
  }
  if (expected.empty() && !held_any) {
    ++v.lacking;
    return;
  }
  const bool all_there = actual_.size() == expected.size() && in_order &&
                         std::equal(actual_.begin(), actual_.end(), expected.begin(),
                                    [](std::uint64_t n, const TaggedRecord::Line* l) {
                                      return n == l->number;
                                    });
  if (!foreign && !other_record && !text_cut && all_there) {
    ++v.whole;
    return;
  }
  whole = false;
  if (foreign) Note(label, FieldFault::kForeign);
  if (text_cut) Note(label, FieldFault::kTextCut);
  if (!in_order) std::sort(actual_.begin(), actual_.end());
  NoteMissing(label, expected, other_record);
}

// What is missing from the field (actual_, sorted): a tag line before one
// that is there was replaced; a tag line otherwise is a lost value;
// continuation lines were cut.
void Judge::NoteMissing(std::size_t label, const std::vector<const TaggedRecord::Line*>& expected,
                        bool other_record) {
  LabelVerdict& v = counts_.labels[label];
  const auto held = [&](std::uint64_t n) {
    return std::binary_search(actual_.begin(), actual_.end(), n);
  };
  std::uint64_t last_tag_line_held = 0;
  for (const TaggedRecord::Line* line : expected) {
    if (line->role == Role::kTagLine && held(line->number)) last_tag_line_held = line->number;
  }
  bool replaced = false, lost = false, cut = false;
  for (const TaggedRecord::Line* line : expected) {
    if (held(line->number)) continue;
    if (line->role == Role::kTagLine) {
      (line->number < last_tag_line_held ? replaced : lost) = true;
    } else {
      cut = true;
      ++(line->data_start == 0 ? v.cut_unindented : v.cut_indented);
    }
  }
  if (replaced) Note(label, FieldFault::kReplaced);
  // A value that another record's took the place of is the run-in's doing.
  if (lost && !other_record) Note(label, FieldFault::kLost);
  if (cut) Note(label, FieldFault::kCut);
}

// Gathers, per label, the lines of its tag in the record, once for all its
// fields. Returns whether the record has the last label: then its field ran
// on into the records after it; else the record ended without it.
bool Judge::GatherExpected(const Held& own) {
  expected_.resize(tags_.size());
  for (auto& lines : expected_) lines.clear();
  const int last = static_cast<int>(tags_.size()) - 1;
  bool has_last = false;
  for (const TaggedRecord::Line& line : own.record->lines) {
    const int label = line.tag >= 0 && static_cast<std::size_t>(line.tag) < label_of_.size()
                          ? label_of_[static_cast<std::size_t>(line.tag)]
                          : -1;
    if (label < 0) continue;
    if (HasText(line.role)) expected_[static_cast<std::size_t>(label)].push_back(&line);
    has_last |= label == last && (line.role == Role::kTagLine || line.role == Role::kEmptyTag);
  }
  return has_last;
}

void Judge::CountFields(std::vector<int> field_of_label, std::size_t fields) {
  field_of_label_ = std::move(field_of_label);
  field_of_label_.resize(tags_.size(), -1);
  counts_.fields_whole.assign(fields, 0);
  field_whole_.assign(fields, false);
}

bool Judge::JudgeFields(const FormRowView& row, const Held& held) {
  bool whole = true;
  const std::size_t labels = std::min(tags_.size(), row.fields.size());
  if (field_of_label_.empty()) {
    for (std::size_t label = 0; label < labels; ++label) {
      JudgeField(label, row.fields[label], held, whole);
    }
    return whole;
  }
  std::fill(field_whole_.begin(), field_whole_.end(), false);
  for (std::size_t label = 0; label < labels; ++label) {
    const std::uint64_t before = counts_.labels[label].whole;
    JudgeField(label, row.fields[label], held, whole);
    const int field = field_of_label_.empty() ? -1 : field_of_label_[label];
    if (field >= 0 && counts_.labels[label].whole > before &&
        !field_whole_[static_cast<std::size_t>(field)]) {
      field_whole_[static_cast<std::size_t>(field)] = true;
      ++counts_.fields_whole[static_cast<std::size_t>(field)];
    }
  }
  return whole;
}

void Judge::Row(const FormRow& row) {
  row_fields_.assign(row.fields.begin(), row.fields.end());
  Row(FormRowView{row.first_line, row.last_line, row.untraced, row_fields_});
}

void Judge::Row(const FormRowView& row) {
  ++counts_.rows;
  if (row.untraced) {
    UntracedRow(row);
    return;
  }
  ReadUpTo(row.last_line);
  // Records that end before this row are past the reach of every row.
  while (!window_.empty() && window_.front().end < row.first_line) {
    Retire(window_.front());
    Spare(window_.front());
    window_.pop_front();
  }
  Held* own = Holding(row.first_line);
  if (own == nullptr || own->has_row) {
    ++counts_.stray_rows;
    return;
  }
  own->has_row = true;
  if (!own->counted) return;  // the record after the last judged
  const bool own_has_last = GatherExpected(*own);
  // Which other records this row holds text of.
  bool holds_others = false;
  for (const auto& field : row.fields) {
    for (const std::uint64_t n : field) {
      if (n == 0 || Within(*own, n)) continue;
      Held* held = Holding(n);
      if (held == nullptr) continue;
      holds_others = true;
      if (!held->touched) {
        held->touched = true;
        held->merged_after_last = own_has_last;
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
