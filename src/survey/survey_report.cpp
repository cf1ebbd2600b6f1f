// The report of a survey that a person reads.
#include <algorithm>
#include <string>

#include "files/file_names.h"
#include "tags/field_table.h"
#include "tags/formats.h"
#include "survey/report_words.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

using namespace report_words;

// Names only the kinds that occur, in a fixed order. With 10 CR LF, 2 LF and an unended last line
// it gives "CR LF 10, LF 2; the last line has none".
std::string LineEnds(const ByteFacts& b) {
  std::vector<std::string> ends;
  if (b.crlf > 0) ends.push_back("CR LF " + Count(b.crlf));
  if (b.lf > 0) ends.push_back("LF " + Count(b.lf));
  if (b.cr > 0) ends.push_back("CR " + Count(b.cr));
  if (ends.empty()) ends.push_back("none");
  std::string text = Joined(ends, ", ");
  if (b.unended > 0) text += "; the last line has none";
  return text;
}

// Expects a found layout: any kind that is neither dash nor refer is described as tags before a
// blank. Refer tags have a fixed form, so no length is given for them.
std::string LayoutName(const TagLayout& layout) {
  if (layout.kind == TagLayout::Kind::kDash) {
    return Format("tags in columns 1 to %d, then a dash", layout.label_length);
  }
  if (layout.kind == TagLayout::Kind::kRefer) return "refer: tags of a percent sign and one character";
  return Format("tags of %d characters, then a blank", layout.label_length);
}

// Download, Size, Text and Longest.
std::string BytesPart(const ByteFacts& b, const std::string& name) {
  // Each heading is padded to 11 characters so that the values line up below one another, here and
  // in the parts that follow.
  std::string r = "Download   " + PrintedName(name) + "\n";
  r += "Size       " + Count(b.size) + " bytes, " + Count(b.lines) + " lines; line ends " +
       LineEnds(b) + "\n";
  r += "Text       " + (b.utf8 ? std::string("valid UTF-8")
                               : "not valid UTF-8 (from byte " + Count(b.first_bad_utf8) + ")");
  r += b.bom ? ", a byte-order mark at the start (not part of the first line)"
             : ", no byte-order mark";
  // These marks are counted apart from the one at the start, which b.bom reports, hence "more".
  if (b.byte_order_marks > 0) {
    r += ", " + Count(b.byte_order_marks) +
         (b.byte_order_marks == 1 ? " more at the start of a later line" : " more at the start of later lines") +
         " (not part of them)";
  }
  r += b.nul_bytes > 0 ? ", " + Count(b.nul_bytes) +
                             (b.nul_bytes == 1 ? " NUL byte" : " NUL bytes") + " (dropped)"
                       : std::string(", no NUL");
  r += b.ctrl_z ? ", a Ctrl-Z at byte " + Count(b.ctrl_z_offset) + " ends the text"
                : std::string(", no Ctrl-Z");
  r += "\n";
  // A download without lines has no longest line to point to, so the line number is left off.
  r += "Longest    " + Count(b.longest_line) + " bytes" +
       (b.lines > 0 ? " (line " + Count(b.longest_line_number) + ")" : std::string()) + "\n";
  return r;
}

// Layout and its shares, and the citations.
std::string LayoutPart(const SurveyFindings& f) {
  // Called only once a layout is known to be found; the lengths and columns printed here have no
  // meaning otherwise.
  std::string r = "Layout     " + LayoutName(f.layout) + ", data from column " +
                  std::to_string(f.layout.data_column) + "\n";
  // The strings behind c_str() are temporaries that live until the end of the whole statement, so
  // they outlast the call to Format. Storing such a pointer in a variable first would leave it
  // dangling.
  r += Format("  label length         %2d  %s of %s lines that begin with a tag\n", f.layout.label_length,
              Percent(f.label_lines, f.tagged_lines).c_str(), Count(f.tagged_lines).c_str());
  r += Format("  data column          %2d  %s of %s label lines\n", f.layout.data_column,
              Percent(f.data_in_place, f.label_lines).c_str(), Count(f.label_lines).c_str());
  if (f.continuation_indent > 0) {
    r += Format("  continuation indent  %2d  %s of %s indented lines\n", f.continuation_indent,
                Percent(f.indent_lines, f.continuation_lines).c_str(),
                Count(f.continuation_lines).c_str());
  } else {
    r += "  continuation indent   -  no indented lines\n";
  }
  // Every line with text, by shape. What is neither a label line nor a continuation line is
  // "other": 10 indented, 5 other and 100 tagged make 115, and less 95 label lines and 8
  // continuation lines leaves 12. The subtraction is unsigned, so both counts must be of lines
  // within that total.
  const std::uint64_t text_lines = f.shapes.Indented() + f.shapes.Other() + f.tagged_lines;
  const std::uint64_t other = text_lines - f.label_lines - f.continuation_lines;
  r += "  other lines          " + Count(other) + " with text, " + Count(f.shapes.Blank()) +
       " blank\n";
  r += "Citations  " + Count(f.citations) + ", each beginning with " + f.opening_tag + "\n\n";
  return r;
}

std::string TagTable(const SurveyFindings& f) {
  // The heading is spaced by hand to match the widths in the row format below; change both
  // together. CITATIONS covers two columns, the count and its percentage of all citations, and
  // MOST is max_repeats.
  std::string r = "TAG       LINES  CITATIONS         CONTINUATION  MOST\n";
  for (const TagRow& t : f.tags) {
    r += Format("%-6s %8s %8s %7s %14s %5s\n", t.tag.c_str(), Count(t.lines).c_str(),
                Count(t.citations).c_str(), Percent(t.citations, f.citations).c_str(),
                Count(t.continuation_lines).c_str(), Count(t.max_repeats).c_str());
  }
  if (f.untabled_lines > 0) r += "(and " + Count(f.untabled_lines) + " lines of further tags)\n";
  return r + "\n";
}

// `items` after `lead`, wrapped before column 100 with `indent` blanks.
std::string Wrapped(const std::string& lead, const std::vector<std::string>& items,
                    std::size_t indent) {
  // Widths are counted in bytes. An item is never split, and the first always follows the lead, so
  // a very long item can still run past the limit.
  std::string text = lead;
  std::size_t column = lead.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    // The comma is already part of the item, and the 1 is the blank before it. At column 90 an
    // item of 8 bytes ends at 99 and stays, while one of 9 would reach 100 and moves to the next
    // line.
    if (i > 0 && column + 1 + item.size() > 99) {
      // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) on a
      // literal + a temporary string.
      text.append("\n").append(indent, ' ');
      column = indent;
    } else if (i > 0) {
      text += ' ';
      ++column;
    }
    text += item;
    column += item.size();
  }
  return text + "\n";
}

// The tags that fill a field here, best first: "BP+EP then AR".
std::string SourcesText(const NamedField& named, const TagLayout& layout,
                        const std::vector<std::string>& present) {
  // Without a known format there is no family to look up sources by, so the tags present are
  // simply joined.
  if (layout.format == nullptr) return Joined(present, "+");
  const auto has = [&](std::string_view tag) {
    return std::find(present.begin(), present.end(), tag) != present.end();
  };
  std::vector<std::string> sources;
  ForEachSource(named.sources[static_cast<std::size_t>(layout.format->family)],
                [&](const FieldSource& source) {
                  // Only tags present are named. With both BP and EP the text is "BP+EP", or
                  // "BP/EP" when the second is a short-form fallback; with EP alone it is "EP". A
                  // source with neither tag adds nothing, not even its mark.
                  std::string text;
                  if (has(source.tag)) text = source.tag;
                  if (!source.end_tag.empty() && has(source.end_tag)) {
                    text += (text.empty() ? "" : source.short_form_fallback ? "/" : "+") +
                            std::string(source.end_tag);
                  }
                  if (!text.empty()) sources.push_back(text + std::string(source.mark));
                });
  return Joined(sources, " then ");
}

// The common fields: the command, the records, and the tags that fill
// each field; then the reading by tag.
std::string ByTagPart(const TagReadingPlan& plan, const std::string& name) {
  std::string r = "Suggested  citeweld convert " + ShellWord(name) + " " + ShellWord(OutputName(name)) +
                  "\n";
  const TagLayout& l = plan.layout;
  r += "  writes the common fields, each the same in every layout: one row per record, every "
       "value whole\n";
  // Where a record ends is told in one of three ways: at a blank line, at the next opening tag
  // when the layout has no end tag, or at the end tag, as in "TY to ER".
  r += "  records    " + Count(plan.records) + ", each from " +
       (l.RecordsByBlankLines()
            ? std::string("a tag line to a blank line")
            : l.opening_tag + " to " + (l.end_tag.empty() ? "the next " + l.opening_tag : l.end_tag)) +
       (l.format ? "; " + std::string(l.format->name) + " layout" : "; a layout of no known family") +
       "\n";
  std::vector<std::string> fields, empty;
  // Pairs the plan's fields with CommonFields() by position, so the two must begin in the same
  // order. Fields past the common ones are not listed here.
  for (std::size_t i = 0; i < plan.fields.size() && i < CommonFields().size(); ++i) {
    const DefaultField& field = plan.fields[i];
    if (field.tags.empty()) {
      empty.push_back(field.name);
    } else {
      fields.push_back(field.name + " from " + SourcesText(CommonFields()[i], l, field.tags));
    }
  }
  // The indent of 13 is the length of both leads, so wrapped lines continue under the first item.
  // A change to a lead needs the same change to the indent.
  if (!fields.empty()) r += Wrapped("  fields     ", fields, 13);
  if (!empty.empty()) r += Wrapped("  no tag for ", empty, 13);
  if (!plan.labels.empty()) {
    r += "  by tag     citeweld convert -l " + Joined(plan.labels, ",") + " " + ShellWord(name) +
         " " + ShellWord(OutputName(name, "-by-tag.csv")) + "\n";
  }
  return r;
}

// The score of a list tried on every citation, field by field: a wanted
// field whole in a citation counts one.
std::string ScoreLine(const TrialOutcome& t) {
  // Adds up the held counts of all fields, including those the list leaves out, so the score is
  // measured against everything the citations hold.
  std::size_t held = 0;
  std::vector<std::string> fields;
  for (std::size_t f = 0; f < t.field_held.size(); ++f) {
    if (t.field_held[f] == 0) continue;
    held += t.field_held[f];
    // Appended in turn: GCC 12 at -O3 warns falsely (-Wrestrict) of `" " + ...`.
    std::string field = kWantedFieldNames[f];
    // The mask has its highest bit for the first field: 16 for index 0, 8 for index 1, down to 1
    // for index 4. A field that is held but not wanted is listed as left out, without counts.
    if ((t.wanted_mask & (16u >> f)) != 0) {
      field.append(" ").append(Count(t.field_whole[f])).append(" of ");
      field.append(Count(t.field_held[f]));
    } else {
      field.append(" left out");
    }
    fields.push_back(std::move(field));
  }
  // With nothing held there is no total to score against, so a plain sentence replaces "0 of 0".
  if (held == 0) {
    return "  score 0: the citations hold none of the title, authors, source, year and DOI\n";
  }
  return Wrapped("  score " + Count(t.wanted_whole) + " of " + Count(held) +
                     ", one for each field whole in a citation: ",
                 fields, 4);
}

// The parameters for the form, how they fared, and what they leave out.
std::string SuggestionPart(const SurveyFindings& f, const std::string& name) {
  // Needs f.suggested to be set; SurveyReport checks it before the call.
  const SuggestedParameters& s = *f.suggested;
  std::string r = "Form       labels " + Joined(s.Labels, " ") +
                  Format(", label length %d, data column %d\n", s.LabelLength, s.DataColumn);
  r += "  citeweld convert --form-rules -w " + std::to_string(s.LabelLength) + " -c " +
       std::to_string(s.DataColumn) + " -l " + Joined(s.Labels, ",") + " " + ShellWord(name) + " " +
       ShellWord(OutputName(name, "-form.csv")) + "\n";
  // The same parameters as in the command above, now under the names of the form's own boxes. The
  // number of fields is the number of labels, so it follows the list by itself.
  r += Format("  form: Number of Fields %zu, Field Label Length %d, Beginning Data Column %d,\n",
              s.Labels.size(), s.LabelLength, s.DataColumn);
  r += "        Field Labels " + Joined(s.Labels, ", ") + "\n";
  const TrialOutcome& t = f.trial;
  const std::string citations =
      Count(t.citations) + (t.citations == 1 ? " citation" : " citations");
  // The trial may have covered only part of the download. With 12 tried out of 12 this reads "all
  // 12 citations", out of 40 "the first 12 citations", and 1 out of 1 "the one citation".
  const std::string tried = t.citations == (f.by_tag ? f.by_tag->records : f.citations)
                                ? (t.citations == 1 ? "the one citation" : "all " + citations)
                                : "the first " + citations;
  r += "  tried on " + tried + ": " + Count(t.right) +
       " right (one row each, every field its own text)\n";
  r += ScoreLine(t);
  for (const std::string& warning : t.warnings) r += "  warning: " + warning + "\n";
  if (!f.lacking.empty()) {
    std::vector<std::string> tags;
    // `with` counts the citations that have the tag, so a tag in 30 of 40 citations is one that 10
    // lack.
    for (const auto& [tag, with] : f.lacking) {
      tags.push_back(tag + " (in " + Count(with) + " of " + Count(f.citations) + ")");
    }
    r += "  not in every citation: " + Joined(tags, ", ") + "\n";
  }
  for (const SurveyFindings::LeftOut& l : f.left_out) {
    const char* const them = l.tags.size() == 1 ? "it" : "them";
    r += "  left out: " + l.field + " (" + Joined(l.tags, ", ") + "): ";
    // When no list tried held these tags there is no best one to describe, so the best_ values are
    // not used.
    if (l.lists == 0) {
      r += std::string("no list tried holds ") + them + "\n";
      continue;
    }
    // Tells how the best list with these tags fared, on the same citations as the suggested one,
    // so that the two can be compared. The closing "but" appears only when short_of has a reason.
    r += "of " + Count(l.lists) + (l.lists == 1 ? " list" : " lists") + " tried that hold " + them +
         ", the best, " + Joined(l.best_labels, " ") + ", scores " + Count(l.best_score) + ", the " +
         l.field + " whole in " + Count(l.best_field_whole) + ", and gets " + Count(l.best_right) +
         " of " + Count(t.citations) + " right" + (l.short_of.empty() ? "" : ", but " + l.short_of) +
         "\n";
  }
  r += "  " + Count(f.lists_tried) + (f.lists_tried == 1 ? " label list" : " label lists") + " tried\n";
  return r;
}

}  // namespace

// Builds the report from the top down and stops early where the findings end. Each check guards
// the parts after it: without a layout only the bytes are described, and without a reading by tag
// the report ends after the tag table.
std::string SurveyReport(const SurveyFindings& f, const std::string& name) {
  std::string r = BytesPart(f.bytes, name);
  if (!f.layout.Found()) {
    r += "Layout     none fits: " + f.no_layout + "\n";
    r += "Suggested  nothing: without a layout no parameters can be given\n";
    return r;
  }
  r += LayoutPart(f);
  r += TagTable(f);
  if (!f.by_tag) return r + "Suggested  nothing: " + f.no_suggestion + "\n";
  r += ByTagPart(*f.by_tag, name);
  const std::string caution = FormCaution(f.layout.data_column);
  // The reading by tag can succeed while no parameters for the form are found; the reason then
  // takes the place of that part.
  if (!f.suggested) {
    r += "Form       nothing: " + f.no_suggestion + "\n";
  } else {
    r += SuggestionPart(f, name);
  }
  // The caution comes last, under the Form part, and is added whether or not parameters were
  // found.
  return caution.empty() ? r : r + "  caution: " + caution + "\n";
}

}  // namespace citeweld
