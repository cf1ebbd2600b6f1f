#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace citeweld {

/// How the bytes of a download are read as text on output.
enum class TextEncoding : std::uint8_t {
  kGuess,        ///< valid UTF-8 as it is, any other byte as Windows-1252
  kUtf8,         ///< UTF-8; a byte that is not part of it becomes U+FFFD
  kWindows1252,  ///< every byte as Windows-1252
};

/// The text as valid UTF-8, read with `encoding`: `text` itself when it
/// needs no change (the usual case, found eight bytes at a time), or the
/// text made in `scratch`. Adds to `read_as_1252` the bytes read as
/// Windows-1252 and to `replaced` those that became U+FFFD.
std::string_view ValidText(std::string_view text, TextEncoding encoding, std::string& scratch,
                           std::uint64_t& read_as_1252, std::uint64_t& replaced);

}  // namespace citeweld
