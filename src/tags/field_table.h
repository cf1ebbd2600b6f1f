#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tags/formats.h"

namespace citeweld {

/// How a named field's value is made from its tags' values.
enum class FieldReading : std::uint8_t {
  kText,   ///< the values of the first source with text, joined
  kEvery,  ///< the values of every source, in the sources' order
  kYear,   ///< a four-digit year, from the first source with text
  kPages,  ///< a page range, from the first source with text
  kDoi,    ///< a DOI, from the first source with text
  kWhere,  ///< where the row came from: not a tag's (format, download, record)
};

/// A named field and what it is in each family. A family's sources are
/// tags separated by blanks, best first ("A, then B": B only when the
/// record has no A with text). "SP+EP" is a page range of two tags;
/// "FAU/AU" is one author per full name, its short form where the full
/// one is missing; "AID[doi]" takes only the values marked "[doi]".
struct NamedField {
  std::string_view name;
  FieldReading reading;
  bool list;  ///< several values, a list in JSON Lines
  std::array<std::string_view, kFamilies> sources;  ///< by Family; "" none
  /// The tags a layout of no known family may hold it in, by name, best
  /// first; the survey takes the first the download has.
  std::string_view by_name;
};

/// Every named field, the common ones first, in their order.
std::span<const NamedField> NamedFields();
/// The fields `convert` writes when none are asked for.
std::span<const NamedField> CommonFields();
/// The field called `name`, or null.
const NamedField* FindNamedField(std::string_view name);

/// One source of a field: a tag, or a pair of tags for a page range, and
/// the mark its values must carry.
struct FieldSource {
  std::string_view tag;
  std::string_view end_tag;  ///< a page range's second tag; "" none
  std::string_view mark;     ///< "[doi]": only values that end with it
  bool short_form_fallback = false;  ///< "FAU/AU": `end_tag` is the short form
};

/// Calls `each` for each source in `sources`, best first.
template <typename Each>
void ForEachSource(std::string_view sources, Each&& each) {
  while (!sources.empty()) {
    const std::size_t blank = sources.find(' ');
    std::string_view word = sources.substr(0, blank);
    sources = blank == std::string_view::npos ? std::string_view() : sources.substr(blank + 1);
    if (word.empty()) continue;
    FieldSource source;
    if (word.front() == '%') {
      // A refer tag is its two characters, whatever the second one is.
      source.tag = word;
      each(source);
      continue;
    }
    if (const std::size_t mark = word.find('['); mark != std::string_view::npos) {
      source.mark = word.substr(mark);
      word = word.substr(0, mark);
    }
    if (const std::size_t plus = word.find('+'); plus != std::string_view::npos) {
      source.end_tag = word.substr(plus + 1);
      word = word.substr(0, plus);
    } else if (const std::size_t slash = word.find('/'); slash != std::string_view::npos) {
      source.end_tag = word.substr(slash + 1);
      source.short_form_fallback = true;
      word = word.substr(0, slash);
    }
    source.tag = word;
    each(source);
  }
}

}  // namespace citeweld
