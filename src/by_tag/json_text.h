#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace citeweld {

/// Appends `text` as a JSON string, quotes included: `"` and `\` escaped,
/// control characters as \uXXXX, and every byte that is not part of valid
/// UTF-8 replaced by U+FFFD, so that the result is always valid JSON
/// whatever the bytes. Adds the number of replacements to `replaced`.
void AppendJsonString(std::string& out, std::string_view text, std::uint64_t& replaced);

}  // namespace citeweld
