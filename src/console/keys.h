#pragma once

#include <cstdint>

namespace citeweld {

/// A key as a PC keyboard delivers it: one character, or for an extended key
/// the code 0 followed by the PC key code.
struct Key {
  bool extended = false;
  std::uint8_t code = 0;

  static constexpr Key Char(std::uint8_t c) { return Key{false, c}; }
  static constexpr Key Extended(std::uint8_t c) { return Key{true, c}; }
  friend constexpr bool operator==(Key, Key) = default;
};

/// Single-character keys.
namespace ascii {
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
}  // namespace ascii

/// PC key codes of extended keys.
namespace pc {
inline constexpr std::uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1 to F10 are 84 to 93
inline constexpr std::uint8_t kShiftF2 = 85;
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1 to F10 are 94 to 103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1 to F10 are 104 to 113
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kCtrlPgUp = 132;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace pc

/// Upper-cases a to z only; every other byte is returned unchanged.
constexpr std::uint8_t UpperCaseByte(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

}  // namespace citeweld
