#include "cli/convert_options.h"

#include <string_view>

#include "engine/pass_settings.h"

namespace citeweld {
namespace {

constexpr const char* kLabelsName = "-l/--labels";
constexpr const char* kLengthName = "-w/--label-length";
constexpr const char* kColumnName = "-c/--data-column";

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
  ConvertOptions options;
  std::vector<std::string> operands;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || arg.empty() || arg.front() != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // The option's letter, and its value when it is given in the same word.
    char letter = 0;
    std::optional<std::string> attached;
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      if (equals != std::string::npos) attached = arg.substr(equals + 1);
      if (name == "--labels") letter = 'l';
      else if (name == "--label-length") letter = 'w';
      else if (name == "--data-column") letter = 'c';
      else if (name == "--quiet") letter = 'q';
      else if (name == "--help") letter = 'h';
      else return Refusal(name, "unknown option");
      if ((letter == 'q' || letter == 'h') && attached) return Refusal(name, "takes no value");
    } else {
      letter = arg[1];
      if (arg.size() > 2) attached = arg.substr(2);
      if (letter == 'q' || letter == 'h') {
        // Flags may be bundled: -qh.
        for (const char flag : arg.substr(1)) {
          if (flag == 'q') options.Quiet = true;
          else if (flag == 'h') options.Help = true;
          else return Refusal(std::string("-") + flag, "unknown option");
        }
        continue;
      }
      if (letter != 'l' && letter != 'w' && letter != 'c') {
        return Refusal(arg.substr(0, 2), "unknown option");
      }
    }
    if (letter == 'q') {
      options.Quiet = true;
      continue;
    }
    if (letter == 'h') {
      options.Help = true;
      continue;
    }
    const char* name = letter == 'l' ? kLabelsName : letter == 'w' ? kLengthName : kColumnName;
    if (!attached) {
      if (i + 1 == args.size()) return Refusal(name, "needs a value");
      attached = args[++i];
    }
    const bool given = letter == 'l' ? options.Labels.has_value()
                       : letter == 'w' ? options.LabelLength.has_value()
                                       : options.DataColumn.has_value();
    if (given) return Refusal(name, "given more than once");
    std::optional<OptionRefusal> refusal;
    if (letter == 'l') refusal = ReadLabels(*attached, options.Labels);
    if (letter == 'w') refusal = ReadNumber(name, *attached, 0, kMaxLabelLength, options.LabelLength);
    if (letter == 'c') {
      refusal = ReadNumber(name, *attached, kMinDataColumn, kMaxDataColumn, options.DataColumn);
    }
    if (refusal) return *refusal;
  }
  if (options.Help) return options;
  if (operands.size() < 2) return Refusal("convert", "needs a DOWNLOAD and an OUTPUT");
  if (operands.size() > 2) return Refusal("convert", "too many operands: \"" + operands[2] + "\"");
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
