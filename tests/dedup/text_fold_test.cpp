// The folding of text for comparison, one rule a row.
#include "dedup/text_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace citeweld {
namespace {

// The rows that look alike mark where one rule ends and the next begins. A tag goes without a
// break, so H<sub>2</sub>O gives "h2o", while a lone < parts the words beside it. An entity for a
// letter joins its word, while one for a sign or a blank breaks it. A Greek letter's name stands
// apart as a word, so "µg" gives "mu g".
TEST(TextFoldTest, EachRule) {
  struct Case {
    const char* rule;
    std::string text;
    const char* folded;
  } cases[] = {
      {"case and punctuation", "Tidal Rhythms: a STUDY (1998).", "tidal rhythms a study 1998"},
      {"blanks and tabs run together", "  one \t two  ", "one two"},
      {"accents of Latin-1", "Étude über Çà Niño", "etude uber ca nino"},
      {"accents beyond Latin-1", "Łódź Dvořák Ŝŝ", "lodz dvorak ss"},
      {"letters that are two", "Æsop Straße œuvre þing", "aesop strasse oeuvre thing"},
      {"combining accents", "Cafe\xCC\x81 e\xCC\x88", "cafe e"},
      {"Greek letters by name", "α-synuclein and TNF\xCE\xB1, µg", "alpha synuclein and tnf alpha mu g"},
      {"Cyrillic capitals lower-cased", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
       "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      {"markup tags dropped without a break", "<i>Escherichia coli</i> and H<sub>2</sub>O", "escherichia coli and h2o"},
      {"a lone < is a break", "a<b and x < y", "a b and x y"},
      {"named entities", "R&amp;D, &eacute;tude, &Ouml;l, &szlig;, &alpha;", "r and d etude ol ss alpha"},
      {"numeric entities", "&#233;t&#xE9; &#8211; done", "ete done"},
      {"an entity of no character is a break", "a&lt;b&gt;c&nbsp;d", "a b c d"},
      {"a lone & is the word and", "Drugs & Aging, R&D", "drugs and aging r and d"},
      {"apostrophes dropped", "Parkinson's symptom’s l`a", "parkinsons symptoms la"},
      {"dashes and quotes break", "pre–post “quoted” ‘x’", "pre post quoted x"},
      {"a byte that is no UTF-8 breaks", "Bu\xFFlova", "bu lova"},
      {"the replacement character breaks", "Bu\xEF\xBF\xBDlova", "bu lova"},
      {"other letters kept", "\xE4\xB8\xAD\xE6\x96\x87 title", "\xE4\xB8\xAD\xE6\x96\x87 title"},
      {"nothing to fold", "...", ""},
  };
  // EXPECT lets the other rows run after one fails, and the rule names the row.
  for (const Case& c : cases) EXPECT_EQ(Folded(c.text), c.folded) << "case " << c.rule;
}

// FoldText adds to what the string holds instead of replacing it, and blanks around the added text
// do not pile up.
TEST(TextFoldTest, AppendsAfterOneBlank) {
  std::string out = "first";
  FoldText("  Second, third ", out);
  EXPECT_EQ(out, "first second third");
  // Text that folds to nothing must not leave a blank at the end.
  FoldText(" -- ", out);
  EXPECT_EQ(out, "first second third");
}

}  // namespace
}  // namespace citeweld
