// Service-ID lists bound to the server: a fetch by name becomes the local copy and the codes, a
// failed fetch leaves both as they were, and a save sends the text form without touching the
// local copy.
#include <gtest/gtest.h>

#include "hl7client/HL7RegistrarFixture.h"
#include "hl7client/calls/ServiceIDClient.h"
#include "support/FakeStorage.h"
#include "support/TestHelpers.h"

namespace halyard {

namespace {

// The fake server's answer to a service-ID call: one row holding `value` (already escaped).
std::string ServiceIDAnswer(const std::string& value) {
  return RegistrarRPCReply({value});
}

class ServiceIDClientTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    THL7ClientTest::SetUp();
    RunningTestFramework().FGlobalStorage = Global;
  }
  TRef<TFakeStorage> Global = MakeRef<TFakeStorage>();
};

TEST_F(ServiceIDClientTest, AFetchBecomesTheLocalCopyAndAFailureKeepsIt) {
  TServiceIDClient list("LOINC_CODES");
  list.SetFramework(Framework());
  Main->QueueReply(ServiceIDAnswer("GLU\\F\\Glucose=2345-7,2339-0\\X0D\\\\X0A\\NA\\F\\Sodium=2951-2"));
  list.LoadFromFramework();
  EXPECT_NE(Main->Requests().back().Body.find("SPR|CODES||Get_Service_ID_Composite|Codeset^LOINC_CODES"),
            std::string::npos);
  EXPECT_EQ(list.AsText(), "GLU|Glucose=2345-7,2339-0\r\nNA|Sodium=2951-2\r\n");
  EXPECT_EQ(Global->Values().at("LOINC_CODES/GLU|Glucose"), "2345-7,2339-0");

  Main->QueueFailure([] { throw EHL7ServerNotAccessible("Unable to contact Server"); });
  EXPECT_THROW(list.LoadFromFramework(), EHL7ServerNotAccessible);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(Global->Values().size(), 2u);

  // Saving goes to the server only.
  Global->Set("LOINC_CODES", "GLU|Glucose", "changed");
  Main->QueueReply(ServiceIDAnswer("OK"));
  list.SaveToFramework();
  EXPECT_NE(Main->Requests().back().Body.find("Save_Service_ID_Composite|Codeset^LOINC_CODES~Data^"),
            std::string::npos);
  EXPECT_EQ(Global->Values().at("LOINC_CODES/GLU|Glucose"), "changed");
}

}  // namespace
}  // namespace halyard
