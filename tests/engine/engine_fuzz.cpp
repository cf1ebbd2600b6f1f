// Fuzz target for the conversion engine: arbitrary bytes in, both passes in
// memory, never a crash, a hang or a read out of bounds.
//
// Input layout: 7 parameter bytes, then the download.
//   0: label length L = byte % 13
//   1: number of fields N = 1 + byte % 12
//   2: data column C = 1 + byte % 12 below 128, else 1 + byte % 99
//   3: source chunk size = 1 + byte % 16, whole input from 240 on
//   4: reader buffer size = 1 + byte % 64, 64 KiB (more than any input) from 200 on
//   5: line and record limit = 16 << (byte % 10) bytes, 256 MiB from 250 on
//   6: label choice: each label is the start of a line of the download
//      (line i * (1 + byte % 4)), its last byte % L characters blanked
//      (no blanking when L is 0).
//
// Besides not crashing, the run checks: the reader against a plain byte by
// byte reference, pass one against a direct search of the packed labels,
// and that pass two gives the same bytes and failure at any chunking.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pass_harness.h"
#include "files/failure.h"

namespace citeweld {
namespace {

// A buffer larger than any input the fuzzer makes.
constexpr std::size_t kWhole = std::size_t{1} << 16;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "engine fuzz check failed: %s\n", what);
  std::abort();
}

// The lines of `text` by the reading rules, byte by byte. A line longer
// than `limit` ends the list and sets `too_long`.
std::vector<std::string> ReferenceLines(std::string_view text, std::size_t limit,
                                        bool& too_long) {
  std::vector<std::string> lines;
  too_long = false;
  const std::size_t end = std::min(text.find('\x1a'), text.size());
  std::size_t i = 0;
  while (i < end) {
    std::string line;
    while (i < end && text[i] != '\r' && text[i] != '\n') {
      if (text[i] != '\0') line += text[i];
      ++i;
    }
    if (i < end && text[i] == '\r' && i + 1 < end && text[i + 1] == '\n') ++i;
    ++i;
    if (line.size() > limit) {
      too_long = true;
      return lines;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The work file pass one must write for `lines`, by a direct search.
std::string ReferenceWorkFile(const std::vector<std::string>& lines, const PassSettings& s) {
  std::string work;
  bool in_run = false;
  const std::size_t l = static_cast<std::size_t>(s.LabelLength);
  for (const std::string& line : lines) {
    const std::string probe =
        (line.size() == l + 1 && line[l] == ' ') ? line : line.substr(0, l);
    const std::size_t p = probe.empty() ? 1 : s.PackedLabels.find(probe) + 1;
    if (p >= 2) {
      work += line + "\r\n";
      in_run = false;
    } else if (!in_run) {
      work += std::string(kSeparatorLine) + "\r\n";
      in_run = true;
    }
  }
  return work + std::string(kEndSentinel) + "\r\n";
}

struct Outcome {
  std::string text;
  std::optional<int> error;
  std::int16_t counter = 0;
};

Outcome RunConvert(std::string_view work, const PassSettings& settings, Chunking chunking,
                   std::size_t limit, PassStats* stats = nullptr) {
  Outcome outcome;
  PassRun run;
  try {
    Convert(work, settings, run, chunking, limit, stats);
  } catch (const Failure& failure) {
    outcome.error = failure.ErrorNumber;
  }
  outcome.text = run.text;
  outcome.counter = run.counter;
  return outcome;
}

void FuzzOne(const std::uint8_t* data, std::size_t size) {
  std::uint8_t p[7] = {};
  for (std::size_t i = 0; i < 7 && i < size; ++i) p[i] = data[i];
  const std::string_view download =
      size > 7 ? std::string_view(reinterpret_cast<const char*>(data) + 7, size - 7)
               : std::string_view();

  const int l = p[0] % 13;
  const int n = 1 + p[1] % 12;
  const int c = p[2] < 128 ? 1 + p[2] % 12 : 1 + p[2] % 99;
  Chunking chunking;
  chunking.source_chunk = p[3] >= 240 ? static_cast<std::size_t>(-1) : 1 + p[3] % 16u;
  chunking.reader_buffer = p[4] >= 200 ? kWhole : 1 + p[4] % 64u;
  chunking.writer_buffer = 1 + p[4] % 7u;
  const std::size_t limit = p[5] >= 250 ? kMaxLineLength : std::size_t{16} << (p[5] % 10);

  bool too_long = false;
  const std::vector<std::string> lines = ReferenceLines(download, limit, too_long);

  const std::size_t step = 1 + p[6] % 4u;
  const std::size_t blanked = l == 0 ? 0 : p[6] % static_cast<unsigned>(l);
  std::vector<std::string> labels;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * step;
    std::string label = at < lines.size() ? lines[at].substr(0, static_cast<std::size_t>(l)) : "";
    label.resize(static_cast<std::size_t>(l), ' ');
    for (std::size_t k = label.size() - blanked; k < label.size(); ++k) label[k] = ' ';
    labels.push_back(label);
  }
  PassSettings settings(labels, l, c);
  settings.MaxRecordSize = limit;

  // The reader, at the fuzzed chunking.
  {
    MemorySource source(download, chunking.source_chunk);
    TextReader reader(source, chunking.reader_buffer, limit);
    std::size_t count = 0;
    bool failed = false;
    try {
      while (!reader.AtEnd()) {
        const std::string_view line = reader.ReadTextLine();
        reader.AtEnd();  // must leave the line intact
        Check(count < lines.size() && line == lines[count], "reader line");
        ++count;
      }
    } catch (const Failure& failure) {
      Check(failure.ErrorNumber == error_number::kOutOfMemory, "reader failure is 7");
      failed = true;
    }
    Check(failed == too_long && count == lines.size(), "reader line count");
  }

  // Pass one.
  PassRun one;
  try {
    CleanUp(download, settings, one, chunking, limit);
  } catch (const Failure& failure) {
    Check(too_long && failure.ErrorNumber == error_number::kOutOfMemory, "pass one failure");
    return;
  }
  Check(!too_long, "pass one read a line over the limit");
  Check(one.text == ReferenceWorkFile(lines, settings), "work file");
  Check(one.counter == static_cast<std::int16_t>(lines.size()), "pass one counter");

  // Pass one counting: the same work file, and counts that add up.
  PassStats stats;
  PassRun counted;
  CleanUp(download, settings, counted, chunking, limit, &stats);
  Check(counted.text == one.text && counted.shown == one.shown, "counting changes pass one");
  std::size_t work_lines = 0;
  for (std::size_t at = 0; (at = one.text.find("\r\n", at)) != std::string::npos; at += 2) ++work_lines;
  Check(stats.LinesRead == lines.size() && stats.LinesKept + stats.SeparatorLines + 1 == work_lines &&
            stats.StrayContinuationLines <= stats.LinesKept,
        "pass one counts");

  // Pass two, at the fuzzed chunking and at the default one.
  const Outcome small = RunConvert(one.text, settings, chunking, kMaxLineLength);
  const Outcome large =
      RunConvert(one.text, settings, Chunking{kWhole, kWhole, kWhole}, kMaxLineLength);
  Check(small.text == large.text && small.error == large.error && small.counter == large.counter,
        "pass two depends on chunking");
  const Outcome counting = RunConvert(one.text, settings, chunking, kMaxLineLength, &stats);
  Check(counting.text == small.text && counting.error == small.error &&
            counting.counter == small.counter,
        "counting changes pass two");
  Check(stats.MergedRecords <= stats.Records && stats.EmptyFields.size() == settings.LabelList.size(),
        "pass two counts");
  for (std::size_t i = 0; i < stats.MergedRecordNumbers.size(); ++i) {
    Check(stats.MergedRecordNumbers[i] <= stats.Records &&
              (i == 0 || stats.MergedRecordNumbers[i - 1] < stats.MergedRecordNumbers[i]),
          "merged record numbers");
  }
  for (const std::uint64_t empty : stats.EmptyFields) Check(empty <= stats.Records, "empty fields");
  // Every separator's entry was there when pass two asked for it, and the
  // joined stray lines are kept lines with a tag behind them.
  Check(stats.StrayContinuationLines <= stats.LinesKept &&
            stats.StrayContinuationTags.size() <= PassStats::kMaxStrayTags &&
            (small.error || (stats.StrayContinuationLines == 0) == stats.StrayContinuationTags.empty()),
        "stray continuation counts");
  if (small.error) {
    Check(*small.error == error_number::kOutOfMemory ||
              *small.error == error_number::kInputPastEnd,
          "pass two failure is 7 or 62");
  }
  // Fields never hold a line end: every CR and LF is a record's CR LF.
  std::size_t records = 0;
  for (std::size_t i = 0; i < small.text.size(); ++i) {
    const char byte = small.text[i];
    Check(byte != '\0' && byte != '\x1a', "NUL or Ctrl-Z in the output");
    if (byte == '\r') {
      Check(i + 1 < small.text.size() && small.text[i + 1] == '\n', "CR without LF");
      ++records;
      ++i;
    } else {
      Check(byte != '\n', "LF without CR");
    }
  }
  Check(static_cast<std::int16_t>(records) == small.counter, "record counter");
  Check(small.error || stats.Records == records, "records counted");
}

}  // namespace
}  // namespace citeweld

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  citeweld::FuzzOne(data, size);
  return 0;
}
