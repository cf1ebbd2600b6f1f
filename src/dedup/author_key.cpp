/*
 * Turns a first author's name into a short key and compares two such keys. MakeAuthorKey splits
 * the raw text into a family and a given part while capitals and punctuation still show which is
 * which, and only then folds both for storage. CompareAuthors works on the finished keys alone,
 * trying equality first and looser tests after it; the one-letter test relies on that order.
 */
#include "dedup/author_key.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dedup/text_fold.h"

namespace citeweld {
namespace {

// Compared with folded words, so each entry must be spelled as Folded would write it.
constexpr auto kParticles = std::to_array<std::string_view>({
    "d", "da", "das", "de", "del", "della", "den", "der", "des", "di", "do", "dos",
    "du", "el", "la", "le", "st", "ten", "ter", "van", "vander", "von"});

// The words are views into `folded`, so its string must outlive them.
std::vector<std::string_view> Words(std::string_view folded) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < folded.size();) {
    std::size_t end = folded.find(' ', at);
    if (end == std::string_view::npos) end = folded.size();
    words.push_back(folded.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// 1 to 3 capital letters: initials written after a family name ("AB").
bool Initials(std::string_view word) {
  if (word.empty() || word.size() > 3) return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Text longer than N bytes is cut, so names that agree in their first N bytes are stored alike.
template <std::size_t N>
std::uint8_t Store(std::array<char, N>& to, const std::string& text) {
  const std::size_t length = std::min(text.size(), N);
  std::copy_n(text.begin(), length, to.begin());
  return static_cast<std::uint8_t>(length);
}

// True when `a` becomes `b` by adding, dropping or changing one letter.
bool OneEditApart(std::string_view a, std::string_view b) {
  // `a` and `b` must differ: for equal texts `i` would reach the end and substr(i + 1) would
  // throw. With "kesel" and "kessel" the scan stops at 3, and "el" equals "el" once the extra
  // letter is skipped.
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (a.size() == b.size()) return a.substr(i + 1) == b.substr(i + 1);
  return a.substr(i) == b.substr(i + 1);
}

}  // namespace

AuthorKey MakeAuthorKey(std::string_view first_author) {
  std::string_view family_part = first_author;
  std::string_view given_part;
  const std::size_t comma = first_author.find(',');
  if (comma != std::string_view::npos) {
    family_part = first_author.substr(0, comma);
    given_part = first_author.substr(comma + 1);
  } else {
    // "Marsh AB": initials last; "Anna Marsh": the family name last.
    std::string_view text = first_author;
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.remove_suffix(1);
    const std::size_t blank = text.rfind(' ');
    if (blank != std::string_view::npos) {
      const std::string_view last = text.substr(blank + 1);
      if (Initials(last)) {
        family_part = text.substr(0, blank);
        given_part = last;
      } else {
        family_part = last;
        given_part = text.substr(0, blank);
      }
    }
  }
  AuthorKey key;
  const std::string family_folded = Folded(family_part);
  std::vector<std::string_view> family = Words(family_folded);
  std::size_t first = 0;
  // The last word always stays, so a family name that is itself a particle, such as "la", is not
  // emptied.
  while (family.size() - first > 1 &&
         std::find(kParticles.begin(), kParticles.end(), family[first]) != kParticles.end()) {
    ++first;
  }
  std::string joined;
  for (std::size_t i = first; i < family.size(); ++i) joined += family[i];
  key.family_length = Store(key.family, joined);
  // Without a family name the given names are not stored either, so both lengths stay 0.
  if (key.family_length == 0) return key;
  // Given names written out; initials ("A", "A.", "AB", "S. H.") say too little.
  joined.clear();
  std::size_t at = 0;
  while (at < given_part.size()) {
    std::size_t end = given_part.find_first_of(" .,", at);
    if (end == std::string_view::npos) end = given_part.size();
    const std::string_view token = given_part.substr(at, end - at);
    // Tested before folding, since only capitals count as initials: "Anna B." leaves just "Anna".
    if (!Initials(token)) {
      const std::string folded = Folded(token);
      if (folded.size() > 1) {
        for (const char c : folded) {
          // Blanks go because CompareAuthors may match this against a family name, which is joined
          // without them.
          if (c != ' ') joined += c;
        }
      }
    }
    at = end + 1;
  }
  key.given_length = Store(key.given, joined);
  return key;
}

AuthorMatch CompareAuthors(const AuthorKey& a, const AuthorKey& b) {
  if (a.family_length == 0 || b.family_length == 0) return AuthorMatch::kMissing;
  std::string_view x = a.Family();
  std::string_view y = b.Family();
  if (x == y) return AuthorMatch::kSame;
  // From here `x` is the shorter name, so the length limits below apply to it.
  if (x.size() > y.size()) std::swap(x, y);
  if (x.size() >= 3 && y.ends_with(x)) return AuthorMatch::kSame;
  if ((a.given_length > 0 && a.Given() == b.Family()) || (b.given_length > 0 && b.Given() == a.Family())) {
    return AuthorMatch::kSame;
  }
  if (x.size() >= 5 && OneEditApart(x, y)) return AuthorMatch::kSame;
  return AuthorMatch::kDiffer;
}

}  // namespace citeweld
