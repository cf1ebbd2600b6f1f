// Times the matching of duplicates on made-up records and measures its
// peak memory: records made one at a time (nothing of them kept), a share
// of them copies of an earlier work, written as another database would
// write it. The matcher's groups are scored against the true works.
//
//   citeweld_dedup_bench RECORDS [SHARE]
//   citeweld_dedup_bench --ris FILE RECORDS [SHARE]   the same records as a
//                                                     RIS download, for convert
//
// SHARE: the share of records that copy an earlier work (default 0.4).
// Peak memory is the process's maximum resident set (getrusage), before
// and after; run one size per process.

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "dedup/duplicate_matcher.h"
#include "dedup/work_threads.h"

namespace citeweld {
namespace {

// A xorshift generator: the next state comes from the last by three shifts, so one seed gives one
// fixed sequence. The bench depends on this to make the same records again instead of storing
// them.
class Random {
 public:
  // The +1 gives seed 0 a state of 1. From a state of 0 the shifts would yield nothing but 0.
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // From 0 to n - 1; n must not be 0.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  // Works in steps of one millionth: p = 0 is never true, p = 1 always is. It uses up one draw
  // whatever the answer.
  bool Chance(double p) { return static_cast<double>(Next() % 1000000) < p * 1e6; }

 private:
  std::uint64_t state_;
};

constexpr const char* kCommon[] = {"of", "the", "in", "and", "with", "for", "after", "a", "on", "patients",
                                   "stroke", "study", "trial", "effect", "randomized", "controlled", "brain",
                                   "injury", "cognitive", "rehabilitation", "outcomes", "review", "care"};
constexpr const char* kSyllables[] = {"ka", "ro", "mi", "te", "sa", "lo", "ne", "vi", "da", "pu", "ze", "tor",
                                      "lin", "gar", "bel", "mon", "rus", "fen", "dal", "cor", "ix", "um"};

// Each syllable takes one draw from the caller's generator, so the number of syllables also shifts
// everything drawn after the word.
std::string Word(Random& random, std::size_t syllables) {
  std::string word;
  for (std::size_t i = 0; i < syllables; ++i) word += kSyllables[random.Below(std::size(kSyllables))];
  return word;
}

// One work: its fields as the first database writes them.
struct Work {
  std::string title, family, given, year, source, volume, issue, pages, doi, pmid, type;
};

// The number alone seeds the generator, so a work can be made again at any time from its number,
// and a copy needs no stored original. The fields share one sequence of draws: adding, removing or
// moving a draw changes all the fields after it.
Work MakeWork(std::uint64_t number) {
  Random random(number + 7);
  Work work;
  const std::size_t words = 6 + random.Below(12);
  // An opening shared by a tenth of the works, so that different works have titles that start
  // alike.
  if (random.Chance(0.1)) work.title = "A randomized controlled trial of";
  for (std::size_t i = 0; i < words; ++i) {
    if (!work.title.empty()) work.title += ' ';
    // A vocabulary of some 20,000 words, the common ones often.
    work.title += random.Chance(0.35) ? kCommon[random.Below(std::size(kCommon))] : Word(random, 2 + random.Below(3));
  }
  // Replaces the finished title, so that a few different works share one bare title and only their
  // other fields tell them apart.
  if (random.Chance(0.003)) work.title = random.Chance(0.5) ? "Editorial" : "Erratum";
  work.family = Word(random, 2 + random.Below(2));
  work.family[0] = static_cast<char>(work.family[0] - 'a' + 'A');
  work.given = Word(random, 2);
  work.given[0] = static_cast<char>(work.given[0] - 'a' + 'A');
  work.year = std::to_string(1990 + random.Below(34));
  work.source = "Journal of " + Word(random, 3);
  work.volume = std::to_string(1 + random.Below(120));
  work.issue = std::to_string(1 + random.Below(12));
  const std::size_t start = 1 + random.Below(3000);
  // The last page is 3 to 22 after the first: a start of 120 and a draw of 5 give "120-128".
  work.pages = std::to_string(start) + "-" + std::to_string(start + 3 + random.Below(20));
  // Ending in the work's number makes the DOI unique to the work, even where the random parts
  // agree.
  if (random.Chance(0.7)) work.doi = "10." + std::to_string(1000 + random.Below(9000)) + "/" + Word(random, 3) + "." + std::to_string(number);
  if (random.Chance(0.5)) work.pmid = std::to_string(10000000 + number);
  work.type = random.Chance(0.05) ? "CONF" : "JOUR";
  return work;
}

// The work as another database writes it.
void Vary(Work& work, Random& random) {
  if (random.Chance(0.5)) {
    for (char& c : work.title) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (random.Chance(0.3)) work.title += ".";
  // Cuts at the last blank at or before position 40. No made-up word is long enough to leave that
  // stretch without a blank, so rfind finds one.
  if (random.Chance(0.05) && work.title.size() > 40) work.title.resize(work.title.rfind(' ', 40));
  // One wrong letter in the middle; no word of the vocabulary has a q. The size test spares
  // "Editorial" and "Erratum", even with the full stop added above.
  if (random.Chance(0.05) && work.title.size() > 10) work.title[work.title.size() / 2] = 'q';
  if (random.Chance(0.3)) work.doi.clear();
  if (random.Chance(0.3)) work.pmid.clear();
  if (random.Chance(0.1)) work.pages.clear();
  if (random.Chance(0.05)) work.volume.clear();
  // One year later, as 1999 becomes 2000. MakeWork always writes a number here, so stoi has digits
  // to read.
  if (random.Chance(0.05)) work.year = std::to_string(std::stoi(work.year) + 1);
}

// A digest of everything a result holds, to tell two results apart.
std::uint64_t Digest(const MatchResult& result) {
  // FNV-1a, taking a whole 64-bit value at each step instead of a byte. The order counts: the same
  // groups numbered otherwise, or the same pairs in another order, give another digest.
  std::uint64_t hash = 0xCBF29CE484222325u;
  const auto add = [&hash](std::uint64_t value) {
    hash ^= value;
    hash *= 0x100000001B3u;
  };
  for (const MatchPlacement& p : result.records) {
    add(p.group);
    add(p.kept);
    add(static_cast<std::uint64_t>(p.rule));
  }
  for (const PossiblePair& p : result.possible) {
    add(p.first);
    add(p.second);
    add(static_cast<std::uint64_t>(p.rule));
    add(static_cast<std::uint64_t>(p.obstacle));
  }
  add(result.groups);
  for (const std::uint64_t removed : result.removed_by_rule) add(removed);
  return hash;
}

// On Linux ru_maxrss is in KiB. It is a high-water mark that never falls, so a reading covers all
// that ran before it, and the place of each call matters.
std::size_t PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The made-up records one after another, the same ones on every run.
class Records {
 public:
  explicit Records(double share) : share_(share) {}
  std::uint32_t Works() const { return works_; }

  // Makes the next record; returns its work's number.
  std::uint32_t Next(MatchRecord& record) {
    // The first record has nothing to copy and is always a new work.
    const bool copy = works_ > 0 && random_.Chance(share_);
    // A copy picks evenly among the works so far, so one work may be copied several times; a new
    // work takes the next number, counting from 0.
    const std::uint32_t number = copy ? static_cast<std::uint32_t>(random_.Below(works_)) : works_++;
    work_ = MakeWork(number);
    // Draws from the sequence of the records, not from the work's own, so two copies of one work
    // can differ from each other.
    if (copy) Vary(work_, random_);
    // Both forms of the name, "Karo, M." and "Karo M", occur among originals and copies alike.
    author_ = random_.Chance(0.5) ? work_.family + ", " + work_.given.substr(0, 1) + "."
                                  : work_.family + " " + work_.given.substr(0, 1);
    View(record);
    return number;
  }

 private:
  void View(MatchRecord& record) const;

  double share_;
  // The fixed seed makes two objects with the same share give the same records in the same order.
  // Run makes the sequence four times and compares times and results across them.
  Random random_{1};
  std::uint32_t works_ = 0;
  Work work_;
  std::string author_;
};

void Records::View(MatchRecord& record) const {
  record.title = work_.title;
  record.year = work_.year;
  record.first_author = author_;
  record.authors = 3;
  record.source = work_.source;
  record.volume = work_.volume;
  record.issue = work_.issue;
  record.pages = work_.pages;
  record.doi = work_.doi;
  record.pmid = work_.pmid;
  record.type = work_.type;
  record.format = "ris";
}

// The records as a RIS download, each with an abstract of some 600 bytes,
// as `convert --dedup` reads them.
int WriteRis(const char* path, std::size_t records, double share) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  Records made(share);
  MatchRecord record;
  // A generator apart from that of the records, so that the abstracts don't change which records
  // are made.
  Random words(99);
  std::string text;
  for (std::size_t i = 0; i < records; ++i) {
    made.Next(record);
    text.clear();
    text += "TY  - ";
    text += record.type;
    text += "\nID  - r" + std::to_string(i + 1) + "\nTI  - ";
    text += record.title;
    text += "\nAU  - ";
    text += record.first_author;
    text += "\nAU  - Okafor, B\nPY  - ";
    text += record.year;
    text += "\nT2  - ";
    text += record.source;
    // Leaves out a tag without a value, since Vary empties some fields. The line break comes first
    // because each line before is left open.
    const auto line = [&text](const char* tag, std::string_view value) {
      if (value.empty()) return;
      text += "\n";
      text += tag;
      text += "  - ";
      text += value;
    };
    line("VL", record.volume);
    line("IS", record.issue);
    // "120-128" becomes SP 120 and EP 128. Empty pages have no dash, and substr then gives an
    // empty value that writes no SP line.
    const std::size_t dash = record.pages.find('-');
    line("SP", record.pages.substr(0, dash));
    if (dash != std::string_view::npos) line("EP", record.pages.substr(dash + 1));
    line("DO", record.doi);
    text += "\nAB  - ";
    for (int w = 0; w < 90; ++w) text += w ? " " + Word(words, 2) : Word(words, 2);
    text += "\nER  - \n\n";
    std::fwrite(text.data(), 1, text.size(), out);
  }
  // fclose writes out what is still buffered, so its result decides the exit status too.
  return std::fclose(out) == 0 ? 0 : 1;
}

// Measures in a set order: making alone, keys alone, adding, finishing, then one thread. The
// phases that make records as they go have the making time subtracted.
int Run(std::size_t records, double share) {
  const std::size_t baseline = PeakKiB();
  MatchRecord record;
  // The making of the records alone, to tell the matcher's own time.
  const auto making = std::chrono::steady_clock::now();
  {
    Records made(share);
    for (std::size_t i = 0; i < records; ++i) made.Next(record);
  }
  const double make = Seconds(making);
  // The keys alone, as the command line's reading threads make them.
  const auto keying = std::chrono::steady_clock::now();
  {
    Records made(share);
    MatchKeyMaker maker;
    std::string keys;
    for (std::size_t i = 0; i < records; ++i) {
      made.Next(record);
      keys.clear();
      maker.Append(record, keys);
    }
  }
  // This loop made the records again, so their time comes off.
  const double key = Seconds(keying) - make;
  std::vector<std::uint32_t> work_of;  // the truth, 4 bytes a record
  // Reserved at once, so that growing the vector adds neither time to the adding nor old copies to
  // the peak.
  work_of.reserve(records);
  Records made(share);
  DuplicateMatcher matcher;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < records; ++i) {
    work_of.push_back(made.Next(record));
    matcher.Add(record);
  }
  const double adding = Seconds(start) - make;
  const std::uint32_t works = made.Works();
  const std::size_t after_adding = PeakKiB();
  const auto finishing = std::chrono::steady_clock::now();
  const MatchResult result = matcher.Finish();
  const double finish = Seconds(finishing);
  // Read before the second matcher exists, or the peak would cover both.
  const std::size_t peak = PeakKiB();
  // The one-thread fallback: the same result, in its own time.
  double alone = 0;
  bool same = false;
  {
    DuplicateMatcher one(1);
    Records again(share);
    for (std::size_t i = 0; i < records; ++i) {
      again.Next(record);
      one.Add(record);
    }
    const auto finishing_alone = std::chrono::steady_clock::now();
    const MatchResult result_alone = one.Finish();
    alone = Seconds(finishing_alone);
    same = Digest(result_alone) == Digest(result);
  }

  // Scored as score-duplicates scores a table, against the true works.
  std::vector<std::uint32_t> copies(works, 0), kept(works, 0);
  std::uint64_t tp = 0, fp = 0, fn = 0;
  for (std::size_t i = 0; i < records; ++i) {
    ++copies[work_of[i]];
    // A record in group 0 counts as kept, like the one marked as kept in its group.
    if (result.records[i].group == 0 || result.records[i].kept) ++kept[work_of[i]];
  }
  for (std::uint32_t w = 0; w < works; ++w) {
    // All records of the work were removed: one of them wrongly, the others rightly. Three copies
    // with none kept give FP 1 and TP 2. Each work has at least one record, so the subtraction
    // can't wrap.
    if (kept[w] == 0) {
      ++fp;
      tp += copies[w] - 1;
    } else {
      // One record should stay, and each further one is a missed duplicate: three copies with two
      // kept give FN 1 and TP 1.
      fn += kept[w] - 1;
      tp += copies[w] - kept[w];
    }
  }
  std::printf("records %zu (%u works, %.1f%% duplicates)\n", records, works,
              100.0 * static_cast<double>(records - works) / static_cast<double>(records));
  const double n = static_cast<double>(records);
  // Taking the key time from the adding time leaves what the matcher spends on storing the keys.
  std::printf("  adding     %7.3f s  %6.0f ns a record (making them, %.3f s, not counted): keys made %.0f ns,"
              " taken %.0f ns\n",
              adding, adding * 1e9 / n, make, key * 1e9 / n, (adding - key) * 1e9 / n);
  std::printf("  finishing  %7.3f s  %6.0f ns a record, on %zu threads; on one %.3f s, %s result\n", finish,
              finish * 1e9 / n, MatcherThreads(0), alone, same ? "the same" : "ANOTHER");
  std::printf("  kept       %7.1f MiB  %6.1f bytes a record (at most %zu)\n",
              static_cast<double>(matcher.KeptBytes()) / 1048576.0,
              static_cast<double>(matcher.KeptBytes()) / static_cast<double>(records), DuplicateMatcher::kBytesPerRecord);
  std::printf("  peak       %7.1f MiB  (%.1f MiB at start, %.1f after adding; the truth %.1f MiB of it)\n",
              static_cast<double>(peak) / 1024.0, static_cast<double>(baseline) / 1024.0,
              static_cast<double>(after_adding) / 1024.0, static_cast<double>(records) * 4 / 1048576.0);
  std::printf("  groups %u, possible pairs %zu; against the works: TP %llu FP %llu FN %llu\n", result.groups,
              result.possible.size(), static_cast<unsigned long long>(tp), static_cast<unsigned long long>(fp),
              static_cast<unsigned long long>(fn));
  std::printf("  digest %016llx\n", static_cast<unsigned long long>(Digest(result)));
  // Only a difference between the two results fails the run; the scores don't affect the exit
  // status.
  return same ? 0 : 1;
}

}  // namespace
}  // namespace citeweld

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--ris") {
    const std::size_t records = std::strtoull(argv[3], nullptr, 10);
    const double share = argc == 5 ? std::strtod(argv[4], nullptr) : 0.4;
    return citeweld::WriteRis(argv[2], records, share);
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: citeweld_dedup_bench RECORDS [SHARE]\n");
    return 2;
  }
  const std::size_t records = std::strtoull(argv[1], nullptr, 10);
  const double share = argc == 3 ? std::strtod(argv[2], nullptr) : 0.4;
  // Text that isn't a number reads as 0 records and is refused here. The upper limit also keeps
  // the work numbers well within 32 bits.
  if (records == 0 || records > 50000000 || share < 0 || share >= 1) {
    std::fprintf(stderr, "citeweld_dedup_bench: RECORDS from 1 to 50000000, SHARE from 0 to below 1\n");
    return 2;
  }
  return citeweld::Run(records, share);
}
