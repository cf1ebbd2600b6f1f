/*
 * Maps a tag to its place in kWantedFieldNames by a case-sensitive search, so TI and T1 both give
 * 0 and an unlisted tag gives -1.
 */
#include "survey/wanted_fields.h"

#include <utility>

namespace citeweld {

int WantedField(std::string_view tag) {
  static constexpr std::pair<std::string_view, int> kWanted[] = {
      {"TI", 0}, {"T1", 0}, {"AU", 1}, {"A1", 1}, {"AF", 1}, {"FAU", 1}, {"SO", 2}, {"T2", 2},
      {"JO", 2}, {"JF", 2}, {"JT", 2}, {"JA", 2}, {"J2", 2}, {"TA", 2},  {"JI", 2}, {"J9", 2},
      {"PY", 3}, {"DP", 3}, {"Y1", 3}, {"DA", 3}, {"DO", 4}, {"DI", 4},
  };
  for (const auto& [name, field] : kWanted) {
    if (name == tag) return field;
  }
  return -1;
}

}  // namespace citeweld
