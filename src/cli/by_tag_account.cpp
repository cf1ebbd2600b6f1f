/*
 * Turns the counts of a finished conversion by tag into the text of its account. TagAccount starts
 * with the records written and then adds a line for a subject only when there is something to tell
 * about it. Passed supplies the lines on what the reading passed over, and takes from LeftOut the
 * left-out tags summed over the downloads. The counts are only read, and the whole account comes
 * back as one string.
 */
#include "cli/by_tag_account.h"

#include <algorithm>
#include <cstdint>

#include "files/file_names.h"

namespace citeweld {
namespace {

// Only exactly 1 takes `one`; 0 takes `many` like any larger number. Both may carry a verb, so
// that it agrees with the number: 1 gives "1 field holds", 2 gives "2 fields hold".
std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Line(const std::string& text) { return "citeweld: " + text + "\n"; }

// The tags left out, with their values, over all the downloads, in order
// of first appearance.
std::vector<std::pair<std::string, std::uint64_t>> LeftOut(
    const std::vector<DownloadAccount>& downloads, std::uint64_t& further) {
  std::vector<std::pair<std::string, std::uint64_t>> all;
  // Reset here because the loop adds to it, whatever the caller passed in.
  further = 0;
  for (const DownloadAccount& d : downloads) {
    further += d.counts.left_out_further;
    for (const auto& [tag, values] : d.counts.left_out) {
      // The search through a vector keeps the order of first appearance, which a sorted map would
      // lose. If one download left out AB with 2 values and the next CD with 1 and AB with 3, the
      // result is AB 5, CD 1.
      auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == tag; });
      if (it == all.end()) {
        all.emplace_back(tag, values);
      } else {
        it->second += values;
      }
    }
  }
  return all;
}

std::string Passed(const std::vector<DownloadAccount>& downloads) {
  std::uint64_t outside = 0, dropped = 0;
  for (const DownloadAccount& d : downloads) {
    outside += d.counts.lines_outside;
    dropped += d.counts.dropped_after_blank;
  }
  std::string text;
  if (outside > 0) {
    text += Line(Count(outside, "line", "lines") +
                 " outside records passed over (before the first record, or after an end tag)");
  }
  if (dropped > 0) {
    text += Line(Count(dropped, "untagged line", "untagged lines") +
                 " after a blank line left out: a blank line ends a value in records without an "
                 "end tag");
  }
  std::uint64_t further = 0;
  std::string tags;
  // LeftOut runs once, before the first turn of the loop, so `further` already holds its total
  // when the loop ends.
  for (const auto& [tag, values] : LeftOut(downloads, further)) {
    if (values == 0) continue;  // tag lines without text, such as an end tag's
    tags += (tags.empty() ? "" : ", ") + tag + " (" + Count(values, "value", "values") + ")";
  }
  if (further > 0) tags += ", further tags (" + Count(further, "value", "values") + ")";
  if (!tags.empty()) text += Line("tags left out: " + tags + "; list them with -l to keep them");
  return text;
}

}  // namespace

std::string TagAccount(const std::vector<DownloadAccount>& downloads, const WrittenCounts& written,
                       const std::vector<std::string>& tags, const std::string& output) {
  std::string text = Line(Count(written.records, "record", "records") + " written to " +
                          ShownName(output, true) + ", each field its tag's whole text");
  // With a single download this line would only repeat the total above.
  if (downloads.size() > 1) {
    std::string each;
    for (const DownloadAccount& d : downloads) {
      each += (each.empty() ? "" : ", ") + d.name + " " + std::to_string(d.counts.records);
    }
    text += Line("records per download: " + each);
  }
  text += Passed(downloads);
  for (const DownloadAccount& d : downloads) {
    if (d.utf16 == Utf16::kNone) continue;
    text += Line(d.name + ": read as " + Utf16Name(d.utf16) + ", decoded to UTF-8" +
                 (d.utf16_replaced == 0
                      ? std::string()
                      : "; " + Count(d.utf16_replaced, "broken unit", "broken units") +
                            " (a surrogate without its partner, or a last byte without its "
                            "pair) became U+FFFD"));
  }
  std::string without;
  // `without_value` runs parallel to `tags`: entry f counts the records lacking tag f. Stopping at
  // the shorter of the two keeps both indexes in range.
  for (std::size_t f = 0; f < tags.size() && f < written.without_value.size(); ++f) {
    if (written.without_value[f] == 0) continue;
    without += (without.empty() ? "" : ", ") + tags[f] + " in " +
               Count(written.without_value[f], "record", "records");
  }
  if (!without.empty()) text += Line("records without a value: " + without);
  if (written.long_cells > 0) {
    text += Line("warning: " + Count(written.long_cells, "field holds", "fields hold") +
                 " more than 32,767 characters, more than a spreadsheet cell takes (the first in "
                 "record " + std::to_string(written.first_long_row) + "); written whole");
  }
  if (written.replaced_bytes > 0) {
    text += Line("warning: " +
                 Count(written.replaced_bytes, "byte that is not UTF-8 became",
                       "bytes that are not UTF-8 became") +
                 " U+FFFD, so that every line is valid JSON");
  }
  return text;
}

}  // namespace citeweld
