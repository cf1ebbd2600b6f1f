#pragma once

// Runs the passes on byte strings for the tests and the fuzz target.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "files/byte_stream.h"

namespace citeweld {

/// How the bytes are cut up on their way: source chunks and buffer sizes.
struct Chunking {
  std::size_t source_chunk = static_cast<std::size_t>(-1);
  std::size_t reader_buffer = std::size_t{1} << 20;
  std::size_t writer_buffer = std::size_t{1} << 20;
};

/// What a pass left behind: the bytes written, the counter, every value shown.
struct PassRun {
  std::string text;
  std::int16_t counter = 0;
  std::vector<std::int16_t> shown;
};

/// Settings for label length `l`, data column `c` and the labels as typed
/// (each filled up with blanks to `l` characters).
inline PassSettings MakeSettings(int l, int c, std::initializer_list<std::string_view> typed) {
  return PassSettings(std::vector<std::string>(typed.begin(), typed.end()), l, c);
}

/// `lines`, each followed by CR LF.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

/// Pass one on `download`. A failure propagates; `run` keeps what was shown.
/// With `stats`, the pass counts into it.
inline void CleanUp(std::string_view download, const PassSettings& settings, PassRun& run,
                    Chunking chunking = {}, std::size_t max_line_length = kMaxLineLength,
                    PassStats* stats = nullptr) {
  MemorySource source(download, chunking.source_chunk);
  TextReader reader(source, chunking.reader_buffer, max_line_length);
  MemorySink sink;
  LineWriter writer(sink, chunking.writer_buffer);
  try {
    CleanUpPass(reader, writer, settings, run.counter,
                [&run](std::int16_t counter) { run.shown.push_back(counter); }, stats);
  } catch (...) {
    run.text = sink.Data();
    throw;
  }
  run.text = sink.Data();
}

/// Pass two on `work`. A failure propagates; `run` keeps the output so far.
/// With `stats`, the pass counts into it.
inline void Convert(std::string_view work, const PassSettings& settings, PassRun& run,
                    Chunking chunking = {}, std::size_t max_line_length = kMaxLineLength,
                    PassStats* stats = nullptr) {
  MemorySource source(work, chunking.source_chunk);
  TextReader reader(source, chunking.reader_buffer, max_line_length);
  MemorySink sink;
  LineWriter writer(sink, chunking.writer_buffer);
  std::vector<std::string> fields;
  try {
    ConvertPass(reader, writer, settings, fields, run.counter,
                [&run](std::int16_t counter) { run.shown.push_back(counter); }, stats);
  } catch (...) {
    run.text = sink.Data();
    throw;
  }
  run.text = sink.Data();
}

/// Both passes on `download`; returns the output file's bytes.
inline std::string ConvertDownload(std::string_view download, const PassSettings& settings,
                                   Chunking chunking = {}) {
  PassRun one;
  CleanUp(download, settings, one, chunking);
  PassRun two;
  Convert(one.text, settings, two, chunking);
  return two.text;
}

}  // namespace citeweld
