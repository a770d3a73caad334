// What the order views give before the order-entry subsystem installs its handler: no order
// holder, and no retrieval key.
#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

class ORMAccessTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

TEST_F(ORMAccessTest, WithoutAnInstalledHandlerThereIsNoHolderAndNoKey) {
  ExpectRaises<EHL7UnknownMethod>(
      [] { CreateORMAccess("MSH|^~\\&|A|B|C|D|20240101||ORM^O01|1|P|2.3.1\rORC|NW\rOBR|1\r"); },
      "No order-message access installed");
  SetMessageKeyHashFunction([](const TRef<IMESSAGE_ORM>&) { return std::string("KEY"); });
  EXPECT_EQ(MessageKeyHash(nullptr), "");
  SetMessageKeyHashFunction(nullptr);
}

}  // namespace
}  // namespace halyard
