/*
 * Compares two matcher results in words, runs a matcher over a list of records, and makes up
 * records from a seed for it to work on. ManyMadeUpRecords passes one generator to MakeWork, for a
 * new work, and to Vary, for a changed copy of an earlier one. They share its state, so a draw
 * added, dropped or moved in either changes the records that come after it for the same seed.
 */
#include "dedup/match_results.h"

#include <cstdint>

namespace citeweld {

std::string FirstDifference(const MatchResult& a, const MatchResult& b) {
  // The sizes are compared before each loop, since the loops index both lists by the positions of
  // the first.
  if (a.records.size() != b.records.size()) return "the number of records";
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    const MatchPlacement& x = a.records[i];
    const MatchPlacement& y = b.records[i];
    if (x.group != y.group || x.kept != y.kept || x.rule != y.rule) {
      return "record " + std::to_string(i) + ": group " + std::to_string(x.group) + " and " +
             std::to_string(y.group) + ", rule " + std::string(RuleWords(x.rule)) + " and " +
             std::string(RuleWords(y.rule));
    }
  }
  if (a.possible.size() != b.possible.size()) {
    return "possible pairs: " + std::to_string(a.possible.size()) + " and " + std::to_string(b.possible.size());
  }
  for (std::size_t p = 0; p < a.possible.size(); ++p) {
    const PossiblePair& x = a.possible[p];
    const PossiblePair& y = b.possible[p];
    if (x.first != y.first || x.second != y.second || x.rule != y.rule || x.obstacle != y.obstacle) {
      return "possible pair " + std::to_string(p) + ": " + std::to_string(x.first) + "-" +
             std::to_string(x.second) + " " + PossibleWords(x) + " and " + std::to_string(y.first) + "-" +
             std::to_string(y.second) + " " + PossibleWords(y);
    }
  }
  // The counts come last, so that a difference in a placement is named by its record and not only
  // by the totals it changes.
  if (a.groups != b.groups) return "the number of groups";
  if (a.removed_by_rule != b.removed_by_rule) return "the records removed by rule";
  return {};
}

MatchResult MatchOn(std::size_t threads, const std::vector<OwnedRecord>& records) {
  DuplicateMatcher matcher(threads);
  for (const OwnedRecord& record : records) matcher.Add(record.View());
  return matcher.Finish();
}

namespace {

class Draws {
 public:
  // A state of zero would stay zero through the shifts and exclusive ors; the added 1 makes seed 0
  // start from 1.
  explicit Draws(unsigned seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}
  // Gives 0 to n - 1 and moves the state on; n must not be 0, as it is the divisor.
  std::size_t Below(std::size_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::size_t>(state_ % n);
  }
  // Chance(35) holds for draws 0 to 34. It takes one draw whichever way it falls.
  bool Chance(std::size_t percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

constexpr const char* kWords[] = {"effect", "of", "the", "early", "stroke", "rehabilitation", "on", "walking",
                                  "after", "a", "randomized", "trial", "in", "older", "adults", "with",
                                  "brain", "injury", "cognitive", "outcomes", "care", "home", "review",
                                  "therapy", "motor", "recovery", "arm", "training", "robot", "mirror"};
constexpr const char* kFamilies[] = {"Marsh", "Okafor", "Lindqvist", "van Kessel", "Kang", "Nguyen",
                                     "Rossi", "Müller", "Silva", "Tanaka", "Dubois", "Kowalski"};

OwnedRecord MakeWork(std::size_t number, Draws& draws) {
  OwnedRecord work;
  if (draws.Chance(2)) {
    work.title = draws.Chance(50) ? "Editorial" : "Erratum";
  } else {
    const std::size_t words = 4 + draws.Below(9);
    for (std::size_t w = 0; w < words; ++w) {
      if (w > 0) work.title += ' ';
      work.title += kWords[draws.Below(std::size(kWords))];
    }
  }
  work.first_author = std::string(kFamilies[draws.Below(std::size(kFamilies))]) + ", " +
                      static_cast<char>('A' + draws.Below(26));
  work.authors = 1 + draws.Below(6);
  work.year = std::to_string(1995 + draws.Below(30));
  work.volume = std::to_string(1 + draws.Below(60));
  work.issue = std::to_string(1 + draws.Below(12));
  // Drawn once and used for both pages: a start of 120 and a draw of 5 give "120-127".
  const std::size_t start = 1 + draws.Below(900);
  work.pages = std::to_string(start) + "-" + std::to_string(start + 2 + draws.Below(15));
  // The work's number makes its DOI and PMID its own: work 12 can get 10.1000/w12 and 20000012.
  if (draws.Chance(60)) work.doi = "10.1000/w" + std::to_string(number);
  if (draws.Chance(40)) work.pmid = std::to_string(20000000 + number);
  work.type = draws.Chance(8) ? "CONF" : "JOUR";
  return work;
}

// The changes are drawn apart from one another, so a copy may get several or none, and a later one
// may fill again what an earlier one cleared.
void Vary(OwnedRecord& copy, Draws& draws) {
  if (draws.Chance(40)) {
    for (char& c : copy.title) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (draws.Chance(30)) copy.title += ".";
  // The length test leaves the generic titles alone: "Editorial." has 10 letters.
  if (draws.Chance(8) && copy.title.size() > 12) copy.title[copy.title.size() / 2] = 'x';
  if (draws.Chance(30)) copy.doi.clear();
  if (draws.Chance(30)) copy.pmid.clear();
  if (draws.Chance(10)) copy.pages.clear();
  if (draws.Chance(6)) copy.year = std::to_string(std::stoi(copy.year) + 1);
  // What the guards keep apart, or list as possible pairs.
  if (draws.Chance(4)) copy.pages = std::to_string(1 + draws.Below(900)) + "-999";
  // 61 to 80 lies above the 1 to 60 of MakeWork, so the volume is sure to differ from the work's.
  if (draws.Chance(3)) copy.volume = std::to_string(61 + draws.Below(20));
  if (draws.Chance(3)) copy.doi = "10.1000/other" + std::to_string(draws.Below(1000));
  if (draws.Chance(3)) copy.type = copy.type == "CONF" ? "JOUR" : "CONF";
}

}  // namespace

std::vector<OwnedRecord> ManyMadeUpRecords(std::size_t count, unsigned seed) {
  Draws draws(seed);
  std::vector<OwnedRecord> records;
  std::vector<OwnedRecord> works;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    OwnedRecord record;
    // The test for an empty list must come first: without a work, Below(0) would divide by zero.
    if (!works.empty() && draws.Chance(35)) {
      // Copies are taken from the works as first made, not from other copies, so changes do not
      // pile up.
      record = works[draws.Below(works.size())];
      Vary(record, draws);
    } else {
      record = MakeWork(works.size(), draws);
      works.push_back(record);
    }
    record.id = std::to_string(i + 1).insert(0, 1, 'r');
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace citeweld
