// The one rule for a line of a tagged download: each shape's edge, and
// which shapes each layout takes as its tag lines.
#include "tags/tag_lexer.h"

#include <gtest/gtest.h>

#include <string>

#include "tags/tag_layout.h"

namespace citeweld {
namespace {

TEST(TagLexerTest, ShapesOfLines) {
  // For a dash line, width counts the columns before the dash, and data_offset counts from 0. The
  // dash and its blank take two bytes, so "GN - early dash" has width 3 and data at 5; with no
  // dash only one blank is skipped, so "AU Marsh, A" has width 2 and data at 3. The offset can lie
  // past the end of the line: "ER" is 2 bytes long and gives 3.
  struct Case {
    const char* line;
    LineKind kind;
    int tag_length;
    int width;
    int data_offset;
  } cases[] = {
      {"", LineKind::kBlank, 0, 0, 0},
      {"   ", LineKind::kBlank, 0, 0, 0},
      {"\t", LineKind::kBlank, 0, 0, 0},             // a tab alone is blank
      {" \t ", LineKind::kBlank, 0, 0, 0},
      {"      in the wild", LineKind::kIndented, 0, 0, 0},
      {"\tin the wild", LineKind::kOther, 0, 0, 0},  // a tab, then text: text
      {"TI  - Title", LineKind::kDashTag, 2, 4, 6},
      {"PMID- 123", LineKind::kDashTag, 4, 4, 6},
      {"GN - early dash", LineKind::kDashTag, 2, 3, 5},
      {"ER  -", LineKind::kDashTag, 2, 4, 6},        // the dash ends the line
      {"ER  - ", LineKind::kDashTag, 2, 4, 6},
      {"NS   - not significant", LineKind::kDashTag, 2, 5, 7},
      {"TI  -x", LineKind::kSpacedTag, 2, 2, 3},     // no blank after the dash: no dash tag
      {"AU Marsh, A", LineKind::kSpacedTag, 2, 2, 3},
      {"TI  two blanks", LineKind::kSpacedTag, 2, 2, 3},
      {"ER", LineKind::kBareTag, 2, 2, 3},
      {"ER  ", LineKind::kBareTag, 2, 2, 3},
      {"HIV-1 infection in adults.", LineKind::kOther, 0, 0, 0},
      {"ABCDEFGHIJKLM - thirteen", LineKind::kOther, 0, 0, 0},  // longer than any tag
      {"aU  - lower case", LineKind::kOther, 0, 0, 0},
      {"%A Marsh", LineKind::kReferTag, 2, 2, 3},
      {"%A", LineKind::kReferTag, 2, 2, 3},
      {"%\t text", LineKind::kOther, 0, 0, 0},       // a tab is no refer tag
      {"%AB text", LineKind::kOther, 0, 0, 0},
      {"1998 text", LineKind::kOther, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string_view line = c.line;
    const LineShape s = ShapeOf(line, line.size());
    EXPECT_EQ(s.kind, c.kind) << "line \"" << c.line << "\"";
    // These kinds carry no tag, so the zeros in their rows are fillers and are not compared.
    if (c.kind == LineKind::kBlank || c.kind == LineKind::kOther || c.kind == LineKind::kIndented) {
      continue;
    }
    EXPECT_EQ(s.tag_length, c.tag_length) << "line \"" << c.line << "\"";
    EXPECT_EQ(s.width, c.width) << "line \"" << c.line << "\"";
    EXPECT_EQ(s.data_offset, static_cast<std::uint32_t>(c.data_offset)) << "line \"" << c.line << "\"";
  }
}

TEST(TagLexerTest, AHeadCutShortStillTellsBlankAndTagLines) {
  // The survey sees only the first bytes of a long line.
  EXPECT_EQ(ShapeOf("    ", 1000, true).kind, LineKind::kBlank);
  // The same four blanks of a 1000-byte line count as blank or indented by the third argument
  // alone, since the head cannot show whether text follows.
  EXPECT_EQ(ShapeOf("    ", 1000, false).kind, LineKind::kIndented);
  EXPECT_EQ(ShapeOf("AB  - long", 1000, false).kind, LineKind::kDashTag);
  EXPECT_EQ(ShapeOf("ER  ", 1000, true).kind, LineKind::kBareTag);
}

TEST(TagLexerTest, EachLayoutTakesItsOwnTagLines) {
  // The 4 is an upper limit for a dash tag: widths 3 and 4 below are taken, 5 is not.
  const TagLayout dash{TagLayout::Kind::kDash, 4, 7, "TY", "ER"};
  const TagLayout blank{TagLayout::Kind::kBlank, 2, 4, "PT", "ER"};
  const TagLayout refer{TagLayout::Kind::kRefer, 2, 4, "", ""};
  struct Case {
    const char* line;
    bool dash, blank, refer;
  } cases[] = {
      {"TI  - Title", true, false, false},
      {"PMID- 1", true, false, false},
      {"GN - early dash", true, false, false},
      {"NS   - dash in column 6", false, false, false},  // past the dash's last column
      {"ER", false, true, false},                         // a dash layout needs its dash
      {"AU Marsh, A", false, true, false},
      {"TI  two blanks", false, true, false},
      {"PMC text", false, false, false},                  // three characters: not a blank tag of 2
      {"%A Marsh", false, false, true},
      {"   indented", false, false, false},
  };
  for (const Case& c : cases) {
    const std::string_view line = c.line;
    // The shape is read once, without regard to layout; each layout then takes or refuses it, and
    // no row is taken by more than one.
    const LineShape s = ShapeOf(line, line.size());
    EXPECT_EQ(dash.IsTagLine(s), c.dash) << "dash, line \"" << c.line << "\"";
    EXPECT_EQ(blank.IsTagLine(s), c.blank) << "blank, line \"" << c.line << "\"";
    EXPECT_EQ(refer.IsTagLine(s), c.refer) << "refer, line \"" << c.line << "\"";
  }
  TagLine tagged;
  // ASSERT stops the test before an unfilled result is read. The dash stands after 3 columns, so
  // the data starts at 3 + 2 = 5.
  ASSERT_TRUE(ReadTagLine("GN - early dash", dash, tagged));
  EXPECT_EQ(tagged.tag, "GN");
  EXPECT_EQ(tagged.data, "early dash");
  ASSERT_TRUE(ReadTagLine("TI  two blanks", blank, tagged));
  // The data of such a line starts at offset 3, which leaves the second blank in front of the
  // text, hence the trim.
  EXPECT_EQ(Trimmed(tagged.data), "two blanks");
}

TEST(TagLexerTest, AByteOrderMarkIsTakenOffALine) {
  // The last hex escape ends where it does because T is no hex digit; a tag starting with A to F
  // would need the literal split in two.
  std::string_view line = "\xEF\xBB\xBFTY  - JOUR";
  EXPECT_TRUE(SkipByteOrderMark(line));
  EXPECT_EQ(line, "TY  - JOUR");
  EXPECT_FALSE(SkipByteOrderMark(line));
  // Two of the mark's three bytes do not count as a mark.
  std::string_view short_line = "\xEF\xBB";
  EXPECT_FALSE(SkipByteOrderMark(short_line));
}

TEST(TagLexerTest, WhatCanBeATag) {
  for (const char* tag : {"TI", "PMID", "A1", "C3", "%A", "%@", "ABCDEFGHIJKL"}) {
    EXPECT_TRUE(IsTag(tag)) << tag;
  }
  // A plain tag starts with a capital and has at most 12 characters, so A1 passes and 1A does not.
  // A refer tag is % and exactly one more character, which may not be a blank or a tab.
  for (const char* tag : {"", "1A", "ti", "T-", "%", "% ", "%\t", "%AB", "ABCDEFGHIJKLM"}) {
    EXPECT_FALSE(IsTag(tag)) << tag;
  }
}

}  // namespace
}  // namespace citeweld
