#pragma once

#include <cstdint>

namespace citeweld {

/// The Unicode character that shows code page 437 byte `b` on screen. Every
/// byte has a visible symbol, the control range 0x01-0x1F and 0x7F included;
/// byte 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t b);

}  // namespace citeweld
