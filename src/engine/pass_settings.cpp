/*
 * Checks the conversion's limits, pads the labels to one length and packs them into a single
 * string for searching.
 */
#include "engine/pass_settings.h"

#include <stdexcept>

namespace citeweld {

PassSettings::PassSettings(const std::vector<std::string>& labels, int label_length,
                           int data_column)
    : LabelLength(label_length), DataColumn(data_column) {
  if (labels.empty() || labels.size() > static_cast<std::size_t>(kMaxLabels)) {
    throw std::invalid_argument("a conversion has 1 to 12 labels");
  }
  if (label_length < 0 || label_length > kMaxLabelLength) {
    throw std::invalid_argument("the label length is 0 to 12");
  }
  const std::size_t length = static_cast<std::size_t>(label_length);
  for (const std::string& label : labels) {
    // Must come before the padding: the unsigned subtraction below would wrap for a longer label.
    if (label.size() > length) throw std::invalid_argument("a label is longer than the label length");
    LabelList.push_back(label + std::string(length - label.size(), ' '));
  }
  PackedLabels = MakePackedLabels(LabelList);
}

// Labels "TI" and "AU" give " TI AU   ". With labels of equal length L, label i (from 0) starts at
// 1 + i * (L + 1).
std::string MakePackedLabels(const std::vector<std::string>& labels) {
  std::string packed;
  for (const std::string& label : labels) {
    packed += ' ';
    packed += label;
  }
  packed += "   ";
  return packed;
}

}  // namespace citeweld
