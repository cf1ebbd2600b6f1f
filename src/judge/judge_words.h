#pragma once

#include <string>
#include <vector>

#include "engine/pass_settings.h"
#include "judge/judge.h"

namespace citeweld {

/// The judge's findings in words, for the account of a conversion by the
/// form's rules and for the survey's warnings: one line each, without a
/// prefix. Each names what it is about (records, or a label), how many, the
/// first of them (output rows, or download lines) and the cause. `settings`
/// are the form's parameters the rows were written with.
std::vector<std::string> JudgeFindings(const JudgeCounts& counts, const PassSettings& settings);

/// The labels whose fields are empty because the records lack the tag:
/// "SO in 4 rows, T2 in 11 rows", or nothing.
std::string EmptyForLack(const JudgeCounts& counts, const PassSettings& settings);

}  // namespace citeweld
