#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "survey/trial_score.h"

namespace citeweld {

/// The warnings of a trial, one line per kind of fault: rows that hold two
/// or more citations, lines that joined a field not their own (with the tag
/// they belong to), repeated tags that kept only some values, values and
/// continuation lines left out. `labels` are the labels tried.
std::vector<std::string> WordFaults(const TrialFaults& faults, const std::vector<std::string>& labels,
                                    std::size_t merged_rows);

}  // namespace citeweld
