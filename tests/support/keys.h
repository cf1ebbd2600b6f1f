/*
 * Gives key scripts short compile-time names for the keys they press, so that tests need not
 * repeat how each key is built.
 */
#pragma once

#include "console/keys.h"

namespace citeweld::testing {

/// Keys as key scripts press them.
inline constexpr Key kEnter = Key::Char(ascii::kEnter);
inline constexpr Key kEsc = Key::Char(ascii::kEsc);
inline constexpr Key kBackspace = Key::Char(ascii::kBackspace);
// The keys from here on are extended keys made from pc codes, unlike the character keys above.
inline constexpr Key kUp = Key::Extended(pc::kUp);
inline constexpr Key kDown = Key::Extended(pc::kDown);
inline constexpr Key kLeft = Key::Extended(pc::kLeft);
inline constexpr Key kRight = Key::Extended(pc::kRight);
inline constexpr Key kHome = Key::Extended(pc::kHome);
inline constexpr Key kEnd = Key::Extended(pc::kEnd);
inline constexpr Key kPgUp = Key::Extended(pc::kPgUp);
inline constexpr Key kPgDn = Key::Extended(pc::kPgDn);
inline constexpr Key kIns = Key::Extended(pc::kIns);
inline constexpr Key kDel = Key::Extended(pc::kDel);

}  // namespace citeweld::testing
