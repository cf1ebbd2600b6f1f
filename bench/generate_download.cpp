// Writes a synthetic citation download in the MEDLINE-like layout: 4-character
// labels, data from column 7, indented continuation lines, blank lines
// between citations and now and then a page header.
//
//   citeweld_generate OUTPUT SIZE [crlf|lf]
//
// SIZE is in bytes (suffixes K, M, G for KiB, MiB, GiB); the file is cut at
// exactly SIZE bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "files/failure.h"
#include "files/file_system.h"

namespace citeweld {
namespace {

// Record text is made by drawing words from this table with a fixed-seed generator, so equal
// arguments give equal bytes. Generate composes one citation after another and passes its lines to
// a DownloadWriter, which gathers them in memory and hands them to the file in blocks. The size
// limit is applied only as a block is written, so the file can end in the middle of a record, a
// word or a line end.
constexpr std::string_view kWords[] = {
    "analysis", "of",       "the",      "protein",  "structure", "in",        "human",
    "cells",    "with",     "a",        "novel",    "method",    "for",       "clinical",
    "trial",    "data",     "patients", "treated",  "by",        "gene",      "expression",
    "and",      "its",      "effect",   "on",       "breast",    "cancer",    "risk",
    "study",    "group",    "results",  "showed",   "that",      "mice",      "receptor",
    "binding",  "activity", "increased", "decreased", "model",   "population", "(n=12)",
};

// A small fast generator; the same seed gives the same file.
class Random {
 public:
  std::uint64_t Next() {
    // The three shifts turn any nonzero state into another nonzero one; a state of zero would stay
    // zero for good, so the seed must not be 0.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Gives 0 to n - 1; n must not be 0, since it is the divisor.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

 private:
  std::uint64_t state_ = 0x9e3779b97f4a7c15u;
};

class DownloadWriter {
 public:
  DownloadWriter(OutputFile& file, std::uint64_t size, std::string_view line_end)
      : file_(file), remaining_(size), line_end_(line_end) {}

  // Changes only after a Flush, so even a 1 KiB file has about 1 MiB of text composed before this
  // turns true.
  bool Full() const { return remaining_ == 0; }

  void Line(std::string_view text) {
    buffer_.append(text);
    buffer_.append(line_end_);
    if (buffer_.size() >= (std::size_t{1} << 20)) Flush();
  }

  // A field of `words` words, wrapped at 78 columns onto continuation lines.
  void Field(std::string_view label, std::size_t words, Random& random) {
    std::string line(label);
    // Pads the label to four characters, so "TI" becomes "TI  - " and the data starts in column 7;
    // a longer label would be cut.
    line.resize(4, ' ');
    line += "- ";
    bool line_empty = true;  // no word on this line yet
    for (std::size_t i = 0; i < words; ++i) {
      const std::string_view word = kWords[random.Below(std::size(kWords))];
      if (!line_empty) {
        // The 1 is the blank before the word: a line of 70 characters takes a word of 7 (78 in
        // all) but wraps before one of 8.
        if (line.size() + 1 + word.size() > 78) {
          Line(line);
          line.assign(6, ' ');
        } else {
          line += ' ';
        }
      }
      line += word;
      line_empty = false;
    }
    Line(line);
  }

  void Flush() {
    // Cuts the last block to the bytes still owed. The rest is discarded, and later calls write
    // nothing, so the lines that finish the current record do no harm.
    const std::size_t n = buffer_.size() < remaining_ ? buffer_.size()
                                                      : static_cast<std::size_t>(remaining_);
    file_.Write(buffer_.data(), n);
    remaining_ -= n;
    buffer_.clear();
  }

 private:
  OutputFile& file_;
  std::uint64_t remaining_;
  std::string_view line_end_;
  std::string buffer_;
};

std::uint64_t ParseSize(const char* text) {
  char* end = nullptr;
  std::uint64_t size = std::strtoull(text, &end, 10);
  switch (*end) {
    // Each suffix falls through to the smaller ones, one factor of 1024 apiece: "2M" is shifted
    // twice and gives 2097152. Without a suffix the number stays in bytes.
    case 'G': size <<= 10; [[fallthrough]];
    case 'M': size <<= 10; [[fallthrough]];
    case 'K': size <<= 10; break;
    default: break;
  }
  return size;
}

void Generate(const char* path, std::uint64_t size, std::string_view line_end) {
  OutputFile file = OutputFile::Create(path);
  DownloadWriter out(file, size, line_end);
  Random random;
  char number[64];
  for (std::uint64_t record = 1; !out.Full(); ++record) {
    // Records 1, 101, 201 and so on open a page; record 101 gives page 101 / 100 + 1 = 2.
    if (record % 100 == 1) {
      std::snprintf(number, sizeof number, "SEARCH 1 OF 1 -- PAGE %llu",
                    static_cast<unsigned long long>(record / 100 + 1));
      out.Line(number);
      out.Line("");
    }
    std::snprintf(number, sizeof number, "PMID- %llu",
                  static_cast<unsigned long long>(10000000 + record));
    out.Line(number);
    out.Line("OWN - NLM");
    out.Line("STAT- MEDLINE");
    // Every draw comes from the one generator, so adding, removing or reordering fields changes
    // all the text that follows.
    out.Field("TI", 8 + random.Below(20), random);
    out.Field("AB", 60 + random.Below(200), random);
    for (std::size_t i = 1 + random.Below(6); i > 0; --i) out.Field("AU", 2, random);
    out.Line("LA  - eng");
    for (std::size_t i = 2 + random.Below(8); i > 0; --i) out.Field("MH", 2 + random.Below(4), random);
    out.Field("SO", 6 + random.Below(6), random);
    out.Line("");
  }
  out.Flush();
  file.Close();
}

}  // namespace
}  // namespace citeweld

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: citeweld_generate OUTPUT SIZE [crlf|lf]\n");
    return 2;
  }
  const std::string_view ending = argc == 4 ? argv[3] : "crlf";
  if (ending != "crlf" && ending != "lf") {
    std::fprintf(stderr, "citeweld_generate: line end must be crlf or lf\n");
    return 2;
  }
  try {
    citeweld::Generate(argv[1], citeweld::ParseSize(argv[2]), ending == "lf" ? "\n" : "\r\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citeweld_generate: %s\n", e.what());
    return 1;
  }
  return 0;
}
