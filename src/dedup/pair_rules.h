#pragma once

#include <cstdint>
#include <string_view>

#include "dedup/author_key.h"
#include "dedup/match_rule.h"
#include "dedup/record_keys.h"
#include "dedup/title_relation.h"

namespace citeweld {

/// How one field of two records compares.
enum class Agreement : std::uint8_t {
  kMissing,  ///< a record lacks it, or the two cannot be compared ("e12" and "12")
  kSame,
  kDiffer,
};

/// How far apart two records' years are.
enum class YearGap : std::uint8_t { kMissing, kSame, kOneApart, kFar };

/// Everything the rules ask of a pair of records.
struct PairFacts {
  Agreement doi = Agreement::kMissing;
  Agreement pmid = Agreement::kMissing;
  Agreement accession = Agreement::kMissing;
  TitleRelation title = TitleRelation::kNone;
  bool has_titles = false;    ///< both records have a title
  bool generic = false;       ///< either title is short or generic
  bool share_words = false;   ///< TitlesShareWords, for records that share an identifier
  AuthorMatch author = AuthorMatch::kMissing;
  YearGap year = YearGap::kMissing;
  Agreement volume = Agreement::kMissing;
  Agreement issue = Agreement::kMissing;
  Agreement start_page = Agreement::kMissing;
  Agreement end_page = Agreement::kMissing;
  Obstacle kinds = Obstacle::kNone;  ///< kConferenceAndArticle or kKindsDiffer when the types say so

  bool SharedIdentifier() const {
    return doi == Agreement::kSame || pmid == Agreement::kSame || accession == Agreement::kSame;
  }
};

/// The facts of a pair from their keys; the title only as exact or not
/// (CompareTitles adds the rest).
PairFacts CompareKeys(const RecordKeys& a, const RecordKeys& b);
/// Adds how the titles compare beyond exactness, from their kept words.
void CompareTitles(PairFacts& facts, const RecordKeys& a, std::string_view a_words, const RecordKeys& b,
                   std::string_view b_words);

/// What keeps two records out of one group whatever else they share, or
/// kNone: different DOIs or PMIDs, different volumes, years more than one
/// apart, different start pages or issues (each forgiven where everything
/// else of the place agrees: the exact title, first author, year and
/// volume, and the issue or the whole page range), different kinds of work
/// (unless volume and start page agree, or an identifier does); an issue
/// or kind is also forgiven where an identifier agrees.
Obstacle HardConflict(const PairFacts& facts);

/// What the rules make of a pair.
struct PairVerdict {
  enum class Kind : std::uint8_t {
    kApart,     ///< not alike
    kPossible,  ///< alike, but one thing keeps them apart
    kMerge,     ///< the same work
  };
  Kind kind = Kind::kApart;
  MatchRule rule = MatchRule::kNone;      ///< the rule met, or nearly met
  Obstacle obstacle = Obstacle::kNone;   ///< for kPossible: what it lacked
};

/// The strongest rule the pair meets with no obstacle; else the strongest
/// it meets but for exactly one obstacle, as a possible pair; else apart.
PairVerdict JudgePair(const PairFacts& facts);

}  // namespace citeweld
