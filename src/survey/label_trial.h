#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "survey/line_shape.h"
#include "survey/marked_sample.h"
#include "survey/survey_sample.h"
#include "survey/tag_tally.h"
#include "survey/trial_run.h"
#include "survey/trial_score.h"
#include "survey/wanted_fields.h"

namespace citeweld {

/// Tries label lists on the sample with the engine's own two passes and
/// finds the best one, on a marked copy of the sample (MarkedSample), so
/// that every field of every row can be traced to the lines it came from.
class LabelTrial {
 public:
  /// At most this many citations are tried.
  static constexpr std::size_t kMaxCitations = MarkedSample::kMaxCitations;
  /// Citations of the quick first round of the search.
  static constexpr std::size_t kScreenCitations = 40;

  LabelTrial(const SurveySample& sample, const Layout& layout, const TagTally& tally);

  std::size_t Citations() const { return marked_.citations; }
  /// Tags the trial knows: the tag table's first ones.
  std::size_t Tags() const { return marked_.tags.size(); }

  /// Tries `tags` (indexes into the tag table) on the first `citations`
  /// citations; with `explain`, fills in the warnings.
  TrialOutcome Try(const std::vector<int>& tags, std::size_t citations, bool explain) const;

  /// Tries the lists on the first `citations` citations, side by side.
  std::vector<TrialOutcome> TryAll(const std::vector<std::vector<int>>& lists,
                                   std::size_t citations) const;

  /// Searches label lists of 4 to 6 tags that every citation tried has
  /// (and that `allowed`, when given, allows by tag index), the opening tag
  /// first, in the order of the records; returns the best, or an outcome
  /// without tags and the reason in `why_not`. Uses nothing but the trial's
  /// own data, so it may run beside the reading of the rest of the file.
  TrialOutcome Search(std::string& why_not, const std::vector<bool>* allowed = nullptr) const;

  /// The labels of `tags`, as typed.
  std::vector<std::string> Labels(const std::vector<int>& tags) const;

  const MarkedSample& Marked() const { return marked_; }

 private:
  TrialOutcome TryWith(const std::vector<int>& tags, std::size_t citations, bool explain,
                       TrialBuffers& buffers) const;

  const Layout layout_;
  MarkedSample marked_;
  mutable TrialBuffers buffers_;  // for Try
};

/// Better outcome first: more citations right, more wanted fields, the more
/// wanted ones (title, then authors, source, year, DOI), fewer lines in
/// foreign fields, fewer rows of two citations, fewer labels.
bool Better(const TrialOutcome& a, const TrialOutcome& b);

}  // namespace citeweld
