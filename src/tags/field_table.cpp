/*
 * Holds the fixed table that ties each named field to its tags in every family, and the lookups
 * into it. The sources stand in one column per family because a tag's meaning depends on it: IS is
 * the ISSN in the first and the issue in the second. Callers get views of static data, valid for
 * the whole run, and split the source strings with ForEachSource.
 */
#include "tags/field_table.h"

#include <algorithm>

namespace citeweld {
namespace {

using R = FieldReading;

// What each named field is in each family: MEDLINE, RIS, Web of Science,
// refer; then the tags a download of no known family may hold it in.
constexpr NamedField kFields[] = {
    {"id", R::kText, false, {"PMID UI", "ID AN", "UT", ""}, "PMID UT AN ID"},
    {"title", R::kText, false, {"TI", "TI T1", "TI", "%T"}, "TI T1"},
    {"authors", R::kText, true, {"FAU/AU", "AU A1", "AF AU", "%A"}, "AU A1 FAU AF"},
    {"year", R::kYear, false, {"DP", "PY Y1 DA", "PY PD", "%D"}, "PY Y1 DP YR"},
    {"source",
     R::kText,
     false,
     {"JT TA", "JF T2 JO JA J2 BT C3", "SO J9 JI", "%J %B"},
     "JT T2 JO JF SO JA J2 TA JI J9"},
    {"volume", R::kText, false, {"VI", "VL", "VL", "%V"}, "VL VI VO"},
    {"issue", R::kText, false, {"IP", "IS", "IS", "%N"}, "IS IP"},
    {"pages", R::kPages, false, {"PG", "SP+EP", "BP+EP AR PS", "%P"}, "PG SP+EP BP+EP SP"},
    {"doi", R::kDoi, false, {"AID[doi] LID[doi]", "DO", "DI", ""}, "DO DI"},
    {"abstract", R::kText, false, {"AB", "AB N2", "AB", "%X"}, "AB N2"},
    // The fields asked for by name.
    {"keywords", R::kEvery, true, {"MH OT", "KW", "DE ID", "%K"}, "KW DE MH"},
    {"type", R::kText, false, {"PT", "TY", "DT", "%0"}, "PT TY DT"},
    {"language", R::kText, false, {"LA", "LA", "LA", "%G"}, "LA"},
    {"issn", R::kText, false, {"IS", "SN", "SN EI", "%@"}, "SN"},
    {"pmid", R::kText, false, {"PMID", "", "PM", ""}, "PMID PM"},
    {"publisher", R::kText, false, {"PB", "PB", "PU", "%I"}, "PB PU"},
    {"address", R::kEvery, true, {"AD", "AD", "C1", "%+"}, "AD C1"},
    {"cited", R::kEvery, true, {"", "", "CR", ""}, "CR"},
    {"url", R::kText, false, {"", "UR", "", "%U"}, "UR"},
    // Where the row came from.
    {"format", R::kWhere, false, {}, ""},
    {"download", R::kWhere, false, {}, ""},
    {"record", R::kWhere, false, {}, ""},
};

// The rows from id to abstract. A row added or moved among them changes what CommonFields returns,
// so this count and the table's order go together.
constexpr std::size_t kCommonFields = 10;

}  // namespace

std::span<const NamedField> NamedFields() { return kFields; }

std::span<const NamedField> CommonFields() { return std::span(kFields).first(kCommonFields); }

// The match is exact, case included: "doi" finds its row, "DOI" gives null.
const NamedField* FindNamedField(std::string_view name) {
  const auto it = std::find_if(std::begin(kFields), std::end(kFields),
                               [&](const NamedField& f) { return f.name == name; });
  // The iterator of a plain array is already a pointer to the row, so nothing is copied.
  return it == std::end(kFields) ? nullptr : it;
}

}  // namespace citeweld
