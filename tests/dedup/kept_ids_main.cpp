// Writes the ids of the records the matcher keeps of the labelled set, as
// a CSV with one column, `id` (RFC 4180, CR LF), for score-duplicates; and
// prints the test's own count of the same table.
//
//   dedup_kept_ids OUTPUT.csv
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>

#include "dedup/duplicate_matcher.h"
#include "dedup/labelled_set.h"

int main(int argc, char** argv) {
  using namespace citeweld;
  if (argc != 2) {
    std::cerr << "usage: dedup_kept_ids OUTPUT.csv\n";
    return 2;
  }
  const LabelledSet set = ReadLabelledSet();
  DuplicateMatcher matcher;
  for (const OwnedRecord& record : set.records) matcher.Add(record.View());
  const MatchResult result = matcher.Finish();
  std::ofstream out(argv[1], std::ios::binary);
  out << "\"id\"\r\n";
  std::set<std::string> kept;
  for (std::size_t i = 0; i < set.records.size(); ++i) {
    if (result.records[i].group != 0 && !result.records[i].kept) continue;
    kept.insert(set.records[i].id);
    std::string quoted;
    for (const char c : set.records[i].id) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    out << '"' << quoted << "\"\r\n";
  }
  out.close();
  if (!out) {
    std::cerr << "dedup_kept_ids: " << argv[1] << ": cannot write\n";
    return 1;
  }
  const DuplicateScore score = ScoreKept(set, kept);
  std::cout << "TP " << score.tp << " FP " << score.fp << " FN " << score.fn << " TN " << score.tn << "\n";
  return 0;
}
