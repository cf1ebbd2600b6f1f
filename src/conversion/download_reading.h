#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "conversion/convert_inputs.h"
#include "conversion/download_plan.h"

namespace citeweld {

/// How one download is read into a writer.
struct ReadingSettings {
  bool progress = false;  ///< a progress line on standard error
  /// A regular download read from this offset on with pread, whatever was
  /// read of it before, and its records' offsets those of the file (the
  /// readings of a search for duplicates); none: from where it stands.
  std::optional<std::uint64_t> from;
};

/// True when the download is read in chunks side by side: a named regular
/// file, of a layout whose records begin at an opening line, its records
/// not numbered in the output.
bool ReadsInChunks(ConvertInput& input, const DownloadPlan& plan);

/// Reads one download into `writer`, its records mapped by `mapper` (null:
/// as read): a regular file in chunks on threads side by side, anything
/// else read ahead on a thread of its own while this one reads the records
/// and writes them. Returns what the reading passed over.
TagReadingCounts ReadDownload(ConvertInput& input, const DownloadPlan& plan, RecordWriter& writer,
                              std::unique_ptr<RecordMapper> mapper,
                              const ReadingSettings& settings);

}  // namespace citeweld
