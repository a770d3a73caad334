// Executers and jobs over an in-memory connection: the defaults, administration queries, inline
// runs that raise, pooled runs that report to nobody or only through their end event, the
// property bag and the table getter's task.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "hl7client/FakeRequestThread.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/lookups/HL7Executer.h"
#include "support/FakeHL7Connection.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Posts arrive on the worker.
class TRecordingSink : public TebInterfacedObject, public virtual IHL7RequestSink {
 public:
  void PostExecuterDone(const TRef<IHL7Executer>&, std::int32_t key) override {
    Record("executer " + std::to_string(key));
  }
  void PostJobDone(const TRef<IJobExecuter>&, std::int32_t key) override {
    Record("job " + std::to_string(key));
  }
  void PostDataNotify(std::int32_t token) override { Record("data " + std::to_string(token)); }
  // Hands out a copy made under the lock, so the test thread can poll while the worker is still
  // adding posts.
  std::vector<std::string> Posted() {
    std::lock_guard<std::mutex> guard(FLock);
    return FPosted;
  }

 private:
  void Record(std::string post) {
    std::lock_guard<std::mutex> guard(FLock);
    FPosted.push_back(std::move(post));
  }
  std::mutex FLock;
  std::vector<std::string> FPosted;
};

class TRefusingExecuter : public THL7Executer {
 public:
  TRefusingExecuter() : THL7Executer(5, THL7MessageType::mtSTF) {}

 protected:
  // Fails while the reply is being processed, which lets the tests compare how an inline and a
  // pooled run treat the same exception.
  void ProcessResponse() override { throw EHL7FailedMethod("No rows"); }
};

// Raises what is not an exception object at all.
class TThrowingExecuter : public THL7Executer {
 public:
  TThrowingExecuter() : THL7Executer(6, THL7MessageType::mtORU_R) {}

 protected:
  // An int is not derived from std::exception, so a handler for that class would miss it and only
  // a catch-all stops it.
  void ProcessResponse() override { throw 42; }
};

class HL7ExecuterTest : public THL7ClientServicesTest {
 protected:
  void SetUp() override {
    THL7ClientServicesTest::SetUp();
    // Work meant for the main thread is posted to the fixture's own queue and runs when a test
    // pumps it. The factory captures this fixture, so it has to be removed before the fixture goes
    // away.
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TPostingDispatcher>(FMainThread); });
  }
  void TearDown() override {
    // Pumps for 20 milliseconds to run what is still queued, while the dispatcher factory and the
    // base services are in place.
    FMainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    SetMainThreadDispatcherFactory(nullptr);
    THL7ClientServicesTest::TearDown();
  }
  // Makes an executer with token 3 on the fake connection, which is why its posts are recorded as
  // "executer 3".
  TRef<TStaticExecuter> Static(const std::string& text) {
    TRef<TStaticExecuter> executer =
        MakeRef<TStaticExecuter>(3, THL7MessageType::mtMASTER, text);
    executer->SetConnection(FConnection);
    return executer;
  }

  TTestMainThread FMainThread;
  TRef<TFakeHL7Connection> FConnection = MakeRef<TFakeHL7Connection>();
};

TEST_F(HL7ExecuterTest, DefaultsAndAnInlineRunThatSendsTheMessage) {
  // The reply must be queued first, because the inline run sends and reads it before the call
  // returns.
  FConnection->QueueReply("MSA|AA|REPLY");
  TRef<TStaticExecuter> executer = Static("MSH|A");
  EXPECT_EQ(executer->Task(), "Execute HL7 Message");
  EXPECT_EQ(executer->CompletionMessage(), "Task Succeeded");
  EXPECT_EQ(executer->ServerName(), "DEFAULT");
  EXPECT_TRUE(executer->SendTerminationNotification());
  EXPECT_FALSE(executer->AdminMethod());
  EXPECT_FALSE(executer->Terminated());
  EXPECT_TRUE(executer->ExecuteInCallingThread(nullptr));
  EXPECT_TRUE(executer->GetSuccess());
  EXPECT_EQ(executer->GetResponse(), "MSA|AA|REPLY");
  const std::vector<TFakeHL7Request> requests = FConnection->Requests();
  // Stops the test if the number of requests is wrong, because the lines after it index the first
  // element.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Operation, "SendHL7Message");
  EXPECT_EQ(requests[0].Body, "MSH|A");
  EXPECT_EQ(requests[0].Type, THL7MessageType::mtMASTER);
}

TEST_F(HL7ExecuterTest, AnAdminMethodSendsTheTextAsTheQueryWithAnEmptyBody) {
  TRef<TStaticExecuter> executer = Static("GetServerStatus");
  executer->SetAdminMethod(true);
  EXPECT_TRUE(executer->ExecuteInCallingThread(nullptr));
  const std::vector<TFakeHL7Request> requests = FConnection->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Operation, "SendAdminMessage");
  EXPECT_EQ(requests[0].Query, "GetServerStatus");
  EXPECT_EQ(requests[0].Body, "");
}

TEST_F(HL7ExecuterTest, AnInlineFailureRaisesToTheCallerAndLeavesSuccessFalse) {
  TRef<TRefusingExecuter> executer = MakeRef<TRefusingExecuter>();
  executer->SetConnection(FConnection);
  // An inline run lets the exception through to its caller, so there is no completion message to
  // look up. Pooled runs keep the failure in the executer instead.
  ExpectRaises<EHL7FailedMethod>([&] { executer->ExecuteInCallingThread(nullptr); }, "No rows");
  EXPECT_FALSE(executer->GetSuccess());
}

// A sink takes precedence over the end event: the first row sets both and expects one post and no
// event. The event is used only when no sink is set, and turning the notification off silences
// both.
TEST_F(HL7ExecuterTest, APooledRunReportsToItsSinkOrItsEndEventOrToNobody) {
  struct Case {
    const char* Name;
    bool WithSink;
    bool WithEvent;
    bool Notify;
    std::vector<std::string> Posted;
    int Events;
  } const cases[] = {
      {"sink", true, true, true, {"executer 3"}, 0},
      {"event only", false, true, true, {}, 1},
      {"nobody", false, false, true, {}, 0},
      {"notification off", true, true, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TStaticExecuter> executer = Static("MSH|B");
    TRef<TRecordingSink> sink = MakeRef<TRecordingSink>();
    if (c.WithSink) executer->SetSink(sink);
    int events = 0;
    if (c.WithEvent) executer->SetOnTerminate([&events](TObject*) { ++events; });
    executer->SetSendTerminationNotification(c.Notify);
    executer->DoIt();
    ASSERT_TRUE(WaitUntil([&] { return executer->RunFinished(); }));
    // For rows that expect no post this holds at once, so it cannot catch a surplus one. The
    // pumping below leaves some time for that before the final comparison.
    ASSERT_TRUE(WaitUntil([&] { return sink->Posted().size() == c.Posted.size(); }));
    // The end event runs on the main thread.
    FMainThread.PumpUntil([&] { return events == c.Events; });
    // Lets a surplus end event run while the local counter it refers to still exists.
    FMainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_TRUE(executer->GetSuccess());
    EXPECT_EQ(sink->Posted(), c.Posted);
    EXPECT_EQ(events, c.Events);
  }
}

TEST_F(HL7ExecuterTest, APooledFailureKeepsItsMessageAndMemento) {
  TRef<TRefusingExecuter> executer = MakeRef<TRefusingExecuter>();
  executer->SetConnection(FConnection);
  TRef<TRecordingSink> sink = MakeRef<TRecordingSink>();
  executer->SetSink(sink);
  // Overrides the token 5 from the constructor, so the post must carry 17.
  executer->SetToken(17);
  executer->DoIt();
  ASSERT_TRUE(WaitUntil([&] { return sink->Posted().size() == 1; }));
  // The post has already been seen, so this checks an order: a run is marked as finished before
  // its sink is told. A receiver may then read the result straight away.
  ASSERT_TRUE(executer->RunFinished());
  EXPECT_EQ(sink->Posted()[0], "executer 17");
  EXPECT_FALSE(executer->GetSuccess());
  // The exception's text replaces the default completion message, and the memento also names the
  // exception class.
  EXPECT_EQ(executer->CompletionMessage(), "No rows");
  EXPECT_NE(executer->GetErrorMemento().find("EHL7FailedMethod"), std::string::npos);
}

TEST_F(HL7ExecuterTest, WhateverARunRaisesStaysOnTheWorkerAsAFailure) {
  TRef<TThrowingExecuter> executer = MakeRef<TThrowingExecuter>();
  executer->SetConnection(FConnection);
  TRef<TRecordingSink> sink = MakeRef<TRecordingSink>();
  executer->SetSink(sink);
  executer->DoIt();
  ASSERT_TRUE(WaitUntil([&] { return sink->Posted().size() == 1; }));
  EXPECT_FALSE(executer->GetSuccess());
  // A thrown value without a message is reported under a fixed text. It must not escape the
  // worker, where an uncaught exception would end the process.
  EXPECT_EQ(executer->CompletionMessage(), "Unknown exception");
  EXPECT_NE(executer->GetErrorMemento().find("Unknown exception"), std::string::npos);
}

TEST_F(HL7ExecuterTest, ThePropertyBagIsMadeOnFirstRead) {
  TRef<TStaticExecuter> executer = Static("MSH|D");
  TRef<IPropertyBag> bag = executer->PropertyBag();
  bag->GetStrings().Add("A=1");
  // Later reads must return the same bag, or entries added through an earlier reference would be
  // lost.
  EXPECT_EQ(executer->PropertyBag().get(), bag.get());
  EXPECT_EQ(executer->PropertyBag()->GetStrings().Values("A"), "1");
}

TEST_F(HL7ExecuterTest, TheTableGetterNamesItsTableWithoutPadding) {
  TRef<IJobExecuter> getter = MakeHL7TableGetter(4, 12);
  // The table number goes into the name as plain decimal, so 12 gives "Table 12" without leading
  // zeros. The first argument, 4, becomes the token.
  EXPECT_EQ(getter->JobName(), "Retrieve Lookup Table 12");
  EXPECT_EQ(getter->GetToken(), 4);
}

}  // namespace
}  // namespace halyard
