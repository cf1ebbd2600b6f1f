#pragma once

#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace citeweld {

/// One option of a subcommand: `-l VALUE`, `--labels VALUE`, `-q`, ...
struct OptionEntry {
  char letter;            ///< 0 for a long name only
  const char* long_name;  ///< without the two dashes
  bool takes_value;
  const char* value_name = "";  ///< in the help: "TAGS"
  const char* help = "";        ///< its lines in the help, "\n" between them; "" not listed
};

/// Why the arguments were refused: the option it concerns ("-w/--label-length",
/// or the subcommand's name for the operands) and what is wrong.
struct OptionRefusal {
  std::string Option;
  std::string Message;
  /// The argument refused, whole and as given ("-xyz", "--json=1"); empty
  /// for refusals that concern no one argument.
  std::string Word = {};
};

/// The arguments read: each option given, with its value, in order, and the
/// operands.
struct ParsedArgs {
  std::vector<std::pair<const OptionEntry*, std::string>> options;
  std::vector<std::string> operands;
};

/// Reads `args` with the conventions of command-line tools: `-l X`, `-lX`,
/// `--labels X` and `--labels=X`; options without a value may be bundled
/// (`-qh`); options may stand before, between or after the operands; "--"
/// ends them; "-" is an operand. An unknown option, a missing value, a
/// value given to a flag and an option with a value given twice are refused.
std::variant<ParsedArgs, OptionRefusal> ParseArgs(const std::vector<std::string>& args,
                                                  std::span<const OptionEntry> entries);

/// How refusals name an option: "-l/--labels", or "--join" without a letter.
std::string OptionName(const OptionEntry& entry);

/// The options' part of a help text, from the entries' own help lines:
/// "  -l, --labels TAGS   the tags ..." with the help in one column.
std::string OptionsHelp(std::span<const OptionEntry> entries);

}  // namespace citeweld
