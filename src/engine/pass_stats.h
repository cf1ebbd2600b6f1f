#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace citeweld {

/// What the two passes saw, for an account of a conversion. Counted only
/// when a pass is given one; the full-screen program passes none.
struct PassStats {
  // Pass one.
  std::uint64_t LinesRead = 0;       ///< lines of the download
  std::uint64_t LinesKept = 0;       ///< label lines copied to the work file
  std::uint64_t SeparatorLines = 0;  ///< separator lines written for the runs of other lines
  /// Kept lines that begin with a blank right after a run of left-out
  /// lines, and the kept blank-led lines that follow them: continuation
  /// lines of a tag that was not listed, which pass two joins to the field
  /// before them.
  std::uint64_t StrayContinuationLines = 0;
  /// The tags (the left-out line's first L characters, trailing blanks
  /// cut) those lines continued, in order of first appearance; at most
  /// kMaxStrayTags of them.
  std::vector<std::string> StrayContinuationTags;
  static constexpr std::size_t kMaxStrayTags = 12;

  // Pass two.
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
};

}  // namespace citeweld
