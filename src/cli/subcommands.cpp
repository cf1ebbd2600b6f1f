/*
 * One constant table serves listing, lookup and usage text, so a new row reaches all three. Names
 * must match exactly, and the span and pointers handed out refer to static storage, valid for the
 * whole run.
 */
#include "cli/subcommands.h"

#include "cli/convert.h"
#include "cli/survey_command.h"

namespace citeweld {
namespace {

constexpr Subcommand kSubcommands[] = {
    {"survey", "what a download holds: its layout, tags and how to convert it",
     "DOWNLOAD [--json]", RunSurvey},
    {"convert", "downloads into one table, every field whole; says what it left out",
     "[--fields NAMES | -l TAGS] [OPTIONS] DOWNLOAD... OUTPUT", RunConvert},
};

}  // namespace

std::span<const Subcommand> Subcommands() { return kSubcommands; }

const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& subcommand : kSubcommands) {
    if (subcommand.name == name) return &subcommand;
  }
  return nullptr;
}

std::string UsageLine(std::string_view name) {
  const Subcommand* subcommand = FindSubcommand(name);
  // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal + a temporary string.
  std::string line = std::string("usage: citeweld ").append(name);
  // A name outside the table still gets a line, just `usage: citeweld NAME`.
  if (subcommand != nullptr) line.append(" ").append(subcommand->usage);
  return line + "\n";
}

}  // namespace citeweld
