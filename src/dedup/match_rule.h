#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace citeweld {

/// The rules that find two records to be the same work, strongest first.
/// Each also needs the records free of every conflict (pair_rules.h).
enum class MatchRule : std::uint8_t {
  kNone,
  kSameDoi,                   ///< the same DOI, and titles alike or missing
  kSamePmid,                  ///< the same PubMed id, likewise
  kSameAccession,             ///< the same WoS accession number or Scopus EID, likewise
  kTitleYearAuthorPages,      ///< title near, year within one, first author, start page
  kTitleStartVolumePages,     ///< one title the other's start, year, first author, volume, start page
  kTitleYearAuthorVolume,     ///< title near, year within one, first author, volume; a start page missing
  kTitleYearAuthorPageRange,  ///< title exact, year, first author, volume, start and end page; issues differ
  kTitleYearAuthorIssue,      ///< title exact, year, first author, volume, issue; start pages differ
  kTitleYearAuthor,           ///< title exact, year, first author; no volume or start page on both
  kGenericTitleLocation,      ///< a short or generic title exact, year, first author, volume, start page
  kAuthorYearVolumePages,     ///< first author, year, volume, start page: only ever a possible pair
};
inline constexpr std::size_t kMatchRules = 12;

/// The rule in a few words, as the duplicates list shows it: "same DOI",
/// "title, year, first author and pages"; "" for kNone.
std::string_view RuleWords(MatchRule rule);

/// Why a pair that looks alike was kept apart.
enum class Obstacle : std::uint8_t {
  kNone,
  kDoisDiffer,
  kPmidsDiffer,
  kTitlesDiffer,
  kNoTitle,
  kFirstAuthorsDiffer,
  kNoAuthors,
  kYearsOneApart,
  kYearsDiffer,
  kNoYear,
  kVolumesDiffer,
  kIssuesDiffer,
  kStartPagesDiffer,
  kConferenceAndArticle,
  kKindsDiffer,
  kClaimed,  ///< the two records are in groups that conflict
};

/// The obstacle in a few words: "DOIs differ", "years one apart", "a
/// conference paper and a journal article"; "" for kNone.
std::string_view ObstacleWords(Obstacle obstacle);

}  // namespace citeweld
