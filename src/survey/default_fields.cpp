/*
 * Matches the table of named fields against the tags tallied in a download, and a single tag
 * against the fields the survey wants. Both directions take a field's tags from SourcesOf, so they
 * agree on what a tag means under a layout. Nothing is kept between calls.
 */
#include "survey/default_fields.h"

#include <algorithm>
#include <string_view>

#include "survey/wanted_fields.h"

namespace citeweld {
namespace {

// True when the download has `tag` with text in some line.
bool Has(const std::vector<TagRow>& rows, std::string_view tag) {
  return std::any_of(rows.begin(), rows.end(), [&](const TagRow& row) {
    return row.tag == tag && row.lines_with_text > 0;
  });
}

// The field's tags in this layout: its family's, or those it may have by name.
std::string_view SourcesOf(const NamedField& field, const TagLayout& layout) {
  if (layout.format == nullptr) return field.by_name;
  // The family's value is the index here, so its numbering must match the order of `sources`.
  return field.sources[static_cast<std::size_t>(layout.format->family)];
}

// A repeated tag keeps its first, better place.
void AddOnce(std::vector<std::string>& tags, std::string_view tag) {
  if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.emplace_back(tag);
}

// The survey's words name the fields as a person writes them ("DOI").
bool SameName(std::string_view a, std::string_view b) {
  // Lengths must match too; 'D' (68) plus 32 equals 'd' (100).
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

}  // namespace

std::vector<DefaultField> DefaultFields(const TagLayout& layout, const std::vector<TagRow>& tags) {
  std::vector<DefaultField> fields;
  for (const NamedField& field : NamedFields()) {
    if (field.reading == FieldReading::kWhere) continue;
    DefaultField found{std::string(field.name), {}};
    const bool by_name = layout.format == nullptr;
    ForEachSource(SourcesOf(field, layout), [&](const FieldSource& source) {
      // Leaves only the lambda, so later sources must be turned away here as well.
      if (by_name && !found.tags.empty()) return;  // the first the download has
      const bool start = Has(tags, source.tag);
      const bool end = !source.end_tag.empty() && Has(tags, source.end_tag);
      if (by_name && !start) return;
      if (start) AddOnce(found.tags, source.tag);
      // By name, the end tag follows its start even without text of its own; in a known family
      // either can stand alone.
      if (end || (by_name && !source.end_tag.empty())) AddOnce(found.tags, source.end_tag);
    });
    // A field without tags is still listed, empty.
    fields.push_back(std::move(found));
  }
  return fields;
}

int WantedFieldIn(std::string_view tag, const TagLayout& layout) {
  for (const NamedField& field : NamedFields()) {
    const auto wanted = std::find_if(std::begin(kWantedFieldNames), std::end(kWantedFieldNames),
                                     [&](std::string_view name) { return SameName(name, field.name); });
    if (wanted == std::end(kWantedFieldNames)) continue;
    bool holds = false;
    ForEachSource(SourcesOf(field, layout), [&](const FieldSource& source) {
      holds = holds || source.tag == tag || source.end_tag == tag;
    });
    // The position among the wanted names, not in the field table.
    if (holds) return static_cast<int>(wanted - std::begin(kWantedFieldNames));
  }
  return -1;
}

}  // namespace citeweld
