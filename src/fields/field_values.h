#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace citeweld {

/// The values a named field rewrites: a year, a page range, a DOI. Every
/// other value is its tag's text as the reading by tag has it.

/// The first four-digit number from 1000 to 2999 with no digit beside it
/// ("2016 Jan 15", "2019/05//", "c1998"); nothing when there is none.
std::optional<std::string_view> FindYear(std::string_view text);

/// A page range as written, with an end of fewer digits than the start
/// completed from it when that gives a page no lower than the start
/// ("201-9" is "201-209"; "209-1" stays). `read` is false for text that is
/// no page, page range or article number ("n/a", "209-1").
struct Pages {
  std::string text;
  bool read = true;
};
Pages ReadPages(std::string_view text);

/// A start and an end page as one range: the start alone when the end is
/// empty, equals it, or the start is a range already.
std::string PageRange(std::string_view start, std::string_view end);

/// The first DOI in the text: "10.", 4 to 9 digits, "/", then characters
/// up to a blank; any "doi:" or "https://doi.org/" before it is not part
/// of it. Nothing when the text holds none.
std::optional<std::string_view> FindDoi(std::string_view text);

}  // namespace citeweld
