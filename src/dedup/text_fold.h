#pragma once

#include <string>
#include <string_view>

namespace citeweld {

/// Appends `text` to `out` folded for comparison, as words of lower-case
/// letters and digits with one blank between them:
/// - ASCII letters lower-cased; accented Latin letters as their base letter
///   (é as e, ł as l), æ and œ as ae and oe, ß as ss, þ as th; combining
///   accents dropped; Greek letters by their names (α as alpha, µ as mu);
///   Cyrillic capitals lower-cased; other letters kept as they are;
/// - markup tags (`<i>`, `</sup>`) dropped without a break, so that
///   "H<sub>2</sub>O" reads "h2o"; HTML entities (`&amp;`, `&eacute;`,
///   `&#233;`, `&#xE9;`) read as the character they stand for;
/// - apostrophes dropped ("Parkinson's" reads "parkinsons"), "&" read as
///   the word "and", every other mark, blank or byte that is not UTF-8 a
///   break between words.
/// `out` gets no blank at either end of what is appended (a blank before
/// it when `out` was not empty and the text has a word).
void FoldText(std::string_view text, std::string& out);

/// `text` folded as FoldText does, as a new string.
std::string Folded(std::string_view text);

}  // namespace citeweld
