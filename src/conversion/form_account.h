#pragma once

#include <string>

#include "engine/pass_settings.h"
#include "engine/pass_stats.h"
#include "judge/judge.h"

namespace citeweld {

/// The account of a conversion by the form's rules, for standard error at
/// the end: the rows written against the records the download holds by
/// tag, the lines read, kept and left out, then a warning for each of the
/// judge's findings (records that ran into the row before or got none, and
/// per label the values lost, replaced or cut and the text of other tags
/// joined in, each with its first rows and its cause), and the fields that
/// are empty because the records have no text for the tag.
std::string ConversionAccount(const PassStats& stats, const JudgeCounts& judged,
                              const PassSettings& settings, const std::string& output);

}  // namespace citeweld
