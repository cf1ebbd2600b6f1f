/*
 * Grades how alike two titles are from their hashes, flags and kept words. RelateTitles tries the
 * cheaper tests first: equal hashes, then one title beginning the other, and only then an edit
 * count, for which markers and notice flags must agree. TitlesShareWords is a separate, looser
 * test that ignores the order of words.
 */
#include "dedup/title_relation.h"

#include <algorithm>
#include <array>

namespace citeweld {
namespace {

constexpr std::uint8_t kNoticeFlags = RecordKeys::kNoticeFirst | RecordKeys::kNoticeLast;

// The word that begins at `at` (up to the next blank or the end).
std::string_view WordAt(std::string_view words, std::size_t at) {
  const std::size_t end = words.find(' ', at);
  return words.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

bool IsPrefix(const RecordKeys& shorter, std::string_view short_words, std::string_view long_words) {
  if (!shorter.WholeTitle() || shorter.title_words < 3 || !long_words.starts_with(short_words)) return false;
  const std::size_t at = short_words.size();
  if (at == long_words.size()) return true;  // the rest was not kept
  if (long_words[at] != ' ') return false;   // it ends within a word
  // After "asthma in children", a next word "part" refuses the match, while the "a" of "a cohort
  // study" lets it stand.
  return !StartsOtherWork(WordAt(long_words, at + 1));
}

}  // namespace

TitleRelation RelateTitles(const RecordKeys& a, std::string_view a_words, const RecordKeys& b,
                           std::string_view b_words) {
  if (!a.HasTitle() || !b.HasTitle()) return TitleRelation::kNone;
  if (a.title_hash == b.title_hash) return TitleRelation::kExact;
  if (!a.WholeTitle() && !b.WholeTitle() && a_words == b_words) return TitleRelation::kPrefix;
  const bool a_shorter = a.title_length < b.title_length;
  if (a_shorter ? IsPrefix(a, a_words, b_words) : IsPrefix(b, b_words, a_words)) return TitleRelation::kPrefix;
  // Must come before the edit count: titles ending in "trial 1" and "trial 2" are one letter
  // apart, but their markers differ.
  if (a.title_markers != b.title_markers || (a.flags & kNoticeFlags) != (b.flags & kNoticeFlags)) {
    return TitleRelation::kNone;
  }
  // Titles of up to 24 bytes may differ by 1 edit; at 60 bytes the limit is 1 + 60 / 25 = 3.
  const std::size_t edits = 1 + std::max(a_words.size(), b_words.size()) / 25;
  return WithinEdits(a_words, b_words, edits) ? TitleRelation::kNear : TitleRelation::kNone;
}

bool TitlesShareWords(std::string_view a_words, std::string_view b_words) {
  const auto count = [](std::string_view words) { return std::count(words.begin(), words.end(), ' ') + 1; };
  if (a_words.empty() || b_words.empty()) return false;
  if (count(a_words) > count(b_words)) std::swap(a_words, b_words);
  std::size_t words = 0;
  std::size_t shared = 0;
  const std::string_view other = b_words;
  for (std::size_t at = 0; at < a_words.size();) {
    const std::string_view word = WordAt(a_words, at);
    ++words;
    for (std::size_t k = 0; k < other.size();) {
      const std::string_view candidate = WordAt(other, k);
      if (candidate == word) {
        ++shared;
        break;
      }
      k += candidate.size() + 1;
    }
    at += word.size() + 1;
  }
  // With five words, 3 shared pass (6 >= 5) and 2 do not (4 < 5).
  return 2 * shared >= words;
}

bool WithinEdits(std::string_view a, std::string_view b, std::size_t edits) {
  while (!a.empty() && !b.empty() && a.front() == b.front()) {
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  while (!a.empty() && !b.empty() && a.back() == b.back()) {
    a.remove_suffix(1);
    b.remove_suffix(1);
  }
  // With b the longer text, the subtraction below cannot wrap, and its result is the least number
  // of letters to add.
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > edits) return false;
  if (a.empty()) return b.size() <= edits;
  // Edit distance within a band of `edits` either side of the diagonal;
  // a cell just outside the band holds "more than edits". Two rows of
  // counts of a byte each, taken in turn: more edits than bytes are as many.
  constexpr std::size_t kMax = RecordKeys::kTitleBytes;
  edits = std::min(edits, kMax);
  const std::size_t over = edits + 1;
  const std::size_t n = std::min(a.size(), kMax);
  const std::size_t m = std::min(b.size(), kMax);
  std::array<std::array<std::uint8_t, kMax + 2>, 2> rows{};
  std::uint8_t* previous = rows[0].data();
  std::uint8_t* current = rows[1].data();
  const auto cell = [](std::size_t value) { return static_cast<std::uint8_t>(value); };
  for (std::size_t j = 0; j <= m; ++j) previous[j] = cell(std::min(j, over));
  for (std::size_t i = 1; i <= n; ++i) {
    // Cell (i, j) costs at least the difference between i and j, so cells farther than `edits`
    // from the diagonal cannot matter.
    const std::size_t low = i > edits ? i - edits : 0;
    const std::size_t high = std::min(m, i + edits);
    std::size_t best = over;
    if (low == 0) {
      current[0] = cell(std::min(i, over));
      best = current[0];
    } else {
      // The two rows are reused in turn; without this edge value the next cell would read a stale
      // count.
      current[low - 1] = cell(over);
    }
    for (std::size_t j = std::max<std::size_t>(low, 1); j <= high; ++j) {
      const std::size_t change = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0u : 1u);
      current[j] = cell(std::min<std::size_t>({change, previous[j] + 1u, current[j - 1] + 1u, over}));
      best = std::min<std::size_t>(best, current[j]);
    }
    if (high < m) current[high + 1] = cell(over);
    // The smallest count of a row never falls in later rows, so the result can no longer come
    // within the limit.
    if (best > edits) return false;
    std::swap(previous, current);
  }
  // The last swap left the finished row in `previous`; m lies within its band because the lengths
  // differ by at most `edits`.
  return previous[m] <= edits;
}

}  // namespace citeweld
