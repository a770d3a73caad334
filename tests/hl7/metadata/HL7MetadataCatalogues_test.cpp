// The four catalogues (ZDL, OBR, ORC, MSH) over a message held by a fake editing model: values
// read from fixture segments, the segment text after writes, every registered path, live
// objects, list writes and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "hl7/HL7Asserts.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/metadata/HL7MSHMessageObjects_MD.h"
#include "hl7/metadata/HL7MetadataModelFake.h"
#include "hl7/metadata/HL7MetadataTestText.h"
#include "hl7/metadata/HL7OBRMessageObjects_MD.h"
#include "hl7/metadata/HL7ORCMessageObjects_MD.h"
#include "hl7/metadata/HL7SegmentMetadataSet.h"
#include "hl7/metadata/HL7ZDLMessageObjects_MD.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using DT = THL7DataType;
using Kind = THL7SegmentType;

// Goes in front of the segments a test loads and ends in "\r", so they can be added directly. The
// MSH rows of the tables below read their values from it.
constexpr const char* kHeader =
    "MSH|^~\\&|APP^1.2.36^ISO|FAC|||20240102030405||ORU^R01^ORU_R01|CTRL1|P|2.3.1\r";

// Runs the catalogues over one fake message. Load comes first in a test, since Get, Put and
// Segment use the model and the set it creates, and a second Load starts again with a fresh
// message.
class MetadataCatalogues : public THL7RegistrarTest {
 protected:
  void Load(const std::string& segments) {
    Model = MakeRef<TFakeMetadataModel>(kHeader + segments);
    Set.reset(new THL7SegmentMetadataSet(Model.get()));
  }
  TRef<IInterface> Get(Kind kind, THL7DataTypes set, const std::string& name) {
    return Set->GetFieldValue(kind, set, name);
  }
  // Passes no list of fields to signal; the test that needs one calls the set directly.
  void Put(Kind kind, THL7DataTypes set, const std::string& name, const TRef<IInterface>& value) {
    Set->SetFieldValue(kind, set, name, value, nullptr);
  }
  // The segment's line as it now stands in the message, which shows side effects that reading a
  // single value back would miss.
  std::string Segment(const std::string& name) { return MetadataSegmentLine(Model->Text(), name); }

  // Declared before Set, which was built over it, so that on destruction the set goes first and
  // the model after it.
  TRef<TFakeMetadataModel> Model;
  std::unique_ptr<THL7SegmentMetadataSet> Set;
};

// Path names are found without regard to case, as "practice_id.universalid" shows. Some paths
// compute their value: Default_Tunnel_XCN turns "ab123^Smith^John^^^Dr" into "Dr John Smith
// (AB123)", with the ID in capitals. Others choose between two places: Priorty takes "S" from the
// sixth component of the later field over "R" in OBR-5, and Request_Date falls back to OBR-6 when
// that later field is absent.
TEST_F(MetadataCatalogues, ValuesReadFromFixtureSegments) {
  struct Case {
    Kind kind;
    THL7DataTypes set;
    const char* path;
    // Empty for the MSH rows, which read the common header.
    const char* segment;
    const char* value;
  } cases[] = {
      {Kind::sZDL, {DT::dtHL7ST}, "Practice_name", "ZDL|Practice One", "Practice One"},
      {Kind::sZDL, {DT::dtHL7ST}, "practice_id.universalid", "ZDL||NS^1.2.3^ISO", "1.2.3"},
      {Kind::sZDL, {DT::dtHL7NM}, "Version_Number", "ZDL|||||7", "7"},
      {Kind::sZDL,
       {DT::dtHL7ST},
       "Postal_Address.City",
       "ZDL||||||||||||||||||||||1 Main St^^Town^VIC",
       "Town"},
      {Kind::sZDL,
       {DT::dtHL7ST},
       "Default_XCN_For_Tunnel_Messages.AssigningAuthority.NameSpaceID",
       "ZDL|||||||||||||||||||||||||||||||||||||ab123^Smith^John^^^Dr^^^AUTH",
       "AUTH"},
      {Kind::sZDL,
       {DT::dtHL7ST},
       "Default_Tunnel_XCN",
       "ZDL|||||||||||||||||||||||||||||||||||||ab123^Smith^John^^^Dr",
       "Dr John Smith (AB123)"},
      {Kind::sZDL,
       {DT::dtHL7ST},
       "Default_Tunnel_XCN",
       "ZDL|||||||||||||||||||||||||||||||||||||ab1^SMITH",
       "SMITH (AB1)"},
      {Kind::sZDL, {DT::dtHL7ST}, "Default_Tunnel_XCN", "ZDL|x", ""},
      {Kind::sZDL, {DT::dtHL7ST}, "Key_name", "ZDL|x", ""},
      {Kind::sOBR, {DT::dtHL7ST}, "Placer_Order_No.EntityIdentifier", "OBR|1|PON^PNS", "PON"},
      {Kind::sOBR,
       {DT::dtHL7ST},
       "Relevent_Clinical_Info",
       "OBR|1||||||||||||Chest pain",
       "Chest pain"},
      {Kind::sOBR, {DT::dtHL7ST}, "Priorty", "OBR|1||||R||||||||||||||||||||||^^^20240101^^S", "S"},
      {Kind::sOBR,
       {DT::dtHL7TS},
       "Request_Date",
       "OBR|1||||R|20231231|||||||||||||||||||||^^^20240101^^S",
       "20240101"},
      {Kind::sOBR, {DT::dtHL7TS}, "Request_Date", "OBR|1||||R|20231231", "20231231"},
      {Kind::sOBR,
       {DT::dtHL7TS},
       "Requested_Date_Backward_Compatable_Only",
       "OBR|1||||R|20231231",
       "20231231"},
      {Kind::sOBR, {DT::dtHL7SI}, "Set_ID", "OBR|3", "3"},
      {Kind::sORC, {DT::dtHL7ST}, "Placer_Order_Number.EntityIdentifier", "ORC|NW|PON^PNS", "PON"},
      {Kind::sORC,
       {DT::dtHL7ST},
       "Enterers_Location.NameSpaceID",
       "ORC|||||||||||||PC^RM^BD^FACNS&1.2&ISO",
       "FACNS"},
      {Kind::sORC,
       {DT::dtHL7ST},
       "Enterers_Location.UniversalIDType",
       "ORC|||||||||||||PC^RM^BD^FACNS&1.2&ISO",
       "ISO"},
      {Kind::sORC,
       {DT::dtHL7ST},
       "Ordering_Facility_Name.OrganisationNameTypeCode",
       "ORC|||||||||||||||||||||ACME^L",
       "ACME"},
      {Kind::sORC,
       {DT::dtHL7ST},
       "Quantity.Quantity.Quantity",
       "ORC|||||||5&mg&Milligram&UCUM",
       "5"},
      {Kind::sORC,
       {DT::dtHL7ST},
       "Quantity.Quantity.Identifier",
       "ORC|||||||5&mg&Milligram&UCUM",
       "mg"},
      {Kind::sORC,
       {DT::dtHL7ST},
       "Quantity.Quantity.NameOfCodingSystem",
       "ORC|||||||5&mg&Milligram&UCUM",
       "UCUM"},
      {Kind::sORC,
       {DT::dtHL7ST},
       "Action_By.FamilyName",
       "ORC|||||||||||||||||||123^Jones",
       "Jones"},
      {Kind::sMSH, {DT::dtHL7ST}, "Field_Separator", "", "|"},
      {Kind::sMSH, {DT::dtHL7ST}, "Encoding_Characters", "", "^~\\&"},
      {Kind::sMSH, {DT::dtHL7ST}, "Sending_Application.UniversalID", "", "1.2.36"},
      {Kind::sMSH, {DT::dtHL7TS}, "Date_of_Message", "", "20240102030405"},
      {Kind::sMSH, {DT::dtHL7ST}, "Message_Type.TriggerEvent", "", "R01"},
      {Kind::sMSH, {DT::dtHL7ST}, "VersionID.VersionID", "", "2.3.1"},
      {Kind::sMSH, {DT::dtHL7ID}, "Country_Code", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::string(" in ") + c.segment);
    // An empty segment text gets no "\r", so no blank line is added to the message.
    Load(c.segment + std::string(*c.segment ? "\r" : ""));
    EXPECT_EQ(MetadataShownText(Get(c.kind, c.set, c.path)), c.value);
  }
}

// The places written are not always the ones read. Request_Date is written twice, to OBR-6 and to
// the fourth component of the later field, so that both agree. Priorty sets just the sixth
// component there and leaves "R" in OBR-5. Default_Tunnel_XCN is a computed text: an empty value
// clears the field, and "Dr Who" changes nothing because it is not split back into components.
TEST_F(MetadataCatalogues, SegmentTextAfterAWrite) {
  struct Case {
    Kind kind;
    const char* path;
    const char* value;
    const char* before;
    const char* after;
  } cases[] = {
      {Kind::sZDL, "Practice_name", "New", "ZDL|Old|NS", "ZDL|New|NS"},
      {Kind::sZDL, "Practice_ID.NameSpaceID", "", "ZDL|Old|NS^1.2", "ZDL|Old|^1.2"},
      {Kind::sZDL, "Default_Tunnel_XCN", "", "ZDL|||||||||||||||||||||||||||||||||||||ab1^SMITH|Y",
       "ZDL||||||||||||||||||||||||||||||||||||||Y"},
      {Kind::sZDL, "Default_Tunnel_XCN", "Dr Who",
       "ZDL|||||||||||||||||||||||||||||||||||||ab1^SMITH",
       "ZDL|||||||||||||||||||||||||||||||||||||ab1^SMITH"},
      {Kind::sOBR, "Priorty", "S", "OBR|1||||R", "OBR|1||||R||||||||||||||||||||||^^^^^S"},
      {Kind::sOBR, "Request_Date", "20240301", "OBR|1||||R|20231231",
       "OBR|1||||R|20240301|||||||||||||||||||||^^^20240301"},
      {Kind::sOBR, "Display_Copy_Doctors", "ignored", "OBR|1", "OBR|1"},
      {Kind::sORC, "Placer_Order_Number.EntityIdentifier", "P2", "ORC|NW|PON^PNS", "ORC|NW|P2^PNS"},
      {Kind::sORC, "Enterers_Location.UniversalID", "9.9", "ORC|||||||||||||PC^RM^BD^FACNS&1.2&ISO",
       "ORC|||||||||||||PC^RM^BD^FACNS&9.9&ISO"},
      {Kind::sORC, "Quantity.Quantity.Text", "Grams", "ORC|||||||5&g&Gram&UCUM",
       "ORC|||||||5&g&Grams&UCUM"},
      {Kind::sORC, "Ordering_Facility_Name.OrganisationNameTypeCode", "NEWORG",
       "ORC|||||||||||||||||||||ACME^L", "ORC|||||||||||||||||||||NEWORG^L"},
      {Kind::sORC, "Order_Control", "", "ORC|NW|PON", "ORC||PON"},
      {Kind::sMSH, "Sending_Application.NameSpaceID", "NEWAPP", "", ""},
      {Kind::sMSH, "Field_Separator", "#", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " = " + c.value);
    Load(c.before + std::string(*c.before ? "\r" : ""));
    // The first three characters are the segment name; rows without a segment are about the MSH.
    const std::string name = *c.before ? std::string(c.before).substr(0, 3) : "MSH";
    // With dtHL7All the row need not give the tag the path is registered under.
    Put(c.kind, {DT::dtHL7All}, c.path, MetadataText(c.value));
    if (*c.before) {
      EXPECT_EQ(Segment(name), c.after);
    } else {
      // The header is checked by reading the value back. Writing "#" to Field_Separator must leave
      // "|" in place, because the text of the whole message is parted by it.
      EXPECT_EQ(MetadataShownText(Get(c.kind, {DT::dtHL7All}, c.path)),
                std::string(c.path) == "Field_Separator" ? "|" : c.value);
      // The first eight characters are "MSH|^~\&", the segment name and the separators.
      EXPECT_EQ(Model->Text().substr(0, 8), std::string(kHeader).substr(0, 8));
    }
  }
}

// Every registered path of every catalogue: texts come back as written, composites and lists
// give the segment's objects.
TEST_F(MetadataCatalogues, EveryPathReadsAndWrites) {
  // One segment for each catalogue, since a missing one raises before the path is looked up. The
  // same message serves both passes.
  Load("ORC|NW\rOBR|1\rZDL|x\r");
  struct Catalogue {
    Kind kind;
    const TMetadataPathEntry* paths;
    int count;
  } catalogues[] = {{Kind::sZDL, kZDLMetadataPaths, kZDLMetadataPathCount},
                    {Kind::sOBR, kOBRMetadataPaths, kOBRMetadataPathCount},
                    {Kind::sORC, kORCMetadataPaths, kORCMetadataPathCount},
                    {Kind::sMSH, kMSHMetadataPaths, kMSHMetadataPathCount}};
  int total = 0;
  // All the reading is done first, so it sees the segments as loaded and not values left by the
  // writes.
  for (const bool writing : {false, true}) {
    for (const Catalogue& catalogue : catalogues) {
      // Counted in the reading pass alone, or each path would count twice.
      if (!writing) total += catalogue.count;
      for (int i = 0; i < catalogue.count; ++i) {
        const std::string path = catalogue.paths[i].Path;
        SCOPED_TRACE(path);
        // A registered path is a type tag and a name with a colon between them, and the look-up
        // wants them apart.
        const std::string tag = path.substr(0, path.find(':'));
        const std::string name = path.substr(path.find(':') + 1);
        const THL7DataTypes set{StrToDataType(tag)};
        if (writing && tag == "dtDisplay") continue;
        TRef<IInterface> value = Get(catalogue.kind, set, name);
        // Even a field that is missing from these short segments must give an object, not null.
        ASSERT_TRUE(value);
        // Just plain texts are written here, since composites and lists have tests of their own.
        // Field_Separator keeps its "|" and Default_Tunnel_XCN ignores a text that is not empty,
        // so a round trip cannot be asked of them.
        if (!writing || tag == "dtDisplay" || !Supports<IHL7SimpleTypes>(value) ||
            name == "Field_Separator" || name == "Encoding_Characters" ||
            name == "Default_Tunnel_XCN")
          continue;
        // Made from the path's index, for example "V12" for index 12, so a value left by a path
        // with another index would not pass for this one.
        const std::string written = "V" + std::to_string(catalogue.paths[i].Index);
        Put(catalogue.kind, set, name, MetadataText(written));
        EXPECT_EQ(MetadataShownText(Get(catalogue.kind, set, name)), written);
      }
    }
  }
  // The four counts together. Registering or removing a path means changing this number, and for
  // the ORC catalogue also the 206 in NoPathReachesIndex132.
  EXPECT_EQ(total, 566);
}

TEST_F(MetadataCatalogues, CompositesAreLiveTextCarriersAreCopies) {
  Load("ZDL|Old|NS^1.2\r");
  // The composite is a view of the field: setting a component on it changes the segment without a
  // Put.
  TRef<IHL7HD> practice = Supports<IHL7HD>(Get(Kind::sZDL, {DT::dtHL7HD}, "Practice_ID"));
  ASSERT_TRUE(practice);
  practice->SetNameSpaceID("CHANGED");
  EXPECT_EQ(Segment("ZDL"), "ZDL|Old|CHANGED^1.2");

  // An empty type set finds the path by its name alone. The object that comes back carries a copy
  // of the text, so changing it leaves the segment as it is until it is written with Put.
  TRef<IHL7SimpleTypes> name = Supports<IHL7SimpleTypes>(Get(Kind::sZDL, {}, "Practice_name"));
  name->SetSimpleTypeValue("Carrier only");
  EXPECT_EQ(Segment("ZDL"), "ZDL|Old|CHANGED^1.2");

  // A composite write copies: the caller keeps its object.
  TRef<IHL7HD> given = MakeRef<TDefaultHD>("GIVEN", "9.9", "ISO");
  // The whole field is replaced: the old "CHANGED^1.2" had no third component, and the new one has
  // "ISO".
  Put(Kind::sZDL, {DT::dtHL7HD}, "Practice_ID", given);
  given->SetNameSpaceID("LATER");
  EXPECT_EQ(Segment("ZDL"), "ZDL|Old|GIVEN^9.9^ISO");
}

TEST_F(MetadataCatalogues, ListWritesLeaveExactlyTheGivenItems) {
  // Five items against the two written below, so items left over from the old list would show.
  Load("ORC||||||||||||||a~b~c~d~e\r");
  // The new list comes from another message, which has its own model and its own catalogue.
  TRef<TFakeMetadataModel> other =
      MakeRef<TFakeMetadataModel>(std::string(kHeader) + "ORC||||||||||||||x~y\rORC\r");
  TORCMetaData source(other.get());
  TRef<IInterface> two = source.GetFieldValue({DT::dtXTNList}, "Call_Back_Phone_Number_List");
  ASSERT_TRUE(Supports<IHL7XTNList>(two));

  Put(Kind::sORC, {DT::dtXTNList}, "Call_Back_Phone_Number_List", two);
  EXPECT_EQ(Segment("ORC"), "ORC||||||||||||||x~y");

  // The list read from the very field written keeps its items.
  TRef<IInterface> own = Get(Kind::sORC, {DT::dtXTNList}, "Call_Back_Phone_Number_List");
  // The source and the target are the same field here, so emptying the target before the items
  // were copied would lose them.
  Put(Kind::sORC, {DT::dtXTNList}, "Call_Back_Phone_Number_List", own);
  EXPECT_EQ(Segment("ORC"), "ORC||||||||||||||x~y");
  EXPECT_EQ(Supports<IHL7XTNList>(own)->GetCount(), 2);

  // A null list empties the field.
  Put(Kind::sORC, {DT::dtXTNList}, "Call_Back_Phone_Number_List", nullptr);
  // All items are gone and no empty places are left behind.
  EXPECT_EQ(Segment("ORC"), "ORC|");

  // Only the list tag finds the list.
  ExpectAssertion([&] { Put(Kind::sORC, {DT::dtHL7ST}, "Call_Back_Phone_Number_List", two); },
                  "Invalid datatype for Field: Call_Back_Phone_Number_List");

  // String lists too, also the MSH's own list written back.
  Load("ZDL|x|||||||||||a@b~c@d~e@f\r");
  // This list is read from the field it is then written to, so it meets the same danger as the
  // phone numbers above.
  TRef<IInterface> mails = Get(Kind::sZDL, {DT::dtStringList}, "Email_Address_List");
  Put(Kind::sZDL, {DT::dtStringList}, "Email_Address_List", mails);
  EXPECT_EQ(Segment("ZDL"), "ZDL|x|||||||||||a@b~c@d~e@f");
}

TEST_F(MetadataCatalogues, MSHListAndCompositeWrites) {
  // No more than the common header, which ends at MSH-12 and has no character sets yet. The write
  // has to extend the segment.
  Load("");
  TRef<TFakeMetadataModel> other =
      MakeRef<TFakeMetadataModel>("MSH|^~\\&||||||||||||||||8859/1~UNICODE UTF-8|||P1^NS\r");
  TMSHMetaData source(other.get());
  Put(Kind::sMSH, {DT::dtStringList}, "Character_Set_List",
      source.GetFieldValue({DT::dtStringList}, "Character_Set_List"));
  TRef<IHL7StringList> sets =
      Supports<IHL7StringList>(Get(Kind::sMSH, {DT::dtStringList}, "Character_Set_List"));
  ASSERT_TRUE(sets);
  EXPECT_EQ(sets->GetCount(), 2);
  // The list is read from the message and written back to it; both names must survive.
  Put(Kind::sMSH, {DT::dtStringList}, "Character_Set_List", sets);
  EXPECT_EQ(Supports<IHL7StringList>(Get(Kind::sMSH, {DT::dtStringList}, "Character_Set_List"))
                ->GetCount(),
            2);

  // An empty list empties the field.
  TRef<TFakeMetadataModel> bare = MakeRef<TFakeMetadataModel>("MSH|^~\\&|APP\r");
  // This header ends long before the character sets, and reading them still gives a list, with no
  // items in it.
  TMSHMetaData empty(bare.get());
  Put(Kind::sMSH, {DT::dtStringList}, "Character_Set_List",
      empty.GetFieldValue({DT::dtStringList}, "Character_Set_List"));
  EXPECT_EQ(Supports<IHL7StringList>(Get(Kind::sMSH, {DT::dtStringList}, "Character_Set_List"))
                ->GetCount(),
            0);

  Put(Kind::sMSH, {DT::dtHL7HD}, "Sending_Facility", MakeRef<TDefaultHD>("F", "1.2", "ISO"));
  // The bars on both sides show that "FAC" was replaced as a whole and that the fields next to it
  // kept their places.
  EXPECT_NE(Model->Text().find("|F^1.2^ISO|"), std::string::npos) << Model->Text();
  // A null composite: the message type's copy does nothing without a source.
  Put(Kind::sMSH, {DT::dtHL7MSG}, "Message_Type", nullptr);
  EXPECT_EQ(MetadataShownText(Get(Kind::sMSH, {}, "Message_Type.MessageType")), "ORU");
}

TEST_F(MetadataCatalogues, OrderWritesOfWholeFields) {
  // The location has a room and the quantity a start date: the first must vanish and the second
  // stay when the writes below replace what stands around them.
  Load("ORC|||||||5&g&Gram^^^20240101||||||PC^RM^BD^FAC\r");
  // The facility path takes a location and replaces the whole enterer's location.
  TRef<TFakeMetadataModel> other =
      MakeRef<TFakeMetadataModel>(std::string(kHeader) + "ORC|||||||10&mL||||||NEW^^^NF&1.9\r");
  TORCMetaData source(other.get());
  // Writing to the facility path takes a location and not a facility.
  Put(Kind::sORC, {DT::dtHL7PL}, "Enterers_Location.Facility",
      source.GetFieldValue({DT::dtHL7PL}, "Enterers_Location"));
  EXPECT_EQ(MetadataShownText(Get(Kind::sORC, {}, "Enterers_Location.PointOfCare")), "NEW");
  EXPECT_EQ(MetadataShownText(Get(Kind::sORC, {}, "Enterers_Location.NameSpaceID")), "NF");
  // The given location has no room, so the old "RM" must not remain.
  EXPECT_EQ(MetadataShownText(Get(Kind::sORC, {}, "Enterers_Location.Room")), "");
  // An HD alone does not do.
  const std::string before = Model->Text();
  // The refused write must leave the message as it was, which the comparison after it checks.
  ExpectRaises<EInvalidCast>(
      [&] { Put(Kind::sORC, {DT::dtHL7PL}, "Enterers_Location.Facility", MakeRef<TDefaultHD>()); },
      "Interface not supported");
  EXPECT_EQ(Model->Text(), before);
  // Reading the facility path gives the facility.
  TRef<IHL7HD> facility =
      Supports<IHL7HD>(Get(Kind::sORC, {DT::dtHL7PL}, "Enterers_Location.Facility"));
  ASSERT_TRUE(facility);
  EXPECT_EQ(facility->GetNameSpaceID(), "NF");

  // The units path takes a whole quantity.
  Put(Kind::sORC, {DT::dtHL7CQ}, "Quantity.Quantity.Units",
      source.GetFieldValue({DT::dtHL7CQ}, "Quantity.Quantity"));
  // The units path replaces quantity and units together: "5&g&Gram" becomes "10&mL". Reading the
  // same path gives the units alone, as an object with the identifier "mL".
  EXPECT_EQ(MetadataShownText(Get(Kind::sORC, {}, "Quantity.Quantity.Quantity")), "10");
  EXPECT_EQ(MetadataShownText(Get(Kind::sORC, {}, "Quantity.Quantity.Identifier")), "mL");
  TRef<IHL7CE> units = Supports<IHL7CE>(Get(Kind::sORC, {DT::dtHL7CQ}, "Quantity.Quantity.Units"));
  ASSERT_TRUE(units);
  EXPECT_EQ(units->GetIdentifier(), "mL");
  // The start date is in another component of the field, so replacing the quantity must not touch
  // it.
  EXPECT_EQ(MetadataShownText(Get(Kind::sORC, {}, "Quantity.StartDate")), "20240101");
}

// Goes through the registered ORC paths and checks that index 132 belongs to none of them.
TEST_F(MetadataCatalogues, NoPathReachesIndex132) {
  TRef<TFakeMetadataModel> model = MakeRef<TFakeMetadataModel>(std::string(kHeader) + "ORC|NW\r");
  TORCMetaData orc(model.get());
  // Checked before the loop, which would pass without testing anything if the list were empty.
  EXPECT_EQ(orc.Metadata().Count(), 206);
  for (int i = 0; i < orc.Metadata().Count(); ++i)
    EXPECT_NE(TSegmentMetadataBase::MetadataIndexOf(orc.Metadata(), i), 132) << orc.Metadata()[i];
}

TEST_F(MetadataCatalogues, FailuresChangeNothing) {
  Load("ORC|NW|PON\rZDL|x\r");
  const std::string before = Model->Text();
  // dtHL7All lifts the restriction on the type, not on the name: an unknown path still raises.
  ExpectAssertion([&] { Put(Kind::sORC, {DT::dtHL7All}, "No_Such_Path", MetadataText("x")); },
                  "Invalid datatype for Field: No_Such_Path");
  // Wrong interface: a text carrier for a composite, a composite for a text, and nil for a text.
  ExpectRaises<EInvalidCast>(
      [&] { Put(Kind::sORC, {DT::dtHL7EI}, "Placer_Order_Number", MetadataText("x")); },
      "Interface not supported");
  ExpectRaises<EInvalidCast>([&] { Put(Kind::sORC, {}, "Order_Control", MakeRef<TDefaultHD>()); },
                             "Interface not supported");
  // Null is refused for a text, although it is accepted for a list, where it empties the field. To
  // clear a text, write an empty one.
  ExpectRaises<EInvalidCast>([&] { Put(Kind::sORC, {}, "Order_Control", nullptr); },
                             "Interface not supported");
  ExpectRaises<EInvalidCast>([&] { Put(Kind::sZDL, {}, "Default_Tunnel_XCN", nullptr); },
                             "Interface not supported");
  // One comparison for all the failures above, so a write that changed the message before it
  // raised would show here.
  EXPECT_EQ(Model->Text(), before);

  // The fields to signal are left as they came.
  TStringList signal;
  signal.Add("Other_Field");
  // Calls the set directly, because Put passes no signal list. The entry already in the list must
  // still be there, with nothing added.
  Set->SetFieldValue(Kind::sORC, {}, "Order_Control", MetadataText("CA"), &signal);
  // Ends the test on a mismatch, so the entry below is not read from an empty list.
  ASSERT_EQ(signal.Count(), 1);
  EXPECT_EQ(signal[0], "Other_Field");

  // A display path written with its tag changes nothing and raises nothing.
  Load("OBR|1|PON\r");
  const std::string obr = Model->Text();
  // Two paths that can be read but not written. Both writes return quietly, so the caller learns
  // nothing from them and just the unchanged text shows that they had no effect.
  Put(Kind::sOBR, {DT::dtDisplay}, "Display_Ordering_Provider", MetadataText("x"));
  Put(Kind::sOBR, {DT::dtHL7XCN}, "Principle_Result_Interpeter_With_ID", MakeRef<TDefaultXCN>());
  EXPECT_EQ(Model->Text(), obr);
}

TEST_F(MetadataCatalogues, MissingSegmentRaisesBeforeTheLookUpAndNoObjectIsQuiet) {
  Load("PID|1\r");
  // One path that exists and one that does not give the same error, which shows that the segment
  // is checked first. In the other order the second path would raise the assertion about the data
  // type.
  for (const char* path : {"Order_Control", "No_Such_Path"}) {
    SCOPED_TRACE(path);
    ExpectRaises<EHL7ParameterError>([&] { Get(Kind::sORC, {DT::dtHL7All}, path); },
                                     "Segment not present: ORC");
    ExpectRaises<EHL7ParameterError>(
        [&] { Put(Kind::sORC, {DT::dtHL7All}, path, MetadataText("x")); },
        "Segment not present: ORC");
  }
  Load("ORC|NW\r");
  // When the model gives no object, even an unknown path raises nothing: reading gives null and
  // writing does nothing. This differs from a missing segment, which raises.
  Model->GivesNoObject = true;
  EXPECT_EQ(Get(Kind::sORC, {DT::dtHL7All}, "No_Such_Path"), nullptr);
  Put(Kind::sORC, {DT::dtHL7All}, "No_Such_Path", nullptr);
  EXPECT_EQ(Segment("ORC"), "ORC|NW");
}

// ---- OBR display paths

class OBRDisplays : public MetadataCatalogues {
 protected:
  void SetUp() override {
    // The base class comes first: the provider entry below is placed in the registrar, which must
    // be ready by then.
    MetadataCatalogues::SetUp();
    Addresses = MakeRef<TFakeMetadataModel>(
        std::string(kHeader) + "ZDL|||||||||||||||1 Main St^Suite 2^Town^VIC^3000^AU^C\r");
    TZDLMetaData zdl(Addresses.get());
    // The addresses are read from a ZDL segment through its own catalogue, which saves building an
    // address list by hand.
    Registrar->FProviders["123"] = MakeRef<TFakeSTF>(
        Supports<IHL7XADList>(zdl.GetFieldValue({DT::dtXADList}, "Address_List")));
  }
  // Kept as a member so that the message the address list was read from lasts as long as the test
  // and not just as long as SetUp.
  TRef<TFakeMetadataModel> Addresses;
};

// The copy list leaves out the ordering provider: its first repeat has the ID "123", the same as
// the ordering provider, while "456" and the entry without an ID stay. In the address the second
// component, "Suite 2", stands above the street and also serves as the practice.
TEST_F(OBRDisplays, ProviderNamesAddressesAndCopies) {
  Load(
      "OBR|1||||||20240102|||||||||123^SMITH^JOHN^^^DR||||||20240125||||||123^SMITH^JOHN~456^JONES^"
      "MARY^^^DR~^NOID^X||||789&BROWN&ANN\r");
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"Display_Ordering_Provider", "Dr John Smith"},
      {"Display_Ordering_Salut", "Dr Smith"},
      {"Display_Copy_Doctors", "cc: Dr Mary Jones\r\ncc: X Noid\r\n"},
      {"Principle_Result_Interpreter", "Ann Brown"},
      {"Display_Ordering_Provider_Address",
       "Dr John Smith\r\nSuite 2\r\n1 Main St\r\nTown VIC 3000\r\n"},
      {"Display_Ordering_Provider_Practice", "Suite 2"},
      {"Display_Ordering_Provider_Address_Line1", "1 Main St"},
      {"Display_Ordering_Provider_Address_Line2", "Town VIC 3000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MetadataShownText(Get(Kind::sOBR, {DT::dtDisplay}, c.path)), c.text);
  }
  // The last look-up used the ordering provider's ID and "UPIN". It relies on the address rows
  // above having been read already.
  EXPECT_EQ(Registrar->FProviderQueries.back(), "123/UPIN");
  struct DateCase {
    const char* path;
    const char* date;
  } dates[] = {{"Display_Observation_Date", "20240102"},
               {"Display_Observation_Date_Plus2", "20240104"},
               {"Display_Observation_Date_Plus4", "20240106"},
               {"Display_Observation_Date_Plus7", "20240109"},
               {"Display_Observation_Date_Plus14", "20240116"},
               {"Result_Status_Date_As_Date", "20240125"}};
  // The day counts are added to the observation date, so 20240102 plus 14 gives 20240116. The
  // expected text comes from FormatHL7Date with the same format, so the rows test the choice of
  // date and the arithmetic, not how a date is spelled out.
  for (const DateCase& c : dates) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MetadataShownText(Get(Kind::sOBR, {DT::dtDisplay}, c.path)),
              FormatHL7Date(c.date, "dddddd"));
  }
}

TEST_F(OBRDisplays, UnknownProvidersAndEmptyDatesGiveTheNamePartOrNothing) {
  // Provider 999 is not in the directory and the observation date is missing. The address text
  // shrinks to the name line, its single parts are empty, and a day count added to no date gives
  // an empty text instead of a made-up date.
  Load("OBR|1|||||||||||||||999^SMITH^JOHN||||||||||||^NOID^X\r");
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"Display_Ordering_Provider_Address", "John Smith\r\n"},
      {"Display_Ordering_Provider_Address_Line1", ""},
      {"Display_Ordering_Provider_Practice", ""},
      {"Display_Copy_Doctors", "cc: X Noid\r\n"},
      {"Display_Observation_Date", ""},
      {"Display_Observation_Date_Plus2", ""},
      {"Display_Observation_Date_Plus14", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MetadataShownText(Get(Kind::sOBR, {DT::dtDisplay}, c.path)), c.text);
  }
  // No ordering provider: empty names, and every copy-to provider with an ID number is listed.
  Load("OBR|1|||||||||||||||||||||||||||123^SMITH^JOHN\r");
  EXPECT_EQ(MetadataShownText(Get(Kind::sOBR, {DT::dtDisplay}, "Display_Ordering_Provider")), "");
  EXPECT_EQ(MetadataShownText(Get(Kind::sOBR, {DT::dtDisplay}, "Display_Ordering_Salut")), "");
  EXPECT_EQ(MetadataShownText(Get(Kind::sOBR, {DT::dtDisplay}, "Display_Copy_Doctors")),
            "cc: John Smith\r\n");
}

TEST_F(MetadataCatalogues, OBRProviderCompositesAndTheInterpreterTwin) {
  // Two ordering providers in one field: the path reads and writes the first repeat.
  Load("OBR|1|||||||||||||||123^SMITH~456^JONES||||||||||||||||789&BROWN&ANN\r");
  TRef<IHL7XCN> first = Supports<IHL7XCN>(Get(Kind::sOBR, {DT::dtHL7XCN}, "Ordering_Provider"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetFamilyName(), "SMITH");
  TRef<IHL7XCN> name =
      Supports<IHL7XCN>(Get(Kind::sOBR, {DT::dtHL7XCN}, "Principle_Result_Interpeter_Name"));
  // A second path to the same interpreter, which reads like the first but ignores writes.
  TRef<IHL7XCN> twin =
      Supports<IHL7XCN>(Get(Kind::sOBR, {DT::dtHL7XCN}, "Principle_Result_Interpeter_With_ID"));
  ASSERT_TRUE(name && twin);
  EXPECT_EQ(twin->GetFamilyName(), name->GetFamilyName());
  TRef<IHL7XCN> replacement = MakeRef<TDefaultXCN>();
  replacement->SetIDNumber("111");
  replacement->SetFamilyName("NEW");
  Put(Kind::sOBR, {DT::dtHL7XCN}, "Ordering_Provider", replacement);
  // The second repeat, "456^JONES", must still follow the new first one.
  EXPECT_NE(Segment("OBR").find("|111^NEW~456^JONES|"), std::string::npos) << Segment("OBR");
  Put(Kind::sOBR, {DT::dtHL7XCN}, "Principle_Result_Interpeter_With_ID", replacement);
  // The object was fetched before the writes and shows the field as it is now. It still says
  // "BROWN" after the write through the twin and "NEW" after the write through the name path, so
  // no second read is needed.
  EXPECT_EQ(name->GetFamilyName(), "BROWN");
  Put(Kind::sOBR, {DT::dtHL7XCN}, "Principle_Result_Interpeter_Name", replacement);
  EXPECT_EQ(name->GetFamilyName(), "NEW");
}

}  // namespace
}  // namespace halyard
