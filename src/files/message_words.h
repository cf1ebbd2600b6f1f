#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace citeweld {

/// The words of the program's messages and accounts.

/// "1 record", "2 records".
inline std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// The items with `between` between them: Joined({"TI", "AU"}, ",") is "TI,AU".
inline std::string Joined(const std::vector<std::string>& items, const char* between) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += between;
    text += items[i];
  }
  return text;
}

}  // namespace citeweld
