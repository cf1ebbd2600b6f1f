/*
 * Turns the statistics of the finished passes into the text shown at the end of a conversion. The
 * line of totals is always present; warnings about merged rows and stray continuation lines, and
 * the list of empty fields, follow only when their counts are above zero. Nothing is printed here:
 * the caller gets one string of complete lines.
 */
#include "cli/convert_account.h"

#include <cstdint>

#include "files/file_names.h"

namespace citeweld {
namespace {

std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A name as the user can type it again in a shell.
std::string Quoted(const std::string& name) {
  // A name that printing alters is returned in its printed form, without shell quotes.
  if (const std::string printed = PrintedName(name); printed != name) return printed;
  // Names made up of these characters alone need no quotes in a shell.
  if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/-+,:=@%") ==
      std::string::npos) {
    return name;
  }
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens them: it's becomes 'it'\''s'.
  for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string ConversionAccount(const PassStats& stats, const std::vector<std::string>& labels,
                              const std::string& download, const std::string& output) {
  std::string text;
  const std::string shown_output = ShownName(output, true);
  text += "citeweld: " + Count(stats.Records, "citation row", "citation rows") + " written to " +
          shown_output + "; " + Count(stats.LinesRead, "line", "lines") + " read, " +
          std::to_string(stats.LinesKept) + " kept, " +
          std::to_string(stats.LinesRead - stats.LinesKept) + " left out\n";

  // `labels` must not be empty here, since the message quotes the last one.
  if (stats.MergedRecords > 0) {
    text += "citeweld: warning: " +
            Count(stats.MergedRecords, "row holds", "rows hold") +
            " two or more citations, because a citation lacked the last label \"" +
            labels.back() + "\" (output line";
    text += stats.MergedRecords == 1 ? " " : "s ";
    for (std::size_t i = 0; i < stats.MergedRecordNumbers.size(); ++i) {
      text += (i == 0 ? "" : ", ") + std::to_string(stats.MergedRecordNumbers[i]);
    }
    // The list of numbers may be shorter than the count: 12 merged rows with 10 numbers end in ",
    // ...".
    if (stats.MergedRecords > stats.MergedRecordNumbers.size()) text += ", ...";
    text += "). Choose a last label that every citation has; `citeweld survey " +
            (IsStandardStream(download) ? std::string("DOWNLOAD") : Quoted(download)) +
            "` shows which tags every citation has.\n";
  }

  if (stats.StrayContinuationLines > 0) {
    std::string tags;
    for (const std::string& tag : stats.StrayContinuationTags) {
      tags += (tags.empty() ? "" : ", ") + tag;
    }
    // Wording follows two separate counts, the lines and the distinct tags: several lines may
    // share one tag.
    text += "citeweld: warning: " +
            Count(stats.StrayContinuationLines, "continuation line", "continuation lines") +
            " joined a field not " + (stats.StrayContinuationLines == 1 ? "its" : "their") +
            " own, because " + (stats.StrayContinuationTags.size() == 1 ? "its tag was" : "their tags were") +
            " not listed: " + tags + ". List " +
            (stats.StrayContinuationTags.size() == 1 ? "that tag" : "those tags") +
            " with -l to keep that text out of the other fields.\n";
  }

  std::string empty;
  // Field i belongs to label i, and the shorter list ends the loop.
  for (std::size_t i = 0; i < stats.EmptyFields.size() && i < labels.size(); ++i) {
    if (stats.EmptyFields[i] == 0) continue;
    empty += (empty.empty() ? "" : ", ") + labels[i] + " in " +
             Count(stats.EmptyFields[i], "row", "rows");
  }
  if (!empty.empty()) text += "citeweld: empty fields: " + empty + "\n";
  return text;
}

}  // namespace citeweld
