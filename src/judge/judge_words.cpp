/*
 * Builds the sentences that explain a judged conversion, working only from the finished counts and
 * the form's settings, not from the rows or the download. JudgeFindings puts the record-level
 * findings first, then goes label by label through LabelFindings, which adds a sentence for each
 * fault with a nonzero count. The causes are inferred: the Why helpers weigh totals and settings
 * against each other and give one cause for the whole group. Labels are matched to their verdicts
 * by position, so counts and settings must come from the same run.
 */
#include "judge/judge_words.h"

#include <algorithm>

#include "judge/judge_run.h"

#include "files/message_words.h"

namespace citeweld {
namespace {

// "(rows 1, 2, 3, ...)" for the first rows or lines of `n`.
std::string Firsts(const char* what, const std::vector<std::uint64_t>& firsts, std::uint64_t n) {
  // `n` is the full count while `firsts` may hold only the first few, so the dots show that some
  // were left off: 7 rows with 5 kept end in ", ...)".
  std::string text = std::string("(") + what + (n == 1 ? " " : "s ");
  for (std::size_t i = 0; i < firsts.size(); ++i) text += (i ? ", " : "") + std::to_string(firsts[i]);
  return text + (n > firsts.size() ? ", ...)" : ")");
}

// True when pass one keeps lines that begin with L blanks: the packed
// labels hold L blanks in a row.
bool KeepsIndentedLines(const PassSettings& s) {
  // A negative length becomes 0 before the cast, which would otherwise make it a huge size. Zero
  // is then refused, because a search for an empty string would succeed without any blanks.
  const std::size_t l = static_cast<std::size_t>(std::max(s.LabelLength, 0));
  return l > 0 && s.PackedLabels.find(std::string(l, ' '), 1) != std::string::npos;
}

// Why records ran into the row before.
std::string WhyMerged(const JudgeCounts& c, const PassSettings& s) {
  // Needs at least one label, since back() on an empty list is undefined.
  const std::string last = TagOfLabel(s.LabelList.back());
  if (s.DataColumn >= 11) {
    return "with a data column of " + std::to_string(s.DataColumn) +
           ", only a line blank up to column " + std::to_string(s.DataColumn + 2) +
           " ends the last label's field, and no blank line between records is that long";
  }
  // The commoner case speaks for all merged records, and a tie goes to this one: of 5 merged, 3
  // after the last label choose it, 2 do not.
  if (c.merged_after_last_label >= c.merged - c.merged_after_last_label) {
    return "the last label " + last + "'s field runs on until a blank line, and the next record "
           "began without one";
  }
  return "the record before lacked the last label " + last + ", so it ran into the next one";
}

std::string WhyCut(const LabelVerdict& v, const PassSettings& s) {
  // Also taken on a tie. The two reasons below are reached only when the indented lines are the
  // majority.
  if (v.cut_unindented >= v.cut_indented) {
    return "they begin with neither a label nor a blank, so pass one leaves them out";
  }
  if (!KeepsIndentedLines(s)) {
    return "pass one keeps indented lines only when the labels hold " +
           std::to_string(s.LabelLength) + " blanks in a row: end the list with a shorter label";
  }
  return "the record or the field ended before them";
}

std::string ForeignTags(const LabelVerdict& v) {
  std::vector<std::pair<std::uint64_t, std::string>> tags;
  // The count goes first in the pair for sorting; the map hands the tags over in their own order,
  // which the stable sort keeps among equals.
  for (const auto& [tag, lines] : v.foreign_tags) tags.emplace_back(lines, tag);
  // Most lines first; of as many, in the tags' order.
  std::stable_sort(tags.begin(), tags.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string text;
  // At most three tags are named: 9 untagged lines, 4 of AB, 4 of KW and 1 of T2 give "untagged
  // text, AB, KW and more".
  for (std::size_t i = 0; i < tags.size() && i < 3; ++i) {
    text += (i ? ", " : "") + (tags[i].second.empty() ? std::string("untagged text") : tags[i].second);
  }
  return text + (tags.size() > 3 ? " and more" : "");
}

std::string WhyForeign(const LabelVerdict& v, const std::vector<std::string>& tags) {
  bool listed = false, unlisted = false;
  for (const auto& [tag, lines] : v.foreign_tags) {
    (std::find(tags.begin(), tags.end(), tag) != tags.end() ? listed : unlisted) = true;
  }
  // A single foreign tag that is among the labels is enough to rule this cause out, however many
  // lines the unlisted ones have.
  if (unlisted && !listed) {
    return "lines of tags that are not listed join the field before them; list them, or end the "
           "list before them";
  }
  return "the record's fields are not in the labels' order there, or a record ran into this row";
}

void LabelFindings(std::size_t label, const LabelVerdict& v, const PassSettings& s,
                   std::vector<std::string>& lines) {
  const std::string name = TagOfLabel(s.LabelList[label]);
  const auto& rows = v.rows;
  const auto fault = [&](FieldFault f) { return v.faults[static_cast<std::size_t>(f)]; };
  const auto firsts = [&](FieldFault f) {
    return Firsts("row", rows[static_cast<std::size_t>(f)], fault(f));
  };
  // The faults are tested independently, so one label can yield several sentences, in the order of
  // FieldFault.
  if (const auto n = fault(FieldFault::kReplaced)) {
    lines.push_back(name + " kept only its last value in " + Count(n, "row", "rows") + " " +
                    firsts(FieldFault::kReplaced) +
                    ": after a skipped line, a continuation line or a missing label, a repeated "
                    "tag replaces the field");
  }
  if (const auto n = fault(FieldFault::kLost)) {
    lines.push_back(name + " lost a value in " + Count(n, "row", "rows") + " " +
                    firsts(FieldFault::kLost) +
                    ": the record ended, or a label further on took the field's place, before it");
  }
  if (const auto n = fault(FieldFault::kCut)) {
    lines.push_back(name + " lost continuation lines in " + Count(n, "row", "rows") + " " +
                    firsts(FieldFault::kCut) + ": " + WhyCut(v, s));
  }
  if (const auto n = fault(FieldFault::kForeign)) {
    lines.push_back(name + " holds text of " + ForeignTags(v) + " in " + Count(n, "row", "rows") +
                    " " + firsts(FieldFault::kForeign) + ": " +
                    WhyForeign(v, TagsOfLabels(s.LabelList)));
  }
  if (const auto n = fault(FieldFault::kTextCut)) {
    lines.push_back(name + " lost the start of its text in " + Count(n, "row", "rows") + " " +
                    firsts(FieldFault::kTextCut) + ": its text begins before the data column " +
                    std::to_string(s.DataColumn));
  }
}

}  // namespace

std::vector<std::string> JudgeFindings(const JudgeCounts& c, const PassSettings& s) {
  std::vector<std::string> lines;
  if (c.merged > 0) {
    lines.push_back(Count(c.merged, "record", "records") + " ran into the row before " +
                    Firsts("line", c.merged_lines, c.merged) + ": " + WhyMerged(c, s));
  }
  if (c.lost > 0) {
    lines.push_back(Count(c.lost, "record has", "records have") + " no row " +
                    Firsts("line", c.lost_lines, c.lost) + ": none of " +
                    (c.lost == 1 ? "its" : "their") + " lines begins with the first label " +
                    TagOfLabel(s.LabelList.front()));
  }
  // Bounded by both sizes, as the index is used in the verdicts and in the label list.
  for (std::size_t label = 0; label < c.labels.size() && label < s.LabelList.size(); ++label) {
    LabelFindings(label, c.labels[label], s, lines);
  }
  return lines;
}

std::string EmptyForLack(const JudgeCounts& c, const PassSettings& s) {
  std::string text;
  for (std::size_t label = 0; label < c.labels.size() && label < s.LabelList.size(); ++label) {
    // Skipped labels leave no stray comma, because the separator depends on the text so far and
    // not on the index.
    if (c.labels[label].lacking == 0) continue;
    text += (text.empty() ? "" : ", ") + TagOfLabel(s.LabelList[label]) + " in " +
            Count(c.labels[label].lacking, "row", "rows");
  }
  return text;
}

}  // namespace citeweld
