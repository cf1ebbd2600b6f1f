/*
 * Builds a record of named fields out of a record of tags. Map first sorts the record's value
 * indexes by tag into by_tag_, then walks the plan's fields, and each one picks its sources and
 * appends text to out_. The helpers read by_tag_, so they mean something only after Map has filled
 * it for the same record. What Map returns is the mapper's own out_, overwritten by the next call.
 */
#include "fields/field_mapper.h"

#include "fields/field_values.h"

namespace citeweld {
namespace {

constexpr std::string_view kDoiMark = "[doi]";

bool EndsWithMark(std::string_view text) {
  // Without this check the subtraction below would wrap around for a text shorter than the mark.
  if (text.size() < kDoiMark.size()) return false;
  std::string_view end = text.substr(text.size() - kDoiMark.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    // The text alone is folded, so "[DOI]" matches too, but kDoiMark itself has to stay in lower
    // case.
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] + 32) : end[i];
    if (c != kDoiMark[i]) return false;
  }
  return true;
}

}  // namespace

// by_tag_ gets one list per tag of the plan. It is sized through plan_, which is declared before
// it and so is initialised first.
FieldMapper::FieldMapper(FieldPlan plan, std::uint64_t first_record)
    : plan_(std::make_shared<const FieldPlan>(std::move(plan))),
      next_record_(first_record),
      by_tag_(plan_->tags.size()) {}

std::unique_ptr<RecordMapper> FieldMapper::Clone() const {
  // The copy shares the constant plan but has its own lists and output record; its numbering goes
  // on from the current next_record_.
  auto copy = std::make_unique<FieldMapper>(*this);
  return copy;
}

const FieldPlan::Source* FieldMapper::FirstWithValue(const FieldPlan::Field& field,
                                                     const TaggedRecord& record) const {
  // Sources are tried in plan order, best first. A marked source counts only if one of its values
  // ends with the mark.
  for (const FieldPlan::Source& source : field.sources) {
    for (const std::uint32_t v : ValuesOf(source.tag)) {
      if (!source.marked || EndsWithMark(record.Text(record.values[v]))) return &source;
    }
    if (source.end_tag >= 0 && !source.short_form_fallback && !ValuesOf(source.end_tag).empty()) {
      return &source;  // a page range with only its end
    }
    if (source.short_form_fallback && !ValuesOf(source.end_tag).empty()) return &source;
  }
  return nullptr;
}

void FieldMapper::Add(std::uint32_t field, std::string_view text) {
  if (text.empty()) return;
  // Pushed before the text is appended, while the size of out_.text is still the offset where this
  // value starts.
  out_.values.push_back({field, out_.text.size(), text.size()});
  out_.text.append(text);
}

void FieldMapper::AddValues(std::uint32_t field, const TaggedRecord& record, int tag) {
  for (const std::uint32_t v : ValuesOf(tag)) Add(field, record.Text(record.values[v]));
}

// One author per full name, its short form where the full one is missing:
// each short form that follows a full name is that name's.
void FieldMapper::AddAuthors(std::uint32_t field, const TaggedRecord& record,
                             const FieldPlan::Source& source) {
  // Both lists hold positions in record.values, so comparing them gives file order. With full
  // names at 0 and 2 and short forms at 1, 3 and 4, the names written are 0, 2 and 4: 1 and 3
  // belong to the full name before them.
  const auto& full = ValuesOf(source.tag);
  const auto& brief = ValuesOf(source.end_tag);
  std::size_t f = 0, b = 0;
  bool after_full = false;
  while (f < full.size() || b < brief.size()) {
    if (b == brief.size() || (f < full.size() && full[f] < brief[b])) {
      Add(field, record.Text(record.values[full[f++]]));
      after_full = true;
    } else {
      if (!after_full) Add(field, record.Text(record.values[brief[b]]));
      ++b;
      after_full = false;
    }
  }
}

bool FieldMapper::AddRead(std::uint32_t field, const TaggedRecord& record,
                          const FieldPlan::Field& plan) {
  const FieldPlan::Source* source = FirstWithValue(plan, record);
  // A field with no value at all is not an unread one, so it is not counted.
  if (source == nullptr) return true;
  const auto text_of = [&](int tag) -> std::string_view {
    if (tag < 0 || ValuesOf(tag).empty()) return {};
    return record.Text(record.values[ValuesOf(tag).front()]);
  };
  switch (plan.named->reading) {
    case FieldReading::kYear:
      // Each value gets its turn until one holds a year, unlike a DOI, where the first value that
      // qualifies decides.
      for (const std::uint32_t v : ValuesOf(source->tag)) {
        if (const auto year = FindYear(record.Text(record.values[v]))) {
          Add(field, *year);
          return true;
        }
      }
      return false;
    case FieldReading::kPages: {
      // The first start and the first end are joined before reading: "201" and "9" become "201-9",
      // which ReadPages writes as "201-209".
      const Pages pages = ReadPages(source->end_tag >= 0
                                        ? PageRange(text_of(source->tag), text_of(source->end_tag))
                                        : std::string(text_of(source->tag)));
      // Added even when unread, so the output keeps the pages as written while the caller counts
      // them.
      Add(field, pages.text);
      return pages.read;
    }
    case FieldReading::kDoi:
      for (const std::uint32_t v : ValuesOf(source->tag)) {
        const std::string_view text = record.Text(record.values[v]);
        if (source->marked && !EndsWithMark(text)) continue;
        if (const auto doi = FindDoi(text)) {
          Add(field, *doi);
          return true;
        }
        return false;  // the first value holds no DOI
      }
      return false;
    default:
      return true;
  }
}

const TaggedRecord* FieldMapper::Map(const TaggedRecord& record, std::uint64_t row,
                                     WrittenCounts& counts) {
  // Emptied one by one rather than rebuilt, so the lists keep their memory from record to record.
  // The field numbers of the incoming values must be indexes into the plan's tags.
  for (auto& values : by_tag_) values.clear();
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    by_tag_[record.values[i].field].push_back(static_cast<std::uint32_t>(i));
  }
  out_.text.clear();
  out_.values.clear();
  out_.first_line = record.first_line;
  out_.offset = record.offset;
  out_.closed = record.closed;
  const FieldPlan& plan = *plan_;
  for (std::uint32_t f = 0; f < plan.fields.size(); ++f) {
    const FieldPlan::Field& field = plan.fields[f];
    switch (field.named->reading) {
      case FieldReading::kWhere:
        if (field.named->name == "format") Add(f, plan.format);
        if (field.named->name == "download") Add(f, plan.download);
        if (field.named->name == "record") Add(f, std::to_string(next_record_));
        break;
      case FieldReading::kEvery:
        // Takes the values of all sources, where kText stops at the first source that has one.
        for (const FieldPlan::Source& source : field.sources) AddValues(f, record, source.tag);
        break;
      case FieldReading::kText:
        if (const FieldPlan::Source* source = FirstWithValue(field, record)) {
          if (source->short_form_fallback) {
            AddAuthors(f, record, *source);
          } else {
            AddValues(f, record, source->tag);
          }
        }
        break;
      case FieldReading::kYear:
      case FieldReading::kPages:
      case FieldReading::kDoi:
        if (!AddRead(f, record, field)) counts.Unread(f, row);
        break;
    }
  }
  // Goes up for each record mapped, even one that yields no values, so the numbers follow the
  // download's records.
  ++next_record_;
  return &out_;
}

}  // namespace citeweld
