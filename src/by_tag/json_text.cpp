#include "by_tag/json_text.h"

#include <cstring>

namespace citeweld {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool Ascii8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  // No byte with its high bit set, none below 0x20, no quote, no backslash.
  const std::uint64_t high = word & 0x8080808080808080u;
  const std::uint64_t low = (word - 0x2020202020202020u) & ~word & 0x8080808080808080u;
  const auto has = [word](std::uint64_t byte) {
    const std::uint64_t x = word ^ (0x0101010101010101u * byte);
    return (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
  };
  return (high | low | has('"') | has('\\')) == 0;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  std::size_t need;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < need + 1) return 0;
  for (std::size_t i = 1; i <= need; ++i) {
    if (byte(i) < low || byte(i) > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return need + 1;
}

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
    } else if (const std::size_t n = Utf8SequenceLength(text.substr(i))) {
      out.append(text.data() + i, n);
      i += n;
    } else {
      out.append(kReplacement, 3);
      ++replaced;
      ++i;
    }
  }
  out += '"';
}

}  // namespace citeweld
