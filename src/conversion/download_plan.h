#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fields/field_plan.h"
#include "survey/survey.h"
#include "tags/tag_layout.h"

namespace citeweld {

/// What a convert run was given for every download, as typed; what it
/// leaves out comes from each download's survey.
struct PlanRequest {
  std::optional<std::vector<std::string>> tags;    ///< -l: read by tag
  std::optional<std::vector<std::string>> fields;  ///< --fields; none: the default
  std::optional<int> label_length;
  std::optional<int> data_column;
  std::optional<std::string> opener;
  bool json = false;  ///< JSON Lines: the by-tag reading needs the tags that repeat
  bool ris = false;   ///< RIS: the default fields are those RIS writes
};

/// The form's parameters of a `--form-rules` run.
struct FormParameters {
  std::vector<std::string> labels;  ///< as given or suggested, not filled to the length
  int label_length = 0;
  int data_column = 0;
};

/// What `convert` does with one download: the layout it is read in, the
/// tags the reading lists and, for named fields, the plan that makes them;
/// for the form's rules, their parameters. Both convert paths read their
/// downloads in this layout (the judge reads the form's downloads in it).
struct DownloadPlan {
  TagLayout layout;
  std::vector<std::string> tags;    ///< listed by the reading by tag
  std::optional<FieldPlan> fields;  ///< none when reading by tag (-l)
  std::optional<FormParameters> form;  ///< the form's rules (--form-rules)
  /// Tags that may repeat (JSON Lines lists in the reading by tag).
  std::vector<std::string> repeating;
  bool surveyed = false;  ///< a survey gave what the request left out
  /// The options that came from the survey ("-w, -c, --opener").
  std::string from_survey;
  /// The survey's tags of each named field, by name (a layout of no known
  /// family); empty without a survey.
  std::vector<std::vector<std::string>> by_name;
  /// The command line the plan amounts to ("-w 4 -c 7 --opener PMID"), for
  /// the "using ..." line.
  std::string Using() const;
  /// The download read as other named fields (the duplicates' own).
  DownloadPlan For(const std::vector<const NamedField*>& fields, const std::string& name) const;
};

/// The named fields a request writes: those asked for, or the common
/// fields (for RIS, every field RIS writes), and for RIS the type too.
std::vector<const NamedField*> RequestedFields(const PlanRequest& request);

/// The plan of a `--form-rules` run: the parameters given, those left out
/// from `suggested` (the survey's; null when all are given), and the layout
/// the judge reads the download in: the survey's, or the one the parameters
/// give, its records beginning with the first label.
DownloadPlan PlanFormRules(const std::optional<std::vector<std::string>>& labels,
                           std::optional<int> label_length, std::optional<int> data_column,
                           const SuggestedParameters* suggested);

/// Surveys a download as `plan` asks; throws a Failure.
using SurveyOf = std::function<SurveyFindings(const SurveyPlan& plan)>;

/// Plans the download `name`, with a survey where the request leaves out
/// anything; nothing, with the reason in `why_not`, when the survey finds
/// no way to read it.
std::optional<DownloadPlan> PlanDownload(const PlanRequest& request, const std::string& name,
                                         const SurveyOf& survey, std::string& why_not);

}  // namespace citeweld
