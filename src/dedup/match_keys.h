#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dedup/match_record.h"
#include "dedup/record_keys.h"
#include "dedup/title_key.h"

namespace citeweld {

/// Makes the keys of records in a compact byte form of their own: the keys
/// of fixed size (RecordKeys), then up to RecordKeys::kTitleBytes of the
/// title's folded words. Pure: a maker shares nothing, so that records'
/// keys are made on threads side by side, each with its maker, and taken
/// in input order by DuplicateMatcher::Take.
class MatchKeyMaker {
 public:
  /// The most bytes the keys of one record take.
  static constexpr std::size_t kMaxBytes = sizeof(RecordKeys) + RecordKeys::kTitleBytes;

  /// Appends the keys of `record` to `bytes`; the record's views need not
  /// outlive the call.
  void Append(const MatchRecord& record, std::string& bytes);

 private:
  TitleKey title_;  // room for a title's words, from one record to the next
};

/// The bytes of the keys at the start of `bytes`, or 0 when `bytes` is too
/// short to tell.
std::size_t MatchKeysSize(std::string_view bytes);

/// The keys at the start of `bytes`, which holds them whole: their keys of
/// fixed size, and their title's kept words (a view into `bytes`).
RecordKeys ReadMatchKeys(std::string_view bytes, std::string_view& words);

}  // namespace citeweld
