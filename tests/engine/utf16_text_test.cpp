// UTF-16 downloads: how they are told from other text, and decoded to
// UTF-8 whatever pieces the source hands out.
#include "engine/utf16_text.h"

#include <gtest/gtest.h>

#include <string>

namespace citeweld {
namespace {

using namespace std::string_literals;

// `text` (ASCII and the letters below) as UTF-16 in the given byte order.
std::string Utf16Of(const std::u16string& text, bool big_endian) {
  // A code point above U+FFFF is already two units in `text`, so it comes out as four bytes.
  // U+0141 becomes 41 01 in little-endian order and 01 41 in big-endian.
  std::string bytes;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// Everything the source decodes to, read `chunk` bytes at a time from a
// source that hands out `piece` bytes at a time.
std::string Decoded(const std::string& bytes, Utf16 order, std::size_t piece, std::size_t chunk,
                    std::uint64_t& replaced) {
  MemorySource source(bytes, piece);
  Utf16Decoder decoder(source, order);
  std::string out;
  // `chunk` must be at least 1: a read into an empty buffer could return only 0, which the loop
  // takes for the end. A read may fill less than the buffer, so just its first n bytes are
  // appended.
  std::string buffer(chunk, '\0');
  while (const std::size_t n = decoder.Read(buffer.data(), buffer.size())) out.append(buffer, 0, n);
  // Asked only after the last read, since a high surrogate or a single byte left at the end shows
  // itself as broken only when the source has no more to give.
  replaced = decoder.Replaced();
  return out;
}

TEST(Utf16TextTest, DecodesToUtf8InAnyPieces) {
  struct Case {
    const char* what;
    // Broken units are appended as raw bytes: 3D D8 is the high surrogate D83D in little-endian
    // order, DE 00 the low surrogate DE00 in big-endian. Literals holding a zero byte need the s
    // suffix, or the string would stop before it.
    std::string bytes;
    Utf16 order;
    // A literal is split where a letter such as b or d follows a hex escape, which would otherwise
    // take the letter in as another digit.
    std::string utf8;
    // Not always the number of EF BF BD in `utf8`: the Ctrl-Z case puts out three of them but
    // counts 1, as two come after the 1A.
    std::uint64_t replaced;
  } cases[] = {
      {"ASCII, little-endian", Utf16Of(u"TY  - JOUR\r\n", false), Utf16::kLittleEndian,
       "TY  - JOUR\r\n", 0},
      {"ASCII, big-endian", Utf16Of(u"TY  - JOUR\n", true), Utf16::kBigEndian, "TY  - JOUR\n", 0},
      {"the byte-order mark becomes UTF-8's", Utf16Of(u"\uFEFFTY", false), Utf16::kLittleEndian,
       "\xEF\xBB\xBFTY", 0},
      {"letters past U+00FF stay themselves", Utf16Of(u"\u0141\u00F3d\u017A \u010D", false),
       Utf16::kLittleEndian, "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC4\x8D", 0},
      {"three-byte UTF-8", Utf16Of(u"\u20AC\u4E2D", true), Utf16::kBigEndian,
       "\xE2\x82\xAC\xE4\xB8\xAD", 0},
      {"a surrogate pair", Utf16Of(u"a\U0001F600b", false), Utf16::kLittleEndian,
       "a\xF0\x9F\x98\x80" "b", 0},
      {"a high surrogate alone", Utf16Of(u"a", false) + "\x3D\xD8" + Utf16Of(u"b", false),
       Utf16::kLittleEndian, "a\xEF\xBF\xBD" "b", 1},
      {"a low surrogate alone", Utf16Of(u"a", true) + "\xDE\x00"s + Utf16Of(u"b", true),
       Utf16::kBigEndian, "a\xEF\xBF\xBD" "b", 1},
      {"a high surrogate at the end", Utf16Of(u"a", false) + "\x3D\xD8", Utf16::kLittleEndian,
       "a\xEF\xBF\xBD", 1},
      {"an odd last byte", Utf16Of(u"ab", false) + "c", Utf16::kLittleEndian, "ab\xEF\xBF\xBD", 1},
      {"two high surrogates, then a pair", Utf16Of(u"\xD83D", false) + Utf16Of(u"\U0001F600", false),
       Utf16::kLittleEndian, "\xEF\xBF\xBD\xF0\x9F\x98\x80", 1},
      {"U+0000 stays a NUL byte, which the reader drops", Utf16Of(u"a", false) + "\0\0"s,
       Utf16::kLittleEndian, "a\0"s, 0},
      {"broken units after a Ctrl-Z are not counted: they are not text",
       Utf16Of(u"a", false) + "\x3D\xD8" + Utf16Of(u"\x1A", false) + "\x3D\xD8" + "z",
       Utf16::kLittleEndian, "a\xEF\xBF\xBD\x1A\xEF\xBF\xBD\xEF\xBF\xBD", 1},
      {"nothing", "", Utf16::kLittleEndian, "", 0},
  };
  for (const Case& c : cases) {
    // Pieces of 1 and 3 bytes cut units and surrogate pairs apart, so the decoder has to carry the
    // start of one over to the next piece.
    for (const std::size_t piece : {1, 2, 3, 7, 1 << 20}) {
      // Reads of 1 or 2 bytes are smaller than one three-byte or four-byte character, whose
      // remaining bytes must come out in the reads that follow.
      for (const std::size_t chunk : {1, 2, 5, 1 << 16}) {
        std::uint64_t replaced = 0;
        EXPECT_EQ(Decoded(c.bytes, c.order, piece, chunk, replaced), c.utf8)
            << c.what << ", pieces of " << piece << ", reads of " << chunk;
        // Holds the count only once the call to Decoded above has set it.
        EXPECT_EQ(replaced, c.replaced) << c.what << ", pieces of " << piece;
      }
    }
  }
}

TEST(Utf16TextTest, TellsUtf16FromOtherText) {
  const std::string ris = "TY  - JOUR\r\nTI  - A title\r\nER  - \r\n";
  struct Case {
    const char* what;
    // Zero bytes need not all fall on one side: U+0100 in little-endian order is 00 01, with the
    // zero where ASCII has its letter.
    std::string head;
    Utf16 order;
  } cases[] = {
      {"little-endian with its mark", "\xFF\xFE" + Utf16Of(u"TY", false), Utf16::kLittleEndian},
      {"big-endian with its mark", "\xFE\xFF" + Utf16Of(u"TY", true), Utf16::kBigEndian},
      {"a mark alone", "\xFF\xFE", Utf16::kLittleEndian},
      {"little-endian without a mark", Utf16Of(u"TY  - JOUR\r\nTI  - A title\r\n", false),
       Utf16::kLittleEndian},
      {"big-endian without a mark", Utf16Of(u"PMID- 1\nTI  - A\n", true), Utf16::kBigEndian},
      {"letters past U+00FF among ASCII",
       Utf16Of(u"TI  - \u0141\u0105ka \u010Cesk\u00E1 \u0100bc title\r\n", false),
       Utf16::kLittleEndian},
      {"UTF-8", ris, Utf16::kNone},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + ris, Utf16::kNone},
      {"NUL bytes here and there", "PMID- 1\nTI  - A\0b\nPM\0ID- 2\nTI\0  - C\n\0\n"s, Utf16::kNone},
      {"too short to tell", "T\0Y\0"s, Utf16::kNone},
      {"a file of NUL bytes", std::string(64, '\0'), Utf16::kNone},
      {"empty", "", Utf16::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectUtf16(c.head), c.order) << c.what;
}

TEST(Utf16TextTest, TextSourceDecodesOnlyWhatShowsUtf16) {
  const std::string plain = "TY  - JOUR\nTI  - \xC5\x81\xC3\xB3" "d\nER  - \n";
  const std::string utf16 = "\xFF\xFE" + Utf16Of(u"TY  - JOUR\nTI  - \u0141\u00F3d\nER  - \n", false);
  // In pieces of 1 byte even the two-byte mark arrives in two reads, so one read of the source is
  // not enough to tell the order.
  for (const std::size_t piece : {1, 3, 1 << 20}) {
    for (const bool decoded : {false, true}) {
      const std::string& bytes = decoded ? utf16 : plain;
      MemorySource source(bytes, piece);
      TextSource text(source);
      std::string out;
      char buffer[7];
      while (const std::size_t n = text.Read(buffer, sizeof buffer)) out.append(buffer, n);
      EXPECT_EQ(text.Order(), decoded ? Utf16::kLittleEndian : Utf16::kNone);
      // The mark FF FE comes out as EF BB BF; plain text gets no mark and keeps every byte, also
      // those looked at to tell the order.
      EXPECT_EQ(out, decoded ? "\xEF\xBB\xBF" + plain : plain) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace citeweld
