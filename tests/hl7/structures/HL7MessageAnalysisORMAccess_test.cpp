// The questions an order message answers through its order access: whether it carries an image,
// whether it is a scanned-image order, and the selection they leave behind.
#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "support/ComboMessageAccess.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

constexpr const char* kORMHeader = "MSH|^~\\&|A|B|C|D|20240101||ORM^O01|1|P|2.3.1\rPID|1||123\r";

class ORMAccessTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  TRef<IMESSAGE_ORM> Load(const std::string& body) {
    FCombo = std::make_unique<THL7ComboBase>();
    FCombo->LoadFromString(std::string(kORMHeader) + body);
    return MakeRef<TComboORM>(*FCombo);
  }
  std::unique_ptr<THL7ComboBase> FCombo;
};

TEST_F(ORMAccessTest, AnImageIsAPointerOrEncapsulatedDataOfAnImageTypeInAnyOBROrder) {
  struct Case {
    const char* Name;
    const char* Body;
    bool Expected;
  } cases[] = {
      {"pointer to an image", "ORC|NW\rOBR|1\rOBX|1|RP|x||p^app^IM^JPEG\r", true},
      {"pointer to a scanned image", "ORC|NW\rOBR|1\rOBX|1|RP|x||p^app^SI\r", true},
      {"pointer to a non-scanned image", "ORC|NW\rOBR|1\rOBX|1|RP|x||p^app^NS\r", true},
      {"pointer to an application", "ORC|NW\rOBR|1\rOBX|1|RP|x||p^app^AP^PDF\r", false},
      {"encapsulated image", "ORC|NW\rOBR|1\rOBX|1|ED|x||app^IM^JPEG^Base64^AAAA\r", true},
      {"encapsulated MIME image", "ORC|NW\rOBR|1\rOBX|1|ED|x||app^image^png^Base64^AAAA\r", true},
      {"encapsulated PDF", "ORC|NW\rOBR|1\rOBX|1|ED|x||app^AP^PDF^Base64^AAAA\r", false},
      {"text that names an image", "ORC|NW\rOBR|1\rOBX|1|ST|x||p^app^IM\r", false},
      {"image in the second order",
       "ORC|NW\rOBR|1\rOBX|1|ST|x||a\rORC|NW\rOBR|2\rOBX|1|RP|x||p^app^IM\r", true},
      {"image under a medication", "ORC|NW\rRXO|x\rOBX|1|RP|x||p^app^IM\r", true},
      {"no OBX", "ORC|NW\rOBR|1\r", false},
      {"no order", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Load(c.Body)->HasImage(), c.Expected);
  }
}

TEST_F(ORMAccessTest, TheQuestionsPutTheSelectedOrderBack) {
  TRef<IMESSAGE_ORM> orm = Load("ORC|NW\rOBR|1|||ScannedOrder^Scanned order^QD\r"
                                "ORC|NW\rOBR|2\rOBX|1|RP|x||p^app^IM\r");
  EXPECT_EQ(orm->ORCIndex(), -1);
  EXPECT_TRUE(orm->HasImage());
  EXPECT_TRUE(orm->IsScannedImageOrder());
  EXPECT_EQ(orm->ORCIndex(), -1);
  orm->SetORCIndex(1);
  EXPECT_TRUE(orm->IsScannedImageOrder());
  EXPECT_TRUE(orm->HasImage());
  EXPECT_EQ(orm->ORCIndex(), 1);
}

TEST_F(ORMAccessTest, AScannedImageOrderIsANewFirstOrderForTheExactScannedOrderService) {
  struct Case {
    const char* Name;
    const char* Body;
    bool Expected;
  } cases[] = {
      {"new scanned order", "ORC|NW\rOBR|1|||ScannedOrder^Scanned order^QD\r", true},
      {"other order control", "ORC|XO\rOBR|1|||ScannedOrder^Scanned order^QD\r", false},
      {"text in another case", "ORC|NW\rOBR|1|||ScannedOrder^Scanned Order^QD\r", false},
      {"other coding system", "ORC|NW\rOBR|1|||ScannedOrder^Scanned order^L\r", false},
      {"only the second order",
       "ORC|NW\rOBR|1|||FBC^Full blood count^L\rORC|NW\rOBR|2|||ScannedOrder^Scanned order^QD\r",
       false},
      {"no order", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Load(c.Body)->IsScannedImageOrder(), c.Expected);
  }
}

TEST_F(ORMAccessTest, TheHeaderPatientAndVisitsAreTheMessagesOwn) {
  TRef<IMESSAGE_ORM> orm = Load("PV1|1|O\rPV1|2|I\rORC|NW\rOBR|1\r");
  ASSERT_TRUE(orm->MSH());
  EXPECT_EQ(orm->MSH()->GetMessage_Control_ID(), "1");
  ASSERT_TRUE(orm->PID());
  EXPECT_EQ(orm->PV1Count(), 2);
  ASSERT_TRUE(orm->PV1());
  EXPECT_EQ(orm->PV1()->GetSet_ID(), "1");
  TRef<IMESSAGE_ORM> without = Load("ORC|NW\rOBR|1\r");
  EXPECT_EQ(without->PV1Count(), 0);
  EXPECT_FALSE(without->PV1());
}

TEST_F(ORMAccessTest, TheRetrievalKeyIsTheInstalledUnitsKeyOfTheFirstOrder) {
  TRef<IMESSAGE_ORM> orm = Load("ORC|NW|P1\rOBR|1\rORC|NW|P2\rOBR|2\r");
  orm->SetORCIndex(1);
  EXPECT_EQ(MessageKeyHash(orm), "");
  EXPECT_EQ(orm->ORCIndex(), 0);
  SetMessageKeyHashFunction([](const TRef<IMESSAGE_ORM>& message) {
    return "key of " + message->ORC()->getPlacer_Order_Number()->GetEntityIdentifier();
  });
  orm->SetORCIndex(1);
  EXPECT_EQ(MessageKeyHash(orm), "key of P1");
  SetMessageKeyHashFunction(nullptr);
  EXPECT_EQ(MessageKeyHash(nullptr), "");
}

TEST_F(ORMAccessTest, AnOrderHolderComesFromTheInstalledAccessLoadedWithTheText) {
  ExpectRaises<EHL7UnknownMethod>([] { CreateORMAccess(kORMHeader); },
                                  "No order-message access installed");
  InstallComboORMAccess(true);
  TRef<IORMAccess> holder = CreateORMAccess(std::string(kORMHeader) + "ORC|NW|P1\rOBR|1\r");
  InstallComboORMAccess(false);
  EXPECT_EQ(holder->GetMessageIndex(), -1);
  holder->SetMessageIndex(0);
  EXPECT_EQ(holder->ORM()->ORCCount(), 1);
}

}  // namespace
}  // namespace halyard
