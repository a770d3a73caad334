// Finding the practice's messaging servers: the servers that answer the network discovery, the
// static servers the administrator configured for this machine, and the server's own details
// (its ZDL segment) asked of each over HTTP.
#pragma once

#include <functional>
#include <string>

#include "config/StaticServers.h"
#include "connection/ebDiscoveryClient.h"

namespace halyard {

class IZDL;

// Passed on to every request of a server's ZDL message.
inline constexpr int kZDLRequestCount = 2;
inline constexpr const char* kObtainZDLLocation = "ObtainZDLFromTolvane";
inline constexpr const char* kFindBroadcastServersLocation = "FindBroadcastServers";

// A server the administrator configured: its address is not an outsider's answer.
class TConfiguredServer : public TServerDiscovery {
 public:
  TConfiguredServer(std::string serverIP, int serverPort)
      : TServerDiscovery(std::move(serverIP), serverPort, {}) {}
  bool Verified() override { return true; }
};

// Appends one TConfiguredServer per text value of kStaticServersKey of the machine's key store,
// then of the user's (the configuration editor's list); nothing from a store without the key.
void AddStaticServers(TServerDiscoveryList& servers);

// Whether any messaging server can be found: a static server in either list, or a discovery key
// for the network's servers to answer.
bool MessagingServerConfigured();

// Makes the discovery client FindBroadcastServers asks; tests give one aimed at the loopback.
// Null restores the client on kDiscoveryPort with the configured discovery key.
using TDiscoveryClientFactory = std::function<TRef<IebDiscoveryClient>()>;
void SetDiscoveryClientFactory(TDiscoveryClientFactory factory);

// The servers that answered a discovery request, in the order of their answers. Raises what the
// client raises (EHL7Exception "Discovery key not configured" while the key is empty).
TServerDiscoveryList FindBroadcastServers();

// The servers to choose from: those that answer the discovery (unless `networkDiscovery` is
// false; a failing discovery is logged at "FindBroadcastServers"), then the static servers.
TServerDiscoveryList DiscoverServers(bool networkDiscovery);

// Why a server gave no ZDL: nothing takes a connection at its address, it answered as something
// else or took the connection and gave no HTTP answer (no ZDL in the reply, an HTTP error
// status, silence), or the request failed otherwise (`Detail` is the exception's message).
enum class TZDLFailure { None, NoAnswer, NotMessagingServer, Failed };
struct TZDLOutcome {
  TZDLFailure Failure = TZDLFailure::None;
  std::string Detail;
};

// Asks `server` for its ZDL message over plain HTTP. True with `zdl` set to a copy of the
// reply's first ZDL segment. Any non-empty reply sets the server's UnicodeAware: from the
// segment when its Unicode_Aware_Detection_Disabled is "Y" (Unicode_Aware "Y"), else from the
// reply's character set being UTF-8. Failures are logged at "ObtainZDLFromTolvane" and give
// false, with their kind in `outcome` when one is given.
bool ObtainZDLFromTolvane(const TRef<IServerDiscovery>& server, TRef<IZDL>& zdl, int count,
                          TZDLOutcome* outcome = nullptr);

}  // namespace halyard
