/*
 * Gives the fixed wording for match rules and obstacles. The phrases are lower-case fragments
 * without a final stop, so that a rule and an obstacle can be joined, as in "title, year and first
 * author; volumes differ". The views point to string literals and stay valid for the whole run.
 */
#include "dedup/match_rule.h"

namespace citeweld {

std::string_view RuleWords(MatchRule rule) {
  switch (rule) {
    case MatchRule::kNone: return "";
    case MatchRule::kSameDoi: return "same DOI";
    case MatchRule::kSamePmid: return "same PMID";
    case MatchRule::kSameAccession: return "same accession number";
    case MatchRule::kTitleYearAuthorPages: return "title, year, first author and pages";
    case MatchRule::kTitleStartVolumePages: return "start of title, year, first author, volume and pages";
    case MatchRule::kTitleYearAuthorVolume: return "title, year, first author and volume";
    case MatchRule::kTitleYearAuthorPageRange: return "title, year, first author, volume and page range";
    case MatchRule::kTitleYearAuthorIssue: return "title, year, first author, volume and issue";
    case MatchRule::kTitleYearAuthor: return "title, year and first author";
    // "Short title" also covers the generic titles this rule accepts.
    case MatchRule::kGenericTitleLocation: return "short title, year, first author, volume and pages";
    case MatchRule::kAuthorYearVolumePages: return "first author, year, volume and pages";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new rule lacks its words; kMatchRules, which counts kNone too, has to grow with it.
  return "";
}

std::string_view ObstacleWords(Obstacle obstacle) {
  switch (obstacle) {
    case Obstacle::kNone: return "";
    case Obstacle::kDoisDiffer: return "DOIs differ";
    case Obstacle::kPmidsDiffer: return "PMIDs differ";
    case Obstacle::kTitlesDiffer: return "titles differ";
    // A missing field is worded apart from a differing one, here and for authors and years.
    case Obstacle::kNoTitle: return "a record has no title";
    case Obstacle::kFirstAuthorsDiffer: return "first authors differ";
    case Obstacle::kNoAuthors: return "a record has no authors";
    case Obstacle::kYearsOneApart: return "years one apart";
    case Obstacle::kYearsDiffer: return "years differ";
    case Obstacle::kNoYear: return "a record has no year";
    case Obstacle::kVolumesDiffer: return "volumes differ";
    case Obstacle::kIssuesDiffer: return "issues differ";
    case Obstacle::kStartPagesDiffer: return "start pages differ";
    case Obstacle::kConferenceAndArticle: return "a conference paper and a journal article";
    case Obstacle::kKindsDiffer: return "different kinds of work";
    case Obstacle::kClaimed: return "in another group that conflicts";
  }
  return "";
}

}  // namespace citeweld
