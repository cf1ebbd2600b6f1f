/*
 * Reduces the written fields of a record to integers that compare cheaply: hashes for DOIs and
 * accession numbers, plain numbers for PubMed ids, years, volumes, issues and pages, and bits for
 * the kind of work. The functions share no state and can be called in any order. Unusable text
 * raises no error but gives 0 (for pages, a start of 0), so 0 has to be treated as unknown, not as
 * a value equal to another 0.
 */
#include "dedup/field_keys.h"

#include <string>

#include "dedup/key_hash.h"
#include "dedup/text_fold.h"

namespace citeweld {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads up to nine digits from `at`; false when there is none or more.
bool ReadNumber(std::string_view text, std::size_t& at, std::uint32_t& number) {
  const std::size_t begin = at;
  number = 0;
  while (at < text.size() && Digit(text[at])) {
    // Nine digits reach at most 999,999,999, which fits 32 bits. A tenth could overflow, so the
    // reading fails there and leaves `at` on that digit.
    if (at - begin == 9) return false;
    number = number * 10 + static_cast<std::uint32_t>(text[at++] - '0');
  }
  return at > begin;
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (Lower(text[i]) != start[i]) return false;
  }
  return true;
}

// A dash between two pages: "-", or an en or em dash.
std::size_t DashLength(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '-') return 1;
  if (text.substr(at).starts_with("\u2013") || text.substr(at).starts_with("\u2014")) return 3;
  return 0;
}

}  // namespace

std::uint64_t DoiKey(std::string_view written) {
  // "%2F" is a slash in a DOI written into a link.
  std::string decoded;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '%' && i + 2 < written.size() && written[i + 1] == '2' && Lower(written[i + 2]) == 'f') {
      decoded += '/';
      i += 2;
    } else {
      decoded += written[i];
    }
  }
  const std::string_view doi = decoded;
  std::size_t at = 0;
  for (;; ++at) {
    at = doi.find("10.", at);
    if (at == std::string_view::npos) return 0;
    std::size_t digits = at + 3;
    while (digits < doi.size() && Digit(doi[digits])) ++digits;
    // A rejected "10." moves the search on by one character: "10.5/10.1000/x" fails at 0, with one
    // digit before the slash, and succeeds at 5. Without the test of the character before,
    // "210.1000/x" would pass as a DOI.
    if (digits - at - 3 >= 4 && digits < doi.size() && doi[digits] == '/' && (at == 0 || !Digit(doi[at - 1]))) break;
  }
  std::string key;
  for (std::size_t i = at; i < doi.size() && doi[i] != ' ' && doi[i] != '\t'; ++i) key += Lower(doi[i]);
  while (!key.empty() && (key.back() == '.' || key.back() == ',' || key.back() == ';')) key.pop_back();
  return KeyOf(key, 0xD0);
}

std::uint32_t PmidKey(std::string_view pmid) {
  pmid = Trim(pmid);
  std::size_t at = 0;
  std::uint32_t number = 0;
  // The number must use up the whole text, so "123 456" gives 0 rather than 123.
  if (!ReadNumber(pmid, at, number) || at != pmid.size()) return 0;
  return number;
}

std::uint64_t AccessionKey(std::string_view id, std::string_view format) {
  id = Trim(id);
  // Both ways of writing a WoS number hash the digits alone with one salt, so
  // "WOS:000123456700001" and a bare "000123456700001" in a WoS download get the same key. The
  // Scopus salt differs, to keep equal digits from the two databases apart.
  if (StartsWithNoCase(id, "wos:")) return KeyOf(id.substr(4), 0xA1);
  if (StartsWithNoCase(id, "2-s2.0-")) return KeyOf(id.substr(7), 0xA2);
  if (format == "wos" && id.size() >= 10) {
    for (const char c : id) {
      if (!Digit(c)) return 0;
    }
    return KeyOf(id, 0xA1);
  }
  return 0;
}

std::uint16_t YearKey(std::string_view year) {
  year = Trim(year);
  if (year.size() != 4 || (year[0] != '1' && year[0] != '2')) return 0;
  std::size_t at = 0;
  std::uint32_t number = 0;
  if (!ReadNumber(year, at, number) || at != 4) return 0;
  return static_cast<std::uint16_t>(number);
}

std::uint32_t VolumeKey(std::string_view volume) {
  std::size_t at = 0;
  while (at < volume.size() && !Digit(volume[at])) ++at;
  std::uint32_t number = 0;
  return ReadNumber(volume, at, number) ? number : 0;
}

std::uint32_t IssueKey(std::string_view issue) {
  issue = Trim(issue);
  for (const std::string_view word : {"issue", "part", "no", "pt", "n"}) {
    // The character after the word must not be a letter, so "n" does not match the start of
    // "november". "No. 4" loses "no", then the full stop and the blank, and gives 4.
    if (StartsWithNoCase(issue, word) && issue.size() > word.size() && !Letter(issue[word.size()])) {
      issue = Trim(issue.substr(word.size()));
      if (!issue.empty() && issue.front() == '.') issue = Trim(issue.substr(1));
      break;
    }
  }
  std::size_t at = 0;
  std::uint32_t number = 0;
  return ReadNumber(issue, at, number) ? number : 0;
}

PageKey PagesKey(std::string_view pages) {
  pages = Trim(pages);
  PageKey key;
  std::size_t at = 0;
  std::uint16_t letters = 0;
  while (at < pages.size() && Letter(pages[at])) {
    if (at == 3) return {};
    // Counting "a" as 1 keeps it distinct from no letter: "RA" is 18 * 32 + 1 = 577. Three letters
    // fill 15 of the 16 bits, so there is no room for a fourth.
    letters = static_cast<std::uint16_t>((letters << 5) | (Lower(pages[at]) - 'a' + 1));
    ++at;
  }
  const std::size_t digits_begin = at;
  std::uint32_t start = 0;
  if (!ReadNumber(pages, at, start) || start == 0) return {};
  const std::size_t start_digits = at - digits_begin;
  const std::string_view rest = Trim(pages.substr(at));
  if (!rest.empty() && (rest[0] == 'p' || rest[0] == 'P')) return {};  // a page count
  key.start = start;
  key.letters = letters;
  std::size_t next = at;
  while (next < pages.size() && pages[next] == ' ') ++next;
  const std::size_t dash = DashLength(pages, next);
  if (dash == 0) return key;
  next += dash;
  while (next < pages.size() && (pages[next] == ' ' || Letter(pages[next]))) ++next;
  const std::size_t end_begin = next;
  std::uint32_t end = 0;
  if (!ReadNumber(pages, next, end)) return key;
  const std::size_t end_digits = next - end_begin;
  // In "201-9" the end, 9, is smaller and shorter than the start, so it borrows the leading
  // digits: 201 - 201 % 10 = 200, and the end becomes 209. In "209-1" this gives 201, still before
  // the start, and the end stays 1.
  if (end < start && end_digits < start_digits) {
    std::uint32_t scale = 1;
    for (std::size_t i = 0; i < end_digits; ++i) scale *= 10;
    const std::uint32_t expanded = end + (start - start % scale);
    if (expanded >= start) end = expanded;  // "209-1" stays as it is
  }
  key.end = end;
  return key;
}

std::uint8_t WorkKinds(std::string_view type, std::string_view format) {
  std::uint8_t kinds = format == "medline" ? kJournalArticle : 0;
  std::string code;
  for (const char c : Trim(type)) code += Lower(c);
  if (code == "jour" || code == "jfull" || code == "ejour" || code == "mgzn" || code == "inpr") return kinds | kJournalArticle;
  if (code == "conf" || code == "cpaper") return kinds | kConferencePaper;
  if (code == "book" || code == "ebook" || code == "edbook") return kinds | kBook;
  if (code == "chap" || code == "echap") return kinds | kBookChapter;
  if (code == "thes") return kinds | kThesis;
  if (code == "rprt" || code == "report") return kinds | kReport;
  if (format == "wos" && code.size() == 1) return code == "j" ? kJournalArticle : code == "b" ? kBook : 0;
  std::string words(1, ' ');
  FoldText(type, words);
  words += ' ';
  // The word with a blank either side.
  const auto has = [&](std::string_view word) {
    // The blanks at both ends of `words` keep at - 1 and at + word.size() inside the string when
    // the word found is the first or last. Only whole words count, so "notebook" is not "note".
    for (std::size_t at = words.find(word); at != std::string::npos; at = words.find(word, at + 1)) {
      if (words[at - 1] == ' ' && words[at + word.size()] == ' ') return true;
    }
    return false;
  };
  if (has("journal") || has("article") || has("review") || has("letter") || has("editorial") ||
      has("comment") || has("note")) {
    kinds |= kJournalArticle;
  }
  if (has("conference") || has("proceedings") || has("congress") || has("meeting") || has("symposium")) {
    kinds |= kConferencePaper;
  }
  // Chapters are tested first because "Book Section" also contains "book" and would otherwise
  // count as a whole book. "Book Review" keeps only its journal article bit.
  if (has("chapter") || has("section")) {
    kinds |= kBookChapter;
  } else if (has("book") && !has("review")) {
    kinds |= kBook;
  }
  if (has("thesis") || has("dissertation")) kinds |= kThesis;
  return kinds;
}

}  // namespace citeweld
