#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dedup/owned_record.h"

namespace citeweld {

/// Reads an RIS download with the reading by tag (TY ... ER; ID, TI, PY,
/// AU, SP, EP, VL, IS, T2, DO, TY), the pages made `SP-EP` as the common
/// fields make them.
std::vector<OwnedRecord> ReadRisRecords(const std::string& path);

/// The labelled set of tests/data/duplicates: its records in input order
/// (stroke-a.ris, then stroke-b.ris) and the true groups' ids.
struct LabelledSet {
  std::vector<OwnedRecord> records;
  std::vector<std::vector<std::string>> groups;  ///< of two records or more
};
LabelledSet ReadLabelledSet();
/// The folder of the labelled set.
std::string LabelledSetFolder();

/// The score of a table with duplicates removed, counted as
/// score-duplicates counts it: of each true group exactly one record should
/// be kept; a group with none kept is one false positive and the rest
/// found, a group with n kept n - 1 missed; a record outside the groups
/// not kept is a false positive.
struct DuplicateScore {
  std::uint64_t tp = 0, fp = 0, fn = 0, tn = 0;
};
DuplicateScore ScoreKept(const LabelledSet& set, const std::set<std::string>& kept);

}  // namespace citeweld
