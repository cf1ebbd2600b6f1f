/*
 * Walks one JSON object with a single forward cursor; each grammar method starts on its first
 * character and, when it succeeds, leaves the cursor just past its last. Value picks the method
 * and recurses through Object and Array, while String and Number end the descent. The first fault
 * is stored with its byte offset and clears a flag that ends the loops, so callers need not test a
 * result after every call. Keys are copied out for the top-level object alone.
 */
#include "survey/json_check.h"

#include <algorithm>
#include <vector>

#include "files/file_names.h"

namespace citeweld {
namespace {

// A recursive-descent reader; the first fault stops it.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonRead Read() {
    JsonRead read;
    Blanks();
    if (Peek() != '{') {
      Fail("the text is not an object");
    } else {
      Object(&read.keys, 0);
    }
    Blanks();
    if (ok_ && at_ != text_.size()) Fail("text after the object");
    if (!ok_) read.error = error_;
    return read;
  }

 private:
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void Fail(const std::string& why) {
    // After a fault the callers run on for a few steps and may fail again. The first reason is
    // kept: for {"a the missing end of the string is reported, not the missing colon after it.
    if (!ok_) return;
    ok_ = false;
    error_ = why + " at byte " + std::to_string(at_);
  }
  void Blanks() {
    while (at_ < text_.size() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++at_;
    }
  }
  bool Take(char c) {
    Blanks();
    if (Peek() != c) return false;
    ++at_;
    return true;
  }

  void Value(int depth) {
    Blanks();
    // The top object passes 0 and each object or array inside it adds one, which bounds the
    // recursion. A value inside 64 nested arrays still reads; inside 65 it fails.
    if (depth > 64) return Fail("nested too deep");
    const char c = Peek();
    if (c == '{') return Object(nullptr, depth + 1);
    if (c == '[') return Array(depth + 1);
    if (c == '"') return static_cast<void>(String());
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    // What follows the word is left to the caller: in truex the x is neither a comma nor a closing
    // bracket, so the caller fails on it.
    for (const std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return;
      }
    }
    Fail("no value");
  }

  void Object(std::vector<std::string>* keys, int depth) {
    ++at_;  // {
    std::vector<std::string_view> seen;  // few keys: a list is quicker than a set
    if (Take('}')) return;
    while (ok_) {
      Blanks();
      // Also reached after a comma, so {"a":1,} fails here.
      if (Peek() != '"') return Fail("no key");
      const std::string_view key = String();
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) return Fail("the key \"" + std::string(key) + "\" twice");
      seen.push_back(key);
      if (keys != nullptr) keys->emplace_back(key);
      if (!Take(':')) return Fail("no colon");
      Value(depth);
      if (Take('}')) return;
      if (!Take(',')) return Fail("no comma or end of the object");
    }
  }

  void Array(int depth) {
    ++at_;  // [
    if (Take(']')) return;
    while (ok_) {
      Value(depth);
      if (Take(']')) return;
      if (!Take(',')) return Fail("no comma or end of the array");
    }
  }

  void Number() {
    if (Peek() == '-') ++at_;
    if (Peek() == '0') {
      // A leading zero stands alone: in 01 the 1 stays unread, and the caller fails for want of a
      // comma.
      ++at_;
    } else if (!Digits()) {
      return Fail("a number without digits");
    }
    if (Peek() == '.') {
      ++at_;
      if (!Digits()) return Fail("a fraction without digits");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (!Digits()) return Fail("an exponent without digits");
    }
  }
  bool Digits() {
    const std::size_t from = at_;
    while (Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ > from;
  }

  // The string's text between its quotes, escapes as they are.
  std::string_view String() {
    const std::size_t from = ++at_;  // past the "
    while (ok_) {
      if (at_ >= text_.size()) {
        Fail("a string without its end");
        break;
      }
      // Unsigned, because where char is signed the bytes from 0x80 on are negative and would pass
      // for control characters below.
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        // For "ab" at byte 0, from is 1 and at_ is now 4, which leaves 4 - 1 - 1 = 2 bytes.
        return text_.substr(from, at_ - 1 - from);
      }
      if (c < 0x20) {
        Fail("a control character in a string");
        break;
      }
      if (c == '\\') {
        const char e = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
        if (e == 'u') {
          for (std::size_t k = 2; k < 6; ++k) {
            const char h = at_ + k < text_.size() ? text_[at_ + k] : '\0';
            if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) {
              Fail("a bad \\u escape");
              return text_.substr(from, at_ - from);
            }
          }
          at_ += 6;
          continue;
        }
        if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') {
          Fail("a bad escape");
          break;
        }
        at_ += 2;
        continue;
      }
      const std::size_t n = Utf8Length(text_, at_);
      if (n == 0) {
        Fail("bytes that are not UTF-8");
        break;
      }
      at_ += n;
    }
    return text_.substr(from, std::min(at_, text_.size()) - from);
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool ok_ = true;
  std::string error_;
};

}  // namespace

JsonRead ReadJsonObject(std::string_view text) { return Reader(text).Read(); }

}  // namespace citeweld
