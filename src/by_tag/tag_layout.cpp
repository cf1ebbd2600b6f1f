/*
 * Finds a tag by exact, case-sensitive comparison with a short fixed list, so "au" gives false.
 */
#include "by_tag/tag_layout.h"

namespace citeweld {

bool TagLayout::OneValuePerLine(std::string_view tag) {
  static constexpr std::string_view kTags[] = {"AU", "AF", "BA", "BF", "BE", "CA", "GP", "CR", "C1"};
  for (const std::string_view one : kTags) {
    if (tag == one) return true;
  }
  return false;
}

}  // namespace citeweld
