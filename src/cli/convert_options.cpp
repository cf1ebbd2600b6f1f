#include "cli/convert_options.h"

#include <string_view>

#include "engine/pass_settings.h"
#include "files/file_names.h"

namespace citeweld {
namespace {

constexpr const char* kLabelsName = "-l/--labels";
constexpr const char* kLengthName = "-w/--label-length";
constexpr const char* kColumnName = "-c/--data-column";

// An operand in a message: in double quotes, or as PrintedName gives a name
// with control characters.
std::string Quoted(const std::string& operand) {
  const std::string printed = PrintedName(operand);
  return printed != operand ? printed : "\"" + operand + "\"";
}

OptionRefusal Refusal(std::string option, std::string message) {
  return OptionRefusal{std::move(option), std::move(message)};
}

// A number of at most three digits, nothing else.
std::optional<int> SmallNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<OptionRefusal> ReadNumber(const char* name, std::string_view text, int low, int high,
                                        std::optional<int>& value) {
  const std::optional<int> number = SmallNumber(text);
  if (!number || *number < low || *number > high) {
    return Refusal(name, "\"" + std::string(text) + "\" is not a number from " +
                             std::to_string(low) + " to " + std::to_string(high));
  }
  value = number;
  return std::nullopt;
}

std::optional<OptionRefusal> ReadLabels(std::string_view text,
                                        std::optional<std::vector<std::string>>& value) {
  std::vector<std::string> labels;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t comma = text.find(',', pos);
    labels.emplace_back(text.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  if (labels.size() > static_cast<std::size_t>(kMaxLabels)) {
    return Refusal(kLabelsName, std::to_string(labels.size()) + " labels; at most " +
                                    std::to_string(kMaxLabels) + " are allowed");
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string& label = labels[i];
    const std::string which = "label " + std::to_string(i + 1);
    if (label.empty()) return Refusal(kLabelsName, which + " is empty");
    if (label.size() > static_cast<std::size_t>(kMaxLabelLength)) {
      return Refusal(kLabelsName, which + " \"" + label + "\" is longer than " +
                                      std::to_string(kMaxLabelLength) + " characters");
    }
    if (label.front() == ' ') {
      return Refusal(kLabelsName, which + " \"" + label + "\" begins with a blank");
    }
  }
  value = std::move(labels);
  return std::nullopt;
}

// A label longer than the label length could never match a line.
std::optional<OptionRefusal> LabelsFit(const std::vector<std::string>& labels, int label_length,
                                       const std::string& note) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].size() > static_cast<std::size_t>(label_length)) {
      return Refusal(kLabelsName, "label " + std::to_string(i + 1) + " \"" + labels[i] +
                                      "\" is longer than the label length " +
                                      std::to_string(label_length) + note);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<OptionRefusal> CheckParameters(const std::vector<std::string>& labels,
                                             int label_length, int data_column) {
  std::optional<std::vector<std::string>> checked;
  std::string joined;
  for (const std::string& label : labels) joined += (joined.empty() ? "" : ",") + label;
  if (labels.empty()) return Refusal(kLabelsName, "no labels");
  if (auto refusal = ReadLabels(joined, checked)) return refusal;
  std::optional<int> ignored;
  if (auto refusal = ReadNumber(kLengthName, std::to_string(label_length), 0, kMaxLabelLength,
                                ignored)) {
    return refusal;
  }
  if (auto refusal = ReadNumber(kColumnName, std::to_string(data_column), kMinDataColumn,
                                kMaxDataColumn, ignored)) {
    return refusal;
  }
  return LabelsFit(labels, label_length, "");
}

std::variant<ConvertOptions, OptionRefusal> ParseConvertOptions(
    const std::vector<std::string>& args) {
  static constexpr OptionSpec kOptions[] = {
      {'l', "labels", true}, {'w', "label-length", true}, {'c', "data-column", true},
      {'q', "quiet", false}, {'h', "help", false},
  };
  auto parsed = ParseArgs(args, kOptions);
  if (auto* refusal = std::get_if<OptionRefusal>(&parsed)) return *refusal;
  ConvertOptions options;
  for (const auto& [spec, value] : std::get<ParsedArgs>(parsed).options) {
    std::optional<OptionRefusal> refusal;
    switch (spec->letter) {
      case 'l': refusal = ReadLabels(value, options.Labels); break;
      case 'w': refusal = ReadNumber(kLengthName, value, 0, kMaxLabelLength, options.LabelLength); break;
      case 'c':
        refusal = ReadNumber(kColumnName, value, kMinDataColumn, kMaxDataColumn, options.DataColumn);
        break;
      case 'q': options.Quiet = true; break;
      case 'h': options.Help = true; break;
    }
    if (refusal) return *refusal;
  }
  if (options.Help) return options;
  const std::vector<std::string>& operands = std::get<ParsedArgs>(parsed).operands;
  if (operands.size() < 2) return Refusal("convert", "needs a DOWNLOAD and an OUTPUT");
  if (operands.size() > 2) return Refusal("convert", "too many operands: " + Quoted(operands[2]));
  options.Download = operands[0];
  options.Output = operands[1];
  if (options.Download.empty()) return Refusal("convert", "the DOWNLOAD name is empty");
  if (options.Output.empty()) return Refusal("convert", "the OUTPUT name is empty");
  if (options.Labels && options.LabelLength) {
    if (auto refusal = LabelsFit(*options.Labels, *options.LabelLength, " (-w)")) return *refusal;
  }
  return options;
}

}  // namespace citeweld
