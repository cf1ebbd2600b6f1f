#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tags/field_table.h"
#include "tags/tag_layout.h"

namespace citeweld {

/// How one download's records become the named fields asked for: the tags
/// the reading by tag lists, and for each field the sources its value
/// comes from, best first, as indexes into those tags.
struct FieldPlan {
  struct Source {
    int tag = -1;        ///< in `tags`
    int end_tag = -1;    ///< a page range's end, or the short form of "FAU/AU"; -1 none
    bool marked = false; ///< only values that end with "[doi]"
    bool short_form_fallback = false;
  };
  struct Field {
    const NamedField* named = nullptr;
    std::vector<Source> sources;
  };
  std::vector<std::string> tags;  ///< what the reading by tag lists
  std::vector<Field> fields;      ///< in output order
  std::string format;             ///< the family's name; "other" for none known
  std::string download;           ///< the name as given ("-": standard input)

  /// The tags a field is read from, as the account names them ("SP+EP").
  std::string SourceNames(std::size_t field) const;
};

/// The plan for a download in `layout`, for the named fields `fields`.
/// A known family reads each field from its own tags; a layout of no known
/// family from `by_name` where given (per field, in the order of
/// NamedFields(): the tags the survey found by name, a page range's two one
/// after the other), else from any of the field's tags by name.
FieldPlan MakeFieldPlan(const TagLayout& layout, const std::vector<const NamedField*>& fields,
                        const std::string& download,
                        const std::vector<std::vector<std::string>>* by_name = nullptr);

}  // namespace citeweld
