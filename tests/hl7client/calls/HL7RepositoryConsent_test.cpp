// The repository consent group: the OBX segments written into an order, and the withdrawal found
// again when the order is read back through its order access.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/IOBXGen.h"
#include "hl7client/calls/HL7RepositoryConsent.h"
#include "hl7client/handlers/ORMHandler.h"

namespace halyard {
namespace {

constexpr const char* kArchetype =
    "|RP|60572-5^^LN^ENTRY^^EN 13606|%s|CEN-Repository-Consent.v1^Repository "
    "Consent&99A-9B6A27841D4552AB&L^TEXT^Octet-stream||||||O";

class RepositoryConsentTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  // The OBX segments of the container as ER7 lines.
  static std::vector<std::string> OBXLines(THL7ComboBase& combo) {
    std::vector<std::string> lines;
    for (std::int32_t index = 0; index < combo.HL7Message().SegmentCount(); ++index) {
      const std::string line = combo.HL7Message().GetHL7SegmentString(index);
      if (line.rfind("OBX|", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  static std::string Archetype(const std::string& setID, const std::string& subID) {
    std::string text = "OBX|" + setID + kArchetype;
    text.replace(text.find("%s"), 2, subID);
    return text;
  }
};

TEST_F(RepositoryConsentTest, AWithdrawalWithARecordStateIsFourOBXNumberedFromTheFirstSetID) {
  THL7ComboBase combo;
  std::int32_t counter = 1;
  EXPECT_EQ(AddRepositoryConsentOBXs(combo, counter, true, 5, "Patient has eHealth record"), 8);
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(OBXLines(combo),
            (std::vector<std::string>{
                Archetype("5", "1"),
                "OBX|6|CE|728301000168101^Patient consent to upload healthcare document^SCT|1.1|"
                "728311000168103^Patient consent withdrawn^SCT||||||O",
                "OBX|7|CE|728211000168106^eHealth record ownership^SCT|1.2|"
                "728221000168104^Patient has eHealth record^SCT||||||O",
                "OBX|8|CE|74835-2^Health Data Repository (Identifier)^LN|1.3|"
                "8003640002000050^MyEHR Health Repository^GSO||||||O"}));
}

TEST_F(RepositoryConsentTest, WithoutARecordStateTheGroupIsThreeOBXAndSkipsSubIDTwo) {
  THL7ComboBase combo;
  combo.AddMSH("ORM", "O01");
  combo.AddOBX(1);
  std::int32_t counter = 3;
  EXPECT_EQ(AddRepositoryConsentOBXs(combo, counter, false, 2, ""), 4);
  EXPECT_EQ(counter, 4);
  const std::vector<std::string> lines = OBXLines(combo);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "OBX|1");
  EXPECT_EQ(lines[1], Archetype("2", "3"));
  EXPECT_EQ(lines[2],
            "OBX|3|CE|728301000168101^Patient consent to upload healthcare document^SCT|3.1|"
            "728321000168105^Patient consent not withdrawn^SCT||||||O");
  EXPECT_EQ(lines[3],
            "OBX|4|CE|74835-2^Health Data Repository (Identifier)^LN|3.3|"
            "8003640002000050^MyEHR Health Repository^GSO||||||O");
}

TEST_F(RepositoryConsentTest, TheRecordStateIsMatchedInAnyCaseAndAnUnknownOneHasNoValue) {
  struct Case {
    const char* State;
    const char* Expected;
  } cases[] = {
      {"PATIENT HAS EHEALTH RECORD",
       "OBX|2|CE|728211000168106^eHealth record ownership^SCT|1.2|"
       "728221000168104^Patient has eHealth record^SCT||||||O"},
      {"patient does not have ehealth record",
       "OBX|2|CE|728211000168106^eHealth record ownership^SCT|1.2|"
       "728231000168101^Patient does not have eHealth record^SCT||||||O"},
      {"Unknown", "OBX|2|CE|728211000168106^eHealth record ownership^SCT|1.2|||||||O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.State);
    THL7ComboBase combo;
    std::int32_t counter = 1;
    EXPECT_EQ(AddRepositoryConsentOBXs(combo, counter, false, 0, c.State), 3);
    const std::vector<std::string> lines = OBXLines(combo);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], c.Expected);
  }
}

TEST_F(RepositoryConsentTest, OnlyAWithdrawalOfTheFirstGroupIsFoundInAnOrder) {
  struct Case {
    const char* Name;
    std::int32_t Counter;
    bool Withdrawn;
    bool Expected;
  } cases[] = {
      {"withdrawn, group 1", 1, true, true},
      {"not withdrawn, group 1", 1, false, false},
      {"withdrawn, group 2", 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THL7ComboBase combo;
    combo.AddMSH("ORM", "O01");
    combo.AddSegment("PID");
    combo.AddORC();
    combo.AddOBR();
    combo.AddORC();  // a second order carries the consent
    combo.AddOBR();
    combo.AddOBX(1);
    std::int32_t counter = c.Counter;
    AddRepositoryConsentOBXs(combo, counter, c.Withdrawn, 2, kHasEHealthRecord);
    EXPECT_EQ(ORMHasRepositoryConsent(CreateORMHandlerAccess(combo.AsString())->ORM()),
              c.Expected);
  }
}

TEST_F(RepositoryConsentTest, GroupsOfNeitherKindArePassedOverAndMedicationsAreRead) {
  const std::string header = "MSH|^~\\&|A|B|C|D|20240101||ORM^O01|1|P|2.3.1\rPID|1\r";
  const std::string withdrawal = "OBX|1|CE|x|1.1|728311000168103\r";
  struct Case {
    const char* Name;
    std::string Groups;
    bool Expected;
  } cases[] = {
      {"after a group without OBR or RXO", "ORC|NW\rCTI|S1\rORC|NW\rOBR|1\r" + withdrawal, true},
      {"after a group with both", "ORC|NW\rRXO|x\rOBR|1\rORC|NW\rOBR|2\r" + withdrawal, true},
      {"under a medication", "ORC|NW\rRXO|x\r" + withdrawal, true},
      {"only groups of neither kind", "ORC|NW\rCTI|S1\rORC|NW\rRXO|x\rOBR|1\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IMESSAGE_ORM> orm = CreateORMHandlerAccess(header + c.Groups)->ORM();
    EXPECT_EQ(ORMHasRepositoryConsent(orm), c.Expected);
    EXPECT_EQ(orm->ORCIndex(), orm->ORCCount() - 1);
  }
}

TEST_F(RepositoryConsentTest, AWithdrawalInTheFirstOrderStillLeavesTheLastOrderSelected) {
  THL7ComboBase combo;
  combo.AddMSH("ORM", "O01");
  combo.AddSegment("PID");
  combo.AddORC();
  combo.AddOBR();
  std::int32_t counter = 1;
  AddRepositoryConsentOBXs(combo, counter, true, 1, kHasEHealthRecord);
  combo.AddORC();
  combo.AddOBR();
  combo.AddORC();
  combo.AddOBR();
  TRef<IMESSAGE_ORM> orm = CreateORMHandlerAccess(combo.AsString())->ORM();
  EXPECT_TRUE(ORMHasRepositoryConsent(orm));
  EXPECT_EQ(orm->ORCIndex(), 2);
}

TEST_F(RepositoryConsentTest, TheWithdrawalCodeIsReadInAnyCaseButOnlyFromACodedValue) {
  struct Case {
    const char* Segment;
    bool Expected;
  } cases[] = {
      {"OBX|1|CE|x|1.1|728311000168103", true},
      {"OBX|1|CE|x|1.1|728311000168103X", false},
      {"OBX|1|CE|x|1.10|728311000168103", false},
      {"OBX|1|ST|x|1.1|728311000168103", false},
      {"OBX|1|CE|x|1.1|", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    THL7ComboBase combo;
    combo.LoadFromString(std::string("MSH|^~\\&|A|B|C|D|20240101||ORM^O01|1|P|2.3.1\r") + c.Segment);
    TRef<IOBX> obx;
    ASSERT_TRUE(combo.HL7Decoder().FirstOfSegmentType("OBX", obx));
    EXPECT_EQ(IsConsentWithdrawnOBX(obx), c.Expected);
  }
  EXPECT_FALSE(IsConsentWithdrawnOBX(nullptr));
}

}  // namespace
}  // namespace halyard
