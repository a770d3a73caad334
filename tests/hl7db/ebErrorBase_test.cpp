// The server's error handler: error lines and their kinds, the summary the pipeline decides on,
// the list emptied only by callers and by "BEGINTRANSACTION", and the owning component.
#include <gtest/gtest.h>

#include <vector>

#include "core/ebSubNotify.h"
#include "hl7db/ebErrorBase.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Runs the server's error component and its handler inside a small test framework whose log keeps
// the lines it is given. Each line added goes into one error list with its kind written into the
// text, and both the summary and the logged line follow from it. The list outlives Clear and is
// emptied through the signal server the component was given. The handler belongs to the component,
// so its life and its subscription end together.
class ServerErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.Log = Log;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
};

TEST_F(ServerErrorTest, SummaryCountsWarningsAndErrorsButNotNormalLines) {
  struct Case {
    std::vector<TErrorType> Kinds;
    TValidationErrors Expected;
  };
  // There is no separate value for "nothing wrong": an empty list and normal lines alone also give
  // veWarningsOnly. Normal lines do not count towards the mixture either, so etNormal with
  // etSystem is veErrorsOnly, while etWarning with etCritical is both.
  const Case cases[] = {
      {{}, veWarningsOnly},
      {{etNormal, etNormal}, veWarningsOnly},
      {{etWarning}, veWarningsOnly},
      {{etValidation}, veErrorsOnly},
      {{etNormal, etSystem}, veErrorsOnly},
      {{etOther}, veErrorsOnly},
      {{etWarning, etCritical}, veErrorsAndWarnings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Kinds));
    // A new component for each case, so that lines of the case before do not count.
    TebServerError component;
    TRef<IdbErrorHandler> handler = component.ErrorHandler();
    for (TErrorType kind : c.Kinds) handler->Add("problem", kind);
    EXPECT_EQ(handler->GetTypeOfErrors(), c.Expected);
    // The message is accepted exactly when the summary is veWarningsOnly; one error of any kind in
    // the table turns it down.
    EXPECT_EQ(dynamic_cast<TServerError&>(*handler).HL7MessageOK(), c.Expected == veWarningsOnly);
  }
}

TEST_F(ServerErrorTest, AddKeepsSectionMessageAndKindAndLogsThem) {
  TebServerError component;
  component.SetHL7Section("PID-3");
  TRef<IdbErrorHandler> handler = component.ErrorHandler();
  handler->Add("Missing identifier", etValidation);
  ASSERT_EQ(component.ErrorList().Count(), 1);
  EXPECT_EQ(component.ErrorList()[0], "PID-3: Missing identifier (Validation)");
  // The kind is recovered from the list by index, so the "(Validation)" at the end of the line has
  // to stay readable.
  EXPECT_EQ(ErrorTypeOfLine(handler->ErrorList(), 0), etValidation);
  const auto calls = Log->CallsWith(2, "ErrorMsg: PID-3");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Value, "Missing identifier (Validation)");
  // The handler never asks anybody: every question is answered at once.
  EXPECT_EQ(handler->DisplayErrorList(), erProceed);
  EXPECT_FALSE(handler->HandleErrors());
  // The response set here is ignored: the answer stays erProceed, so a caller cannot make the
  // handler abort.
  handler->SetUserResponse(erAbort);
  EXPECT_EQ(handler->GetUserResponse(), erProceed);
}

TEST_F(ServerErrorTest, ClearKeepsLinesAndOnlyBeginTransactionOnItsServerEmptiesThem) {
  TebServerError component;
  TRef<IdbErrorHandler> handler = component.ErrorHandler();
  TRef<ISignalServer> server = MakeRef<TSignalServer>();
  handler->Add("first", etCritical);
  handler->Clear();
  EXPECT_EQ(handler->ErrorList().Count(), 1);
  // The handler has not subscribed to this server yet, so even the right signal leaves its line
  // alone.
  server->TriggerEvent(kBeginTransactionSignal, nullptr);
  EXPECT_EQ(handler->ErrorList().Count(), 1) << "no server given yet";

  component.SetSignalServer(server);
  server->TriggerEvent("COMMIT", nullptr);
  EXPECT_EQ(handler->ErrorList().Count(), 1);
  // The signal name is matched without regard to case, while another name such as "COMMIT" has no
  // effect.
  server->TriggerEvent("begintransaction", nullptr);
  EXPECT_EQ(handler->ErrorList().Count(), 0);
}

TEST_F(ServerErrorTest, TheComponentAloneKeepsItsHandlerAlive) {
  TRef<TSignalServer> server = MakeRef<TSignalServer>();
  {
    TebServerError component;
    component.SetSignalServer(TRef<ISignalServer>(server));
    // One reference is the component's and the other is the temporary returned by this call. A
    // third would mean that something else, such as the subscription, kept the handler alive after
    // its component.
    EXPECT_EQ(dynamic_cast<TServerError&>(*component.ErrorHandler()).RefCount(), 2);
    EXPECT_EQ(server->SubscriptionTokens().size(), 1u);
  }
  // The handler's signal client leaves the server when the handler is destroyed.
  EXPECT_TRUE(server->SubscriptionTokens().empty());
}

// The base class raises an assertion when it has no handler, so a caller never receives a null
// one. The message is searched for its text and not compared whole.
TEST_F(ServerErrorTest, ABaseWithoutHandlerAsserts) {
  TebErrorBase base;
  try {
    (void)base.ErrorHandler();
    ADD_FAILURE() << "nothing raised";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("No errorhandler created in TebErrorBase"), std::string::npos);
  }
}

}  // namespace
}  // namespace halyard
