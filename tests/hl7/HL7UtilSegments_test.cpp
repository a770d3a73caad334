// Questions about segments: the DVA card among a patient's identifiers and the practice's own
// patient ID, which is read without changing the received PID.
#include "hl7/HL7UtilSegments.h"

#include <gtest/gtest.h>

#include "HL7RegistrarFake.h"
#include "hl7/HL7ComboBase.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

class HL7UtilSegmentsTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    // The base set-up runs first; the PID class is registered here, before a test asks for a PID
    // object.
    RegisterHL7();
  }

  // A PID standing alone, holding `text` after its name.
  static TRef<IPID> Patient(const std::string& text) {
    // One object seen through two interfaces: the text goes in through IHL7Segment and the typed
    // view comes back as IPID.
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("PID");
    Supports<IHL7Segment>(segment)->SetSegmentString("PID|" + text);
    return Supports<IPID>(segment);
  }
  static std::string Text(const TRef<IPID>& pid) {
    return Supports<IHL7Segment>(pid)->GetSegmentString();
  }
};

// Subcomponents are joined by & because this authority fills one component (the fourth) of a PID-3
// identifier.
constexpr const char* kHome = "HOMEAA&1.2.36.1&ISO";

TEST_F(HL7UtilSegmentsTest, DVAIdentifierPrefersTheMostSpecificCard) {
  struct Case {
    const char* identifiers;
    const char* number;  // null: none found
    TCXType kind;
  };
  // Card type outranks position: DVG wins although DVW comes first, and plain DV is taken only
  // when no more specific card is there. In the second row the lower-case dvg is passed over for
  // the later DVG.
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
    // "1||" leaves PID-2 empty, so the identifiers land in PID-3.
    TRef<IPID> pid = Patient(std::string("1||") + c.identifiers);
    TRef<IHL7CX> found = FindPIDDVAIdentifier(pid);
    if (c.number) {
      // Stops the test here on null, since the next line dereferences the result.
      ASSERT_TRUE(found);
      EXPECT_EQ(found->GetIDNumber(), c.number);
    } else {
      EXPECT_FALSE(found);
    }
    EXPECT_EQ(PIDDVAIdentifierType(pid), c.kind);
  }
  EXPECT_FALSE(FindPIDDVAIdentifier(nullptr));
  EXPECT_EQ(PIDDVAIdentifierType(nullptr), TCXType::cxNone);
}

TEST_F(HL7UtilSegmentsTest, HomePatientIDLeavesThePatientUnchanged) {
  // The rows naming BRANCH rely on this entry; OTHERLAB is not added, and its row expects an empty
  // ID.
  Registrar->FOtherFacilities.push_back(MakeRef<TDefaultHD>("BRANCH", "", ""));
  struct Case {
    std::string fields;
    const char* id;
  };
  // The ID may come from PID-3 or from PID-2, and a matching facility with no number before it
  // gives an empty ID.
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
    // A second lookup must give the same ID, so the first left nothing behind that alters the
    // answer.
    EXPECT_EQ(GetHomePatientID(pid), c.id);
  }
}

}  // namespace
}  // namespace halyard
