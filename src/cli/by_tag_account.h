#pragma once

#include <string>
#include <vector>

#include "by_tag/record_writers.h"
#include "by_tag/tag_reader.h"
#include "engine/utf16_text.h"

namespace citeweld {

/// What the reading by tag of one download passed over.
struct DownloadAccount {
  std::string name;  ///< as shown in messages
  TagReadingCounts counts;
  Utf16 utf16 = Utf16::kNone;        ///< decoded from UTF-16
  std::uint64_t utf16_replaced = 0;  ///< broken UTF-16 decoded as U+FFFD
};

/// The account of a conversion by tag, for standard error: the records
/// written (per download when there are several), the lines outside records,
/// the tags left out with their values, per listed tag the records without a
/// value, the downloads decoded from UTF-16, and warnings of cells too long
/// for a spreadsheet and of bytes replaced to keep JSON valid. `tags` are
/// the tags listed.
std::string TagAccount(const std::vector<DownloadAccount>& downloads, const WrittenCounts& written,
                       const std::vector<std::string>& tags, const std::string& output);

}  // namespace citeweld
