// The request-thread component: runs requests and jobs on the global thread pool and raises
// their ends, with the caller's token, on the thread that owns it (the main thread).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/ebInterface.h"
#include "hl7client/lookups/HL7InThreadIntf.h"

namespace halyard {

class IMainThreadDispatcher;

inline constexpr const char* kExecutionObjectNotFound = "Could not find execution Object";
inline constexpr const char* kJobObjectNotFound = "Assertion failure";
inline constexpr const char* kRequestAlreadyOutstanding = "Duplicates not allowed";

// A component that owns a main-thread mailbox, made on first need: workers post to it and the
// posted work runs later on the main thread, or not at all once the component is gone.
class TebHandleComponent : public TebInterfacedObject {
 public:
  // Work posted for the component; it runs on the main thread while the component lives.
  using TPostedWork = std::function<void(TebHandleComponent& component)>;

  // What workers hold: posting is safe from any thread and never blocks.
  class TMailbox : public TebInterfacedObject {
   public:
    explicit TMailbox(TebHandleComponent& owner);
    ~TMailbox() override;
    void Post(TPostedWork work);
    // Work made ready to post later through PostPrepared, which then asks for no memory.
    std::unique_ptr<TPreparedWork> Prepare(TPostedWork work);
    void PostPrepared(std::unique_ptr<TPreparedWork> prepared);
    // The component is going: work posted or still queued is dropped.
    void Detach() { FOwner = nullptr; }

   private:
    std::unique_ptr<IMainThreadDispatcher> FDispatcher;
    // Read and cleared on the main thread only.
    TebHandleComponent* FOwner;
  };

  TebHandleComponent();
  ~TebHandleComponent() override;

  // True once the mailbox has been made.
  bool HandleAllocated() const { return FMailbox != nullptr; }
  // Made on first read with a dispatcher from CreateMainThreadDispatcher().
  const TRef<TMailbox>& Handle();

 private:
  TRef<TMailbox> FMailbox;
};

class THL7InThread : public TebHandleComponent, public virtual IHL7RequestThread {
 public:
  THL7InThread();
  ~THL7InThread() override;

  // --- IHL7RequestThread
  void ExecuteObject(std::int32_t token, const TRef<IHL7Executer>& executionObject) override;
  // Sends the ready ER7 text to the server "DEFAULT" as a static executer.
  void ExecuteHL7InThread(std::int32_t token, const std::string& hl7Message,
                          THL7MessageType messageType) override;
  void ExecuteJob(std::int32_t token, const TRef<IJobExecuter>& job) override;
  void SetOnReceiveServerResponse(TReceiveServerResponseEvent event) override {
    FOnReceiveServerResponse = std::move(event);
  }
  void SetOnJobDone(TJobDoneEvent event) override { FOnJobDone = std::move(event); }
  void SetOnExecutionObjectback(TExecutionObjectEvent event) override {
    FOnExecutionObjectback = std::move(event);
  }
  void SetOnDataNotify(TDataNotifyEvent event) override { FOnDataNotify = std::move(event); }
  std::string LastError() override { return FLastError; }
  [[noreturn]] void RaiseLastError() override;
  bool Active() override { return FActiveCount > 0; }
  void Disconnect() override;

  // The posted ends, on the main thread.
  void ExecuterDone(const TRef<IHL7Executer>& executer, std::int32_t key);
  void JobDone(const TRef<IJobExecuter>& job, std::int32_t key);
  void DataNotify(std::int32_t token);

 protected:
  virtual void DoReceiveServerResponse(bool success, std::int32_t token,
                                       const std::string& hl7Response);
  virtual void DoExecutionObjectback(std::int32_t token, const TRef<IHL7Producer>& producer);
  virtual void DoDataNotify(std::int32_t token);
  virtual void DoJobDone(std::int32_t token, const TRef<IJobExecuter>& job);

 private:
  struct TOutstanding {
    std::int32_t Token = 0;
    TRef<IInterface> Object;
  };
  // A key unused among the outstanding requests; raises when `object` is outstanding already.
  std::int32_t StartRequest(std::int32_t token, const TRef<IInterface>& object);
  // Counts a finished request off and gives the caller's token of `key`, its entry removed; false
  // when Disconnect forgot the request. A key never started is an assertion failure.
  bool FinishRequest(std::int32_t key, bool success, const std::string& memento,
                     const char* notFound, std::int32_t& token);

  TReceiveServerResponseEvent FOnReceiveServerResponse;
  TExecutionObjectEvent FOnExecutionObjectback;
  TDataNotifyEvent FOnDataNotify;
  TJobDoneEvent FOnJobDone;
  TRef<IHL7RequestSink> FSink;
  // Keys forgotten by Disconnect whose results may still arrive.
  std::set<std::int32_t> FDroppedKeys;
  // Request key to the caller's token and the object, held until its result has been handled.
  std::map<std::int32_t, TOutstanding> FOutstanding;
  std::string FLastError;
  std::int32_t FActiveCount = 0;
  std::int32_t FLastKey = 0;
};

// Installs THL7InThread as the request thread that CreateHL7RequestThread() makes.
void RegisterHL7RequestThread();

}  // namespace halyard
