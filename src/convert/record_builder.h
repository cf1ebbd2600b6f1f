#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/label_key.h"
#include "convert/pass_settings.h"
#include "convert/text_reader.h"

namespace citeweld {

/// The record-building cycle of pass two: gathers the lines of one record
/// from the work file into the field texts by their labels.
class RecordBuilder {
 public:
  /// `fields` must hold one empty entry per label.
  RecordBuilder(TextReader& work_file, const PassSettings& settings,
                std::vector<std::string>& fields);

  /// True when the first L characters of `line` equal label 0.
  bool StartsRecord(std::string_view line) const;

  /// Builds the record that `first_line` begins, reading on until it is
  /// complete. Field texts past the record limit fail with error 7; a read
  /// past the end of the work file fails with error 62.
  void Build(std::string_view first_line);

 private:
  std::string_view FirstCharacters(std::string_view line) const;
  std::string_view TextFromColumn(std::string_view line) const;
  int LabelIndex(std::string_view line) const;
  void LastFieldLoop(std::string_view current);
  void Assign(int field, std::string_view text);
  void Append(int field, std::string_view joiner, std::string_view text);
  void Clear(int field);

  TextReader& work_file_;
  const std::vector<std::string>& labels_;
  std::vector<std::string>& fields_;
  std::size_t label_length_;
  std::size_t data_column_;  // C, at least 1
  std::size_t max_record_size_;
  int last_;                 // N - 1
  struct Key {
    LabelKey key;
    bool fits;  // the label is exactly L long; only then can it match as a key
  };
  std::vector<Key> label_keys_;  // empty when L is too long for keys
  std::size_t record_size_ = 0;  // bytes in all fields together
};

}  // namespace citeweld
