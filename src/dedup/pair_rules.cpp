#include "dedup/pair_rules.h"

#include <array>

namespace citeweld {
namespace {

template <typename T>
Agreement Compare(T a, T b) {
  if (a == 0 || b == 0) return Agreement::kMissing;
  return a == b ? Agreement::kSame : Agreement::kDiffer;
}

// Start pages compare when both have the same letters, or both have
// different ones ("e3" and "S42" differ); "e12" and "12" do not compare.
Agreement ComparePages(const PageKey& a, const PageKey& b) {
  if (a.start == 0 || b.start == 0) return Agreement::kMissing;
  if (a.letters != b.letters) {
    return a.letters != 0 && b.letters != 0 ? Agreement::kDiffer : Agreement::kMissing;
  }
  return a.start == b.start ? Agreement::kSame : Agreement::kDiffer;
}

bool Same(Agreement agreement) { return agreement == Agreement::kSame; }
bool Differ(Agreement agreement) { return agreement == Agreement::kDiffer; }

// Where everything of the place but the issue or the start page agrees,
// the odd one out is taken for a database's slip.
bool PlaceAgrees(const PairFacts& f) {
  return f.title == TitleRelation::kExact && f.author == AuthorMatch::kSame && f.year == YearGap::kSame &&
         Same(f.volume);
}
bool StartPageForgiven(const PairFacts& f) { return PlaceAgrees(f) && Same(f.issue); }
bool IssueForgiven(const PairFacts& f) { return PlaceAgrees(f) && Same(f.start_page) && Same(f.end_page); }

// What a rule compares and what it forgives.
struct Rule {
  MatchRule rule;
  TitleRelation title;   // at least this alike (kNone: any)
  bool generic;          // for short or generic titles only, or for the others only
  bool same_year;        // else one year apart will do
  bool volume, start_page, issue, page_range;  // equal in both
  bool start_page_open;  // a start page missing (with both, another rule speaks)
  bool forgives_issue, forgives_start_page;
};

// Strongest first, after the identifiers.
constexpr std::array<Rule, 8> kRules = {{
    {MatchRule::kTitleYearAuthorPages, TitleRelation::kNear, false, false, false, true, false, false, false, false, false},
    {MatchRule::kTitleStartVolumePages, TitleRelation::kPrefix, false, true, true, true, false, false, false, false, false},
    {MatchRule::kTitleYearAuthorVolume, TitleRelation::kNear, false, false, true, false, false, false, true, false, false},
    {MatchRule::kTitleYearAuthorPageRange, TitleRelation::kExact, false, true, true, true, false, true, false, true, false},
    {MatchRule::kTitleYearAuthorIssue, TitleRelation::kExact, false, true, true, false, true, false, false, false, true},
    {MatchRule::kTitleYearAuthor, TitleRelation::kExact, false, true, false, false, false, false, true, false, false},
    {MatchRule::kGenericTitleLocation, TitleRelation::kExact, true, true, true, true, false, false, false, false, false},
    {MatchRule::kAuthorYearVolumePages, TitleRelation::kNone, false, true, true, true, false, false, false, false, false},
}};

// The obstacles a rule meets, without repeats.
class Obstacles {
 public:
  void Add(Obstacle obstacle) {
    if (obstacle == Obstacle::kNone) return;
    for (std::size_t i = 0; i < count_; ++i) {
      if (list_[i] == obstacle) return;
    }
    if (count_ < list_.size()) list_[count_++] = obstacle;
  }
  std::size_t Count() const { return count_; }
  Obstacle First() const { return count_ > 0 ? list_[0] : Obstacle::kNone; }

 private:
  std::array<Obstacle, 8> list_{};
  std::size_t count_ = 0;
};

// What a rule met: its obstacles, and whether one of the fields it
// compares differs (then it does not name a possible pair: the rule's words
// would say they agree).
struct Met {
  Obstacles obstacles;
  bool own_field_differs = false;
};

// Needs a field to be equal: false when it cannot be compared (the rule
// does not apply); an obstacle when it differs.
bool Needs(Agreement agreement, Obstacle obstacle, Met& met) {
  if (agreement == Agreement::kMissing) return false;
  if (agreement == Agreement::kDiffer) {
    met.obstacles.Add(obstacle);
    met.own_field_differs = true;
  }
  return true;
}

// The obstacles of a rule, or false when the rule does not apply. Another
// volume is another place in print: its issue and pages are not obstacles
// of their own, but the fields of a rule that compares them.
bool RuleObstacles(const Rule& rule, const PairFacts& f, Met& met) {
  Obstacles& found = met.obstacles;
  if (rule.title == TitleRelation::kNone) {
    if (f.title != TitleRelation::kNone) return false;  // a title rule speaks
    found.Add(f.has_titles ? Obstacle::kTitlesDiffer : Obstacle::kNoTitle);
  } else if (f.title < rule.title || f.generic != rule.generic) {
    return false;
  }
  const bool other_volume = Differ(f.volume);
  if (rule.volume && !Needs(f.volume, Obstacle::kVolumesDiffer, met)) return false;
  if (rule.start_page && !Needs(f.start_page, other_volume ? Obstacle::kVolumesDiffer : Obstacle::kStartPagesDiffer, met)) {
    return false;
  }
  if (rule.issue && !Needs(f.issue, other_volume ? Obstacle::kVolumesDiffer : Obstacle::kIssuesDiffer, met)) {
    return false;
  }
  if (rule.page_range && !Same(f.end_page)) return false;
  if (rule.start_page_open && Same(f.start_page)) return false;
  if (f.author != AuthorMatch::kSame) {
    found.Add(f.author == AuthorMatch::kDiffer ? Obstacle::kFirstAuthorsDiffer : Obstacle::kNoAuthors);
  }
  if (f.year == YearGap::kFar) found.Add(Obstacle::kYearsDiffer);
  if (f.year == YearGap::kOneApart && rule.same_year) found.Add(Obstacle::kYearsOneApart);
  if (f.year == YearGap::kMissing && !(Same(f.volume) && Same(f.start_page))) found.Add(Obstacle::kNoYear);
  if (Differ(f.doi)) found.Add(Obstacle::kDoisDiffer);
  if (Differ(f.pmid)) found.Add(Obstacle::kPmidsDiffer);
  if (other_volume) found.Add(Obstacle::kVolumesDiffer);
  if (!other_volume && Differ(f.start_page) && !rule.forgives_start_page) found.Add(Obstacle::kStartPagesDiffer);
  if (!other_volume && Differ(f.issue) && !rule.forgives_issue) found.Add(Obstacle::kIssuesDiffer);
  if (!(Same(f.volume) && Same(f.start_page))) found.Add(f.kinds);
  return true;
}

}  // namespace

PairFacts CompareKeys(const RecordKeys& a, const RecordKeys& b) {
  PairFacts f;
  f.doi = Compare(a.doi, b.doi);
  f.pmid = Compare(a.pmid, b.pmid);
  f.accession = Compare(a.accession, b.accession);
  f.has_titles = a.HasTitle() && b.HasTitle();
  f.title = f.has_titles && a.title_hash == b.title_hash ? TitleRelation::kExact : TitleRelation::kNone;
  f.generic = a.Generic() || b.Generic();
  f.author = CompareAuthors(a.author, b.author);
  if (a.year != 0 && b.year != 0) {
    const int gap = a.year > b.year ? a.year - b.year : b.year - a.year;
    f.year = gap == 0 ? YearGap::kSame : gap == 1 ? YearGap::kOneApart : YearGap::kFar;
  }
  f.volume = Compare(a.volume, b.volume);
  f.issue = Compare(a.issue, b.issue);
  f.start_page = ComparePages(a.pages, b.pages);
  f.end_page = Compare(a.pages.end, b.pages.end);
  if (a.kinds != 0 && b.kinds != 0 && (a.kinds & b.kinds) == 0) {
    const std::uint8_t both = a.kinds | b.kinds;
    f.kinds = both == (kJournalArticle | kConferencePaper) ? Obstacle::kConferenceAndArticle : Obstacle::kKindsDiffer;
  }
  return f;
}

void CompareTitles(PairFacts& facts, const RecordKeys& a, std::string_view a_words, const RecordKeys& b,
                   std::string_view b_words) {
  facts.title = RelateTitles(a, a_words, b, b_words);
  // Asked only of records that share an identifier.
  facts.share_words = facts.title != TitleRelation::kNone ||
                      (facts.SharedIdentifier() && TitlesShareWords(a_words, b_words));
}

Obstacle HardConflict(const PairFacts& f) {
  if (Differ(f.doi)) return Obstacle::kDoisDiffer;
  if (Differ(f.pmid)) return Obstacle::kPmidsDiffer;
  if (Differ(f.volume)) return Obstacle::kVolumesDiffer;
  if (f.year == YearGap::kFar) return Obstacle::kYearsDiffer;
  if (Differ(f.start_page) && !StartPageForgiven(f)) return Obstacle::kStartPagesDiffer;
  const bool identified = f.SharedIdentifier();
  if (Differ(f.issue) && !identified && !IssueForgiven(f)) return Obstacle::kIssuesDiffer;
  if (f.kinds != Obstacle::kNone && !identified && !(Same(f.volume) && Same(f.start_page))) return f.kinds;
  return Obstacle::kNone;
}

PairVerdict JudgePair(const PairFacts& f) {
  // The possible pair: the strongest rule met but for one obstacle, none
  // of its own fields differing.
  PairVerdict possible;
  const auto consider = [&](MatchRule rule, const Met& met) {
    if (met.obstacles.Count() == 0) return true;
    if (met.obstacles.Count() == 1 && !met.own_field_differs && possible.kind == PairVerdict::Kind::kApart) {
      possible = {PairVerdict::Kind::kPossible, rule, met.obstacles.First()};
    }
    return false;
  };
  const std::array<std::pair<Agreement, MatchRule>, 3> identifiers = {{
      {f.doi, MatchRule::kSameDoi}, {f.pmid, MatchRule::kSamePmid}, {f.accession, MatchRule::kSameAccession}}};
  for (const auto& [agreement, rule] : identifiers) {
    if (!Same(agreement)) continue;
    Met met;
    met.obstacles.Add(HardConflict(f));
    if (f.has_titles && !f.share_words) met.obstacles.Add(Obstacle::kTitlesDiffer);
    if (consider(rule, met)) return {PairVerdict::Kind::kMerge, rule, Obstacle::kNone};
  }
  for (const Rule& rule : kRules) {
    // The last rule always meets "titles differ": it only finds possible pairs.
    Met met;
    if (RuleObstacles(rule, f, met) && consider(rule.rule, met)) {
      return {PairVerdict::Kind::kMerge, rule.rule, Obstacle::kNone};
    }
  }
  return possible;
}

}  // namespace citeweld
