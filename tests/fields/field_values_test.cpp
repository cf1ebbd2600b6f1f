// Years, page ranges and DOIs as the named fields read them.
#include "fields/field_values.h"

#include <gtest/gtest.h>

namespace citeweld {
namespace {

// Four digits count as a year only when no fifth digit touches them, so "20041" gives none, while
// a letter may, as in "c1998". 0999 and 3000 are out of range, and "1987-88" yields its first
// year.
TEST(FieldValuesTest, Years) {
  struct Case {
    const char* text;
    const char* year;  // "" none
  } cases[] = {
      {"2016 Jan 15", "2016"}, {"2019/05//", "2019"}, {"2004///", "2004"},
      {"Spring 1998", "1998"}, {"c1998", "1998"},     {"JUL 2014", "2014"},
      {"20041", ""},           {"0999 3000", ""},     {"Vol 12 (1987-88)", "1987"},
      {"EBSCOhost", ""},       {"", ""},              {"12 2001", "2001"},
  };
  for (const Case& c : cases) {
    const auto year = FindYear(c.text);
    // A missing year is compared as "", so the table cannot tell none from an empty match.
    EXPECT_EQ(year ? std::string(*year) : "", c.year) << c.text;
  }
}

// A shortened last page borrows the leading digits of the first: 1095-8 becomes 1095-1098. 209-1
// would become 209-201, which runs backwards, so the text stays as it was and read is false.
TEST(FieldValuesTest, Pages) {
  struct Case {
    const char* text;
    const char* pages;
    bool read;
  } cases[] = {
      {"201-9", "201-209", true},        {"201-209", "201-209", true},
      {"1998-2001", "1998-2001", true},  {"209-1", "209-1", false},
      {"e123", "e123", true},            {"S12-S15", "S12-S15", true},
      {"201-9, 215", "201-209, 215", true}, {"1095-8", "1095-1098", true},
      {"99-101", "99-101", true},        {"n/a", "n/a", false},
      {"xii-xv", "xii-xv", true},        {"12", "12", true},
  };
  for (const Case& c : cases) {
    const Pages pages = ReadPages(c.text);
    EXPECT_EQ(pages.text, c.pages) << c.text;
    EXPECT_EQ(pages.read, c.read) << c.text;
  }
  EXPECT_EQ(PageRange("201", "209"), "201-209");
  EXPECT_EQ(PageRange("201", ""), "201");
  EXPECT_EQ(PageRange("201", "201"), "201");
  // The start already holds the whole range, so the end is not added again.
  EXPECT_EQ(PageRange("201-209", "209"), "201-209");
  EXPECT_EQ(PageRange("", "209"), "209");
}

// The registrant needs more than three digits, the suffix may not be empty, and a digit before
// "10." rules the match out. Capitals are kept.
TEST(FieldValuesTest, Dois) {
  struct Case {
    const char* text;
    const char* doi;
  } cases[] = {
      {"10.1093/bib/3.1.40 [doi]", "10.1093/bib/3.1.40"},
      {"https://doi.org/10.1016/j.jhep.2016.09.001", "10.1016/j.jhep.2016.09.001"},
      {"doi:10.1002/(SICI)1097-4636", "10.1002/(SICI)1097-4636"},
      {"http://dx.doi.org/10.1234/ABC", "10.1234/ABC"},
      {"S0140-6736(16)30001-1 [pii]", ""},
      {"10.123/too-few-digits", ""},
      {"10.1234/", ""},
      {"110.1234/x", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const auto doi = FindDoi(c.text);
    EXPECT_EQ(doi ? std::string(*doi) : "", c.doi) << c.text;
  }
}

}  // namespace
}  // namespace citeweld
