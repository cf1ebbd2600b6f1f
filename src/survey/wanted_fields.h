#pragma once

#include <string_view>

namespace citeweld {

/// The fields a researcher asks for first, in order of importance.
inline constexpr const char* kWantedFieldNames[] = {"title", "authors", "source", "year", "DOI"};
inline constexpr int kWantedFields = 5;

/// Which wanted field a tag holds: 0 title, 1 authors, 2 source, 3 year,
/// 4 DOI, -1 none.
int WantedField(std::string_view tag);

}  // namespace citeweld
