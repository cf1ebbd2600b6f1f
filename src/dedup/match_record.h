#pragma once

#include <cstddef>
#include <string_view>

namespace citeweld {

/// One record as the matcher takes it: the common fields as the common
/// reading gives them (years of four digits, pages as START-END, DOIs as
/// 10.NNNN/...). The views need to stay valid only during the call that
/// takes the record.
struct MatchRecord {
  std::string_view id;            ///< the record's identifier, as written (may be empty)
  std::string_view title;
  std::string_view year;          ///< four digits, or empty
  std::string_view first_author;  ///< as written: "Marsh, A", "Marsh A", "Marsh, Anna B."
  std::size_t authors = 0;        ///< how many authors the record has
  std::string_view source;        ///< journal, book or proceedings title
  std::string_view volume, issue;
  std::string_view pages;         ///< "201-209", "e123", "201"
  std::string_view doi;           ///< "10.1000/ABC" in any case, or empty
  std::string_view pmid;
  std::string_view type;          ///< the layout's own type text: "JOUR", "Journal Article", "J"
  std::string_view format;        ///< "ris", "medline", "wos", "refer": how to read `type`
};

}  // namespace citeweld
