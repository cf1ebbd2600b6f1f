#include "survey/trial_run.h"

#include <string_view>

#include "engine/clean_up_pass.h"
#include "engine/line_writer.h"
#include "engine/record_builder.h"
#include "engine/text_reader.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// Buffers of the passes on the sample, which is small.
constexpr std::size_t kTrialBuffer = std::size_t{64} << 10;

/// Appends to a string that keeps its memory from one trial to the next.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string& text) : text_(text) {}
  void Write(const char* data, std::size_t size) override { text_.append(data, size); }

 private:
  std::string& text_;
};

// The line numbers of the markers in a field's text.
void ReadMarks(std::string_view field, std::size_t lines, std::vector<std::uint32_t>& marks) {
  marks.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '@') continue;
    std::uint32_t id = 0;
    while (i + 1 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '9') {
      id = id * 10 + static_cast<std::uint32_t>(field[++i] - '0');
    }
    if (id < lines) marks.push_back(id);
  }
}

}  // namespace

bool RunTrial(const MarkedSample& marked, const PassSettings& settings, std::size_t citations,
              TrialBuffers& buffers, const std::function<void(const RowMarks&)>& row) {
  buffers.work.clear();
  try {
    MemorySource download(std::string_view(marked.skeleton).substr(0, marked.cut[citations]));
    TextReader download_reader(download, kTrialBuffer);
    StringSink work(buffers.work);
    LineWriter work_writer(work, kTrialBuffer);
    std::int16_t counter = 0;
    CleanUpPass(download_reader, work_writer, settings, counter, {});

    // Pass two's records, read as they are built rather than written.
    MemorySource work_source(buffers.work);
    TextReader work_reader(work_source, kTrialBuffer);
    buffers.fields.assign(settings.LabelList.size(), std::string());
    buffers.marks.resize(settings.LabelList.size());
    RecordBuilder builder(work_reader, settings, buffers.fields);
    while (!work_reader.AtEnd()) {
      const std::string_view line = work_reader.ReadTextLine();
      if (!builder.StartsRecord(line)) continue;
      builder.Build(line);
      for (std::size_t f = 0; f < buffers.fields.size(); ++f) {
        ReadMarks(buffers.fields[f], marked.lines.size(), buffers.marks[f]);
        buffers.fields[f].clear();
      }
      row(buffers.marks);
    }
  } catch (const Failure&) {
    return false;
  }
  return true;
}

}  // namespace citeweld
