// The servers to choose from and the ZDL request of each.
#include "Halyard/HalyardServerDiscovery.h"

#include <algorithm>
#include <mutex>

#include "connection/HL7HTTPAdmin.h"
#include "connection/HL7HTTPClient.h"
#include "connection/LLPServers.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "platform/KeyStore.h"
#include "wlt/wltHTTP.h"

namespace halyard {

namespace {

std::mutex& DiscoveryFactoryLock() {
  static std::mutex lock;
  return lock;
}

TDiscoveryClientFactory& DiscoveryFactorySlot() {
  static TDiscoveryClientFactory factory;
  return factory;
}

void LogDiscoveryFailure(const Exception& e, const char* location) {
  if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, location, false);
}

bool IsYes(const std::string& text) {
  return SameText(Trim(text), "Y");
}

// The machine's values carry what follows the address as a remark; the user's list, which the
// configuration page writes, carries the server's kind there, and a server of a kind the client
// does not speak is not used until its kind is corrected (it stays in the list).
bool StaticServerUsable(TKeyRoot root, const TStaticServerEntry& entry) {
  return root == krLocalMachine || StaticServerKindSpoken(entry.Kind);
}

}  // namespace

void AddStaticServers(TServerDiscoveryList& servers) {
  for (TKeyRoot root : {krLocalMachine, krCurrentUser})
    for (const TStaticServerEntry& entry : ReadStaticServers(root)) {
      if (StaticServerUsable(root, entry)) {
        servers.push_back(MakeRef<TConfiguredServer>(entry.Host, entry.Port));
      } else if (TRef<IebLog> log = Framework()->Log()) {
        log->SendString(llError, "AddStaticServers", "server %s not used: kind %s",
                        {entry.Name, entry.Kind});
      }
    }
}

bool MessagingServerConfigured() {
  for (TKeyRoot root : {krLocalMachine, krCurrentUser})
    for (const TStaticServerEntry& entry : ReadStaticServers(root))
      if (StaticServerUsable(root, entry)) return true;
  return !ConfiguredDiscoveryKey().empty();
}

void SetDiscoveryClientFactory(TDiscoveryClientFactory factory) {
  std::lock_guard<std::mutex> guard(DiscoveryFactoryLock());
  DiscoveryFactorySlot() = std::move(factory);
}

TServerDiscoveryList FindBroadcastServers() {
  TDiscoveryClientFactory factory;
  {
    std::lock_guard<std::mutex> guard(DiscoveryFactoryLock());
    factory = DiscoveryFactorySlot();
  }
  TRef<IebDiscoveryClient> client = factory ? factory()
                                            : TRef<IebDiscoveryClient>(MakeRef<TebDiscoveryClient>(
                                                  kDiscoveryPort, ConfiguredDiscoveryKey()));
  TServerDiscoveryList servers;
  client->FindServers(servers);
  return servers;
}

TServerDiscoveryList DiscoverServers(bool networkDiscovery) {
  TServerDiscoveryList servers;
  if (networkDiscovery) {
    // Without a discovery key (or a network) the configured servers still count.
    try {
      servers = FindBroadcastServers();
    } catch (const Exception& e) {
      LogDiscoveryFailure(e, kFindBroadcastServersLocation);
    }
  }
  AddStaticServers(servers);
  return servers;
}

namespace {

// The kind of a failed ZDL request from its exception's message.
TZDLOutcome ZDLRequestFailure(const std::string& message) {
  if (message.find(kAdminNoResponse) != std::string::npos) return {TZDLFailure::NoAnswer, message};
  if (message.find(kHTTPResponseCodeMessageStart) != std::string::npos ||
      message.find(kInvalidHTTPResponseCodeStart) != std::string::npos)
    return {TZDLFailure::NotMessagingServer, message};
  return {TZDLFailure::Failed, message};
}

}  // namespace

bool ObtainZDLFromTolvane(const TRef<IServerDiscovery>& server, TRef<IZDL>& zdl, int count,
                          TZDLOutcome* outcome) {
  zdl = nullptr;
  TZDLOutcome ignored;
  TZDLOutcome& result = outcome ? *outcome : ignored;
  result = {};
  bool answered = false;
  try {
    bool unicode = false;
    const std::string reply = THL7HTTPAdminClient::RetrieveHTTPServerZDLMessage(
        server->ServerIP(), server->ServerPort(), "", CreateHttpComs(false), unicode, count);
    if (reply.empty()) {
      result = {TZDLFailure::NotMessagingServer, "empty reply"};
      return false;
    }
    answered = true;
    bool found = false;
    {
      THL7Combo combo;
      combo.LoadFromString(reply);
      THL7MsgTranslator& segments = combo.HL7Decoder();
      for (std::int32_t index = 0; index < segments.Count() && !found; ++index) {
        if (segments.GetSegmentName(index) != "ZDL") continue;
        TRef<IZDL> first = Supports<IZDL>(segments.GetSegment(index));
        if (!first) break;
        zdl = Supports<IZDL>(THL7ComboBase::SegmentHolder("ZDL", first));
        found = static_cast<bool>(zdl);
      }
    }
    if (found && IsYes(zdl->GetUnicode_Aware_Detection_Disabled()))
      unicode = IsYes(zdl->GetUnicode_Aware());
    server->SetUnicodeAware(unicode);
    if (!found) result = {TZDLFailure::NotMessagingServer, "no ZDL segment in the reply"};
    return found;
  } catch (const Exception& e) {
    zdl = nullptr;
    LogDiscoveryFailure(e, kObtainZDLLocation);
    // A reply that is no HL7 message came from something else than a messaging server.
    result = answered ? TZDLOutcome{TZDLFailure::NotMessagingServer, e.Message()}
                      : ZDLRequestFailure(e.Message());
    // No HTTP answer: a peer that takes the connection (an MLLP listener, say) is there but is no
    // messaging server; only where nothing takes it is the server not reachable.
    if (outcome && result.Failure == TZDLFailure::NoAnswer) {
      try {
        if (MLLPServerAlive(server->ServerIP(), server->ServerPort()))
          result.Failure = TZDLFailure::NotMessagingServer;
      } catch (const Exception& probe) {
        LogDiscoveryFailure(probe, kObtainZDLLocation);
      }
    }
    return false;
  }
}

}  // namespace halyard
