/*
 * Reduces a title to folded words, hashes and flags by which records can be compared. MakeTitleKey
 * takes off notes and brackets, folds what is left, drops a leading article, then walks the words
 * once, feeding the hashes and asking the word predicates. The predicates search fixed lists, so
 * the entries must be spelled as folding leaves them: lower case, no apostrophes, one blank
 * between words.
 */
#include "dedup/title_key.h"

#include <algorithm>
#include <array>

#include "dedup/key_hash.h"
#include "dedup/text_fold.h"

namespace citeweld {
namespace {

// Folded titles that journals print under many different works.
constexpr auto kGenericTitles = std::to_array<std::string_view>({
    "abstract", "abstracts", "acknowledgement", "acknowledgements", "acknowledgment",
    "acknowledgments", "announcement", "announcements", "author reply", "authors reply",
    "book review", "book reviews", "call for papers", "comment", "commentary", "comments",
    "conference report", "contents", "correction", "corrections", "corrigendum",
    "discussion", "editorial", "editorial comment", "editorials", "editors note",
    "errata", "erratum", "expression of concern", "foreword", "guest editorial",
    "highlights", "in memoriam", "in reply", "index", "introduction", "letter",
    "letter to the editor", "letters", "letters to the editor", "meeting report", "news",
    "no title", "not available", "notice of retraction", "obituary", "preface",
    "reply", "reply to", "response", "retracted", "retraction", "reviewers", "summary",
    "table of contents", "title", "untitled", "withdrawn"});

constexpr auto kNoticeWords = std::to_array<std::string_view>({
    "comment", "commentary", "comments", "correction", "corrections", "corrigendum", "errata",
    "erratum", "re", "response", "retracted", "retraction", "reply", "withdrawn"});

// Lacks "response", "comment" and "re" from the list for first words, so that a title ending in
// "immune response" is not flagged as a notice.
constexpr auto kClosingNoticeWords = std::to_array<std::string_view>({
    "correction", "corrections", "corrigendum", "errata", "erratum", "retracted", "retraction",
    "reply", "withdrawn"});

constexpr auto kRomanNumerals = std::to_array<std::string_view>({
    "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x",
    "xi", "xii", "xiii", "xiv", "xv", "xvi", "xvii", "xviii", "xix", "xx"});

constexpr auto kOtherWorkWords = std::to_array<std::string_view>({
    "chapter", "cont", "continued", "issue", "no", "number", "part", "pt",
    "section", "suppl", "supplement", "vol", "volume", "addendum"});

template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Where the "[" that matches the "]" ending `text` stands; npos if none.
std::size_t OpeningBracket(std::string_view text) {
  // The scan starts at the closing bracket, so depth is 1 at once and returns to 0 at its partner:
  // in "x [a [b]]" the result is 2, not 5.
  int depth = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ']') ++depth;
    if (text[i] == '[' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view WithoutNotes(std::string_view title) {
  // Each round that goes on shortens the title, so the loop ends. "[Use of x]. [Chinese]" loses
  // the last note, then the blank and period, then the outer brackets, and "Use of x" comes back.
  for (;;) {
    while (!title.empty() && Blank(title.front())) title.remove_prefix(1);
    while (!title.empty() && (Blank(title.back()) || title.back() == '.')) title.remove_suffix(1);
    if (title.empty() || title.back() != ']') return title;
    const std::size_t open = OpeningBracket(title);
    if (open == std::string_view::npos) return title;
    title = open == 0 ? title.substr(1, title.size() - 2) : title.substr(0, open);
  }
}

// The list decides only for titles of three words or more, such as "table of contents".
bool IsGenericTitle(std::string_view words, std::uint32_t word_count) {
  return word_count < 3 || Listed(kGenericTitles, words);
}

bool IsNoticeWord(std::string_view word) { return Listed(kNoticeWords, word); }
bool IsClosingNoticeWord(std::string_view word) { return Listed(kClosingNoticeWords, word); }

bool IsMarkerWord(std::string_view word) {
  if (word.empty()) return false;
  if (std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  if (word.size() == 1 && word[0] != 'a' && word[0] >= 'b' && word[0] <= 'z') return true;
  // The longest numeral listed, xviii, has five letters, and each begins with i, v or x; other
  // words are spared the search.
  if (word.size() > 5 || (word[0] != 'i' && word[0] != 'v' && word[0] != 'x')) return false;
  return Listed(kRomanNumerals, word);
}

bool StartsOtherWork(std::string_view word) {
  return IsMarkerWord(word) || IsNoticeWord(word) || IsClosingNoticeWord(word) ||
         Listed(kOtherWorkWords, word);
}

void MakeTitleKey(std::string_view title, TitleKey& key) {
  key.words.clear();
  FoldText(WithoutNotes(title), key.words);
  // A leading article is left out by some databases.
  for (const std::string_view article : {"the ", "a ", "an "}) {
    if (key.words.starts_with(article) && key.words.size() > article.size()) {
      key.words.erase(0, article.size());
      break;
    }
  }
  // The caller may reuse a key, so these fields are reset before the return for a title without
  // words.
  key.hash = 0;
  key.markers = 0;
  key.ending = 0;
  key.word_count = 0;
  key.generic = key.notice_first = key.notice_last = false;
  if (key.words.empty()) return;
  std::uint64_t letters = kHashStart;
  std::uint64_t markers = kHashStart;
  std::string_view last;
  for (std::size_t at = 0; at < key.words.size();) {
    std::size_t end = key.words.find(' ', at);
    if (end == std::string::npos) end = key.words.size();
    const std::string_view word(key.words.data() + at, end - at);
    letters = HashMore(letters, word);
    // A blank closes each marker, so that "1 2" and "12" feed the hash different bytes; the
    // letters hash gets no blanks.
    if (IsMarkerWord(word)) markers = HashMore(HashMore(markers, word), " ");
    if (key.word_count == 0) key.notice_first = IsNoticeWord(word);
    ++key.word_count;
    last = word;
    at = end + 1;
  }
  // Zero means no title, so a hash that comes out as zero becomes 1.
  key.hash = MixBits(letters) == 0 ? 1 : MixBits(letters);
  key.markers = MixBits(markers);
  key.notice_last = IsClosingNoticeWord(last);
  if (key.word_count >= 5) {
    // Five words have four blanks between them, so rfind finds one each round. In "effects of salt
    // on blood pressure" it stops at 24, 18, 15 and 10, which leaves "salt on blood pressure".
    std::size_t at = key.words.size();
    for (int words = 0; words < 4; ++words) at = key.words.rfind(' ', at - 1);
    key.ending = KeyOf(std::string_view(key.words).substr(at + 1), 0xE0);
  }
  key.generic = IsGenericTitle(key.words, key.word_count);
}

}  // namespace citeweld
