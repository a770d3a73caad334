// The visit (PV1), observation (OBX) and pharmacy-order (RXO) catalogues, and every registered
// path of these and of the patient and staff catalogues: read with its own tag, text paths
// written and read back; the look-ups by tag, list writes, composites, nil values and the first
// OBX of a changed message.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hl7/HL7Asserts.h"
#include "hl7/metadata/HL7MetadataFixture.h"
#include "hl7/metadata/HL7OBXMessageObjects_MD.h"
#include "hl7/metadata/HL7PIDMessageObjects_MD.h"
#include "hl7/metadata/HL7PV1MessageObjects_MD.h"
#include "hl7/metadata/HL7RXOMessageObjects_MD.h"
#include "hl7/metadata/HL7STFMessageObjects_MD.h"
#include "hl7/types/HL7Contrns.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using VoDT = THL7DataType;
using VoKind = THL7SegmentType;

// Thin wrappers over the base fixture that take the segment kind as an argument, since these tests
// move between five catalogues. Load expects whole segments, each ended by a carriage return, and
// Put leaves the signal list at its default.
class VisitOrderMetadata : public THL7MetadataFixture {
 protected:
  void Load(const std::string& segments) { LoadMessage(segments); }
  TRef<IInterface> Get(VoKind kind, THL7DataTypes set, const std::string& name) {
    return GetValue(kind, set, name);
  }
  void Put(VoKind kind, THL7DataTypes set, const std::string& name, const TRef<IInterface>& value) {
    PutValue(kind, set, name, value);
  }
  std::string Line(const std::string& name) { return SegmentLine(name); }
};

// Every registered path reads with its own tag; every text path that takes writes gives back
// what was written.
TEST_F(VisitOrderMetadata, EveryPathReadsAndTextPathsWriteBack) {
  // One message serves all five catalogues and is not reloaded between paths, so what one path
  // writes is still there when the next one is read. That is why texts that change other values
  // have to be listed as derived.
  Load("PID|1|||||||19700101\rPV1|1\rSTF|K\rOBX|1|ST|C^T\rRXO|C^D\r");
  struct Catalogue {
    VoKind kind;
    const TMetadataPathEntry* paths;
    int count;
  } catalogues[] = {{VoKind::sPID, kPIDMetadataPaths, kPIDMetadataPathCount},
                    {VoKind::sPV1, kPV1MetadataPaths, kPV1MetadataPathCount},
                    {VoKind::sSTF, kSTFMetadataPaths, kSTFMetadataPathCount},
                    {VoKind::sOBX, kOBXMetadataPaths, kOBXMetadataPathCount},
                    {VoKind::sRXO, kRXOMetadataPaths, kRXOMetadataPathCount}};
  // Texts that are derived from, or change, other values when written.
  const std::set<std::string> derived = {
      "Phone_Mobile_Combined", "Medicare_Number", "Veterans_DVA_Number",
      "Titled_Private_Health_Fund", "He_or_She", "Patients_Legal_Name.DisplayOnly", "ProviderID",
      "Titled_Phone_Work", "Titled_Phone_Mobile", "Titled_Fax_Number", "Titled_Beeper",
      "Titled_Email_Address", "Service_List.OnlineRoutableStatus",
      // The value type picks the free-text holder; the suffix lives inside OBX-3.1.
      "Value_Type", "Freetext_value",
      // The display paths of the date of birth read it as a date.
      "Date_Of_Birth",
      // Digits only.
      "Phone_Home", "Phone_Mobile", "Phone_Work", "Beeper", "Fax_Number"};
  for (const Catalogue& catalogue : catalogues) {
    for (int i = 0; i < catalogue.count; ++i) {
      const std::string path = catalogue.paths[i].Path;
      SCOPED_TRACE(path);
      const std::string tag = path.substr(0, path.find(':'));
      const std::string name = path.substr(path.find(':') + 1);
      // Each path is asked for with exactly its own tag, so a name registered under two tags is
      // read once through each of them.
      const THL7DataTypes set{StrToDataType(tag)};
      TRef<IInterface> value = Get(catalogue.kind, set, name);
      // These two patient paths give nil for this PID, and the loop moves on before the check that
      // demands a value.
      if (name == "Medicare_IRN" || name == "Medicare_ExpirationDate") {
        EXPECT_EQ(value, nullptr);
        continue;
      }
      ASSERT_TRUE(value);
      // Display paths, composites and lists are read but not written. The tag alone cannot decide
      // this, so the value itself is asked whether it is a text carrier.
      if (tag == "dtDisplay" || !Supports<IHL7SimpleTypes>(value) || derived.count(name)) continue;
      // The text is built from the path's index, for example "V12" for index 12. A value left
      // behind by a path with another index can therefore not pass for the one just written.
      const std::string written = "V" + std::to_string(catalogue.paths[i].Index);
      Put(catalogue.kind, set, name, MetadataText(written));
      EXPECT_EQ(CarriedText(Get(catalogue.kind, set, name)), written);
    }
  }
  // The patient's list-filter path is registered by the catalogue itself.
  EXPECT_EQ(Set->ForKind(VoKind::sPID)->Metadata().Count(), kPIDMetadataPathCount + 1);
}

// Each kind is tried with an ordinary name and with "No_Such_Path", and both must give the same
// parameter error. If the name were looked up first, the second would raise the "Invalid datatype
// for Field" assertion instead.
TEST_F(VisitOrderMetadata, MissingSegmentRaisesBeforeTheLookUp) {
  Load("ORC|NW\r");
  struct Case {
    VoKind kind;
    const char* name;
  } cases[] = {{VoKind::sPID, "PID"},
               {VoKind::sPV1, "PV1"},
               {VoKind::sSTF, "STF"},
               {VoKind::sOBX, "OBX"},
               {VoKind::sRXO, "RXO"}};
  for (const Case& c : cases) {
    for (const char* path : {"Set_ID", "No_Such_Path"}) {
      SCOPED_TRACE(std::string(c.name) + " " + path);
      const std::string message = std::string("Segment not present: ") + c.name;
      ExpectRaises<EHL7ParameterError>([&] { Get(c.kind, {VoDT::dtHL7All}, path); }, message);
      ExpectRaises<EHL7ParameterError>(
          [&] { Put(c.kind, {VoDT::dtHL7All}, path, MetadataText("x")); }, message);
    }
  }
  // The failed writes must leave the segment that is present as it was.
  EXPECT_EQ(Line("ORC"), "ORC|NW");
}

// (kind, set, path) -> what the look-up finds.
TEST_F(VisitOrderMetadata, LookUpByTag) {
  Load("PV1|7|O|PC^RM^BD^FAC&1.2&ISO\rOBX|1|FT|C^T\rRXO|CODE^Drug^L|||||||||||||||||||||||||\r");
  struct Case {
    VoKind kind;
    THL7DataTypes set;
    const char* path;
    const char* found;  // "HD", "PL", a text, or "assert"
  } cases[] = {
      {VoKind::sPV1, {VoDT::dtHL7PL}, "Assigned_Patient_Location", "PL"},
      {VoKind::sPV1, {VoDT::dtHL7HD}, "Assigned_Patient_Location", "HD"},
      {VoKind::sPV1, {VoDT::dtHL7HD, VoDT::dtHL7PL}, "Assigned_Patient_Location", "HD"},
      {VoKind::sPV1, {VoDT::dtHL7All}, "Assigned_Patient_Location", "HD"},
      {VoKind::sPV1, {VoDT::dtHL7SI}, "Set_ID", "7"},
      {VoKind::sPV1, {VoDT::dtHL7ST}, "Set_ID", "assert"},
      {VoKind::sPV1, {VoDT::dtHL7CE}, "Patient_Class", "O"},
      {VoKind::sPV1, {VoDT::dtHL7ST}, "Assigned_Patient_Location.UniversalID", "1.2"},
      {VoKind::sOBX, {VoDT::dtHL7ST}, "Freetext_value", "assert"},
      {VoKind::sOBX, {VoDT::dtHL7CE}, "Set_ID", "1"},
      {VoKind::sRXO, {VoDT::dtHL7CE}, "Requested_Give_Code.Text", "Drug"},
      {VoKind::sRXO, {VoDT::dtHL7ST}, "requested_give_code.text", "Drug"},
      {VoKind::sRXO, {VoDT::dtHL7ST}, "Requested_Give_Code", "assert"},
      {VoKind::sRXO, {VoDT::dtHL7All}, "Indication", "assert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Copied into a string so that the comparisons below compare characters and not the addresses
    // of literals.
    const std::string found = c.found;
    if (found == "assert") {
      ExpectAssertion([&] { Get(c.kind, c.set, c.path); },
                      std::string("Invalid datatype for Field: ") + c.path);
    } else if (found == "HD") {
      TRef<IHL7HD> hd = Supports<IHL7HD>(Get(c.kind, c.set, c.path));
      ASSERT_TRUE(hd);
      EXPECT_EQ(hd->GetNameSpaceID(), "FAC");
    } else if (found == "PL") {
      TRef<IHL7PL> pl = Supports<IHL7PL>(Get(c.kind, c.set, c.path));
      ASSERT_TRUE(pl);
      EXPECT_EQ(pl->GetRoom(), "RM");
    } else {
      EXPECT_EQ(CarriedText(Get(c.kind, c.set, c.path)), found);
    }
  }
  // A write goes through the same look-up as a read and fails with the same message. Even dtHL7All
  // does not help a name that is not registered.
  ExpectAssertion([&] { Put(VoKind::sRXO, {VoDT::dtHL7All}, "Indication", MetadataText("x")); },
                  "Invalid datatype for Field: Indication");

  TStringList hd;
  Set->FilteredMetadata(VoKind::sPV1, {VoDT::dtHL7HD}, hd);
  EXPECT_EQ(hd.Count(), 11);
  EXPECT_GE(hd.IndexOf("Assigned_Patient_Location"), 0);
  TStringList doctors;
  Set->FilteredMetadata(VoKind::sPV1, {VoDT::dtXCNList}, doctors);
  EXPECT_EQ(doctors.Count(), 5);
}

// (kind, path, value) -> segment after the write.
TEST_F(VisitOrderMetadata, SegmentTextAfterAWrite) {
  struct Case {
    VoKind kind;
    const char* path;
    // Nil is a legal value here, but its effect depends on the path: it empties
    // "Requested_Give_Code", while "Total_Daily_Dose" keeps 5^mg.
    TRef<IInterface> value;
    const char* before;
    const char* after;
  } cases[] = {
      {VoKind::sPV1, "Pending_Location.Facility", MakeRef<TDefaultHD>("NEW", "9.9", "L"),
       "PV1||||||||||||||||||||||||||||||||||||||||||PC^RM^BD^OLD&1.2&ISO^S",
       "PV1||||||||||||||||||||||||||||||||||||||||||PC^RM^BD^NEW&9.9&L^S"},
      {VoKind::sPV1, "Financial_Class.Financial_Class[0]", MetadataText("X"),
       "PV1||||||||||||||||||||A^20200101~B^20210101",
       "PV1||||||||||||||||||||X^20200101~B^20210101"},
      {VoKind::sPV1, "Admit_Date", MetadataText("202401020304"), "PV1|1",
       "PV1|1|||||||||||||||||||||||||||||||||||||||||||202401020304"},
      {VoKind::sOBX, "Abnormal_Flags", MetadataText("L"), "OBX|1|ST|C||v|||H~A",
       "OBX|1|ST|C||v|||L~A"},
      {VoKind::sOBX, "Units.Text", MetadataText("grams"), "OBX|1|ST|C||v|g^gram^UCUM",
       "OBX|1|ST|C||v|g^grams^UCUM"},
      {VoKind::sOBX, "Units", MakeRef<TDefaultCE>("mg", "milligram", "UCUM", "", "", ""),
       "OBX|1|ST|C||v|g^gram^UCUM^alt", "OBX|1|ST|C||v|mg^milligram^UCUM"},
      {VoKind::sOBX, "Freetext_value", MetadataText("new text"), "OBX|1|FT|C||old",
       "OBX|1|FT|C||new text"},
      {VoKind::sOBX, "ObservationIDSuffix", MetadataText("S1"), "OBX|1|FT|C^T", "OBX|1|FT|C&S1^T"},
      {VoKind::sRXO, "Total_Daily_Dose.Quantity", MetadataText("10"),
       "RXO|C||||||||||||||||||||||5^mg", "RXO|C||||||||||||||||||||||10^mg"},
      {VoKind::sRXO, "Deliver_to_Location.Address.City", MetadataText("Town"), "RXO|C",
       "RXO|C|||||||^^^^^^^^&&Town"},
      {VoKind::sRXO, "Requested_Give_Code", nullptr, "RXO|C^Drug^L|1", "RXO||1"},
      {VoKind::sRXO, "Total_Daily_Dose", nullptr, "RXO|C||||||||||||||||||||||5^mg",
       "RXO|C||||||||||||||||||||||5^mg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Reloading for every row keeps the rows independent of each other and of their order.
    Load(c.before + std::string("\r"));
    Put(c.kind, {VoDT::dtHL7All}, c.path, c.value);
    // The first three characters of the text before the write name the segment to compare.
    EXPECT_EQ(Line(std::string(c.before).substr(0, 3)), c.after);
  }
}

TEST_F(VisitOrderMetadata, ListWritesAndLiveObjects) {
  Load("PV1|1||||||1^A~2^B~3^C\rRXO|C\r");
  // A second model with its own message supplies a list that does not belong to the segment being
  // written. It is declared before the catalogue that reads through it and so outlives it.
  TRef<TFakeMetadataModel> other = MakeRef<TFakeMetadataModel>(Header + "PV1|1||||||8^Y~9^Z\r");
  TPV1MetaData source(other.get());
  Put(VoKind::sPV1, {VoDT::dtXCNList}, "Attending_Doctor_List",
      source.GetFieldValue({VoDT::dtXCNList}, "Attending_Doctor_List"));
  // The field had three repetitions and the written list has two. The third, 3^C, must go as well,
  // so the write replaces the list and does not just overwrite entry by entry.
  EXPECT_EQ(Line("PV1"), "PV1|1||||||8^Y~9^Z");
  // Two reads are two views of the same repetitions; writing one back keeps them.
  TRef<IInterface> first = Get(VoKind::sPV1, {VoDT::dtXCNList}, "Attending_Doctor_List");
  TRef<IInterface> second = Get(VoKind::sPV1, {VoDT::dtXCNList}, "Attending_Doctor_List");
  EXPECT_NE(first.get(), second.get());
  // Source and target are the same repetitions here. A write that emptied the field before copying
  // would empty its own source and lose both doctors, so the order of those steps matters in the
  // list write.
  Put(VoKind::sPV1, {VoDT::dtXCNList}, "Attending_Doctor_List", first);
  EXPECT_EQ(Supports<IHL7XCNList>(second)->GetCount(), 2);
  EXPECT_EQ(Line("PV1"), "PV1|1||||||8^Y~9^Z");
  // An empty list empties the field.
  TRef<TFakeMetadataModel> bare = MakeRef<TFakeMetadataModel>(Header + "PV1|1\r");
  TPV1MetaData empty(bare.get());
  // The list read from a PV1 without doctors has no entries. Writing it removes both repetitions,
  // and the separators after PV1-1 disappear with them.
  Put(VoKind::sPV1, {VoDT::dtXCNList}, "Attending_Doctor_List",
      empty.GetFieldValue({VoDT::dtXCNList}, "Attending_Doctor_List"));
  EXPECT_EQ(Line("PV1"), "PV1|1");
  // A text path refuses a list and leaves the segment.
  ExpectRaises<EInvalidCast>([&] { Put(VoKind::sPV1, {}, "Patient_Class", first); },
                             "Interface not supported");
  EXPECT_EQ(Line("PV1"), "PV1|1");

  // The deliver-to location read is the segment's own object.
  TRef<IHL7CM_RXO8> location =
      Supports<IHL7CM_RXO8>(Get(VoKind::sRXO, {VoDT::dtHL7CM_RXO8}, "Deliver_to_Location"));
  ASSERT_TRUE(location);
  // No Put follows: setting the room on the object changes RXO-8 at once, and both the text path
  // and the segment line show R2. Callers who want to keep a value unchanged must not edit what
  // this path returns.
  location->SetRoom("R2");
  EXPECT_EQ(CarriedText(Get(VoKind::sRXO, {}, "Deliver_to_Location.Room")), "R2");
  EXPECT_EQ(Line("RXO"), "RXO|C|||||||^R2");
  // "Allow_Substitutions" is a text path and refuses a CE. The cast fails before anything is
  // stored, so the segment keeps just the room set above.
  ExpectRaises<EInvalidCast>(
      [&] {
        Put(VoKind::sRXO, {}, "Allow_Substitutions", MakeRef<TDefaultCE>("Y", "", "", "", "", ""));
      },
      "Interface not supported");
  EXPECT_EQ(Line("RXO"), "RXO|C|||||||^R2");
}

// (value type, value) -> the free-text reading.
TEST_F(VisitOrderMetadata, FreeTextReadingByValueType) {
  struct Case {
    const char* obx;
    const char* text;
  } cases[] = {
      {"OBX|1|TX|C||Some text", "Some text"},
      {"OBX|1|FT|C||Line one\\.br\\Line two", "Line one\r\nLine two"},
      {"OBX|1|ST|C||short", "short"},
      {"OBX|1||C||x", "Unsupported OBX Type: "},
      {"OBX|1|ft|C||x", "Unsupported OBX Type: ft"},
      {"OBX|1|NM|C||5", "Unsupported OBX Type: NM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obx);
    Load(c.obx + std::string("\r"));
    EXPECT_EQ(CarriedText(Get(VoKind::sOBX, {VoDT::dtHL7FT}, "Freetext_value")), c.text);
  }
  // This reads the message of the last row above, so the NM row has to stay last in the table.
  EXPECT_EQ(CarriedText(Get(VoKind::sOBX, {}, "Value_Type")), "NM");
  Load("OBX|1|TX|C||x\r");
  // TX is reported as FT by this path, although the segment was loaded with TX. NM above is
  // returned as it stands.
  EXPECT_EQ(CarriedText(Get(VoKind::sOBX, {}, "Value_Type")), "FT");
}

// With several OBX segments the catalogue works on the first, so "second" is never returned. Of
// the flags H~L the text path likewise gives the first repetition, H.
TEST_F(VisitOrderMetadata, OBXFollowsTheModelsFirstObservation) {
  Load("OBX|1|ST|C||first|||H~L\rOBX|2|ST|C||second\r");
  EXPECT_EQ(CarriedText(Get(VoKind::sOBX, {VoDT::dtHL7FT}, "Freetext_value")), "first");
  EXPECT_EQ(CarriedText(Get(VoKind::sOBX, {}, "Abnormal_Flags")), "H");
  TRef<IHL7CE> units = Supports<IHL7CE>(Get(VoKind::sOBX, {VoDT::dtHL7CE}, "Units"));
  ASSERT_TRUE(units);
  // The segment had no units, yet the object returned for them is tied to it: setting its text
  // creates OBX-6 as ^live without a Put.
  units->SetText("live");
  EXPECT_EQ(Line("OBX"), "OBX|1|ST|C||first|^live||H~L");

  // The model's message changes: the next call works on the new first OBX.
  Model->Combo.LoadFromString(Header + "OBX|1|ST|C||replaced\r");
  EXPECT_EQ(CarriedText(Get(VoKind::sOBX, {VoDT::dtHL7FT}, "Freetext_value")), "replaced");
  // The write must land in the new segment too. F goes to OBX-11, and the fields skipped on the
  // way stay empty.
  Put(VoKind::sOBX, {}, "Observ_Results_Status", MetadataText("F"));
  EXPECT_EQ(Line("OBX"), "OBX|1|ST|C||replaced||||||F");
}

}  // namespace
}  // namespace halyard
