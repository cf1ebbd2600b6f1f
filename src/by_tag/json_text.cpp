/*
 * Walks the text once and alternates between two speeds: blocks of eight bytes that need no change
 * are copied as they are, and where a block fails the test a single byte or UTF-8 sequence is
 * handled before blocks are tried again. Each branch advances the position, so the loop ends on
 * any input, and empty text gives just the two quotes.
 */
#include "by_tag/json_text.h"

#include <cstring>

#include "files/file_names.h"

namespace citeweld {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool Ascii8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  // No byte with its high bit set, none below 0x20, no quote, no backslash.
  const std::uint64_t high = word & 0x8080808080808080u;
  // Flags bytes below 0x20: 0x1F - 0x20 wraps to 0xFF, setting the high bit. A borrow can wrongly
  // flag the next byte, but only when a real match caused it, so the test against zero stays
  // exact.
  const std::uint64_t low = (word - 0x2020202020202020u) & ~word & 0x8080808080808080u;
  const auto has = [word](std::uint64_t byte) {
    const std::uint64_t x = word ^ (0x0101010101010101u * byte);
    return (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
  };
  return (high | low | has('"') | has('\\')) == 0;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, std::uint64_t& replaced) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain ASCII, eight bytes at a time.
    std::size_t plain = i;
    while (text.size() - plain >= 8 && Ascii8(text.data() + plain)) plain += 8;
    out.append(text.data() + i, plain - i);
    i = plain;
    if (i == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(escaped, sizeof escaped);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t n = Utf8Length(text, i)) {
      out.append(text.data() + i, n);
      i += n;
    } else {
      // Only one byte is passed over, so 0xFF 0xFF gives two replacements and adds 2.
      out.append(kReplacement, 3);
      ++replaced;
      ++i;
    }
  }
  out += '"';
}

}  // namespace citeweld
