#pragma once

#include <string>
#include <vector>

#include "by_tag/tag_layout.h"
#include "survey/tag_tally.h"

namespace citeweld {

/// A field a researcher asks for first, and the tags that hold it here.
struct DefaultField {
  std::string name;               ///< "title", "authors", ...
  std::vector<std::string> tags;  ///< one tag, or two for pages (start, end)
};

/// The fields a researcher asks for first that the download has, in this
/// order: an identifier, the title, every author, the source, the year,
/// the volume, the issue, the pages, the DOI and the abstract. Each tag is
/// read with the meaning it has in the layout: MEDLINE (records opened by
/// PMID), RIS (opened by TY), Web of Science (the blank layout), or any
/// other. Of a field's tags, the first that the download has with text in
/// some line is taken.
std::vector<DefaultField> DefaultFields(const TagLayout& layout, const std::vector<TagRow>& tags);

/// `names` of default fields in the order they are asked for.
std::vector<std::string> FieldOrder(const std::vector<std::string>& names);

}  // namespace citeweld
