// The threaded look-up broker and the table getter job.
#include "hl7client/DThreadedLookup.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "core/ebSubNotify.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/DLookupTables.h"
#include "hl7client/HL7InThreadIntf.h"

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
    FHL7InThread->SetOnJobDone([this](TObject*, std::int32_t token) { JobDone(token); });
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
    return TakeReply(TokenOf(subscriber));
  }

  void RetrieveHL7LookupinThread(const TRef<ISubScribe>& subscriber,
                                 std::int32_t tableNumber) override {
    const std::int32_t token = Register(subscriber);
    FHL7InThread->ExecuteJob(token, HL7RequestProducers()->HL7TableGetter(token, tableNumber));
  }

  void UnregisterObject(const TRef<ISubScribe>& subscriber) override {
    FSigServer->UnRegisterforKey(kAllKeys, subscriber);
    TakeReply(TokenOf(subscriber));
  }

 private:
  // Tokens come from a counter, so two live subscribers never share one, whatever their
  // identities; a subscriber keeps its token for the broker's life.
  std::int32_t TokenOf(const TRef<ISubScribe>& subscriber) {
    const std::uint64_t identity = subscriber->SubscriberID();
    auto found = FTokens.find(identity);
    if (found != FTokens.end()) return found->second;
    const std::int32_t token = ++FLastToken;
    FTokens.emplace(identity, token);
    return token;
  }

  std::int32_t Register(const TRef<ISubScribe>& subscriber) {
    const std::int32_t token = TokenOf(subscriber);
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
    FResults->emplace_back(token, response);
    FSigServer->TriggerEvent(std::to_string(token), nullptr);
  }

  void JobDone(std::int32_t token) { FSigServer->TriggerEvent(std::to_string(token), nullptr); }

  TRef<IHL7RequestThread> FHL7InThread;
  TRef<ISignalServer> FSigServer;
  std::unique_ptr<std::vector<std::pair<std::int32_t, std::string>>> FResults;
  std::map<std::uint64_t, std::int32_t> FTokens;
  std::int32_t FLastToken = 0;
};

TRef<IThreadedLookup>& Broker() {
  static TRef<IThreadedLookup> broker;
  return broker;
}

class THL7TableGetter : public TebInterfacedObject, public virtual IJobExecuter {
 public:
  explicit THL7TableGetter(std::int32_t tableNumber) : FTableNumber(tableNumber) {}
  std::string JobName() override { return kRetrieveTableJob + std::to_string(FTableNumber); }
  void Execute() override { GetHL7TableLookup()->HL7Table(std::to_string(FTableNumber), true); }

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

TRef<IJobExecuter> MakeHL7TableGetter(std::int32_t, std::int32_t tableNumber) {
  return MakeRef<THL7TableGetter>(tableNumber);
}

}  // namespace halyard
