#include "by_tag/text_repair.h"

#include <cstring>

#include "files/file_names.h"

namespace citeweld {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The characters of Windows-1252's bytes 0x80 to 0x9F; the five it leaves
// undefined stand for the C1 controls of the same number.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void Append1252(std::string& out, unsigned char c) {
  AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kHigh1252[c - 0x80] : c);
}

// Where the first byte that may need a change stands: one of 0x80 and up.
std::size_t PlainPrefix(std::string_view text) {
  std::size_t i = 0;
  while (text.size() - i >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & 0x8080808080808080u) != 0) break;
    i += 8;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::string_view ValidText(std::string_view text, TextEncoding encoding, std::string& scratch,
                           std::uint64_t& read_as_1252, std::uint64_t& replaced) {
  std::size_t i = PlainPrefix(text);
  if (i == text.size()) return text;
  if (encoding != TextEncoding::kWindows1252) {
    // Valid UTF-8 throughout needs no copy.
    std::size_t k = i;
    while (k < text.size()) {
      const std::size_t n = Utf8Length(text, k);
      if (n == 0) break;
      k += n;
    }
    if (k == text.size()) return text;
  }
  scratch.assign(text.data(), i);
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      scratch += static_cast<char>(c);
      ++i;
      continue;
    }
    if (encoding != TextEncoding::kWindows1252) {
      if (const std::size_t n = Utf8Length(text, i)) {
        scratch.append(text.data() + i, n);
        i += n;
        continue;
      }
    }
    if (encoding == TextEncoding::kUtf8) {
      scratch.append(kReplacement, 3);
      ++replaced;
    } else {
      Append1252(scratch, c);
      ++read_as_1252;
    }
    ++i;
  }
  return scratch;
}

}  // namespace citeweld
