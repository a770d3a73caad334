// The threaded look-up broker and the table getter job.
#include "hl7client/lookups/DThreadedLookup.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "core/ebSubNotify.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/lookups/HL7Executer.h"
#include "hl7client/lookups/HL7InThreadIntf.h"

namespace halyard {

namespace {

constexpr int kDiagnosticLevel = 3;
constexpr const char* kAllKeys = "*";

class TdmThreadedLookup : public TebInterfacedObject, public virtual IThreadedLookup {
 public:
  TdmThreadedLookup()
      : FHL7InThread(CreateHL7RequestThread()),
        FSigServer(MakeRef<TSignalServer>()),
        FResults(std::make_unique<std::vector<std::pair<std::int32_t, std::string>>>()) {
    FHL7InThread->SetOnReceiveServerResponse(
        [this](TObject*, bool success, std::int32_t token, const std::string& response) {
          HL7InThreadReceiveServerResponse(success, token, response);
        });
    FHL7InThread->SetOnJobDone(
        [this](TObject*, std::int32_t token, const TRef<IJobExecuter>&) { JobDone(token); });
  }

  ~TdmThreadedLookup() override {
    // Replies still under way find no handler and no store.
    FHL7InThread->SetOnReceiveServerResponse(nullptr);
    FHL7InThread->SetOnJobDone(nullptr);
    FResults.reset();
  }

  void ExecuteHL7InThread(const TRef<ISubScribe>& subscriber, const std::string& hl7Message,
                          THL7MessageType messageType) override {
    FHL7InThread->ExecuteHL7InThread(Register(subscriber), hl7Message, messageType);
  }

  void ExecuteObject(const TRef<ISubScribe>& subscriber,
                     const TRef<IHL7Executer>& executer) override {
    FHL7InThread->ExecuteObject(Register(subscriber), executer);
  }

  std::string GetResponse(const TRef<ISubScribe>& subscriber) override {
    auto registered = FTokens.find(subscriber->SubscriberID());
    if (registered == FTokens.end()) return {};
    return TakeReply(registered->second);
  }

  void RetrieveHL7LookupinThread(const TRef<ISubScribe>& subscriber,
                                 std::int32_t tableNumber) override {
    const std::int32_t token = Register(subscriber);
    FHL7InThread->ExecuteJob(token, HL7RequestProducers()->HL7TableGetter(token, tableNumber));
  }

  void UnregisterObject(const TRef<ISubScribe>& subscriber) override {
    FSigServer->UnRegisterforKey(kAllKeys, subscriber);
    auto registered = FTokens.find(subscriber->SubscriberID());
    if (registered == FTokens.end()) return;
    const std::int32_t token = registered->second;
    FTokens.erase(registered);
    FLiveTokens.erase(token);
    if (FResults)
      std::erase_if(*FResults, [token](const auto& reply) { return reply.first == token; });
  }

 private:
  // A subscriber's identity is its address, which a later subscriber may get once it is freed;
  // so a token is drawn from a counter at the first request and dies at UnregisterObject, and a
  // reply that arrives for a dead token is dropped instead of reaching whoever holds the address
  // next. Two requests of one registered subscriber share its token.
  std::int32_t Register(const TRef<ISubScribe>& subscriber) {
    auto [registered, isNew] = FTokens.try_emplace(subscriber->SubscriberID(), 0);
    if (isNew) {
      registered->second = ++FLastToken;
      FLiveTokens.insert(registered->second);
    }
    const std::int32_t token = registered->second;
    FSigServer->RegisterforKey(std::to_string(token), subscriber);
    return token;
  }

  std::string TakeReply(std::int32_t token) {
    if (!FResults) return {};
    for (auto reply = FResults->begin(); reply != FResults->end(); ++reply) {
      if (reply->first != token) continue;
      std::string text = std::move(reply->second);
      FResults->erase(reply);
      return text;
    }
    return {};
  }

  void HL7InThreadReceiveServerResponse(bool success, std::int32_t token,
                                        const std::string& response) {
    if (!success || !FResults) return;
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(kDiagnosticLevel, kReceiveServerResponseCaption, "");
      log->SendString(kDiagnosticLevel, "Success: ", "True");
      log->SendString(kDiagnosticLevel, "HL7Response", response);
    }
    if (!FLiveTokens.contains(token)) return;
    FResults->emplace_back(token, response);
    FSigServer->TriggerEvent(std::to_string(token), nullptr);
  }

  void JobDone(std::int32_t token) { FSigServer->TriggerEvent(std::to_string(token), nullptr); }

  TRef<IHL7RequestThread> FHL7InThread;
  TRef<ISignalServer> FSigServer;
  std::unique_ptr<std::vector<std::pair<std::int32_t, std::string>>> FResults;
  std::map<std::uint64_t, std::int32_t> FTokens;
  std::set<std::int32_t> FLiveTokens;
  std::int32_t FLastToken = 0;
};

TRef<IThreadedLookup>& Broker() {
  static TRef<IThreadedLookup> broker;
  return broker;
}

// Its effect is that the look-up tables hold the table when the job's end is reported.
class THL7TableGetter : public TJobExecuter {
 public:
  THL7TableGetter(std::int32_t subscriberID, std::int32_t tableNumber)
      : TJobExecuter(subscriberID, kRetrieveTableJob + std::to_string(tableNumber)),
        FTableNumber(tableNumber) {}

 protected:
  bool PerformJob(TPxaThread*) override {
    GetHL7TableLookup()->HL7Table(std::to_string(FTableNumber), true);
    return true;
  }

 private:
  std::int32_t FTableNumber;
};

}  // namespace

TRef<IThreadedLookup> GetThreadedLookup() {
  TRef<IThreadedLookup>& broker = Broker();
  if (!broker) broker = MakeRef<TdmThreadedLookup>();
  return broker;
}

void ReleaseThreadedLookup() {
  Broker() = nullptr;
}

TRef<IJobExecuter> MakeHL7TableGetter(std::int32_t subscriberID, std::int32_t tableNumber) {
  return MakeRef<THL7TableGetter>(subscriberID, tableNumber);
}

}  // namespace halyard
