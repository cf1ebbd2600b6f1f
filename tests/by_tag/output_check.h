#pragma once

// Strict readers of what the reading by tag writes, for the fuzz target and
// the tests: CSV as RFC 4180 has it and JSON Lines of objects whose values
// are strings or lists of strings. Each reads the whole text back or says
// where and why it is not well formed.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace citeweld {

/// A CSV text read back: its rows, each a list of fields.
struct CsvRead {
  std::vector<std::vector<std::string>> rows;
  std::string error;  ///< empty when the text is well formed
  bool Ok() const { return error.empty(); }
};

/// Reads `text` as RFC 4180 CSV: rows end with CR LF (the last one too);
/// a field is either in double quotes, where a double quote is doubled and
/// commas, CR and LF are text, or holds no double quote, comma, CR or LF.
/// With `all_quoted`, every field must be in double quotes. Every row must
/// have `fields` fields. Bytes other than these are taken as they are.
CsvRead ReadCsv(std::string_view text, std::size_t fields, bool all_quoted);

/// A JSON value of the objects read back: a string or a list of strings.
using JsonValue = std::variant<std::string, std::vector<std::string>>;

/// A JSON Lines text read back: per line, its members in order.
struct JsonLinesRead {
  std::vector<std::vector<std::pair<std::string, JsonValue>>> objects;
  std::string error;  ///< empty when the text is well formed
  bool Ok() const { return error.empty(); }
};

/// Reads `text` as JSON Lines: each line, ended by LF, is one JSON object
/// (RFC 8259) whose members are strings or arrays of strings, with no key
/// twice. The text must be valid UTF-8, strings hold no control character
/// unescaped and no lone surrogate escaped; blanks (space, tab, CR between
/// tokens) are allowed as JSON allows them.
JsonLinesRead ReadJsonLines(std::string_view text);

/// The length of the UTF-8 sequence at the start of `text` (1 to 4), or 0
/// when it does not begin with a valid one.
std::size_t ValidUtf8Length(std::string_view text);

}  // namespace citeweld
