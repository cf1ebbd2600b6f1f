#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tags/field_table.h"
#include "tags/tag_layout.h"
#include "survey/tag_tally.h"

namespace citeweld {

/// A named field and the tags of the download that fill it.
struct DefaultField {
  std::string name;               ///< "title", "authors", ...
  std::vector<std::string> tags;  ///< best first; a page range's two tags one after another
};

/// Every named field read from tags, with the tags of the download that
/// fill it, in the order of the field table. A layout of a known family
/// reads each field from its family's tags, those the download has with
/// text in some line listed; a layout of no known family from the first of
/// the field's tags by name that the download has (a page range: both).
std::vector<DefaultField> DefaultFields(const TagLayout& layout, const std::vector<TagRow>& tags);

/// Which of the fields the survey wants in the form's labels a tag holds,
/// read with the layout's meaning: 0 title, 1 authors, 2 source, 3 year,
/// 4 DOI; -1 none (in RIS, for instance, DP is a database, not a year).
int WantedFieldIn(std::string_view tag, const TagLayout& layout);

}  // namespace citeweld
