#include "cli/option_parser.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "files/file_names.h"

namespace citeweld {
namespace {

const OptionSpec* ByLetter(std::span<const OptionSpec> specs, char letter) {
  for (const OptionSpec& spec : specs) {
    if (spec.letter != 0 && spec.letter == letter) return &spec;
  }
  return nullptr;
}

const OptionSpec* ByName(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& spec : specs) {
    if (name == spec.long_name) return &spec;
  }
  return nullptr;
}

// Reads the option word `args[i]` (and its value word), adding to `parsed`.
std::optional<OptionRefusal> ReadOption(const std::vector<std::string>& args, std::size_t& i,
                                        std::span<const OptionSpec> specs, ParsedArgs& parsed) {
  const std::string& arg = args[i];
  const OptionSpec* spec = nullptr;
  std::optional<std::string> attached;  // a value in the same word
  if (arg.starts_with("--")) {
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    spec = ByName(specs, std::string_view(name).substr(2));
    if (spec == nullptr) return OptionRefusal{PrintedName(name), "unknown option"};
    if (equals != std::string::npos) attached = arg.substr(equals + 1);
    if (!spec->takes_value && attached) return OptionRefusal{name, "takes no value"};
  } else {
    spec = ByLetter(specs, arg[1]);
    if (spec == nullptr) return OptionRefusal{PrintedName(arg.substr(0, 2)), "unknown option"};
    if (!spec->takes_value) {
      // Flags may be bundled: -qh.
      for (const char letter : arg.substr(1)) {
        const OptionSpec* flag = ByLetter(specs, letter);
        if (flag == nullptr || flag->takes_value) {
          return OptionRefusal{PrintedName(std::string("-") + letter), "unknown option"};
        }
        parsed.options.emplace_back(flag, "");
      }
      return std::nullopt;
    }
    if (arg.size() > 2) attached = arg.substr(2);
  }
  if (spec->takes_value && !attached) {
    if (i + 1 == args.size()) return OptionRefusal{OptionName(*spec), "needs a value"};
    attached = args[++i];
  }
  if (spec->takes_value &&
      std::any_of(parsed.options.begin(), parsed.options.end(),
                  [spec](const auto& given) { return given.first == spec; })) {
    return OptionRefusal{OptionName(*spec), "given more than once"};
  }
  parsed.options.emplace_back(spec, attached.value_or(""));
  return std::nullopt;
}

}  // namespace

std::string OptionName(const OptionSpec& spec) {
  const std::string name = std::string("--") + spec.long_name;
  return spec.letter != 0 ? std::string("-") + spec.letter + "/" + name : name;
}

std::variant<ParsedArgs, OptionRefusal> ParseArgs(const std::vector<std::string>& args,
                                                  std::span<const OptionSpec> specs) {
  ParsedArgs parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || arg.empty() || arg.front() != '-') {
      parsed.operands.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (auto refusal = ReadOption(args, i, specs, parsed)) {
      refusal->Word = arg;
      return *refusal;
    }
  }
  return parsed;
}

}  // namespace citeweld
