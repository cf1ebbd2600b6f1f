#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "by_tag/text_repair.h"
#include "cli/option_parser.h"
#include "conversion/convert_run.h"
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
  std::optional<std::vector<std::string>> Fields;  ///< --fields: the named fields to write
  std::string Join = "; ";                         ///< --join: between a tag's values
  bool Header = true;                              ///< --no-header leaves the CSV header out
  OutputFormat Format = OutputFormat::kCsv;        ///< --format
  TextEncoding Encoding = TextEncoding::kGuess;    ///< --encoding
  bool Dedup = false;                              ///< --dedup: one row per work
  std::optional<std::string> Duplicates;           ///< --duplicates: the groups, as CSV
  std::optional<std::string> Possible;             ///< --possible: the pairs not merged, as CSV
  bool Quiet = false;                              ///< -q
  bool Help = false;                               ///< -h, --help
  std::vector<std::string> Downloads;              ///< "-": standard input
  std::string Output;                              ///< "-": standard output
  /// The longest line the reading by tag reads: not an option, lowered by
  /// tests, which would otherwise write a line of 256 MiB.
  std::size_t MaxLineLength = kMaxLineLength;

  /// The one download of --form-rules.
  const std::string& Download() const { return Downloads.front(); }
  /// True when the records are written as named fields, not by tag.
  bool NamedFields() const { return !FormRules && !Labels; }
};

/// The options' part of `convert --help`.
std::string ConvertOptionsHelp();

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
