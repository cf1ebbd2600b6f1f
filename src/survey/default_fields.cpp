/*
 * Maps the tags found in a download to a fixed set of bibliographic fields. One table gives, for
 * each field and family of formats, the candidate tags in order of preference, and FamilyOf picks
 * the family from the layout. DefaultFields takes for each field the first candidate the download
 * really holds, WantedFieldIn goes the other way, from a tag to a field, and FieldOrder sorts
 * names by the table.
 */
#include "survey/default_fields.h"

#include <algorithm>
#include <string_view>

namespace citeweld {
namespace {

enum class Family { kMedline, kRis, kWebOfScience, kRefer, kOther };

struct Candidates {
  const char* field;
  // Per family: the tags that hold the field, best first; "SP+EP" is a
  // field of two tags.
  std::vector<std::string_view> medline, ris, web_of_science, refer, other;

  const std::vector<std::string_view>& Of(Family family) const {
    switch (family) {
      case Family::kMedline: return medline;
      case Family::kRis: return ris;
      case Family::kWebOfScience: return web_of_science;
      case Family::kRefer: return refer;
      case Family::kOther: break;
    }
    return other;
  }
};

// The order of the rows is the order in which DefaultFields and FieldOrder return fields, so
// moving a row changes their results.
const std::vector<Candidates>& Table() {
  static const std::vector<Candidates> table = {
      {"identifier", {"PMID"}, {"ID", "AN"}, {"UT"}, {"%M"}, {"PMID", "UT", "AN", "ID"}},
      {"title", {"TI"}, {"TI", "T1"}, {"TI"}, {"%T"}, {"TI", "T1"}},
      {"authors", {"AU", "FAU"}, {"AU", "A1"}, {"AU", "AF"}, {"%A"}, {"AU", "A1", "FAU", "AF"}},
      {"source",
       {"JT", "TA", "SO"},
       {"T2", "JO", "JF", "JA", "J2"},
       {"SO", "J9", "JI"},
       {"%J", "%B"},
       {"JT", "T2", "JO", "JF", "SO", "JA", "J2", "TA", "JI", "J9"}},
      {"year", {"DP"}, {"PY", "Y1", "DA"}, {"PY"}, {"%D"}, {"PY", "Y1", "DP", "YR"}},
      {"volume", {"VI"}, {"VL"}, {"VL"}, {"%V"}, {"VL", "VI", "VO"}},
      {"issue", {"IP"}, {"IS"}, {"IS"}, {"%N"}, {"IS", "IP"}},
      {"pages",
       {"PG"},
       {"SP+EP", "SP"},
       {"BP+EP", "BP", "PG"},
       {"%P"},
       {"PG", "SP+EP", "BP+EP", "SP"}},
      {"DOI", {"AID", "LID"}, {"DO"}, {"DI"}, {"%R"}, {"DO", "DI", "AID"}},
      {"abstract", {"AB"}, {"AB", "N2"}, {"AB"}, {"%X"}, {"AB", "N2"}},
  };
  return table;
}

// The kind of layout is tested before the opening tag, so a blank or refer layout keeps its family
// whatever tag opens its records.
Family FamilyOf(const TagLayout& layout) {
  if (layout.kind == TagLayout::Kind::kBlank) return Family::kWebOfScience;
  if (layout.kind == TagLayout::Kind::kRefer) return Family::kRefer;
  if (layout.opening_tag == "PMID") return Family::kMedline;
  if (layout.opening_tag == "TY") return Family::kRis;
  return Family::kOther;
}

// True when the download has `tag` with text in some line.
bool Has(const std::vector<TagRow>& rows, std::string_view tag) {
  return std::any_of(rows.begin(), rows.end(), [&](const TagRow& row) {
    return row.tag == tag && row.lines_with_text > 0;
  });
}

// The tags of a candidate ("SP+EP": both), when the download has them all.
std::vector<std::string> TagsOf(std::string_view candidate, const std::vector<TagRow>& rows) {
  std::vector<std::string> tags;
  while (!candidate.empty()) {
    const std::size_t plus = candidate.find('+');
    // Without a plus sign, substr(0, npos) takes the whole candidate.
    const std::string_view tag = candidate.substr(0, plus);
    // One missing part rejects the whole candidate: with SP present but EP absent, "SP+EP" gives
    // no tags, and DefaultFields goes on to "SP" alone for a RIS download.
    if (!Has(rows, tag)) return {};
    tags.emplace_back(tag);
    candidate = plus == std::string_view::npos ? std::string_view() : candidate.substr(plus + 1);
  }
  return tags;
}

}  // namespace

std::vector<DefaultField> DefaultFields(const TagLayout& layout, const std::vector<TagRow>& tags) {
  const Family family = FamilyOf(layout);
  std::vector<DefaultField> fields;
  for (const Candidates& c : Table()) {
    for (const std::string_view candidate : c.Of(family)) {
      std::vector<std::string> found = TagsOf(candidate, tags);
      if (found.empty()) continue;
      fields.push_back({c.field, std::move(found)});
      // A field gives at most one entry, and none when no candidate fits.
      break;
    }
  }
  return fields;
}

// Returns the index in kWanted, or -1 for a tag that holds none of those fields in this family;
// "JT" in the MEDLINE family gives 2, the source. The download's own tags are not consulted.
int WantedFieldIn(std::string_view tag, const TagLayout& layout) {
  static constexpr std::string_view kWanted[] = {"title", "authors", "source", "year", "DOI"};
  const Family family = FamilyOf(layout);
  for (const Candidates& c : Table()) {
    const auto wanted = std::find(std::begin(kWanted), std::end(kWanted), c.field);
    if (wanted == std::end(kWanted)) continue;
    for (std::string_view candidate : c.Of(family)) {
      // "SP+EP": each of the tags.
      while (!candidate.empty()) {
        const std::size_t plus = candidate.find('+');
        if (candidate.substr(0, plus) == tag) return static_cast<int>(wanted - std::begin(kWanted));
        candidate = plus == std::string_view::npos ? std::string_view() : candidate.substr(plus + 1);
      }
    }
  }
  return -1;
}

std::vector<std::string> FieldOrder(const std::vector<std::string>& names) {
  std::vector<std::string> ordered;
  for (const Candidates& c : Table()) {
    // Walking the table rather than the names drops unknown names and merges repeated ones.
    if (std::find(names.begin(), names.end(), c.field) != names.end()) ordered.push_back(c.field);
  }
  return ordered;
}

}  // namespace citeweld
