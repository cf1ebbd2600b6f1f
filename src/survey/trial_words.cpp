/*
 * Turns the fault counters of a trial into sentences, in a fixed order: merged rows, then joined
 * lines in the map's key order, then the losses field by field. A kind with a zero count gives no
 * line, so a faultless trial returns an empty list.
 */
#include "survey/trial_words.h"

namespace citeweld {
namespace {

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<std::string> WordFaults(const TrialFaults& faults, const std::vector<std::string>& labels,
                                    std::size_t merged_rows) {
  std::vector<std::string> warnings;
  if (merged_rows > 0) {
    warnings.push_back(Plural(merged_rows, "row holds", "rows hold") + " " +
                       std::to_string(faults.merged_citations) +
                       " citations: a record ran on into the next citation");
  }
  // For example, counts of 3 lines and 2 citations give: 3 continuation lines of AB joined AU in 2
  // citations: list AB, or end the list before it.
  for (const auto& [what, counts] : faults.joined) {
    std::string warning = Plural(counts.first, what.one.c_str(), what.many.c_str());
    if (!what.which.empty()) warning += " " + what.which;
    warning +=
        " joined " + labels[what.field] + " in " + Plural(counts.second, "citation", "citations");
    if (!what.why.empty()) warning += ": " + what.why;
    warnings.push_back(warning);
  }
  // The counters are indexed by field, so labels must match the tags scored in number and order;
  // one field can give up to three warnings.
  for (std::size_t f = 0; f < labels.size(); ++f) {
    if (faults.lost_repeats[f] > 0) {
      warnings.push_back(labels[f] + " keeps only some of its values in " +
                         Plural(faults.lost_repeats[f], "citation", "citations") +
                         ": a repeated tag that comes back after another tag replaces what it held");
    }
    if (faults.lost_values[f] > 0) {
      warnings.push_back(labels[f] + " is empty or replaced in " +
                         Plural(faults.lost_values[f], "citation that has", "citations that have") +
                         " it: the record ended or moved on before it");
    }
    if (faults.lost_lines[f] > 0) {
      warnings.push_back(labels[f] + " lost " +
                         Plural(faults.lost_lines[f], "continuation line", "continuation lines") +
                         " in " + Plural(faults.lost_line_citations[f], "citation", "citations") +
                         ": they ended the record, or no label keeps indented lines");
    }
  }
  return warnings;
}

}  // namespace citeweld
