#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dedup/record_keys.h"

namespace citeweld {

/// How alike two titles are, from the weakest to the strongest.
enum class TitleRelation : std::uint8_t {
  kNone,    ///< not alike, or a record has no title
  kPrefix,  ///< one is the other's beginning, of three words or more, and what
            ///< the other has beyond it reads as a subtitle (not "part 2",
            ///< "erratum", ...); or both are longer than the bytes kept and
            ///< agree on those
  kNear,    ///< a few letters apart (one per 25 bytes, and one more), with the
            ///< same numbers, Roman numerals and single letters, and the same
            ///< notice words first and last
  kExact,   ///< the same letters and digits
};

/// How the titles of two records compare; `a_words` and `b_words` are
/// their kept words.
TitleRelation RelateTitles(const RecordKeys& a, std::string_view a_words, const RecordKeys& b,
                           std::string_view b_words);

/// True when at least half of the words of the title with fewer words are
/// words of the other one too.
bool TitlesShareWords(std::string_view a_words, std::string_view b_words);

/// True when `a` becomes `b` with at most `edits` letters added, dropped
/// or changed (texts of at most RecordKeys::kTitleBytes).
bool WithinEdits(std::string_view a, std::string_view b, std::size_t edits);

}  // namespace citeweld
