// Questions about segments: the DVA card among a patient's identifiers and the practice's own
// patient ID, which is read without changing the received PID.
#include "hl7/util/HL7UtilSegments.h"

#include <gtest/gtest.h>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

// Puts questions to HL7 segments that are built from pipe-delimited text and stand alone, outside
// any message. The fixture runs the fake registrar's set-up before registering the HL7 classes,
// and its builders put the segment name in front of the given text and hand back the typed
// interface. The tests walk tables of field text and expected answers, parsing a fresh segment for
// each row. Where a question must not alter its segment, the text is taken before the call and
// compared with the text afterwards.
class HL7UtilSegmentsTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }

  // A PID standing alone, holding `text` after its name.
  static TRef<IPID> Patient(const std::string& text) {
    // The caller's text starts at field 1, so Patient("1||W1^^^AUSDVA^DVW") becomes
    // "PID|1||W1^^^AUSDVA^DVW" and W1 lands in PID-3, the identifier list.
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("PID");
    Supports<IHL7Segment>(segment)->SetSegmentString("PID|" + text);
    return Supports<IPID>(segment);
  }
  static std::string Text(const TRef<IInterface>& segment) {
    return Supports<IHL7Segment>(segment)->GetSegmentString();
  }
  // An OBR standing alone.
  static TRef<IOBR> Request(const std::string& text) {
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBR");
    Supports<IHL7Segment>(segment)->SetSegmentString("OBR|" + text);
    return Supports<IOBR>(segment);
  }
  // An OBX standing alone.
  static TRef<IOBX> Observation(const std::string& text) {
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
    Supports<IHL7Segment>(segment)->SetSegmentString("OBX|" + text);
    return Supports<IOBX>(segment);
  }
};

// One component whose three parts are subcomponents, hence the & between them. The rows below
// place it fourth in a PID-3 identifier, as its assigning authority.
constexpr const char* kHome = "HOMEAA&1.2.36.1&ISO";

TEST_F(HL7UtilSegmentsTest, DVAIdentifierPrefersTheMostSpecificCard) {
  struct Case {
    const char* identifiers;
    const char* number;  // null: none found
    TCXType kind;
  };
  // The card type outranks the position in the list: in the first row G1 wins although W1 comes
  // before it, and in the fourth W1 wins over the plain DV card ahead of it. Type codes must match
  // in case, so in the second row the "dvg" entry G1 is passed over and G2 is found.
  const Case cases[] = {
      {"W1^^^AUSDVA^DVW~G1^^^AUSDVA^DVG", "G1", TCXType::cxDVAGold},
      {"G1^^^AUSDVA^dvg~G2^^^AUSDVA^DVG~W1^^^AUSDVA^DVW", "G2", TCXType::cxDVAGold},
      {"O1^^^AUSDVA^DVO~W1^^^AUSDVA^DVW", "O1", TCXType::cxDVAOrange},
      {"D1^^^AUSDVA^DV~W1^^^AUSDVA^DVW", "W1", TCXType::cxDVAWhite},
      {"D1^^^AUSDVA^DV", "D1", TCXType::cxDVA},
      {"2123456701^^^AUSHIC^MC", nullptr, TCXType::cxNone},
      {"", nullptr, TCXType::cxNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifiers);
    TRef<IPID> pid = Patient(std::string("1||") + c.identifiers);
    TRef<IHL7CX> found = FindPIDDVAIdentifier(pid);
    if (c.number) {
      // Must be an ASSERT, because the next line dereferences the result.
      ASSERT_TRUE(found);
      EXPECT_EQ(found->GetIDNumber(), c.number);
    } else {
      EXPECT_FALSE(found);
    }
    EXPECT_EQ(PIDDVAIdentifierType(pid), c.kind);
  }
  // A null PID is a permitted argument and gives the same answers as a patient without a DVA card.
  EXPECT_FALSE(FindPIDDVAIdentifier(nullptr));
  EXPECT_EQ(PIDDVAIdentifierType(nullptr), TCXType::cxNone);
}

TEST_F(HL7UtilSegmentsTest, HomePatientIDLeavesThePatientUnchanged) {
  // Makes BRANCH count as one of the practice's facilities, which the P7 row and the second X9 row
  // depend on. OTHERLAB is not added, so an ID issued there gives an empty result.
  Registrar->FOtherFacilities.push_back(MakeRef<TDefaultHD>("BRANCH", "", ""));
  struct Case {
    std::string fields;
    const char* id;
  };
  // In PID-3 the ID is recognised by its SR type, authority and facility, wherever it stands in
  // the list: P7 is the second repeat. The X9 rows hold theirs in PID-2, with the facility in the
  // fourth component. A matching facility with no ID number in front of it still gives an empty
  // text.
  const Case cases[] = {
      {std::string("1||P42^^^") + kHome + "^SR^HOMEAF~2123456701^^^AUSHIC^MC", "P42"},
      {std::string("1||2123456701^^^AUSHIC^MC~P7^^^") + kHome + "^SR^BRANCH", "P7"},
      {std::string("1|X9^^^HOMEAF|2123456701^^^AUSHIC^MC"), "X9"},
      {std::string("1|X9^^^BRANCH"), "X9"},
      {std::string("1|X9^^^OTHERLAB|2123456701^^^AUSHIC^MC"), ""},
      {std::string("1|^^^HOMEAF"), ""},
      {std::string("1||^^^") + kHome + "^SR^HOMEAF", ""},
      {std::string("1"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TRef<IPID> pid = Patient(c.fields);
    const std::string before = Text(pid);
    EXPECT_EQ(GetHomePatientID(pid), c.id);
    EXPECT_EQ(Text(pid), before);
    // Asking twice shows that the first call left nothing behind that changes the answer.
    EXPECT_EQ(GetHomePatientID(pid), c.id);
  }
}

TEST_F(HL7UtilSegmentsTest, ArchetypeObservationsAndTheirValues) {
  // The hashed form of the name is accepted in place of the name itself. It needs a named string
  // that outlives the table, since the second row keeps a pointer from c_str().
  const std::string hashedEN13606 = TextToHashCode("EN 13606");
  struct Case {
    std::string fields;
    bool archetype;
    const char* value;  // what GetArchetypeObservationValue leaves in "untouched"
    const char* archetypeID;
  };
  // The marker may be in the main or the alternate half of OBX-3. The ID comes from the coding
  // system in the EN 13606 rows, but from the first component of OBX-5 where ARCHETYPE is the
  // identifier. The last row shows that an ID can be returned for an observation that is not an
  // archetype.
  const Case cases[] = {
      {"1|ST|^^^ENTRY^^EN 13606||Some text", true, "Some text", "EN 13606"},
      {"1|ST|^^^entry^^" + hashedEN13606 + "||Hashed", true, "Hashed", hashedEN13606.c_str()},
      {"1|CE|60572-5^Entry^LN||OBS-1^Blood pressure", true, "OBS-1", ""},
      {"1|RP|ARCHETYPE^^L||ptr1^APP^AP^PDF", true, "ptr1", "ptr1"},
      {"1|CE|X^^^ARCHETYPE^^L||openEHR-EHR-OBSERVATION.bp.v1", true,
       "openEHR-EHR-OBSERVATION.bp.v1", "openEHR-EHR-OBSERVATION.bp.v1"},
      {"1|NM|X^^^Y^^ARCHETYPE||5", true, "untouched", "ARCHETYPE"},
      {"1|ST|718-7^Haemoglobin^LN||135", false, "untouched", ""},
      {"1|ST|^^^ENTRY^^EN 13607||x", false, "untouched", "EN 13607"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TRef<IOBX> obx = Observation(c.fields);
    EXPECT_EQ(IsArchetypeObservation(obx), c.archetype);
    std::string value = "untouched";
    // True does not promise a value: for the NM row the call returns true and leaves the variable
    // as it was, so callers need a sensible starting value.
    EXPECT_EQ(GetArchetypeObservationValue(obx, value), c.archetype);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(GetOBXArchetypeID(obx), c.archetypeID);
  }
}

TEST_F(HL7UtilSegmentsTest, CodedStopsAndShortInlineValues) {
  struct Case {
    const char* fields;
    bool codedStop;
    bool shortInline;
  };
  // A stop needs data type CE and one of two codes, as identifier or, in the second row, as
  // alternate identifier; the same code under ST is just a short text. An inline value needs a
  // text in OBX-3 and no dot in the sub-ID, which may be empty.
  const Case cases[] = {
      {"1|CE|STOP^Stop^L||103764000^Stopped^SCT", true, false},
      {"1|CE|STOP^Stop^L||X^^^28491007", true, false},
      {"1|CE|STOP^Stop^L||103764001", false, false},
      {"1|ST|STOP^Stop^L||103764000", false, true},
      {"1|ST|718-7^Haemoglobin^LN|1|Normal", false, true},
      {"1|ST|718-7^Haemoglobin^LN|1.2|Normal", false, false},
      {"1|ST|718-7^^LN|1|Normal", false, false},
      {"1|ST|718-7^Haemoglobin^LN|1|\\X02\\Normal", false, false},
      {"1|NM|718-7^Haemoglobin^LN|1|135", false, true},
      {"1|ST|718-7^Haemoglobin^LN|1|0123456789", false, true},
      {"1|ST|718-7^Haemoglobin^LN|1|0123456789A", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TRef<IOBX> obx = Observation(c.fields);
    const std::string before = Text(obx);
    EXPECT_EQ(IsOBXCodedStop(obx), c.codedStop);
    // The limit is inclusive: the ten characters 0123456789 pass, and adding the A makes eleven,
    // which fail.
    EXPECT_EQ(IsShortInlineOBXValue(obx, 10), c.shortInline);
    EXPECT_EQ(Text(obx), before);
  }
  TRef<IOBX> obx = Observation("1|ST|718-7^Haemoglobin^LN|1.2|Normal");
  EXPECT_TRUE(OBXSubIDHasDot(obx));
  EXPECT_TRUE(OBXIdentifierHasText(obx));
}

TEST_F(HL7UtilSegmentsTest, KindsOfRequest) {
  // OBR-3 filler order number, OBR-4 universal service ID, OBR-24 diagnostic service section.
  auto withSection = [](const std::string& section) {
    // X^Test sits in field 4, so twenty more separators bring the section to field 24.
    return "1||F1^LAB|X^Test" + std::string(20, '|') + section;
  };
  struct Case {
    std::string fields;
    bool pathology;
    bool imaging;
    bool referral;
  };
  // Codes are matched in their exact case: NATA and HM mean pathology, nata and hm do not. A
  // referral is known by either of two codes, even with no text beside it, or by the word referral
  // within the text; "Refer to" is not enough.
  const Case cases[] = {
      {"1||F1^NATA|X^Test", true, false, false},
      {"1||F1^LAB^1.2.3^AUSNATA|X^Test", true, false, false},
      {"1||F1^nata|X^Test", false, false, false},
      {withSection("HM"), true, false, false},
      {withSection("URN"), true, false, false},
      {withSection("hm"), false, false, false},
      {withSection("CT"), false, true, false},
      {withSection("XRC"), false, true, false},
      {withSection("IMG"), false, true, false},
      {"1||F1|28616-1^Note", false, false, true},
      {"1||F1|18761-7", false, false, true},
      {"1||F1|X^Specialist REFERRAL letter", false, false, true},
      {"1||F1|X^Refer to", false, false, false},
      {"1", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TRef<IOBR> obr = Request(c.fields);
    ASSERT_TRUE(obr);
    EXPECT_EQ(IsPathologyOBR(obr), c.pathology);
    EXPECT_EQ(IsImagingOBR(obr), c.imaging);
    EXPECT_EQ(IsReferralOBR(obr), c.referral);
  }
}

}  // namespace
}  // namespace halyard
