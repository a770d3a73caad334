// The request-thread component, and the installed request thread and request producers of the
// message-intake subsystem.
#include "hl7client/lookups/HL7InThread.h"

#include <climits>
#include <mutex>
#include <utility>

#include "core/Exception.h"
#include "ebobj/ebTransportServices.h"
#include "hl7client/lookups/HL7Executer.h"
#include "hl7client/lookups/HL7InThreadIntf.h"
#include "logging/ebStatusManager.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

struct TInstalled {
  std::mutex Lock;
  THL7RequestThreadFactory Factory;
  TRef<IHL7RequestProducers> Producers;
};

TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

}  // namespace

void SetHL7RequestThreadFactory(THL7RequestThreadFactory factory) {
  std::lock_guard<std::mutex> guard(Installed().Lock);
  Installed().Factory = std::move(factory);
}

void SetHL7RequestProducers(TRef<IHL7RequestProducers> producers) {
  std::lock_guard<std::mutex> guard(Installed().Lock);
  Installed().Producers = std::move(producers);
}

TRef<IHL7RequestThread> CreateHL7RequestThread() {
  THL7RequestThreadFactory factory;
  {
    std::lock_guard<std::mutex> guard(Installed().Lock);
    factory = Installed().Factory;
  }
  if (!factory) throw EQDException("No request thread is installed");
  return factory();
}

TRef<IHL7RequestProducers> HL7RequestProducers() {
  std::lock_guard<std::mutex> guard(Installed().Lock);
  if (!Installed().Producers) throw EQDException("No request producers are installed");
  return Installed().Producers;
}

}  // namespace halyard

// ---------------------------------------------------------------------------------------------
// The request-thread component
// ---------------------------------------------------------------------------------------------

namespace halyard {

TebHandleComponent::TMailbox::TMailbox(TebHandleComponent& owner)
    : FDispatcher(CreateMainThreadDispatcher()), FOwner(&owner) {}

TebHandleComponent::TMailbox::~TMailbox() = default;

void TebHandleComponent::TMailbox::Post(TPostedWork work) {
  TRef<TMailbox> self(this);
  FDispatcher->Post([self, work = std::move(work)] {
    if (self->FOwner) work(*self->FOwner);
  });
}

std::unique_ptr<TPreparedWork> TebHandleComponent::TMailbox::Prepare(TPostedWork work) {
  TRef<TMailbox> self(this);
  return FDispatcher->Prepare([self, work = std::move(work)] {
    if (self->FOwner) work(*self->FOwner);
  });
}

void TebHandleComponent::TMailbox::PostPrepared(std::unique_ptr<TPreparedWork> prepared) {
  FDispatcher->PostPrepared(std::move(prepared));
}

// ---------------------------------------------------------------------------------------------
// A sink's prepared ends, by default: the call kept for the post.

namespace {

struct TKeptSinkCall : TPreparedWork {
  explicit TKeptSinkCall(std::function<void()> call) : Call(std::move(call)) {}
  std::function<void()> Call;
};

}  // namespace

std::unique_ptr<TPreparedWork> IHL7RequestSink::PrepareExecuterDone(
    const TRef<IHL7Executer>& executer, std::int32_t key) {
  return std::make_unique<TKeptSinkCall>(
      [this, executer, key] { PostExecuterDone(executer, key); });
}

std::unique_ptr<TPreparedWork> IHL7RequestSink::PrepareJobDone(const TRef<IJobExecuter>& job,
                                                               std::int32_t key) {
  return std::make_unique<TKeptSinkCall>([this, job, key] { PostJobDone(job, key); });
}

void IHL7RequestSink::PostPrepared(std::unique_ptr<TPreparedWork> prepared) {
  if (auto* kept = dynamic_cast<TKeptSinkCall*>(prepared.get())) kept->Call();
}

TebHandleComponent::TebHandleComponent() = default;

TebHandleComponent::~TebHandleComponent() {
  if (FMailbox) FMailbox->Detach();
}

const TRef<TebHandleComponent::TMailbox>& TebHandleComponent::Handle() {
  if (!FMailbox) FMailbox = MakeRef<TMailbox>(*this);
  return FMailbox;
}

namespace {

// The sink the component gives its requests: each end becomes posted work for the component.
class THL7InThreadSink : public TebInterfacedObject, public virtual IHL7RequestSink {
 public:
  explicit THL7InThreadSink(TRef<TebHandleComponent::TMailbox> mailbox)
      : FMailbox(std::move(mailbox)) {}
  void PostExecuterDone(const TRef<IHL7Executer>& executer, std::int32_t key) override {
    FMailbox->Post([executer, key](TebHandleComponent& component) {
      static_cast<THL7InThread&>(component).ExecuterDone(executer, key);
    });
  }
  void PostJobDone(const TRef<IJobExecuter>& job, std::int32_t key) override {
    FMailbox->Post([job, key](TebHandleComponent& component) {
      static_cast<THL7InThread&>(component).JobDone(job, key);
    });
  }
  void PostDataNotify(std::int32_t token) override {
    FMailbox->Post([token](TebHandleComponent& component) {
      static_cast<THL7InThread&>(component).DataNotify(token);
    });
  }
  std::unique_ptr<TPreparedWork> PrepareExecuterDone(const TRef<IHL7Executer>& executer,
                                                     std::int32_t key) override {
    return FMailbox->Prepare([executer, key](TebHandleComponent& component) {
      static_cast<THL7InThread&>(component).ExecuterDone(executer, key);
    });
  }
  std::unique_ptr<TPreparedWork> PrepareJobDone(const TRef<IJobExecuter>& job,
                                                std::int32_t key) override {
    return FMailbox->Prepare([job, key](TebHandleComponent& component) {
      static_cast<THL7InThread&>(component).JobDone(job, key);
    });
  }
  void PostPrepared(std::unique_ptr<TPreparedWork> prepared) override {
    FMailbox->PostPrepared(std::move(prepared));
  }

 private:
  TRef<TebHandleComponent::TMailbox> FMailbox;
};

}  // namespace

THL7InThread::THL7InThread() = default;

// Results still under way find the mailbox detached and are dropped; nothing is waited for.
THL7InThread::~THL7InThread() = default;

std::int32_t THL7InThread::StartRequest(std::int32_t token, const TRef<IInterface>& object) {
  for (const auto& [key, outstanding] : FOutstanding) {
    if (outstanding.Object.get() == object.get()) throw EListError(kRequestAlreadyOutstanding);
  }
  // The key is a counter, so a freed object's address given to a new one never meets a late
  // result of the old one.
  do {
    FLastKey = FLastKey == INT32_MAX ? 1 : FLastKey + 1;
  } while (FOutstanding.contains(FLastKey) || FDroppedKeys.contains(FLastKey));
  FOutstanding.emplace(FLastKey, TOutstanding{token, object});
  ++FActiveCount;
  return FLastKey;
}

void THL7InThread::ExecuteObject(std::int32_t token, const TRef<IHL7Executer>& executionObject) {
  TRef<IHL7Executer> executer = executionObject;
  if (!FSink) FSink = MakeRef<THL7InThreadSink>(Handle());
  const std::int32_t key = StartRequest(token, TRef<IInterface>(executer));
  executer->SetSink(FSink);
  executer->SetToken(key);
  executer->DoIt();
}

void THL7InThread::ExecuteHL7InThread(std::int32_t token, const std::string& hl7Message,
                                      THL7MessageType messageType) {
  ExecuteObject(token, MakeRef<TStaticExecuter>(token, messageType, hl7Message));
}

void THL7InThread::ExecuteJob(std::int32_t token, const TRef<IJobExecuter>& job) {
  TRef<IJobExecuter> held = job;
  if (!FSink) FSink = MakeRef<THL7InThreadSink>(Handle());
  const std::int32_t key = StartRequest(token, TRef<IInterface>(held));
  held->SetSink(FSink);
  held->SetToken(key);
  held->DoIt();
}

bool THL7InThread::FinishRequest(std::int32_t key, bool success, const std::string& memento,
                                 const char* notFound, std::int32_t& token) {
  if (FDroppedKeys.erase(key) > 0) return false;
  if (FActiveCount > 0) --FActiveCount;
  if (!success) FLastError = memento;
  auto found = FOutstanding.find(key);
  HALYARD_ASSERT(found != FOutstanding.end(), notFound);
  token = found->second.Token;
  // The posted work holds the object while its events run.
  FOutstanding.erase(found);
  return true;
}

void THL7InThread::ExecuterDone(const TRef<IHL7Executer>& executer, std::int32_t key) {
  std::int32_t token = 0;
  if (!FinishRequest(key, executer->GetSuccess(), executer->GetErrorMemento(),
                     kExecutionObjectNotFound, token))
    return;
  DoReceiveServerResponse(executer->GetSuccess(), token, executer->GetResponse());
  if (TRef<IHL7Producer> producer = dynamic_cast<IHL7Producer*>(executer.get()))
    DoExecutionObjectback(token, producer);
}

void THL7InThread::JobDone(const TRef<IJobExecuter>& job, std::int32_t key) {
  std::int32_t token = 0;
  if (!FinishRequest(key, job->GetSuccess(), job->GetErrorMemento(), kJobObjectNotFound, token))
    return;
  DoJobDone(token, job);
}

void THL7InThread::DataNotify(std::int32_t token) {
  DoDataNotify(token);
}

void THL7InThread::DoReceiveServerResponse(bool success, std::int32_t token,
                                           const std::string& hl7Response) {
  if (FOnReceiveServerResponse) FOnReceiveServerResponse(this, success, token, hl7Response);
}

void THL7InThread::DoExecutionObjectback(std::int32_t token, const TRef<IHL7Producer>& producer) {
  if (FOnExecutionObjectback) FOnExecutionObjectback(this, token, producer);
}

void THL7InThread::DoDataNotify(std::int32_t token) {
  if (FOnDataNotify) FOnDataNotify(this, token);
}

void THL7InThread::DoJobDone(std::int32_t token, const TRef<IJobExecuter>& job) {
  if (FOnJobDone) FOnJobDone(this, token, job);
}

void THL7InThread::RaiseLastError() {
  ExceptionFactory().RaiseFromMemento(FLastError);
}

void THL7InThread::Disconnect() {
  FActiveCount = 0;
  for (const auto& [key, outstanding] : FOutstanding) FDroppedKeys.insert(key);
  FOutstanding.clear();
  GetConnectionManager()->DisconnectAll();
}

void RegisterHL7RequestThread() {
  SetHL7RequestThreadFactory([] { return TRef<IHL7RequestThread>(MakeRef<THL7InThread>()); });
}

}  // namespace halyard
