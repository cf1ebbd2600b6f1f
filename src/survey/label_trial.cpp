#include "survey/label_trial.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <tuple>

#include "files/failure.h"
#include "judge/judge_run.h"
#include "judge/judge_words.h"
#include "survey/default_fields.h"

namespace citeweld {
namespace {

// The wanted fields among `tags`, into the outcome.
void CountWanted(const LabelTrial& trial, const std::vector<int>& tags, TrialOutcome& outcome) {
  std::vector<bool> seen(kWantedFields, false);
  for (const int tag : tags) {
    const int field = trial.Wanted(tag);
    if (field >= 0 && !seen[static_cast<std::size_t>(field)]) {
      seen[static_cast<std::size_t>(field)] = true;
      ++outcome.wanted;
      outcome.wanted_mask |= 16u >> field;
    }
  }
}

}  // namespace

bool Better(const TrialOutcome& a, const TrialOutcome& b) {
  const auto rank = [](const TrialOutcome& t) {
    // Larger is better in every place.
    return std::make_tuple(t.right, t.wanted, t.wanted_mask, !t.authors_last, ~t.faults,
                           ~t.foreign_lines, ~t.merged_rows, ~t.tags.size());
  };
  if (rank(a) != rank(b)) return rank(a) > rank(b);
  return a.tags < b.tags;
}

std::string ShortOf(const TrialOutcome& worse, const TrialOutcome& best) {
  if (worse.right < best.right) return "";
  std::vector<std::string> missing;
  for (int field = 0; field < kWantedFields; ++field) {
    const unsigned bit = 16u >> field;
    if ((best.wanted_mask & bit) != 0 && (worse.wanted_mask & bit) == 0) {
      missing.push_back(kWantedFieldNames[field]);
    }
  }
  if (!missing.empty()) {
    std::string words = "leaves out the ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
      words += (i == 0 ? "" : i + 1 == missing.size() ? " and the " : ", the ") + missing[i];
    }
    return words;
  }
  if (worse.authors_last && !best.authors_last) {
    return "puts the authors last, where their values are joined by \", \"";
  }
  if (worse.faults > best.faults) return "leaves more fields not whole";
  if (worse.foreign_lines > best.foreign_lines) return "puts more lines in fields not their own";
  if (worse.merged_rows > best.merged_rows) return "runs more citations into the row before";
  return "needs more labels";
}

namespace {

// The layout of the marked copy for the reading by tag.
TagLayout TagLayoutOf(const Layout& layout, const TagTally& tally) {
  TagLayout tags;
  tags.kind = TagLayoutKind(layout.kind);
  tags.label_length = layout.width;
  tags.data_column = layout.DataColumn();
  tags.opening_tag = tally.OpeningTag();
  if (tally.Find("ER") >= 0 && tally.OpeningTag() != "ER") tags.end_tag = "ER";
  return tags;
}

std::vector<std::string> TagNames(const TagTally& tally) {
  std::vector<std::string> names;
  for (const TagRow& row : tally.Rows()) names.push_back(row.tag);
  return names;
}

// The copy read by tag, every tag of the table listed, so that its tag
// numbers are the table's.
StoredTruth ReadByTag(const MarkedSample& marked, const Layout& layout, const TagTally& tally) {
  TextTruth truth(marked.skeleton, TagLayoutOf(layout, tally), TagNames(tally));
  return StoredTruth(truth);
}

}  // namespace

LabelTrial::LabelTrial(const SurveySample& sample, const Layout& layout, const TagTally& tally)
    : layout_(layout),
      tag_layout_(TagLayoutOf(layout, tally)),
      marked_(MarkSample(sample, layout, tally)),
      truth_(ReadByTag(marked_, layout, tally)) {
  // Room for pass one's work file of every citation, made once: grown
  // step by step, it would leave its smaller copies behind in the heap.
  work_.reserve(2 * marked_.skeleton.size());
}

int LabelTrial::Wanted(int tag) const {
  return WantedFieldIn(marked_.tags[static_cast<std::size_t>(tag)], tag_layout_);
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
                                             std::size_t citations) const {
  std::vector<TrialOutcome> outcomes(lists.size());
  std::atomic<std::size_t> next{0};
  const std::size_t helpers = std::min(helpers_, lists.size() / 8);
  std::vector<std::exception_ptr> failures(helpers + 1);
  // Takes lists until none is left; a failure stops every worker.
  const auto work = [&](std::string& memory, std::size_t worker) {
    try {
      for (std::size_t i; (i = next.fetch_add(1)) < lists.size();) {
        outcomes[i] = TryWith(lists[i], citations, false, memory);
      }
    } catch (...) {
      failures[worker] = std::current_exception();
      next = lists.size();
    }
  };
  std::vector<std::string> buffers(helpers);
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
  outcome.citations = citations;
  CountWanted(*this, tags, outcome);
  outcome.authors_last = Wanted(tags.back()) == 1;
  const PassSettings settings(Labels(tags), layout_.width, layout_.DataColumn());
  StoredTruth::Cursor truth(truth_);
  JudgeCounts counts;
  try {
    counts = JudgeFormRules(std::string_view(marked_.skeleton).substr(0, marked_.cut[citations]),
                            settings, truth, work, tags, citations);
  } catch (const Failure&) {
    if (explain) outcome.warnings.push_back("the passes fail on this download with these labels");
    return outcome;
  }
  outcome.right = counts.right;
  outcome.merged_rows = counts.merged;
  for (const LabelVerdict& v : counts.labels) {
    outcome.foreign_lines += v.foreign_lines + v.other_record_lines;
    for (const std::uint64_t records : v.faults) outcome.faults += records;
  }
  if (explain) outcome.warnings = JudgeFindings(counts, settings);
  return outcome;
}

}  // namespace citeweld
