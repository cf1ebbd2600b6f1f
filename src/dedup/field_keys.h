#pragma once

#include <cstdint>
#include <string_view>

namespace citeweld {

/// The DOI's key: its `10.` + digits + `/` + ... part, after any prefix
/// (`doi:`, `https://doi.org/`), lower-cased, with `%2F` read as "/" and
/// without the periods, commas, semicolons or blanks that end a sentence
/// after it. 0 when there is none.
std::uint64_t DoiKey(std::string_view doi);

/// A PubMed identifier as its number (digits only, blanks around them
/// allowed); 0 when it is none.
std::uint32_t PmidKey(std::string_view pmid);

/// A WoS accession number ("WOS:000123..." or, in a WoS download, the bare
/// digits) or a Scopus EID ("2-s2.0-85..."), which name one record in one
/// database whatever the download; 0 for any other id (RIS ids are often
/// a download's own count, 1, 2, 3 ...).
std::uint64_t AccessionKey(std::string_view id, std::string_view format);

/// A year of four digits, 1000 to 2999; 0 otherwise.
std::uint16_t YearKey(std::string_view year);

/// The first number in a volume ("35 Suppl 1" is 35, "94 B" is 94); 0 when
/// it has none ("Ph.D.", "(Jul)").
std::uint32_t VolumeKey(std::string_view volume);

/// The number an issue begins with, after "no", "pt", "part" or "issue"
/// ("13-14" and "13/14" are 13, "Pt 3" is 3, "11 Suppl" is 11); 0 when it
/// begins otherwise ("Suppl 2", "Spring"), which compares with nothing.
std::uint32_t IssueKey(std::string_view issue);

/// A page range read for comparison: the start page's letters (up to three,
/// "e" in "e123", "S" in "S52") and number, and the end page's number.
struct PageKey {
  std::uint32_t start = 0;   ///< 0: no start page that compares
  std::uint32_t end = 0;     ///< 0: none; "201-9" is 209
  std::uint16_t letters = 0; ///< the start page's letters, 5 bits each, lower-cased
};
/// "201-209", "e123", "S52-59", "RA25-RA43", "901-7; quiz 907". A page
/// count ("215 p", "xv, 1055"), a text ("No Pagination Specified") or a
/// number of more than nine digits give no start page.
PageKey PagesKey(std::string_view pages);

/// The kinds of work a record's type says it may be, as bits.
enum WorkKind : std::uint8_t {
  kJournalArticle = 1,
  kConferencePaper = 2,
  kBook = 4,
  kBookChapter = 8,
  kThesis = 16,
  kReport = 32,
};
/// The kinds for a layout's own type text: RIS codes ("JOUR", "CONF",
/// "CHAP", "THES" ...), the words of MEDLINE, WoS and refer types
/// ("Journal Article", "Proceedings Paper", "Meeting Abstract", "Book
/// Section", "Thesis"), WoS's one-letter PT ("J", "B"). Several kinds when
/// the type names several ("Article; Proceedings Paper"); 0 when it names
/// none. A MEDLINE record is always a journal article as well.
std::uint8_t WorkKinds(std::string_view type, std::string_view format);

}  // namespace citeweld
