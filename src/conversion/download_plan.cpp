/*
 * Turns the options of a convert run, with what a survey of one download finds, into the
 * DownloadPlan that its readings follow. PlanDownload takes the layout from the options when they
 * give it whole, else from the survey with the given options laid over it, and then settles which
 * tags to list. PlanFormRules fills in the form's own parameters from suggestions passed to it and
 * calls no survey. A finished plan can be turned to other named fields with For, and put back into
 * command-line words with Using.
 */
#include "conversion/download_plan.h"

#include <algorithm>

#include "files/message_words.h"
#include "tags/formats.h"

namespace citeweld {
namespace {

// A layout given whole needs no survey.
bool NeedsSurvey(const PlanRequest& request) {
  // Tags or fields asked for do not count: `-l` without the other options still leaves a layout to
  // be found.
  return !request.label_length || !request.data_column || !request.opener;
}

// The fields that RIS writes, in the order of the field table.
bool RisWrites(std::string_view name) {
  static constexpr std::string_view kRis[] = {"id",     "title",    "authors", "year",
                                              "source", "volume",   "issue",   "pages",
                                              "doi",    "abstract", "keywords", "type",
                                              "issn",   "publisher", "url"};
  return std::find(std::begin(kRis), std::end(kRis), name) != std::end(kRis);
}

}  // namespace

std::vector<const NamedField*> RequestedFields(const PlanRequest& request) {
  std::vector<const NamedField*> fields;
  if (request.fields) {
    // The order given is kept, and so are repeats.
    for (const std::string& name : *request.fields) fields.push_back(FindNamedField(name));
  } else if (request.ris) {
    for (const NamedField& field : NamedFields()) {
      if (RisWrites(field.name)) fields.push_back(&field);
    }
  } else {
    for (const NamedField& field : CommonFields()) fields.push_back(&field);
  }
  // The RIS default already picks "type" from the table, so this matters for fields asked for by
  // name: title,year becomes title,year,type.
  if (request.ris && std::find_if(fields.begin(), fields.end(), [](const NamedField* f) {
                       return f->name == "type";
                     }) == fields.end()) {
    fields.push_back(FindNamedField("type"));  // for TY
  }
  return fields;
}

std::string DownloadPlan::Using() const {
  if (form) {
    return "-w " + std::to_string(form->label_length) + " -c " + std::to_string(form->data_column) +
           " -l " + Joined(form->labels, ",");
  }
  std::string text = "-w " + std::to_string(layout.label_length) + " -c " +
                     std::to_string(layout.data_column);
  if (!layout.opening_tag.empty() && !layout.RecordsByBlankLines()) {
    text += " --opener " + layout.opening_tag;
  }
  // With named fields the tags follow from the fields and were not typed, so they are left out.
  if (!fields) text += " -l " + Joined(tags, ",");
  return text;
}

DownloadPlan PlanFormRules(const std::optional<std::vector<std::string>>& labels,
                           std::optional<int> label_length, std::optional<int> data_column,
                           const SuggestedParameters* suggested) {
  DownloadPlan plan;
  FormParameters& form = plan.form.emplace();
  // Each value left out is read through `suggested`, so it may be null only when all three are
  // given.
  form.labels = labels ? *labels : suggested->Labels;
  form.label_length = label_length ? *label_length : suggested->LabelLength;
  form.data_column = data_column ? *data_column : suggested->DataColumn;
  plan.surveyed = suggested != nullptr;
  if (suggested != nullptr && suggested->Layout) {
    plan.layout = *suggested->Layout;
  } else {
    // Also reached when there are suggestions without a layout; front() needs at least one label.
    plan.layout = LayoutFromColumns(form.label_length, form.data_column, form.labels.front());
  }
  const auto note = [&plan](bool given, const char* option) {
    // Names only the options left out: with just `-c` given, the text becomes "-w, -l".
    if (!given) plan.from_survey += std::string(plan.from_survey.empty() ? "" : ", ") + option;
  };
  note(label_length.has_value(), "-w");
  note(data_column.has_value(), "-c");
  note(labels.has_value(), "-l");
  return plan;
}

DownloadPlan DownloadPlan::For(const std::vector<const NamedField*>& named,
                               const std::string& name) const {
  // The copy keeps the layout and the survey's findings; only the field plan and the tags it needs
  // are replaced, so both readings of a download split it into the same records.
  DownloadPlan plan = *this;
  plan.fields = MakeFieldPlan(layout, named, name, surveyed ? &by_name : nullptr);
  plan.tags = plan.fields->tags;
  return plan;
}

std::optional<DownloadPlan> PlanDownload(const PlanRequest& request, const std::string& name,
                                         const SurveyOf& survey, std::string& why_not) {
  DownloadPlan plan;
  std::optional<TagReadingPlan> surveyed;
  // Here the survey is not called, so `surveyed` stays false and `repeating` empty.
  if (!NeedsSurvey(request)) {
    plan.layout = LayoutFromColumns(*request.label_length, *request.data_column, *request.opener);
  } else {
    // No label list is tried for the reading by tag. With the tags listed,
    // CSV needs only the layout; JSON Lines also the tags that repeat.
    SurveyPlan asked;
    asked.purpose = request.tags && !request.json ? SurveyPlan::Purpose::kLayoutOnly
                                                  : SurveyPlan::Purpose::kReadingByTag;
    SurveyFindings found = survey(asked);
    if (!found.by_tag) {
      why_not = !found.layout.Found() ? "no layout fits: " + found.no_layout
                                      : "no tag begins its records";
      return std::nullopt;
    }
    surveyed = std::move(found.by_tag);
    plan.surveyed = true;
    plan.layout = surveyed->layout;
    plan.repeating = surveyed->repeating;
    const auto note = [&plan](bool given, const char* option) {
      if (!given) plan.from_survey += std::string(plan.from_survey.empty() ? "" : ", ") + option;
    };
    note(request.label_length.has_value(), "-w");
    note(request.data_column.has_value(), "-c");
    note(request.opener.has_value(), "--opener");
    // What was given overrides the survey's; the family and its end tag stay.
    if (request.label_length) plan.layout.label_length = *request.label_length;
    if (request.data_column) plan.layout.data_column = *request.data_column;
    if (request.opener) {
      plan.layout.opening_tag = *request.opener;
      // One tag cannot both begin and end a record, so the opener given wins over the survey's end
      // tag.
      if (plan.layout.end_tag == *request.opener) plan.layout.end_tag.clear();
    }
  }
  // `fields` stays empty, which is how Using and the run tell a reading by tag from one by named
  // fields.
  if (request.tags) {
    plan.tags = *request.tags;
    return plan;
  }
  if (surveyed) {
    // Filled before the field plan is made, which reads it, and kept in the plan so that For can
    // use it again.
    for (const DefaultField& field : surveyed->fields) plan.by_name.push_back(field.tags);
  }
  plan.fields = MakeFieldPlan(plan.layout, RequestedFields(request), name,
                              surveyed ? &plan.by_name : nullptr);
  plan.tags = plan.fields->tags;
  return plan;
}

}  // namespace citeweld
