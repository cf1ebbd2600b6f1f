#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clean_up_pass.h"
#include "engine/label_key.h"
#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "engine/text_reader.h"

namespace citeweld {

/// The record-building cycle of pass two: gathers the lines of one record
/// from the work file into the field texts by their labels.
class RecordBuilder {
 public:
  /// `fields` must hold one empty entry per label.
  RecordBuilder(TextReader& work_file, const PassSettings& settings,
                std::vector<std::string>& fields);

  /// True when the first L characters of `line` equal label 0.
  bool StartsRecord(std::string_view line) const {
    if (first_label_.fits) {
      return line.size() >= label_length_ &&
             MakeLabelKey(line.data(), label_length_, line.size()) == first_label_.key;
    }
    return last_ >= 0 && FirstCharacters(line) == labels_[0];
  }

  /// The download's line that the line last read stands for (0 for a
  /// separator); counted only with CountStrayLines.
  std::uint64_t CurrentLine() const { return current_line_; }
  /// The download's line of the last line read that was not a separator.
  std::uint64_t LastLineNumber() const { return download_line_; }

  /// Builds the record that `first_line` begins, reading on until it is
  /// complete. Field texts past the record limit fail with error 7; a read
  /// past the end of the work file fails with error 62.
  void Build(std::string_view first_line);

  /// True when the record last built met a line with the first label after
  /// its first line: a citation before lacked the last label and the next
  /// one ran into it. Watched inside the last field only after
  /// WatchLastField().
  bool MetFirstLabelAgain() const { return first_label_again_; }
  void WatchLastField() { watch_last_field_ = true; }

  /// Counts into `stats` the continuation lines of tags not listed that are
  /// joined to a field. Every line read from the work file, also those the
  /// outer scan passes over, must then go through NoteLine.
  /// With `stats.Observer`, also tells it what goes into the fields.
  void CountStrayLines(PassStats& stats) {
    stats_ = &stats;
    observer_ = stats.Observer;
  }
  void NoteLine(std::string_view line) {
    if (line == kSeparatorLine) {
      ++separators_behind_;
      line_is_stray_ = false;
      current_line_ = 0;
      return;
    }
    while (separators_behind_ > 0) {
      const SeparatorTags::Entry entry = stats_->Separators.Pop();
      stray_tag_ = entry.tag;
      download_line_ += entry.lines;
      --separators_behind_;
    }
    current_line_ = ++download_line_;
    if (line.empty() || line.front() != ' ') stray_tag_ = SeparatorTags::kNoTag;
    line_is_stray_ = stray_tag_ != SeparatorTags::kNoTag;
  }
  /// The tag numbers whose lines were joined, by number.
  const std::vector<bool>& JoinedStrayTags() const { return joined_tags_; }

 private:
  struct Key {
    LabelKey key;
    bool fits = false;  // the label is exactly L long; only then can it match as a key
  };

  std::string_view FirstCharacters(std::string_view line) const {
    return line.substr(0, label_length_);
  }
  std::string_view TextFromColumn(std::string_view line) const {
    return line.size() >= data_column_ ? line.substr(data_column_ - 1) : std::string_view();
  }

  /// The highest index whose label equals the line's first L characters,
  /// or -1.
  int LabelIndex(std::string_view line) const {
    if (keys_ && line.size() >= label_length_) {
      return label_indexes_.Find(MakeLabelKey(line.data(), label_length_, line.size()));
    }
    return LabelIndexBySearch(line);
  }

  int LabelIndexBySearch(std::string_view line) const;
  bool IsLabel(std::string_view line, const Key& label, const std::string& text) const;
  void LastFieldLoop(std::string_view current);

  void Assign(int field, std::string_view text) {
    std::string& value = fields_[static_cast<std::size_t>(field)];
    const std::size_t others = record_size_ - value.size();
    if (text.size() > max_record_size_ - others) TooLarge();
    // Emptied and appended to rather than assigned: the library's append is
    // the simpler call, and `text` never lies in a field (it is a line of
    // the work file or a constant).
    value.clear();
    value.append(text);
    record_size_ = others + text.size();
  }

  void Append(int field, std::string_view text) {
    if (text.size() > max_record_size_ - record_size_) TooLarge();
    fields_[static_cast<std::size_t>(field)].append(text);
    record_size_ += text.size();
  }

  void Append(int field, std::string_view joiner, std::string_view text);
  void Clear(int field);
  // A line read from the work file, noted when stray lines are counted.
  std::string_view ReadLine() {
    const std::string_view line = work_file_.ReadTextLine();
    if (stats_ != nullptr) NoteLine(line);
    return line;
  }
  // The current line is being joined to a field.
  void NoteJoined() {
    if (stats_ == nullptr || !line_is_stray_) return;
    ++stats_->StrayContinuationLines;
    if (joined_tags_.size() <= stray_tag_) joined_tags_.resize(stray_tag_ + 1u);
    joined_tags_[stray_tag_] = true;
  }
  [[noreturn]] static void TooLarge();
  // Tells the observer, if any, what the current line does to a field.
  void ObserveSet(int field) {
    if (observer_ != nullptr) observer_->Set(field, current_line_);
  }
  void ObserveAdd(int field) {
    if (observer_ != nullptr) observer_->Add(field, current_line_);
  }
  void ObserveClear(int field) {
    if (observer_ != nullptr) observer_->Clear(field);
  }

  TextReader& work_file_;
  const std::vector<std::string>& labels_;
  std::vector<std::string>& fields_;
  std::size_t label_length_;
  std::size_t data_column_;  // C, at least 1
  std::size_t max_record_size_;
  int last_;                 // N - 1
  bool keys_ = false;        // L is short enough for label keys
  Key first_label_;          // label 0 as a key
  Key last_label_;           // label N - 1 as a key
  // The highest index of every label that fits, by key; empty without keys.
  LabelKeyMap label_indexes_{0};
  std::size_t blank_width_;  // C + 2: a line blank this far ends the last field
  std::size_t record_size_ = 0;  // bytes in all fields together
  bool first_label_again_ = false;
  bool watch_last_field_ = false;  // also look for the first label in the last field
  // Counting stray continuation lines (null: not counted).
  PassStats* stats_ = nullptr;
  std::uint64_t separators_behind_ = 0;  // separators read whose entry is not taken yet
  std::uint8_t stray_tag_ = SeparatorTags::kNoTag;  // the tag the blank-led lines now continue
  bool line_is_stray_ = false;
  std::vector<bool> joined_tags_;
  FieldObserver* observer_ = nullptr;
  std::uint64_t download_line_ = 0;  // the download's lines up to the current one
  std::uint64_t current_line_ = 0;   // the current line's number; 0 for a separator
};

}  // namespace citeweld
