/*
 * Folds text into lower-case words parted by single blanks, so that spellings differing in case,
 * accents, markup or entities come out alike. Fold walks the input and hands each piece to a
 * reader for tags, entities, ASCII or UTF-8; entities end in the same character rules as plain
 * text. Output goes through Emit, while Break merely notes that a blank is due, in the shared
 * gap_. Runs of breaks therefore give one blank, and breaks at the end give none.
 */
#include "dedup/text_fold.h"

#include <array>
#include <cstdint>

#include "files/file_names.h"

namespace citeweld {
namespace {

// U+00C0 to U+00FF and U+0100 to U+017F as base letters. A blank is a
// break; digits stand for two letters: 1 ae, 2 th, 3 ss, 4 ij, 5 oe.
constexpr std::string_view kLatin1 =
    "aaaaaa1ceeeeiiiidnooooo ouuuuy23aaaaaa1ceeeeiiiidnooooo ouuuuy2y";
constexpr std::string_view kLatinExtendedA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii44jjkkkllllllllll"
    "nnnnnnnnnoooooo55rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// CodePoint indexes these tables after checking just the range of the character, so their sizes
// must match the ranges exactly.
static_assert(kLatin1.size() == 0x40 && kLatinExtendedA.size() == 0x80);
constexpr auto kPairs = std::to_array<std::string_view>({"ae", "th", "ss", "ij", "oe"});

// The Greek letters from alpha on (final sigma in its place).
constexpr auto kGreek = std::to_array<std::string_view>({
    "alpha", "beta", "gamma",   "delta", "epsilon", "zeta", "eta",     "theta", "iota",
    "kappa", "lambda", "mu",    "nu",    "xi",      "omicron", "pi",   "rho",   "sigma",
    "sigma", "tau",  "upsilon", "phi",   "chi",     "psi",  "omega"});

// One name for each place from U+03B1 to U+03C9; a lost comma would join two names and shift those
// after it.
static_assert(kGreek.size() == 25);

// The endings of HTML entities for a letter with an accent: "eacute".
constexpr auto kAccentEntities = std::to_array<std::string_view>({
    "acute", "grave", "circ", "uml",  "tilde", "cedil", "ring",
    "slash", "caron", "macr", "breve", "ogon", "dot",   "stroke"});

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Folder {
 public:
  // Text already in `out` counts as finished words, so the first letter added starts a new one.
  explicit Folder(std::string& out) : out_(out), gap_(!out.empty()) {}

  void Fold(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '<') {
        i = Tag(text, i);
      } else if (c == '&') {
        i = Entity(text, i);
      } else if (static_cast<unsigned char>(c) < 0x80) {
        Ascii(c);
        ++i;
      } else {
        const std::size_t length = Utf8Length(text, i);
        // A byte that starts no readable character parts words and is skipped alone, so the loop
        // still moves on.
        if (length == 0) {
          Break();
          ++i;
          continue;
        }
        CodePoint(Decode(text.substr(i, length)), text.substr(i, length));
        i += length;
      }
    }
  }

 private:
  void Break() { gap_ = gap_ || !out_.empty(); }
  void Emit(std::string_view letters) {
    if (gap_ && !out_.empty() && out_.back() != ' ') out_ += ' ';
    gap_ = false;
    out_ += letters;
  }
  // Set apart on both sides, so a Greek letter beside others stays a word: "μm" gives "mu m".
  void Word(std::string_view word) {
    Break();
    Emit(word);
    Break();
  }

  // Apostrophes and backticks vanish without a break, so "don't" gives "dont". An "&" gets here
  // from a numeric entity such as "&#38;", since Fold sends a plain one to Entity.
  void Ascii(char c) {
    if (IsAsciiLetter(c) || IsDigit(c)) {
      const char lower = Lower(c);
      Emit(std::string_view(&lower, 1));
    } else if (c == '&') {
      Word("and");
    } else if (c != '\'' && c != '`') {
      Break();
    }
  }

  // Expects a whole sequence of two to four bytes. C3 A9 gives (3 << 6) | 0x29 = 0xE9, which the
  // Latin-1 table turns into "e".
  static std::uint32_t Decode(std::string_view bytes) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    if (bytes.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (bytes.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }

  void Table(char entry) {
    if (entry == ' ') {
      Break();
    } else if (entry >= '1' && entry <= '5') {
      Emit(kPairs[static_cast<std::size_t>(entry - '1')]);
    } else {
      Emit(std::string_view(&entry, 1));
    }
  }

  // One character of U+0080 or more; `bytes` is its UTF-8 (empty when it
  // came from an entity).
  void CodePoint(std::uint32_t cp, std::string_view bytes) {
    if (cp < 0x80) return Ascii(static_cast<char>(cp));
    if (cp >= 0xC0 && cp <= 0xFF) return Table(kLatin1[cp - 0xC0]);
    if (cp >= 0x100 && cp <= 0x17F) return Table(kLatinExtendedA[cp - 0x100]);
    // Dropped without a break, so "e" followed by a combining acute folds like the single
    // character "é".
    if (cp >= 0x300 && cp <= 0x36F) return;  // combining accents
    // Apostrophe-like marks join their neighbours as the ASCII one does; this must come before the
    // wider range below, which would break the word at U+2019.
    if (cp == 0xB4 || cp == 0x2018 || cp == 0x2019 || cp == 0x201B || cp == 0x2032 || cp == 0x2BC) return;
    if (cp == 0xB5) return Word("mu");  // the micro sign, as Greek mu
    if (cp == 0xB2 || cp == 0xB3) return Emit(cp == 0xB2 ? "2" : "3");
    if (cp == 0xB9) return Emit("1");
    // U+03A2 is left out because capitals have no final sigma; capital sigma, U+03A3, lands on
    // index 18, the second "sigma".
    if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return Word(kGreek[cp - 0x391]);
    if (cp >= 0x3B1 && cp <= 0x3C9) return Word(kGreek[cp - 0x3B1]);
    if (cp < 0xC0 || (cp >= 0x2000 && cp <= 0x2BFF) || (cp >= 0x3000 && cp <= 0x303F) ||
        (cp >= 0xFE30 && cp <= 0xFE4F) || cp == 0xFEFF || cp == 0xFFFD) {
      return Break();  // blanks, marks, symbols, a character lost before
    }
    std::string letter;
    // Cyrillic capitals become small letters by their fixed distance in Unicode: U+0401 becomes
    // U+0451, and U+0410 becomes U+0430. Characters that reach the last two branches keep their
    // case.
    if (cp >= 0x400 && cp <= 0x40F) {
      AppendUtf8(letter, cp + 0x50);
    } else if (cp >= 0x410 && cp <= 0x42F) {
      AppendUtf8(letter, cp + 0x20);
    } else if (bytes.empty()) {
      AppendUtf8(letter, cp);
    } else {
      letter = bytes;
    }
    Emit(letter);
  }

  // A markup tag from `at` is dropped whole; a lone "<" is a break.
  std::size_t Tag(std::string_view text, std::size_t at) {
    // A dropped tag leaves no break, so "H<sub>2</sub>O" gives "h2o". In "p < 0.05" the blank
    // after "<" rules out a tag. The search for ">" stops at another "<" or 256 bytes from the
    // start, so a stray "<" cannot swallow a long text.
    const std::size_t next = at + 1;
    if (next < text.size() && (text[next] == '/' || text[next] == '!' || IsAsciiLetter(text[next]))) {
      for (std::size_t k = next; k < text.size() && k < at + 256; ++k) {
        if (text[k] == '<') break;
        if (text[k] == '>') return k + 1;
      }
    }
    Break();
    return next;
  }

  // An entity from `at` read as its character; a lone "&" is "and".
  std::size_t Entity(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && end < at + 12 && (IsAsciiLetter(text[end]) || IsDigit(text[end]) || text[end] == '#')) ++end;
    // Without a name and a closing ";" only the "&" is consumed and what follows is read as
    // ordinary text: "R&D" gives "r and d".
    if (end >= text.size() || text[end] != ';' || end == at + 1) {
      Word("and");
      return at + 1;
    }
    const std::string_view name = text.substr(at + 1, end - at - 1);
    if (name[0] == '#') {
      Numeric(name.substr(1));
    } else {
      Named(name);
    }
    return end + 1;
  }

  void Numeric(std::string_view digits) {
    const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
    if (hex) digits.remove_prefix(1);
    std::uint32_t cp = 0;
    for (const char c : digits) {
      const int value = IsDigit(c) ? c - '0' : (hex && IsAsciiLetter(c) && Lower(c) <= 'f') ? Lower(c) - 'a' + 10 : -1;
      // Checking cp before it is multiplied keeps it within 32 bits, however many digits come.
      if (value < 0 || cp > 0x10FFFF) return Break();
      cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
    }
    // Zero, surrogates and values beyond Unicode are no characters to encode, so they part words
    // instead.
    if (digits.empty() || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Break();
    CodePoint(cp, {});
  }

  // Case is dropped first, so "&Eacute;" and "&eacute;" both give "e". Names for apostrophes
  // return without a break, like the characters themselves.
  void Named(std::string_view name) {
    std::string lower;
    for (const char c : name) lower += Lower(c);
    if (lower == "amp") return Word("and");
    if (lower == "apos" || lower == "rsquo" || lower == "lsquo" || lower == "prime") return;
    if (lower == "szlig") return Emit("ss");
    if (lower == "aelig" || lower == "oelig") return Emit(lower == "aelig" ? "ae" : "oe");
    if (lower == "eth" || lower == "thorn") return Emit(lower == "eth" ? "d" : "th");
    if (lower == "micro") return Word("mu");
    for (const std::string_view greek : kGreek) {
      if (lower == greek || (greek == "sigma" && lower == "sigmaf")) return Word(greek);
    }
    for (const std::string_view ending : kAccentEntities) {
      // Exactly one letter may stand before the ending: "eacute" has 6 bytes, "acute" 5.
      if (lower.size() == ending.size() + 1 && lower.ends_with(ending) && IsAsciiLetter(lower[0])) {
        return Emit(std::string_view(lower.data(), 1));
      }
    }
    Break();  // &lt; &gt; &quot; &nbsp; &ndash; and the like
  }

  std::string& out_;
  bool gap_;
};

}  // namespace

// Appends to `out` without clearing it: "deep" followed by the text "Learning" becomes "deep
// learning".
void FoldText(std::string_view text, std::string& out) { Folder(out).Fold(text); }

std::string Folded(std::string_view text) {
  std::string out;
  FoldText(text, out);
  return out;
}

}  // namespace citeweld
