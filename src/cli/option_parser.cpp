/*
 * Turns an argument list into options and operands by matching words against the caller's table,
 * and formats that same table for help and refusals. ParseArgs walks the words and hands each
 * option word to ReadOption, which may move the shared index past a value word. The first refusal
 * ends the parse and drops what was read before it. Parsed options point into the caller's table,
 * so the table must outlive the result.
 */
#include "cli/option_parser.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "files/file_names.h"

namespace citeweld {
namespace {

const OptionEntry* ByLetter(std::span<const OptionEntry> entries, char letter) {
  for (const OptionEntry& entry : entries) {
    // Letter 0 marks an entry without a short form, so a NUL character in an argument must not
    // match it.
    if (entry.letter != 0 && entry.letter == letter) return &entry;
  }
  return nullptr;
}

const OptionEntry* ByName(std::span<const OptionEntry> entries, std::string_view name) {
  for (const OptionEntry& entry : entries) {
    if (name == entry.long_name) return &entry;
  }
  return nullptr;
}

// Reads the option word `args[i]` (and its value word), adding to `parsed`.
std::optional<OptionRefusal> ReadOption(const std::vector<std::string>& args, std::size_t& i,
                                        std::span<const OptionEntry> entries, ParsedArgs& parsed) {
  const std::string& arg = args[i];
  const OptionEntry* entry = nullptr;
  std::optional<std::string> attached;  // a value in the same word
  if (arg.starts_with("--")) {
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    entry = ByName(entries, std::string_view(name).substr(2));
    if (entry == nullptr) return OptionRefusal{PrintedName(name), "unknown option"};
    // The split is at the first '=': `--labels=a=b` gives "a=b". `--labels=` gives an empty value
    // that still counts as given, so the next word is left alone.
    if (equals != std::string::npos) attached = arg.substr(equals + 1);
    if (!entry->takes_value && attached) return OptionRefusal{name, "takes no value"};
  } else {
    // ParseArgs keeps "-" and empty words away from here, so a second character exists.
    entry = ByLetter(entries, arg[1]);
    if (entry == nullptr) return OptionRefusal{PrintedName(arg.substr(0, 2)), "unknown option"};
    if (!entry->takes_value) {
      // Flags may be bundled: -qh.
      for (const char letter : arg.substr(1)) {
        const OptionEntry* flag = ByLetter(entries, letter);
        if (flag == nullptr || flag->takes_value) {
          return OptionRefusal{PrintedName(std::string("-") + letter), "unknown option"};
        }
        parsed.options.emplace_back(flag, "");
      }
      return std::nullopt;
    }
    if (arg.size() > 2) attached = arg.substr(2);
  }
  if (entry->takes_value && !attached) {
    if (i + 1 == args.size()) return OptionRefusal{OptionName(*entry), "needs a value"};
    // The next word is taken whatever it looks like: in `-l --`, the "--" is the value and does
    // not end the options.
    attached = args[++i];
  }
  // Comparing entry pointers makes `-l X --labels Y` a repeat; flags may recur.
  if (entry->takes_value &&
      std::any_of(parsed.options.begin(), parsed.options.end(),
                  [entry](const auto& given) { return given.first == entry; })) {
    return OptionRefusal{OptionName(*entry), "given more than once"};
  }
  parsed.options.emplace_back(entry, attached.value_or(""));
  return std::nullopt;
}

}  // namespace

std::string OptionName(const OptionEntry& entry) {
  const std::string name = std::string("--") + entry.long_name;
  return entry.letter != 0 ? std::string("-") + entry.letter + "/" + name : name;
}

std::string OptionsHelp(std::span<const OptionEntry> entries) {
  constexpr std::size_t kHelpColumn = 29;
  std::string text;
  for (const OptionEntry& entry : entries) {
    if (*entry.help == '\0') continue;
    std::string left = entry.letter != 0 ? std::string("  -") + entry.letter + ", " : "      ";
    left += std::string("--") + entry.long_name;
    if (entry.takes_value) left += std::string(" ") + entry.value_name;
    left += "  ";
    if (left.size() > kHelpColumn) {
      text += left + "\n";  // a long option: its help on the lines below
      left.clear();
    }
    // `  -l, --labels TAGS  ` is 21 characters and gets 8 blanks; a cleared left part becomes 29
    // blanks.
    left.resize(kHelpColumn, ' ');
    std::string_view help = entry.help;
    for (bool first = true; !help.empty(); first = false) {
      const std::size_t end = help.find('\n');
      text += (first ? left : std::string(kHelpColumn, ' ')) + std::string(help.substr(0, end)) + "\n";
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  return text;
}

std::variant<ParsedArgs, OptionRefusal> ParseArgs(const std::vector<std::string>& args,
                                                  std::span<const OptionEntry> entries) {
  ParsedArgs parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || arg.empty() || arg.front() != '-') {
      parsed.operands.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (auto refusal = ReadOption(args, i, entries, parsed)) {
      // `arg` still refers to the option word, even when ReadOption has moved `i` on to its value.
      refusal->Word = arg;
      return *refusal;
    }
  }
  return parsed;
}

}  // namespace citeweld
