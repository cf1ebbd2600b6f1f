// What the matcher keeps of a title, and how two titles compare.
#include "dedup/title_key.h"

#include <gtest/gtest.h>

#include <string>

#include "dedup/record_keys.h"
#include "dedup/title_relation.h"

namespace citeweld {
namespace {

// Bracketed notes go from the end, several in a row or nested, with the periods and blanks before
// them. Brackets around the whole title are taken off and their text kept: once [Chinese] is cut,
// "[Observation on acupuncture after stroke]" stands alone and loses only its brackets. Brackets
// inside a title, as in [18F], stay, and unbalanced ones leave the title as it is.
TEST(TitleKeyTest, NotesDatabasesAddAreCutOff) {
  struct Case {
    const char* title;
    const char* without;
  } cases[] = {
      {"Robot-assisted gait.[Erratum appears in Exp Brain Res. 2010 May;202(4):943]", "Robot-assisted gait"},
      {"Memory: robustness... [corrected][published erratum appears in Brain Inj. 2013 Mar;27(3):377]", "Memory: robustness"},
      {"Memory.[Erratum appears in Brain Inj. 2013 Note: Small, Sarah K [added]]", "Memory"},
      {"Training memory after stroke. [Dutch]", "Training memory after stroke"},
      {"[Observation on acupuncture after stroke]. [Chinese]", "Observation on acupuncture after stroke"},
      {"[Not Available].", "Not Available"},
      {"  Synthesis of [18F]fluoride tracers.  ", "Synthesis of [18F]fluoride tracers"},
      {"Unbalanced ] bracket]", "Unbalanced ] bracket]"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutNotes(c.title), c.without) << "case " << c.title;
}

// "Reply" is both the first and the last word, so it sets both notice flags. A notice word beside
// a full title sets the flag on its side and does not make the title generic.
TEST(TitleKeyTest, GenericNoticeAndMarkerWords) {
  struct Case {
    const char* title;
    bool generic, notice_first, notice_last;
  } cases[] = {
      {"Editorial", true, false, false},
      {"[Not Available]", true, false, false},
      {"Letter to the editor.", true, false, false},
      {"Reply", true, true, true},
      {"Stroke rehabilitation", true, false, false},
      {"Erratum: Tidal rhythms in the feeding of shore crabs", false, true, false},
      {"\"Tidal rhythms in the feeding of shore crabs\": Correction", false, false, true},
      {"Tidal rhythms in the feeding of shore crabs", false, false, false},
  };
  for (const Case& c : cases) {
    TitleKey key;
    MakeTitleKey(c.title, key);
    EXPECT_EQ(key.generic, c.generic) << "case " << c.title;
    EXPECT_EQ(key.notice_first, c.notice_first) << "case " << c.title;
    EXPECT_EQ(key.notice_last, c.notice_last) << "case " << c.title;
  }
  // Case and punctuation change neither hash nor markers, but another part number must change the
  // markers, which keep two parts of one work from being taken for the same.
  TitleKey one, two, three;
  MakeTitleKey("Outcomes study. Part 1: gender", one);
  MakeTitleKey("Outcomes Study - part 1 : Gender!", two);
  MakeTitleKey("Outcomes study. Part 2: gender", three);
  EXPECT_EQ(one.hash, two.hash);
  EXPECT_EQ(one.markers, two.markers);
  EXPECT_NE(one.markers, three.markers);
  MakeTitleKey("Meta-analysis of stroke units", one);
  MakeTitleKey("Metaanalysis of stroke units", two);
  EXPECT_EQ(one.hash, two.hash) << "letters and digits compare without blanks";
}

// Only the titles are filled in, so nothing else can sway the result. MakeRecordKeys has to run
// before the words are read, since it fills the key and sets title_kept. The words are cut to that
// length, so that RelateTitles sees no more than the records keep. Each title has its own key, as
// both must still hold their words during the comparison.
TitleRelation Relate(const std::string& a, const std::string& b) {
  TitleKey key_a, key_b;
  MatchRecord record;
  record.title = a;
  const RecordKeys x = MakeRecordKeys(record, key_a);
  record.title = b;
  const RecordKeys y = MakeRecordKeys(record, key_b);
  return RelateTitles(x, std::string_view(key_a.words).substr(0, x.title_kept), y,
                      std::string_view(key_b.words).substr(0, y.title_kept));
}

TEST(TitleKeyTest, HowTwoTitlesCompare) {
  // Longer than what is kept of a title, so the "one" and "two" put after it are lost and the
  // titles agree only as far as they were kept: kPrefix, not kExact.
  const std::string long_start(140, 'x');
  // Closeness alone does not decide. "Part 1" and "part 2", or II and III, are one letter apart,
  // yet give kNone, as does a notice beside the title it is about, while one letter in a spelling
  // gives kNear. A shared start must also be long enough: two words are too few, four will do.
  struct Case {
    const char* rule;
    std::string a, b;
    TitleRelation relation;
  } cases[] = {
      {"the same letters", "Unilateral neglect in stroke.", "UNILATERAL NEGLECT IN STROKE", TitleRelation::kExact},
      {"a subtitle added", "Unilateral neglect in stroke", "Unilateral neglect in stroke: a comparative study", TitleRelation::kPrefix},
      {"cut short by a database", "Falls in aged care wards: a retrospective", "Falls in aged care wards: a retrospective case-control study", TitleRelation::kPrefix},
      {"a start of two words is too little", "Unilateral neglect", "Unilateral neglect in stroke", TitleRelation::kNone},
      {"a second part is another work", "Outcomes study of stroke", "Outcomes study of stroke, part 2: cognition", TitleRelation::kNone},
      {"an erratum is another work", "Outcomes study of stroke", "Outcomes study of stroke: erratum", TitleRelation::kNone},
      {"longer than kept, the same start", long_start + " one", long_start + " two", TitleRelation::kPrefix},
      {"a spelling apart", "Optimising the management of patients with atrial fibrillation",
       "Optimizing the management of patients with atrial fibrillation", TitleRelation::kNear},
      {"a leading article left out", "The effects of music therapy on mood after stroke",
       "Effects of music therapy on mood after stroke", TitleRelation::kExact},
      {"a word's ending changed", "Effect of music therapy on mood after stroke",
       "Effects of music therapy on mood after stroke", TitleRelation::kNear},
      {"too many letters apart", "A randomized trial of brief intervention for alcohol abuse",
       "A randomized trial of brief intervention for problem drinking", TitleRelation::kNone},
      {"one letter apart, but another number", "Outcomes study of stroke, part 1", "Outcomes study of stroke, part 2", TitleRelation::kNone},
      {"one letter apart, but a Roman numeral", "NeuroAiD in vascular impairment II", "NeuroAiD in vascular impairment III", TitleRelation::kNone},
      {"near, but one a notice", "Erratum effects of music therapy on mood after stroke in adults",
       "Effects of music therapy on mood after stroke in adults", TitleRelation::kNone},
      {"a record without a title", "", "Effects of music therapy", TitleRelation::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(Relate(c.a, c.b), c.relation) << "case " << c.rule;
}

TEST(TitleKeyTest, EditsWithinTheBand) {
  // Three edits turn one into the other: k to s, e to i, and a g added. The limits 3 and 2 lie on
  // either side of that.
  EXPECT_TRUE(WithinEdits("kitten", "sitting", 3));
  EXPECT_FALSE(WithinEdits("kitten", "sitting", 2));
  EXPECT_TRUE(WithinEdits("", "ab", 2));
  EXPECT_FALSE(WithinEdits("abcdef", "fedcba", 4));
  // One letter put in shifts all that follow, so comparing place by place would find far more than
  // one difference.
  EXPECT_TRUE(WithinEdits("abcdefghij", "abcxdefghij", 1));
  // The only difference is in the last of 128 letters, so the comparison has to run to the very
  // end.
  EXPECT_TRUE(WithinEdits(std::string(128, 'a'), std::string(127, 'a') + "b", 1));
  // Both have the same length and the same number of each letter, so only their order can refuse
  // them.
  EXPECT_FALSE(WithinEdits(std::string(60, 'a') + std::string(60, 'b'), std::string(60, 'b') + std::string(60, 'a'), 5));
}

// The first pair shares music, therapy, brain and injury, though other words stand between them.
// An empty title shares nothing.
TEST(TitleKeyTest, ShareWords) {
  EXPECT_TRUE(TitlesShareWords("music therapy for brain injury", "music therapy after acquired brain injury"));
  EXPECT_FALSE(TitlesShareWords("erratum", "music therapy for brain injury"));
  EXPECT_FALSE(TitlesShareWords("", "music"));
}

}  // namespace
}  // namespace citeweld
