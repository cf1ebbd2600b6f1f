/*
 * Builds two parallel tables, a character and an attribute for each code page 437 byte. Every
 * entry starts as a plain "?" and is replaced only when a usable form is found. ASCII goes
 * straight through, a UTF-8 locale gets the Unicode character, and other locales try line drawing
 * first and their own encoding second. The locale and the curses screen must be set up beforehand.
 */
#include "console/terminal_glyphs.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"

namespace citeweld {

void TerminalGlyphs::Prepare() {
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  // Line-drawing stand-ins for a terminal that cannot show Unicode.
  struct Drawing {
    char32_t from;
    const cchar_t* to;
  };
  // The WACS names read a table that curses fills when the terminal starts, so this array is built
  // on each call rather than once. Single, double and mixed lines share one shape: 0x250C and
  // 0x2554 both become the upper-left corner.
  const Drawing drawings[] = {
      {0x2500, WACS_HLINE},    {0x2550, WACS_HLINE},    {0x2502, WACS_VLINE},
      {0x2551, WACS_VLINE},    {0x250C, WACS_ULCORNER}, {0x2554, WACS_ULCORNER},
      {0x2553, WACS_ULCORNER}, {0x2552, WACS_ULCORNER}, {0x2510, WACS_URCORNER},
      {0x2557, WACS_URCORNER}, {0x2556, WACS_URCORNER}, {0x2555, WACS_URCORNER},
      {0x2514, WACS_LLCORNER}, {0x255A, WACS_LLCORNER}, {0x2559, WACS_LLCORNER},
      {0x2558, WACS_LLCORNER}, {0x2518, WACS_LRCORNER}, {0x255D, WACS_LRCORNER},
      {0x255C, WACS_LRCORNER}, {0x255B, WACS_LRCORNER}, {0x251C, WACS_LTEE},
      {0x2560, WACS_LTEE},     {0x255F, WACS_LTEE},     {0x255E, WACS_LTEE},
      {0x2524, WACS_RTEE},     {0x2563, WACS_RTEE},     {0x2562, WACS_RTEE},
      {0x2561, WACS_RTEE},     {0x252C, WACS_TTEE},     {0x2566, WACS_TTEE},
      {0x2565, WACS_TTEE},     {0x2564, WACS_TTEE},     {0x2534, WACS_BTEE},
      {0x2569, WACS_BTEE},     {0x2568, WACS_BTEE},     {0x2567, WACS_BTEE},
      {0x253C, WACS_PLUS},     {0x256C, WACS_PLUS},     {0x256B, WACS_PLUS},
      {0x256A, WACS_PLUS},     {0x2588, WACS_BLOCK},    {0x2584, WACS_BLOCK},
      {0x2580, WACS_BLOCK},    {0x258C, WACS_BLOCK},    {0x2590, WACS_BLOCK},
      {0x2591, WACS_BOARD},    {0x2592, WACS_CKBOARD},  {0x2593, WACS_CKBOARD},
      {0x00B0, WACS_DEGREE},   {0x00B1, WACS_PLMINUS},  {0x00B7, WACS_BULLET},
      {0x2219, WACS_BULLET},   {0x2264, WACS_LEQUAL},   {0x2265, WACS_GEQUAL},
      {0x03C0, WACS_PI},       {0x00A3, WACS_STERLING}, {0x2191, WACS_UARROW},
      {0x2193, WACS_DARROW},   {0x2190, WACS_LARROW},   {0x2192, WACS_RARROW},
      {0x2666, WACS_DIAMOND},
  };

  for (int b = 0; b < 256; ++b) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    const auto i = static_cast<std::size_t>(b);
    attributes_[i] = A_NORMAL;
    chars_[i] = L'?';
    if (u < 0x20 || u == 0x7F) continue;  // never a control byte on the wire
    if (u < 0x7F) {
      chars_[i] = static_cast<wchar_t>(u);
      continue;
    }
    const auto wide = static_cast<wchar_t>(u);
    if (utf8) {
      // A width of 0, 2 or -1 would upset the columns of the row, so such a character stays "?".
      if (::wcwidth(wide) == 1) chars_[i] = wide;
      continue;
    }
    bool drawn = false;
    for (const Drawing& d : drawings) {
      if (d.from != u) continue;
      wchar_t chars[CCHARW_MAX + 1] = {};
      attr_t attributes = A_NORMAL;
      short pair = 0;
      if (getcchar(d.to, chars, &attributes, &pair, nullptr) != ERR && chars[0] != L'\0') {
        chars_[i] = chars[0];
        // The alternate set bit must travel with the character: without it a line stored as "q"
        // would appear as that letter. Other attributes are dropped.
        attributes_[i] = attributes & A_ALTCHARSET;
        drawn = true;
      }
      break;
    }
    if (drawn) continue;
    // A legacy character set may still have the character itself.
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    // The cast value is how wcrtomb reports that the locale cannot encode the character.
    if (std::wcrtomb(encoded, wide, &state) != static_cast<std::size_t>(-1) &&
        ::wcwidth(wide) == 1) {
      chars_[i] = wide;
    }
  }
}

}  // namespace citeweld
