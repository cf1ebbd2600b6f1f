#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dedup/match_record.h"

namespace citeweld {

/// A record whose fields the test owns, for the matcher.
struct OwnedRecord {
  std::string id, title, year, first_author, source, volume, issue, pages, doi, pmid, type;
  std::string format = "ris";
  std::size_t authors = 0;
  MatchRecord View() const;
};

/// A made-up record from fields written "TAG=text|TAG=text": id, ti, py,
/// au (the first author; one author unless n= says how many), so, vl, is,
/// sp (the pages), do, pm, ty, fmt.
OwnedRecord MadeUp(std::string_view fields);

}  // namespace citeweld
