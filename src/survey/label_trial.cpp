#include "survey/label_trial.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <tuple>

#include "files/failure.h"
#include "tags/formats.h"
#include "judge/judge_run.h"
#include "judge/judge_words.h"
#include "survey/default_fields.h"

namespace citeweld {
namespace {

// Threads that help with a round of trials on the first citations, and
// with trials on every citation.
constexpr std::size_t kTrialThreads = 3;
constexpr std::size_t kFullTrialThreads = 1;
constexpr std::size_t kFields = kWantedFields;

// The wanted fields among `tags`, into the outcome.
void CountWanted(const LabelTrial& trial, const std::vector<int>& tags, TrialOutcome& outcome) {
  std::vector<bool> seen(kWantedFields, false);
  for (const int tag : tags) {
    const int field = trial.Wanted(tag);
    // Several tags may hold the same wanted field, which counts once.
    if (field >= 0 && !seen[static_cast<std::size_t>(field)]) {
      seen[static_cast<std::size_t>(field)] = true;
      ++outcome.wanted;
      // The title (field 0) gives 16 and the DOI (field 4) gives 1, so a mask with the title alone
      // (16) outranks one with the other four (8 + 4 + 2 + 1 = 15).
      outcome.wanted_mask |= 16u >> field;
    }
  }
}

}  // namespace

bool Better(const TrialOutcome& a, const TrialOutcome& b) {
  const auto rank = [](const TrialOutcome& t) {
    // Larger is better in every place.
    return std::make_tuple(t.wanted_whole, t.wanted > 0, t.right, ~t.tags.size(), t.wanted_mask);
  };
  if (rank(a) != rank(b)) return rank(a) > rank(b);
  return a.tags < b.tags;
}

std::string ShortOf(const TrialOutcome& worse, const TrialOutcome& best) {
  if (worse.wanted_whole < best.wanted_whole) return "";
  if (worse.wanted == 0 && best.wanted > 0) return "holds none of the wanted fields";
  if (worse.right < best.right) return "gets fewer citations right";
  if (worse.tags.size() > best.tags.size()) return "needs more labels";
  std::vector<std::string> missing;
  for (std::size_t field = 0; field < kFields; ++field) {
    const unsigned bit = 16u >> field;
    if ((best.wanted_mask & bit) != 0 && (worse.wanted_mask & bit) == 0) {
      missing.push_back(kWantedFieldNames[field]);
    }
  }
  if (missing.empty()) return "ties with the suggestion";
  std::string words = "leaves out the ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    words += (i == 0 ? "" : i + 1 == missing.size() ? " and the " : ", the ") + missing[i];
  }
  return words;
}

namespace {

// The layout of the marked copy for the reading by tag.
TagLayout TagLayoutOf(const TagLayout& layout, const TagTally& tally) {
  TagLayout tags = layout;
  tags.opening_tag = tally.OpeningTag();
  if (!tags.format && tally.Find(kCommonEndTag) >= 0 && tally.OpeningTag() != kCommonEndTag) {
    tags.end_tag = kCommonEndTag;
  }
  return tags;
}

std::vector<std::string> TagNames(const TagTally& tally) {
  std::vector<std::string> names;
  for (const TagRow& row : tally.Rows()) names.push_back(row.tag);
  return names;
}

// The copy read by tag, every tag of the table listed, so that its tag
// numbers are the table's.
StoredTruth ReadByTag(const MarkedSample& marked, const TagLayout& layout, const TagTally& tally) {
  TextTruth truth(marked.skeleton, TagLayoutOf(layout, tally), TagNames(tally));
  return StoredTruth(truth);
}

}  // namespace

LabelTrial::LabelTrial(const SurveySample& sample, const TagLayout& layout, const TagTally& tally)
    : layout_(layout),
      tag_layout_(TagLayoutOf(layout, tally)),
      marked_(MarkSample(sample, layout, tally)),
      truth_(ReadByTag(marked_, layout, tally)) {
  for (const std::string& tag : marked_.tags) {
    field_of_tag_.push_back(WantedFieldIn(tag, tag_layout_));
  }
  NoteRecords();
  // Room for pass one's work file of every citation, made once: grown
  // step by step, it would leave its smaller copies behind in the heap.
  work_.reserve(2 * marked_.skeleton.size());
}

void LabelTrial::NoteRecords() {
  // Where the text for c citations ends: at the opening line of the next.
  const auto end_line = [&](std::size_t c) { return marked_.first_line[c]; };
  records_within_.assign(marked_.citations + 1, 0);
  StoredTruth::Cursor records(truth_);
  std::size_t c = 0, count = 0;
  while (const TaggedRecord* record = records.NextKept()) {
    const std::uint64_t last = record->lines.empty() ? record->first_line
                                                     : record->lines.back().number;
    // Line numbers count from 1, the sample's lines from 0: the record ends
    // before the opening line that follows the citations.
    while (c <= marked_.citations && last > end_line(c)) records_within_[c++] = count;
    ++count;
    unsigned fields = 0;
    for (const TaggedRecord::Line& line : record->lines) {
      if (line.tag < 0 || static_cast<std::size_t>(line.tag) >= marked_.tags.size()) continue;
      if (line.role != TaggedRecord::LineRole::kTagLine &&
          line.role != TaggedRecord::LineRole::kContinuation) {
        continue;
      }
      const int field = Wanted(line.tag);
      if (field >= 0) fields |= 1u << field;
    }
    fields_in_record_.push_back(fields);
  }
  while (c <= marked_.citations) records_within_[c++] = count;
}

std::vector<std::string> LabelTrial::Labels(const std::vector<int>& tags) const {
  std::vector<std::string> labels;
  for (int tag : tags) labels.push_back(marked_.tags[static_cast<std::size_t>(tag)]);
  return labels;
}

TrialOutcome LabelTrial::Try(const std::vector<int>& tags, std::size_t citations,
                             bool explain) const {
  return TryWith(tags, citations, explain, work_);
}

std::vector<TrialOutcome> LabelTrial::TryAll(const std::vector<std::vector<int>>& lists,
                                             std::size_t citations, bool explain) const {
  std::vector<TrialOutcome> outcomes(lists.size());
  std::atomic<std::size_t> next{0};
  // A thread is worth its start for 8 lists on the first citations, for
  // one on many; but each trial on every citation holds its work file, so
  // only one helps with those.
  const bool full = citations > kScreenCitations;
  const std::size_t per_thread = full ? 1 : 8;
  const std::size_t helpers = std::min(one_thread_ ? 0 : full ? kFullTrialThreads : kTrialThreads,
                                       lists.empty() ? 0 : (lists.size() - 1) / per_thread);
  std::vector<std::exception_ptr> failures(helpers + 1);
  // Takes lists until none is left; a failure stops every worker.
  const auto work = [&](std::string& memory, std::size_t worker) {
    try {
      for (std::size_t i; (i = next.fetch_add(1)) < lists.size();) {
        outcomes[i] = TryWith(lists[i], citations, explain, memory);
      }
    } catch (...) {
      failures[worker] = std::current_exception();
      next = lists.size();
    }
  };
  // Each helper's work file; on every citation its room made at once:
  // grown step by step, a large one would be copied at each step, both
  // copies held.
  std::vector<std::string> buffers(helpers);
  if (full) {
    for (std::string& buffer : buffers) buffer.reserve(work_.capacity());
  }
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      threads.emplace_back(work, std::ref(buffers[t]), t + 1);
    } catch (const std::exception&) {
      break;  // no more threads to be had: the others, or this one, try the rest
    }
  }
  work(work_, 0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return outcomes;
}

TrialOutcome LabelTrial::TryWith(const std::vector<int>& tags, std::size_t citations, bool explain,
                                 std::string& work) const {
  TrialOutcome outcome;
  outcome.tags = tags;
  citations = std::min(citations, marked_.citations);
  const std::size_t records = records_within_[citations];
  outcome.citations = records;
  CountWanted(*this, tags, outcome);
  const PassSettings settings(Labels(tags), layout_.label_length, layout_.data_column);
  StoredTruth::Cursor truth(truth_);
  JudgedRun run;
  run.tag_numbers = tags;
  run.records = records;
  for (const int tag : tags) run.field_of_label.push_back(Wanted(tag));
  run.fields = kFields;
  JudgeCounts counts;
  try {
    counts = JudgeFormRules(std::string_view(marked_.skeleton).substr(0, marked_.cut[citations]),
                            settings, truth, work, run);
  } catch (const Failure&) {
    if (explain) outcome.warnings.push_back("the passes fail on this download with these labels");
    return outcome;
  }
  outcome.rows = counts.rows;
  outcome.right = counts.right;
  outcome.merged_rows = counts.merged;
  for (std::size_t field = 0; field < kFields; ++field) {
    outcome.field_whole[field] = counts.fields_whole[field];
    outcome.wanted_whole += counts.fields_whole[field];
  }
  for (const LabelVerdict& v : counts.labels) {
    outcome.foreign_lines += v.foreign_lines + v.other_record_lines;
    for (const std::uint64_t with : v.faults) outcome.faults += with;
  }
  if (explain) {
    outcome.warnings = JudgeFindings(counts, settings);
    for (std::size_t r = 0; r < records; ++r) {
      for (std::size_t field = 0; field < kFields; ++field) {
        if ((fields_in_record_[r] >> field) & 1u) ++outcome.field_held[field];
      }
    }
  }
  return outcome;
}

}  // namespace citeweld
