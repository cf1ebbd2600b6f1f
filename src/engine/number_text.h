#pragma once

#include <cstdint>
#include <string>

namespace citeweld {

/// The decimal text of a counter: one leading blank when it is not
/// negative, a minus sign otherwise, no trailing blank (" 8", "-32768").
std::string NumberText(std::int16_t number);

}  // namespace citeweld
