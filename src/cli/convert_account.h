#pragma once

#include <string>
#include <vector>

#include "engine/pass_stats.h"

namespace citeweld {

/// The account of a conversion that goes to standard error at the end:
/// citations written, lines read, kept and left out, a warning for rows
/// that hold two or more citations, a warning for continuation lines joined
/// to a field not their own, and the empty fields per label. `labels` are
/// the labels as given, `download` the download's name as given.
std::string ConversionAccount(const PassStats& stats, const std::vector<std::string>& labels,
                              const std::string& download, const std::string& output);

}  // namespace citeweld
