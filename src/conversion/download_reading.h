#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "conversion/convert_inputs.h"
#include "conversion/download_plan.h"
#include "engine/text_reader.h"
#include "engine/utf16_text.h"

namespace citeweld {

/// How one download is read into a writer.
struct ReadingSettings {
  bool progress = false;  ///< a progress line on standard error
  /// A regular download read from this offset on with pread, whatever was
  /// read of it before, and its records' offsets those of the file (the
  /// readings of a search for duplicates); none: from where it stands.
  std::optional<std::uint64_t> from;
  std::size_t max_line_length = kMaxLineLength;  ///< a longer line fails, with its number
};

/// What the reading of a download found besides the records.
struct DownloadReading {
  TagReadingCounts counts;
  Utf16 utf16 = Utf16::kNone;        ///< decoded from UTF-16
  std::uint64_t utf16_replaced = 0;  ///< broken UTF-16 decoded as U+FFFD
};

/// True when the download is read in chunks side by side: a named regular
/// file, not UTF-16 (decoded from its start), of a layout whose records
/// begin at an opening line, its records not numbered in the output.
bool ReadsInChunks(ConvertInput& input, const DownloadPlan& plan);

/// Reads one download into `writer`, its records mapped by `mapper` (null:
/// as read): a regular file in chunks on threads side by side, anything
/// else read ahead on a thread of its own while this one reads the records
/// and writes them, decoding UTF-16 if it is that. Returns what the reading
/// passed over.
DownloadReading ReadDownload(ConvertInput& input, const DownloadPlan& plan, RecordWriter& writer,
                              std::unique_ptr<RecordMapper> mapper,
                              const ReadingSettings& settings);

}  // namespace citeweld
