#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "dedup/duplicate_matcher.h"
#include "engine/utf16_text.h"

namespace citeweld {

/// What the reading of one download passed over and found.
struct DownloadAccount {
  std::string name;  ///< as shown in messages
  TagReadingCounts counts;
  std::uint64_t read_as_1252 = 0;  ///< bytes not valid UTF-8, read as Windows-1252
  std::uint64_t first_1252_record = 0;  ///< the record of the first of them, from 1
  std::string first_1252_field;
  /// A layout of no known family: which tags filled each field ("title from
  /// TI, authors from AU"); empty otherwise.
  std::string sources;
  Utf16 utf16 = Utf16::kNone;        ///< decoded from UTF-16
  std::uint64_t utf16_replaced = 0;  ///< broken UTF-16 decoded as U+FFFD
};

/// What the search for duplicates found, for the account.
struct DedupAccount {
  std::vector<std::uint64_t> read;  ///< records read per download
  MatchResult result;
  std::uint64_t filled = 0;  ///< empty fields of kept rows filled from their duplicates
  std::string duplicates;    ///< the list of groups written, or ""
  std::string possible;      ///< the list of possible pairs written, or ""
};

/// Its lines of the account (the records read per download stand before
/// them): the records read, the rows written, the
/// duplicates removed by rule, the groups, the fields filled and the
/// possible pairs.
std::string DuplicatesAccount(const DedupAccount& dedup, std::uint64_t rows);

/// The account of a conversion, for standard error: the records written
/// (per download when there are several), the lines outside records, per
/// field the records without a value and the values that could not be read
/// as a year, pages or a DOI, with their first rows; by tag, the tags left
/// out with their values; and warnings of cells too long for a
/// spreadsheet, of bytes read as Windows-1252 and of bytes replaced.
/// `fields` are the fields written: named fields when `named`, else tags.
std::string ConvertAccount(const std::vector<DownloadAccount>& downloads,
                           const WrittenCounts& written, const std::vector<std::string>& fields,
                           bool named, const std::string& output);

}  // namespace citeweld
