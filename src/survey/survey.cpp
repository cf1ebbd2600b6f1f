#include "survey/survey.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/text_reader.h"
#include "engine/utf16_text.h"
#include "tags/formats.h"
#include "files/failure.h"
#include "files/file_names.h"
#include "files/input_file.h"

namespace citeweld {
namespace {

// The reader's buffer for each later part: up to eight are read at once,
// beside the search, and a small buffer reads about as fast.
constexpr std::size_t kPartBuffer = std::size_t{64} << 10;

}  // namespace

SurveyFindings SurveyPath(const std::string& path) { return SurveyFile(path); }

namespace {

using Purpose = SurveyPlan::Purpose;

/// A source that ends once `done` is true.
class UntilDone : public ByteSource {
 public:
  UntilDone(ByteSource& source, const bool& done) : source_(source), done_(done) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    return done_ ? 0 : source_.Read(buffer, size);
  }

 private:
  ByteSource& source_;
  const bool& done_;
};

/// One reading of a download, in one piece or in parts: the first part
/// keeps the sample and chooses the layout and the opening tag; later parts
/// are counted on their own and added in order.
class Surveyor {
 public:
  explicit Surveyor(const SurveyPlan& plan = {})
      : purpose_(plan.purpose), one_thread_(plan.one_thread), buffer_(plan.reader_buffer) {}

  /// Reads the first part of the download (all of it, or up to a line end);
  /// for the layout only, no further than the sample decides it. A first
  /// part that is not all of it is not UTF-16 (its start said so), however
  /// its own few bytes look.
  void ScanFirst(ByteSource& download, bool whole = true) {
    UntilDone until_decided(download, decided_);
    ByteSource& source = purpose_ == Purpose::kLayoutOnly ? until_decided : download;
    LineScanner scanner(source, 0, buffer_, whole);
    scanner.Run([&](const ScannedLine& line) {
      const LineShape shape = ShapeOf(line);
      found_.shapes.Add(shape);
      if (!decided_) {
        if (!sample_.Full()) {
          sample_.Add(line, shape);
          return;
        }
        Decide();
      }
      if (tally_) tally_->Add(shape, line.head);
    });
    found_.bytes = scanner.Facts();
  }

  /// Chooses the layout and the opening tag from the sample, unless the
  /// sample filled up and chose them already; `whole`: the first part was
  /// the whole download.
  void DecideAfterFirst(bool whole) {
    if (decided_) return;
    sample_.SetWhole(whole);
    Decide();
  }

  /// A later part, counted on its own from the tags known so far (safe on
  /// another thread while nothing is added).
  struct Part {
    ByteFacts bytes;
    ShapeCounts shapes;
    std::optional<TagTally> tally;
  };
  void ScanPart(ByteSource& source, std::uint64_t offset, Part& part) const {
    LineScanner scanner(source, offset, std::min(buffer_, kPartBuffer));
    part.tally.reset();
    if (tally_) part.tally.emplace(TagTally::Following(*tally_));
    part.shapes = ShapeCounts();
    scanner.Run([&](const ScannedLine& line) {
      const LineShape shape = ShapeOf(line);
      part.shapes.Add(shape);
      if (part.tally) part.tally->Add(shape, line.head);
    });
    part.bytes = scanner.Facts();
  }

  /// True when `part`, counted from the tags known before the parts were
  /// added, met more tags than the table holds: counted again from the tags
  /// known now, it counts as a reading in one piece would.
  bool CountAgain(const Part& part) const { return part.tally && part.tally->Overflowed(); }

  /// Adds a later part; parts after a Ctrl-Z are not text and add nothing.
  void Add(const Part& part) {
    ByteFacts& b = found_.bytes;
    b.size += part.bytes.size;
    if (b.ctrl_z) return;
    const ByteFacts& p = part.bytes;
    if (p.longest_line > b.longest_line) {
      b.longest_line = p.longest_line;
      b.longest_line_number = b.lines + p.longest_line_number;
    }
    b.lines += p.lines;
    b.byte_order_marks += p.byte_order_marks;
    b.crlf += p.crlf;
    b.cr += p.cr;
    b.lf += p.lf;
    b.unended += p.unended;
    b.nul_bytes += p.nul_bytes;
    if (b.utf8 && !p.utf8) {
      b.utf8 = false;
      b.first_bad_utf8 = p.first_bad_utf8;
    }
    if (p.ctrl_z) {
      b.ctrl_z = true;
      b.ctrl_z_offset = p.ctrl_z_offset;
    }
    found_.shapes.Add(part.shapes);
    if (tally_ && part.tally) tally_->Absorb(*part.tally);
  }

  /// Builds the trial of label lists on the sample and, with `beside`,
  /// starts searching on a thread of its own while the rest is read.
  void StartTrial(bool beside) {
    if (!tally_ || trial_ || purpose_ != Purpose::kEverything) return;
    trial_.emplace(sample_, found_.layout, *tally_);
    if (one_thread_) trial_->OnThisThreadOnly();
    // The trial keeps what it needs of the sample.
    sample_ = SurveySample();
    if (!beside || one_thread_) return;
    try {
      searcher_ = std::thread([this] {
        try {
          searched_ = trial_->Search(search_why_);
        } catch (...) {
          search_failure_ = std::current_exception();
        }
      });
    } catch (const std::exception&) {
      // No thread to be had (a limit on threads or memory): Finish()
      // searches on this one.
    }
  }

  ~Surveyor() {
    if (searcher_.joinable()) searcher_.join();
  }

  /// Counts, then the best label list found on the sample (or just
  /// `labels`, when given, tried).
  SurveyFindings Finish(const std::vector<std::string>* labels = nullptr) {
    found_.tagged_lines = found_.shapes.Tagged();
    found_.continuation_lines = found_.shapes.Indented();
    if (!tally_) return std::move(found_);
    TakeCounts();
    PlanTagReading();
    if (purpose_ != Purpose::kEverything) return std::move(found_);
    StartTrial(false);
    if (searcher_.joinable()) {
      searcher_.join();
      if (search_failure_) std::rethrow_exception(search_failure_);
    } else if (!labels) {
      searched_ = trial_->Search(search_why_);
    }
    if (found_.tags.size() < 2) {
      found_.no_suggestion = "the download holds fewer than two tags";
      return std::move(found_);
    }
    if (labels ? !TryLabels(*labels) : !TakeSearch()) return std::move(found_);
    if (!found_.trial.tags.empty()) {
      SuggestedParameters suggested;
      suggested.LabelLength = found_.layout.label_length;
      suggested.DataColumn = found_.layout.data_column;
      suggested.Labels = trial_->Labels(found_.trial.tags);
      found_.suggested = suggested;
      NoteLacking();
    }
    return std::move(found_);
  }

 private:
  // The reading by tag: the layout with its opening and end tags, the
  // default fields, and the tags that repeat.
  void PlanTagReading() {
    if (found_.opening_tag.empty() || found_.citations == 0) return;
    TagReadingPlan plan;
    TagLayout& layout = plan.layout;
    layout = found_.layout;
    if (!layout.format) {
      // No known family: its records end at the common end tag where they
      // hold it. For the layout only, where only the sample was read, the
      // end tag ends a record only where a record holds it anyway.
      const bool opens = layout.opening_tag == kCommonEndTag;
      if (purpose_ == Purpose::kLayoutOnly && !opens) layout.end_tag = kCommonEndTag;
      for (const TagRow& row : found_.tags) {
        if (row.tag == kCommonEndTag && !opens && row.citations > 0) layout.end_tag = kCommonEndTag;
      }
    }
    for (const TagRow& row : found_.tags) {
      if (row.max_repeats > 1 || layout.MayRepeat(row.tag) || layout.OneValuePerLine(row.tag)) {
        plan.repeating.push_back(row.tag);
      }
    }
    plan.records = layout.kind == TagLayout::Kind::kRefer ? tally_->Blocks() : found_.citations;
    plan.fields = DefaultFields(layout, found_.tags);
    for (std::size_t f = 0; f < plan.fields.size() && f < CommonFields().size(); ++f) {
      for (const std::string& tag : plan.fields[f].tags) {
        if (std::find(plan.labels.begin(), plan.labels.end(), tag) == plan.labels.end()) {
          plan.labels.push_back(tag);
        }
      }
    }
    found_.by_tag = std::move(plan);
  }

  void TakeCounts() {
    tally_->Finish();
    found_.label_lines = tally_->LabelLines();
    found_.data_in_place = tally_->DataInPlace();
    found_.continuation_indent = tally_->ContinuationIndent(found_.indent_lines);
    found_.citations = tally_->Citations();
    found_.tags = tally_->Rows();
    found_.untabled_lines = tally_->UntabledTagLines();
  }

  // Tries the given labels; false when the download lacks one of them.
  bool TryLabels(const std::vector<std::string>& labels) {
    std::vector<int> tags;
    for (const std::string& label : labels) {
      const int tag = tally_->Find(label);
      if (tag < 0 || static_cast<std::size_t>(tag) >= trial_->Tags()) {
        found_.no_suggestion = "the download has no tag " + label;
        return false;
      }
      tags.push_back(tag);
    }
    found_.trial = trial_->Try(tags, trial_->Citations(), true);
    return true;
  }

  // Takes the search's best list.
  bool TakeSearch() {
    found_.no_suggestion = search_why_;
    found_.trial = std::move(searched_.best);
    found_.lists_tried = searched_.lists_tried;
    for (const SearchResult::LeftOut& l : searched_.left_out) {
      found_.left_out.push_back({kWantedFieldNames[l.field], l.tags, l.lists, l.best.right,
                                 ShortOf(l.best, found_.trial), trial_->Labels(l.best.tags),
                                 l.best.wanted_whole,
                                 l.best.field_whole[static_cast<std::size_t>(l.field)]});
    }
    return true;
  }

  // The suggested tags that some citations lack, with how many have them.
  void NoteLacking() {
    for (const int tag : found_.trial.tags) {
      const TagRow& row = found_.tags[static_cast<std::size_t>(tag)];
      if (row.citations < found_.citations) found_.lacking.emplace_back(row.tag, row.citations);
    }
  }

  // The layout and the opening tag come from the sample; its lines are
  // then counted like all the lines after it.
  void Decide() {
    decided_ = true;
    found_.layout = ChooseLayout(found_.shapes, found_.no_layout);
    if (!found_.layout.Found()) return;
    FindFamily();
    tally_.emplace(found_.layout, found_.opening_tag);
    for (const SurveySample::Line& line : sample_.Lines()) tally_->Add(line.shape, line.Head());
  }

  // The layout's family, known by the tags of the sample, gives the opening
  // and end tags; a layout of no known family has its opening tag counted.
  void FindFamily() {
    TagLayout& layout = found_.layout;
    std::vector<std::string_view> openers;  // of every family, and whether the sample has them
    for (const LayoutFormat& format : Formats()) {
      openers.insert(openers.end(), format.openers.begin(), format.openers.end());
    }
    std::vector<bool> seen(openers.size(), false);
    for (const SurveySample::Line& line : sample_.Lines()) {
      if (!layout.IsTagLine(line.shape)) continue;
      const std::string_view tag = TagOf(line.shape, line.Head());
      for (std::size_t i = 0; i < openers.size(); ++i) seen[i] = seen[i] || tag == openers[i];
    }
    const auto has = [&](std::string_view tag) {
      for (std::size_t i = 0; i < openers.size(); ++i) {
        if (openers[i] == tag) return bool(seen[i]);
      }
      return false;
    };
    layout.format = FindFormat(layout.kind, has);
    if (layout.format != nullptr && !layout.format->openers.empty()) {
      for (const std::string_view opener : layout.format->openers) {
        if (!has(opener)) continue;
        found_.opening_tag = std::string(opener);
        break;
      }
      layout.end_tag = std::string(layout.format->end_tag);
    } else {
      found_.opening_tag = ChooseOpeningTag(sample_, layout);
    }
    layout.opening_tag = found_.opening_tag;
  }

  const Purpose purpose_;
  const bool one_thread_;
  const std::size_t buffer_;  // the reader's
  SurveyFindings found_;
  SurveySample sample_;
  std::optional<TagTally> tally_;
  bool decided_ = false;
  std::optional<LabelTrial> trial_;
  std::thread searcher_;  // the search beside the reading of the parts
  std::exception_ptr search_failure_;
  SearchResult searched_;
  std::string search_why_;
};

SurveyFindings SurveyInOnePiece(ByteSource& download, const SurveyPlan& plan,
                                const std::vector<std::string>* labels = nullptr) {
  Surveyor surveyor(plan);
  surveyor.ScanFirst(download);
  surveyor.DecideAfterFirst(true);
  return surveyor.Finish(labels);
}

/// The start of the first line that begins at or after `offset`: where the
/// reader stands after the line that holds the byte before it.
std::uint64_t LineStartAfter(const InputFile& file, std::uint64_t offset, std::uint64_t size,
                             std::size_t buffer) {
  if (offset == 0 || offset >= size) return std::min(offset, size);
  FileRange range(file, offset - 1, size);
  TextReader reader(range, std::min(buffer, kPartBuffer));
  reader.KeepOnlyHeads(1);
  if (reader.AtEnd()) return size;  // a Ctrl-Z: no more text
  reader.ReadTextLine();
  if (reader.AtEnd() && reader.Counted().ctrl_z) return size;  // no more text
  return offset - 1 + reader.Position();
}

}  // namespace

SurveyFindings SurveyDownload(ByteSource& download) { return SurveyInOnePiece(download, {}); }

SurveyFindings SurveyDownload(ByteSource& download, const SurveyPlan& plan) {
  return SurveyInOnePiece(download, plan);
}

SurveyFindings SurveyDownloadWithLabels(ByteSource& download,
                                        const std::vector<std::string>& labels,
                                        const SurveyPlan& plan) {
  SurveyPlan everything = plan;
  everything.purpose = Purpose::kEverything;
  return SurveyInOnePiece(download, everything, &labels);
}

SurveyFindings SurveyFile(const std::string& path, const SurveyPlan& plan) {
  InputFile file = InputFile::OpenNamed(path);
  // Only a named regular file is read in parts: a pipe can be read only
  // once, and standard input may stand anywhere in its file. UTF-16 is
  // decoded from the start, in one piece too.
  const std::uint64_t size = file.BytesLeft();
  if (IsStandardStream(path) || !file.IsRegular() || size < plan.parts_from) {
    return SurveyInOnePiece(file, plan);
  }
  FileRange head(file, 0, size);
  if (DetectUtf16In(head) != Utf16::kNone) return SurveyInOnePiece(file, plan);
  Surveyor surveyor(plan);
  const std::uint64_t first_end = LineStartAfter(file, plan.first_part, size, plan.reader_buffer);
  FileRange first(file, 0, first_end);
  surveyor.ScanFirst(first, false);
  surveyor.DecideAfterFirst(first_end == size);
  if (plan.purpose == Purpose::kLayoutOnly) return surveyor.Finish();
  surveyor.StartTrial(true);
  // The rest in parts of nearly equal size, each from a line start.
  const std::uint64_t rest = size - first_end;
  std::size_t parts = std::max<std::size_t>(
      1, std::min<std::size_t>(plan.max_parts, rest / std::max<std::uint64_t>(plan.min_part, 1)));
  std::vector<std::uint64_t> bounds{first_end};
  for (std::size_t i = 1; i < parts; ++i) {
    bounds.push_back(
        std::max(bounds.back(),
                 LineStartAfter(file, first_end + rest * i / parts, size, plan.reader_buffer)));
  }
  bounds.push_back(size);
  std::vector<Surveyor::Part> results(parts);
  std::vector<std::exception_ptr> failures(parts);
  const auto scan = [&](std::size_t i) {
    try {
      FileRange part(file, bounds[i], bounds[i + 1]);
      surveyor.ScanPart(part, bounds[i], results[i]);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(parts);  // no allocation once threads run
  for (std::size_t i = 0; i < parts; ++i) {
    if (plan.one_thread) {
      scan(i);
      continue;
    }
    try {
      workers.emplace_back(scan, i);
    } catch (const std::exception&) {
      scan(i);  // no thread to be had (a limit on threads or memory): on this one
    }
  }
  for (std::thread& worker : workers) worker.join();
  for (std::size_t i = 0; i < parts; ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    if (surveyor.CountAgain(results[i])) {
      scan(i);
      if (failures[i]) std::rethrow_exception(failures[i]);
    }
    surveyor.Add(results[i]);
  }
  return surveyor.Finish();
}

std::optional<SuggestedParameters> SuggestParameters(const std::string& path,
                                                     std::string& why_not) {
  try {
    SurveyFindings found = SurveyPath(path);
    if (!found.layout.Found()) {
      why_not = "no layout fits: " + found.no_layout;
    } else if (!found.suggested) {
      why_not = found.no_suggestion;
    }
    if (found.suggested && found.by_tag) found.suggested->Layout = found.by_tag->layout;
    return found.suggested;
  } catch (const Failure& failure) {
    why_not = FailureMessage(failure.ErrorNumber);
    return std::nullopt;
  }
}

}  // namespace citeweld
