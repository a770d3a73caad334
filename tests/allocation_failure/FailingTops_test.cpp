// The tops of the program's background work with memory short for the whole of a job: a pooled
// job, the e-mail sender's pass, a letter's send and a look-up's run fail from any of their
// allocations on, and memory stays short through the bookkeeping after the failure. Once memory
// is back, the service goes on: the pool's places are all there, the next e-mail is sent, the
// asker has been told, and no thread that serves has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "allocation_failure/AllocationSweep.h"
#include "collections/ebGrowableThreadPool.h"
#include "collections/ebPxaPool.h"
#include "core/FailureKit.h"
#include "core/ebPxaSync.h"
#include "ebobj/ebThread.h"
#include "email/EMailSender.h"
#include "email/EmailFixture.h"
#include "email/QueuedMessage.h"
#include "ebobj/ebTransportServices.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/HL7Executer.h"
#include "images/ImageDownloads.h"
#include "medication/UMIMSMedicineInformationThreaded.h"
#include "medication/ebMimsCache.h"
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"
#include "shell_ui/UHalyardSendingThread.h"
#include "support/MainThreadQueue.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/alloc/FailingAllocations.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using namespace alloctest;

constexpr std::uint32_t kLongWait = 5000;  // only ever reached when a test fails

// Figures of an armed step on another thread, kept as it ends however it ends (its destructor
// runs as a failure unwinds), for the test thread to read.
struct TArmedFigures {
  std::atomic<std::uint64_t> Allocations{0};
  std::atomic<bool> Failed{false};
  std::atomic<int> Ended{0};
};

class TKeepFigures {
 public:
  explicit TKeepFigures(TArmedFigures& figures) : FFigures(figures) {}
  ~TKeepFigures() {
    FFigures.Allocations = alloctest::Allocations();
    FFigures.Failed = alloctest::Failed();
    ++FFigures.Ended;
  }

 private:
  TArmedFigures& FFigures;
};

// How a step of a test's job runs short of memory: it arms its thread as `Arm` says from `K` and
// allocates until memory runs out, its figures kept however it ends; memory stays short on that
// thread from then on. Counting (arm CountOnly), it ends whole and disarms.
struct TShortOfMemory {
  void (*Arm)(std::uint64_t);
  std::uint64_t K;
  TArmedFigures& Figures;

  void Run() const {
    {
      TKeepFigures keep(Figures);
      Arm(K);
      std::vector<std::unique_ptr<std::string>> held;
      for (int i = 0; i < 40; ++i) held.push_back(std::make_unique<std::string>(64, 'x'));
    }
    Disarm();
  }
};

// A pooled job that arms its worker's thread from its start and allocates until memory runs out:
// memory stays short on that thread from then on, through the pool's bookkeeping, until the
// worker ends (a failed job retires it). Counting (arm CountOnly), it ends whole and disarms.
class TShortOfMemoryJob : public TPxaThreadHandler {
 public:
  TShortOfMemoryJob(void (*arm)(std::uint64_t), std::uint64_t k, TArmedFigures& figures)
      : FShort{arm, k, figures} {}
  void ExecuteInThread(TPxaThread&) override { FShort.Run(); }

 private:
  TShortOfMemory FShort;
};

// A job that says when it starts and waits for its gate.
class TGateJob : public TPxaThreadHandler {
 public:
  explicit TGateJob(TPxaEvent& gate) : FGate(gate) {}
  void ExecuteInThread(TPxaThread&) override {
    ++Started;
    FGate.Wait(kLongWait);
    ++Ran;
  }
  std::atomic<int> Started{0};
  std::atomic<int> Ran{0};

 private:
  TPxaEvent& FGate;
};

TThreadPoolTimings FastTimings() {
  TThreadPoolTimings timings;
  timings.MinimumThreadLifetime = 0;
  timings.ShutdownPollRounds = 5000;
  timings.ShutdownPollInterval = 1;
  return timings;
}

class FailingTops : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
    StartTestFramework();
  }
  void TearDown() override {
    if (!kAllocationsCanFail) return;
    EXPECT_TRUE(WaitUntil([] { return _TPxaGrowableThreadPool::LiveEngineCount() == 0; }));
    StopTestFramework();
  }
};

// A pool of one place and of two: a job that fails while memory stays short gives its place
// back as its worker leaves; afterwards every place takes a job at once.
TEST_F(FailingTops, APoolKeepsEveryPlaceAfterAJobThatFailsWhileMemoryStaysShort) {
  for (const std::int32_t places : {1, 2}) {
    TRef<TPxaGrowableThreadPool> pool =
        NewGrowableThreadPool(places, places, 60000, true, FastTimings());
    TArmedFigures counted;
    ASSERT_TRUE(pool->DispatchThread(
        MakeRef<TShortOfMemoryJob>([](std::uint64_t) { CountOnly(); }, 0, counted)));
    ASSERT_TRUE(WaitUntil([&] { return counted.Ended == 1; }));
    TArmedFigures figures;
    TRoad road;
    road.Name = "a pooled job of a pool of " + std::to_string(places);
    road.Allocations = counted.Allocations;
    road.Job = [&](std::uint64_t k) {
      const int ended = figures.Ended;
      if (!pool->DispatchThread(MakeRef<TShortOfMemoryJob>(FailFrom, k, figures)))
        return std::string("the job was refused");
      // The failed job's worker leaves the pool's list last of all.
      if (!WaitUntil([&] { return figures.Ended > ended && pool->ThreadCount() < places; }))
        return std::string("the worker never left");
      return std::string("the worker left");
    };
    road.After = [&]() -> std::string {
      TPxaEvent gate{true, false};
      std::vector<TRef<TGateJob>> jobs;
      std::string wrong;
      for (std::int32_t place = 0; place < places; ++place) {
        jobs.push_back(MakeRef<TGateJob>(gate));
        if (!pool->DispatchThread(jobs.back()))
          wrong = "job " + std::to_string(place + 1) + " of " + std::to_string(places) + " refused";
      }
      if (wrong.empty() && !WaitUntil([&] {
            int started = 0;
            for (const auto& job : jobs) started += job->Started;
            return started == places;
          }))
        wrong = "not every place took its job at once";
      gate.Signal();
      if (wrong.empty() && !WaitUntil([&] {
            int ran = 0;
            for (const auto& job : jobs) ran += job->Ran;
            return ran == places;
          }))
        wrong = "the jobs did not end";
      return wrong;
    };
    road.Failed = [&] { return figures.Failed.load(); };
    Sweep(road);
    pool->Shutdown();
    if (HasFailure()) return;
  }
}

// A message whose first attempt arms the sending thread and allocates until memory runs out:
// memory stays short on that thread through the sender's bookkeeping after the failure, until
// the next attempt, which gives memory back and sends. Counting (arm CountOnly), the first
// attempt ends whole.
class TShortOfMemoryMessage : public TBaseMessage {
 public:
  TShortOfMemoryMessage(void (*arm)(std::uint64_t), std::uint64_t k, TArmedFigures& figures,
                        std::atomic<int>& attempts)
      : FShort{arm, k, figures}, FAttempts(attempts) {}
  void SendMessage() override {
    if (FAttempts++ > 0) {
      Disarm();
      return;
    }
    FShort.Run();
  }

 private:
  TShortOfMemory FShort;
  std::atomic<int>& FAttempts;
};

class FailingEMailSender : public EmailTest {
 protected:
  void SetUp() override {
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
    EmailTest::SetUp();
    SetSetting("EMAIL", "ADMIN", "admin@example.test");
    SetSetting("EMAIL", "FROM", "halyard@example.test");
    SetSetting("EMAIL", "SMTPHOST", "127.0.0.1");
    SetSetting("EMAIL_THREAD", "WaitTimeOnException_Secs", "1");
    TEMailManagerOptions options;
    options.Folder = Folder.Path();
    options.ScanInterval = std::chrono::milliseconds(20);
    options.WaitUnit = std::chrono::milliseconds(1);
    Manager = CreateEMailManager(options);
  }
  void TearDown() override {
    if (!kAllocationsCanFail) return;
    Manager = nullptr;
    EmailTest::TearDown();
  }
  ScopedFolder Folder{"failing-email"};
  TRef<IEMailManager> Manager;
};

// A send that fails while memory stays short is waited out as any failed send: the thread goes
// on, the message is sent on its next attempt, and the next e-mail after it.
TEST_F(FailingEMailSender, TheSenderGoesOnAfterASendThatFailsWhileMemoryStaysShort) {
  TArmedFigures counted;
  std::atomic<int> countedAttempts{0};
  Manager->SendBaseMessage(MakeRef<TShortOfMemoryMessage>([](std::uint64_t) { CountOnly(); }, 0,
                                                          counted, countedAttempts));
  ASSERT_TRUE(WaitUntil([&] { return counted.Ended == 1; }));
  TArmedFigures figures;
  TRoad road;
  road.Name = "a send of the e-mail sender";
  road.Allocations = counted.Allocations;
  std::atomic<int> attempts{0};
  road.Job = [&](std::uint64_t k) {
    attempts = 0;
    const int ended = figures.Ended;
    Manager->SendBaseMessage(MakeRef<TShortOfMemoryMessage>(FailFrom, k, figures, attempts));
    if (!WaitUntil([&] { return figures.Ended > ended; })) return std::string("never sent");
    // While memory stays short the thread goes on failing its passes, each waited out.
    const std::uint64_t refused = Refused();
    if (!WaitUntil([&] { return Refused() > refused + 10; }))
      return std::string("the sender ended while memory was short");
    return std::string("its passes waited out while memory was short");
  };
  road.After = [&]() -> std::string {
    if (!WaitUntil([&] { return attempts >= 2; }, TestTimeouts::Long()))
      return "the message was not sent again";
    TArmedFigures next;
    std::atomic<int> nextAttempts{0};
    Manager->SendBaseMessage(
        MakeRef<TShortOfMemoryMessage>([](std::uint64_t) {}, 0, next, nextAttempts));
    // Its figures are the last it touches of this scope.
    return WaitUntil([&] { return next.Ended >= 1; }) ? "" : "the next e-mail was not sent";
  };
  road.Failed = [&] { return figures.Failed.load(); };
  Sweep(road);
}

// A letter's send whose container cannot be made: its making arms the sending thread and
// allocates until memory runs out, which stays short through the rest of the job. Counting (arm
// CountOnly), the making ends whole and the send stops there with an error of its own.
class TShortOfMemorySend : public THalyardSendingThread {
 public:
  TShortOfMemorySend(TSendCompleteNotify told, TRef<TSendCompletionPort> port,
                     void (*arm)(std::uint64_t), std::uint64_t k, TArmedFigures& figures,
                     std::atomic<int>& gone)
      : THalyardSendingThread(std::move(told), "MSH|^~\\&|Halyard\r", "", 0, false,
                              std::move(port)),
        FShort{arm, k, figures},
        FGone(gone) {}
  ~TShortOfMemorySend() override { ++FGone; }

 protected:
  std::unique_ptr<THL7Combo> NewCombo() override {
    FShort.Run();
    throw EQDException("counted");
  }

 private:
  TShortOfMemory FShort;
  std::atomic<int>& FGone;
};

class FailingSendingThread : public FailingTops {
 protected:
  void SetUp() override {
    FailingTops::SetUp();
    if (IsSkipped()) return;
    RunningTestFramework().FThreadManager = FThreads;
    FPort = MakeRef<TSendCompletionPort>(std::make_unique<TQueueDispatcher>(FMainThread));
    FPool = NewGrowableThreadPool(1, 1, 60000, true, FastTimings());
  }
  void TearDown() override {
    if (IsSkipped()) return;
    FPool->Shutdown();
    FPort->Close();
    RunningTestFramework().FThreadManager = nullptr;
    FailingTops::TearDown();
  }
  struct TTold {
    int Times = 0;
    bool Success = true;
    std::string Error;
  };
  // Sends on the pool; answers once the job is over and the pool has let it go.
  bool Send(void (*arm)(std::uint64_t), std::uint64_t k, TArmedFigures& figures, TTold& told) {
    const int before = FGone;
    auto send = MakeRef<TShortOfMemorySend>(
        [&told](bool success, const std::string& error) {
          ++told.Times;
          told.Success = success;
          told.Error = error;
        },
        FPort, arm, k, figures, FGone);
    if (!FPool->DispatchThread(TRef<IPxaThreadHandler>(send.get()))) return false;
    send = nullptr;
    return WaitUntil([&] { return FGone == before + 1; });
  }
  // "" once the pool lists no job (the `job` that ended) and runs the next one it is given.
  std::string ThePoolGoesOn(const std::string& job) {
    if (FThreads->GetThreadCount() != 0) return "the " + job + " is still listed as running";
    TPxaEvent open{true, true};
    auto next = MakeRef<TGateJob>(open);
    if (!FPool->DispatchThread(next) || !WaitUntil([&] { return next->Ran == 1; }))
      return "the next job did not run";
    return "";
  }

  std::atomic<int> FGone{0};  // sends freed (a send may outlive a failed wait for it)
  TMainThreadQueue FMainThread;
  TRef<TThreadmanager> FThreads = MakeRef<TThreadmanager>();
  TRef<TSendCompletionPort> FPort;
  TRef<TPxaGrowableThreadPool> FPool;
};

// A send that fails while memory stays short tells its creator, once, that memory ran out, and
// leaves the thread manager's list; the pool's worker takes the next job.
TEST_F(FailingSendingThread, TheCreatorIsToldOfASendThatFailsWhileMemoryStaysShort) {
  TArmedFigures counted;
  TTold countedTold;
  ASSERT_TRUE(Send([](std::uint64_t) { CountOnly(); }, 0, counted, countedTold));
  ASSERT_TRUE(
      FMainThread.PumpUntil([&] { return countedTold.Times == 1; }, std::chrono::seconds(5)));
  ASSERT_EQ(countedTold.Error, "EQDException:counted");
  TArmedFigures figures;
  TTold told;
  TRoad road;
  road.Name = "a letter's send";
  road.Allocations = counted.Allocations;
  road.Job = [&](std::uint64_t k) {
    told = TTold();
    return Send(FailFrom, k, figures, told) ? std::string("the job ended")
                                            : std::string("the job never ended");
  };
  road.After = [&]() -> std::string {
    if (!FMainThread.PumpUntil([&] { return told.Times > 0; }, std::chrono::seconds(5)))
      return "the creator was never told";
    if (told.Times != 1 || told.Success || told.Error != "EOutOfMemory:Out of memory")
      return "told " + std::to_string(told.Times) + " times, " +
             (told.Success ? "success" : "failure") + ": " + told.Error;
    return ThePoolGoesOn("send");
  };
  road.Failed = [&] { return figures.Failed.load(); };
  Sweep(road);
}

// A thread that ends while memory is short leaves the thread manager's list, whichever of the
// allocations of its unregistering fails: the record of how it ended may be lost, the thread is
// not kept (a shut-down would wait for it).
TEST_F(FailingTops, AThreadLeavesTheManagersListWhileMemoryIsShort) {
  TRef<TThreadmanager> threads = MakeRef<TThreadmanager>();
  TPxaEvent open{true, true};
  std::unique_ptr<TPxaThread> thread(
      TPxaThread::CreateThread(MakeRef<TGateJob>(open), /*createSuspended=*/true));
  const std::string info(200, 'x');  // a reason too long to be held in place
  auto unregister = [&] { threads->UnRegisterThread(thread.get(), false, info); };
  threads->RegisterThread(thread.get(), "Task");
  const std::uint64_t allocations = AllocationsOf(unregister);
  ASSERT_EQ(threads->GetThreadCount(), 0);
  Sweep("a thread's unregistering", allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    threads->RegisterThread(thread.get(), "Task");
    const std::string ended = Failing(unregister, arm, k);
    EXPECT_EQ(ended, "");
    EXPECT_EQ(threads->GetThreadCount(), 0);
    return ended.empty() ? std::string("left the list") : ended;
  });
}

// A thread whose memory stays short still waits: a wait on one object or on two, timed out or
// woken by another thread, asks for no memory (a service loop waits out its interval after a
// failure while memory is short, and must not end there).
TEST_F(FailingTops, AWaitAsksForNoMemory) {
  const struct {
    const char* name;
    bool woken;  // the second event signalled by another thread once the wait has begun
    std::uint32_t (*wait)(const TPxaEvent& first, const TPxaEvent& second, std::uint32_t ms);
    std::uint32_t expected;
  } waits[] = {
      {"one event, timed out", false,
       [](const TPxaEvent& first, const TPxaEvent&, std::uint32_t ms) { return first.Wait(ms); },
       WAIT_TIMEOUT},
      {"either of two, timed out", false,
       [](const TPxaEvent& first, const TPxaEvent& second, std::uint32_t ms) {
         return first.WaitforTwo(second, false, ms);
       },
       WAIT_TIMEOUT},
      {"both of two, timed out", false,
       [](const TPxaEvent& first, const TPxaEvent& second, std::uint32_t ms) {
         return first.WaitforTwo(second, true, ms);
       },
       WAIT_TIMEOUT},
      {"either of two, woken by the second", true,
       [](const TPxaEvent& first, const TPxaEvent& second, std::uint32_t ms) {
         return first.WaitforTwo(second, false, ms);
       },
       WAIT_OBJECT_0 + 1},
  };
  for (const auto& wait : waits) {
    SCOPED_TRACE(wait.name);
    // Events no wait has met yet: nothing is kept from an earlier wait.
    TPxaEvent first{true, false};
    TPxaEvent second{true, false};
    std::thread waker;
    if (wait.woken)
      waker = std::thread([&] {
        if (WaitUntil([&] { return WaitingCount(second.Handle()) == 1; })) second.Signal();
      });
    std::uint32_t result = WAIT_FAILED;
    const std::string ended =
        Failing([&] { result = wait.wait(first, second, wait.woken ? kLongWait : 1); }, FailFrom, 1);
    if (waker.joinable()) waker.join();
    EXPECT_EQ(ended, "");
    EXPECT_EQ(result, wait.expected);
    EXPECT_EQ(WaitingCount(first.Handle()), 0u);
    EXPECT_EQ(WaitingCount(second.Handle()), 0u);
  }
}

// A look-up whose message cannot be made: its making arms the worker's thread and allocates
// until memory runs out, which stays short through the rest of the run. Counting (arm
// CountOnly), the making ends whole and the run stops there with an error of its own.
class TShortOfMemoryLookUp : public THL7Executer {
 public:
  TShortOfMemoryLookUp(void (*arm)(std::uint64_t), std::uint64_t k, TArmedFigures& figures,
                       std::atomic<int>& gone)
      : THL7Executer(7, THL7MessageType::mtSTF), FShort{arm, k, figures}, FGone(gone) {}
  ~TShortOfMemoryLookUp() override { ++FGone; }

 protected:
  void PrepareHL7ToSend() override {
    FShort.Run();
    throw EQDException("counted");
  }

 private:
  TShortOfMemory FShort;
  std::atomic<int>& FGone;
};

// A request thread's sink whose ends are made ready as the request thread's are: posting one
// moves it onto the test's main-thread queue.
class TQueueSink : public TebInterfacedObject, public virtual IHL7RequestSink {
 public:
  explicit TQueueSink(TMainThreadQueue& mainThread) : FDispatcher(mainThread) {}
  void PostExecuterDone(const TRef<IHL7Executer>&, std::int32_t key) override {
    FDispatcher.Post([this, key] { Done.push_back(key); });
  }
  void PostJobDone(const TRef<IJobExecuter>&, std::int32_t) override {}
  void PostDataNotify(std::int32_t) override {}
  std::unique_ptr<TPreparedWork> PrepareExecuterDone(const TRef<IHL7Executer>&,
                                                     std::int32_t key) override {
    return FDispatcher.Prepare([this, key] { Done.push_back(key); });
  }
  void PostPrepared(std::unique_ptr<TPreparedWork> prepared) override {
    FDispatcher.PostPrepared(std::move(prepared));
  }
  std::vector<std::int32_t> Done;  // on the main thread

 private:
  TQueueDispatcher FDispatcher;
};

class FailingLookUp : public FailingSendingThread {};

// A memento without its instance's line, which each memento has of its own.
std::string WithoutInstance(const std::string& memento) {
  const std::size_t at = memento.find("INSTANCEID=");
  return at == std::string::npos ? memento : memento.substr(0, at);
}

// A look-up whose run fails while memory stays short ends as memory that ran out, with its
// memento, tells its asker once (its request thread's sink, or its end event), and leaves the
// thread manager's list; the pool's worker takes the next job.
TEST_F(FailingLookUp, TheAskerIsToldOfALookUpThatFailsWhileMemoryStaysShort) {
  SetMainThreadDispatcherFactory(
      [this] { return std::make_unique<TQueueDispatcher>(FMainThread); });
  const std::string outOfMemory =
      WithoutInstance(ExceptionFactory().Create_Memento(*OutOfMemoryFailure()));
  for (const bool throughSink : {true, false}) {
    TRef<TQueueSink> sink = MakeRef<TQueueSink>(FMainThread);
    int ended = 0;
    std::atomic<int> gone{0};  // look-ups freed, which outlive a run while `last` holds them
    TRef<TShortOfMemoryLookUp> last;
    auto run = [&](void (*arm)(std::uint64_t), std::uint64_t k, TArmedFigures& figures) {
      auto lookUp = MakeRef<TShortOfMemoryLookUp>(arm, k, figures, gone);
      lookUp->SetSendTerminationNotification(true);
      if (throughSink)
        lookUp->SetSink(TRef<IHL7RequestSink>(sink.get()));
      else
        lookUp->SetOnTerminate([&ended](TObject*) { ++ended; });
      last = lookUp;
      if (!FPool->DispatchThread(TRef<IPxaThreadHandler>(lookUp.get()))) return false;
      lookUp = nullptr;
      // The run is over once the pool has let it go and the asker's word is on its way.
      return WaitUntil([&] { return last->RunFinished(); });
    };
    auto told = [&] { return throughSink ? static_cast<int>(sink->Done.size()) : ended; };
    TArmedFigures counted;
    ASSERT_TRUE(run([](std::uint64_t) { CountOnly(); }, 0, counted));
    ASSERT_TRUE(FMainThread.PumpUntil([&] { return told() == 1; }, std::chrono::seconds(5)));
    ASSERT_EQ(last->CompletionMessage(), "counted");
    TArmedFigures figures;
    int before = 0;
    TRoad road;
    road.Name = std::string("a look-up's run, told ") +
                (throughSink ? "through its sink" : "by its end event");
    road.Allocations = counted.Allocations;
    road.Job = [&](std::uint64_t k) {
      before = told();
      return run(FailFrom, k, figures) ? std::string("the run ended")
                                       : std::string("the run never ended");
    };
    road.After = [&]() -> std::string {
      if (!FMainThread.PumpUntil([&] { return told() > before; }, std::chrono::seconds(5)))
        return "the asker was never told";
      if (told() != before + 1)
        return "the asker was told " + std::to_string(told() - before) + " times";
      if (last->GetSuccess() || last->CompletionMessage() != kOutOfMemoryText ||
          WithoutInstance(last->GetErrorMemento()) != outOfMemory)
        return "the run ended as " + last->CompletionMessage() + ", its memento " +
               last->GetErrorMemento();
      return ThePoolGoesOn("look-up");
    };
    road.Failed = [&] { return figures.Failed.load(); };
    Sweep(road);
    last = nullptr;
    if (HasFailure()) break;
  }
  SetMainThreadDispatcherFactory(nullptr);
}

// The downloads run on the program's pool, made for the test and shut down after it.
class FailingDownload : public FailingSendingThread {
 protected:
  void SetUp() override {
    if (kAllocationsCanFail) RegisterGlobalThreadPool();
    FailingSendingThread::SetUp();
  }
  void TearDown() override {
    if (!IsSkipped()) ShutdownGlobalThreadPool();
    FailingSendingThread::TearDown();
  }
};

// A thumbnail download whose fetch fails while memory stays short reaches its window once, as
// failed, and the queue's count is back: the next download runs and reaches it too.
TEST_F(FailingDownload, AWindowIsToldOfADownloadThatFailsWhileMemoryStaysShort) {
  std::vector<TImageDownload> told;  // on the main thread
  auto link = MakeRef<TNotifyObject>([&told](TImageDownload& d) { told.push_back(d); });
  TArmedFigures* shortOf = nullptr;
  TArmedFigures counted, figures;
  void (*arm)(std::uint64_t) = [](std::uint64_t) { CountOnly(); };
  std::uint64_t armedK = 0;
  auto fetch = [&](const std::string& url) -> std::string {
    if (url != "short") return "image of " + url;
    TShortOfMemory{arm, armedK, *shortOf}.Run();
    throw EQDException("counted");
  };
  auto queue = MakeRef<TImageDownloadQueue>(TRef<INotifyEvent>(link.get()), fetch,
                                            std::make_unique<TQueueDispatcher>(FMainThread));
  // The download is over once its place is given back, its word to the window on its way.
  auto download = [&](void (*how)(std::uint64_t), std::uint64_t k, TArmedFigures& into) {
    arm = how;
    armedK = k;
    shortOf = &into;
    const int ended = into.Ended;
    queue->Start("1", "short");
    return WaitUntil([&] { return into.Ended > ended && queue->Running() == 0; });
  };
  ASSERT_TRUE(download(arm, 0, counted));
  ASSERT_TRUE(FMainThread.PumpUntil([&] { return told.size() == 1; }, std::chrono::seconds(5)));
  ASSERT_FALSE(told[0].Succeeded);
  TRoad road;
  road.Name = "a thumbnail's download";
  road.Allocations = counted.Allocations;
  road.Job = [&](std::uint64_t k) {
    told.clear();
    return download(FailFrom, k, figures) ? std::string("the download ended")
                                          : std::string("the download never ended");
  };
  road.After = [&]() -> std::string {
    if (!FMainThread.PumpUntil([&] { return !told.empty(); }, std::chrono::seconds(5)))
      return "the window was never told";
    if (told.size() != 1 || told[0].Succeeded || told[0].ID != "1" || !told[0].Image.empty())
      return "told " + std::to_string(told.size()) + " times, the first " +
             (told[0].Succeeded ? "a success" : "a failure") + " of " + told[0].ID;
    queue->Start("2", "next");
    if (!FMainThread.PumpUntil([&] { return told.size() == 2; }, std::chrono::seconds(5)) ||
        !told[1].Succeeded || told[1].Image != "image of next")
      return "the next download did not reach the window";
    return "";
  };
  road.Failed = [&] { return figures.Failed.load(); };
  Sweep(road);
  queue->Cancel();
}

// The queries and replies of a request are made through the HL7 registrar.
class FailingRequest : public FailingSendingThread {
 protected:
  void SetUp() override {
    FailingSendingThread::SetUp();
    if (IsSkipped()) return;
    RegisterHL7();
    RunningTestFramework().FHL7Registrar = MakeRef<TFakeHL7Registrar>();
  }
  void TearDown() override {
    if (!IsSkipped()) RunningTestFramework().FHL7Registrar = nullptr;
    FailingSendingThread::TearDown();
  }
};

// A drug's page whose reply cannot be fetched: the drug server's connections are looked up on
// the worker, which arms its thread there and allocates until memory runs out. Counting (arm
// CountOnly), the look-up ends whole and the fetch stops with an error of its own.
class FailingDrugPage : public FailingRequest {
 protected:
  void SetUp() override {
    FailingRequest::SetUp();
    if (IsSkipped()) return;
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TQueueDispatcher>(FMainThread); });
    SetConnectionManagerAccessor([this]() -> TRef<IConnectionManager> {
      FShort.load()->Run();
      throw EQDException("counted");
    });
  }
  void TearDown() override {
    if (!IsSkipped()) {
      SetConnectionManagerAccessor(nullptr);
      SetMainThreadDispatcherFactory(nullptr);
      ReleaseMimsDiskCache();
    }
    FailingRequest::TearDown();
  }
  std::atomic<const TShortOfMemory*> FShort{nullptr};
};

// What a one-off worker's asker was told, on the main thread.
struct TToldOnce {
  int Times = 0;
  std::string Failure;  // "" for a job that ended well
};

// Sweeps the third arm over a one-off worker whose asker is told how its job ended: `run` runs
// one job short of memory as it is given and answers whether its worker ended, its word to the
// asker landing in `told`. Counting, the job fails with an error of its own (told as `counted`);
// failing while memory stays short, the asker is told once, as `outOfMemory`, and `kept` holds
// ("" from it); the next job is told again.
void SweepToldWorker(const std::string& name, TToldOnce& told,
                     const std::function<bool(const TShortOfMemory&)>& run,
                     const std::string& counted, const std::string& outOfMemory,
                     const std::function<std::string()>& kept = [] { return std::string(); }) {
  TArmedFigures countedFigures;
  ASSERT_TRUE(run({[](std::uint64_t) { CountOnly(); }, 0, countedFigures}));
  ASSERT_EQ(told.Times, 1);
  ASSERT_EQ(told.Failure, counted);
  TArmedFigures figures;
  TRoad road;
  road.Name = name;
  road.Allocations = countedFigures.Allocations;
  road.Job = [&](std::uint64_t k) {
    told = TToldOnce();
    return run({FailFrom, k, figures}) ? std::string("the worker ended")
                                       : std::string("the worker never ended");
  };
  road.After = [&]() -> std::string {
    if (told.Times != 1 || told.Failure != outOfMemory)
      return "told " + std::to_string(told.Times) + " times: " + told.Failure;
    if (std::string wrong = kept(); !wrong.empty()) return wrong;
    TArmedFigures next;
    told = TToldOnce();
    if (!run({[](std::uint64_t) { CountOnly(); }, 0, next}) || told.Times != 1)
      return "the next job was not told";
    return "";
  };
  road.Failed = [&] { return figures.Failed.load(); };
  Sweep(road);
}

// A drug's page that fails while memory stays short is told to the writer, once, as memory that
// ran out, and the worker ends; the next page is asked for and told again.
TEST_F(FailingDrugPage, TheWriterIsToldOfAPageThatFailsWhileMemoryStaysShort) {
  TToldOnce told;
  std::atomic<bool> ended{false};
  // The page is over once the writer's word has run and the worker has ended.
  auto page = [&](const TShortOfMemory& how) {
    FShort = &how;
    ended = false;
    auto thread = CreateMIMSAbbreviatedInformationThread();
    thread->SetProdCode("P1");
    thread->SetOnCompleted([&told](const std::string&, const std::string&) {
      ++told.Times;
      told.Failure.clear();
    });
    thread->SetOnFailed([&told](const std::string& code, const std::string& message) {
      ++told.Times;
      told.Failure = code + ":" + message;
    });
    thread->SetOnTerminate([&ended] { ended = true; });
    const int before = told.Times;
    thread->Start();
    thread = nullptr;
    // A writer never told leaves the queue empty: the wait for it ends at its bound.
    FMainThread.PumpUntil([&] { return told.Times > before; }, std::chrono::seconds(2));
    return WaitUntil([&] { return ended.load(); });
  };
  SweepToldWorker("a drug's page", told, page, "P1:counted",
                  std::string("P1:") + kOutOfMemoryText);
}

// A script history whose query fails while memory stays short (its sending arms the worker's
// thread and allocates until memory runs out) tells its owner, once, that memory ran out, and
// keeps it as its failure; its worker ends, and the next retrieval is told again.
TEST_F(FailingRequest, TheOwnerIsToldOfAHistoryThatFailsWhileMemoryStaysShort) {
  TToldOnce told;
  std::string failureMessage;
  auto retrieve = [&](const TShortOfMemory& how) {
    TPrescriptionHistoryMessageRetrieverThread thread(
        std::make_unique<TQueueDispatcher>(FMainThread));
    thread.SetOnFailed([&told](const std::string& reason) {
      ++told.Times;
      told.Failure = reason;
    });
    thread.Retriever().SetOnHL7Execute([&how](THL7Combo&) -> std::string {
      how.Run();
      throw EQDException("counted");
    });
    const int before = told.Times;
    thread.Run(nullptr, nullptr, TDateRangeFilter::drAll);
    // An owner never told leaves the queue empty: the wait for it ends at its bound.
    FMainThread.PumpUntil([&] { return told.Times > before; }, std::chrono::seconds(2));
    const bool over = WaitUntil([&] { return thread.Finished(); });
    failureMessage = thread.FailureMessage();
    return over;
  };
  SweepToldWorker("a script history's retrieval", told, retrieve, "counted", kOutOfMemoryText,
                  [&] {
                    return failureMessage == kOutOfMemoryText ? std::string()
                                                              : "kept " + failureMessage;
                  });
}

}  // namespace
}  // namespace halyard
