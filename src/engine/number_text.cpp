/*
 * Formats a counter with a blank where a minus would stand.
 */
#include "engine/number_text.h"

namespace citeweld {

std::string NumberText(std::int16_t number) {
  const std::string digits = std::to_string(number);
  return number < 0 ? digits : " " + digits;
}

}  // namespace citeweld
