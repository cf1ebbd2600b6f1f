#pragma once

namespace citeweld {

/// The fields a researcher asks for first, in order of importance.
inline constexpr const char* kWantedFieldNames[] = {"title", "authors", "source", "year", "DOI"};
inline constexpr int kWantedFields = 5;

}  // namespace citeweld
