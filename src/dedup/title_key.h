#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace citeweld {

/// What the matcher compares of a title.
struct TitleKey {
  std::string words;          ///< folded (FoldText) after WithoutNotes, without a leading
                              ///< "the", "a" or "an"; empty: no title
  std::uint64_t hash = 0;     ///< of its letters and digits without blanks; 0: no title
  std::uint64_t markers = 0;  ///< of its numbers, Roman numerals and single letters, in order
  std::uint64_t ending = 0;   ///< of its last four words, when it has five or more; else 0
  std::uint32_t word_count = 0;
  bool generic = false;       ///< says nothing of the work (IsGenericTitle)
  bool notice_first = false;  ///< its first word marks a notice about a work (IsNoticeWord)
  bool notice_last = false;   ///< its last word does (IsClosingNoticeWord)
};

/// Fills `key` from a title as the download gives it (`key.words` keeps
/// its room from one call to the next).
void MakeTitleKey(std::string_view title, TitleKey& key);

/// The title without what databases add to it: notes in brackets at its
/// end ("[Chinese]", "[Erratum appears in Brain Inj. 2013;27(3):377]",
/// "[corrected]", nested ones too), the brackets around a translated title
/// ("[The use of ...]"), and blanks and periods at either end.
std::string_view WithoutNotes(std::string_view title);

/// A folded title that never joins by title alone: fewer than three words,
/// or one of the notices and headings journals print under many works
/// ("editorial", "erratum", "reply", "not available", "letter to the
/// editor", ...).
bool IsGenericTitle(std::string_view words, std::uint32_t word_count);

/// A first word that makes a title a notice about another work: erratum,
/// correction, corrigendum, retraction, reply, response, comment, ...
bool IsNoticeWord(std::string_view word);
/// A last word that does ("...: Correction", "... Erratum").
bool IsClosingNoticeWord(std::string_view word);
/// A word that numbers or names one of several works: it has a digit, is a
/// Roman numeral up to xx, or is a single letter other than "a".
bool IsMarkerWord(std::string_view word);
/// A word that, beginning what one title has beyond another, makes it a
/// different work rather than a subtitle: a marker or notice word, "part",
/// "vol", "section", "continued" and the like.
bool StartsOtherWork(std::string_view word);

}  // namespace citeweld
