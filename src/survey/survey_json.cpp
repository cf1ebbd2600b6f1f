// The findings of a survey as one JSON object, for scripts.
#include <string>

#include "survey/report_words.h"
#include "survey/survey.h"
#include "tags/formats.h"

namespace citeweld {
namespace {

using namespace report_words;

// Numbers go out as bare digits without quotes, so a script reads them as JSON numbers. The two
// overloads keep 64-bit counts and plain ints from being converted into each other.
std::string Number(std::uint64_t n) { return std::to_string(n); }
std::string Number(int n) { return std::to_string(n); }
// Four decimals, whatever the size of the counts: a share of 0.98768 is written 0.9877.
std::string Fraction(std::uint64_t part, std::uint64_t whole) {
  return Format("%.4f", Share(part, whole));
}
std::string Bool(bool b) { return b ? "true" : "false"; }

// The items must already be JSON, since they are joined as they stand: "1" and "2" give [1, 2]. No
// items give [].
std::string List(const std::vector<std::string>& items) {
  std::string list = "[";
  for (std::size_t i = 0; i < items.size(); ++i) list += (i ? ", " : "") + items[i];
  return list + "]";
}

// For raw text: each entry is quoted before List joins them. Entries that are already JSON objects
// go to List directly, or they would be quoted as strings.
std::string Strings(const std::vector<std::string>& texts) {
  std::vector<std::string> quoted;
  for (const std::string& text : texts) quoted.push_back(JsonString(text));
  return List(quoted);
}

// Adds keys to a JSON object, one a line.
class Object {
 public:
  // `value` must be finished JSON, while `key` is quoted here. The text starts as a lone brace, so
  // a size above 1 means that a key stands before this one and a comma is due. Keys appear in the
  // order of the calls, and a repeated key is not noticed.
  void Key(const char* key, const std::string& value) {
    text_ += text_.size() > 1 ? ",\n  " : "\n  ";
    text_ += JsonString(key) + ": " + value;
  }
  std::string Close() const { return text_ + "\n}\n"; }

 private:
  std::string text_ = "{";
};

void AddBytes(Object& o, const SurveyFindings& f, const std::string& name) {
  const ByteFacts& b = f.bytes;
  o.Key("download", JsonString(name));
  o.Key("size", Number(b.size));
  o.Key("lines", Number(b.lines));
  // A nested object on one line, built by hand; its keys are fixed words that need no escaping.
  o.Key("line_ends", "{\"crlf\": " + Number(b.crlf) + ", \"lf\": " + Number(b.lf) +
                         ", \"cr\": " + Number(b.cr) + ", \"none\": " + Number(b.unended) + "}");
  o.Key("bom", Bool(b.bom));
  o.Key("later_byte_order_marks", Number(b.byte_order_marks));
  o.Key("utf8", Bool(b.utf8));
  // The nested choice knows two byte orders: whatever is neither kNone nor kLittleEndian is
  // written as "BE".
  o.Key("utf16", b.utf16 == Utf16::kNone ? "null"
                 : JsonString(b.utf16 == Utf16::kLittleEndian ? "LE" : "BE"));
  o.Key("utf16_replaced", Number(b.utf16_replaced));
  o.Key("nul_bytes", Number(b.nul_bytes));
  // The offset is written only when the flag is set, so an offset of 0 cannot be taken for "no
  // Ctrl-Z".
  o.Key("ctrl_z", b.ctrl_z ? Number(b.ctrl_z_offset) : "null");
  o.Key("longest_line", Number(b.longest_line));
  o.Key("blank_lines", Number(f.shapes.Blank()));
}

// Writes the same keys whether or not a layout was found, with null for what has no meaning
// without one. Exactly one of layout and no_layout is null.
void AddLayout(Object& o, const SurveyFindings& f) {
  const bool found = f.layout.Found();
  const TagLayout::Kind kind = f.layout.kind;
  o.Key("layout", found ? JsonString(kind == TagLayout::Kind::kDash    ? "dash"
                                     : kind == TagLayout::Kind::kRefer ? "refer"
                                                                       : "blank")
                        : "null");
  o.Key("no_layout", found ? "null" : JsonString(f.no_layout));
  o.Key("label_length", found ? Number(f.layout.label_length) : "null");
  // The shares have different wholes. With 200 tagged lines, 190 of them label lines and 171 of
  // those with data in place, this one is 190 of 200 and the data column's is 171 of 190.
  o.Key("label_length_share", found ? Fraction(f.label_lines, f.tagged_lines) : "null");
  o.Key("data_column", found ? Number(f.layout.data_column) : "null");
  o.Key("data_column_share", found ? Fraction(f.data_in_place, f.label_lines) : "null");
  // A layout can be found without any indent; both indent keys are then null, though
  // continuation_lines is still written as a count.
  const bool indent = found && f.continuation_indent > 0;
  o.Key("continuation_indent", indent ? Number(f.continuation_indent) : "null");
  o.Key("continuation_indent_share",
        indent ? Fraction(f.indent_lines, f.continuation_lines) : "null");
  o.Key("label_lines", Number(f.label_lines));
  o.Key("continuation_lines", Number(f.continuation_lines));
  o.Key("opening_tag", found && !f.opening_tag.empty() ? JsonString(f.opening_tag) : "null");
  o.Key("citations", Number(f.citations));
}

// Rows are indented by four blanks to stand under the two of a top-level key. An empty table
// closes on the same line, as [].
std::string Tags(const SurveyFindings& f) {
  std::string tags = "[";
  for (std::size_t i = 0; i < f.tags.size(); ++i) {
    const TagRow& t = f.tags[i];
    tags += i == 0 ? "\n    " : ",\n    ";
    tags += "{\"tag\": " + JsonString(t.tag) + ", \"lines\": " + Number(t.lines) +
            ", \"citations\": " + Number(t.citations) +
            ", \"continuation_lines\": " + Number(t.continuation_lines) +
            ", \"max_repeats\": " + Number(t.max_repeats) + "}";
  }
  return tags + (f.tags.empty() ? "]" : "\n  ]");
}

// Dereferences f.suggested, so the caller must check it first, as SurveyJson does.
std::string Suggested(const SurveyFindings& f) {
  const SuggestedParameters& s = *f.suggested;
  std::vector<std::string> left_out;
  for (const SurveyFindings::LeftOut& l : f.left_out) {
    left_out.push_back("{\"field\": " + JsonString(l.field) + ", \"tags\": " + Strings(l.tags) +
                       ", \"lists_tried\": " + Number(l.lists) +
                       ", \"best_right\": " + Number(l.best_right) +
                       ", \"short_of\": " + JsonString(l.short_of) +
                       ", \"best_labels\": " + Strings(l.best_labels) +
                       ", \"best_score\": " + Number(l.best_score) +
                       ", \"best_field_whole\": " + Number(l.best_field_whole) + "}");
  }
  // The score field by field: the citations with a value, and with it whole.
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < f.trial.field_held.size(); ++i) {
    // Fields that no citation holds are skipped, so a reader must go by the name in each entry and
    // not by its position.
    if (f.trial.field_held[i] == 0) continue;
    fields.push_back("{\"field\": " + JsonString(kWantedFieldNames[i]) +
                     ", \"held\": " + Number(f.trial.field_held[i]) +
                     ", \"whole\": " + Number(f.trial.field_whole[i]) + "}");
  }
  std::vector<std::string> lacking;
  // The number is of the citations that do have the tag, not of those that lack it.
  for (const auto& [tag, with] : f.lacking) {
    lacking.push_back("{\"tag\": " + JsonString(tag) + ", \"citations\": " + Number(with) + "}");
  }
  return "{\"label_length\": " + Number(s.LabelLength) +
         ", \"data_column\": " + Number(s.DataColumn) + ", \"labels\": " + Strings(s.Labels) +
         ", \"citations_tried\": " + Number(f.trial.citations) +
         ", \"citations_right\": " + Number(f.trial.right) +
         ", \"score\": " + Number(f.trial.wanted_whole) + ", \"fields\": " + List(fields) +
         ", \"warnings\": " + Strings(f.trial.warnings) + ", \"left_out\": " + List(left_out) +
         ", \"lacking\": " + List(lacking) + ", \"lists_tried\": " + Number(f.lists_tried) + "}";
}

// Each named field and the tags that fill it.
std::string Fields(const TagReadingPlan& plan) {
  // A field without tags stays in the object with an empty list.
  std::string fields = "{";
  for (std::size_t i = 0; i < plan.fields.size(); ++i) {
    fields += (i ? ", " : "") + JsonString(plan.fields[i].name) + ": " + Strings(plan.fields[i].tags);
  }
  return fields + "}";
}

std::string SuggestedByTag(const TagReadingPlan& plan) {
  const TagLayout& l = plan.layout;
  return "{\"opening_tag\": " + JsonString(l.opening_tag) +
         ", \"end_tag\": " + (l.end_tag.empty() ? "null" : JsonString(l.end_tag)) +
         ", \"records\": " + Number(plan.records) +
         ", \"labels\": " + Strings(plan.labels) + "}";
}

}  // namespace

std::string SurveyJson(const SurveyFindings& f, const std::string& name) {
  Object o;
  AddBytes(o, f, name);
  AddLayout(o, f);
  o.Key("tags", Tags(f));
  o.Key("suggested", f.suggested ? Suggested(f) : "null");
  // Three cases: null beside a suggestion; with a layout but no suggestion, the reason for that;
  // without a layout, the reason none fits.
  o.Key("no_suggestion", f.suggested ? "null"
                                     : JsonString(f.layout.Found() ? f.no_suggestion : f.no_layout));
  // The data column means something only in a found layout, but the UTF-16 caution applies either
  // way. The "; " goes in only when both are there.
  std::string caution = f.layout.Found() ? FormCaution(f.layout.data_column) : "";
  const std::string utf16 = Utf16Caution(f.bytes.utf16);
  if (!utf16.empty()) caution += (caution.empty() ? "" : "; ") + utf16;
  o.Key("form_caution", caution.empty() ? "null" : JsonString(caution));
  o.Key("suggested_by_tag", f.by_tag ? SuggestedByTag(*f.by_tag) : "null");
  // A reading by tag may have no known format, so the pointer is tested before its name is read.
  o.Key("format", f.by_tag && f.by_tag->layout.format
                      ? JsonString(std::string(f.by_tag->layout.format->name))
                      : "null");
  o.Key("fields", f.by_tag ? Fields(*f.by_tag) : "null");
  return o.Close();
}

}  // namespace citeweld
