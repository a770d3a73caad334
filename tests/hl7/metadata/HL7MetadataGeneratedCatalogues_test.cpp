// The catalogues generated whole from their tables (QRD, ARQ, SCH, RF1, ZPP) over a message held
// by a fake editing model: values read from fixture segments, the segment text after writes, every
// registered path, the look-up by data-type set, live composites, list writes, the first of two
// segments, the failures, and the set that picks them.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hl7/HL7ARQMetadataGen.h"
#include "hl7/HL7Asserts.h"
#include "hl7/HL7QRDMetadataGen.h"
#include "hl7/HL7RF1MetadataGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/HL7SCHMetadataGen.h"
#include "hl7/HL7ZPPMetadataGen.h"
#include "hl7/metadata/HL7MetadataModelFake.h"
#include "hl7/metadata/HL7MetadataTestText.h"
#include "hl7/metadata/HL7SegmentMetadataSet.h"
#include "hl7/types/HL7Contrns.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using DT = THL7DataType;
using Kind = THL7SegmentType;

// Each test builds a message from this header and its own segment lines, takes a catalogue by
// segment name, and compares the values read or the whole segment line after a write. The header
// ends with a CR because segment text is appended directly to it. Load expects every segment to
// bring its own CR, while ReadElsewhere adds the one that ends its single segment.
constexpr const char* kGenHeader = "MSH|^~\\&|APP|FAC|||20240102030405||SIU^S12|CTRL1|P|2.3.1\r";

// A segment `name` with the given fields (number, ER7 text) and the others empty.
std::string GenSegment(const std::string& name,
                       const std::vector<std::pair<int, std::string>>& fields) {
  // Field numbers start at 1 and land in cell number - 1, so a number below 1 is not allowed. The
  // vector only grows, which lets the fields come in any order. For "ARQ" with {1, "P1"} and {3,
  // "2"} the cells are "P1", "" and "2", and the result is "ARQ|P1||2".
  std::vector<std::string> cells;
  for (const auto& [number, text] : fields) {
    if (static_cast<int>(cells.size()) < number) cells.resize(number);
    cells[number - 1] = text;
  }
  // The line gets no CR, so the result can be compared directly with what Segment returns; callers
  // add the CR when they load it. Nothing follows the highest field given, and without fields the
  // result is the bare name.
  std::string line = name;
  for (const std::string& cell : cells) line += "|" + cell;
  return line;
}

// The number of items of any list view the five catalogues give; -1 for something else.
int GenListCount(const TRef<IInterface>& value) {
  // The interfaces are tried one after another because a catalogue returns a plain IInterface and
  // the list views are counted through their own types.
  if (auto l = Supports<IHL7XCNList>(value)) return l->GetCount();
  if (auto l = Supports<IHL7XTNList>(value)) return l->GetCount();
  if (auto l = Supports<IHL7XADList>(value)) return l->GetCount();
  if (auto l = Supports<IHL7CEList>(value)) return l->GetCount();
  if (auto l = Supports<IHL7HDList>(value)) return l->GetCount();
  if (auto l = Supports<IHL7CXList>(value)) return l->GetCount();
  if (auto l = Supports<IHL7StringList>(value)) return l->GetCount();
  // An empty list counts 0, so -1 keeps a nil or a value of another type from passing as an empty
  // list.
  return -1;
}

// One row per generated table, for the tests that sweep all of them. Count goes along because the
// pointer in Paths does not carry the length. An entry holds a Path of the form "tag:name" and the
// Index that the look-up must give for it.
struct TGenCatalogue {
  const char* Name;
  const TMetadataPathEntry* Paths;
  int Count;
};

// Both the path sweep and the missing-segment test run over this table, so a further generated
// catalogue is covered by them once it has a row here.
const TGenCatalogue kGenCatalogues[] = {{"QRD", kQRDMetadataPaths, kQRDMetadataPathCount},
                                        {"ARQ", kARQMetadataPaths, kARQMetadataPathCount},
                                        {"SCH", kSCHMetadataPaths, kSCHMetadataPathCount},
                                        {"RF1", kRF1MetadataPaths, kRF1MetadataPathCount},
                                        {"ZPP", kZPPMetadataPaths, kZPPMetadataPathCount}};

// The catalogues are reached by segment name, as RF1 has no kind.
class GeneratedCatalogues : public THL7RegistrarTest {
 protected:
  // Starts over with a new message. The set is built on a plain pointer, so the model is kept in a
  // member beside it. Catalogues obtained through Of should be fetched again after a Load, because
  // the set is replaced too.
  void Load(const std::string& segments) {
    Model = MakeRef<TFakeMetadataModel>(kGenHeader + segments);
    Set.reset(new THL7SegmentMetadataSet(Model.get()));
  }
  TSegmentMetadata& Of(const std::string& segment) {
    TSegmentMetadata* metadata = Set->ForName(segment);
    // An unknown segment name ends the test with a message that names it, instead of a null
    // dereference in the caller.
    if (!metadata) throw std::logic_error("no catalogue for " + segment);
    return *metadata;
  }
  TRef<IInterface> Get(const std::string& segment, THL7DataTypes set, const std::string& name) {
    return Of(segment).GetFieldValue(set, name);
  }
  // Passes no list of fields to signal; the one test that needs such a list calls SetFieldValue
  // itself.
  void Put(const std::string& segment, THL7DataTypes set, const std::string& name,
           const TRef<IInterface>& value) {
    Of(segment).SetFieldValue(set, name, value, nullptr);
  }
  // The value of `name` read from a message of its own holding `segmentText`.
  TRef<IInterface> ReadElsewhere(const std::string& segmentText, THL7DataTypes set,
                                 const std::string& name) {
    // The set below is local, but the value returned can be a live view over this model's segment.
    // Keeping the model in Others lets the caller still read from the value after this method has
    // returned.
    Others.push_back(MakeRef<TFakeMetadataModel>(kGenHeader + segmentText + "\r"));
    THL7SegmentMetadataSet other(Others.back().get());
    // The first three characters choose the catalogue, so segmentText has to begin with a segment
    // name the set knows. The bare name is enough and gives a segment with empty fields.
    return other.ForName(segmentText.substr(0, 3))->GetFieldValue(set, name);
  }
  std::string Segment(const std::string& name) { return MetadataSegmentLine(Model->Text(), name); }

  // Declared before Set, so that Set, which was built on a plain pointer to this model, is
  // destroyed first.
  TRef<TFakeMetadataModel> Model;
  std::unique_ptr<THL7SegmentMetadataSet> Set;
  std::vector<TRef<TFakeMetadataModel>> Others;
};

TEST_F(GeneratedCatalogues, ValuesReadFromFixtureSegments) {
  // QRD-7 is a quantity whose second component holds the units as subcomponents: "10" is the
  // quantity and RD, Records, HL70126 and ALT are the first four parts of the units.
  const std::string qrd = GenSegment(
      "QRD", {{1, "20240102030405"}, {4, "Q1"}, {7, "10^RD&Records&HL70126&ALT"}, {12, "T"}});
  // In ARQ-19 the component AUTH is the ninth, the assigning authority, and FACNS&1.2.36&ISO is
  // the fourteenth, the assigning facility. The two differ so that a mix-up of these components
  // shows in the values read.
  const std::string arq = GenSegment("ARQ", {{3, "2"},
                                             {9, "30"},
                                             {13, "Q1D^1H"},
                                             {19, "77^Nurse^Ann^^^^^^AUTH^^^^^FACNS&1.2.36&ISO"},
                                             {21, "PC^RM^BD^WARD&2.16&ISO"}});
  // SCH-12 has two repetitions, and the single-value paths must give the first: FamilyName is
  // FIRST and IDNumber is 1. In SCH-17 the sixth component, 03, is the area code.
  const std::string sch = GenSegment("SCH", {{9, "45"},
                                             {12, "1^FIRST~2^SECOND"},
                                             {17, "^WPN^PH^^61^03^5551234"},
                                             {22, "PC^RM^BD^HOSP&1.9&ISO"}});
  // The time in RF1-7 carries an offset, which must come back unchanged whichever tag is asked
  // for.
  const std::string rf1 = GenSegment("RF1", {{6, "REF1^NS^1.2^ISO"}, {7, "20240102103000+1000"}});
  const std::string zpp = GenSegment("ZPP", {{4, "P1^Smith^John^^^^^^AUTHNS&1.4&ISO"},
                                             {20, "hash$1"},
                                             {22, "^AH^PH^^61^07^5550000"},
                                             {32, "Y"}});
  // An empty set asks for no particular tag and reaches the text paths through the look-up's
  // fallback. The text member is a reference, so the segment strings above must live as long as
  // the table.
  struct Case {
    const char* segment;
    THL7DataTypes set;
    const char* path;
    const std::string& text;
    const char* value;
  } cases[] = {
      {"QRD", {DT::dtHL7TS}, "Query_Date_Time", qrd, "20240102030405"},
      {"QRD", {DT::dtHL7CE}, "Query_ID", qrd, "Q1"},
      {"QRD", {DT::dtHL7NM}, "Quantity_Limited_Request.Quantity", qrd, "10"},
      // The text parts without a Units step are those of the units.
      {"QRD", {}, "Quantity_Limited_Request.Text", qrd, "Records"},
      {"QRD", {}, "quantity_limited_request.IDENTIFIER", qrd, "RD"},
      {"QRD", {}, "Quantity_Limited_Request.Units.AlternateIdentifier", qrd, "ALT"},
      {"QRD", {}, "Query_Results_Level", qrd, "T"},
      {"ARQ", {DT::dtHL7NM}, "Occurrence_Number", arq, "2"},
      {"ARQ", {DT::dtHL7All}, "Appointment_Duration", arq, "30"},
      {"ARQ", {}, "Repeating_Interval.RepeatPattern", arq, "Q1D"},
      {"ARQ", {}, "Repeating_Interval.ExplicitTimeInterval", arq, "1H"},
      {"ARQ", {}, "Entered_By_Location.NameSpaceID", arq, "WARD"},
      {"ARQ", {}, "Entered_By_Location.UniversalIDType", arq, "ISO"},
      {"ARQ", {}, "Entered_By_Person.AssigningFacility.UniversalID", arq, "1.2.36"},
      {"ARQ", {}, "Entered_By_Person.AssigningAuthority.NameSpaceID", arq, "AUTH"},
      {"ARQ", {}, "Priority_ARQ", arq, ""},
      {"SCH", {DT::dtHL7All}, "Appointment_Duration", sch, "45"},
      {"SCH", {}, "Placer_Contact_Person.FamilyName", sch, "FIRST"},
      {"SCH", {}, "Placer_Contact_Person.IDNumber", sch, "1"},
      {"SCH", {}, "Filler_Contact_Phone_Number.AreaCode", sch, "03"},
      {"SCH", {}, "Entered_by_Location.NameSpaceID", sch, "HOSP"},
      {"SCH", {}, "Entered_by_Location.Bed", sch, "BD"},
      {"RF1", {DT::dtHL7All}, "Effective_Date", rf1, "20240102103000+1000"},
      {"RF1", {DT::dtHL7TS}, "Effective_Date", rf1, "20240102103000+1000"},
      {"RF1", {}, "Originating_Referral_Identifier.EntityIdentifier", rf1, "REF1"},
      {"RF1", {}, "Originating_Referral_Identifier.UniversalID", rf1, "1.2"},
      // ZPP-22 and ZPP-32 are apart.
      {"ZPP", {}, "After_Hours.AreaCode", zpp, "07"},
      {"ZPP", {DT::dtHL7All}, "After_Hours_Access", zpp, "Y"},
      {"ZPP", {}, "Default_Provider.AssigningAuthority.UniversalID", zpp, "1.4"},
      {"ZPP", {}, "Password_Hash", zpp, "hash$1"},
      {"ZPP", {}, "Company_Name", zpp, ""},
  };
  // Every case loads its segment afresh, so no row depends on the rows before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::string(" in ") + c.text);
    Load(c.text + "\r");
    EXPECT_EQ(MetadataShownText(Get(c.segment, c.set, c.path)), c.value);
  }
}

TEST_F(GeneratedCatalogues, SegmentTextAfterAWrite) {
  // Each row gives the whole segment before and after one write, so a change to a neighbouring
  // part fails as well. With "1^A~2^B" in SCH-12, writing X as the family name gives "1^X~2^B":
  // only the first repetition changes. The rows with "not a date", "1.50" and " as given " show
  // that text is stored without being checked, reformatted or trimmed.
  struct Case {
    const char* path;
    const char* value;
    std::string before;
    std::string after;
  } cases[] = {
      {"Quantity_Limited_Request.Text", "Recs", GenSegment("QRD", {{7, "10^RD&Records&HL7"}}),
       GenSegment("QRD", {{7, "10^RD&Recs&HL7"}})},
      {"Quantity_Limited_Request.Quantity", "20", GenSegment("QRD", {{7, "10^RD&Records&HL7"}}),
       GenSegment("QRD", {{7, "20^RD&Records&HL7"}})},
      {"Query_Date_Time", "not a date", GenSegment("QRD", {{1, "2024"}}),
       GenSegment("QRD", {{1, "not a date"}})},
      // Only the named component changes.
      {"Appointment_Type.Text", "New", GenSegment("ARQ", {{8, "AT^Old^L"}}),
       GenSegment("ARQ", {{8, "AT^New^L"}})},
      {"Appointment_Duration", "1.50", GenSegment("ARQ", {{9, "30"}}),
       GenSegment("ARQ", {{9, "1.50"}})},
      {"Entered_By_Location.UniversalID", "9.9", GenSegment("ARQ", {{21, "PC^^^WARD&2.16&ISO"}}),
       GenSegment("ARQ", {{21, "PC^^^WARD&9.9&ISO"}})},
      {"Placer_Contact_Person.FamilyName", "X", GenSegment("SCH", {{12, "1^A~2^B"}}),
       GenSegment("SCH", {{12, "1^X~2^B"}})},
      {"Entered_by_Location.NameSpaceID", "NEW", GenSegment("SCH", {{22, "PC^RM^BD^HOSP&1.9"}}),
       GenSegment("SCH", {{22, "PC^RM^BD^NEW&1.9"}})},
      {"Effective_Date", "20240301", GenSegment("RF1", {{7, "20240102"}, {8, "20241231"}}),
       GenSegment("RF1", {{7, "20240301"}, {8, "20241231"}})},
      {"Originating_Referral_Identifier.EntityIdentifier", "R2", GenSegment("RF1", {{6, "R1^NS"}}),
       GenSegment("RF1", {{6, "R2^NS"}})},
      {"After_Hours_Access", "N", GenSegment("ZPP", {{22, "^AH^PH^^61^07"}, {32, "Y"}}),
       GenSegment("ZPP", {{22, "^AH^PH^^61^07"}, {32, "N"}})},
      {"After_Hours.AreaCode", "03", GenSegment("ZPP", {{22, "^AH^PH^^61^07"}, {32, "Y"}}),
       GenSegment("ZPP", {{22, "^AH^PH^^61^03"}, {32, "Y"}})},
      {"Password_Hash", " as given ", GenSegment("ZPP", {{20, "old"}}),
       GenSegment("ZPP", {{20, " as given "}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " = " + c.value);
    Load(c.before + "\r");
    const std::string name = c.before.substr(0, 3);
    // The dtHL7All tag finds a path whatever its own tag is, so one call serves the text, number
    // and date rows alike.
    Put(name, {DT::dtHL7All}, c.path, MetadataText(c.value));
    // The line shows what reached the message, and the reading below shows that the same path
    // finds it again.
    EXPECT_EQ(Segment(name), c.after);
    EXPECT_EQ(MetadataShownText(Get(name, {DT::dtHL7All}, c.path)), c.value);
  }
}

// Every registered path of the five catalogues, with its own tag: it finds its own index, texts
// come back as written, composites and lists give the segment's objects, never nil.
TEST_F(GeneratedCatalogues, EveryPathFindsItsIndexReadsAndWrites) {
  // Each of the five segments must be present, even with a single dummy field, because reading or
  // writing a path of an absent segment raises an error.
  Load("QRD|x\rARQ|x\rSCH|x\rRF1|x\rZPP|x\r");
  // The counts are written out here because the generated constants would simply follow a change
  // of the tables. When paths are added or removed, these numbers and those in
  // EachKindPicksItsCatalogue have to change together.
  struct Count {
    const char* segment;
    int paths;
  } counts[] = {{"QRD", 20}, {"ARQ", 118}, {"SCH", 184}, {"RF1", 38}, {"ZPP", 141}};
  for (const Count& c : counts) EXPECT_EQ(Of(c.segment).Metadata().Count(), c.paths) << c.segment;
  for (const TGenCatalogue& catalogue : kGenCatalogues) {
    TSegmentMetadata& metadata = Of(catalogue.Name);
    ASSERT_EQ(metadata.Metadata().Count(), catalogue.Count);
    for (int i = 0; i < catalogue.Count; ++i) {
      const std::string path = catalogue.Paths[i].Path;
      SCOPED_TRACE(path);
      // A registered path is the tag, a colon and the field name. In
      // "dtHL7NM:Appointment_Duration" the colon is at position 7, so the name starts at 8 and the
      // first seven characters are the tag.
      const std::string name = path.substr(path.find(':') + 1);
      // Asking with the path's own tag alone keeps a path of the same name under another tag from
      // answering.
      const THL7DataTypes set{StrToDataType(path.substr(0, path.find(':')))};
      EXPECT_EQ(metadata.FieldMetadataIndex(set, name), catalogue.Paths[i].Index);
      TRef<IInterface> value = metadata.GetFieldValue(set, name);
      // Even an empty composite or list must be an object, and the type test below relies on
      // having one.
      ASSERT_TRUE(value);
      // Composites and lists are only read here; their writes have tests of their own.
      if (!Supports<IHL7SimpleTypes>(value)) continue;
      // Digits only: telephone parts keep nothing else.
      const std::string written = std::to_string(1000 + catalogue.Paths[i].Index);
      metadata.SetFieldValue(set, name, MetadataText(written), nullptr);
      // The reading follows its write at once because another path may lead to the same part: in
      // QRD the text parts named without a Units step are those of the units.
      EXPECT_EQ(MetadataShownText(metadata.GetFieldValue(set, name)), written);
    }
  }
}

// The look-up by data-type set, with its "dtHL7ST:" fallback; fields without a path fail.
TEST_F(GeneratedCatalogues, SetRulesOfTheLookUp) {
  // No segment is needed, since finding an index works on the registered paths and never touches
  // the message.
  Load("");
  // A path is found under a tag of the set or, failing that, under "dtHL7ST:". Query_ID is found
  // with {dtXCNList, dtHL7CQ} through that fallback, whereas Query_Date_Time fails with {dtHL7ST}
  // because it is registered under dtHL7TS alone. The Facility rows show that the tag matters: ARQ
  // has one facility under dtHL7PL and the other under dtHL7HD, and neither answers to the other's
  // tag. Names match in any case.
  struct Case {
    const char* segment;
    THL7DataTypes set;
    const char* path;
    const char* foundAs;  // the key found, or nullptr for the look-up's assertion
  } cases[] = {
      {"QRD", {DT::dtHL7ST}, "Query_Date_Time", nullptr},
      {"QRD", {DT::dtHL7TS}, "Query_Date_Time", "dtHL7TS:Query_Date_Time"},
      {"QRD", {}, "Query_ID", "dtHL7ST:Query_ID"},
      {"QRD", {DT::dtXCNList, DT::dtHL7CQ}, "Query_ID", "dtHL7ST:Query_ID"},
      {"QRD",
       {DT::dtHL7CE},
       "Quantity_Limited_Request.Units",
       "dtHL7CE:Quantity_Limited_Request.Units"},
      {"QRD", {DT::dtHL7CE}, "Quantity_Limited_Request", nullptr},
      {"ARQ", {DT::dtHL7ST}, "Appointment_Duration", nullptr},
      {"ARQ", {DT::dtHL7NM}, "Appointment_Duration", "dtHL7NM:Appointment_Duration"},
      {"ARQ", {DT::dtHL7All}, "Appointment_Duration", "dtHL7NM:Appointment_Duration"},
      {"ARQ", {DT::dtHL7ST}, "Occurrence_Number", nullptr},
      {"ARQ", {DT::dtHL7All}, "Occurrence_Number", "dtHL7NM:Occurrence_Number"},
      {"ARQ",
       {DT::dtHL7PL},
       "Placer_Contact_Location.Facility",
       "dtHL7PL:Placer_Contact_Location.Facility"},
      {"ARQ",
       {DT::dtHL7All},
       "Placer_Contact_Location.Facility",
       "dtHL7PL:Placer_Contact_Location.Facility"},
      {"ARQ", {DT::dtHL7HD}, "Placer_Contact_Location.Facility", nullptr},
      {"ARQ",
       {DT::dtHL7HD},
       "Entered_By_Location.Facility",
       "dtHL7HD:Entered_By_Location.Facility"},
      {"ARQ", {DT::dtHL7PL}, "Entered_By_Location.Facility", nullptr},
      {"ARQ",
       {DT::dtHL7PL},
       "entered_by_location.namespaceid",
       "dtHL7ST:Entered_By_Location.NameSpaceID"},
      {"ARQ", {}, "appointment_reason.text", "dtHL7ST:Appointment_Reason.Text"},
      {"ARQ", {}, "APPOINTMENT_REASON.TEXT", "dtHL7ST:Appointment_Reason.Text"},
      {"ARQ", {DT::dtHL7All}, "Requested_Start_Date_Time_Range", nullptr},
      {"ARQ", {DT::dtHL7All}, "Placer_Contact_Person", nullptr},
      {"SCH", {DT::dtHL7ST}, "Appointment_Duration", nullptr},
      {"SCH", {DT::dtHL7All}, "appointment_duration", "dtHL7NM:Appointment_Duration"},
      {"SCH",
       {DT::dtHL7PL},
       "Entered_by_Location.Facility",
       "dtHL7PL:Entered_by_Location.Facility"},
      {"SCH", {DT::dtHL7HD}, "Entered_by_Location.Facility", nullptr},
      {"SCH", {DT::dtHL7All}, "Appointment_Timing_Quantity", nullptr},
      {"SCH", {DT::dtHL7All}, "Appointment_Timing_Quantity_List", nullptr},
      {"SCH", {DT::dtHL7All}, "Filler_Contact_Person", nullptr},
      {"RF1", {DT::dtHL7TS}, "Effective_Date", "dtHL7ST:Effective_Date"},
      {"RF1", {DT::dtHL7All}, "External_Referral_Identifier", nullptr},
      {"RF1", {DT::dtHL7All}, "External_Referral_Identifier.EntityIdentifier", nullptr},
      {"ZPP", {DT::dtCXList}, "Practice_IDs_List", "dtCXList:Practice_IDs_List"},
      {"ZPP", {DT::dtHL7All}, "Practice_IDs_List", "dtCXList:Practice_IDs_List"},
      {"ZPP", {DT::dtHDList}, "Practice_IDs_List", nullptr},
      {"ZPP",
       {DT::dtHL7HD},
       "Default_Provider.AssigningAuthority",
       "dtHL7HD:Default_Provider.AssigningAuthority"},
      {"ZPP", {DT::dtHL7All}, "Public_Info", nullptr},
      {"ZPP", {DT::dtHL7All}, "Public_Info_List", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.segment) + " " + c.path);
    TSegmentMetadata& metadata = Of(c.segment);
    if (!c.foundAs) {
      // The message repeats the name as the caller spelled it, without a tag.
      ExpectAssertion([&] { metadata.FieldMetadataIndex(c.set, c.path); },
                      std::string("Invalid datatype for Field: ") + c.path);
      continue;
    }
    // A key missing from the list would make the position negative, so it is checked before it is
    // used as a subscript.
    const int position = metadata.Metadata().IndexOf(c.foundAs);
    ASSERT_GE(position, 0);
    EXPECT_EQ(metadata.Metadata()[position], c.foundAs);  // spelled as registered
    // The position in the list and the index of the path are two different numbers, and
    // MetadataIndexOf leads from the first to the second.
    EXPECT_EQ(metadata.FieldMetadataIndex(c.set, c.path),
              TSegmentMetadataBase::MetadataIndexOf(metadata.Metadata(), position));
  }
}

// SCH, RF1 and ZPP number their paths in the order of their upper-cased names.
TEST_F(GeneratedCatalogues, SortedIndexesOfScheduleReferralAndPractice) {
  Load("");
  // Upper-casing decides the order around an underscore. Templates_List has 135 and
  // Template_HF_Map_List 136 because "S" sorts before "_", while a lower-case "s" would sort after
  // it. A dot sorts before an underscore too, so the parts of After_Hours come between After_Hours
  // at 2 and After_Hours_Access at 12. The last row of each segment is its number of paths less
  // one, such as 183 of 184 for SCH.
  struct Case {
    const char* segment;
    THL7DataTypes set;
    const char* path;
    int index;
  } cases[] = {
      {"SCH", {DT::dtHL7NM}, "Appointment_Duration", 0},
      {"SCH", {DT::dtHL7CE}, "Appointment_Duration_Units", 1},
      {"SCH", {}, "Appointment_Duration_Units.AlternateIdentifier", 2},
      {"SCH", {DT::dtHL7PL}, "Entered_by_Location.Facility", 25},
      {"SCH", {}, "Entered_by_Location.NameSpaceID", 29},
      {"SCH", {DT::dtXCNList}, "Filler_Contact_Person_List", 83},
      {"SCH", {}, "Placer_Contact_Person.FamilyName", 152},
      {"SCH", {}, "Schedule_ID.Text", 183},
      {"RF1", {}, "Effective_Date", 0},
      {"RF1", {}, "Originating_Referral_Identifier.EntityIdentifier", 3},
      {"RF1", {DT::dtCEList}, "Referral_Reason_List", 23},
      {"RF1", {}, "Referral_Type.Text", 37},
      {"ZPP", {}, "ABN", 0},
      {"ZPP", {DT::dtHL7XTN}, "After_Hours", 2},
      {"ZPP", {}, "After_Hours_Access", 12},
      {"ZPP", {DT::dtHL7HD}, "Default_Provider.AssigningAuthority", 25},
      {"ZPP", {DT::dtCXList}, "Practice_IDs_List", 124},
      {"ZPP", {DT::dtCEList}, "Templates_List", 135},
      {"ZPP", {DT::dtStringList}, "Template_HF_Map_List", 136},
      {"ZPP", {DT::dtXCNList}, "View_Results_Only_List", 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.segment) + " " + c.path);
    // A new path shifts the index of every path that sorts after it, so the numbers above move
    // with the table.
    EXPECT_EQ(Of(c.segment).FieldMetadataIndex(c.set, c.path), c.index);
  }
}

TEST_F(GeneratedCatalogues, CompositesAndComponentsAreLive) {
  Load(GenSegment("QRD", {{7, "10^RD&Records&HL7"}}) + "\r" +
       GenSegment("ZPP", {{4, "P1^Smith^^^^^^^AUTH&1.4&ISO"}}) + "\r" +
       GenSegment("ARQ", {{18, "PC^^^PLACER&1.1&ISO"}, {21, "PC^^^WARD&2.16&ISO"}}) + "\r" +
       GenSegment("SCH", {{22, "PC^^^HOSP&1.9&ISO"}}) + "\r");
  // The quantity and its units are the segment's own objects.
  TRef<IHL7CQ> quantity = Supports<IHL7CQ>(Get("QRD", {DT::dtHL7CQ}, "Quantity_Limited_Request"));
  TRef<IHL7CE> units =
      Supports<IHL7CE>(Get("QRD", {DT::dtHL7CE}, "Quantity_Limited_Request.Units"));
  ASSERT_TRUE(quantity && units);
  // The two setters run without any Put, so the segment can change only if the objects read are
  // views on it: "10^RD&Records&HL7" becomes "12^RD&Rows&HL7".
  quantity->SetQuantity("12");
  units->SetText("Rows");
  EXPECT_EQ(Segment("QRD"), GenSegment("QRD", {{7, "12^RD&Rows&HL7"}}));
  // A whole quantity copies in; a units object replaces the units only.
  Put("QRD", {DT::dtHL7CQ}, "Quantity_Limited_Request",
      ReadElsewhere(GenSegment("QRD", {{7, "5^LI&Lines&HL7"}}), {DT::dtHL7CQ},
                    "Quantity_Limited_Request"));
  EXPECT_EQ(Segment("QRD"), GenSegment("QRD", {{7, "5^LI&Lines&HL7"}}));
  // The quantity 5 must survive, as this path covers only the second component. The three empty
  // alternate parts leave no trailing separators in the text.
  Put("QRD", {DT::dtHL7CE}, "Quantity_Limited_Request.Units",
      MakeRef<TDefaultCE>("CH", "Characters", "HL7", "", "", ""));
  EXPECT_EQ(Segment("QRD"), GenSegment("QRD", {{7, "5^CH&Characters&HL7"}}));

  // The provider's assigning authority: read live, written by copy.
  TRef<IHL7HD> authority =
      Supports<IHL7HD>(Get("ZPP", {DT::dtHL7HD}, "Default_Provider.AssigningAuthority"));
  ASSERT_TRUE(authority);
  EXPECT_EQ(authority->GetNameSpaceID(), "AUTH");
  // The object is changed again after the Put. The segment must still hold NEWAUTH, which shows
  // that the values were copied and the object itself was not kept.
  TRef<IHL7HD> given = MakeRef<TDefaultHD>("NEWAUTH", "9.9", "L");
  Put("ZPP", {DT::dtHL7HD}, "Default_Provider.AssigningAuthority", given);
  given->SetNameSpaceID("LATER");
  EXPECT_EQ(Segment("ZPP"), GenSegment("ZPP", {{4, "P1^Smith^^^^^^^NEWAUTH&9.9&L"}}));

  // The two location facilities of ARQ, under their own tags, and SCH's under dtHL7PL.
  struct Facility {
    const char* segment;
    THL7DataTypes set;
    const char* path;
    const char* namespaceID;
    const char* universalIDPath;  // the facility's part, named without the Facility step
    const char* pointOfCarePath;
  } facilities[] = {{"ARQ",
                     {DT::dtHL7PL},
                     "Placer_Contact_Location.Facility",
                     "PLACER",
                     "Placer_Contact_Location.UniversalID",
                     "Placer_Contact_Location.PointOfCare"},
                    {"ARQ",
                     {DT::dtHL7HD},
                     "Entered_By_Location.Facility",
                     "WARD",
                     "Entered_By_Location.UniversalID",
                     "Entered_By_Location.PointOfCare"},
                    {"SCH",
                     {DT::dtHL7PL},
                     "Entered_by_Location.Facility",
                     "HOSP",
                     "Entered_by_Location.UniversalID",
                     "Entered_by_Location.PointOfCare"}};
  for (const Facility& f : facilities) {
    SCOPED_TRACE(f.path);
    // The facility under dtHL7PL is read as an IHL7HD like the others; the tag chooses the path
    // and does not name the interface of the value.
    TRef<IHL7HD> facility = Supports<IHL7HD>(Get(f.segment, f.set, f.path));
    ASSERT_TRUE(facility);
    EXPECT_EQ(facility->GetNameSpaceID(), f.namespaceID);
    // Writing an HD replaces the facility only.
    Put(f.segment, f.set, f.path, MakeRef<TDefaultHD>("F2", "3.3", "DNS"));
    EXPECT_EQ(MetadataShownText(Get(f.segment, {}, f.universalIDPath)), "3.3");
    EXPECT_EQ(MetadataShownText(Get(f.segment, {}, f.pointOfCarePath)), "PC");
  }
  // An empty composite is an object, not nil.
  Load("ARQ\r");
  TRef<IHL7EI> empty = Supports<IHL7EI>(Get("ARQ", {DT::dtHL7EI}, "Placer_Appointment_ID"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetEntityIdentifier(), "");
}

// A nil composite reaches the field's copy routine: an HD is emptied, a quantity is kept.
TEST_F(GeneratedCatalogues, NilCompositesFollowTheirCopyRoutines) {
  // The authority is the last filled component of ZPP-4. Once it is emptied the separators before
  // it go as well, so the field shrinks to "P1^Smith".
  Load(GenSegment("QRD", {{7, "10^RD"}}) + "\r" +
       GenSegment("ZPP", {{4, "P1^Smith^^^^^^^AUTH&1.4&ISO"}}) + "\r");
  // Nil is accepted for these composites, unlike for a text path, where it raises EInvalidCast.
  Put("ZPP", {DT::dtHL7HD}, "Default_Provider.AssigningAuthority", nullptr);
  EXPECT_EQ(Segment("ZPP"), GenSegment("ZPP", {{4, "P1^Smith"}}));
  Put("QRD", {DT::dtHL7CQ}, "Quantity_Limited_Request", nullptr);
  EXPECT_EQ(Segment("QRD"), GenSegment("QRD", {{7, "10^RD"}}));
}

// A list write leaves exactly the given items, whatever the field held; a list read from the
// same field keeps its items; an empty or nil list empties the field.
TEST_F(GeneratedCatalogues, ListWritesLeaveExactlyTheGivenItems) {
  // The field starts with five items and receives two, so a copy that only overwrote from the
  // front would leave three old items behind. The field number places both texts in the segment
  // that GenSegment builds.
  struct Case {
    const char* segment;
    THL7DataTypes set;
    const char* path;
    int field;
    const char* five;
    const char* two;
  } cases[] = {
      {"QRD", {DT::dtXCNList}, "Who_Subject_Filter_List", 8, "1^A~2^B~3^C~4^D~5^E", "8^X~9^Y"},
      {"QRD", {DT::dtStringList}, "What_Data_Code_Value_Qual_List", 11, "a~b~c~d~e", "x~y"},
      {"ARQ", {DT::dtXCNList}, "Placer_Contact_Person_List", 15, "1^A~2^B~3^C~4^D~5^E", "8^X~9^Y"},
      {"ARQ", {DT::dtXTNList}, "Entered_By_Phone_Number_List", 20, "1~2~3~4~5", "8~9"},
      {"SCH", {DT::dtXCNList}, "Filler_Contact_Person_List", 16, "1^A~2^B~3^C~4^D~5^E", "8^X~9^Y"},
      {"RF1", {DT::dtCEList}, "Referral_Reason_List", 10, "A^a~B^b~C^c~D^d~E^e", "X^x~Y^y"},
      {"ZPP",
       {DT::dtStringList},
       "Configuration_Settings_List",
       39,
       "k1=1~k2=2~k3=3~k4=4~k5=5",
       "a=1~b=2"},
      {"ZPP", {DT::dtHDList}, "Default_Pathology_Provider_List", 29, "A~B~C~D~E", "X^1.2^ISO~Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Load(GenSegment(c.segment, {{c.field, c.five}}) + "\r");
    // Two reads are two views over one field.
    TRef<IInterface> first = Get(c.segment, c.set, c.path);
    TRef<IInterface> second = Get(c.segment, c.set, c.path);
    ASSERT_TRUE(first && second);
    // Different objects are required here so that the counts taken after the write test two
    // separate views.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(GenListCount(first), 5);

    // The source list belongs to another message, so only a real copy of its items can bring them
    // into this one.
    Put(c.segment, c.set, c.path,
        ReadElsewhere(GenSegment(c.segment, {{c.field, c.two}}), c.set, c.path));
    EXPECT_EQ(Segment(c.segment), GenSegment(c.segment, {{c.field, c.two}}));
    // Both views were read before the write and must now count 2, which shows that they look at
    // the field and hold no items of their own.
    EXPECT_EQ(GenListCount(first), 2);
    EXPECT_EQ(GenListCount(second), 2);

    // Source and target are the same field. Emptying the target before the source is read would
    // lose both items.
    Put(c.segment, c.set, c.path, Get(c.segment, c.set, c.path));
    EXPECT_EQ(Segment(c.segment), GenSegment(c.segment, {{c.field, c.two}}));

    // The bare segment name as text gives a message whose field is empty, and so an empty list as
    // the source.
    Put(c.segment, c.set, c.path, ReadElsewhere(c.segment, c.set, c.path));
    // One separator stays after the name once the only filled field is emptied.
    EXPECT_EQ(Segment(c.segment), c.segment + std::string("|"));
    EXPECT_EQ(GenListCount(Get(c.segment, c.set, c.path)), 0);

    // The five items are loaded again so that the nil write has something to remove.
    Load(GenSegment(c.segment, {{c.field, c.five}}) + "\r");
    Put(c.segment, c.set, c.path, nullptr);
    EXPECT_EQ(Segment(c.segment), c.segment + std::string("|"));
  }
}

// With two ARQ segments every path reads and writes the first; the second is never touched.
TEST_F(GeneratedCatalogues, EveryPathReachesTheFirstOfTwoSegments) {
  // All values differ from those of the first segment, so reading from the wrong one would show.
  const std::string second = GenSegment("ARQ", {{1, "P2^NS2"}, {9, "90"}, {21, "PC2^^^F2&2&ISO"}});
  Load(GenSegment("ARQ", {{1, "P1^NS1"}, {9, "30"}}) + "\r" + second + "\r");
  EXPECT_EQ(MetadataShownText(Get("ARQ", {}, "Placer_Appointment_ID.EntityIdentifier")), "P1");
  EXPECT_EQ(MetadataShownText(Get("ARQ", {DT::dtHL7NM}, "Appointment_Duration")), "30");
  for (int i = 0; i < kARQMetadataPathCount; ++i) {
    const std::string path = kARQMetadataPaths[i].Path;
    const std::string name = path.substr(path.find(':') + 1);
    const THL7DataTypes set{StrToDataType(path.substr(0, path.find(':')))};
    if (!Supports<IHL7SimpleTypes>(Get("ARQ", set, name))) continue;
    // The number is the row in the table, not the Index of the path. The values are not read back
    // one by one here, so the letter does no harm in parts that keep digits only.
    Put("ARQ", set, name, MetadataText("W" + std::to_string(i)));
  }
  // The path stands at row 1, counted from 0, and no later row may overwrite its part.
  EXPECT_EQ(MetadataShownText(Get("ARQ", {}, "Placer_Appointment_ID.EntityIdentifier")), "W1");
  const std::string text = Model->Text();
  // Without this stop a failed find would pass npos to substr below, which throws.
  ASSERT_NE(text.find(second), std::string::npos) << text;
  // Comparing up to the end of the text also catches anything added after the second segment.
  EXPECT_EQ(text.substr(text.find(second)), second + "\r");
}

TEST_F(GeneratedCatalogues, FailuresChangeNothing) {
  Load(GenSegment("QRD", {{4, "Q1"}, {8, "1^A"}}) + "\r" + GenSegment("ZPP", {{39, "a~b"}}) + "\r");
  // The text is taken once and compared after all the failures, so a partial write by any of them
  // shows.
  const std::string before = Model->Text();
  ExpectAssertion([&] { Put("QRD", {DT::dtHL7All}, "No_Such_Path", MetadataText("x")); },
                  "Invalid datatype for Field: No_Such_Path");
  // Wrong interfaces, nil for a text, and a list of the wrong kind.
  ExpectRaises<EInvalidCast>(
      [&] { Put("QRD", {DT::dtHL7CQ}, "Quantity_Limited_Request", MetadataText("x")); },
      "Interface not supported");
  // An HD object is a valid composite but carries no simple text, so a text path must refuse it.
  ExpectRaises<EInvalidCast>([&] { Put("QRD", {}, "Query_ID", MakeRef<TDefaultHD>()); },
                             "Interface not supported");
  ExpectRaises<EInvalidCast>([&] { Put("QRD", {}, "Query_ID", nullptr); },
                             "Interface not supported");
  ExpectRaises<EInvalidCast>(
      [&] {
        // The Get must succeed for the test to mean anything: ZPP-39 holds a string list, and the
        // Put then refuses it as a list of persons.
        Put("QRD", {DT::dtXCNList}, "Who_Subject_Filter_List",
            Get("ZPP", {DT::dtStringList}, "Configuration_Settings_List"));
      },
      "Interface not supported");
  ExpectRaises<EInvalidCast>(
      [&] { Put("ZPP", {DT::dtStringList}, "Configuration_Settings_List", MetadataText("c")); },
      "Interface not supported");
  EXPECT_EQ(Model->Text(), before);

  // The fields to signal are left as they came.
  TStringList signal;
  // The entry is there beforehand so that both clearing the list and adding to it would be
  // noticed.
  signal.Add("Other_Field");
  Of("QRD").SetFieldValue({}, "Query_ID", MetadataText("Q2"), &signal);
  ASSERT_EQ(signal.Count(), 1);
  EXPECT_EQ(signal[0], "Other_Field");
}

TEST_F(GeneratedCatalogues, MissingSegmentRaisesBeforeTheLookUpAndNoObjectIsQuiet) {
  for (const TGenCatalogue& catalogue : kGenCatalogues) {
    SCOPED_TRACE(catalogue.Name);
    Load("PID|1\r");
    const std::string message = std::string("Segment not present: ") + catalogue.Name;
    // One name is registered in ARQ and SCH, the other nowhere. Both give the same message, so the
    // segment is looked for before the path.
    for (const char* path : {"Appointment_Duration", "No_Such_Path"}) {
      ExpectRaises<EHL7ParameterError>([&] { Get(catalogue.Name, {DT::dtHL7All}, path); }, message);
      ExpectRaises<EHL7ParameterError>(
          [&] { Put(catalogue.Name, {DT::dtHL7All}, path, MetadataText("x")); }, message);
    }
    Load(std::string(catalogue.Name) + "|x\r");
    // Load creates a new model, so the flag has to be set after it. The unknown name then passes
    // without an assertion: reading gives nil and writing does nothing, although the segment is in
    // the text.
    Model->GivesNoObject = true;
    EXPECT_EQ(Get(catalogue.Name, {DT::dtHL7All}, "No_Such_Path"), nullptr);
    Put(catalogue.Name, {DT::dtHL7All}, "No_Such_Path", nullptr);
    EXPECT_EQ(Segment(catalogue.Name), std::string(catalogue.Name) + "|x");
  }
}

// The set picks the catalogues by kind and by name; the kinds of PID, PV1, STF, RXO and OBX come
// with their own catalogues.
TEST(HL7SegmentMetadataSetKinds, EachKindPicksItsCatalogue) {
  // A message without the segments is enough, because picking a catalogue and counting its paths
  // does not read them. The model is declared before the set that points to it and so outlives it.
  TRef<TFakeMetadataModel> model = MakeRef<TFakeMetadataModel>("MSH|^~\\&|APP\r");
  THL7SegmentMetadataSet set(model.get());
  // sNone marks a catalogue that has no kind, and the loop then tries the name only. The mixed
  // spellings show that ForName ignores case.
  struct Case {
    THL7SegmentType kind;
    const char* name;
    int paths;
  } cases[] = {{Kind::sMSH, "MSH", 118}, {Kind::sZDL, "ZDL", 165}, {Kind::sORC, "ORC", 206},
               {Kind::sOBR, "OBR", 77},  {Kind::sQRD, "qrd", 20},  {Kind::sARQ, "Arq", 118},
               {Kind::sSCH, "SCH", 184}, {Kind::sZPP, "zpp", 141}, {Kind::sNone, "rf1", 38},
               {Kind::sPID, "pid", 123}, {Kind::sPV1, "Pv1", 150}, {Kind::sSTF, "STF", 89},
               {Kind::sOBX, "obx", 54},  {Kind::sRXO, "RXO", 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSegmentMetadata* byName = set.ForName(c.name);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->Metadata().Count(), c.paths);
    if (c.kind != Kind::sNone) {
      // The same object is expected, not merely an equal one, so both ways in share one catalogue.
      EXPECT_EQ(set.ForKind(c.kind), byName);
    }
  }
  // Checks the class as well, since a matching number of paths does not prove that it is the RF1
  // catalogue.
  EXPECT_EQ(dynamic_cast<TRF1MetaData*>(set.ForName("RF1")) != nullptr, true);
  for (THL7SegmentType none : {Kind::sNone, Kind::sPIDEx, Kind::sZUA}) {
    EXPECT_EQ(set.ForKind(none), nullptr);
    // A kind without a catalogue gives nil quietly, where a catalogue whose segment is absent
    // would raise an error.
    EXPECT_EQ(set.GetFieldValue(none, {DT::dtHL7All}, "Query_ID"), nullptr);
  }

  // The filter lists the field names of the tags asked for, in the paths' order.
  struct Filter {
    THL7SegmentType kind;
    THL7DataTypes set;
    std::vector<std::string> names;
  } filters[] = {
      {Kind::sZPP,
       {DT::dtHDList},
       {"Default_Clinical_Provider_List", "Default_Pathology_Provider_List",
        "Default_Radiology_Provider_List"}},
      {Kind::sSCH,
       {DT::dtXCNList, DT::dtXADList},
       {"Filler_Contact_Address_List", "Filler_Contact_Person_List"}},
      {Kind::sQRD,
       {DT::dtHL7TS, DT::dtHL7NM},
       {"Quantity_Limited_Request.Quantity", "Deferred_Response_Date_Time", "Query_Date_Time"}},
      {Kind::sARQ,
       {DT::dtHL7HD},
       {"Entered_By_Location.Facility", "Entered_By_Person.AssigningAuthority",
        "Entered_By_Person.AssigningFacility"}},
  };
  for (const Filter& f : filters) {
    SCOPED_TRACE(f.names.front());
    TStringList names;
    set.FilteredMetadata(f.kind, f.set, names);
    std::vector<std::string> got;
    for (int i = 0; i < names.Count(); ++i) got.push_back(names[i]);
    EXPECT_EQ(got, f.names);
  }
  // PV1's eleven HD paths and five provider lists.
  for (const auto& [tags, count] :
       {std::pair{THL7DataTypes{DT::dtHL7HD}, 11}, std::pair{THL7DataTypes{DT::dtXCNList}, 5}}) {
    // A new list for each tag keeps names from the previous round out of the count.
    TStringList names;
    set.FilteredMetadata(Kind::sPV1, tags, names);
    EXPECT_EQ(names.Count(), count);
  }
}

}  // namespace
}  // namespace halyard
