#include "survey/label_trial.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <tuple>

#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// Blanks of a blank or indented line kept in the marked sample: beyond the
// data column and two more, further blanks change nothing the passes decide.
constexpr std::uint32_t kBlanksKept = 40;

// Buffers of the passes on the sample, which is small.
constexpr std::size_t kTrialBuffer = std::size_t{64} << 10;

// Lists kept in each round of the search, and tried on the whole sample.
constexpr std::size_t kBeamWidth = 4;
constexpr std::size_t kFinalists = 3;
// Lists improved one change at a time, and the most changes each.
constexpr std::size_t kClimbers = 2;
constexpr std::size_t kClimbSteps = 6;
// Threads that help with a round of trials on the first citations.
constexpr std::size_t kTrialThreads = 3;

/// Appends to a string that keeps its memory from one trial to the next.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string& text) : text_(text) {}
  void Write(const char* data, std::size_t size) override { text_.append(data, size); }

 private:
  std::string& text_;
};

// A byte the passes may compare with a label: capitals, digits, blanks.
// Every other byte becomes '~', which no label holds, so the quotes, commas
// and markers of the output stay unambiguous.
char Sanitized(char c) {
  return ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') ? c : '~';
}

// Lines that joined a field not their own, told apart for the warnings.
struct JoinedLines {
  std::string one, many;  // what they are, for one line and for more
  std::string which;      // "of TAG", or nothing
  std::string why;        // the cause and the cure, or nothing
  std::size_t field = 0;  // the field they joined
  auto operator<=>(const JoinedLines&) const = default;
};

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Better outcome first: more citations right, more wanted fields, the more
// wanted ones (title, then authors, source, year, DOI), fewer lines in
// foreign fields, fewer rows of two citations, fewer labels.
bool Better(const TrialOutcome& a, const TrialOutcome& b) {
  const auto rank = [](const TrialOutcome& t) {
    // Larger is better in every place.
    return std::make_tuple(t.right, t.wanted, t.wanted_mask, ~t.foreign_lines, ~t.merged_rows,
                           ~t.tags.size());
  };
  if (rank(a) != rank(b)) return rank(a) > rank(b);
  return a.tags < b.tags;
}

}  // namespace

void SurveySample::AddLine(const ScannedLine& line, const LineShape& shape) {
  Line kept;
  kept.length = static_cast<std::uint32_t>(std::min<std::uint64_t>(line.length, UINT32_MAX));
  kept.shape = shape;
  kept.head_size = static_cast<std::uint8_t>(std::min(line.head.size(), kHeadBytes));
  std::copy_n(line.head.data(), kept.head_size, kept.head);
  lines_.push_back(kept);
}

std::string ChooseOpeningTag(const SurveySample& sample, const Layout& layout) {
  std::vector<std::pair<std::string, std::size_t>> starts;  // in order of first start
  bool after_gap = true;
  for (const SurveySample::Line& line : sample.Lines()) {
    if (layout.IsLabel(line.shape) && after_gap) {
      const std::string tag(TagOf(line.shape, line.Head()));
      auto it = std::find_if(starts.begin(), starts.end(),
                             [&](const auto& entry) { return entry.first == tag; });
      if (it == starts.end()) {
        starts.emplace_back(tag, 1);
      } else {
        ++it->second;
      }
    }
    if (layout.IsLabel(line.shape)) after_gap = false;
    if (line.shape.kind == LineKind::kBlank) after_gap = true;
  }
  std::string best;
  std::size_t most = 0;
  for (const auto& [tag, count] : starts) {
    if (count > most) {
      best = tag;
      most = count;
    }
  }
  return best;
}

int WantedField(std::string_view tag) {
  static constexpr std::pair<std::string_view, int> kWanted[] = {
      {"TI", 0}, {"T1", 0}, {"AU", 1}, {"A1", 1}, {"AF", 1}, {"FAU", 1}, {"SO", 2}, {"T2", 2},
      {"JO", 2}, {"JF", 2}, {"JT", 2}, {"JA", 2}, {"J2", 2}, {"TA", 2},  {"JI", 2}, {"J9", 2},
      {"PY", 3}, {"DP", 3}, {"Y1", 3}, {"DA", 3}, {"DO", 4}, {"DI", 4},
  };
  for (const auto& [name, field] : kWanted) {
    if (name == tag) return field;
  }
  return -1;
}

LabelTrial::LabelTrial(const SurveySample& sample, const Layout& layout, const TagTally& tally)
    : layout_(layout), opening_(tally.OpeningIndex()) {
  for (const TagRow& row : tally.Rows()) tags_.push_back(row.tag);
  const auto& all_lines = sample.Lines();
  const std::size_t data_column = static_cast<std::size_t>(layout.DataColumn());
  // Tags by their keys, for the label lines.
  std::vector<std::pair<LabelKey, int>> keys;
  for (std::size_t i = 0; i < tally.Rows().size(); ++i) {
    const std::string& tag = tally.Rows()[i].tag;
    keys.emplace_back(MakeLabelKey(tag.data(), tag.size(), tag.size()), static_cast<int>(i));
  }
  std::size_t count = all_lines.size();
  info_.reserve(count);
  skeleton_.reserve(count * 10);
  std::vector<std::size_t> opening_end;
  int owner = -1;
  int citation = -1;
  char digits[24];
  for (std::size_t i = 0; i < count; ++i) {
    const SurveySample::Line& line = all_lines[i];
    info_.emplace_back();
    LineInfo& info = info_.back();
    info.kind = line.shape.kind;
    if (layout.IsLabel(line.shape)) {
      info.label = true;
      const LabelKey key = TagKey(line.head, line.shape.tag_length);
      for (const auto& [k, index] : keys) {
        if (k == key) info.tag = index;
      }
      owner = info.tag;
      if (info.tag >= 0 && info.tag == opening_) {
        info.opening = true;
        ++citation;
        first_line_.push_back(i);
      }
    } else if (line.shape.kind != LineKind::kIndented) {
      owner = -1;
    }
    info.owner = owner;
    info.citation = citation;
    // The line as the passes see it, its data replaced by a marker.
    const auto marker = [&] {
      char* end = digits + sizeof digits;
      char* p = end;
      std::size_t n = i;
      do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
      } while (n > 0);
      *--p = '@';
      skeleton_.append(p, static_cast<std::size_t>(end - p));
      info.marked = true;
    };
    if (line.shape.kind == LineKind::kBlank) {
      skeleton_.append(std::min(line.length, kBlanksKept), ' ');
    } else if (line.head_size > 0 && line.head[0] == ' ') {
      skeleton_.append(std::min(line.shape.indent, kBlanksKept), ' ');
      marker();
    } else {
      const std::size_t keep = line.length >= data_column ? data_column - 1 : line.length;
      for (std::size_t k = 0; k < keep && k < line.head_size; ++k)
        skeleton_ += Sanitized(line.head[k]);
      if (line.length >= data_column) marker();
    }
    skeleton_ += '\n';
    if (info.opening) {
      opening_end.push_back(skeleton_.size());
      // The opening line after the last citation tried is the last line needed.
      if (first_line_.size() > kMaxCitations) {
        count = i + 1;
        break;
      }
    }
  }
  const bool whole = sample.Whole() && count == all_lines.size();
  // A sample cut short ends inside its last citation: that one is not
  // tried, and its opening line stays as the line that follows the last.
  std::size_t stored = first_line_.size();
  citations_ = whole ? stored : (stored > 0 ? stored - 1 : 0);
  citations_ = std::min(citations_, kMaxCitations);
  cut_.resize(citations_ + 1);
  for (std::size_t c = 0; c <= citations_; ++c) {
    cut_[c] = c < stored ? opening_end[c] : skeleton_.size();
  }
  first_line_.push_back(info_.size());
  // The tags that every citation tried has.
  std::vector<std::size_t> citations_with(tags_.size(), 0);
  std::vector<std::size_t> last_seen(tags_.size(), static_cast<std::size_t>(-1));
  for (std::size_t c = 0; c < citations_; ++c) {
    for (std::size_t l = first_line_[c]; l < first_line_[c + 1]; ++l) {
      const int tag = info_[l].label ? info_[l].tag : -1;
      if (tag >= 0 && last_seen[static_cast<std::size_t>(tag)] != c) {
        last_seen[static_cast<std::size_t>(tag)] = c;
        ++citations_with[static_cast<std::size_t>(tag)];
      }
    }
  }
  for (std::size_t t = 0; t < tags_.size(); ++t) {
    if (citations_ > 0 && citations_with[t] == citations_) every_.push_back(static_cast<int>(t));
  }
}

std::vector<std::string> LabelTrial::Labels(const std::vector<int>& tags) const {
  std::vector<std::string> labels;
  for (int tag : tags) labels.push_back(tags_[static_cast<std::size_t>(tag)]);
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
  const auto work = [&](Buffers& buffers) {
    for (std::size_t i; (i = next.fetch_add(1)) < lists.size();) {
      outcomes[i] = TryWith(lists[i], citations, false, buffers);
    }
  };
  const std::size_t helpers = std::min(kTrialThreads, lists.size() / 8);
  std::vector<Buffers> buffers(helpers);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work, std::ref(buffers[t]));
  work(buffers_);
  for (std::thread& thread : threads) thread.join();
  return outcomes;
}

TrialOutcome LabelTrial::TryWith(const std::vector<int>& tags, std::size_t citations, bool explain,
                                 Buffers& buffers) const {
  TrialOutcome outcome;
  outcome.tags = tags;
  citations = std::min(citations, citations_);
  outcome.citations = citations;
  std::vector<bool> slots(5, false);
  for (int tag : tags) {
    const int field = WantedField(tags_[static_cast<std::size_t>(tag)]);
    if (field >= 0 && !slots[static_cast<std::size_t>(field)]) {
      slots[static_cast<std::size_t>(field)] = true;
      ++outcome.wanted;
      outcome.wanted_mask |= 16u >> field;
    }
  }
  const PassSettings settings(Labels(tags), layout_.width, layout_.DataColumn());

  std::string& work_ = buffers.work;
  std::string& output_ = buffers.output;
  work_.clear();
  output_.clear();
  try {
    MemorySource download(std::string_view(skeleton_).substr(0, cut_[citations]));
    TextReader download_reader(download, kTrialBuffer);
    StringSink work(work_);
    LineWriter work_writer(work, kTrialBuffer);
    std::int16_t counter = 0;
    CleanUpPass(download_reader, work_writer, settings, counter, {});
    MemorySource work_source(work_);
    TextReader work_reader(work_source, kTrialBuffer);
    StringSink output(output_);
    LineWriter output_writer(output, kTrialBuffer);
    std::vector<std::string> fields;
    ConvertPass(work_reader, output_writer, settings, fields, counter, {});
  } catch (const Failure&) {
    if (explain) outcome.warnings.push_back("the passes fail on this download with these labels");
    return outcome;
  }

  // Which field each tag fills.
  std::vector<int> field_of(tags_.size(), -1);
  for (std::size_t f = 0; f < tags.size(); ++f)
    field_of[static_cast<std::size_t>(tags[f])] = static_cast<int>(f);
  const std::size_t n = tags.size();

  // What the explanation gathers.
  std::map<JoinedLines, std::pair<std::size_t, std::size_t>> joined;  // lines, citations
  std::vector<std::size_t> lost_repeats(n), lost_values(n), lost_lines(n), lost_line_citations(n);
  std::size_t merged_citations = 0;

  std::vector<std::vector<std::uint32_t>> actual(n), expected(n);
  const std::string& text = output_;
  long previous = -1;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    for (auto& ids : actual) ids.clear();
    std::size_t field = 0;
    for (std::size_t i = pos; i < end; ++i) {
      const char c = text[i];
      if (c == '"' && i + 2 < end && text[i + 1] == ',' && text[i + 2] == '"') {
        if (field + 1 < n) ++field;
        i += 2;
      } else if (c == '@') {
        std::uint32_t id = 0;
        while (i + 1 < end && text[i + 1] >= '0' && text[i + 1] <= '9')
          id = id * 10 + static_cast<std::uint32_t>(text[++i] - '0');
        if (id < info_.size()) actual[field].push_back(id);
      }
    }
    pos = end + 2;
    // The row's citations: up to the last opening line in its first field.
    long last = -1;
    for (auto it = actual[0].rbegin(); it != actual[0].rend(); ++it) {
      if (info_[*it].opening) {
        last = info_[*it].citation;
        break;
      }
    }
    if (last <= previous) last = previous + 1;
    const long first = previous + 1;
    previous = last;
    if (static_cast<std::size_t>(first) >= citations) continue;  // the line after the last
    if (last > first) {
      ++outcome.merged_rows;
      merged_citations += static_cast<std::size_t>(
          std::min<long>(last, static_cast<long>(citations) - 1) - first + 1);
      continue;
    }
    const std::size_t c = static_cast<std::size_t>(first);
    for (auto& ids : expected) ids.clear();
    for (std::size_t l = first_line_[c]; l < first_line_[c + 1]; ++l) {
      const LineInfo& line = info_[l];
      if (line.marked && line.owner >= 0 && field_of[static_cast<std::size_t>(line.owner)] >= 0) {
        expected[static_cast<std::size_t>(field_of[static_cast<std::size_t>(line.owner)])]
            .push_back(static_cast<std::uint32_t>(l));
      }
    }
    bool right = true;
    for (std::size_t f = 0; f < n; ++f) {
      if (actual[f] == expected[f]) continue;
      right = false;
      std::vector<std::uint32_t> a = actual[f];
      std::sort(a.begin(), a.end());
      std::vector<std::uint32_t> foreign, missing;
      std::set_difference(a.begin(), a.end(), expected[f].begin(), expected[f].end(),
                          std::back_inserter(foreign));
      std::set_difference(expected[f].begin(), expected[f].end(), a.begin(), a.end(),
                          std::back_inserter(missing));
      outcome.foreign_lines += foreign.size();
      if (!explain) continue;
      // What each foreign line is, in words, and why it is there.
      std::map<JoinedLines, std::size_t> joined_here;
      for (std::uint32_t id : foreign) {
        const LineInfo& line = info_[id];
        const std::string owner =
            line.owner >= 0 ? tags_[static_cast<std::size_t>(line.owner)] : "";
        const bool listed = line.owner >= 0 && field_of[static_cast<std::size_t>(line.owner)] >= 0;
        const char* out_of_order = "the record's fields are not in the labels' order there";
        JoinedLines what;
        if (line.kind == LineKind::kIndented && owner.empty()) {
          what = {"indented line", "indented lines", "after untagged text", ""};
        } else if (line.kind == LineKind::kIndented) {
          what = {"continuation line", "continuation lines", "of " + owner,
                  listed ? out_of_order : "list " + owner + ", or end the list before it"};
        } else if (line.label) {
          what = {owner + " line", owner + " lines", "", out_of_order};
        } else {
          what = {"untagged line", "untagged lines", "",
                  "they begin like a label, so pass one keeps them"};
        }
        what.field = f;
        ++joined_here[what];
      }
      for (const auto& [what, count] : joined_here) {
        auto& entry = joined[what];
        entry.first += count;
        ++entry.second;
      }
      std::size_t values = 0, repeats = 0, continuation = 0;
      for (std::uint32_t id : missing) {
        if (info_[id].kind == LineKind::kIndented) {
          ++continuation;
        } else {
          ++values;
        }
      }
      for (std::uint32_t id : expected[f]) {
        if (info_[id].label) ++repeats;
      }
      if (values > 0) ++(repeats > 1 && values < repeats ? lost_repeats[f] : lost_values[f]);
      if (continuation > 0) {
        lost_lines[f] += continuation;
        ++lost_line_citations[f];
      }
    }
    if (right) ++outcome.right;
  }
  if (!explain) return outcome;

  const std::vector<std::string> labels = Labels(tags);
  if (outcome.merged_rows > 0) {
    outcome.warnings.push_back(Plural(outcome.merged_rows, "row holds", "rows hold") + " " +
                               std::to_string(merged_citations) +
                               " citations: a record ran on into the next citation");
  }
  for (const auto& [what, counts] : joined) {
    std::string warning = Plural(counts.first, what.one.c_str(), what.many.c_str());
    if (!what.which.empty()) warning += " " + what.which;
    warning +=
        " joined " + labels[what.field] + " in " + Plural(counts.second, "citation", "citations");
    if (!what.why.empty()) warning += ": " + what.why;
    outcome.warnings.push_back(warning);
  }
  for (std::size_t f = 0; f < n; ++f) {
    if (lost_repeats[f] > 0) {
      outcome.warnings.push_back(
          labels[f] + " keeps only some of its values in " +
          Plural(lost_repeats[f], "citation", "citations") +
          ": a repeated tag that comes back after another tag replaces what it held");
    }
    if (lost_values[f] > 0) {
      outcome.warnings.push_back(
          labels[f] + " is empty or replaced in " +
          Plural(lost_values[f], "citation that has", "citations that have") +
          " it: the record ended or moved on before it");
    }
    if (lost_lines[f] > 0) {
      outcome.warnings.push_back(labels[f] + " lost " +
                                 Plural(lost_lines[f], "continuation line", "continuation lines") +
                                 " in " + Plural(lost_line_citations[f], "citation", "citations") +
                                 ": they ended the record, or no label keeps indented lines");
    }
  }
  return outcome;
}

TrialOutcome LabelTrial::Search(std::string& why_not, const std::vector<bool>* allowed) const {
  TrialOutcome none;
  if (citations_ == 0 || opening_ < 0) {
    why_not = "no citation was found to try labels on";
    return none;
  }
  std::vector<int> every;  // tags that every citation has, in order of first appearance
  for (int tag : every_) {
    if (tag != opening_ && (!allowed || (static_cast<std::size_t>(tag) < allowed->size() &&
                                         (*allowed)[static_cast<std::size_t>(tag)]))) {
      every.push_back(tag);
    }
  }
  if (every.empty()) {
    why_not = "no tag besides " + tags_[static_cast<std::size_t>(opening_)] +
              " is in every citation, so no label list can end every record";
    return none;
  }
  const std::size_t max_labels = std::min<std::size_t>(6, every.size() + 1);
  const std::size_t min_labels = std::min<std::size_t>(4, max_labels);
  const std::size_t screen = std::min(kScreenCitations, citations_);

  // Lists tried in the first round, by their tags.
  std::map<std::vector<int>, TrialOutcome> screened;
  const auto screen_all = [&](std::vector<std::vector<int>> lists) {
    std::vector<std::vector<int>> fresh;
    for (const auto& tags : lists) {
      if (!screened.contains(tags) && std::find(fresh.begin(), fresh.end(), tags) == fresh.end()) {
        fresh.push_back(tags);
      }
    }
    std::vector<TrialOutcome> outcomes = TryAll(fresh, screen);
    for (TrialOutcome& outcome : outcomes) screened[outcome.tags] = std::move(outcome);
    std::vector<TrialOutcome> result;
    for (const auto& tags : lists) result.push_back(screened[tags]);
    return result;
  };

  std::vector<TrialOutcome> beam = screen_all({{opening_}});
  std::vector<TrialOutcome> pool;
  for (std::size_t size = 2; size <= max_labels; ++size) {
    std::vector<std::vector<int>> lists;
    for (const TrialOutcome& list : beam) {
      for (int tag : every) {
        // In the order of the records: each label after the one before.
        if (list.tags.size() > 1 && tag <= list.tags.back()) continue;
        std::vector<int> tags = list.tags;
        tags.push_back(tag);
        lists.push_back(tags);
      }
    }
    std::vector<TrialOutcome> next = screen_all(lists);
    std::sort(next.begin(), next.end(), Better);
    if (size >= min_labels) pool.insert(pool.end(), next.begin(), next.end());
    if (next.size() > kBeamWidth) next.resize(kBeamWidth);
    beam = std::move(next);
    if (beam.empty()) break;
  }
  std::sort(pool.begin(), pool.end(), Better);
  if (pool.size() > kFinalists) pool.resize(kFinalists);
  // The rounds above grow lists at their end only, and a list whose last
  // label does not follow its predecessor closely fails however good its
  // beginning. So the best lists are improved further by adding a label
  // anywhere, leaving one out, or putting one in another's place.
  const std::size_t climbers = std::min<std::size_t>(pool.size(), kClimbers);
  for (std::size_t i = 0; i < climbers; ++i) {
    TrialOutcome current = pool[i];
    for (std::size_t step = 0; step < kClimbSteps; ++step) {
      std::vector<std::vector<int>> near;
      auto consider = [&](std::vector<int> tags) {
        if (tags.size() < min_labels || tags.size() > max_labels) return;
        std::sort(tags.begin() + 1, tags.end());
        near.push_back(std::move(tags));
      };
      const std::vector<int>& tags = current.tags;
      for (int tag : every) {
        if (std::find(tags.begin(), tags.end(), tag) != tags.end()) continue;
        std::vector<int> added = tags;
        added.push_back(tag);
        consider(added);
        for (std::size_t k = 1; k < tags.size(); ++k) {
          std::vector<int> replaced = tags;
          replaced[k] = tag;
          consider(replaced);
        }
      }
      for (std::size_t k = 1; k < tags.size(); ++k) {
        std::vector<int> removed = tags;
        removed.erase(removed.begin() + static_cast<long>(k));
        consider(removed);
      }
      TrialOutcome best_near = current;
      for (TrialOutcome& outcome : screen_all(near)) {
        if (Better(outcome, best_near)) best_near = std::move(outcome);
      }
      if (best_near.tags == current.tags) break;
      current = std::move(best_near);
    }
    pool.push_back(std::move(current));
  }
  TrialOutcome best;
  bool have = false;
  std::vector<std::vector<int>> tried;
  for (const TrialOutcome& finalist : pool) {
    if (std::find(tried.begin(), tried.end(), finalist.tags) != tried.end()) continue;
    tried.push_back(finalist.tags);
    TrialOutcome full = Try(finalist.tags, citations_, true);
    if (!have || Better(full, best)) {
      best = std::move(full);
      have = true;
    }
  }
  if (!have) {
    why_not = "no label list could be tried";
    return none;
  }
  return best;
}

}  // namespace citeweld
