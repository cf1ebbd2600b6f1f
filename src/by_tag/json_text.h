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

/// The length of the valid UTF-8 sequence at the start of `text`, or 0 when
/// it does not begin with one (overlong forms, surrogates and code points
/// past U+10FFFF are not valid).
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace citeweld
