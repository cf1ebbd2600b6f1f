/*
 * Turns the arguments after "convert" into a ConvertOptions, or into one OptionRefusal naming the
 * option at fault. ParseConvertOptions looks for --form-rules first, since the readers of labels
 * and widths depend on it, then has Apply store the values one by one, and last has TakeOperands
 * assign the file names and compare options with each other. The first refusal ends the work. The
 * readers store a value only once it has passed their checks. CheckParameters sends values already
 * held as numbers and lists through the same readers, so a surveyed value meets the limits of a
 * typed one.
 */
#include "cli/convert_options.h"

#include <algorithm>
#include <string_view>

#include "tags/tag_layout.h"
#include "engine/pass_settings.h"
#include "files/file_names.h"
#include "tags/field_table.h"

namespace citeweld {
namespace {

// Both spellings of the three options that CheckParameters can also refuse. It has no OptionEntry
// at hand to take a name from, so the readers use these for typed and surveyed values alike.
constexpr const char* kLabelsName = "-l/--labels";
constexpr const char* kLengthName = "-w/--label-length";
constexpr const char* kColumnName = "-c/--data-column";

// An operand in a message: in double quotes, or as PrintedName gives a name
// with control characters.
std::string Quoted(const std::string& operand) {
  const std::string printed = PrintedName(operand);
  return printed != operand ? printed : "\"" + operand + "\"";
}

std::string NotATag(const std::string& text) {
  return Quoted(text) +
         " is not a tag: a capital letter and capitals or digits, or % and one character";
}

OptionRefusal Refusal(std::string option, std::string message) {
  return OptionRefusal{std::move(option), std::move(message)};
}

// A number of at most three digits, nothing else.
std::optional<int> SmallNumber(std::string_view text) {
  // Three digits keep the value at 999 or less, so the sum below cannot overflow. Leading zeros
  // pass, "012" being 12, while a sign, a blank or an empty text gives nothing.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Reads `text` as a number from `low` to `high`, both included. On a refusal `value` keeps what it
// held. The text is quoted as given, so a word and a number out of range get the same message.
std::optional<OptionRefusal> ReadNumber(const char* name, std::string_view text, int low, int high,
                                        std::optional<int>& value) {
  const std::optional<int> number = SmallNumber(text);
  if (!number || *number < low || *number > high) {
    // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // literal + a temporary string.
    return Refusal(name, std::string("\"")
                             .append(text)
                             .append("\" is not a number from ")
                             .append(std::to_string(low))
                             .append(" to ")
                             .append(std::to_string(high)));
  }
  value = number;
  return std::nullopt;
}

// Splits at commas alone and keeps every piece as it stands, because the form's labels are used as
// given. Blanks are not trimmed: "TI, AU" is refused, as its second label begins with a blank.
// Unlike ReadTags, a label listed twice is accepted.
std::optional<OptionRefusal> ReadLabels(std::string_view text,
                                        std::optional<std::vector<std::string>>& value) {
  std::vector<std::string> labels;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t comma = text.find(',', pos);
    // The last piece has no comma after it and takes the rest of the text. "TI,,AU" gives three
    // pieces with an empty second one, and a comma at the end gives an empty last one; the loop
    // below refuses both by position.
    labels.emplace_back(text.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  if (labels.size() > static_cast<std::size_t>(kMaxLabels)) {
    return Refusal(kLabelsName, std::to_string(labels.size()) + " labels; at most " +
                                    std::to_string(kMaxLabels) + " are allowed");
  }
  // Labels are counted from 1 in the messages, since an empty label has no text to be known by.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string& label = labels[i];
    const std::string which = "label " + std::to_string(i + 1);
    if (label.empty()) return Refusal(kLabelsName, which + " is empty");
    if (label.size() > static_cast<std::size_t>(kMaxLabelLength)) {
      return Refusal(kLabelsName, which + " \"" + label + "\" is longer than " +
                                      std::to_string(kMaxLabelLength) + " characters");
    }
    if (label.front() == ' ') {
      return Refusal(kLabelsName, which + " \"" + label + "\" begins with a blank");
    }
  }
  value = std::move(labels);
  return std::nullopt;
}

// The tags of the reading by tag: separated by commas or blanks, any
// number, each at most as long as the longest label, none twice.
std::optional<OptionRefusal> ReadTags(std::string_view text,
                                      std::optional<std::vector<std::string>>& value) {
  std::vector<std::string> tags;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of(", ", pos), text.size());
    // Separators side by side leave an empty piece, which is dropped. In "TI, AU" the comma is
    // found at 2 and gives TI, the blank at 3 gives nothing, and AU runs to the end of the text.
    if (end > pos) tags.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  // Reached with an empty text or one of separators only, such as ", ".
  if (tags.empty()) return Refusal(kLabelsName, "no tags");
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (!IsTag(tags[i])) return Refusal(kLabelsName, NotATag(tags[i]));
    if (tags[i].size() > static_cast<std::size_t>(kMaxLabelLength)) {
      return Refusal(kLabelsName, "tag \"" + tags[i] + "\" is longer than " +
                                      std::to_string(kMaxLabelLength) + " characters");
    }
    // Looks only among the tags before this one, so the second of two equal tags is reported. For
    // the first tag the range is empty and the search ends at once.
    if (std::find(tags.begin(), tags.begin() + static_cast<long>(i), tags[i]) !=
        tags.begin() + static_cast<long>(i)) {
      return Refusal(kLabelsName, "tag \"" + tags[i] + "\" is listed twice");
    }
  }
  value = std::move(tags);
  return std::nullopt;
}

// A label longer than the label length could never match a line.
std::optional<OptionRefusal> LabelsFit(const std::vector<std::string>& labels, int label_length,
                                       const std::string& note) {
  // `label_length` must not be negative here: the cast would turn it into a huge size that every
  // label fits. Both callers have it checked by ReadNumber first. `note` is added to the end of
  // the message.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].size() > static_cast<std::size_t>(label_length)) {
      return Refusal(kLabelsName, "label " + std::to_string(i + 1) + " \"" + labels[i] +
                                      "\" is longer than the label length " +
                                      std::to_string(label_length) + note);
    }
  }
  return std::nullopt;
}

}  // namespace

// Turns the values back into text so that ReadLabels and ReadNumber can judge them, and throws
// their results away. A negative number is refused too, as its minus sign is not a digit.
std::optional<OptionRefusal> CheckParameters(const std::vector<std::string>& labels,
                                             int label_length, int data_column) {
  std::optional<std::vector<std::string>> checked;
  std::string joined;
  for (const std::string& label : labels) joined += (joined.empty() ? "" : ",") + label;
  if (labels.empty()) return Refusal(kLabelsName, "no labels");
  if (auto refusal = ReadLabels(joined, checked)) return refusal;
  std::optional<int> ignored;
  if (auto refusal = ReadNumber(kLengthName, std::to_string(label_length), 0, kMaxLabelLength,
                                ignored)) {
    return refusal;
  }
  if (auto refusal = ReadNumber(kColumnName, std::to_string(data_column), kMinDataColumn,
                                kMaxDataColumn, ignored)) {
    return refusal;
  }
  // Comes last because it relies on the length having passed the range check above.
  return LabelsFit(labels, label_length, "");
}

namespace {

// Serves both the parser and the help text. A 0 in the first place stands where an option has no
// short letter. Apply, OnlyByTag and ParseConvertOptions compare the long names as strings, so a
// name changed or added here needs the same change there; Apply passes over a name it does not
// know without a refusal.
constexpr OptionEntry kOptions[] = {
    {'l', "labels", true, "TAGS",
     "read by tag instead: these tags, in order, comma\n"
     "or blank separated, each its tag's whole text"},
    {0, "fields", true, "NAMES",
     "the named fields to write, in order (default: id,\n"
     "title, authors, year, source, volume, issue,\n"
     "pages, doi, abstract)"},
    {'w', "label-length", true, "LENGTH", "the width of the tag column, 1 to 12"},
    {'c', "data-column", true, "COLUMN",
     "the column at which data begins, 1 to 28, and at\n"
     "least the tag column's width + 2"},
    {0, "opener", true, "TAG", "the tag that begins every record"},
    {0, "join", true, "SEP", "between the values of a field (default \"; \")"},
    {0, "format", true, "csv|jsonl|ris",
     "CSV with a header row (default), JSON Lines, or RIS"},
    {0, "encoding", true, "utf-8|windows-1252",
     "read every byte so (default: valid UTF-8 as it\n"
     "is, any other byte as Windows-1252)"},
    {0, "dedup", false, "",
     "one row per work: a record found again, in the same\n"
     "or another download, is left out, its fields\n"
     "filling the kept row's empty ones"},
    {0, "duplicates", true, "FILE", "with --dedup: every group of records, as CSV"},
    {0, "possible", true, "FILE", "with --dedup: the pairs alike but not merged,\n"
     "as CSV"},
    {0, "no-header", false, "", "CSV without the header row"},
    {'q', "quiet", false, "", "no progress line, no account at the end"},
    {0, "form-rules", false, "",
     "the full-screen program's two passes instead, byte\n"
     "for byte: -l takes 1 to 12 labels (comma-separated,\n"
     "each 1 to 12 characters, used as given), -w 0 to\n"
     "12, and one DOWNLOAD"},
    {'h', "help", false, "", ""},
};

// The options that Apply refuses together with --form-rules. Labels, label length and data column
// are absent because both readings take them, with limits of their own.
bool OnlyByTag(std::string_view name) {
  return name == "opener" || name == "join" || name == "no-header" || name == "format" ||
         name == "fields" || name == "encoding" || name == "dedup" || name == "duplicates" ||
         name == "possible";
}

// The named fields asked for: each a field of the table, none twice.
std::optional<OptionRefusal> ReadFields(std::string_view text,
                                        std::optional<std::vector<std::string>>& value) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of(", ", pos), text.size());
    if (end > pos) fields.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  if (fields.empty()) return Refusal("--fields", "no fields");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The table of fields decides what is a name. The list for the message is built from the same
    // table, so it follows when a field is added.
    if (FindNamedField(fields[i]) == nullptr) {
      std::string names;
      for (const NamedField& field : NamedFields()) {
        names += (names.empty() ? "" : ", ") + std::string(field.name);
      }
      return Refusal("--fields", Quoted(fields[i]) + " is not a field; the fields are " + names);
    }
    if (std::find(fields.begin(), fields.begin() + static_cast<long>(i), fields[i]) !=
        fields.begin() + static_cast<long>(i)) {
      return Refusal("--fields", "field \"" + fields[i] + "\" is listed twice");
    }
  }
  value = std::move(fields);
  return std::nullopt;
}

// One option's value into the options; the labels depend on the reading.
std::optional<OptionRefusal> Apply(const OptionEntry& entry, const std::string& value,
                                   ConvertOptions& options) {
  const std::string_view name = entry.long_name;
  // Relies on FormRules being set before any option is applied; the refusal then comes wherever
  // --form-rules stands among the arguments.
  if (options.FormRules && OnlyByTag(name)) {
    return Refusal(OptionName(entry), "is for the reading by tag, not for --form-rules");
  }
  if (name == "labels") {
    return options.FormRules ? ReadLabels(value, options.Labels) : ReadTags(value, options.Labels);
  }
  if (name == "label-length") {
    // A label length of 0 is allowed to the form's passes only; a tag column has at least one
    // character.
    return ReadNumber(kLengthName, value, options.FormRules ? 0 : 1, kMaxLabelLength,
                      options.LabelLength);
  }
  if (name == "data-column") {
    return ReadNumber(kColumnName, value, kMinDataColumn, kMaxDataColumn, options.DataColumn);
  }
  if (name == "opener") {
    if (!IsTag(value) || value.size() > static_cast<std::size_t>(kMaxLabelLength)) {
      return Refusal(OptionName(entry), NotATag(value));
    }
    options.Opener = value;
  }
  if (name == "fields") return ReadFields(value, options.Fields);
  if (name == "dedup") options.Dedup = true;
  if (name == "duplicates" || name == "possible") {
    if (value.empty()) return Refusal(OptionName(entry), "the FILE name is empty");
    (name == "duplicates" ? options.Duplicates : options.Possible) = value;
  }
  if (name == "join") options.Join = value;
  if (name == "no-header") options.Header = false;
  if (name == "format") {
    using Output = OutputFormat;
    // Has to come before the choice below, whose last branch would take any other word as RIS.
    if (value != "csv" && value != "jsonl" && value != "ris") {
      return Refusal(OptionName(entry), "\"" + value + "\" is none of csv, jsonl and ris");
    }
    options.Format = value == "csv" ? Output::kCsv : value == "jsonl" ? Output::kJsonLines : Output::kRis;
  }
  if (name == "encoding") {
    // Guessing the encoding has no word of its own: it is what remains when the option is not
    // given.
    if (value != "utf-8" && value != "windows-1252") {
      return Refusal(OptionName(entry), "\"" + value + "\" is neither utf-8 nor windows-1252");
    }
    options.Encoding = value == "utf-8" ? TextEncoding::kUtf8 : TextEncoding::kWindows1252;
  }
  if (name == "quiet") options.Quiet = true;
  if (name == "help") options.Help = true;
  return std::nullopt;
}

// The operands: the downloads, then the output; checks what goes with what.
std::optional<OptionRefusal> TakeOperands(const std::vector<std::string>& operands,
                                          ConvertOptions& options) {
  // Two operands at least make the split below sound: `back()` exists and at least one download is
  // left. With a, b and out, the downloads are a and b and the output is out.
  if (operands.size() < 2) return Refusal("convert", "needs a DOWNLOAD and an OUTPUT");
  if (options.FormRules && operands.size() > 2) {
    return Refusal("convert", "too many operands: " + Quoted(operands[2]));
  }
  options.Downloads.assign(operands.begin(), operands.end() - 1);
  options.Output = operands.back();
  for (const std::string& download : options.Downloads) {
    if (download.empty()) return Refusal("convert", "the DOWNLOAD name is empty");
  }
  // A second "-" would find standard input already read to its end.
  if (std::count(options.Downloads.begin(), options.Downloads.end(), "-") > 1) {
    return Refusal("convert", "standard input (\"-\") can be read only once");
  }
  if (options.Output.empty()) return Refusal("convert", "the OUTPUT name is empty");
  if (options.Labels && options.Fields) {
    return Refusal("--fields", "goes with named fields, and -l reads by tag: give one of them");
  }
  if (options.Dedup && options.Labels) {
    return Refusal("--dedup", "finds works by their named fields, and -l reads by tag");
  }
  if (!options.Dedup && (options.Duplicates || options.Possible)) {
    // When both lists are given without --dedup, the message names --duplicates.
    return Refusal(options.Duplicates ? "--duplicates" : "--possible", "goes with --dedup");
  }
  // A list written over the output or a download would destroy it. The names are compared as
  // typed. The address of `list` tells which of the two options to name.
  for (const auto* list : {&options.Duplicates, &options.Possible}) {
    if (*list && (**list == options.Output ||
                  std::find(options.Downloads.begin(), options.Downloads.end(), **list) !=
                      options.Downloads.end())) {
      return Refusal(list == &options.Duplicates ? "--duplicates" : "--possible",
                     Quoted(**list) + " is the OUTPUT or a DOWNLOAD");
    }
  }
  if (options.Duplicates && options.Possible && *options.Duplicates == *options.Possible) {
    return Refusal("--possible", "is the same file as --duplicates");
  }
  if (options.Labels && options.Format == OutputFormat::kRis) {
    return Refusal("--format", "ris needs the named fields, and -l reads by tag");
  }
  // PlanRun takes labels, length and column as they are when all three are given, so typed labels
  // are held against a typed length here. When a value is left out, PlanRun calls CheckParameters
  // once the survey has filled it in.
  if (options.FormRules && options.Labels && options.LabelLength) {
    if (auto refusal = LabelsFit(*options.Labels, *options.LabelLength, " (-w)")) return refusal;
  }
  if (!options.FormRules && options.LabelLength) {
    // A tag longer than the tag column can never begin a line of it.
    const auto fits = [&](const std::string& tag) {
      // Tags with % are let through at any width. With -w 2, TI and %A fit and a tag of three
      // letters does not.
      return tag.front() == '%' || tag.size() <= static_cast<std::size_t>(*options.LabelLength);
    };
    if (options.Opener && !fits(*options.Opener)) {
      return Refusal("--opener", Quoted(*options.Opener) + " is longer than the tag column -w " +
                                     std::to_string(*options.LabelLength) + ": no line can begin with it");
    }
    for (const std::string& tag : options.Labels.value_or(std::vector<std::string>())) {
      if (!fits(tag)) {
        return Refusal(kLabelsName, Quoted(tag) + " is longer than the tag column -w " +
                                        std::to_string(*options.LabelLength) +
                                        ": no line can begin with it");
      }
    }
  }
  // The tag column, one blank and then the data: with -w 2 the tags take columns 1 and 2, the
  // blank column 3, and data can begin at column 4. If either value is left out there is nothing
  // to compare yet.
  if (!options.FormRules && options.LabelLength && options.DataColumn &&
      *options.DataColumn < *options.LabelLength + 2) {
    return Refusal(kColumnName, "column " + std::to_string(*options.DataColumn) +
                                    " leaves no room for the tags of length " +
                                    std::to_string(*options.LabelLength) + " and a blank");
  }
  return std::nullopt;
}

}  // namespace

std::string ConvertOptionsHelp() { return OptionsHelp(kOptions); }

std::variant<ConvertOptions, OptionRefusal> ParseConvertOptions(
    const std::vector<std::string>& args) {
  auto parsed = ParseArgs(args, kOptions);
  if (auto* refusal = std::get_if<OptionRefusal>(&parsed)) return *refusal;
  const ParsedArgs& given = std::get<ParsedArgs>(parsed);
  ConvertOptions options;
  // A pass of its own, because the flag may follow options that depend on it: in "-w 0
  // --form-rules" the 0 is accepted only when the flag is already known.
  for (const auto& [entry, value] : given.options) {
    if (std::string_view(entry->long_name) == "form-rules") options.FormRules = true;
  }
  for (const auto& [entry, value] : given.options) {
    if (auto refusal = Apply(*entry, value, options)) return *refusal;
  }
  // Before the operands, so that --help alone is not refused for lacking a DOWNLOAD and an OUTPUT.
  // A bad option value is still refused.
  if (options.Help) return options;
  if (auto refusal = TakeOperands(given.operands, options)) return *refusal;
  return options;
}

}  // namespace citeweld
