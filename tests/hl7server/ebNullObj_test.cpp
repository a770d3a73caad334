// The null objects: an error handler that keeps nothing, the empty HL7 value whose parts are
// itself, the shared handler's release at shut-down, and the dummy connection.
#include <gtest/gtest.h>

#include "hl7server/HL7ServerSocketAccess.h"
#include "hl7server/ebNullObj.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

class NullObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterNullObjects();
    TTestServices services;
    services.Log = Log;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
};

TEST_F(NullObjectsTest, TheNullHandlerLogsEveryErrorAndKeepsNone) {
  TRef<IdbErrorHandler> handler = NullErrorHandler();
  handler->SetHL7Section("PID-3");
  handler->Add("first", etCritical);
  handler->Add("second", etValidation);
  EXPECT_EQ(handler->ErrorList().Count(), 0);
  EXPECT_EQ(handler->GetTypeOfErrors(), veWarningsOnly);
  EXPECT_EQ(handler->HL7Section(), "");
  const auto calls = Log->CallsWith(2, "Null Error handler Message is:");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Value, "first");
  EXPECT_EQ(calls[1].Value, "second");
}

TEST_F(NullObjectsTest, TheSharedHandlerLivesUntilShutDown) {
  TRef<IdbErrorHandler> first = NullErrorHandler();
  EXPECT_EQ(NullErrorHandler().get(), first.get());
  StopTestFramework();
  StartTestFramework();
  EXPECT_NE(NullErrorHandler().get(), first.get());
}

TEST_F(NullObjectsTest, TheNullValueReadsEmptyAndIsItsOwnComponent) {
  TRef<IHL7CX> cx = Supports<IHL7CX>(NullHl7Type());
  ASSERT_TRUE(cx);
  EXPECT_EQ(cx->GetAssigningAuthority()->GetNameSpaceID(), "");
  TRef<IHL7XCN> xcn = Supports<IHL7XCN>(NullHl7Type());
  ASSERT_TRUE(xcn);
  xcn->SetFamilyName("Citizen");
  EXPECT_EQ(xcn->GetFamilyName(), "");
  xcn->GetFamilyNameEx()->SetSurname("Citizen");
  EXPECT_EQ(xcn->GetFamilyNameEx()->GetSurname(), "");
  EXPECT_EQ(xcn->GetNameContext()->GetText(), "");
  EXPECT_EQ(xcn->GetNameValidityRange()->GetRangeEndDate(), "");
  EXPECT_EQ(Supports<IInterface>(xcn->GetAssigningFacility()).get(),
            Supports<IInterface>(NullHl7Type()).get());
  EXPECT_TRUE(Supports<IHL7XPN>(NullHl7Type()));
}

TEST(DummySocketTest, IsAlwaysConnected) {
  TRef<IServerConnectionProperties> socket = MakeRef<TDummySocketConnected>();
  socket->Disconnect();
  EXPECT_TRUE(socket->Connected());
}

}  // namespace
}  // namespace halyard
