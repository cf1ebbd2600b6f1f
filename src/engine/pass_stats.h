#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_stream.h"

namespace citeweld {

/// The tags behind the work file's separator lines, handed from pass one to
/// pass two (which may run at the same time, on another thread): one entry
/// for every line of 12 blanks in the work file, in order, so that pass two
/// knows whose continuation lines follow a separator. Pass one adds a
/// separator's entry when the run of left-out lines ends, before it writes
/// the next line, and publishes its entries before the work file's bytes
/// reach pass two (see PublishingSink), so pass two finds them there when it
/// reads that line. Entries move in batches: a lock per batch, not per line.
class SeparatorTags {
 public:
  static constexpr std::uint8_t kNoTag = 255;  // a blank line, or no room for more tags

  /// One separator line: the tag of the last line it stands for, and how
  /// many lines of the download it stands for.
  struct Entry {
    std::uint8_t tag = kNoTag;
    std::uint64_t lines = 0;
  };

  /// Pass one: the number of `tag` (the left-out line's first L characters,
  /// trailing blanks cut), given in order of first appearance.
  std::uint8_t Number(std::string_view tag);
  /// Pass one: adds an entry, seen by pass two once published.
  void Push(std::uint8_t tag, std::uint64_t lines) { unpublished_.push_back({tag, lines}); }
  /// Pass one: makes the entries added so far visible to pass two.
  void Publish();
  /// Pass two: the entry of the next line of 12 blanks.
  Entry Pop();
  /// The tag of a number.
  std::string Tag(std::uint8_t number) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> unpublished_;  // pass one's own
  std::deque<Entry> published_;     // under mutex_
  std::deque<Entry> taken_;         // pass two's own
  std::vector<std::string> tags_;          // under mutex_
};

/// Forwards the work file to `sink`, publishing pass one's separator
/// entries first, for a pass two that reads the work file as it is written.
class PublishingSink : public ByteSink {
 public:
  PublishingSink(ByteSink& sink, SeparatorTags& tags) : sink_(sink), tags_(tags) {}
  void Write(const char* data, std::size_t size) override {
    tags_.Publish();
    sink_.Write(data, size);
  }

 private:
  ByteSink& sink_;
  SeparatorTags& tags_;
};

/// Told what pass two puts into each field, line by line, so that every
/// field of every row can be traced to the lines of the download it holds.
/// Lines are counted from 1; 0 stands for a line that is no line of the
/// download (a separator line).
class FieldObserver {
 public:
  virtual ~FieldObserver() = default;
  /// A record begins with the download's line `line`.
  virtual void RecordStarts(std::uint64_t line) = 0;
  /// Field `field` now holds the text of `line` alone.
  virtual void Set(int field, std::uint64_t line) = 0;
  /// The text of `line` is added to field `field`.
  virtual void Add(int field, std::uint64_t line) = 0;
  /// Field `field` is emptied.
  virtual void Clear(int field) = 0;
  /// The record is complete; `last_line` is the last line it read.
  virtual void RecordEnds(std::uint64_t last_line) = 0;
};

/// What the two passes saw, for an account of a conversion. Counted only
/// when a pass is given one; the full-screen program passes none.
struct PassStats {
  // Pass one.
  std::uint64_t LinesRead = 0;       ///< lines of the download
  std::uint64_t LinesKept = 0;       ///< label lines copied to the work file
  std::uint64_t SeparatorLines = 0;  ///< separator lines written for the runs of other lines
  /// What pass two needs to know of the separators.
  SeparatorTags Separators;

  // Pass two.
  /// Continuation lines of a tag that was not listed (lines that begin with
  /// a blank, after a run of left-out lines) that pass two joined to a field.
  std::uint64_t StrayContinuationLines = 0;
  /// The tags those lines continued, in order of first appearance; at most
  /// kMaxStrayTags of them.
  std::vector<std::string> StrayContinuationTags;
  static constexpr std::size_t kMaxStrayTags = 12;
  std::uint64_t Records = 0;  ///< output lines written
  /// Records in which a line with the first label was met after the
  /// record's first line: one output line that holds two or more
  /// citations, because a citation before lacked the last label.
  std::uint64_t MergedRecords = 0;
  /// The output line numbers (from 1) of the first kMaxMergedNumbers of them.
  std::vector<std::uint64_t> MergedRecordNumbers;
  static constexpr std::size_t kMaxMergedNumbers = 5;
  /// Per label index: the records in which that field is empty.
  std::vector<std::uint64_t> EmptyFields;

  /// Told, when set, which download line pass two puts into which field.
  FieldObserver* Observer = nullptr;
};

}  // namespace citeweld
