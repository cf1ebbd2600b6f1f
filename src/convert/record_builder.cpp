#include "convert/record_builder.h"

#include "convert/clean_up_pass.h"
#include "convert/convert_pass.h"
#include "errors/failure.h"

namespace citeweld {

RecordBuilder::RecordBuilder(TextReader& work_file, const PassSettings& settings,
                             std::vector<std::string>& fields)
    : work_file_(work_file),
      labels_(settings.LabelList),
      fields_(fields),
      label_length_(settings.LabelLength < 0 ? 0 : static_cast<std::size_t>(settings.LabelLength)),
      data_column_(settings.DataColumn < 1 ? 1 : static_cast<std::size_t>(settings.DataColumn)),
      max_record_size_(settings.MaxRecordSize),
      last_(static_cast<int>(settings.LabelList.size()) - 1) {
  if (label_length_ > 16) return;
  for (const std::string& label : labels_) {
    const bool fits = label.size() == label_length_;
    label_keys_.push_back(
        {fits ? MakeLabelKey(label.data(), label_length_, label_length_) : LabelKey{}, fits});
  }
}

std::string_view RecordBuilder::FirstCharacters(std::string_view line) const {
  return line.substr(0, label_length_);
}

std::string_view RecordBuilder::TextFromColumn(std::string_view line) const {
  return line.size() >= data_column_ ? line.substr(data_column_ - 1) : std::string_view();
}

bool RecordBuilder::StartsRecord(std::string_view line) const {
  return last_ >= 0 && FirstCharacters(line) == labels_[0];
}

// The highest index whose label equals the line's first L characters, or -1.
int RecordBuilder::LabelIndex(std::string_view line) const {
  if (!label_keys_.empty() && line.size() >= label_length_) {
    const LabelKey key = MakeLabelKey(line.data(), label_length_, line.size());
    for (int i = last_; i >= 0; --i) {
      const Key& label = label_keys_[static_cast<std::size_t>(i)];
      if (label.fits && label.key == key) return i;
    }
    return -1;
  }
  const std::string_view first = FirstCharacters(line);
  for (int i = last_; i >= 0; --i) {
    if (first == labels_[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

void RecordBuilder::Assign(int field, std::string_view text) {
  std::string& value = fields_[static_cast<std::size_t>(field)];
  const std::size_t others = record_size_ - value.size();
  if (text.size() > max_record_size_ - others) throw Failure(error_number::kOutOfMemory);
  value.assign(text);
  record_size_ = others + text.size();
}

void RecordBuilder::Append(int field, std::string_view joiner, std::string_view text) {
  const std::size_t added = joiner.size() + text.size();
  if (added > max_record_size_ - record_size_) throw Failure(error_number::kOutOfMemory);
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
  std::string_view current = first_line;
  int j = 0;  // FieldCursor
  for (;;) {
    if (j == 0) Assign(0, TextFromColumn(current));
    current = work_file_.ReadTextLine();
    if (work_file_.AtEnd()) return;
    const int k = LabelIndex(current);
    if (k == last_) {  // A: the last label collects the rest
      for (int i = j + 1; i <= last_ - 1; ++i) Clear(i);
      j = last_;
      LastFieldLoop(current);
      return;  // steps 4 and 5 both complete the record now
    } else if (k == j + 1) {  // B: the next label
      if (fields_[static_cast<std::size_t>(k)].empty()) {
        Assign(k, TextFromColumn(current));
      } else {
        Append(k, "; ", TextFromColumn(current));
        --j;
      }
    } else if (k == j) {  // C: the label under the cursor again
      if (!fields_[static_cast<std::size_t>(j)].empty()) {
        Append(j, "; ", TextFromColumn(current));
        --j;
      } else {
        Assign(j, TextFromColumn(current));
      }
    } else if (k == -1) {  // D: a continuation or separator line
      // At the last index the record ends here; the field keeps its text.
      if (j == last_) return;
      // Field 0 takes a continuation even while it is empty: the cursor
      // never leaves the fields.
      if (fields_[static_cast<std::size_t>(j)].empty() && j > 0) --j;
      Append(j, {}, CollapseLeadingBlanks(current));
    } else {  // E: a label further on or further back
      for (int i = j + 1; i <= k - 1; ++i) Clear(i);
      j = k;
      Assign(k, TextFromColumn(current));
    }
    if (work_file_.AtEnd()) return;
    ++j;
    if (j > last_) return;
  }
}

// Collects the last field until a line blank up to two columns past C.
void RecordBuilder::LastFieldLoop(std::string_view current) {
  const std::string& last_label = labels_[static_cast<std::size_t>(last_)];
  const std::size_t blank_width = data_column_ + 2;
  for (;;) {
    if (fields_[static_cast<std::size_t>(last_)].empty()) {
      Assign(last_, TextFromColumn(current));
    } else {
      const std::string_view collapsed = CollapseLeadingBlanks(current);
      if (FirstCharacters(collapsed) == last_label) {
        Append(last_, ", ", TextFromColumn(collapsed));
      } else {
        Append(last_, {}, collapsed);
      }
    }
    current = work_file_.ReadTextLine();
    if (work_file_.AtEnd()) current = kEndSentinel;
    if (current.size() >= blank_width &&
        current.substr(0, blank_width).find_first_not_of(' ') == std::string_view::npos) {
      return;
    }
  }
}

}  // namespace citeweld
