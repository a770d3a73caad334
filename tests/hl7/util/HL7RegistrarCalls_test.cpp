// The registrar's calls as the framework's registrar serves them, and a registrar without them.
#include "hl7/util/HL7RegistrarCallsIntf.h"

#include <gtest/gtest.h>

#include "hl7/HL7RegistrarFake.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A registrar that serves nothing beyond its identity.
class TBareRegistrarForCalls : public TebInterfacedObject, public virtual IHL7Registrar {};

class RegistrarCallsTest : public THL7RegistrarTest {};

TEST_F(RegistrarCallsTest, ServedByTheFrameworksRegistrar) {
  Registrar->FSecurityToken = {"jdoe|Jane Doe", "7"};
  Registrar->FServerType = THL7ServerType::stRouting;
  TRef<IHL7RegistrarCalls> calls = HL7RegistrarCalls();
  EXPECT_EQ(calls->SecurityToken().UserList, "jdoe|Jane Doe");
  EXPECT_EQ(calls->SecurityToken().EncodedUserLevel, "7");
  EXPECT_EQ(calls->ServerType(), THL7ServerType::stRouting);
  EXPECT_EQ(calls->MyServerZDL().get(), nullptr);
  calls->UserHasLoggedOut();
  EXPECT_EQ(Registrar->FLogOuts.load(), 1);
  EXPECT_EQ(Registrar->FSecurityTokenCalls.load(), 2);
}

TEST(RegistrarCallsMissing, ARegistrarWithoutThemRaises) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TBareRegistrarForCalls>();
  StartTestFramework(services);
  ExpectRaises<Exception>([] { HL7RegistrarCalls(); },
                          "Nothing to implement HL7RegistrarCalls with");
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
