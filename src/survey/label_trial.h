#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "tags/tag_layout.h"
#include "judge/truth.h"
#include "survey/line_shape.h"
#include "survey/marked_sample.h"
#include "survey/survey_sample.h"
#include "survey/tag_tally.h"
#include "survey/wanted_fields.h"

namespace citeweld {

/// What trying one label list on the sample gave: the judge's figures.
struct TrialOutcome {
  std::vector<int> tags;              ///< indexes into the tag table, in output order
  std::size_t citations = 0;          ///< records judged: the citations tried
  std::size_t rows = 0;               ///< rows the passes wrote
  std::size_t right = 0;              ///< records with a row of their own, every field whole
  /// The score: (record, wanted field) pairs whole, a field counted once
  /// however many of its tags are listed.
  std::size_t wanted_whole = 0;
  std::array<std::size_t, kWantedFields> field_whole{};  ///< per wanted field, the records
  /// With `explain`: per wanted field, the records that have a value of it.
  std::array<std::size_t, kWantedFields> field_held{};
  std::size_t wanted = 0;             ///< wanted fields (title, authors, source, year, DOI) listed
  unsigned wanted_mask = 0;           ///< which: the title the highest bit, the DOI the lowest
  std::size_t merged_rows = 0;        ///< records that ran into the row before
  std::size_t faults = 0;             ///< fields not whole, over every record and label
  std::size_t foreign_lines = 0;      ///< lines in a field not their own
  std::vector<std::string> warnings;  ///< the judge's findings, when explained
};

/// What the search for the form's labels found.
struct SearchResult {
  TrialOutcome best;            ///< the list suggested, tried on every citation; no tags: none
  std::size_t lists_tried = 0;  ///< lists tried on the first citations or on all
  /// A wanted field that the download has but the list leaves out, and how
  /// the lists tried that hold it fared: the best of them, tried on every
  /// citation.
  struct LeftOut {
    int field = 0;                 ///< as WantedFieldIn gives it
    std::vector<std::string> tags;  ///< its tags in the download
    std::size_t lists = 0;          ///< lists tried that hold it
    TrialOutcome best;              ///< the best of them; no tags when none was tried
  };
  std::vector<LeftOut> left_out;
};

/// Tries label lists on the sample with the engine's own two passes, on a
/// copy of the sample with its data replaced by line markers
/// (MarkedSample), and judges every row against the reading by tag of the
/// same copy; finds the best list.
class LabelTrial {
 public:
  /// At most this many citations are tried.
  static constexpr std::size_t kMaxCitations = MarkedSample::kMaxCitations;
  /// Citations of the quick first round of the search.
  static constexpr std::size_t kScreenCitations = 40;

  LabelTrial(const SurveySample& sample, const TagLayout& layout, const TagTally& tally);
  LabelTrial(const LabelTrial&) = delete;
  LabelTrial& operator=(const LabelTrial&) = delete;

  std::size_t Citations() const { return marked_.citations; }
  /// Tags the trial knows: the tag table's first ones.
  std::size_t Tags() const { return marked_.tags.size(); }

  /// Tries `tags` (indexes into the tag table) on the first `citations`
  /// citations; with `explain`, fills in the warnings.
  TrialOutcome Try(const std::vector<int>& tags, std::size_t citations, bool explain) const;

  /// Tries the lists of TryAll() on this thread alone, not side by side:
  /// the same outcomes.
  void OnThisThreadOnly() { one_thread_ = true; }

  /// Tries the lists on the first `citations` citations, side by side.
  std::vector<TrialOutcome> TryAll(const std::vector<std::vector<int>>& lists,
                                   std::size_t citations, bool explain = false) const;

  /// Searches label lists of up to 12 tags that the citations tried hold,
  /// the opening tag first, in the order of the records; returns the best,
  /// or one without tags and the reason in `why_not`, with what the lists
  /// tried say of the wanted fields it leaves out. Uses nothing but the
  /// trial's own data, so it may run beside the reading of the file.
  SearchResult Search(std::string& why_not) const;

  /// The wanted field a tag holds in this download's layout, or -1.
  int Wanted(int tag) const { return field_of_tag_[static_cast<std::size_t>(tag)]; }

  /// The tag that closes the records, or empty.
  const std::string& EndTag() const { return tag_layout_.end_tag; }

  /// The labels of `tags`, as typed.
  std::vector<std::string> Labels(const std::vector<int>& tags) const;

  const MarkedSample& Marked() const { return marked_; }

 private:
  TrialOutcome TryWith(const std::vector<int>& tags, std::size_t citations, bool explain,
                       std::string& work) const;
  void NoteRecords();

  const TagLayout layout_;
  const TagLayout tag_layout_;
  MarkedSample marked_;
  StoredTruth truth_;          // the marked copy read by tag, every tag listed in table order
  // Per number of citations tried: the records of the reading by tag that
  // end before the text handed to the passes does (in the refer layout
  // records need not begin at an opening line).
  std::vector<std::size_t> records_within_;
  std::vector<unsigned> fields_in_record_;  // per record: its wanted fields with a value
  std::vector<int> field_of_tag_;           // per tag: Wanted()
  mutable std::string work_;   // the work file's memory, for Try
  bool one_thread_ = false;    // no thread helps with the trials
};

/// Better outcome first: a higher score (more wanted fields whole, record
/// by record); then a list that holds a wanted field before one that holds
/// none; then fewer rows with a fault (more citations right); then fewer
/// labels; then the more wanted fields (title, then authors, source, year,
/// DOI).
bool Better(const TrialOutcome& a, const TrialOutcome& b);

/// Why `worse` ranks below `best` though it scores as high, in words
/// ("needs more labels", "leaves out the authors", or a tie broken by the
/// tags' order); empty when it scores lower.
std::string ShortOf(const TrialOutcome& worse, const TrialOutcome& best);

}  // namespace citeweld
