// The main window's messaging server: which one of the practice's servers is used (found on the
// network or configured, chosen by the user unless it runs on this machine), its definition as
// the connection manager's default server, the provider logged in as the sender, and the
// connection the manager falls back to before a server was chosen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection/ebDiscoveryClient.h"

namespace halyard {

class IHL7Connect;
class IHL7XCN;
class IZDL;

inline constexpr const char* kPlainMainCaption = "Halyard - Quandrel Referral Client";
// Two blanks before the hyphen.
inline constexpr const char* kServerCaptionPrefix = "Halyard - Quandrel Referral Client  - ";
inline constexpr const char* kSelectTolvaneCaption = "Select Tolvane to use";
inline constexpr const char* kNoProvidersText =
    "Quandrel Tolvane is not configured with any providers.";
inline constexpr const char* kTolvaneDefinitionPrefix = "_TOLVANE_";
inline constexpr const char* kDefaultConnectionFactoryLocation = "DefaultConnectionFactory";

// What the choice asks of the window.
class IServerChoiceSite {
 public:
  virtual ~IServerChoiceSite() = default;
  // Runs `work` away from the main thread and returns once it has ended, the event loop
  // answering meanwhile; what `work` raises is raised here. Off the main thread it runs inline.
  virtual void RunInBackground(const std::function<void()>& work) = 0;
  // The selection list: the chosen line, or -1 when the user cancels.
  virtual int SelectServer(const std::vector<std::string>& lines, const std::string& caption) = 0;
  virtual void CaptionChanged(const std::string& caption) = 0;
  // The "DEFAULT" connection of a server just chosen.
  virtual void ServerConnected(const TRef<IHL7Connect>& connection) = 0;
};

// The line of a server in the selection list: the display text of its practice ID, the
// practice's name (unless empty or the same), then the address it answers at.
std::string ServerChoiceLine(const std::string& displayName, const std::string& practiceName,
                             IServerDiscovery& server);

// Saves the definition "_TOLVANE_" + the ZDL's practice name (a plain HTTP messaging server at
// the server's address and port, no LAN-address discovery, no encryption of its own), probes it
// once and returns its name.
std::string RegisterTolvaneServerDefinition(IServerDiscovery& server, IZDL& zdl);

class THalyardServerChoice {
 public:
  using TDiscoverer = std::function<TServerDiscoveryList()>;
  using TOwnAddressCheck = std::function<bool(IServerDiscovery& server)>;
  // The token set-up of the document actions; false when neither a token nor the server's
  // signing service can be used.
  using TTokenSetup = std::function<bool(bool login)>;

  explicit THalyardServerChoice(IServerChoiceSite& site);
  // Removes the fall-back connection when it was registered.
  ~THalyardServerChoice();
  THalyardServerChoice(const THalyardServerChoice&) = delete;
  THalyardServerChoice& operator=(const THalyardServerChoice&) = delete;

  // Replace the discovery (DiscoverServers, network discovery unless the command line has
  // "disablenetworkdiscovery") and the check that a server runs on this machine
  // (IsLocalIPAddress of its address).
  void SetDiscoverer(TDiscoverer discoverer) { FDiscoverer = std::move(discoverer); }
  void SetOwnAddressCheck(TOwnAddressCheck check) { FOwnAddressCheck = std::move(check); }
  void SetTokenSetup(TTokenSetup setup) { FTokenSetup = std::move(setup); }

  // When no server is chosen, ChooseTolvaneServer with `requireUserSelection` as Login; whether
  // a server is chosen afterwards.
  bool EnsureLoggedIntoLocalTolvaneServer(bool requireUserSelection);
  // Chooses a server unless one is chosen; with `login`, then logs a provider in. A cancelled
  // provider selection raises EAbort (the calling action ends silently); a server without
  // providers raises "Quandrel Tolvane is not configured with any providers.". A call made while
  // a choice is under way does nothing.
  void ChooseTolvaneServer(bool login);
  // Forgets the connection history (disconnecting), chooses the server and sets up the token;
  // true when a server is chosen, else whether the framework has a current token.
  bool PrepareServerAndToken(bool login);
  // The first server on this machine, else the first configured one, that gives its ZDL, as a
  // connection to its definition; null when none does. Servers that only answered the network
  // discovery are never used without the user's choice.
  TRef<IHL7Connect> FindFirstWorkingServer();
  // The connection manager's fall-back while no default server is defined; never raises.
  bool DefaultConnectionFactory(TRef<IHL7Connect>& connection);
  void RegisterDefaultConnectionFactory();
  // Logout: no server chosen, nobody logged in, the plain caption.
  void ClearServerChoice();

  // Why the last choice found no server, as a failed send names it ("server <host>:<port> not
  // reachable", "<host>:<port> is not a messaging server", or the request's failure for the
  // server asked last); empty when a server is chosen or none was there to ask.
  const std::string& NoServerCause() const { return FNoServerCause; }

  const TRef<IServerDiscovery>& TolvaneServer() const { return FTolvaneServer; }
  const TRef<IHL7XCN>& LoggedInUser() const { return FLoggedInUser; }
  const std::string& Caption() const { return FCaption; }

 private:
  struct TFallbackState;

  bool Trusted(IServerDiscovery& server);
  bool OwnAddress(IServerDiscovery& server);
  TServerDiscoveryList Discover();
  // The server's ZDL; when it gives none, the cause is kept for NoServerCause.
  TRef<IZDL> AskZDL(const TRef<IServerDiscovery>& server);
  void UseDiscoveredServer(const TRef<IServerDiscovery>& server);
  void SelectDiscoveredServer(TServerDiscoveryList servers);
  void ConnectToTolvaneServer(const TRef<IZDL>& zdl, const TRef<IServerDiscovery>& server);
  void LoginToTolvaneServer();
  // The sending provider, held by the log-in service as the only user who may log in.
  void SetLoggedInUser(const TRef<IHL7XCN>& provider);
  void UpdateCaption();
  void SetCaption(const std::string& caption);

  IServerChoiceSite& FSite;
  TDiscoverer FDiscoverer;
  TOwnAddressCheck FOwnAddressCheck;
  TTokenSetup FTokenSetup;
  TRef<IServerDiscovery> FTolvaneServer;
  TRef<IHL7XCN> FLoggedInUser;
  std::string FCaption = kPlainMainCaption;
  bool FChoosing = false;
  std::string FNoServerCause;
  std::shared_ptr<TFallbackState> FFallback;
};

}  // namespace halyard
