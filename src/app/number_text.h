#pragma once

#include <cstdint>
#include <string>

namespace citeweld {

/// Decimal text of a 16-bit number: one leading blank when it is not
/// negative, a minus sign otherwise, no trailing blank.
inline std::string NumberText(std::int16_t n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

}  // namespace citeweld
