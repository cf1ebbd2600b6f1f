// The keys of identifiers, years, volumes, issues, pages and types.
#include "dedup/field_keys.h"

#include <gtest/gtest.h>

namespace citeweld {
namespace {

// Zero is the key of a text with no usable DOI. The plain key is checked to be non-zero first,
// because the equalities below would also hold if every call gave 0.
TEST(FieldKeysTest, DoisCompareWithoutPrefixOrCase) {
  const std::uint64_t plain = DoiKey("10.1000/ABC.123");
  EXPECT_NE(plain, 0u);
  for (const char* same : {"10.1000/abc.123", "doi:10.1000/ABC.123", "https://doi.org/10.1000/abc.123",
                           "http://dx.doi.org/10.1000%2Fabc.123", " 10.1000/abc.123. "}) {
    EXPECT_EQ(DoiKey(same), plain) << "case " << same;
  }
  EXPECT_NE(DoiKey("10.1000/abc.124"), plain);
  // The last text holds 10.1000/abc from its second character on, so a DOI must not be picked out
  // of the middle of a longer number.
  for (const char* none : {"", "1471-2105-7-10", "10.10/abc", "110.1000/abc"}) {
    EXPECT_EQ(DoiKey(none), 0u) << "case " << none;
  }
}

TEST(FieldKeysTest, IdentifiersAndYears) {
  EXPECT_EQ(PmidKey("12230038"), 12230038u);
  EXPECT_EQ(PmidKey(" 12230038 "), 12230038u);
  EXPECT_EQ(PmidKey("1223a"), 0u);
  EXPECT_EQ(PmidKey("1234567890"), 0u);
  EXPECT_NE(AccessionKey("WOS:000280000000001", "wos"), 0u);
  // The WOS: prefix marks the number even in an ris record. Without it the same digits count when
  // the format is wos and give 0 when it is ris.
  EXPECT_EQ(AccessionKey("WOS:000280000000001", "ris"), AccessionKey("000280000000001", "wos"));
  EXPECT_NE(AccessionKey("2-s2.0-85090000000", "ris"), 0u);
  EXPECT_EQ(AccessionKey("12", "ris"), 0u) << "a download's own count names no record";
  EXPECT_EQ(AccessionKey("000280000000001", "ris"), 0u);
  EXPECT_EQ(YearKey("2010"), 2010);
  for (const char* none : {"", "10", "3010", "2010a", "0999"}) EXPECT_EQ(YearKey(none), 0) << "case " << none;
}

// Volume and issue read the same text alike except for a bare supplement: "Suppl 2" is volume 2
// but issue 0. A range such as 13-14 gives its first number.
TEST(FieldKeysTest, VolumesAndIssues) {
  struct Case {
    const char* text;
    std::uint32_t volume, issue;
  } cases[] = {
      {"35", 35, 35},         {"35 Suppl 1", 35, 35}, {"94 B", 94, 94},  {"Ph.D.", 0, 0},
      {"(Jul)", 0, 0},        {"13-14", 13, 13},      {"13/14", 13, 13}, {"Pt 3", 3, 3},
      {"No. 4", 4, 4},        {"Suppl 2", 2, 0},      {"SUPPL.1", 1, 0}, {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VolumeKey(c.text), c.volume) << "case " << c.text;
    EXPECT_EQ(IssueKey(c.text), c.issue) << "case " << c.text;
  }
}

TEST(FieldKeysTest, Pages) {
  // Packs lower-case letters five bits each with a as 1, so "ra" is 18 * 32 + 1 = 577. Three
  // letters fill 15 of the 16 bits and a fourth would not fit; "abcd12" below gets no key at all.
  const auto letters = [](const char* text) {
    std::uint16_t packed = 0;
    for (const char* c = text; *c != '\0'; ++c) packed = static_cast<std::uint16_t>((packed << 5) | (*c - 'a' + 1));
    return packed;
  };
  // A shortened end page takes its missing digits from the start, so 201-9 ends at 209. For 209-1
  // that would give 201, before the start, and the end stays 1. An end of 0 means that no end page
  // was given.
  struct Case {
    const char* pages;
    std::uint32_t start, end;
    std::uint16_t letters;
  } cases[] = {
      {"201-209", 201, 209, 0},
      {"201-9", 201, 209, 0},
      {"209-1", 209, 1, 0},
      {"e123", 123, 0, letters("e")},
      {"E329-e336", 329, 336, letters("e")},
      {"S52-59", 52, 59, letters("s")},
      {"RA25-RA43", 25, 43, letters("ra")},
      {"901-7; quiz 907", 901, 907, 0},
      {"1007 \xE2\x80\x93 1015", 1007, 1015, 0},
      {"CD008391", 8391, 0, letters("cd")},
      {"215 p", 0, 0, 0},
      {"xv, 1055", 0, 0, 0},
      {"No Pagination Specified", 0, 0, 0},
      {"abcd12", 0, 0, 0},
      {"1234567890", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const PageKey key = PagesKey(c.pages);
    EXPECT_EQ(key.start, c.start) << "case " << c.pages;
    EXPECT_EQ(key.end, c.end) << "case " << c.pages;
    EXPECT_EQ(key.letters, c.letters) << "case " << c.pages;
  }
}

// The kinds are bits, so one type text can give two of them, and 0 means that the type tells
// nothing. The format matters as well: "Book Review" from wos is a journal article, not a book.
TEST(FieldKeysTest, KindsOfWork) {
  struct Case {
    const char* type;
    const char* format;
    std::uint8_t kinds;
  } cases[] = {
      {"JOUR", "ris", kJournalArticle},
      {"CONF", "ris", kConferencePaper},
      {"CPAPER", "ris", kConferencePaper},
      {"CHAP", "ris", kBookChapter},
      {"BOOK", "ris", kBook},
      {"THES", "ris", kThesis},
      {"GEN", "ris", 0},
      {"Journal Article; Review", "medline", kJournalArticle},
      {"Congress", "medline", kJournalArticle | kConferencePaper},
      {"Article", "wos", kJournalArticle},
      {"Proceedings Paper", "wos", kConferencePaper},
      {"Article; Proceedings Paper", "wos", kJournalArticle | kConferencePaper},
      {"Meeting Abstract", "wos", kConferencePaper},
      {"Book Review", "wos", kJournalArticle},
      {"J", "wos", kJournalArticle},
      {"B", "wos", kBook},
      {"Book Section", "refer", kBookChapter},
      {"Conference Proceedings", "refer", kConferencePaper},
      {"Thesis", "refer", kThesis},
      {"", "ris", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkKinds(c.type, c.format), c.kinds) << "case " << c.type;
}

}  // namespace
}  // namespace citeweld
