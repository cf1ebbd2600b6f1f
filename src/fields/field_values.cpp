/*
 * Reads years, page ranges and DOIs out of free text by scanning ASCII characters. FindYear and
 * FindDoi return views into the caller's text, which must outlive them, while PageRange and
 * ReadPages build new strings. PageRange joins a start and an end that came separately, and its
 * result is in the form ReadPages takes apart again.
 */
#include "fields/field_values.h"

#include <cstddef>

namespace citeweld {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool AllDigits(std::string_view text) {
  // Empty is not a number, so "12-" does not pass for a range of two numbers.
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// A page or an article number: letters and digits with at least one digit
// ("201", "e123", "S12", "12a"), or roman numerals ("xii").
bool IsPage(std::string_view text) {
  if (text.empty()) return false;
  bool digit = false;
  bool roman = true;
  for (const char c : text) {
    if (!IsDigit(c) && !IsLetter(c) && c != '.') return false;
    digit = digit || IsDigit(c);
    roman = roman && std::string_view("ivxlcdmIVXLCDM").find(c) != std::string_view::npos;
  }
  return digit || roman;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One range "START-END" or one page, rewritten; false when it is neither.
bool ReadRange(std::string_view range, std::string& out) {
  // Whatever the result, the range is appended to out, so the caller's text loses nothing when
  // reading fails.
  range = Trim(range);
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) {
    out.append(range);
    return IsPage(range);
  }
  const std::string_view start = Trim(range.substr(0, dash));
  const std::string_view end = Trim(range.substr(dash + 1));
  if (AllDigits(start) && AllDigits(end) && end.size() < start.size()) {
    // "201-9": the end replaces the last digits of the start.
    std::string full(start.substr(0, start.size() - end.size()));
    full.append(end);
    // Both strings have the same length and hold digits only, so comparing them as text compares
    // the numbers. "209-1" completes to "201", which is lower, and so stays as written and unread.
    if (full >= std::string(start)) {
      out.append(start).append("-").append(full);
      return true;
    }
    out.append(range);
    return false;
  }
  out.append(range);
  // The end is at least as long as the start here. A longer one counts as higher, as in "99-101";
  // at equal length text order is number order.
  if (AllDigits(start) && AllDigits(end)) return end.size() > start.size() || end >= start;
  return IsPage(start) && IsPage(end);
}

}  // namespace

std::optional<std::string_view> FindYear(std::string_view text) {
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    // A candidate starts where a run of digits starts, and the check after the fourth digit drops
    // longer runs: "20161" holds no year.
    if (!IsDigit(text[i]) || (i > 0 && IsDigit(text[i - 1]))) continue;
    if (!IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3])) continue;
    if (i + 4 < text.size() && IsDigit(text[i + 4])) continue;
    // Any other first digit lets the search go on to a later number.
    if (text[i] == '1' || text[i] == '2') return text.substr(i, 4);
  }
  return std::nullopt;
}

Pages ReadPages(std::string_view text) {
  Pages pages;
  // Several ranges, as in "201-9, 215": each is read.
  std::size_t from = 0;
  // One bad piece marks the whole text unread, yet the others are still rewritten. "201-9, 215"
  // becomes "201-209, 215"; a comma at the end leaves an empty piece, which is unread.
  for (;;) {
    const std::size_t comma = text.find(',', from);
    const std::string_view range =
        text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (!ReadRange(range, pages.text)) pages.read = false;
    if (comma == std::string_view::npos) break;
    pages.text += ", ";
    from = comma + 1;
  }
  return pages;
}

std::string PageRange(std::string_view start, std::string_view end) {
  // A start such as "201-9" is a range already, and adding the end would give it a second hyphen.
  if (end.empty() || end == start || start.find('-') != std::string_view::npos) {
    return std::string(start);
  }
  if (start.empty()) return std::string(end);
  std::string range(start);
  range += '-';
  range.append(end);
  return range;
}

std::optional<std::string_view> FindDoi(std::string_view text) {
  for (std::size_t at = text.find("10."); at != std::string_view::npos; at = text.find("10.", at + 1)) {
    if (at > 0 && IsDigit(text[at - 1])) continue;  // "110.": another number
    std::size_t i = at + 3;
    const std::size_t digits_from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::size_t digits = i - digits_from;
    // The length is tested before text[i] is looked at, since the digits may run to the end of the
    // text.
    if (digits < 4 || digits > 9 || i >= text.size() || text[i] != '/') continue;
    std::size_t end = i + 1;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (end == i + 1) continue;  // nothing after the slash
    return text.substr(at, end - at);
  }
  return std::nullopt;
}

}  // namespace citeweld
