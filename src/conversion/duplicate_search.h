#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "conversion/download_plan.h"
#include "dedup/duplicate_matcher.h"
#include "files/byte_stream.h"
#include "files/input_file.h"

namespace citeweld {

/// A download as the search for duplicates reads it again: open, with its
/// plan; the records' offsets are the file's.
struct DedupDownload {
  std::string name;  ///< as given ("-": standard input)
  const InputFile* file = nullptr;
  const DownloadPlan* plan = nullptr;
};

/// The named fields the matcher compares, as a plan asks for them.
std::vector<const NamedField*> MatchFields();

/// The first reading of the downloads: each record's keys for the matcher,
/// made from its match fields into rows (side by side, by RowsInto
/// writers) and taken by the matcher in order, with the offset of each
/// record.
class MatchCollector {
 public:
  /// `threads`: the matcher's (DuplicateMatcher), 0 for one per hardware
  /// thread.
  explicit MatchCollector(std::size_t threads = 0);
  ~MatchCollector();
  /// The writer to read each download into, in turn (its mapper set to
  /// the download's plan of MatchFields()).
  RecordWriter& Writer() { return *writer_; }
  /// After each download: its records end here.
  void EndDownload();

  /// What was found once every download is read.
  struct Found {
    MatchResult result;
    std::vector<std::uint64_t> offsets;  ///< per record, in input order
    std::vector<std::uint32_t> first;    ///< per download, its first record; then the count
    /// Per group (from 1; [0] empty), its records in input order.
    std::vector<std::vector<std::uint32_t>> members;
    std::size_t Download(std::uint32_t record) const;
  };
  Found Finish();

 private:
  class Sink;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<RecordWriter> writer_;
  std::vector<std::uint32_t> first_;
};

/// Reads records again, one at a time, where the first reading found them:
/// thread-safe, each call with a reader of its own.
class RecordFetcher {
 public:
  RecordFetcher(std::vector<DedupDownload> downloads, const MatchCollector::Found& found);
  /// What a fetched record is made into: the fields written, or those of
  /// the lists of duplicates (id, title, year, doi).
  enum class Fields : std::uint8_t { kWritten, kListed };
  /// Record `record`'s named fields into `fields` (`scratch` holds the
  /// reading).
  void Fetch(std::uint32_t record, Fields which, TaggedRecord& scratch, TaggedRecord& fields) const;
  const MatchCollector::Found& Found() const { return found_; }
  const std::vector<DedupDownload>& Downloads() const { return downloads_; }

 private:
  std::vector<DedupDownload> downloads_;
  std::vector<FieldPlan> listed_;  // per download, the plan of the lists' fields
  std::vector<std::uint64_t> ends_;  // per download, where it ends in its file
  const MatchCollector::Found& found_;
};

/// The second reading's mapper for one download: its records' named
/// fields, but none for a duplicate that is not kept, and a kept record's
/// empty fields filled from its group's other records in input order.
class DedupMapper : public RecordMapper {
 public:
  DedupMapper(std::unique_ptr<RecordMapper> fields, const RecordFetcher& fetcher,
              std::size_t download);
  const TaggedRecord* Map(const TaggedRecord& record, std::uint64_t row,
                          WrittenCounts& counts) override;
  std::unique_ptr<RecordMapper> Clone() const override;
  /// Fields filled from duplicates, by this mapper and its clones.
  std::uint64_t Filled() const { return *filled_; }

 private:
  std::unique_ptr<RecordMapper> fields_;
  const RecordFetcher& fetcher_;
  std::size_t download_;
  std::shared_ptr<std::atomic<std::uint64_t>> filled_;
  TaggedRecord out_;
  TaggedRecord scratch_, other_;
};

/// The records in groups of two or more, one CSV row each (RFC 4180, a
/// header), by group: group,kept,download,record,id,title,year,doi,rule.
/// The rows are made on `threads` (WorkThreads; 0: one per hardware
/// thread), the same bytes whatever their number.
void WriteDuplicates(const RecordFetcher& fetcher, ByteSink& sink, std::size_t threads = 0);
/// The pairs that look alike but were not merged, each a group of its own
/// with `kept` empty, the same columns, `rule` what they nearly met and
/// what kept them apart; made as WriteDuplicates makes its rows.
void WritePossible(const RecordFetcher& fetcher, ByteSink& sink, std::size_t threads = 0);

}  // namespace citeweld
