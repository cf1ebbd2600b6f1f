// The layout families: how a download's family is known, and the layout
// that columns and an opener give without a survey.
#include "tags/formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tags/field_table.h"

namespace citeweld {
namespace {

TEST(FormatsTest, AFamilyIsKnownByItsOpener) {
  struct Case {
    const char* name;
    TagLayout::Kind kind;
    std::set<std::string> tags;
    const char* family;  // "" none
  } cases[] = {
      {"MEDLINE", TagLayout::Kind::kDash, {"PMID", "TI", "AU"}, "medline"},
      {"the old MEDLINE", TagLayout::Kind::kDash, {"UI", "TI", "AU"}, "medline"},
      {"RIS", TagLayout::Kind::kDash, {"TY", "AU", "ER"}, "ris"},
      {"Web of Science", TagLayout::Kind::kBlank, {"FN", "VR", "PT", "AU", "ER"}, "wos"},
      {"refer", TagLayout::Kind::kRefer, {"%A", "%T"}, "refer"},
      {"dash tags of no family", TagLayout::Kind::kDash, {"AN", "TI", "AU"}, ""},
      {"PT in a dash layout is no Web of Science", TagLayout::Kind::kDash, {"PT", "TI"}, ""},
  };
  for (const Case& c : cases) {
    // The predicate answers whether the download holds a tag, so a plain set can stand in for one.
    // The set's lookup takes a std::string, hence the copy made from the view.
    const LayoutFormat* format =
        FindFormat(c.kind, [&](std::string_view tag) { return c.tags.count(std::string(tag)) > 0; });
    // A null result means no family and maps to "", so the last two rows can be compared without
    // dereferencing it.
    EXPECT_EQ(format ? std::string(format->name) : "", c.family) << c.name;
  }
}

TEST(FormatsTest, ColumnsAndAnOpenerGiveTheLayout) {
  // The numbers fit a line such as "TY  - JOUR": the tag and its padding fill 4 columns and the
  // data starts in column 7, counted from 1.
  const TagLayout ris = LayoutFromColumns(4, 7, "TY");
  EXPECT_EQ(ris.kind, TagLayout::Kind::kDash);
  EXPECT_EQ(ris.end_tag, "ER");
  ASSERT_NE(ris.format, nullptr);
  EXPECT_EQ(ris.format->name, "ris");

  const TagLayout medline = LayoutFromColumns(4, 7, "PMID");
  EXPECT_EQ(medline.end_tag, "") << "MEDLINE records have no end tag: ER is a plain tag there";

  const TagLayout wos = LayoutFromColumns(2, 4, "PT");
  EXPECT_EQ(wos.kind, TagLayout::Kind::kBlank);
  EXPECT_EQ(wos.end_tag, "ER");
  EXPECT_TRUE(wos.OneValuePerLine("C1"));

  // The columns are the same as for PT above, so the opener alone makes the difference: here blank
  // lines part the records.
  const TagLayout refer = LayoutFromColumns(2, 4, "%0");
  EXPECT_TRUE(refer.RecordsByBlankLines());

  const TagLayout other = LayoutFromColumns(4, 7, "AN");
  EXPECT_EQ(other.format, nullptr);
  EXPECT_EQ(other.end_tag, "ER") << "a layout of no family ends its records at ER where they hold it";
  EXPECT_EQ(LayoutFromColumns(4, 7, "ER").end_tag, "") << "ER opens, so it ends nothing";
}

TEST(FormatsTest, TheFieldTableNamesOnlyTags) {
  // Every source of every field is a tag, so that no misspelt entry reads nothing.
  for (const NamedField& field : NamedFields()) {
    // Joins by_name and every family's sources into one list for ForEachSource. The blank keeps
    // the last source of one from running into the first of the next.
    std::string all(field.by_name);
    for (const std::string_view family : field.sources) all.append(" ").append(family);
    ForEachSource(all, [&](const FieldSource& source) {
      EXPECT_TRUE(IsTag(source.tag)) << field.name << ": " << source.tag;
      // The end tag is optional, and IsTag refuses an empty string.
      if (!source.end_tag.empty()) {
        EXPECT_TRUE(IsTag(source.end_tag)) << field.name;
      }
      EXPECT_TRUE(source.mark.empty() || source.mark == "[doi]") << field.name;
    });
  }
  // Pins count and order: adding a common field, or moving abstract from the end, fails here.
  EXPECT_EQ(CommonFields().size(), 10u);
  EXPECT_EQ(CommonFields().back().name, "abstract");
  EXPECT_EQ(FindNamedField("cited")->list, true);
  EXPECT_EQ(FindNamedField("nonsense"), nullptr);
}

}  // namespace
}  // namespace citeweld
