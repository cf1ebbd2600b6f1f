// The survey's reading of a download: the line rules, byte facts and line
// shapes, whatever the sizes of the pieces the bytes come in.
#include "survey/download_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "survey/tag_tally.h"

namespace citeweld {
namespace {

// What one scan delivered, copied out so that it can be checked after the scanner is gone. Lengths
// are kept apart from heads because the head of a long line may hold only its beginning.
struct Scan {
  std::vector<std::string> heads;
  std::vector<std::uint64_t> lengths;
  ByteFacts facts;
};

// Scans the bytes with the source handing out at most `chunk` at a time and the scanner working in
// a buffer of `buffer` bytes. The facts are fetched after Run, when the whole input has been seen.
Scan ScanBytes(std::string_view bytes, std::size_t chunk, std::size_t buffer) {
  MemorySource source(bytes, chunk);
  LineScanner scanner(source, 0, buffer);
  Scan scan;
  scanner.Run([&](const ScannedLine& line) {
    scan.heads.emplace_back(line.head);
    scan.lengths.push_back(line.length);
  });
  scan.facts = scanner.Facts();
  return scan;
}

TEST(SurveyScanTest, LineRulesAndFacts) {
  // clang-format off
  struct Case {
    const char* name;
    // Inputs with a NUL are given their length, since a literal would otherwise end at it. The
    // literal after \x1a is split because the c that follows would be read as another hex digit.
    std::string bytes;
    std::vector<std::string> lines;
    // The first four count how lines ended, and in every row they add up to the number of lines.
    // The text before a Ctrl-Z counts as unended, unless it is empty because a line end came just
    // before.
    std::uint64_t crlf, cr, lf, unended, nul;
    bool bom, utf8;
  } cases[] = {
      {"each line end", "a\r\nb\rc\nd", {"a", "b", "c", "d"}, 1, 1, 1, 1, 0, false, true},
      {"LF CR is two ends", "a\n\rb\r\n", {"a", "", "b"}, 1, 1, 1, 0, 0, false, true},
      {"empty lines", "\n\n", {"", ""}, 0, 0, 2, 0, 0, false, true},
      {"empty file", "", {}, 0, 0, 0, 0, 0, false, true},
      {"BOM not in the first line", "\xEF\xBB\xBFPMID- 1\r\n", {"PMID- 1"}, 1, 0, 0, 0, 0, true, true},
      {"BOM later is not part of its line", "a\n\xEF\xBB\xBFTY  - X\n", {"a", "TY  - X"}, 0, 0, 2, 0, 0, false, true},
      {"NUL dropped", std::string("a\0b\n\0\n", 6), {"ab", ""}, 0, 0, 2, 0, 2, false, true},
      {"NUL alone at the end", std::string("a\n\0", 3), {"a", ""}, 0, 0, 1, 1, 1, false, true},
      {"Ctrl-Z ends the text", "a\nb\x1a" "c\nd\n", {"a", "b"}, 0, 0, 1, 1, 0, false, true},
      {"Ctrl-Z right after CR", "a\r\x1a\n", {"a"}, 0, 1, 0, 0, 0, false, true},
      {"valid UTF-8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n", {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}, 0, 0, 1, 0, 0, false, true},
      {"bad continuation", "ok\n\xC3\x28\n", {"ok", "\xC3\x28"}, 0, 0, 2, 0, 0, false, false},
      {"overlong form", "\xC0\xAF\n", {"\xC0\xAF"}, 0, 0, 1, 0, 0, false, false},
      {"surrogate", "\xED\xA0\x80\n", {"\xED\xA0\x80"}, 0, 0, 1, 0, 0, false, false},
      {"cut off at the end", "\xE2\x82", {"\xE2\x82"}, 0, 0, 0, 1, 0, false, false},
      {"long line", std::string(300, 'x') + "\r\n" + std::string(70, 'y'), {std::string(300, 'x'), std::string(70, 'y')}, 1, 0, 0, 1, 0, false, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Chunks of 1 and 3 split CR LF pairs, byte order marks and UTF-8 sequences between reads, so
    // the scanner has to carry its state across them. The last value is the largest size_t, which
    // sets no limit.
    for (std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{64}, static_cast<std::size_t>(-1)}) {
      // At 64 bytes the lines of 300 and 70 characters do not fit the buffer; at 65536 every case
      // fits whole.
      for (std::size_t buffer : {std::size_t{64}, std::size_t{1} << 16}) {
        const std::string where = std::string(c.name) + ", chunk " + std::to_string(chunk) +
                                  ", buffer " + std::to_string(buffer);
        const Scan scan = ScanBytes(c.bytes, chunk, buffer);
        // Stops the test on a mismatch, since the loop below indexes both lists by the expected
        // count.
        ASSERT_EQ(scan.heads.size(), c.lines.size()) << where;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
          // The length is that of the whole line without its end, its dropped NULs or a leading
          // mark, even where the head is cut short.
          EXPECT_EQ(scan.lengths[i], c.lines[i].size()) << where << ", line " << i;
          // A line that spans pieces keeps its first bytes only.
          const std::size_t kept = std::min(c.lines[i].size(), LineScanner::kHeadKept);
          EXPECT_GE(scan.heads[i].size(), kept) << where << ", line " << i;
          // The head may be longer than the minimum, depending on how the pieces fell, so it is
          // compared with as much of the line as it holds.
          EXPECT_EQ(scan.heads[i], c.lines[i].substr(0, scan.heads[i].size()))
              << where << ", line " << i;
        }
        const ByteFacts& f = scan.facts;
        EXPECT_EQ(f.lines, c.lines.size()) << where;
        EXPECT_EQ(f.crlf, c.crlf) << where;
        EXPECT_EQ(f.cr, c.cr) << where;
        EXPECT_EQ(f.lf, c.lf) << where;
        EXPECT_EQ(f.unended, c.unended) << where;
        EXPECT_EQ(f.nul_bytes, c.nul) << where;
        EXPECT_EQ(f.bom, c.bom) << where;
        EXPECT_EQ(f.utf8, c.utf8) << where;
        // The size covers every byte, also those after a Ctrl-Z: that case has 8 bytes although
        // its text ends after 3.
        EXPECT_EQ(f.size, c.bytes.size()) << where;
      }
    }
  }
}

// ASCII and `\u` letters as UTF-16 LE, or BE.
std::string Utf16Of(const std::u16string& text, bool big_endian = false) {
  std::string bytes;
  for (const char16_t unit : text) {
    // Each unit becomes two bytes, low byte first unless big_endian is set: U+0141 gives 41 01, or
    // 01 41. No mark is added, so a case that wants one puts it in front.
    bytes += static_cast<char>(big_endian ? unit >> 8 : unit & 0xFF);
    bytes += static_cast<char>(big_endian ? unit & 0xFF : unit >> 8);
  }
  return bytes;
}

TEST(SurveyScanTest, Utf16IsDecodedBeforeAnythingIsCounted) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    Utf16 utf16;
    bool bom;
    // How many times U+FFFD had to stand in. The lone surrogate D83D, written as the bytes 3D D8,
    // counts once and the x after it survives; a single byte left over at the end counts once too.
    std::uint64_t replaced;
  } cases[] = {
      {"little-endian with its mark", "\xFF\xFE" + Utf16Of(u"PMID- 1\r\nTI  - \u0141\u00F3d\u017A\r\n"),
       {"PMID- 1", "TI  - \xC5\x81\xC3\xB3" "d\xC5\xBA"}, Utf16::kLittleEndian, true, 0},
      {"big-endian without a mark", Utf16Of(u"TY  - JOUR\nTI  - \u010Cesk\u00FD\n", true),
       {"TY  - JOUR", "TI  - \xC4\x8C" "esk\xC3\xBD"}, Utf16::kBigEndian, false, 0},
      {"a surrogate pair and one alone",
       "\xFF\xFE" + Utf16Of(u"TI  - \U0001F600\n") + "\x3D\xD8" + Utf16Of(u"x\n"),
       {"TI  - \xF0\x9F\x98\x80", "\xEF\xBF\xBDx"}, Utf16::kLittleEndian, true, 1},
      {"an odd last byte, no mark", Utf16Of(u"TI  - a title\n") + "z",
       {"TI  - a title", "\xEF\xBF\xBD"}, Utf16::kLittleEndian, false, 1},
  };
  for (const auto& c : cases) {
    // Odd chunks cut the two-byte units in half, so a byte must be held over until its partner
    // arrives.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, static_cast<std::size_t>(-1)}) {
      const std::string where = std::string(c.name) + ", chunk " + std::to_string(chunk);
      const Scan scan = ScanBytes(c.bytes, chunk, 64);
      EXPECT_EQ(scan.heads, c.lines) << where;
      EXPECT_EQ(scan.facts.utf16, c.utf16) << where;
      EXPECT_EQ(scan.facts.bom, c.bom) << where;
      EXPECT_EQ(scan.facts.utf16_replaced, c.replaced) << where;
      EXPECT_FALSE(scan.facts.utf8) << where;  // the bytes are not UTF-8
      EXPECT_EQ(scan.facts.size, c.bytes.size()) << where;
    }
  }
}

TEST(SurveyScanTest, OffsetsAndLongestLine) {
  // Offsets count from 0 and lines from 1. cdef is the longest line, 4 characters without its CR
  // LF, and the two letters after the Ctrl-Z at 13 still count towards the size of 16.
  const ByteFacts f = ScanBytes("ab\ncdef\r\ng\xFF\nh\x1azz", 2, 64).facts;
  EXPECT_EQ(f.longest_line, 4u);
  EXPECT_EQ(f.longest_line_number, 2u);
  EXPECT_FALSE(f.utf8);
  EXPECT_EQ(f.first_bad_utf8, 10u);  // the 0xFF
  EXPECT_TRUE(f.ctrl_z);
  EXPECT_EQ(f.ctrl_z_offset, 13u);
  EXPECT_EQ(f.size, 16u);
}

TEST(SurveyScanTest, LineShapes) {
  // clang-format off
  struct Case {
    const char* line;
    LineKind kind;
    // The width takes in the blanks that pad a tag up to its dash: TI followed by two blanks has
    // tag length 2 and width 4, with one blank 3.
    int tag_length, width;
    // False when the data does not start right after the dash and one blank, as in the AB row with
    // its second blank. A tag without data counts as in place.
    bool data_in_place;
    std::uint32_t indent;
  } cases[] = {
      {"PMID- 12345", LineKind::kDashTag, 4, 4, true, 0},
      {"TI  - A title", LineKind::kDashTag, 2, 4, true, 0},
      {"ER  -", LineKind::kDashTag, 2, 4, true, 0},
      {"ER  - ", LineKind::kDashTag, 2, 4, true, 0},
      {"GN - KIE: text", LineKind::kDashTag, 2, 3, true, 0},
      {"AB  -  two blanks", LineKind::kDashTag, 2, 4, false, 0},
      {"AU Smith, J", LineKind::kSpacedTag, 2, 2, true, 0},
      {"PT J", LineKind::kSpacedTag, 2, 2, true, 0},
      {"ER", LineKind::kBareTag, 2, 2, true, 0},
      {"EF  ", LineKind::kBareTag, 2, 2, true, 0},
      {"      continued text", LineKind::kIndented, 0, 0, true, 6},
      {"   Doe, K", LineKind::kIndented, 0, 0, true, 3},
      {"", LineKind::kBlank, 0, 0, true, 0},
      {"      ", LineKind::kBlank, 0, 0, true, 0},
      {"Smith, J. (2001) A paper;", LineKind::kOther, 1, 1, true, 0},
      {"TI-no blank", LineKind::kOther, 2, 2, true, 0},
      {"ABCDEFGHIJKLM - thirteen", LineKind::kOther, 0, 0, true, 0},
      {"ti  - lower case", LineKind::kOther, 0, 0, true, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string padded = std::string(c.line) + std::string(8, '\0');  // readable bytes after it
    ScannedLine line;
    // The view ends before the padding, so the zero bytes can be read but are not part of the
    // line. It points into `padded`, which must live as long as `line` is used.
    line.head = std::string_view(padded.data(), std::string_view(c.line).size());
    line.length = line.head.size();
    const LineShape s = ShapeOf(line);
    EXPECT_EQ(s.kind, c.kind) << c.line;
    // The tag columns of the table are compared for the tag kinds only, so the numbers in the
    // kOther rows have no effect.
    if (c.kind == LineKind::kDashTag || c.kind == LineKind::kSpacedTag ||
        c.kind == LineKind::kBareTag) {
      EXPECT_EQ(s.tag_length, c.tag_length) << c.line;
      EXPECT_EQ(s.width, c.width) << c.line;
      EXPECT_EQ(s.data_in_place, c.data_in_place) << c.line;
    }
    // Likewise the indent counts only here: a line of six blanks is kBlank, and its indent is not
    // checked.
    if (c.kind == LineKind::kIndented) {
      EXPECT_EQ(s.indent, c.indent) << c.line;
    }
  }
}

}  // namespace
}  // namespace citeweld
