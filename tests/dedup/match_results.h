#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dedup/duplicate_matcher.h"
#include "dedup/owned_record.h"

namespace citeweld {

/// Where two results first differ, in words ("record 17: group 3 and 4");
/// empty when they are the same in every placement, possible pair, count
/// of groups and count by rule.
std::string FirstDifference(const MatchResult& a, const MatchResult& b);

/// The result of a matcher on `threads` threads over `records`, each taken
/// by Add.
MatchResult MatchOn(std::size_t threads, const std::vector<OwnedRecord>& records);

/// `count` made-up records, the same for the same seed: titles of a small
/// vocabulary, so that many begin alike; every third or so a copy of an
/// earlier work as another database writes it (capitals, a final period,
/// a letter changed, the DOI or pages left out, the year one later), some
/// copies with another start page, volume or DOI, or as a conference paper,
/// which the guards keep apart; now and then a generic title.
std::vector<OwnedRecord> ManyMadeUpRecords(std::size_t count, unsigned seed);

}  // namespace citeweld
