/*
 * Turns counts, names and findings into the text pieces of the survey's report, each function
 * returning a fresh string and keeping no state. Numbers build on each other: the noun form adds a
 * word to the grouped digits, and the percentage formats the guarded ratio. Names and text are
 * escaped for where they end up, a shell line or a JSON value. The two cautions return an empty
 * string when there is nothing to warn of.
 */
#include "survey/report_words.h"

#include "files/file_names.h"

namespace citeweld::report_words {

std::string Count(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: "1234567" gets one
    // at i = 1 (six left) and i = 4 (three left). The test on i keeps "123" from starting with
    // one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return Count(n) + " " + (n == 1 ? one : many);
}

double Share(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

std::string Percent(std::uint64_t part, std::uint64_t whole) {
  return Format("%.1f%%", 100.0 * Share(part, whole));
}

std::string ShellWord(const std::string& word) {
  // A name that PrintedName changes is returned in that form, without the quoting below.
  if (const std::string printed = PrintedName(word); printed != word) return printed;
  // An empty word counts as not plain, so it comes out as '' and still holds its place as an
  // argument.
  bool plain = !word.empty();
  for (char c : word) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-' || c == '/' || c == '+' || c == ',')) {
      plain = false;
    }
  }
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string OutputName(const std::string& name, const std::string& suffix) {
  if (IsStandardStream(name)) return "OUTPUT" + suffix;
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  std::string stem = name;
  // A dot counts only after the first character of the last path component: "a.b/file" and
  // "dir/.rc" keep their whole names as the stem.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
    stem = name.substr(0, dot);
  }
  // Never the download itself ("table.csv" read as a download).
  return stem + suffix == name ? stem + "-table" + suffix : stem + suffix;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    const auto c = static_cast<unsigned char>(text[i]);
    if (length == 0) {
      out += "\\ufffd";  // a byte that is no UTF-8: the replacement character
      i += 1;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += Format("\\u%04x", c);
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      out += Format("\\u%04x", static_cast<unsigned char>(text[i + 1]));  // a C1 control
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out + "\"";
}

std::string FormCaution(int data_column) {
  // Pass one writes 12 blanks for a run of other lines, and only a line
  // blank up to two columns beyond the data column ends the last field.
  if (data_column + 2 <= 12) return "";
  return "the form cannot convert this layout cleanly: with a data column of " +
         std::to_string(data_column) + ", only a line blank up to column " +
         std::to_string(data_column + 2) +
         " ends the last label's field, and pass one writes 12 blanks for a blank line, so with "
         "two labels or more every record from the first that reaches its last label runs into "
         "one row";
}

std::string Utf16Caution(Utf16 order) {
  if (order == Utf16::kNone) return "";
  return std::string("the download is ") + Utf16Name(order) +
         ", which the reading by tag decodes; the form's rules (--form-rules and the "
         "full-screen program) read its bytes as they are, so letters past U+007F turn into other "
         "bytes (some of which end a line or the text) and a byte-order mark at the start hides "
         "the first record: read it by tag";
}

}  // namespace citeweld::report_words
