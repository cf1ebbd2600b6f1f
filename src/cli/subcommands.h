#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace citeweld {

/// One subcommand of the program: `citeweld NAME ARGS...`.
struct Subcommand {
  std::string_view name;
  std::string_view summary;  ///< one line, for `citeweld --help`
  std::string_view usage;    ///< what follows `citeweld NAME` on its usage line
  int (*run)(const std::vector<std::string>& args);  ///< the arguments after NAME; the status
};

/// Every subcommand, in the order `citeweld --help` lists them.
std::span<const Subcommand> Subcommands();

/// The subcommand called `name`, or null.
const Subcommand* FindSubcommand(std::string_view name);

/// "usage: citeweld NAME USAGE" and a line end, for the subcommand `name`.
std::string UsageLine(std::string_view name);

}  // namespace citeweld
