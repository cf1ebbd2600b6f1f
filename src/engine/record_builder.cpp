#include "engine/record_builder.h"

#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "files/failure.h"

namespace citeweld {

RecordBuilder::RecordBuilder(TextReader& work_file, const PassSettings& settings,
                             std::vector<std::string>& fields)
    : work_file_(work_file),
      labels_(settings.LabelList),
      fields_(fields),
      label_length_(settings.LabelLength < 0 ? 0 : static_cast<std::size_t>(settings.LabelLength)),
      data_column_(settings.DataColumn < 1 ? 1 : static_cast<std::size_t>(settings.DataColumn)),
      max_record_size_(settings.MaxRecordSize),
      last_(static_cast<int>(settings.LabelList.size()) - 1),
      blank_width_(data_column_ + 2) {
  if (label_length_ > 16 || labels_.empty()) return;
  keys_ = true;
  label_indexes_ = LabelKeyMap(labels_.size());
  const auto key_of = [this](const std::string& label) {
    const bool fits = label.size() == label_length_;
    return Key{fits ? MakeLabelKey(label.data(), label_length_, label_length_) : LabelKey{}, fits};
  };
  // In index order, so that of two equal labels the higher index stays.
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const Key label = key_of(labels_[i]);
    if (label.fits) label_indexes_.Set(label.key, static_cast<int>(i));
  }
  first_label_ = key_of(labels_.front());
  last_label_ = key_of(labels_.back());
}

// LabelIndex for lines shorter than L or labels too long for keys.
int RecordBuilder::LabelIndexBySearch(std::string_view line) const {
  const std::string_view first = FirstCharacters(line);
  for (int i = last_; i >= 0; --i) {
    if (first == labels_[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

// True when the first L characters of `line` equal the label `text`, whose
// key is `label`.
bool RecordBuilder::IsLabel(std::string_view line, const Key& label,
                            const std::string& text) const {
  if (label.fits) {
    return line.size() >= label_length_ &&
           MakeLabelKey(line.data(), label_length_, line.size()) == label.key;
  }
  return FirstCharacters(line) == text;
}

void RecordBuilder::TooLarge() { throw Failure(error_number::kOutOfMemory); }

void RecordBuilder::Append(int field, std::string_view joiner, std::string_view text) {
  const std::size_t added = joiner.size() + text.size();
  if (added > max_record_size_ - record_size_) TooLarge();
  fields_[static_cast<std::size_t>(field)].append(joiner).append(text);
  record_size_ += added;
}

void RecordBuilder::Clear(int field) {
  std::string& value = fields_[static_cast<std::size_t>(field)];
  record_size_ -= value.size();
  value.clear();
}

void RecordBuilder::Build(std::string_view first_line) {
  record_size_ = 0;
  first_label_again_ = false;
  std::string_view current = first_line;
  int j = 0;  // FieldCursor
  for (;;) {
    if (j == 0) {
      Assign(0, TextFromColumn(current));
      ObserveSet(0);
    }
    current = ReadLine();
    if (work_file_.AtEnd()) return;
    const int k = LabelIndex(current);
    // Case D, the most frequent, is tested first: with j never below 0
    // here, k = -1 fits none of the other cases.
    if (k == -1) {  // D: a continuation or separator line
      // At the last index the record ends here; the field keeps its text.
      if (j == last_) return;
      // Field 0 takes a continuation even while it is empty: the cursor
      // never leaves the fields.
      if (fields_[static_cast<std::size_t>(j)].empty() && j > 0) --j;
      NoteJoined();
      Append(j, CollapseLeadingBlanks(current));
      ObserveAdd(j);
    } else if (k == last_) {  // A: the last label collects the rest
      for (int i = j + 1; i <= last_ - 1; ++i) {
        Clear(i);
        ObserveClear(i);
      }
      j = last_;
      LastFieldLoop(current);
      return;  // steps 4 and 5 both complete the record now
    } else if (k == j + 1) {  // B: the next label
      if (fields_[static_cast<std::size_t>(k)].empty()) {
        Assign(k, TextFromColumn(current));
        ObserveSet(k);
      } else {
        Append(k, "; ", TextFromColumn(current));
        ObserveAdd(k);
        --j;
      }
    } else if (k == j) {  // C: the label under the cursor again
      first_label_again_ |= k == 0;
      if (!fields_[static_cast<std::size_t>(j)].empty()) {
        Append(j, "; ", TextFromColumn(current));
        ObserveAdd(j);
        --j;
      } else {
        Assign(j, TextFromColumn(current));
        ObserveSet(j);
      }
    } else {  // E: a label further on or further back
      first_label_again_ |= k == 0;
      for (int i = j + 1; i <= k - 1; ++i) {
        Clear(i);
        ObserveClear(i);
      }
      j = k;
      Assign(k, TextFromColumn(current));
      ObserveSet(k);
    }
    if (work_file_.AtEnd()) return;
    ++j;
    if (j > last_) return;
  }
}

// Collects the last field until a line blank up to two columns past C.
void RecordBuilder::LastFieldLoop(std::string_view current) {
  const std::string& last_label = labels_[static_cast<std::size_t>(last_)];
  for (;;) {
    if (fields_[static_cast<std::size_t>(last_)].empty()) {
      Assign(last_, TextFromColumn(current));
      ObserveSet(last_);
    } else {
      const std::string_view collapsed = CollapseLeadingBlanks(current);
      if (IsLabel(collapsed, last_label_, last_label)) {
        Append(last_, ", ", TextFromColumn(collapsed));
      } else {
        if (watch_last_field_ && StartsRecord(collapsed)) first_label_again_ = true;
        NoteJoined();
        Append(last_, collapsed);
      }
      ObserveAdd(last_);
    }
    current = ReadLine();
    if (work_file_.AtEnd()) current = kEndSentinel;
    if (current.size() >= blank_width_ &&
        current.substr(0, blank_width_).find_first_not_of(' ') == std::string_view::npos) {
      return;
    }
  }
}

}  // namespace citeweld
