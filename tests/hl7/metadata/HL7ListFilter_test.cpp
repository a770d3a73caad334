// The list filter: its marker, the reading of merge-field texts, the pick of the identifier
// whose assigning authority and facility are the pattern's, and the filling of the pattern.
#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/metadata/HL7ListFilter.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The text InitMarker builds from a field name, a data type and a display name. "[*]" is the place
// of a pattern that has not been filled in yet.
constexpr const char* kPIDListFilterMarker = "Internal_ID_List|dtHL7CX:[*]|UserDefinedID";
// An identifier with just its assigning authority, the fourth component, and its facility, the
// sixth. The ID number is left empty because it is what a search with this pattern has to find.
constexpr const char* kNeedle = "^^^AUTH&1.2.36&ISO^^FAC&9.9&L";

// Wraps a pattern in a complete merge-field text. Decode looks for the "dtHL7ListFilter" item and
// reads the field name, the type with its pattern and the display name after it.
std::string MergeField(const std::string& pattern) {
  return "ZFD|SIMPLE^^L|sPID|dtHL7ListFilter|Internal_ID_List|dtHL7CX:" + pattern +
         "|UserDefinedID";
}

class ListFilterTest : public THL7RegistrarTest {
 protected:
  // The base class sets up first, then the HL7 types are registered on top of it.
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  // One test installs a callback that captures its local variables by reference. Clearing it here
  // keeps it from being called after those variables are gone, also when that test ends early.
  void TearDown() override {
    SetListFilterDataSetup(nullptr);
    THL7RegistrarTest::TearDown();
  }
  // Reads repeats parted by "~" into a list, as they would stand in a message field.
  static TRef<IHL7CXList> Identifiers(const std::string& text) {
    auto list = MakeRef<TCXDecoder>();
    list->SetasText(text);
    return list;
  }
};

TEST_F(ListFilterTest, MarkerOfTheFilterAndItsListType) {
  auto filter = MakeRef<THL7ListFilter>();
  // A new filter has no type until InitMarker or Decode gives it one.
  EXPECT_EQ(filter->GetDataType(), THL7DataType::dtHL7Null);
  EXPECT_EQ(filter->GetListDataType(), THL7DataType::dtHL7Null);
  EXPECT_EQ(filter->InitMarker("Internal_ID_List", THL7DataType::dtHL7CX, "UserDefinedID"),
            kPIDListFilterMarker);
  EXPECT_EQ(filter->AsMarker(), kPIDListFilterMarker);
  EXPECT_EQ(filter->GetFieldName(), "Internal_ID_List");
  EXPECT_EQ(filter->GetDisplayName(), "UserDefinedID");
  // The marker names the type of one identifier, while the list type is the matching list,
  // dtCXList.
  EXPECT_EQ(filter->GetListDataType(), THL7DataType::dtCXList);
}

TEST_F(ListFilterTest, DecodePicksTheFirstIdentifierOfTheAuthorityAndFacility) {
  struct Case {
    const char* Name;
    std::string Marker;
    std::string Identifiers;
    const char* Expected;
    THL7DataType DataType;  // the filter's afterwards
  };
  const Case cases[] = {
      {"second and third match", MergeField(kNeedle),
       "111^^^OTHER&1&L^^FAC&9.9&L~222^^^AUTH&1.2.36&ISO^^FAC&9.9&L~"
       "333^^^AUTH&1.2.36&ISO^^FAC&9.9&L",
       "222", THL7DataType::dtHL7CX},
      {"authority matches, facility not", MergeField(kNeedle),
       "111^^^AUTH&1.2.36&ISO^^FAC&9.8&L~222^^^AUTH&1.2.36&ISO^^FAC&9.9&L", "222",
       THL7DataType::dtHL7CX},
      {"components compare with case", MergeField(kNeedle),
       "111^^^auth&1.2.36&ISO^^FAC&9.9&L", "", THL7DataType::dtHL7CX},
      {"pattern not filled in", MergeField("[*]"), "111^^^AUTH&1.2.36&ISO^^FAC&9.9&L", "",
       THL7DataType::dtHL7CX},
      {"short form marker", std::string("sPID;dtHL7ListFilter|Internal_ID_List|dtHL7CX:") +
                                kNeedle + "|UserDefinedID",
       "222^^^AUTH&1.2.36&ISO^^FAC&9.9&L", "", THL7DataType::dtHL7Null},
      {"no list filter in the text", "sPID;dtHL7ST;Internal_ID_List",
       "222^^^AUTH&1.2.36&ISO^^FAC&9.9&L", "", THL7DataType::dtHL7Null},
      {"no data-type part", "ZFD|SIMPLE^^L|sPID|dtHL7ListFilter|Internal_ID_List|UserDefinedID",
       "222^^^AUTH&1.2.36&ISO^^FAC&9.9&L", "", THL7DataType::dtHL7Null},
      {"list filter item last", "ZFD|SIMPLE^^L|sPID|dtHL7ListFilter|", "222", "",
       THL7DataType::dtHL7Null},
      {"unknown data type", "ZFD||sPID|dtHL7ListFilter|Internal_ID_List|dtHL7XX:1|Name", "222",
       "", THL7DataType::dtHL7Null},
      {"other data type", "ZFD||sPID|dtHL7ListFilter|Internal_ID_List|dtHL7CE:A^B|Name", "222",
       "", THL7DataType::dtHL7CE},
  };
  // A new filter for each row, because Decode leaves the type it read in the filter and the last
  // column checks it. Authority and facility must both agree: in the second row "111" has facility
  // 9.8 instead of 9.9, so "222" is picked. A marker that cannot be read leaves the type at
  // dtHL7Null, while a readable one of another type sets it, here dtHL7CE, and still gives no
  // identifier.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto filter = MakeRef<THL7ListFilter>();
    EXPECT_EQ(filter->Decode(Identifiers(c.Identifiers), c.Marker), c.Expected);
    EXPECT_EQ(filter->GetDataType(), c.DataType);
  }
}

TEST_F(ListFilterTest, DecodeWantsAnIdentifierList) {
  auto filter = MakeRef<THL7ListFilter>();
  // No list gives an empty answer, but an object of the wrong kind raises.
  EXPECT_EQ(filter->Decode(nullptr, MergeField(kNeedle)), "");
  ExpectRaises<EInvalidCast>(
      [&] { filter->Decode(MakeRef<TCEDecoder>(), MergeField(kNeedle)); },
      "Interface not supported");
}

TEST_F(ListFilterTest, CheckMarkerFillsTheFirstPatternOnly) {
  auto filter = MakeRef<THL7ListFilter>();
  // The second "[*]" stands where the display name goes and must not be replaced.
  std::string marker = "A|dtHL7ListFilter|F|dtHL7CX:[*]|[*]";
  EXPECT_TRUE(filter->CheckMarker(marker, TextToCX(kNeedle)));
  EXPECT_EQ(marker, std::string("A|dtHL7ListFilter|F|dtHL7CX:") + kNeedle + "|[*]");
  EXPECT_EQ(filter->Decode(Identifiers("7^^^AUTH&1.2.36&ISO^^FAC&9.9&L"), marker), "7")
      << "a filled marker decodes";
}

TEST_F(ListFilterTest, CheckMarkerAsksForTheIdentifierOfACXFilter) {
  struct Case {
    const char* Name;
    std::string Marker;
    const char* Answer;
    bool Filled;
    std::string After;
    // How often the callback must have run.
    int Asked;
  };
  const std::string cx = MergeField("[*]");
  const Case cases[] = {
      {"answered", cx, "1^^^A^^F", true, MergeField("1^^^A^^F"), 1},
      {"cancelled", cx, "", false, cx, 1},
      {"no CX filter", "ZFD||sPID|dtHL7ListFilter|F|dtHL7CE:[*]|N", "1", false,
       "ZFD||sPID|dtHL7ListFilter|F|dtHL7CE:[*]|N", 0},
  };
  // A marker without a pattern to hand asks the callback, and its answer fills the place. An empty
  // answer counts as cancelled: the result is false and the marker stays as it was. For a dtHL7CE
  // filter nobody is asked, even though an answer is ready.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int asked = 0;
    SetListFilterDataSetup([&](THL7DataType dataType) {
      ++asked;
      EXPECT_EQ(dataType, THL7DataType::dtHL7CX);
      return std::string(c.Answer);
    });
    auto filter = MakeRef<THL7ListFilter>();
    std::string marker = c.Marker;
    EXPECT_EQ(filter->CheckMarker(marker), c.Filled);
    EXPECT_EQ(marker, c.After);
    EXPECT_EQ(asked, c.Asked);
  }
  // Without a callback CheckMarker must report false instead of calling an empty function.
  SetListFilterDataSetup(nullptr);
  std::string marker = cx;
  EXPECT_FALSE(MakeRef<THL7ListFilter>()->CheckMarker(marker)) << "nobody to ask";
  EXPECT_EQ(marker, cx);
}

}  // namespace
}  // namespace halyard
