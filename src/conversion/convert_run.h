#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "by_tag/text_repair.h"
#include "conversion/convert_account.h"
#include "conversion/convert_inputs.h"
#include "conversion/download_plan.h"
#include "engine/text_reader.h"
#include "files/byte_stream.h"
#include "files/output_target.h"

namespace citeweld {

/// What `convert` writes.
enum class OutputFormat : std::uint8_t { kCsv, kJsonLines, kRis };

/// How a convert run writes and reads its downloads.
struct RunSettings {
  OutputFormat format = OutputFormat::kCsv;
  std::optional<std::vector<std::string>> tags;  ///< by tag (-l); none: named fields
  std::string join = "; ";
  bool header = true;
  TextEncoding encoding = TextEncoding::kGuess;
  bool progress = false;          ///< progress lines of the readings
  bool copying_progress = false;  ///< a progress line of a download copied to read it twice
  /// The opening tag given: a download where it begins no record fails.
  std::optional<std::string> opener;
  bool dedup = false;                       ///< one row per work
  std::optional<std::string> duplicates;    ///< the list of groups
  std::optional<std::string> possible;      ///< the list of possible pairs
  std::size_t max_line_length = kMaxLineLength;  ///< the longest line read
};

using ConvertInputs = std::vector<std::unique_ptr<ConvertInput>>;

/// The writer of the output: its header the fields or the tags, which it
/// sets in `columns`.
std::unique_ptr<RecordWriter> MakeWriter(const RunSettings& settings, ByteSink& sink,
                                         const std::vector<DownloadPlan>& plans,
                                         std::vector<std::string>& columns);

/// What the readings of a run found.
struct RunOutcome {
  using Lists = std::vector<std::unique_ptr<OutputTarget>>;
  std::vector<DownloadAccount> accounts;  ///< none: a download failed, with its message
  WrittenCounts written;                  ///< over every download
  DedupAccount dedup;
  Lists lists;  ///< the lists of duplicates written, still to commit
};

/// Reads every download into `writer`, in the plans' fields or tags; with
/// `settings.dedup` first searches every download for duplicates, leaves
/// them out and writes the lists asked for.
RunOutcome ReadDownloads(const RunSettings& settings, ConvertInputs& inputs,
                         const std::vector<DownloadPlan>& plans, RecordWriter& writer,
                         const std::vector<std::string>& columns);

}  // namespace citeweld
