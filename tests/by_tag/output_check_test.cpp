// The strict readers the fuzz target checks the output with: what they take
// and what they refuse, so that a pass of the fuzz checks means something.

#include "by_tag/output_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace citeweld {
namespace {

// Two table-driven tests feed texts held in memory to ReadCsv and ReadJsonLines and compare the
// verdict, and for accepted texts the parsed contents, with values written by hand. The verdict is
// checked in every case, but the contents only where the text must be accepted. The refused cases
// therefore leave their last member empty and pin nothing about what a reader returns next to its
// error.
TEST(ReadCsvTest, TakesRfc4180AndRefusesTheRest) {
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    const char* what;
    std::string text;
    // The number of fields a row must have, neither fewer nor more: with 2, a row of one field and
    // a row of three are both refused. A text without rows has nothing to measure, so it passes
    // even with 3.
    std::size_t fields;
    // Decides whether a bare field is an error. The same text, a,"b" and CR LF, is accepted with
    // false and refused with true.
    bool all_quoted;
    bool ok;
    Rows rows;
  } cases[] = {
      {"quoted fields, CR LF rows", "\"a\",\"b\"\r\n\"c\",\"\"\r\n", 2, true, true, {{"a", "b"}, {"c", ""}}},
      {"doubled quotes, commas and line ends inside quotes", "\"x \"\"y\"\", z\r\nw\"\r\n", 1, true, true,
       {{"x \"y\", z\r\nw"}}},
      {"bytes of any kind inside quotes", "\"\xFF\x01\t\"\r\n", 1, true, true, {{"\xFF\x01\t"}}},
      {"no rows", "", 3, true, true, {}},
      {"unquoted fields where allowed", "a,\"b\"\r\n", 2, false, true, {{"a", "b"}}},
      {"an unquoted field where all are quoted", "a,\"b\"\r\n", 2, true, false, {}},
      {"a quote inside an unquoted field", "a\"b\r\n", 1, false, false, {}},
      {"a lone quote inside quotes", "\"a\"b\"\r\n", 1, true, false, {}},
      {"a quoted field not closed", "\"a\r\n", 1, true, false, {}},
      {"a row ended by LF alone", "\"a\"\n", 1, true, false, {}},
      {"a row ended by CR alone", "\"a\"\r", 1, true, false, {}},
      {"the last row without its line end", "\"a\"\r\n\"b\"", 1, true, false, {}},
      {"a row short of a field", "\"a\",\"b\"\r\n\"c\"\r\n", 2, true, false, {}},
      {"a row with a field too many", "\"a\",\"b\",\"c\"\r\n", 2, true, false, {}},
      {"a blank line", "\"a\"\r\n\r\n", 1, true, false, {}},
  };
  for (const Case& c : cases) {
    const CsvRead read = ReadCsv(c.text, c.fields, c.all_quoted);
    // The reader's own error goes into the failure message only, so its wording can change without
    // breaking the test.
    EXPECT_EQ(read.Ok(), c.ok) << c.what << ": " << read.error;
    if (c.ok) {
      EXPECT_EQ(read.rows, c.rows) << c.what;
    }
  }
}

TEST(ReadJsonLinesTest, TakesObjectsOfStringsAndListsAndRefusesTheRest) {
  using Members = std::vector<std::pair<std::string, JsonValue>>;
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    // One entry per line, its members in the order of the text, since a vector of pairs compares
    // by position. A line holding {} still counts and gives an entry without members.
    std::vector<Members> objects;
  } cases[] = {
      {"strings and lists", "{\"TI\": \"A\", \"AU\": [\"B\", \"C\"]}\n{}\n", true,
       {{{"TI", JsonValue("A")}, {"AU", JsonValue(std::vector<std::string>{"B", "C"})}}, {}}},
      {"an empty list, no blanks", "{\"AU\":[]}\n", true,
       {{{"AU", JsonValue(std::vector<std::string>{})}}}},
      {"every escape", "{\"k\": \"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\ud83d\\ude00\"}\n", true,
       {{{"k", JsonValue("\" \\ / \b \f \n \r \t \xC3\xA9 \xF0\x9F\x98\x80")}}}},
      {"UTF-8 of every length", "{\"k\": \"\xC3\xA9\xE2\x88\xBC\xF0\x9F\x98\x80\"}\n", true,
       {{{"k", JsonValue("\xC3\xA9\xE2\x88\xBC\xF0\x9F\x98\x80")}}}},
      {"blanks and a CR between tokens", " { \"k\" : [ \"v\" ] } \r\n", true,
       {{{"k", JsonValue(std::vector<std::string>{"v"})}}}},
      {"a byte that begins no UTF-8", "{\"k\": \"\xFF\"}\n", false, {}},
      {"a sequence cut short", "{\"k\": \"\xC3\"}\n", false, {}},
      {"an overlong form", "{\"k\": \"\xC0\xAF\"}\n", false, {}},
      {"an encoded surrogate", "{\"k\": \"\xED\xA0\x80\"}\n", false, {}},
      {"past U+10FFFF", "{\"k\": \"\xF4\x90\x80\x80\"}\n", false, {}},
      {"invalid UTF-8 in a key", "{\"\xFE\": \"v\"}\n", false, {}},
      {"a control character unescaped", "{\"k\": \"a\x01\"}\n", false, {}},
      {"an unknown escape", "{\"k\": \"\\x41\"}\n", false, {}},
      {"a short \\u", "{\"k\": \"\\u12\"}\n", false, {}},
      {"a lone high surrogate", "{\"k\": \"\\ud83d\"}\n", false, {}},
      {"a lone low surrogate", "{\"k\": \"\\ude00\"}\n", false, {}},
      {"a number", "{\"k\": 1}\n", false, {}},
      {"a list of lists", "{\"k\": [[\"a\"]]}\n", false, {}},
      {"a key twice", "{\"k\": \"a\", \"k\": \"b\"}\n", false, {}},
      {"a trailing comma", "{\"k\": \"a\",}\n", false, {}},
      {"a trailing comma in a list", "{\"k\": [\"a\",]}\n", false, {}},
      {"two objects on a line", "{} {}\n", false, {}},
      {"the last line without LF", "{}\n{}", false, {}},
      {"an empty line", "{}\n\n", false, {}},
      {"a string not closed", "{\"k\": \"a}\n", false, {}},
  };
  for (const Case& c : cases) {
    const JsonLinesRead read = ReadJsonLines(c.text);
    EXPECT_EQ(read.Ok(), c.ok) << c.what << ": " << read.error;
    if (c.ok) {
      EXPECT_EQ(read.objects, c.objects) << c.what;
    }
  }
}

}  // namespace
}  // namespace citeweld
