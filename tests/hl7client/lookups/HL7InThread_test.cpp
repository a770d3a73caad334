// The request-thread component against the fake messaging server on 127.0.0.1: ends raised on
// the test's main thread with the caller's token in finishing order, failures and their memento,
// the producer event after the response, Active, Disconnect, refused double starts, jobs, data
// notifications, and a component destroyed with requests outstanding.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "hl7client/RequestThreadLoopbackFixture.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/lookups/HL7Executer.h"
#include "hl7client/lookups/HL7InThread.h"
#include "hl7client/lookups/HL7Producer.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// A request that, once the reply is in, waits for the test to open its gate (or fails, or sends
// a data notification).
class TGatedExecuter : public THL7Executer {
 public:
  explicit TGatedExecuter(const std::string& controlID, bool gated = true,
                          std::int32_t createdWith = 0)
      : THL7Executer(createdWith, THL7MessageType::mtORU_R), FGated(gated) {
    SetHL7ToSend("MSH|^~\\&|C|F|S|F|20240601||ORU^R01|" + controlID + "|P|2.3.1\r");
    FGate = FOpen.get_future().share();
  }
  void Open() { FOpen.set_value(); }
  std::atomic<bool> Finished{false};
  bool NotifyData = false;

 protected:
  void ProcessResponse() override {
    if (FGated) FGate.wait_for(TestTimeouts::Short());
    if (NotifyData) SendDataNotifyMessage();
    Finished = true;
  }

 private:
  bool FGated;
  std::promise<void> FOpen;
  std::shared_future<void> FGate;
};

// A producer whose reply is refused.
class TRefusedProducer : public THL7Producer {
 public:
  explicit TRefusedProducer(const std::string& controlID)
      : THL7Producer(0, THL7MessageType::mtORU_R), FControlID(controlID) {}

 protected:
  void ProduceHL7Now() override {
    Container().LoadFromString("MSH|^~\\&|C|F|S|F|20240601||ORU^R01|" + FControlID +
                               "|P|2.3.1\r");
  }
  void ProcessResponse() override { throw EHL7FailedMethod("The reply was refused"); }

 private:
  std::string FControlID;
};

class TFailingJob : public TJobExecuter {
 public:
  TFailingJob() : TJobExecuter(0, "Count the tables") {}

 protected:
  bool PerformJob(TPxaThread*) override { return false; }
};

class HL7InThreadTest : public TRequestThreadLoopbackTest {
 protected:
  void SetUp() override {
    TRequestThreadLoopbackTest::SetUp();
    // The reply names the request it answers by its control ID.
    FResponder = [](const std::string&, const std::string& body) {
      return std::string(kLoopbackReplyHeader) + "NTE|1||" + LoopbackFieldOf(body, "MSH", 10) +
             "\r";
    };
    FThread = MakeRef<THL7InThread>();
    FThread->SetOnReceiveServerResponse(
        [this](TObject*, bool success, std::int32_t token, const std::string& response) {
          FEvents.push_back("response " + std::string(success ? "ok " : "failed ") +
                            std::to_string(token) + " " + LoopbackFieldOf(response, "NTE", 3));
        });
    FThread->SetOnExecutionObjectback(
        [this](TObject*, std::int32_t token, const TRef<IHL7Producer>&) {
          FEvents.push_back("producer " + std::to_string(token));
        });
    FThread->SetOnJobDone([this](TObject*, std::int32_t token, const TRef<IJobExecuter>& job) {
      FEvents.push_back("job " + std::to_string(token) + (job->GetSuccess() ? " ok" : " failed"));
    });
    FThread->SetOnDataNotify([this](TObject*, std::int32_t token) {
      FEvents.push_back("data " + std::to_string(token));
    });
  }
  void TearDown() override {
    FThread = nullptr;
    TRequestThreadLoopbackTest::TearDown();
  }
  bool PumpEvents(std::size_t count) {
    return FMainThread.PumpUntil([&] { return FEvents.size() >= count; });
  }

  TRef<THL7InThread> FThread;
  std::vector<std::string> FEvents;
};

TEST_F(HL7InThreadTest, TwoRequestsWithOneTokenComeBackInTheOrderTheyFinish) {
  EXPECT_FALSE(FThread->HandleAllocated());
  EXPECT_FALSE(FThread->Active());
  TRef<TGatedExecuter> first = MakeRef<TGatedExecuter>("FIRST");
  TRef<TGatedExecuter> second = MakeRef<TGatedExecuter>("SECOND", false);
  FThread->ExecuteObject(7, first);
  EXPECT_TRUE(FThread->HandleAllocated());
  FThread->ExecuteObject(7, second);
  ASSERT_TRUE(PumpEvents(1));
  EXPECT_TRUE(FThread->Active());
  first->Open();
  ASSERT_TRUE(PumpEvents(2));
  EXPECT_EQ(FEvents, (std::vector<std::string>{"response ok 7 SECOND", "response ok 7 FIRST"}));
  EXPECT_FALSE(FThread->Active());
  // The executer carries the request key; the caller's token stays as it was made.
  EXPECT_NE(first->GetToken(), second->GetToken());
  EXPECT_EQ(first->OriginalToken(), 0);
  EXPECT_EQ(FThread->LastError(), "");
}

TEST_F(HL7InThreadTest, AFailedProducerReportsFailureThenItselfAndKeepsItsMemento) {
  TRef<TRefusedProducer> producer = MakeRef<TRefusedProducer>("BAD");
  FThread->ExecuteObject(3, producer);
  ASSERT_TRUE(PumpEvents(2));
  EXPECT_EQ(FEvents, (std::vector<std::string>{"response failed 3 BAD", "producer 3"}));
  EXPECT_FALSE(producer->GetSuccess());
  EXPECT_EQ(producer->CompletionMessage(), "The reply was refused");
  ASSERT_FALSE(FThread->LastError().empty());
  try {
    FThread->RaiseLastError();
    FAIL() << "nothing raised";
  } catch (const EHL7FailedMethod& e) {
    EXPECT_THAT(e.Message(), ::testing::HasSubstr("The reply was refused"));
  }
  // A later success leaves the memento of the failure in place.
  FThread->ExecuteObject(4, MakeRef<TGatedExecuter>("GOOD", false));
  ASSERT_TRUE(PumpEvents(3));
  EXPECT_EQ(FEvents[2], "response ok 4 GOOD");
  EXPECT_EQ(FThread->LastError(), producer->GetErrorMemento());
}

TEST_F(HL7InThreadTest, AServerThatAnswersNothingGivesFailureWithAnEmptyResponse) {
  GoSilent();
  FThread->ExecuteHL7InThread(9, "MSH|^~\\&|C|F|S|F|20240601||ORU^R01|LOST|P|2.3.1\r",
                              THL7MessageType::mtORU_R);
  ASSERT_TRUE(PumpEvents(1));
  EXPECT_EQ(FEvents[0], "response failed 9 ");
  EXPECT_FALSE(FThread->LastError().empty());
}

TEST_F(HL7InThreadTest, AReadyTextGoesToTheDefaultServerInTheAnsiCodePage) {
  // "Ω" has no Windows-1252 byte; "é" has one (E9) and survives, as that byte on the wire.
  FThread->ExecuteHL7InThread(
      5, "MSH|^~\\&|C|F|S|F|20240601||ORU^R01|TEXT|P|2.3.1\rNTE|1||caf\xC3\xA9 \xCE\xA9\r",
      THL7MessageType::mtORU_R);
  ASSERT_TRUE(PumpEvents(1));
  EXPECT_EQ(FEvents[0], "response ok 5 TEXT");
  ASSERT_EQ(Bodies().size(), 1u);
  const std::string sent = Bodies()[0];
  EXPECT_EQ(sent.find("\xCE\xA9"), std::string::npos) << sent;
  EXPECT_NE(sent.find("caf\xE9 ?"), std::string::npos) << sent;
}

TEST_F(HL7InThreadTest, DisconnectForgetsTheOutstandingRequestsAtOnce) {
  TRef<TGatedExecuter> first = MakeRef<TGatedExecuter>("ONE");
  TRef<TGatedExecuter> second = MakeRef<TGatedExecuter>("TWO");
  FThread->ExecuteObject(1, first);
  FThread->ExecuteObject(2, second);
  EXPECT_TRUE(FThread->Active());
  FThread->Disconnect();
  EXPECT_FALSE(FThread->Active());
  first->Open();
  second->Open();
  ASSERT_TRUE(WaitUntil([&] { return first->Finished && second->Finished; }));
  FMainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(FEvents.empty());
  // The component goes on serving new requests.
  FThread->ExecuteObject(3, MakeRef<TGatedExecuter>("THREE", false));
  ASSERT_TRUE(PumpEvents(1));
  EXPECT_EQ(FEvents, (std::vector<std::string>{"response ok 3 THREE"}));
}

TEST_F(HL7InThreadTest, StartingAnOutstandingExecuterAgainIsRefused) {
  TRef<TGatedExecuter> executer = MakeRef<TGatedExecuter>("TWICE");
  FThread->ExecuteObject(1, executer);
  ExpectRaises<EListError>([&] { FThread->ExecuteObject(2, executer); }, "Duplicates not allowed");
  executer->Open();
  ASSERT_TRUE(PumpEvents(1));
  FMainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(FEvents, (std::vector<std::string>{"response ok 1 TWICE"}));
  EXPECT_FALSE(FThread->Active());
}

TEST_F(HL7InThreadTest, AFailedJobReportsWithAnEmptyMemento) {
  TRef<IJobExecuter> job = MakeRef<TFailingJob>();
  FThread->ExecuteJob(11, job);
  ASSERT_TRUE(PumpEvents(1));
  EXPECT_EQ(FEvents, (std::vector<std::string>{"job 11 failed"}));
  EXPECT_EQ(job->GetErrorMemento(), "");
  EXPECT_FALSE(FThread->Active());
}

TEST_F(HL7InThreadTest, ADataNotificationCarriesTheCallersToken) {
  // The notification names the token the executer was made with, not the one it was started
  // under.
  TRef<TGatedExecuter> executer = MakeRef<TGatedExecuter>("NOTE", false, 42);
  executer->NotifyData = true;
  FThread->ExecuteObject(21, executer);
  ASSERT_TRUE(PumpEvents(2));
  EXPECT_EQ(FEvents, (std::vector<std::string>{"data 42", "response ok 21 NOTE"}));
}

TEST_F(HL7InThreadTest, DestroyingTheComponentWaitsForNothingAndLateResultsAreDropped) {
  const auto idleStart = std::chrono::steady_clock::now();
  MakeRef<THL7InThread>();
  TRef<TGatedExecuter> executer = MakeRef<TGatedExecuter>("LATE");
  FThread->ExecuteObject(1, executer);
  FThread = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - idleStart, std::chrono::milliseconds(1000));
  executer->Open();
  ASSERT_TRUE(WaitUntil([&] { return executer->Finished.load(); }));
  FMainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(FEvents.empty());
  EXPECT_TRUE(executer->GetSuccess());
}

TEST_F(HL7InThreadTest, ARequestThePoolTurnsAwayComesBackAsAFailureWithItsError) {
  // A stopped pool refuses every run; the requester still hears of each one.
  ShutdownGlobalThreadPool();
  struct Case {
    const char* Name;
    std::function<void()> Start;
    std::string Event;
  } cases[] = {
      {"executer", [&] { FThread->ExecuteObject(1, MakeRef<TGatedExecuter>("TURNED", false)); },
       "response failed 1 "},
      {"producer", [&] { FThread->ExecuteObject(2, MakeRef<TRefusedProducer>("AWAY")); },
       "producer 2"},
      {"job", [&] { FThread->ExecuteJob(3, MakeRef<TFailingJob>()); }, "job 3 failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FEvents.clear();
    c.Start();
    EXPECT_TRUE(FThread->Active()) << "reported before the caller got control back";
    ASSERT_TRUE(FMainThread.PumpUntil([&] { return !FThread->Active(); }));
    ASSERT_FALSE(FEvents.empty());
    EXPECT_EQ(FEvents.back(), c.Event);
    try {
      FThread->RaiseLastError();
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_THAT(e.Message(), ::testing::HasSubstr("Failed pooled thread method"));
    }
  }
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(HL7InThreadTest, ManyOutstandingRequestsOnAFullPoolAllComeBack) {
  // As many requests outstanding as the pool has workers, each end starting the next at once.
  constexpr int kWorkers = 24;
  constexpr int kRequests = 1500;
  FGlobal->WriteInteger(kThreadingSection, kMaximumThreadsKey, kWorkers);
  int started = 0;
  int failed = 0;
  std::size_t answered = 0;
  const auto startNext = [&] {
    ++started;
    FThread->ExecuteObject(started, MakeRef<TGatedExecuter>("N" + std::to_string(started),
                                                             false));
  };
  FThread->SetOnReceiveServerResponse([&](TObject*, bool success, std::int32_t,
                                          const std::string&) {
    ++answered;
    if (!success) ++failed;
    if (started < kRequests) startNext();
  });
  for (int window = 0; window < kWorkers; ++window) startNext();
  EXPECT_TRUE(FMainThread.PumpUntil([&] { return answered >= kRequests; },
                                    std::chrono::seconds(60)))
      << answered << " of " << kRequests << " answered";
  EXPECT_EQ(failed, 0) << FThread->LastError();
  EXPECT_FALSE(FThread->Active());
}

}  // namespace
}  // namespace halyard
