// A stand-in for the message-intake subsystem's request thread: requests and jobs run on the
// global thread pool and their ends are posted to a main-thread queue that the test drains on
// its own thread; request producers whose replies a test scripts.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "collections/ebPxaPool.h"
#include "core/ebPxaThread.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/lookups/HL7InThreadIntf.h"
#include "logging/ebStatusManager.h"
#include "support/MainThreadQueue.h"
#include "support/TestHelpers.h"

namespace halyard {

// The test's main thread: work posted from any thread waits here until the test pumps it.
class TTestMainThread : public TMainThreadQueue {
 public:
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = TestTimeouts::Short()) {
    return TMainThreadQueue::PumpUntil(done, timeout);
  }
};

class TPostingDispatcher : public TQueueDispatcher {
 public:
  using TQueueDispatcher::TQueueDispatcher;
};

// A request whose exchange gives a scripted reply (or fails).
class TScriptedExecuter : public TebInterfacedObject, public virtual IPatientLookupProducer {
 public:
  TScriptedExecuter(std::string reply, bool success) : FReply(std::move(reply)), FSuccess(success) {}
  void DoIt() override {}
  bool ExecuteInCallingThread(const TRef<IInterface>&) override {
    FRan = true;
    return FSuccess;
  }
  std::string GetResponse() override { return FRan ? FReply : std::string(); }
  bool GetSuccess() override { return FRan && FSuccess; }
  std::string GetErrorMemento() override { return FSuccess ? "" : "MEMENTO"; }
  void SetConnection(const TRef<IHL7Connect>& connection) override { Connection = connection; }
  void SetSurname(const std::string& value) override { Surname = value; }
  void SetFirstname(const std::string& value) override { Firstname = value; }
  void SetDOB(const std::string& value) override { DOB = value; }
  void SetMaxMatches(std::int32_t value) override { MaxMatches = value; }
  void SetMatchType(TLookupMatchType value) override { MatchType = value; }
  void SetSink(const TRef<IHL7RequestSink>&) override {}
  void SetToken(std::int32_t value) override { Token = value; }
  std::int32_t GetToken() override { return Token; }

  TRef<IHL7Connect> Connection;
  std::string Surname, Firstname, DOB;
  std::int32_t MaxMatches = 0;
  TLookupMatchType MatchType = TLookupMatchType::mtExact;
  std::int32_t Token = -1;
  THL7MessageType MessageType = THL7MessageType::mtORU_R;
  std::string IDNumber;

 private:
  std::string FReply;
  bool FSuccess;
  std::atomic<bool> FRan{false};
};

// The request thread: runs on the global pool, raises its events through the dispatcher.
class TFakeRequestThread : public TebInterfacedObject, public virtual IHL7RequestThread {
 public:
  explicit TFakeRequestThread(std::unique_ptr<IMainThreadDispatcher> dispatcher)
      : FDispatcher(std::move(dispatcher)) {}

  void ExecuteObject(std::int32_t token, const TRef<IHL7Executer>& executer) override {
    Started.fetch_add(1);
    TRef<TFakeRequestThread> self(this);
    Run([self, token, executer] {
      const bool success = executer->ExecuteInCallingThread(nullptr);
      const std::string reply = executer->GetResponse();
      self->FDispatcher->Post([self, success, token, reply] {
        if (self->FOnResponse) self->FOnResponse(self.get(), success, token, reply);
      });
    });
  }
  void ExecuteHL7InThread(std::int32_t token, const std::string& hl7Message,
                          THL7MessageType) override {
    SentTexts.push_back(hl7Message);
    ExecuteObject(token, MakeRef<TScriptedExecuter>("ECHO " + hl7Message, true));
  }
  void ExecuteJob(std::int32_t token, const TRef<IJobExecuter>& job) override {
    Started.fetch_add(1);
    JobNames.push_back(job->JobName());
    TRef<TFakeRequestThread> self(this);
    Run([self, token, job] {
      job->Execute();
      self->FDispatcher->Post([self, token, job] {
        if (self->FOnJobDone) self->FOnJobDone(self.get(), token, job);
      });
    });
  }
  void SetOnReceiveServerResponse(TReceiveServerResponseEvent event) override {
    FOnResponse = std::move(event);
  }
  void SetOnJobDone(TJobDoneEvent event) override { FOnJobDone = std::move(event); }
  void SetOnExecutionObjectback(TExecutionObjectEvent) override {}
  void SetOnDataNotify(TDataNotifyEvent) override {}
  std::string LastError() override { return {}; }
  [[noreturn]] void RaiseLastError() override { throw EQDException("No error"); }
  bool Active() override { return false; }
  void Disconnect() override {}

  std::atomic<int> Started{0};
  std::vector<std::string> SentTexts;
  std::vector<std::string> JobNames;

 private:
  class TWork : public TPxaThreadHandler {
   public:
    explicit TWork(std::function<void()> work) : FWork(std::move(work)) {}
    void ExecuteInThread(TPxaThread&) override { FWork(); }

   private:
    std::function<void()> FWork;
  };
  static void Run(std::function<void()> work) {
    ASSERT_TRUE(DispatchToGlobalThreadPool(MakeRef<TWork>(std::move(work))));
  }

  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
  TReceiveServerResponseEvent FOnResponse;
  TJobDoneEvent FOnJobDone;
};

// Producers whose requests answer the replies a test queued, in order ("" when none is left).
class TScriptedProducers : public TebInterfacedObject, public virtual IHL7RequestProducers {
 public:
  TRef<IPatientLookupProducer> ProducePatientLookup(std::int32_t token,
                                                    THL7MessageType messageType) override {
    TRef<TScriptedExecuter> producer = Next();
    producer->Token = token;
    producer->MessageType = messageType;
    return producer;
  }
  TRef<IHL7Executer> ProduceProviderLookupForIDNumber(const std::string& idNumber,
                                                      std::int32_t token,
                                                      THL7MessageType messageType) override {
    TRef<TScriptedExecuter> producer = Next();
    producer->IDNumber = idNumber;
    producer->Token = token;
    producer->MessageType = messageType;
    return producer;
  }
  TRef<IJobExecuter> HL7TableGetter(std::int32_t subscriberID, std::int32_t tableNumber) override {
    return MakeHL7TableGetter(subscriberID, tableNumber);
  }

  void Queue(const std::string& reply, bool success = true) {
    std::lock_guard<std::mutex> guard(FLock);
    FReplies.push_back({reply, success});
  }
  std::vector<TRef<TScriptedExecuter>> Made() {
    std::lock_guard<std::mutex> guard(FLock);
    return FMade;
  }

 private:
  TRef<TScriptedExecuter> Next() {
    std::lock_guard<std::mutex> guard(FLock);
    std::pair<std::string, bool> reply{"", true};
    if (!FReplies.empty()) {
      reply = FReplies.front();
      FReplies.pop_front();
    }
    FMade.push_back(MakeRef<TScriptedExecuter>(reply.first, reply.second));
    return FMade.back();
  }

  std::mutex FLock;
  std::deque<std::pair<std::string, bool>> FReplies;
  std::vector<TRef<TScriptedExecuter>> FMade;
};

// Installs the fakes around a test: call Install after the framework started, Remove before it
// stops.
struct TFakeRequestSubsystem {
  TTestMainThread MainThread;
  TRef<TScriptedProducers> Producers = MakeRef<TScriptedProducers>();
  TRef<TFakeRequestThread> Thread;

  void Install() {
    Thread = MakeRef<TFakeRequestThread>(std::make_unique<TPostingDispatcher>(MainThread));
    SetHL7RequestThreadFactory([this] { return TRef<IHL7RequestThread>(Thread); });
    SetHL7RequestProducers(Producers);
    ReleaseThreadedLookup();
  }
  void Remove() {
    ReleaseThreadedLookup();
    SetHL7RequestThreadFactory(nullptr);
    SetHL7RequestProducers(nullptr);
    // Work still under way finishes before the test's objects go.
    MainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  }
};

}  // namespace halyard
