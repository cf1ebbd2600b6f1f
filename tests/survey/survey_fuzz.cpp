// Fuzz target for the survey: arbitrary bytes in, the survey run on them in
// memory on one thread; never a crash, the same findings however the bytes
// come, a JSON object that reads back with its stable keys, and findings
// that agree with themselves.
//
// Input layout: 3 parameter bytes, then the download.
//   0: the second reading's source hands out 1 + byte % 16 bytes at a time
//      (at least a 64th of the download), the whole download from 128 on
//   1: when byte % 4 is 1, the download is also surveyed as a file read in
//      parts, the first part 1 + (byte >> 1) % 64 bytes, the others at least
//      as long, at most 1 + (byte >> 1) % 4 of them
//   2: the labels the second reading tries: the opening tag, then
//      1 + byte % 6 of the others, every (1 + byte / 64)th; from 240 on, in
//      a download of at most kSearched tags, it searches for the best list
//      as the survey does instead (a search tries dozens to hundreds of
//      lists, too slow for most runs)
//
// The checks: the first reading (whole, no labels tried) and the second
// (in pieces, labels tried or searched for) give the same byte facts, line
// shapes, layout, tag table and reading by tag; the second's JSON is one
// well-formed object with exactly the stable keys, in order; the lines are
// the line ends counted, the tags' counts stay within the lines and
// citations, a suggestion's labels are tags of the table and fit the form;
// read in parts, the byte facts and line shapes are those of one reading,
// and so is the tag table when the parts chose the same layout and opening
// tag.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_stream.h"
#include "files/failure.h"
#include "survey/json_check.h"
#include "survey/survey.h"

namespace citeweld {
namespace {

const std::vector<std::string> kKeys = {
    "download", "size", "lines", "line_ends", "bom", "later_byte_order_marks", "utf8", "utf16",
    "utf16_replaced",
    "nul_bytes", "ctrl_z", "longest_line", "blank_lines", "layout", "no_layout",
    "label_length", "label_length_share", "data_column", "data_column_share",
    "continuation_indent", "continuation_indent_share", "label_lines", "continuation_lines",
    "opening_tag", "citations", "tags", "suggested", "no_suggestion", "form_caution",
    "suggested_by_tag", "format", "fields"};

void Check(bool ok, const char* what, const std::string& detail = "") {
  if (ok) return;
  std::fprintf(stderr, "survey fuzz check failed: %s%s%s\n", what, detail.empty() ? "" : ": ",
               detail.c_str());
  std::abort();
}

// Downloads with at most this many tags search for the best list, when the
// input asks; others try the labels the input picks.
constexpr std::size_t kSearched = 4;

// The survey on this thread, its reader's buffer no larger than the
// download needs (a large one costs a run more than its reading).
SurveyPlan Plan(std::string_view download, SurveyPlan::Purpose purpose) {
  SurveyPlan plan;
  plan.purpose = purpose;
  plan.one_thread = true;
  plan.reader_buffer = download.size() + 1;
  return plan;
}

SurveyFindings Survey(std::string_view download, std::size_t chunk, SurveyPlan::Purpose purpose) {
  MemorySource source(download, chunk);
  return SurveyDownload(source, Plan(download, purpose));
}

// The opening tag, then some of the others, as byte 2 picks them.
std::vector<std::string> PickedLabels(const SurveyFindings& f, std::uint8_t p) {
  std::vector<std::string> others;
  for (const TagRow& t : f.tags) {
    if (t.tag != f.opening_tag) others.push_back(t.tag);
  }
  std::vector<std::string> labels{f.opening_tag};
  const std::size_t step = 1 + p / 64u;
  for (std::size_t k = 0; k < 1 + p % 6u && k * step < others.size(); ++k) {
    labels.push_back(others[k * step]);
  }
  return labels;
}

std::string ReadingByTag(const SurveyFindings& f) {
  if (!f.by_tag) return "none";
  const TagReadingPlan& plan = *f.by_tag;
  std::string text = std::to_string(static_cast<int>(plan.layout.kind)) + " " +
                     std::to_string(plan.layout.label_length) + " " +
                     std::to_string(plan.layout.data_column) + " " + plan.layout.opening_tag +
                     " " + plan.layout.end_tag + ":";
  for (const std::string& tag : plan.labels) text += " " + tag;
  text += " /";
  for (const std::string& tag : plan.repeating) text += " " + tag;
  return text;
}

// The byte facts and line shapes, as one text to compare.
std::string BytesAndShapes(const SurveyFindings& f) {
  const ByteFacts& b = f.bytes;
  std::string text;
  for (const std::uint64_t n :
       {b.size, b.lines, b.crlf, b.cr, b.lf, b.unended, b.nul_bytes, b.ctrl_z_offset,
        b.first_bad_utf8, b.longest_line, b.longest_line_number, b.utf16_replaced,
        f.shapes.Blank(), f.shapes.Indented(), f.shapes.Other(), f.shapes.Tagged()}) {
    text += std::to_string(n) + " ";
  }
  text += std::to_string(b.bom) + std::to_string(b.ctrl_z) + std::to_string(b.utf8) +
          std::to_string(static_cast<int>(b.utf16));
  return text;
}

std::string TagTable(const SurveyFindings& f) {
  std::string text = f.opening_tag + " " + std::to_string(f.citations) + "\n";
  for (const TagRow& t : f.tags) {
    text += t.tag + " " + std::to_string(t.lines) + " " + std::to_string(t.citations) + " " +
            std::to_string(t.continuation_lines) + " " + std::to_string(t.max_repeats) + "\n";
  }
  return text;
}

void CheckFindings(const SurveyFindings& f, std::size_t size) {
  const ByteFacts& b = f.bytes;
  Check(b.size == size, "the size is not the download's");
  Check(b.lines == b.crlf + b.cr + b.lf + b.unended, "the lines are not their line ends");
  Check(b.unended <= 1, "more than one line without a line end");
  Check(b.lines == 0 || (b.longest_line_number >= 1 && b.longest_line_number <= b.lines),
        "the longest line is no line");
  Check(b.longest_line <= size * 2, "the longest line is longer than the text");
  Check(f.label_lines <= f.tagged_lines && f.data_in_place <= f.label_lines,
        "label lines past the tagged lines");
  Check(f.tagged_lines + f.shapes.Blank() + f.shapes.Indented() + f.shapes.Other() == b.lines,
        "the lines by shape are not the lines");
  for (const TagRow& t : f.tags) {
    Check(!t.tag.empty(), "a tag without a name");
    Check(t.citations <= f.citations, "a tag in more citations than there are", t.tag);
    Check(t.citations <= t.lines && t.max_repeats <= t.lines && t.lines <= f.label_lines,
          "a tag's counts past its lines", t.tag);
  }
  if (!f.opening_tag.empty()) {
    bool known = false;
    for (const TagRow& t : f.tags) known = known || t.tag == f.opening_tag;
    Check(known, "the opening tag is not in the table", f.opening_tag);
  }
  if (f.suggested) {
    const SuggestedParameters& s = *f.suggested;
    Check(!s.Labels.empty() && s.Labels.size() <= 12, "a suggestion of no labels or too many");
    Check(s.LabelLength >= 0 && s.LabelLength <= 12, "a suggested label length out of range");
    Check(s.DataColumn >= 1 && s.DataColumn <= 28, "a suggested data column out of range");
    // The trials judge the records of the reading by tag (in refer, more
    // than the form's opener begins).
    const std::uint64_t records = std::max<std::uint64_t>(f.citations, f.by_tag ? f.by_tag->records : 0);
    Check(f.trial.right <= f.trial.citations && f.trial.citations <= records,
          "more citations right than tried");
    for (const std::string& label : s.Labels) {
      bool known = false;
      for (const TagRow& t : f.tags) known = known || t.tag == label;
      Check(known && label.size() <= 12, "a suggested label is not a tag of the table", label);
    }
  }
}

// The download as a file in memory, surveyed in parts on this thread.
SurveyFindings SurveyInParts(std::string_view download, std::uint8_t p) {
  const int fd = ::memfd_create("survey-fuzz", 0);
  Check(fd >= 0, "no memory file");
  std::size_t written = 0;
  while (written < download.size()) {
    const ssize_t n = ::write(fd, download.data() + written, download.size() - written);
    Check(n > 0, "the memory file cannot be written");
    written += static_cast<std::size_t>(n);
  }
  SurveyPlan plan = Plan(download, SurveyPlan::Purpose::kReadingByTag);
  plan.parts_from = 0;
  plan.first_part = 1 + (p >> 1) % 64u;
  plan.min_part = plan.first_part;
  plan.max_parts = 1 + (p >> 1) % 4u;
  SurveyFindings found = SurveyFile("/proc/self/fd/" + std::to_string(fd), plan);
  ::close(fd);
  return found;
}

void FuzzOne(const std::uint8_t* data, std::size_t size) {
  std::uint8_t p[3] = {};
  for (std::size_t i = 0; i < 3 && i < size; ++i) p[i] = data[i];
  const std::string_view download =
      size > 3 ? std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3)
               : std::string_view();
  // At most about 64 reads: each costs the readers a refill.
  const std::size_t chunk = p[0] >= 128 ? static_cast<std::size_t>(-1)
                                        : std::max<std::size_t>(1 + p[0] % 16u, size / 64);

  const SurveyFindings first =
      Survey(download, static_cast<std::size_t>(-1), SurveyPlan::Purpose::kReadingByTag);
  CheckFindings(first, download.size());
  SurveyFindings second;
  const bool search = p[2] >= 0xF0 && first.tags.size() <= kSearched;
  if (first.tags.size() >= 2 && search && !first.opening_tag.empty()) {
    second = Survey(download, chunk, SurveyPlan::Purpose::kEverything);
  } else if (first.tags.size() >= 2 && !first.opening_tag.empty()) {
    MemorySource source(download, chunk);
    second = SurveyDownloadWithLabels(source, PickedLabels(first, p[2]),
                                      Plan(download, SurveyPlan::Purpose::kEverything));
  } else {
    second = Survey(download, chunk, SurveyPlan::Purpose::kEverything);
  }
  Check(BytesAndShapes(second) == BytesAndShapes(first), "the byte facts depend on the reads");
  Check(TagTable(second) == TagTable(first), "the tag table depends on the reads");
  Check(ReadingByTag(second) == ReadingByTag(first), "the reading by tag depends on the reads");
  Check(second.no_layout == first.no_layout, "the layout depends on the reads");
  CheckFindings(second, download.size());

  const std::string name = "download \xFF\x1b.txt";
  const std::string report = SurveyReport(second, name);
  Check(!report.empty() && report.back() == '\n', "a report without its last line end");
  const JsonRead read = ReadJsonObject(SurveyJson(second, name));
  Check(read.Ok(), "the JSON does not read back", read.error);
  Check(read.keys == kKeys, "the JSON's keys are not the stable ones");

  if ((p[1] & 3) == 1) {
    const SurveyFindings parts = SurveyInParts(download, p[1]);
    Check(BytesAndShapes(parts) == BytesAndShapes(first), "the byte facts depend on the parts",
          BytesAndShapes(parts) + " against " + BytesAndShapes(first));
    if (parts.layout.kind == first.layout.kind && parts.layout.label_length == first.layout.label_length &&
        parts.opening_tag == first.opening_tag) {
      Check(TagTable(parts) == TagTable(first), "the tag table depends on the parts",
            TagTable(parts) + "--- against ---\n" + TagTable(first));
    }
  }
}

}  // namespace
}  // namespace citeweld

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  citeweld::FuzzOne(data, size);
  return 0;
}
