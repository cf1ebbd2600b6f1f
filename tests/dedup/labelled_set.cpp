/*
 * Loads the labelled records and their true groups from the test data and scores a set of kept ids
 * against them. ReadLabelledSet reads two RIS files through ReadRisRecords and the groups from a
 * CSV file, and ScoreKept compares those groups with the ids a matcher kept. Records and groups
 * are tied together by id alone, so an id must be spelled alike in both places. The records keep
 * the order in which they were read, because callers refer to them by index.
 */
#include "dedup/labelled_set.h"

#include <map>
#include <sstream>
#include <utility>

#include "by_tag/tag_reader.h"
#include "engine/byte_order_mark.h"
#include "files/input_file.h"

namespace citeweld {
namespace {

// A value's field number is its position in this list, and ReadRisRecords reads the cells by fixed
// index. A tag put in anywhere but at the end shifts those indexes.
const std::vector<std::string> kTags = {"ID", "TI", "PY", "AU", "SP", "EP", "VL", "IS", "T2", "DO", "TY"};

// The pages as the common fields give them: SP alone when EP is empty,
// the same, or SP already holds a dash.
std::string Pages(const std::string& start, const std::string& end) {
  // SP 201 with EP 209 gives 201-209, while SP 201-209 with EP 209 is left as it is.
  if (end.empty() || end == start || start.find('-') != std::string::npos) return start;
  return start + "-" + end;
}

}  // namespace

std::vector<OwnedRecord> ReadRisRecords(const std::string& path) {
  InputFile file = InputFile::Open(path);
  DownloadText text(file);
  TagReader reader(text.reader(), {TagLayout::Kind::kDash, 4, 7, "TY", "ER"}, kTags);
  std::vector<OwnedRecord> records;
  TaggedRecord tagged;
  while (reader.Next(tagged)) {
    // Fresh cells for each record keep a tag that is absent here from showing the previous
    // record's value.
    std::vector<std::string> cells(kTags.size());
    OwnedRecord record;
    for (const TaggedRecord::Value& value : tagged.values) {
      const std::string text_of(tagged.Text(value));
      if (kTags[value.field] == "AU") {
        // Each AU value counts, but only the first is kept: the old count is 0 just once. Three AU
        // values give authors 3 and the first name.
        if (record.authors++ == 0) record.first_author = text_of;
      } else {
        std::string& cell = cells[value.field];
        // A repeated tag is joined to the earlier value with a semicolon, so no value is lost.
        cell += (cell.empty() ? "" : "; ") + text_of;
      }
    }
    record.id = cells[0];
    record.title = cells[1];
    record.year = cells[2];
    record.pages = Pages(cells[4], cells[5]);
    record.volume = cells[6];
    record.issue = cells[7];
    record.source = cells[8];
    record.doi = cells[9];
    record.type = cells[10];
    records.push_back(std::move(record));
  }
  return records;
}

std::string LabelledSetFolder() { return std::string(CITEWELD_SOURCE_DIR) + "/tests/data/duplicates"; }

LabelledSet ReadLabelledSet() {
  LabelledSet set;
  for (const char* name : {"stroke-a.ris", "stroke-b.ris"}) {
    for (OwnedRecord& record : ReadRisRecords(LabelledSetFolder() + "/" + name)) set.records.push_back(std::move(record));
  }
  // stroke-groups.csv: a header, then one quoted list of ids per line.
  InputFile file = InputFile::Open(LabelledSetFolder() + "/stroke-groups.csv");
  DownloadText text(file);
  bool header = true;
  while (!text.reader().AtEnd()) {
    std::string ids(text.reader().ReadTextLine());
    // The exchange gives true for the first line alone, which skips the header.
    if (std::exchange(header, false)) continue;
    std::erase(ids, '"');
    std::vector<std::string> group;
    std::istringstream parts(ids);
    for (std::string id; std::getline(parts, id, ';');) {
      if (!id.empty()) group.push_back(id);
    }
    // A group of one has no duplicate to find.
    if (group.size() > 1) set.groups.push_back(std::move(group));
  }
  return set;
}

DuplicateScore ScoreKept(const LabelledSet& set, const std::set<std::string>& kept) {
  DuplicateScore score;
  std::set<std::string> grouped;
  for (const auto& group : set.groups) grouped.insert(group.begin(), group.end());
  // The union of all known ids visits each id once, even one that is missing from the kept set,
  // the records or the groups.
  std::set<std::string> every(kept);
  for (const OwnedRecord& record : set.records) every.insert(record.id);
  every.insert(grouped.begin(), grouped.end());
  for (const std::string& id : every) {
    if (grouped.count(id) != 0) continue;
    ++(kept.count(id) != 0 ? score.tn : score.fp);
  }
  // Of a group of three with two kept, one is a true negative, one is missed and one is found.
  // With none kept, one is a false positive and two are found.
  for (const auto& group : set.groups) {
    std::uint64_t n = 0;
    for (const std::string& id : group) n += kept.count(id);
    if (n == 0) {
      ++score.fp;
      score.tp += group.size() - 1;
    } else {
      ++score.tn;
      score.fn += n - 1;
      score.tp += group.size() - n;
    }
  }
  return score;
}

}  // namespace citeweld
