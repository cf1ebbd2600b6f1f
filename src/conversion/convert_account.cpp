/*
 * Words the counts gathered by a conversion or a search for duplicates as lines of text. Nothing
 * is read, written or kept here: the functions work from their arguments and return strings. The
 * two public functions begin with the record totals and append further lines for what was found,
 * and the helpers that make lines return whole lines or an empty string, so their results can be
 * appended without a check. Most counts of zero yield no line, which keeps the account of an
 * uneventful run short.
 */
#include "conversion/convert_account.h"

#include <algorithm>
#include <cstdint>

#include "files/file_names.h"
#include "files/message_words.h"

namespace citeweld {
namespace {

// Adds the program's prefix and the newline in one place, so the callers join their lines without
// separators.
std::string Line(const std::string& text) { return "citeweld: " + text + "\n"; }

// The tags left out, with their values, over all the downloads, in order
// of first appearance.
std::vector<std::pair<std::string, std::uint64_t>> LeftOut(
    const std::vector<DownloadAccount>& downloads, std::uint64_t& further) {
  // A vector searched from its start keeps the order of first appearance, which a map sorted by
  // tag would lose. The search is linear in the number of different tags.
  std::vector<std::pair<std::string, std::uint64_t>> all;
  // Overwritten rather than added to, so the caller's earlier value does not matter.
  further = 0;
  for (const DownloadAccount& d : downloads) {
    further += d.counts.left_out_further;
    for (const auto& [tag, values] : d.counts.left_out) {
      auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == tag; });
      if (it == all.end()) {
        // With AB 3 in one download and AB 2 in the next, the first appends (AB, 3) and the second
        // raises that entry to (AB, 5).
        all.emplace_back(tag, values);
      } else {
        it->second += values;
      }
    }
  }
  return all;
}

// The lines outside records and the dropped lines are told for named fields and by tag alike, so
// the early return for `named` has to stay below them.
std::string Passed(const std::vector<DownloadAccount>& downloads, bool named) {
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
  if (named) return text;  // the tags of no field are not the fields' business
  std::uint64_t further = 0;
  std::string tags;
  // LeftOut runs once, before the first turn of the loop, so `further` already holds its sum when
  // it is tested after the loop.
  for (const auto& [tag, values] : LeftOut(downloads, further)) {
    if (values == 0) continue;  // tag lines without text, such as an end tag's
    tags += (tags.empty() ? "" : ", ") + tag + " (" + Count(values, "value", "values") + ")";
  }
  if (further > 0) tags += ", further tags (" + Count(further, "value", "values") + ")";
  if (!tags.empty()) text += Line("tags left out: " + tags + "; list them with -l to keep them");
  return text;
}

// Per download: its family's sources, the marks inside it, the bytes read
// as Windows-1252.
std::string PerDownload(const DownloadAccount& d, bool several) {
  // A single download needs no name in front of its lines. The UTF-16 line below names the
  // download in either case.
  const std::string who = several ? d.name + ": " : "";
  std::string text;
  if (!d.sources.empty()) text += Line(who + "a layout of no known family: " + d.sources);
  if (d.utf16 != Utf16::kNone) {
    text += Line(d.name + ": read as " + Utf16Name(d.utf16) + ", decoded to UTF-8" +
                 (d.utf16_replaced == 0
                      ? std::string()
                      : "; " + Count(d.utf16_replaced, "broken unit", "broken units") +
                            " (a surrogate without its partner, or a last byte without its "
                            "pair) became U+FFFD"));
  }
  if (d.counts.byte_order_marks > 0) {
    text += Line(who + Count(d.counts.byte_order_marks, "line begins", "lines begin") +
                 " with a byte-order mark (downloads joined into one?), not taken as text");
  }
  if (d.read_as_1252 > 0) {
    text += Line(who + Count(d.read_as_1252, "byte is", "bytes are") +
                 " not UTF-8 and read as Windows-1252 (the first in record " +
                 std::to_string(d.first_1252_record) + ", " + d.first_1252_field +
                 "); give --encoding to read every byte one way");
  }
  return text;
}

// `count` is the full number of rows, while `rows` has room for only the first few, so the loop
// stops at the smaller of the two and "..." marks the rest. A count of 1 with 4 stored gives "row
// 4". The caller skips a count of zero, which would leave a bare "rows ".
std::string Rows(const std::array<std::uint64_t, WrittenCounts::kFirstRows>& rows,
                 std::uint64_t count) {
  std::string text;
  for (std::size_t k = 0; k < rows.size() && k < count; ++k) {
    text += (text.empty() ? "" : ", ") + std::to_string(rows[k]);
  }
  if (count > rows.size()) text += ", ...";
  return (count == 1 ? "row " : "rows ") + text;
}

// Per field: the values that could not be read as a year, pages or a DOI.
std::string Unread(const WrittenCounts& written, const std::vector<std::string>& fields) {
  std::string unread;
  // Fields and counters are paired by index. Testing both sizes means that a field without a
  // counter is passed over instead of being read past the end.
  for (std::size_t f = 0; f < fields.size() && f < written.unread.size(); ++f) {
    if (written.unread[f] == 0) continue;
    // Any field other than "year" and "doi" gets the wording for pages, so a further kind of
    // checked field needs its own case here.
    const char* what = fields[f] == "year"   ? "no year in the text, left empty"
                       : fields[f] == "doi" ? "no DOI in the text, left empty"
                                            : "not a page range, kept as written";
    unread += (unread.empty() ? "" : "; ") + fields[f] + " in " +
              Count(written.unread[f], "record", "records") + " (" +
              Rows(written.first_unread[f], written.unread[f]) + "): " + what;
  }
  return unread.empty() ? "" : Line("values not read: " + unread);
}

}  // namespace

std::string DuplicatesAccount(const DedupAccount& dedup, std::uint64_t rows) {
  std::uint64_t read = 0;
  for (const std::uint64_t records : dedup.read) read += records;
  std::string text = Line(Count(read, "record", "records") + " read, " +
                          Count(rows, "row", "rows") + " written, one per work");
  std::uint64_t removed = 0;
  std::string rules;
  // The index is the numeric value of the MatchRule, hence the cast below. Summing in the same
  // loop makes the total agree with the breakdown: counts of 3, 0 and 2 give 5 removed and name
  // two rules.
  for (std::size_t r = 0; r < dedup.result.removed_by_rule.size(); ++r) {
    const std::uint64_t n = dedup.result.removed_by_rule[r];
    if (n == 0) continue;
    removed += n;
    rules += (rules.empty() ? "" : ", ") + std::to_string(n) + " " +
             std::string(RuleWords(static_cast<MatchRule>(r)));
  }
  text += Line(Count(removed, "duplicate", "duplicates") + " removed in " +
               Count(dedup.result.groups, "group", "groups") + (rules.empty() ? "" : ": " + rules));
  if (dedup.filled > 0) {
    text += Line(Count(dedup.filled, "empty field", "empty fields") +
                 " of kept rows filled from their duplicates");
  }
  if (!dedup.duplicates.empty()) text += Line("the groups are listed in " + dedup.duplicates);
  // When a list was written its line appears even for zero pairs. Without a list the line appears
  // only when there are pairs to look at.
  const std::size_t pairs = dedup.result.possible.size();
  if (!dedup.possible.empty()) {
    text += Line(Count(pairs, "possible pair", "possible pairs") + " not merged, listed in " +
                 dedup.possible);
  } else if (pairs > 0) {
    text += Line(Count(pairs, "possible pair", "possible pairs") +
                 " not merged: list them with --possible FILE to check them");
  }
  return text;
}

// Goes from the whole to the details: the total, each download, what was passed over, then the
// fields, with the warnings about the written output last.
std::string ConvertAccount(const std::vector<DownloadAccount>& downloads,
                           const WrittenCounts& written, const std::vector<std::string>& fields,
                           bool named, const std::string& output) {
  std::string text = Line(Count(written.records, "record", "records") + " written to " +
                          ShownName(output, true) +
                          (named ? ", in named fields" : ", each field its tag's whole text"));
  // With one download this would only repeat the total.
  if (downloads.size() > 1) {
    std::string each;
    for (const DownloadAccount& d : downloads) {
      each += (each.empty() ? "" : ", ") + d.name + " " + std::to_string(d.counts.records);
    }
    text += Line("records per download: " + each);
  }
  for (const DownloadAccount& d : downloads) text += PerDownload(d, downloads.size() > 1);
  text += Passed(downloads, named);
  std::string without;
  // Paired by index as in Unread; a field that had a value in every record is not listed.
  for (std::size_t f = 0; f < fields.size() && f < written.without_value.size(); ++f) {
    if (written.without_value[f] == 0) continue;
    without += (without.empty() ? "" : ", ") + fields[f] + " in " +
               Count(written.without_value[f], "record", "records");
  }
  if (!without.empty()) text += Line("records without a value: " + without);
  text += Unread(written, fields);
  if (written.long_cells > 0) {
    text += Line("warning: " + Count(written.long_cells, "field holds", "fields hold") +
                 " more than 32,767 characters, more than a spreadsheet cell takes (the first in "
                 "record " + std::to_string(written.first_long_row) + "); written whole");
  }
  // These bytes were replaced in the output, unlike those that PerDownload tells of, which were
  // read as Windows-1252.
  if (written.replaced_bytes > 0) {
    text += Line("warning: " + Count(written.replaced_bytes, "byte that is", "bytes that are") +
                 " not UTF-8 became U+FFFD, so that every line is valid UTF-8");
  }
  return text;
}

}  // namespace citeweld
