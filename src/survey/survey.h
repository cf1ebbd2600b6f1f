#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tags/tag_layout.h"
#include "files/byte_stream.h"
#include "survey/default_fields.h"
#include "survey/download_scan.h"
#include "survey/label_trial.h"
#include "survey/tag_tally.h"

namespace citeweld {

/// Conversion parameters chosen for a download by surveying it.
struct SuggestedParameters {
  SuggestedParameters() = default;
  SuggestedParameters(int label_length, int data_column, std::vector<std::string> labels,
                      std::optional<TagLayout> layout = std::nullopt)
      : LabelLength(label_length),
        DataColumn(data_column),
        Labels(std::move(labels)),
        Layout(std::move(layout)) {}

  int LabelLength = 0;
  int DataColumn = 0;
  std::vector<std::string> Labels;  // in output order, as typed (no padding)
  /// How the download's tags stand, with its opening and end tags, for
  /// judging what the form's rules make of it.
  std::optional<TagLayout> Layout;
};

/// Surveys the download at `path` and returns the parameters it suggests, or
/// nothing, with a one-line reason in `why_not`, when the download allows no
/// suggestion (it fits no layout, no tag is in every citation, ...) or cannot
/// be read (the program's message). `path` "-" reads standard input to its end.
std::optional<SuggestedParameters> SuggestParameters(const std::string& path, std::string& why_not);

/// How the download is read by tag, as the survey finds it.
struct TagReadingPlan {
  TagLayout layout;                  ///< with its opening tag, and end tag where it has one
  std::vector<DefaultField> fields;  ///< the fields asked for first that the download has
  std::vector<std::string> labels;   ///< their tags, in order: what convert lists by default
  /// The records it writes: in the refer layout, from a tag line to a
  /// blank line, whichever tag opens them; else the citations.
  std::uint64_t records = 0;
  /// Tags that can hold more than one value in a record: found more than
  /// once in one, or read one value per line.
  std::vector<std::string> repeating;
};

/// Everything one reading of a download finds.
struct SurveyFindings {
  ByteFacts bytes;
  ShapeCounts shapes;                    ///< every line, by shape
  TagLayout layout;                      ///< kind kNone when none fits
  std::string no_layout;                 ///< why none fits
  std::uint64_t tagged_lines = 0;        ///< lines that begin with a tag of any width
  std::uint64_t label_lines = 0;         ///< lines with a tag of the layout's width
  std::uint64_t data_in_place = 0;       ///< label lines whose data begins at the data column
  std::uint64_t continuation_lines = 0;  ///< indented lines
  int continuation_indent = 0;           ///< their commonest indent, 0 when none
  std::uint64_t indent_lines = 0;        ///< continuation lines with that indent
  std::string opening_tag;
  std::uint64_t citations = 0;
  std::vector<TagRow> tags;          ///< in order of first appearance
  std::uint64_t untabled_lines = 0;  ///< label lines of tags past the table's size
  std::optional<SuggestedParameters> suggested;
  std::string no_suggestion;  ///< why there is none
  TrialOutcome trial;         ///< the suggestion tried on the first citations
  /// A wanted field that the citations tried hold but the suggestion
  /// leaves out, and how the lists tried that hold it fared.
  struct LeftOut {
    std::string field;              ///< "authors", ...
    std::vector<std::string> tags;  ///< its tags in the download
    std::size_t lists = 0;          ///< lists tried that hold it
    std::size_t best_right = 0;     ///< the citations the best of them gets right
    std::string short_of;           ///< why it is not suggested, if not for its score
    std::vector<std::string> best_labels;  ///< the best of them, as typed
    std::size_t best_score = 0;            ///< its score (TrialOutcome::wanted_whole)
    std::size_t best_field_whole = 0;      ///< the citations in which it has the field whole
  };
  std::vector<LeftOut> left_out;
  std::size_t lists_tried = 0;  ///< label lists the search tried
  /// The suggested labels that some citations lack: tag, citations that have it.
  std::vector<std::pair<std::string, std::uint64_t>> lacking;
  std::optional<TagReadingPlan> by_tag;  ///< nothing without a layout or an opening tag
};

/// Surveys the file at `path` ("-": standard input, read to its end).
SurveyFindings SurveyPath(const std::string& path);

/// Reads `download` once and finds what it holds.
SurveyFindings SurveyDownload(ByteSource& download);


/// How a large file is read: a first part that holds the sample, then the
/// rest in parts read side by side, each from a line start.
struct SurveyPlan {
  std::uint64_t parts_from = std::uint64_t{32} << 20;  ///< smaller files are read in one piece
  std::uint64_t first_part = std::uint64_t{8} << 20;   ///< bytes before the rest is cut up
  std::uint64_t min_part = std::uint64_t{16} << 20;
  std::size_t max_parts = 8;
  /// What the findings are for.
  enum class Purpose : std::uint8_t {
    kEverything,
    /// The reading by tag: the same findings, but no label list is tried
    /// or searched for, so nothing is suggested.
    kReadingByTag,
    /// Only the layout the reading by tag uses (its kind and columns, the
    /// opening tag and the end tag): the file is read only until the sample
    /// has decided them, which is where a reading of it all decides them
    /// too, so the counts cover that much. ER is the end tag unless it opens
    /// the records: it ends a record only where a record holds it, where a
    /// reading of it all makes it the end tag as well.
    kLayoutOnly,
  };
  Purpose purpose = Purpose::kEverything;
  /// No thread beside the caller's: the parts, the search and its trials in
  /// turn, with the same findings (for a caller that surveys many small
  /// downloads, a fuzz target).
  bool one_thread = false;
  /// The reader's buffer: smaller for a caller that surveys many small
  /// downloads (the later parts' readers take at most 64 KiB).
  std::size_t reader_buffer = LineScanner::kBuffer;
};

/// SurveyDownload, but tries `labels` (tags of the download, in output
/// order) instead of searching for the best list (with `plan`'s threads and
/// buffer; its purpose is everything).
SurveyFindings SurveyDownloadWithLabels(ByteSource& download,
                                        const std::vector<std::string>& labels,
                                        const SurveyPlan& plan = {});

/// SurveyDownload as `plan` asks (its purpose; one thread or more).
SurveyFindings SurveyDownload(ByteSource& download, const SurveyPlan& plan);

/// Surveys the file at `path` (the same findings as SurveyDownload).
SurveyFindings SurveyFile(const std::string& path, const SurveyPlan& plan = {});

/// The report a person reads, for the download named `name`.
std::string SurveyReport(const SurveyFindings& findings, const std::string& name);

/// The same facts as one JSON object (with a final newline).
std::string SurveyJson(const SurveyFindings& findings, const std::string& name);

}  // namespace citeweld
