/*
 * Works out, once per download, which tags feed each named field. MakeFieldPlan takes the sources
 * from the layout's family, from the survey's findings or from the field's names, in that order of
 * preference. All of them pass through one step that turns tags into indexes of a shared list, so
 * a tag used by several fields is listed once.
 */
#include "fields/field_plan.h"

#include <algorithm>

namespace citeweld {
namespace {

// Finds the tag or adds it at the end, so indexes given out earlier stay good. An empty tag gives
// -1, the sign for no end tag.
int TagIndex(std::vector<std::string>& tags, std::string_view tag) {
  if (tag.empty()) return -1;
  const auto it = std::find(tags.begin(), tags.end(), tag);
  if (it != tags.end()) return static_cast<int>(it - tags.begin());
  tags.emplace_back(tag);
  return static_cast<int>(tags.size() - 1);
}

std::size_t TableIndex(const NamedField* field) {
  // Pointer subtraction: the field must point into the NamedFields() table itself, not to a copy.
  return static_cast<std::size_t>(field - NamedFields().data());
}

}  // namespace

std::string FieldPlan::SourceNames(std::size_t field) const {
  std::string names;
  for (const Source& source : fields[field].sources) {
    if (!names.empty()) names += ", then ";
    names += tags[static_cast<std::size_t>(source.tag)];
    if (source.end_tag >= 0) {
      names += (source.short_form_fallback ? "/" : "+") + tags[static_cast<std::size_t>(source.end_tag)];
    }
    if (source.marked) names += " [doi]";
  }
  return names;
}

FieldPlan MakeFieldPlan(const TagLayout& layout, const std::vector<const NamedField*>& fields,
                        const std::string& download,
                        const std::vector<std::vector<std::string>>* by_name) {
  FieldPlan plan;
  plan.format = layout.format != nullptr ? std::string(layout.format->name) : "other";
  plan.download = download;
  for (const NamedField* named : fields) {
    FieldPlan::Field field{named, {}};
    const auto add = [&](const FieldSource& s) {
      FieldPlan::Source source;
      source.tag = TagIndex(plan.tags, s.tag);
      source.end_tag = TagIndex(plan.tags, s.end_tag);
      source.marked = !s.mark.empty();
      source.short_form_fallback = s.short_form_fallback;
      field.sources.push_back(source);
    };
    if (named->reading == FieldReading::kWhere) {
      // Not read from tags.
    } else if (layout.format != nullptr) {
      ForEachSource(named->sources[static_cast<std::size_t>(layout.format->family)], add);
    } else if (by_name != nullptr) {
      const std::size_t at = TableIndex(named);
      const std::vector<std::string> none;
      // A list shorter than the table counts as nothing found, and the field then has no sources.
      const std::vector<std::string>& found = at < by_name->size() ? (*by_name)[at] : none;
      if (!found.empty()) {
        FieldSource s;
        s.tag = found[0];
        // A second tag is a range's end for pages only; for other fields it is passed over.
        if (named->reading == FieldReading::kPages && found.size() > 1) s.end_tag = found[1];
        add(s);
      }
    } else {
      ForEachSource(named->by_name, add);
    }
    // Fields without sources are kept too, so positions match the fields asked for.
    plan.fields.push_back(std::move(field));
  }
  return plan;
}

}  // namespace citeweld
