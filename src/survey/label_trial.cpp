#include "survey/label_trial.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <tuple>

#include "survey/trial_words.h"

namespace citeweld {
namespace {

// Threads that help with a round of trials on the first citations.
constexpr std::size_t kTrialThreads = 3;

// The wanted fields among `tags`, into the outcome.
void CountWanted(const MarkedSample& marked, const std::vector<int>& tags, TrialOutcome& outcome) {
  std::vector<bool> seen(kWantedFields, false);
  for (const int tag : tags) {
    const int field = WantedField(marked.tags[static_cast<std::size_t>(tag)]);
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
    return std::make_tuple(t.right, t.wanted, t.wanted_mask, ~t.foreign_lines, ~t.merged_rows,
                           ~t.tags.size());
  };
  if (rank(a) != rank(b)) return rank(a) > rank(b);
  return a.tags < b.tags;
}

LabelTrial::LabelTrial(const SurveySample& sample, const Layout& layout, const TagTally& tally)
    : layout_(layout), marked_(MarkSample(sample, layout, tally)) {}

std::vector<std::string> LabelTrial::Labels(const std::vector<int>& tags) const {
  std::vector<std::string> labels;
  for (int tag : tags) labels.push_back(marked_.tags[static_cast<std::size_t>(tag)]);
  return labels;
}

TrialOutcome LabelTrial::Try(const std::vector<int>& tags, std::size_t citations,
                             bool explain) const {
  return TryWith(tags, citations, explain, buffers_);
}

std::vector<TrialOutcome> LabelTrial::TryAll(const std::vector<std::vector<int>>& lists,
                                             std::size_t citations) const {
  std::vector<TrialOutcome> outcomes(lists.size());
  std::atomic<std::size_t> next{0};
  const std::size_t helpers = std::min(kTrialThreads, lists.size() / 8);
  std::vector<std::exception_ptr> failures(helpers + 1);
  // Takes lists until none is left; a failure stops every worker.
  const auto work = [&](TrialBuffers& buffers, std::size_t worker) {
    try {
      for (std::size_t i; (i = next.fetch_add(1)) < lists.size();) {
        outcomes[i] = TryWith(lists[i], citations, false, buffers);
      }
    } catch (...) {
      failures[worker] = std::current_exception();
      next = lists.size();
    }
  };
  std::vector<TrialBuffers> buffers(helpers);
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      threads.emplace_back(work, std::ref(buffers[t]), t + 1);
    } catch (const std::exception&) {
      break;  // no more threads to be had: the others, or this one, try the rest
    }
  }
  work(buffers_, 0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return outcomes;
}

TrialOutcome LabelTrial::TryWith(const std::vector<int>& tags, std::size_t citations, bool explain,
                                 TrialBuffers& buffers) const {
  TrialOutcome outcome;
  outcome.tags = tags;
  citations = std::min(citations, marked_.citations);
  outcome.citations = citations;
  CountWanted(marked_, tags, outcome);
  const PassSettings settings(Labels(tags), layout_.width, layout_.DataColumn());
  TrialScore score(marked_, tags, citations, explain, outcome);
  if (!RunTrial(marked_, settings, citations, buffers,
                [&score](const RowMarks& row) { score.Row(row); })) {
    TrialOutcome failed;
    failed.tags = tags;
    failed.citations = citations;
    CountWanted(marked_, tags, failed);
    if (explain) failed.warnings.push_back("the passes fail on this download with these labels");
    return failed;
  }
  if (explain) outcome.warnings = WordFaults(score.Faults(), Labels(tags), outcome.merged_rows);
  return outcome;
}

}  // namespace citeweld
