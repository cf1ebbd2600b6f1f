#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/option_parser.h"
#include "engine/text_reader.h"

namespace citeweld {

/// The data columns the command line takes: from 29 on, pass two reads past
/// the end of its work file. (The labels' limits are the engine's.)
inline constexpr int kMinDataColumn = 1;
inline constexpr int kMaxDataColumn = 28;

/// `citeweld convert`'s arguments, read and checked against the limits.
struct ConvertOptions {
  bool FormRules = false;                          ///< --form-rules: the form's two passes
  std::optional<std::vector<std::string>> Labels;  ///< -l: the form's labels, or the tags to read
  std::optional<int> LabelLength;                  ///< -w
  std::optional<int> DataColumn;                   ///< -c
  std::optional<std::string> Opener;               ///< --opener: the tag that begins records
  std::string Join = "; ";                         ///< --join: between a tag's values
  bool Header = true;                              ///< --no-header leaves the CSV header out
  bool JsonLines = false;                          ///< --format jsonl
  bool Quiet = false;                              ///< -q
  bool Help = false;                               ///< -h, --help
  std::vector<std::string> Downloads;              ///< "-": standard input
  std::string Output;                              ///< "-": standard output
  /// The longest line the reading by tag reads: not an option, lowered by
  /// tests, which would otherwise write a line of 256 MiB.
  std::size_t MaxLineLength = kMaxLineLength;

  /// The one download of --form-rules.
  const std::string& Download() const { return Downloads.front(); }
};

/// Reads the arguments after "convert". Options may come before, between
/// or after the operands; "--" ends them; "-" is an operand. The last
/// operand is the output; with --form-rules there is one download.
std::variant<ConvertOptions, OptionRefusal> ParseConvertOptions(
    const std::vector<std::string>& args);

/// Checks the form's labels, label length and data column against each
/// other and the limits (for values that came from a survey as much as for
/// typed ones); nothing when they agree.
std::optional<OptionRefusal> CheckParameters(const std::vector<std::string>& labels,
                                             int label_length, int data_column);

}  // namespace citeweld
