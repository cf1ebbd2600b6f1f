#include "judge/judge_run.h"

#include <algorithm>

#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "engine/line_writer.h"
#include "engine/pass_stats.h"
#include "engine/text_reader.h"
#include "files/byte_stream.h"
#include "judge/form_rows.h"

namespace citeweld {
namespace {

// Buffers of the passes on a text in memory, which is small.
constexpr std::size_t kBuffer = std::size_t{64} << 10;

/// Appends to a string that keeps its memory from one run to the next.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string& text) : text_(text) {}
  void Write(const char* data, std::size_t size) override { text_.append(data, size); }

 private:
  std::string& text_;
};

/// Drops what is written: the judge needs the rows' lines, not their bytes.
class NoSink : public ByteSink {
 public:
  void Write(const char*, std::size_t) override {}
};

}  // namespace

std::string TagOfLabel(const std::string& label) {
  const std::size_t end = label.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : label.substr(0, end + 1);
}

std::vector<std::string> TagsOfLabels(const std::vector<std::string>& labels) {
  std::vector<std::string> tags;
  for (const std::string& label : labels) tags.push_back(TagOfLabel(label));
  return tags;
}

JudgeCounts JudgeFormRules(std::string_view text, const PassSettings& settings, TruthSource& truth,
                           std::string& work, const JudgedRun& run) {
  PassStats stats;
  work.clear();
  // Buffers no larger than the text needs: a search tries thousands of
  // lists, most of them on a few citations.
  const std::size_t buffer = std::min(kBuffer, text.size() + 1);
  {
    MemorySource download(text);
    TextReader reader(download, buffer);
    StringSink sink(work);
    LineWriter writer(sink, buffer);
    std::int16_t counter = 0;
    CleanUpPass(reader, writer, settings, counter, {}, &stats);
  }
  Judge judge(TagsOfLabels(settings.LabelList), settings.DataColumn, truth, run.tag_numbers);
  judge.JudgeFirst(run.records);
  if (!run.field_of_label.empty()) judge.CountFields(run.field_of_label, run.fields);
  FormRowRecorder recorder(settings.LabelList.size(), judge);
  stats.Observer = &recorder;
  MemorySource work_source(work);
  TextReader reader(work_source, std::min(kBuffer, work.size() + 1));
  NoSink none;
  LineWriter writer(none, buffer);
  std::vector<std::string> fields;
  std::int16_t counter = 0;
  ConvertPass(reader, writer, settings, fields, counter, {}, &stats);
  judge.Finish();
  return judge.Counts();
}

}  // namespace citeweld
