/*
 * Reads one download into a RecordWriter, in one of two ways that ReadsInChunks chooses between. A
 * suitable file is split into ranges read side by side; anything else passes through a chain of
 * sources, from raw bytes through the progress count, the read-ahead and the UTF-16 decoding to
 * the tag reader, and is written record by record. Both ways feed the progress line through an
 * atomic count of records.
 */
#include "conversion/download_reading.h"

#include <atomic>
#include <cstring>

#include "by_tag/chunked_reading.h"
#include "conversion/convert_progress.h"
#include "engine/byte_order_mark.h"
#include "files/file_names.h"
#include "files/read_ahead.h"

namespace citeweld {
namespace {

// Reads a regular file in chunks on threads side by side, this thread
// writing their rows in order.
TagReadingCounts ReadChunked(InputFile& file, std::uint64_t begin, const DownloadPlan& plan,
                             RecordWriter& writer, ProgressLine& progress,
                             std::size_t max_line_length) {
  // Position plus bytes left is the end however much was read before, so `begin` may lie behind
  // the position: at 4096 with 6000 left and `begin` 0, the total is 10096.
  const std::uint64_t end = file.Position() + file.BytesLeft();
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(end - begin, nullptr, &records);
  const FileRanges ranges(file);
  ChunkPlan chunks;
  chunks.max_line_length = max_line_length;
  TagReadingCounts counts = ReadInChunks(
      ranges, begin, end, plan.layout, plan.tags, writer, chunks,
      [&](std::uint64_t bytes, std::uint64_t written) {
        // Stored before the call that may redraw the line, so that it shows the new count.
        records.store(written, std::memory_order_relaxed);
        progress.Read(bytes);
      });
  progress.Erase();
  return counts;
}

// The bytes of a byte-order mark at `at` in the file (3), or 0.
std::uint64_t MarkAt(const InputFile& file, std::uint64_t at) {
  FileRange head(file, at, at + 3);
  char bytes[3];
  std::size_t got = 0;
  while (got < 3) {
    const std::size_t n = head.Read(bytes + got, 3 - got);
    // A read may give fewer bytes than asked, so it is repeated; a file that ends before three
    // bytes has no mark.
    if (n == 0) return 0;
    got += n;
  }
  return std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

}  // namespace

bool ReadsInChunks(ConvertInput& input, const DownloadPlan& plan) {
  bool numbered = false;
  if (plan.fields) {
    for (const FieldPlan::Field& field : plan.fields->fields) {
      // A record's number depends on how many came before it, which a chunk read beside the others
      // does not know.
      numbered = numbered || field.named->name == "record";
    }
  }
  // The name is tested first, so that a standard stream is not asked for the rest.
  return !IsStandardStream(input.Name()) && input.Opened().IsRegular() &&
         !plan.layout.RecordsByBlankLines() && !numbered && input.Utf16Order() == Utf16::kNone;
}

DownloadReading ReadDownload(ConvertInput& input, const DownloadPlan& plan, RecordWriter& writer,
                             std::unique_ptr<RecordMapper> mapper,
                             const ReadingSettings& settings) {
  ProgressLine progress(settings.progress, ProgressLine::Reading::kByTag);
  // Set for each download, null included, so that the mapper of the one before is not used again.
  writer.SetMapper(std::move(mapper));
  InputFile& file = input.Input();
  DownloadReading reading;
  if (ReadsInChunks(input, plan)) {
    reading.counts = ReadChunked(file, settings.from.value_or(file.Position()), plan, writer,
                                 progress, settings.max_line_length);
    return reading;
  }
  // Once, in order: the file from an offset, or the download as it comes.
  std::optional<FileRange> again;
  if (settings.from) again.emplace(file, *settings.from, file.Position() + file.BytesLeft());
  // Each stage reads from the one declared before it. Destruction runs in reverse, so the
  // read-ahead goes while its source and the progress line still exist; keep this order.
  ProgressSource counted(again ? static_cast<ByteSource&>(*again) : file, progress);
  ReadAhead ahead(counted);
  file.GiveUpWhenReadable(ahead.AbandonedFd());
  TextSource decoded(ahead);
  DownloadText text(decoded, kTextBuffer, settings.max_line_length);
  TagReader reader(text.reader(), plan.layout, plan.tags);
  // A mark shifts where the text begins: from offset 0 it starts at 3 with a mark, at 0 without.
  if (settings.from) {
    // Offsets in the file, as the chunks read them.
    reader.ReadPart(*settings.from + MarkAt(file, *settings.from), std::nullopt,
                    static_cast<std::uint64_t>(-1));
  }
  std::atomic<std::uint64_t> records{0};
  progress.StartPass(again ? file.Position() + file.BytesLeft() - *settings.from : file.BytesLeft(),
                     nullptr, &records);
  TaggedRecord record;
  while (reader.Next(record)) {
    writer.Write(record);
    // Atomic because the line is drawn from the thread that reads ahead; relaxed is enough for a
    // figure only shown.
    records.fetch_add(1, std::memory_order_relaxed);
  }
  progress.Erase();
  // Taken after the last record, when the figures are complete. The chunked way leaves the UTF-16
  // ones at their defaults, as it is not chosen for such a download.
  reading.counts = reader.Counts();
  reading.utf16 = decoded.Order();
  reading.utf16_replaced = decoded.Replaced();
  return reading;
}

}  // namespace citeweld
