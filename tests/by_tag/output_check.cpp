/*
 * Reads CSV and JSON Lines text back into plain vectors and stops at the first fault, naming its
 * byte offset from 0 in the whole text. ReadCsv is one loop over an index, while ReadJsonLines
 * cuts the text at each LF and gives the pieces to a JsonLine, whose methods share one cursor and
 * return false once an error is recorded. What was read before a fault stays in the result, so
 * callers check Ok() first. An empty text is well formed and holds nothing.
 */
#include "by_tag/output_check.h"

#include <algorithm>
#include <cstdint>

#include "files/file_names.h"

namespace citeweld {
namespace {

// Never returns an empty string, which is what lets Ok() tell a failure by its error text alone.
std::string At(std::size_t offset, const std::string& why) {
  return "at byte " + std::to_string(offset) + ": " + why;
}

// A JSON text being read, by recursive descent over the few forms allowed.
class JsonLine {
 public:
  // Keeps a view, so the text must outlive the parser. The offset serves only to place errors.
  JsonLine(std::string_view text, std::size_t offset) : text_(text), offset_(offset) {}

  // Every successful way out goes through End, so an object followed by more text on its line is
  // refused.
  bool Object(std::vector<std::pair<std::string, JsonValue>>& members) {
    Blanks();
    if (!Take('{')) return Fail("an object must begin with {");
    Blanks();
    if (Take('}')) return End();
    for (;;) {
      std::string key;
      Blanks();
      if (!String(key)) return false;
      for (const auto& member : members) {
        if (member.first == key) return Fail("key \"" + key + "\" twice");
      }
      Blanks();
      if (!Take(':')) return Fail("a key must be followed by :");
      Blanks();
      JsonValue value;
      if (!Value(value)) return false;
      members.emplace_back(std::move(key), std::move(value));
      Blanks();
      if (Take('}')) return End();
      // After a comma the loop demands another key, so {"a": "b",} fails at the closing brace.
      if (!Take(',')) return Fail("members must be separated by , or closed by }");
    }
  }

  const std::string& Error() const { return error_; }

 private:
  // The first byte decides the form. Numbers, true, null and nested objects fall through to the
  // '[' test and are refused.
  bool Value(JsonValue& value) {
    if (Peek() == '"') {
      std::string text;
      if (!String(text)) return false;
      value = std::move(text);
      return true;
    }
    if (!Take('[')) return Fail("a value must be a string or a list of strings");
    std::vector<std::string> list;
    Blanks();
    // The empty list is settled before the loop; inside it a string must follow each comma, so
    // ["a",] is refused.
    if (!Take(']')) {
      for (;;) {
        Blanks();
        std::string text;
        if (!String(text)) return false;
        list.push_back(std::move(text));
        Blanks();
        if (Take(']')) break;
        if (!Take(',')) return Fail("list items must be separated by , or closed by ]");
      }
    }
    value = std::move(list);
    return true;
  }

  // Appends to `out` without clearing it, so callers pass an empty string.
  bool String(std::string& out) {
    if (!Take('"')) return Fail("a string must begin with \"");
    for (;;) {
      if (pos_ >= text_.size()) return Fail("a string is not closed");
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Has to be tested here, because a control character is a valid one-byte UTF-8 sequence and
      // would pass the check below.
      if (c < 0x20) return Fail("an unescaped control character in a string");
      if (c == '\\') {
        if (!Escape(out)) return false;
        continue;
      }
      const std::size_t n = ValidUtf8Length(text_.substr(pos_));
      if (n == 0) return Fail("not valid UTF-8");
      out.append(text_.substr(pos_, n));
      pos_ += n;
    }
  }

  // Entered with the cursor on the backslash; on success it is left just after the escape's last
  // character.
  bool Escape(std::string& out) {
    ++pos_;
    if (pos_ >= text_.size()) return Fail("an escape at the end");
    const char c = text_[pos_++];
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return Fail("an unknown escape");
    }
    std::uint32_t unit = 0;
    if (!Hex4(unit)) return false;
    std::uint32_t code = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail("a low surrogate alone");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint32_t low = 0;
      // The tests run left to right, each moving the cursor on. An error set by Hex4 is replaced
      // by the one below.
      if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
        return Fail("a high surrogate without its low one");
      }
      code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
  }

  // `unit` must come in as 0, since digits are shifted in from the right. The cursor never passes
  // the end, so the subtraction can't wrap.
  bool Hex4(std::uint32_t& unit) {
    if (text_.size() - pos_ < 4) return Fail("\\u needs four hex digits");
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      unit <<= 4;
      if (h >= '0' && h <= '9') {
        unit |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        unit |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        unit |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return Fail("\\u needs four hex digits");
      }
    }
    return true;
  }

  bool End() {
    Blanks();
    if (pos_ != text_.size()) return Fail("text after the object");
    return true;
  }

  // JSON's blanks between tokens.
  void Blanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n')) {
      ++pos_;
    }
  }
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // Peek gives NUL at the end of the text as well as for a real NUL byte; the bounds test keeps
  // the two apart.
  bool Take(char c) {
    if (Peek() != c || pos_ >= text_.size()) return false;
    ++pos_;
    return true;
  }
  // Returns false so that a caller can record the error and leave in one statement.
  bool Fail(const std::string& why) {
    error_ = At(offset_ + pos_, why);
    return false;
  }

  std::string_view text_;
  std::size_t offset_;  // of the line in the whole text
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::size_t ValidUtf8Length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t code;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // Each following byte adds six bits: for C3 A9, 3 becomes (3 << 6) | 0x29 = 0xE9.
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0, below
  // 0x80, and is refused.
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length]) return 0;                // overlong
  if (code >= 0xD800 && code <= 0xDFFF) return 0;      // a surrogate
  if (code > 0x10FFFF) return 0;
  return length;
}

CsvRead ReadCsv(std::string_view text, std::size_t fields, bool all_quoted) {
  CsvRead read;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t row_start = i;
    std::vector<std::string> row;
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) {
            read.error = At(i, "a quoted field is not closed");
            return read;
          }
          if (text[i] == '"') {
            // Looks one byte ahead before closing the field, so "a""b" reads as a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];
        }
      } else {
        if (all_quoted) {
          read.error = At(i, "a field not in double quotes");
          return read;
        }
        while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
          if (text[i] == '"') {
            read.error = At(i, "a double quote in a field not in quotes");
            return read;
          }
          field += text[i++];
        }
      }
      row.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // The index is at most the text's size, where substr gives an empty view instead of
      // throwing. A lone CR or LF after a field fails here too.
      if (text.substr(i, 2) == "\r\n") {
        i += 2;
        break;
      }
      read.error = At(i, i >= text.size() ? "the last row does not end with CR LF"
                                          : "a field must be followed by a comma or CR LF");
      return read;
    }
    // Reported at the row's start, since the cursor already stands on the next row.
    if (row.size() != fields) {
      read.error = At(row_start, "a row of " + std::to_string(row.size()) + " fields, not " +
                                     std::to_string(fields));
      return read;
    }
    read.rows.push_back(std::move(row));
  }
  return read;
}

JsonLinesRead ReadJsonLines(std::string_view text) {
  JsonLinesRead read;
  std::size_t start = 0;
  while (start < text.size()) {
    // An LF inside a string also cuts the line, and the string is then reported as not closed.
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      read.error = At(text.size(), "the last line does not end with LF");
      return read;
    }
    JsonLine line(text.substr(start, end - start), start);
    std::vector<std::pair<std::string, JsonValue>> members;
    if (!line.Object(members)) {
      read.error = line.Error();
      return read;
    }
    read.objects.push_back(std::move(members));
    start = end + 1;
  }
  return read;
}

}  // namespace citeweld
