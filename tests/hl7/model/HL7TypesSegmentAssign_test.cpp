// The segment copy routines: the choice between nothing, the whole text and the field path, each
// field's copy form, the routines with rules of their own, the source checks of every class, and
// one walk over every generated segment comparing the field path with the table's forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/HL7ClassesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/model/HL7TypesSegmentAssign.h"
#include "hl7/IDSCGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IZUAGen.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The text of segment `id` with `fields` by field number (not for MSH, FHS or BHS).
std::string Seg(const std::string& id, const std::map<std::int32_t, std::string>& fields) {
  // The map yields its keys in ascending order, so field - last separators lead to the right
  // position: {{2, "ST"}, {5, "v1"}} for OBX gives OBX||ST|||v1. In a header segment the first
  // separator is itself field 1, which would shift the numbers by one.
  std::string text = id;
  std::int32_t last = 0;
  for (const auto& [field, value] : fields) {
    text += std::string(field - last, '|') + value;
    last = field;
  }
  return text;
}

// Segment 1 of a message of a plain header and `segment`.
TRef<IInterface> SegmentOf(const TRef<THL7_Message>& message) {
  return LibrarySegment<IInterface>(message, message->GetSegmentName(1), 1);
}

std::string TextOf(const TRef<THL7_Message>& message) {
  return LibrarySegmentText(message, 1);
}

// Copies the segment of `source` into the segment of `dest` with the destination class's
// HL7Assign and returns the destination's text.
std::string Assigned(const std::string& source, const std::string& dest, bool customWrite,
                     THL7Version version = THL7Version::hl7v2_3_1) {
  auto from = MessageWithSegments(source);
  auto to = MessageWithSegments(dest);
  // The class of the destination segment decides which routine runs, and the source may be of
  // another kind. Both messages are made anew for the call, so cases cannot influence each other.
  Supports<IHL7Assign>(SegmentOf(to))->HL7Assign(SegmentOf(from), customWrite, version);
  return TextOf(to);
}

// An error segment that is not a segment object: the copy of the segment text cannot apply.
class TForeignERR : public TebInterfacedObject, public virtual IERR {
 public:
  // Takes shared ownership of the real segment and passes the calls on, so a copy into the wrapper
  // can be checked in the text of the wrapped segment's message.
  explicit TForeignERR(TRef<IERR> inner) : FInner(std::move(inner)) {}
  TRef<IHL7CM_ERR1> GetError_Code(std::int32_t index) override {
    return FInner->GetError_Code(index);
  }
  void SetError_Code(std::int32_t index, const TRef<IHL7CM_ERR1>& value) override {
    FInner->SetError_Code(index, value);
  }
  std::int32_t GetError_Code_Count() override { return FInner->GetError_Code_Count(); }
  void AddError_Code(const TRef<IHL7CM_ERR1>& value) override { FInner->AddError_Code(value); }

 private:
  TRef<IERR> FInner;
};

// An observation that serves IOBX alone (no editor fields, no identifier suffix).
class TForeignOBX : public TebInterfacedObject, public virtual IOBX {
 public:
  // The wrapped segment may well have editor fields, but an interface query on the wrapper does
  // not reach it; that is what makes the cast in AssignOBX fail. A new pure virtual method in IOBX
  // needs a forwarder here, or the class becomes abstract and no longer builds.
  explicit TForeignOBX(TRef<IOBX> inner) : FInner(std::move(inner)) {}
  std::string GetSet_ID() override { return FInner->GetSet_ID(); }
  void SetSet_ID(const std::string& value) override { FInner->SetSet_ID(value); }
  std::string GetValue_Type() override { return FInner->GetValue_Type(); }
  void SetValue_Type(const std::string& value) override { FInner->SetValue_Type(value); }
  std::string GetImmutable_Value_Type() override { return FInner->GetImmutable_Value_Type(); }
  TRef<IHL7CE> GetObservation_Identifier() override { return FInner->GetObservation_Identifier(); }
  void SetObservation_Identifier(const TRef<IHL7CE>& value) override {
    FInner->SetObservation_Identifier(value);
  }
  std::string GetObservation_SubID() override { return FInner->GetObservation_SubID(); }
  void SetObservation_SubID(const std::string& value) override {
    FInner->SetObservation_SubID(value);
  }
  TRef<IInterface> GetObservation_Value(std::int32_t index) override {
    return FInner->GetObservation_Value(index);
  }
  void SetObservation_Value(std::int32_t index, const TRef<IInterface>& value) override {
    FInner->SetObservation_Value(index, value);
  }
  std::int32_t GetObservation_Value_Count() override {
    return FInner->GetObservation_Value_Count();
  }
  void AddObsvervation_Value(const TRef<IInterface>& value) override {
    FInner->AddObsvervation_Value(value);
  }
  TRef<IHL7CE> GetUnits() override { return FInner->GetUnits(); }
  void SetUnits(const TRef<IHL7CE>& value) override { FInner->SetUnits(value); }
  std::string GetReferences_Range() override { return FInner->GetReferences_Range(); }
  void SetReferences_Range(const std::string& value) override {
    FInner->SetReferences_Range(value);
  }
  std::string GetAbnormal_Flags(std::int32_t index) override {
    return FInner->GetAbnormal_Flags(index);
  }
  void SetAbnormal_Flags(std::int32_t index, const std::string& value) override {
    FInner->SetAbnormal_Flags(index, value);
  }
  std::int32_t GetAbnormal_Flags_Count() override { return FInner->GetAbnormal_Flags_Count(); }
  void AddAbnormal_Flags(const std::string& value) override { FInner->AddAbnormal_Flags(value); }
  std::string GetProbability() override { return FInner->GetProbability(); }
  void SetProbability(const std::string& value) override { FInner->SetProbability(value); }
  std::string GetNature_Of_Abnormal_Test(std::int32_t index) override {
    return FInner->GetNature_Of_Abnormal_Test(index);
  }
  void SetNature_Of_Abnormal_Test(std::int32_t index, const std::string& value) override {
    FInner->SetNature_Of_Abnormal_Test(index, value);
  }
  std::int32_t GetNature_Of_Abnormal_Test_Count() override {
    return FInner->GetNature_Of_Abnormal_Test_Count();
  }
  void AddNature_Of_Abnormal_Test(const std::string& value) override {
    FInner->AddNature_Of_Abnormal_Test(value);
  }
  std::string GetObserv_Results_Status() override { return FInner->GetObserv_Results_Status(); }
  void SetObserv_Results_Status(const std::string& value) override {
    FInner->SetObserv_Results_Status(value);
  }
  std::string GetDate_Last_Obs_Normal_Values() override {
    return FInner->GetDate_Last_Obs_Normal_Values();
  }
  void SetDate_Last_Obs_Normal_Values(const std::string& value) override {
    FInner->SetDate_Last_Obs_Normal_Values(value);
  }
  std::string GetUser_Defined_Access_Checks() override {
    return FInner->GetUser_Defined_Access_Checks();
  }
  void SetUser_Defined_Access_Checks(const std::string& value) override {
    FInner->SetUser_Defined_Access_Checks(value);
  }
  std::string GetDate_Of_Observation() override { return FInner->GetDate_Of_Observation(); }
  void SetDate_Of_Observation(const std::string& value) override {
    FInner->SetDate_Of_Observation(value);
  }
  TRef<IHL7CE> GetProducers_ID() override { return FInner->GetProducers_ID(); }
  void SetProducers_ID(const TRef<IHL7CE>& value) override { FInner->SetProducers_ID(value); }
  TRef<IHL7XCN> GetResponsible_Observer() override { return FInner->GetResponsible_Observer(); }
  void SetResponsible_Observer(const TRef<IHL7XCN>& value) override {
    FInner->SetResponsible_Observer(value);
  }
  TRef<IHL7CE> GetObservation_Method(std::int32_t index) override {
    return FInner->GetObservation_Method(index);
  }
  void SetObservation_Method(std::int32_t index, const TRef<IHL7CE>& value) override {
    FInner->SetObservation_Method(index, value);
  }
  std::int32_t GetObservation_Method_Count() override {
    return FInner->GetObservation_Method_Count();
  }
  void AddObservation_Method(const TRef<IHL7CE>& value) override {
    FInner->AddObservation_Method(value);
  }
  TRef<IHL7EI> GetEquipment_Instance_Identifier(std::int32_t index) override {
    return FInner->GetEquipment_Instance_Identifier(index);
  }
  void SetEquipment_Instance_Identifier(std::int32_t index, const TRef<IHL7EI>& value) override {
    FInner->SetEquipment_Instance_Identifier(index, value);
  }
  std::int32_t Equipment_Instance_Identifier_Count() override {
    return FInner->Equipment_Instance_Identifier_Count();
  }
  std::string GetDate_Time_of_Analysis() override { return FInner->GetDate_Time_of_Analysis(); }
  void SetDate_Time_of_Analysis(const std::string& value) override {
    FInner->SetDate_Time_of_Analysis(value);
  }
  std::string ValueAsString() override { return FInner->ValueAsString(); }

 private:
  TRef<IOBX> FInner;
};

// ---------------------------------------------------------------------------------------------
// Choosing the path

TEST(HL7SegmentAssignTest, PathChoiceBetweenNothingTextAndFields) {
  // PID-4 shows the path: the text keeps it, the field path folds it into PID-3.
  const std::string source = "PID|1||A1~A2|B1|Smith^John||19800101|\\T\\";
  const std::string dest = "PID|2||X1|Y1|Jones~Brown";
  // The text path keeps B1 in PID-4 and drops the destination's second name, Brown, since nothing
  // of the old segment remains.
  EXPECT_EQ(Assigned(source, dest, false), source) << "two segment objects: the whole text";
  // On the field path B1 becomes the third repeat of PID-3 and PID-4 ends empty. The sequence \T\,
  // HL7's escape for &, must come out unchanged on both paths.
  EXPECT_EQ(Assigned(source, dest, true), "PID|1||A1~A2~B1||Smith^John||19800101|\\T\\")
      << "customWrite: field by field";
  EXPECT_EQ(Assigned("PID", dest, false), "PID|")
      << "a source without fields empties the segment; its name is not taken for a field";

  auto message = MessageWithSegments(dest);
  TRef<IPID> pid = Supports<IPID>(SegmentOf(message));
  // A second reference to the same segment, got by a fresh lookup. A copy that emptied the
  // destination before reading the source would lose the data here, so the text must survive this
  // call as well as a copy from pid itself.
  TRef<IPID> sameSegment = Supports<IPID>(SegmentOf(message));
  for (bool customWrite : {false, true}) {
    SCOPED_TRACE(customWrite);
    AssignPID(pid, pid, customWrite);
    AssignPID(sameSegment, pid, customWrite);
    // A null source or destination makes AssignPID do nothing, so the old text stays. AssignZUA
    // treats a null source differently and empties the segment.
    AssignPID(nullptr, pid, customWrite);
    AssignPID(pid, nullptr, customWrite);
    EXPECT_EQ(TextOf(message), dest);
  }
}

TEST(HL7SegmentAssignTest, AnEmptySourceFieldEmptiesTheDestinationsOnTheFieldPath) {
  struct Case {
    std::string source;
    std::string dest;
    std::string expected;
  };
  // Fields missing in the source are copied as empty, so PID-7, PID-8 and PID-15 go, and the
  // separators after the last filled field go with them: the result is PID|1 without trailing
  // bars. The OBX case loses its set ID 3, OBX-6 and OBX-11 and keeps ST.
  const Case cases[] = {
      {"PID|1", Seg("PID", {{1, "2"}, {7, "19700101"}, {8, "M"}, {15, "EN^English"}}), "PID|1"},
      {"NK1|1", Seg("NK1", {{1, "2"}, {3, "SPO^Spouse"}, {15, "F"}}), "NK1|1"},
      {Seg("OBX", {{2, "ST"}}), Seg("OBX", {{1, "3"}, {2, "ST"}, {6, "mg"}, {11, "F"}}), "OBX||ST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest);
    EXPECT_EQ(Assigned(c.source, c.dest, true), c.expected);
  }
}

TEST(HL7SegmentAssignTest, AnObjectThatIsNoSegmentTakesTheFieldPath) {
  auto from = MessageWithSegments("ERR|S1^1~S2^2");
  auto to = MessageWithSegments("ERR|D1~D2~D3");
  auto foreign = MakeRef<TForeignERR>(Supports<IERR>(SegmentOf(from)));
  // customWrite is false, which between two segment objects would copy the text. The wrapper has
  // none to give, so the fields are copied, and D3 gives this away: the text path would have
  // dropped it.
  AssignERR(foreign, Supports<IERR>(SegmentOf(to)), false);
  EXPECT_EQ(TextOf(to), "ERR|S1^1~S2^2~D3");

  auto back = MessageWithSegments("ERR|E1");
  // Now the destination is the wrapper. It starts with one repeat, E1, so S2^2 also shows that the
  // routine adds the repeats the destination lacks.
  AssignERR(Supports<IERR>(SegmentOf(from)), MakeRef<TForeignERR>(Supports<IERR>(SegmentOf(back))),
            false);
  EXPECT_EQ(TextOf(back), "ERR|S1^1~S2^2");
}

// ---------------------------------------------------------------------------------------------
// Copy forms

TEST(HL7SegmentAssignTest, PIDFoldsAlternateIDsAndLeavesExactlyTheSourcesRepeats) {
  struct Case {
    std::string source;
    std::string dest;
    std::string expected;
  };
  // Surplus repeats must go: X1 to X4 are four, the result has three, I1 and I2 from PID-3 and A1
  // from PID-4, and Y1~Y2 vanish from PID-4. A copy that merely overwrote by index would leave X4
  // behind.
  const Case cases[] = {
      // Two identifiers in PID-3 and one in PID-4 give three in PID-3, in order.
      {"PID|||I1~I2|A1", "PID|||X1~X2~X3~X4|Y1~Y2", "PID|||I1~I2~A1"},
      // Four names in, one name out.
      {"PID|||||One", "PID|||||N1~N2~N3~N4", "PID|||||One"},
      // Each list ends as the source's, none when the source has none.
      {Seg("PID", {{21, "M1~M2"}}), Seg("PID", {{21, "Z1~Z2~Z3"}}), Seg("PID", {{21, "M1~M2"}})},
      {"PID|1",
       Seg("PID", {{1, "2"},
                   {9, "A"},
                   {10, "R1~R2"},
                   {11, "S^^C"},
                   {13, "H1~H2"},
                   {14, "B1"},
                   {21, "Z1~Z2"},
                   {22, "E1"},
                   {26, "C1~C2"},
                   {32, "AL~US"}}),
       "PID|1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Assigned(c.source, c.dest, true), c.expected);
  }
}

TEST(HL7SegmentAssignTest, EachRepeatKeepsFurtherRepeatsWhereAListEndsAsTheSource) {
  struct Case {
    std::string source;
    std::string dest;
    std::string expected;
  };
  // Two rules live side by side, even within one segment. Repeat by repeat, s1 replaces d1 and
  // d2~d3 stay; as a list, the destination ends with the source's repeats. In PD1, field 4 turns
  // Q1~Q2 into P1 while field 14 turns V1~V2 into W1~V2.
  const Case cases[] = {
      {"ERR|S1~S2", "ERR|D1~D2~D3", "ERR|S1~S2~D3"},
      // PV1-7 attending doctors, one by one.
      {"PV1|||||||s1", "PV1|||||||d1~d2~d3", "PV1|||||||s1~d2~d3"},
      // NK1-2 names as a list: an empty source leaves none.
      {"NK1|1", "NK1|1|N1~N2", "NK1|1"},
      {"NK1|1|S1", "NK1|1|N1~N2", "NK1|1|S1"},
      // IN3-20 and CTD-7 repeat by repeat.
      {Seg("IN3", {{20, "s1"}}), Seg("IN3", {{20, "d1~d2"}}), Seg("IN3", {{20, "s1~d2"}})},
      {Seg("CTD", {{7, "s1"}}), Seg("CTD", {{7, "d1~d2~d3"}}), Seg("CTD", {{7, "s1~d2~d3"}})},
      // PD1-4 as a list, PD1-14 one by one.
      {Seg("PD1", {{4, "P1"}, {14, "W1"}}), Seg("PD1", {{4, "Q1~Q2"}, {14, "V1~V2"}}),
       Seg("PD1", {{4, "P1"}, {14, "W1~V2"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Assigned(c.source, c.dest, true), c.expected);
  }
}

TEST(HL7SegmentAssignTest, FieldsLeftAloneOnTheFieldPathTravelWithTheText) {
  struct Case {
    std::string source;
    std::string dest;
    std::string fieldPath;
  };
  // Filled values on both sides tell the outcomes apart: S25 in ORC-25 would mean that the field
  // was copied, an empty field that it was cleared, and D25 that it was left alone, which is what
  // is expected.
  const Case cases[] = {
      // PV2-27 to PV2-37 stay; PV2-1 and PV2-38 are copied.
      {Seg("PV2", {{1, "S1"}, {27, "S27"}, {37, "S37"}, {38, "S38"}}),
       Seg("PV2", {{27, "D27"}, {37, "D37"}}),
       Seg("PV2", {{1, "S1"}, {27, "D27"}, {37, "D37"}, {38, "S38"}})},
      // ORC-25, ORC-50 and ORC-51 stay.
      {Seg("ORC", {{1, "NW"}, {25, "S25"}, {50, "-1"}, {51, "S51"}}),
       Seg("ORC", {{1, "XO"}, {25, "D25"}, {50, "0"}, {51, "D51"}}),
       Seg("ORC", {{1, "NW"}, {25, "D25"}, {50, "0"}, {51, "D51"}})},
      // OBR-44 is copied, OBR-50 stays.
      {Seg("OBR", {{1, "1"}, {44, "P44"}, {50, "-1"}}), Seg("OBR", {{1, "2"}, {50, "0"}}),
       Seg("OBR", {{1, "1"}, {44, "P44"}, {50, "0"}})},
      // RXO-24 stays.
      {Seg("RXO", {{1, "G1"}, {24, "S24"}}), Seg("RXO", {{24, "D24"}}),
       Seg("RXO", {{1, "G1"}, {24, "D24"}})},
      // ZUS-8, the legacy user level, stays.
      {Seg("ZUS", {{1, "K1"}, {8, "S8"}, {13, "N"}}), Seg("ZUS", {{8, "D8"}}),
       Seg("ZUS", {{1, "K1"}, {8, "D8"}, {13, "N"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Assigned(c.source, c.dest, true), c.fieldPath);
    // The whole text replaces the segment, so here the fields the routine skips arrive as well.
    // What becomes of these fields therefore depends on customWrite.
    EXPECT_EQ(Assigned(c.source, c.dest, false), c.source);
  }
}

// ---------------------------------------------------------------------------------------------
// OBX

TEST(HL7SegmentAssignTest, OBXCopiesTheFirstValueAndTheEditorOnlyWhenTheSourceNamesOne) {
  // The fourteen editor fields are OBX-20 to OBX-33. Fields 21 and 22 have two repeats here and
  // one in the other set, so a list that is overwritten but not shortened would be caught.
  const std::map<std::int32_t, std::string> editor = {
      {20, "Spin"}, {21, "NM~ST"}, {22, "a^A~b^B"}, {23, "mg"}, {24, "s1"}, {25, "2"},  {26, "d1"},
      {27, "d2"},   {28, "c1"},    {29, "7"},       {30, "o1"}, {31, "3"},  {32, "me"}, {33, "1"}};
  const std::map<std::int32_t, std::string> other = {
      {20, "Dial"}, {21, "TX"}, {22, "z^Z"}, {23, "kg"}, {24, "s9"}, {25, "0"},   {26, "e1"},
      {27, "e2"},   {28, "c9"}, {29, "8"},   {30, "o9"}, {31, "4"},  {32, "you"}, {33, "0"}};
  // The first map is taken as a copy, so the maps above stay as they are. insert does not replace
  // an existing key, which makes no difference here because the base fields lie below 20 and the
  // editor fields start there.
  auto with = [](std::map<std::int32_t, std::string> fields,
                 const std::map<std::int32_t, std::string>& more) {
    fields.insert(more.begin(), more.end());
    return Seg("OBX", fields);
  };
  struct Case {
    std::string source;
    std::string dest;
    std::string expected;
  };
  // OBX-20 is the switch. The third case fills OBX-21 with NM but not OBX-20, so the destination
  // keeps its editor fields, NM~ST in field 21 included. For OBX-5 just the first value is
  // written: v1~v2~v3 arrives as v1, and w1~w2 becomes v1~w2.
  const Case cases[] = {
      {Seg("OBX", {{1, "1"}, {2, "ST"}, {3, "C^Code"}, {5, "v1~v2~v3"}}),
       Seg("OBX", {{1, "2"}, {2, "ST"}}),
       Seg("OBX", {{1, "1"}, {2, "ST"}, {3, "C^Code"}, {5, "v1"}})},
      // Further values of the destination are neither replaced nor removed.
      {Seg("OBX", {{2, "ST"}, {5, "v1"}}), Seg("OBX", {{2, "ST"}, {5, "w1~w2"}}),
       Seg("OBX", {{2, "ST"}, {5, "v1~w2"}})},
      // No editor class in the source: the destination keeps its fourteen editor fields.
      {Seg("OBX", {{1, "1"}, {2, "ST"}, {21, "NM"}}), with({{1, "2"}, {2, "ST"}}, editor),
       with({{1, "1"}, {2, "ST"}}, editor)},
      // An editor class replaces all fourteen, lists included.
      {with({{1, "1"}, {2, "ST"}}, other), with({{1, "2"}, {2, "ST"}}, editor),
       with({{1, "1"}, {2, "ST"}}, other)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Assigned(c.source, c.dest, true), c.expected);
  }
}

TEST(HL7SegmentAssignTest, OBXFromAnObservationWithoutItsEditorFieldsFailsTheCast) {
  // OBX-20 is filled in the wrapped segment, but the wrapper cannot show it. The missing interface
  // raises EInvalidCast; it is not taken as an observation without an editor.
  auto from = MessageWithSegments(Seg("OBX", {{1, "1"}, {2, "ST"}, {20, "Spin"}}));
  auto to = MessageWithSegments("OBX|2|ST");
  auto foreign = MakeRef<TForeignOBX>(Supports<IOBX>(SegmentOf(from)));
  ExpectRaises<EInvalidCast>([&] { AssignOBX(foreign, Supports<IOBX>(SegmentOf(to)), true); },
                             "Interface not supported");
  // The same holds for the destination, although the source is a complete segment: with Spin to be
  // copied, both sides need the editor interface.
  ExpectRaises<EInvalidCast>(
      [&] {
        AssignOBX(Supports<IOBX>(SegmentOf(from)),
                  MakeRef<TForeignOBX>(Supports<IOBX>(SegmentOf(to))), true);
      },
      "Interface not supported");
}

// ---------------------------------------------------------------------------------------------
// Versions and routines of their own

TEST(HL7SegmentAssignTest, MSHBefore23KeepsOnlyTheNamespaceIDs) {
  // MSH-3 to MSH-6, MSH-24 and MSH-25 are the six designators.
  const std::string gap(18, '|');
  // MSH-1 is the separator itself and MSH-2 the ^~\& after it, so SA is MSH-3. A designator has a
  // namespace ID, a universal ID and the type of that ID, as in SA^1.2^ISO. The gap leads from
  // MSH-6 to MSH-24.
  const std::string source =
      "MSH|^~\\&|SA^1.2^ISO|SF^3.4^DNS|RA^5^L|RF^6^L" + gap + "SN^7^L|RN^8^L";
  auto run = [&](THL7Version version) {
    return Assigned(source, "MSH|^~\\&|X^9^L", true, version);
  };
  // For 2.2, SA^1.2^ISO shrinks to SA. The destination's X^9^L must not shine through: SA^9^L
  // would mean that the universal ID was skipped and not emptied.
  EXPECT_EQ(run(THL7Version::hl7v2_2), "MSH|^~\\&|SA|SF|RA|RF" + gap + "SN|RN");
  EXPECT_EQ(run(THL7Version::hl7v2_1), run(THL7Version::hl7v2_2));
  // An unknown version is handled like 2.3 and 2.3.1 and gets the full designators.
  for (THL7Version version :
       {THL7Version::hl7v2_3, THL7Version::hl7v2_3_1, THL7Version::hl7v_unknown}) {
    SCOPED_TRACE(static_cast<int>(version));
    EXPECT_EQ(run(version), source);
  }
}

class HL7SegmentAssignZUATest : public THL7RegistrarTest {};

TEST_F(HL7SegmentAssignZUATest, NullSourceEmptiesEveryFieldAndTheCopyNeverTakesTheText) {
  // Fills fields 1 to 23 without a gap, several of them with two repeats, so that a field or
  // repeat the reset misses stays visible in the text.
  const std::string filled =
      "ZUA|L|P1~P2|PGP|TOK|SRV|20200101|20210101|App|Sty|GPG|PKI|LP|a@b~c@d|E1~E2|h^1~h^2|INI|"
      "f1~f2|d1~d2|H1~H2|Z20|5|R1~R2|Z23";
  auto message = MessageWithSegments(filled);
  TRef<IZUA> zua = Supports<IZUA>(SegmentOf(message));
  // Called directly, the routine takes a null source as an order to empty the segment. The class's
  // HL7Assign refuses null with an exception, as the table further down shows, so the two entry
  // points are not interchangeable.
  AssignZUA(nullptr, zua);
  EXPECT_EQ(TextOf(message), Seg("ZUA", {{20, "Z20"}, {23, "Z23"}}))
      << "fields 20 and 23 are not the ZUA's";

  // Between two segment objects, customWrite or not, field by field: field 20 stays.
  for (bool customWrite : {false, true}) {
    SCOPED_TRACE(customWrite);
    // Field 20 shows the path: the text would bring s20, but d20 stays although customWrite is
    // false in the first round.
    EXPECT_EQ(Assigned(Seg("ZUA", {{1, "S"}, {20, "s20"}, {21, "9"}}),
                       Seg("ZUA", {{1, "D"}, {20, "d20"}}), customWrite),
              Seg("ZUA", {{1, "S"}, {20, "d20"}, {21, "9"}}));
  }
  AssignZUA(nullptr, nullptr);
}

TEST(HL7SegmentAssignTest, DSCIsAlwaysCopiedFieldByFieldAndNotFromNothing) {
  auto message = MessageWithSegments("DSC|P1|F|extra");
  TRef<IDSC> dsc = Supports<IDSC>(SegmentOf(message));
  AssignDSC(nullptr, dsc);
  EXPECT_EQ(TextOf(message), "DSC|P1|F|extra");
  EXPECT_EQ(Assigned("DSC|P2|I", "DSC|P1|F|extra", false), "DSC|P2|I|extra");
}

TEST(HL7SegmentAssignTest, TextOnlyRoutinesChangeNothingOnTheFieldPath) {
  struct Case {
    const char* source;
    const char* dest;
  };
  // The destinations hold values that differ from the sources, so an unchanged text proves that
  // the field path writes nothing, neither a copied field nor an emptied one.
  const Case cases[] = {{"ADD|more", "ADD|old"},
                        {"EQL|T|F|N^Q|select", "EQL|t"},
                        {"VTQ|T|F|N|V|c^=^1", "VTQ|t"},
                        {"SPR|T|F|P|i^1", "SPR|t"},
                        {"BLG|20200101^1|CH|A1", "BLG|x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // No exception reports that nothing was copied; a caller that wants the data of these segments
    // has to pass customWrite false.
    EXPECT_EQ(Assigned(c.source, c.dest, true), c.dest);
    EXPECT_EQ(Assigned(c.source, c.dest, false), c.source);
  }
}

// ---------------------------------------------------------------------------------------------
// Every class: the source check and a copy onto itself

class HL7SegmentAssignClassesTest : public THL7RegistrarTest {};

// Takes each class through a copy onto itself, a source of the wrong kind and a null source, all
// on one message. Its text is compared after the self-copies and again at the end, so a routine
// that clears before it checks its source is caught.
TEST_F(HL7SegmentAssignClassesTest, EveryClassChecksItsSourceAndLeavesItselfAlone) {
  struct Case {
    const char* segment;
    const char* wrongSource;  // exact message for a source of another kind
    bool nullRaises;
  };
  // The wording does not tell how null is treated: MSH and NTE both say "Source should support",
  // but null raises just for NTE. The expected text of a class has to change together with the
  // message its routine raises.
  const Case cases[] = {
      {"MSH", "Source should support IMSH", false}, {"MSA", "No IMSA interface", false},
      {"ERR", "No IERR interface", false},          {"QAK", "No IQAK interface", false},
      {"EVN", "No IEVN interface", false},          {"FHS", "No IFHS interface", false},
      {"BHS", "No IBHS interface", false},          {"BTS", "No IBTS interface", false},
      {"FTS", "No IFTS interface", false},          {"NTE", "Source should support INTE", true},
      {"ADD", "No IADD interface", false},          {"DSC", "Source should support IDSC", true},
      {"PID", "No IPID interface", false},          {"PD1", "Source should support IPD1", true},
      {"PV1", "No IPV1 interface", false},          {"PV2", "No IPV2 interface", false},
      {"NK1", "Source should support INK1", false}, {"AL1", "Source should support IAL1", false},
      {"DG1", "Source should support IDG1", false}, {"FT1", "Source should support IFT1", false},
      {"BLG", "No IBLG interface", false},          {"IN1", "Source should support IIN1", true},
      {"IN2", "Source should support IIN2", true},  {"IN3", "Source should support IIN3", true},
      {"CTD", "Source should support ICTD", true},  {"CTI", "Source should support ICTI", true},
      {"ORC", "Source should support IORC", false}, {"OBR", "No IOBR interface", false},
      {"OBX", "No IOBX interface", false},          {"RXO", "Source should support IRXO", false},
      {"RXR", "Source should support IRXR", false}, {"RXC", "Source should support IRXC", false},
      {"QRD", "Source should support IQRD", true},  {"QRF", "No IQRF interface", false},
      {"URD", "No IURD interface", false},          {"EQL", "No IEQL interface", false},
      {"ERQ", "No IERQ interface", false},          {"SPR", "No ISPR interface", false},
      {"VTQ", "No IVTQ interface", false},          {"RDF", "No IRDF interface", false},
      {"MFI", "No IMFI interface", false},          {"MFE", "No IMFE interface", false},
      {"MFA", "No IMFA interface", false},          {"RF1", "Source should support IRF1", true},
      {"PRD", "Source should support IPRD", true},  {"ZUA", "Source should support IZUA", true},
      {"ZUS", "Source should support IZUS", true},  {"RDT", "No IRDT interface", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    const std::string segment = c.segment;
    const bool header = segment == "MSH" || segment == "FHS" || segment == "BHS";
    // Repeats and components in the first fields, so an emptied list would show.
    const std::string text = segment + (header ? "|^~\\&" : "") + "|a~b|c^d~e|f~g|h";
    auto message = MessageWithSegments(text);
    TRef<IInterface> self = SegmentOf(message);
    TRef<IHL7Assign> assign = Supports<IHL7Assign>(self);
    ASSERT_TRUE(assign);
    for (bool customWrite : {false, true}) {
      assign->HL7Assign(self, customWrite, THL7Version::hl7v2_3_1);
      assign->HL7Assign(SegmentOf(message), customWrite, THL7Version::hl7v2_3_1);
    }
    EXPECT_EQ(TextOf(message), text) << "a copy onto itself changes nothing";

    // TDefaultHD is a data type and supports none of the segment interfaces, so the same kind of
    // object serves as the wrong source for all classes.
    ExpectRaisesClass(
        [&] { assign->HL7Assign(MakeRef<TDefaultHD>(), true, THL7Version::hl7v2_3_1); },
        "Exception", c.wrongSource);
    if (c.nullRaises) {
      ExpectRaisesClass([&] { assign->HL7Assign(nullptr, true, THL7Version::hl7v2_3_1); },
                        "Exception", c.wrongSource);
    } else {
      // Here null must pass without an exception, and the text check below makes sure that it did
      // not empty the segment either.
      assign->HL7Assign(nullptr, true, THL7Version::hl7v2_3_1);
    }
    EXPECT_EQ(TextOf(message), text) << "a refused source leaves the segment as it was";
  }
}

TEST(HL7SegmentAssignTest, SegmentsWithoutARoutineCopyTheirTextOrNothing) {
  // MRG, NPU and DB1 copy the text of a segment of their own name; URS and DSP copy nothing.
  struct Case {
    const char* source;
    const char* dest;
    const char* expected;
  };
  // A segment of another name is ignored without an exception: PID|1 leaves MRG|X. A source with
  // the right name but no fields does count as text and empties the destination to MRG|.
  const Case cases[] = {{"MRG|A1~A2|B", "MRG|X", "MRG|A1~A2|B"}, {"NPU|B1|S", "NPU|X", "NPU|B1|S"},
                        {"DB1|1|PT|ID", "DB1|X", "DB1|1|PT|ID"}, {"URS|W", "URS|X", "URS|X"},
                        {"DSP|1||text", "DSP|X", "DSP|X"},       {"PID|1", "MRG|X", "MRG|X"},
                        {"MRG", "MRG|X", "MRG|"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (bool customWrite : {false, true})
      EXPECT_EQ(Assigned(c.source, c.dest, customWrite), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Every generated segment: the field path against the table's copy forms

class HL7SegmentAssignPropertyTest : public THL7RegistrarTest {};

// The leading dot limits the match to a component at the end of a path, as in
// Patient_Name.NameRepresentationCode; a field of the same name without a dot is still compared.
bool LeftByTheDataTypeCopy(const std::string& property) {
  for (const char* part : {".NameRepresentationCode", ".ClientCertificate", ".TrustSystemCAs",
                           ".UseSystemClientCertificates"})
    if (property.ends_with(part)) return true;
  return false;
}

// Fills every text property of a segment (indexed ones at repeats 1 and 2), copies it field by
// field into an empty segment and from there by text into a third. A property the table copies
// reads in the third as in the source (only repeat 1 for "first"); one it skips reads empty.
// Components that the data-type copy routines leave by design are not compared.
TEST_F(HL7SegmentAssignPropertyTest, TheFieldPathCopiesWhatTheTableSaysAndNothingElse) {
  RegisterHL7();
  // The field a place belongs to ("Patient_Name" of "Patient_Name.GivenName").
  auto fieldOf = [](const THL7PropertyPlace& place) {
    const std::string property = place.Property;
    return property.substr(0, property.find('.'));
  };
  std::vector<std::string> segments;  // those with a copy routine
  // A null form means that the table gives no copy form for the field. Duplicates are checked
  // against the last name alone, so the places of a segment must stand together in the table;
  // otherwise the segment would be listed and tested again.
  for (const THL7PropertyPlace& place : HL7ClassesPropertyPlaces())
    if (HL7ClassesCopyForm(place.Segment, fieldOf(place)) != nullptr &&
        (segments.empty() || segments.back() != place.Segment))
      segments.push_back(place.Segment);
  // Guards against passing on an empty table: with no segments the loop below would check nothing.
  EXPECT_GE(segments.size(), 45u);
  std::int32_t checked = 0;
  for (const std::string& segment : segments) {
    SCOPED_TRACE(segment);
    const bool header = segment == "MSH" || segment == "FHS" || segment == "BHS";
    const std::string empty = segment + (header ? "|^~\\&|" : "");
    auto source = MessageWithSegments(empty);
    auto middle = MessageWithSegments(empty);
    auto last = MessageWithSegments(empty);
    TRef<IInterface> from = SegmentOf(source);
    // Each property and repeat gets a value of its own, v1, v2 and so on, so two fields swapped by
    // a copy routine do not pass as equal.
    std::int32_t serial = 0;
    for (const THL7PropertyPlace& place : HL7ClassesPropertyPlaces()) {
      if (place.Segment != segment) continue;
      // Indexed properties are filled at 0 and 1, others at 0 alone. Two repeats are needed to
      // tell "first" from a form that copies the whole list.
      for (std::int32_t index = 0; index <= (place.Indexed ? 1 : 0); ++index)
        place.Set(*from, index, "v" + std::to_string(++serial));
    }
    Supports<IHL7Assign>(SegmentOf(middle))->HL7Assign(from, true, THL7Version::hl7v2_3_1);
    // The second copy goes by text, so what is read from the last segment must have been written
    // into the middle one's text; a value merely held by an object would be lost here.
    Supports<IHL7Assign>(SegmentOf(last))
        ->HL7Assign(SegmentOf(middle), false, THL7Version::hl7v2_3_1);
    TRef<IInterface> to = SegmentOf(last);
    for (const THL7PropertyPlace& place : HL7ClassesPropertyPlaces()) {
      if (place.Segment != segment || LeftByTheDataTypeCopy(place.Property)) continue;
      // A std::string may not be built from a null pointer, so the table needs a form for each
      // compared field of a segment listed above, with "skip" for those that are not copied.
      const std::string form = HL7ClassesCopyForm(segment, fieldOf(place));
      SCOPED_TRACE(std::string(place.Property) + " " + form);
      for (std::int32_t index = 0; index <= (place.Indexed ? 1 : 0); ++index) {
        // For "first", repeat 1 is compared and repeat 2 must read empty; for "skip" both must. So
        // the test also fails when a routine copies more than the table says.
        const bool copied = form != "skip" && !(form == "first" && index > 0);
        // Compares with what the source returns and not with the v number, so a setter that
        // changes the text on its way in does not count as a copy error.
        EXPECT_EQ(place.Get(*to, index), copied ? place.Get(*from, index) : std::string())
            << "repeat " << index + 1;
        ++checked;
      }
    }
  }
  // The count goes up per repeat; the floor of 1000 catches a table or a filter that leaves too
  // little to compare.
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace halyard
