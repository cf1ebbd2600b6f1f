// The first author as the matcher reads and compares it.
#include "dedup/author_key.h"

#include <gtest/gtest.h>

namespace citeweld {
namespace {

// Two tables pin down how author text becomes a key and when two keys count as the same author.
// MakeAuthorKey reduces the text to a folded family name and a given name; CompareAuthors then
// judges two such keys.
TEST(AuthorKeyTest, FamilyAndGivenNames) {
  struct Case {
    const char* author;
    // Lower case, without accents, apostrophes, hyphens or a leading particle such as van, though
    // Van alone stays. The longest name here is cut to 16 letters.
    const char* family;
    // Empty when the author has only initials, as in "Marsh, A".
    const char* given;
  } cases[] = {
      {"Marsh, Anna B.", "marsh", "anna"},
      {"Marsh, A", "marsh", ""},
      {"Marsh A", "marsh", ""},
      {"MARSH AB", "marsh", ""},
      {"Anna Marsh", "marsh", "anna"},
      {"van Kessel, M.", "kessel", ""},
      {"De Joode, E. A.", "joode", ""},
      {"Björkdahl, Ann", "bjorkdahl", "ann"},
      {"Heijenbrok-Kal, M. H.", "heijenbrokkal", ""},
      {"Si Hyun, Kang", "sihyun", "kang"},
      {"O'Donnell, Martin", "odonnell", "martin"},
      {"Van", "van", ""},
      {"", "", ""},
      {"Wolfeschlegelsteinhausen, H", "wolfeschlegelste", ""},
  };
  for (const Case& c : cases) {
    const AuthorKey key = MakeAuthorKey(c.author);
    EXPECT_EQ(key.Family(), c.family) << "case " << c.author;
    EXPECT_EQ(key.Given(), c.given) << "case " << c.author;
  }
}

TEST(AuthorKeyTest, WhenTwoFirstAuthorsAreTheSame) {
  struct Case {
    const char* a;
    const char* b;
    // Li and Lim differ although one begins with the other, while the ? in Bu?lova matches the i
    // of Builova. An empty author gives kMissing, not kDiffer.
    AuthorMatch match;
  } cases[] = {
      {"Marsh, A", "MARSH AB", AuthorMatch::kSame},
      {"Björkdahl, Ann", "Bjorkdahl, A.", AuthorMatch::kSame},
      {"van Kessel, M.", "Kessel, M. E.", AuthorMatch::kSame},
      {"Vankessel, M.", "Kessel, M. E.", AuthorMatch::kSame},
      {"Si Hyun Kang, null", "Kang, S. H.", AuthorMatch::kSame},
      {"Ching-yi, Wu", "Wu, Ching-yi", AuthorMatch::kSame},
      {"Bu?lova, T. V.", "Builova, T. V.", AuthorMatch::kSame},
      {"Chen, X.", "Cheng, X.", AuthorMatch::kDiffer},
      {"Wang, L.", "Wong, L.", AuthorMatch::kDiffer},
      {"Balon, Richard", "Winegardner, Jill", AuthorMatch::kDiffer},
      {"Li, W.", "Lim, W.", AuthorMatch::kDiffer},
      {"", "Marsh, A", AuthorMatch::kMissing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareAuthors(MakeAuthorKey(c.a), MakeAuthorKey(c.b)), c.match) << "case " << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace citeweld
