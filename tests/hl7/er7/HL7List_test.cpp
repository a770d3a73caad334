// One level of a changed segment's tree: splitting ER7 into levels, selecting entries and
// assembling without trailing empty places.
#include "hl7/er7/HL7List.h"

#include <gtest/gtest.h>

#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Fields made of separators alone count as empty when the text is put together again: "&x|^^|~"
// loads as three entries and comes back as "&x". The empty text still gives one entry, so Count()
// is 1 and not 0. With the header flag set, the first field "^~\&" is kept as text although it
// holds separators.
TEST(HL7ListTest, SplitsIntoLevelsAndAssemblesWithoutTrailingEmpties) {
  using TLevel = THL7List::TLevel;
  THL7Separators separators;
  struct Case {
    std::string text;
    bool header;
    int count;
    std::string assembled;
  } cases[] = {
      {"", false, 1, ""},
      {"1||A~B^C&D|", false, 4, "1||A~B^C&D"},
      {"^~\\&|A", true, 2, "^~\\&|A"},
      {"&x|^^|~", false, 3, "&x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    THL7List fields(TLevel::Field, '|');
    fields.SetHL7MessageString(c.text, separators, c.header);
    EXPECT_EQ(fields.Count(), c.count);
    // Loading leaves the last entry selected.
    EXPECT_EQ(fields.ItemIndex(), c.count - 1);
    EXPECT_EQ(fields.HL7MessageString(), c.assembled);
  }
  THL7List fields(TLevel::Field, '|');
  fields.SetHL7MessageString("1||A~B^C&D", separators, false);
  // Item counts from 0, so this is the third field, "A~B^C&D". Going down, its repeats are "A" and
  // "B^C&D", and the second repeat splits into "B" and "C&D".
  const THL7List& repeats = *fields.Item(2).Child;
  EXPECT_EQ(repeats.Level(), TLevel::Repeat);
  EXPECT_EQ(repeats.Item(0).Text, "A");
  const THL7List& components = *repeats.Item(1).Child;
  EXPECT_EQ(components.Level(), TLevel::Component);
  EXPECT_EQ(components.Item(0).Text, "B");
  EXPECT_EQ(components.Item(1).Child->Level(), TLevel::SubComponent);
  EXPECT_EQ(components.Item(1).Child->Item(1).Text, "D");
  // Sub-components without components still get a component list of one entry.
  fields.SetHL7MessageString("C&D", separators, false);
  EXPECT_EQ(fields.Item(0).Child->Level(), TLevel::Component);
  EXPECT_EQ(fields.Item(0).Child->Count(), 1);
}

TEST(HL7ListTest, SelectedObjectTakesOverTheEntrysText) {
  THL7List list(THL7List::TLevel::Component, '^');
  ExpectRaises<EHL7ParserException>([&] { list.SelectedObject(); },
                                    "Item index not specified in THL7List");
  EXPECT_FALSE(list.HaveData());
  // Selecting an index beyond the end grows the list: index 2 on an empty list makes three
  // entries. Item(3) further down does not grow it and raises.
  list.SetItemIndex(2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_FALSE(list.HaveObject());
  list.Item(2).Text = "x";
  EXPECT_TRUE(list.HaveData());
  THL7List& child = list.SelectedObject();
  EXPECT_TRUE(list.HaveObject());
  EXPECT_EQ(child.Level(), THL7List::TLevel::Holder);
  EXPECT_EQ(child.Count(), 1);
  EXPECT_EQ(child.Item(0).Text, "x");
  EXPECT_EQ(list.Item(2).Text, "");
  // Leading empty places stay, since they give "x" its position.
  EXPECT_EQ(list.HL7MessageString(), "^^x");
  EXPECT_EQ(&list.SelectedObject(), &child);
  ExpectRaises<EListError>([&] { list.Item(3); }, "List index out of bounds (3)");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ItemIndex(), -1);
}

}  // namespace
}  // namespace halyard
