// The main window's server choice and provider log-in.
#include "Halyard/HalyardServerChoice.h"

#include <algorithm>
#include <mutex>

#include "Halyard/HalyardEnvironment.h"
#include "Halyard/HalyardInstallServices.h"
#include "Halyard/HalyardServerDiscovery.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "connection/ConnectionManager.h"
#include "connection/HTTPServers.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"
#include "login/LoginBase.h"
#include "login/LoginDialogs.h"
#include "shell_ui/ReferralSend.h"
#include "snmp/ebInetMib1.h"
#include "util/ebCmdLine.h"

namespace halyard {

// The fall-back the connection manager calls, possibly from a worker thread, outlives neither
// the choice nor a call under way.
struct THalyardServerChoice::TFallbackState {
  std::recursive_mutex Lock;
  THalyardServerChoice* Owner = nullptr;
};

namespace {

// The text of the abort that ends the calling action silently.
constexpr const char* kServerChoiceAborted = "Operation aborted";

std::string PracticeDisplayName(IZDL& zdl) {
  return HDToDisplayText(zdl.GetPractice_ID());
}

TRef<IZDL> AskServerZDL(const TRef<IServerDiscovery>& server) {
  TRef<IZDL> zdl;
  return ObtainZDLFromTolvane(server, zdl, kZDLRequestCount) ? zdl : nullptr;
}

// The cause of a server's missing ZDL in the words of a failed send.
std::string ZDLFailureCause(IServerDiscovery& server, const TZDLOutcome& outcome) {
  const std::string address = server.ServerIP() + ":" + std::to_string(server.ServerPort());
  switch (outcome.Failure) {
    case TZDLFailure::NoAnswer:
      return Format(kCauseServerNotReachable, {address});
    case TZDLFailure::NotMessagingServer:
      return Format(kCauseNotAMessagingServer, {address});
    case TZDLFailure::Failed:
      return address + ": " + outcome.Detail;
    case TZDLFailure::None:
      break;
  }
  return {};
}

}  // namespace

std::string ServerChoiceLine(const std::string& displayName, const std::string& practiceName,
                             IServerDiscovery& server) {
  std::string line = displayName;
  if (!practiceName.empty() && practiceName != displayName) line += " - " + practiceName;
  return line + " - " + server.ServerIP() + ":" + std::to_string(server.ServerPort());
}

std::string RegisterTolvaneServerDefinition(IServerDiscovery& server, IZDL& zdl) {
  const std::string name = kTolvaneDefinitionPrefix + zdl.GetPractice_name();
  TRef<THTTPTolvaneServer> definition =
      THTTPTolvaneServer::CreateForTolvane(name, false, Framework());
  definition->SetDiscoverLANAddress(false);
  definition->SetHost(server.ServerIP());
  definition->SetPort(server.ServerPort());
  definition->SetEncryptionType(etNone);
  definition->Save();
  // A definition that detects Unicode awareness keeps what the server answers; whether the
  // server was reached does not matter here.
  definition->Internal_IsServerContactable();
  return name;
}

THalyardServerChoice::THalyardServerChoice(IServerChoiceSite& site) : FSite(site) {}

THalyardServerChoice::~THalyardServerChoice() {
  if (!FFallback) return;
  SetNoDefaultServerHandler(nullptr);
  std::lock_guard<std::recursive_mutex> guard(FFallback->Lock);
  FFallback->Owner = nullptr;
}

bool THalyardServerChoice::OwnAddress(IServerDiscovery& server) {
  return FOwnAddressCheck ? FOwnAddressCheck(server) : IsLocalIPAddress(server.ServerIP());
}

// A discovery answer proves nothing: only a server on this machine or one the administrator
// configured is used without the user's choice.
bool THalyardServerChoice::Trusted(IServerDiscovery& server) {
  return server.Verified() || OwnAddress(server);
}

TRef<IZDL> THalyardServerChoice::AskZDL(const TRef<IServerDiscovery>& server) {
  TRef<IZDL> zdl;
  TZDLOutcome outcome;
  if (ObtainZDLFromTolvane(server, zdl, kZDLRequestCount, &outcome)) return zdl;
  FNoServerCause = ZDLFailureCause(*server, outcome);
  return nullptr;
}

TServerDiscoveryList THalyardServerChoice::Discover() {
  if (FDiscoverer) return FDiscoverer();
  return DiscoverServers(!HasCmdLineSwitch(kDisableNetworkDiscoverySwitch));
}

bool THalyardServerChoice::EnsureLoggedIntoLocalTolvaneServer(bool requireUserSelection) {
  if (!FTolvaneServer) ChooseTolvaneServer(requireUserSelection);
  return static_cast<bool>(FTolvaneServer);
}

void THalyardServerChoice::ChooseTolvaneServer(bool login) {
  if (FChoosing) return;
  FChoosing = true;
  struct TChoosingReset {
    bool& Flag;
    ~TChoosingReset() { Flag = false; }
  } reset{FChoosing};
  if (!FTolvaneServer) {
    FNoServerCause.clear();
    ResetAssigningFacility();
    SetCaption(kPlainMainCaption);
    SetLoggedInUser(nullptr);
    FTolvaneServer = nullptr;
    TServerDiscoveryList servers;
    FSite.RunInBackground([&] { servers = Discover(); });
    if (servers.size() == 1 && Trusted(*servers.front()))
      UseDiscoveredServer(servers.front());
    else if (!servers.empty())
      SelectDiscoveredServer(std::move(servers));
  }
  if (login && FTolvaneServer) LoginToTolvaneServer();
}

void THalyardServerChoice::UseDiscoveredServer(const TRef<IServerDiscovery>& server) {
  TRef<IZDL> zdl;
  FSite.RunInBackground([&] { zdl = AskZDL(server); });
  if (zdl) ConnectToTolvaneServer(zdl, server);
}

void THalyardServerChoice::SelectDiscoveredServer(TServerDiscoveryList servers) {
  TRef<IServerDiscovery> own;
  std::vector<std::string> names;
  std::vector<std::string> practices;
  FSite.RunInBackground([&] {
    for (const TRef<IServerDiscovery>& server : servers)
      if (OwnAddress(*server) && AskZDL(server)) {
        own = server;
        return;
      }
    // From the last to the first, so that names and servers stay in the same order.
    for (std::size_t index = servers.size(); index-- > 0;) {
      TRef<IZDL> zdl = AskZDL(servers[index]);
      const std::string name = zdl ? PracticeDisplayName(*zdl) : std::string();
      if (!zdl || std::find(names.begin(), names.end(), name) != names.end()) {
        servers.erase(servers.begin() + static_cast<std::ptrdiff_t>(index));
        continue;
      }
      names.insert(names.begin(), name);
      practices.insert(practices.begin(), zdl->GetPractice_name());
    }
  });
  if (own) {
    UseDiscoveredServer(own);
    return;
  }
  if (servers.empty()) return;
  if (servers.size() == 1 && Trusted(*servers.front())) {
    UseDiscoveredServer(servers.front());
    return;
  }
  std::vector<std::string> lines;
  for (std::size_t index = 0; index < servers.size(); ++index)
    lines.push_back(ServerChoiceLine(names[index], practices[index], *servers[index]));
  // Servers answered: the ones that did not are not why a cancelled choice chose none.
  FNoServerCause.clear();
  const int chosen = FSite.SelectServer(lines, kSelectTolvaneCaption);
  if (chosen >= 0 && chosen < static_cast<int>(servers.size()))
    UseDiscoveredServer(servers[static_cast<std::size_t>(chosen)]);
}

void THalyardServerChoice::ConnectToTolvaneServer(const TRef<IZDL>& zdl,
                                                  const TRef<IServerDiscovery>& server) {
  FTolvaneServer = server;
  FNoServerCause.clear();
  TRef<IHL7Connect> connection;
  FSite.RunInBackground([&] {
    if (auto directory = Supports<IHL7RegistrarDirectory>(Framework()->HL7Registrar()))
      directory->ForceMyServerZDL(zdl);
    const std::string name = RegisterTolvaneServerDefinition(*server, *zdl);
    TRef<IConnectionManager> manager = GetConnectionManager();
    manager->SetDefaultServer(name);
    Framework()->SharedStorage()->UpdateFile();
    connection = manager->ServerConnection(kDefaultConnectionName);
  });
  UpdateCaption();
  FSite.ServerConnected(connection);
}

void THalyardServerChoice::LoginToTolvaneServer() {
  if (FLoggedInUser && XCNHasContent(FLoggedInUser)) return;
  TRef<IHL7XCNList> doctors;
  TRef<IHL7XCN> lastUser;
  FSite.RunInBackground([&] {
    if (auto directory = Supports<IHL7RegistrarDirectory>(Framework()->HL7Registrar()))
      doctors = directory->PracticeDoctorsAbbreviated();
    lastUser = FrameworkConfig()->GeneralConfig()->GetLastLoggedOnUserXCN();
  });
  if (!doctors || doctors->GetCount() == 0) throw Exception(kNoProvidersText);
  int chosen = -1;
  if (SelectUserFromZDL(doctors, chosen, lastUser, true)) {
    TRef<IHL7XCN> entry = doctors->GetItem(chosen);
    FrameworkConfig()->GeneralConfig()->SetLastLoggedOnUserXCN(entry);
    SetLoggedInUser(TDefaultXCN::CloneXCN(entry));
  } else {
    SetLoggedInUser(nullptr);
  }
  UpdateCaption();
  if (!FLoggedInUser) throw EAbort(kServerChoiceAborted);
}

void THalyardServerChoice::SetLoggedInUser(const TRef<IHL7XCN>& provider) {
  FLoggedInUser = provider;
  // The provider letters go out from is the only user who may log in meanwhile: nothing goes on
  // with the rights and the name of whoever logged in before, and a log-in under another name is
  // refused, so every road acts for the same person.
  if (const TRef<IebLogin> login = RegisteredLoginService()) ActAsChosenUser(*login, provider);
}

void THalyardServerChoice::UpdateCaption() {
  std::string caption = kServerCaptionPrefix;
  if (TRef<IZDL> zdl = HL7RegistrarCalls()->MyServerZDL())
    if (TRef<IHL7HD> practice = zdl->GetPractice_ID()) caption += practice->GetNameSpaceID();
  if (FLoggedInUser)
    caption += " as " + XCNToDisplayText(FLoggedInUser, false, true, false, false, false);
  SetCaption(caption);
}

void THalyardServerChoice::SetCaption(const std::string& caption) {
  FCaption = caption;
  FSite.CaptionChanged(caption);
}

bool THalyardServerChoice::PrepareServerAndToken(bool login) {
  if (TRef<IConnectionManager> manager = GetConnectionManager()) manager->ClearHistory(true);
  ChooseTolvaneServer(login);
  if (FTokenSetup && !FTokenSetup(login)) return false;
  if (FTolvaneServer) return true;
  return !Framework()->CurrentPKITokenName().empty();
}

TRef<IHL7Connect> THalyardServerChoice::FindFirstWorkingServer() {
  const TServerDiscoveryList servers = Discover();
  auto tryServer = [](const TRef<IServerDiscovery>& server) -> TRef<IHL7Connect> {
    TRef<IZDL> zdl = AskServerZDL(server);
    if (!zdl) return nullptr;
    const std::string name = RegisterTolvaneServerDefinition(*server, *zdl);
    TRef<IConnectionManager> manager = GetConnectionManager();
    manager->ReInitialize();
    return manager->ServerConnection(name);
  };
  for (const TRef<IServerDiscovery>& server : servers)
    if (OwnAddress(*server))
      if (TRef<IHL7Connect> connection = tryServer(server)) return connection;
  for (const TRef<IServerDiscovery>& server : servers)
    if (Trusted(*server))
      if (TRef<IHL7Connect> connection = tryServer(server)) return connection;
  return nullptr;
}

bool THalyardServerChoice::DefaultConnectionFactory(TRef<IHL7Connect>& connection) {
  try {
    FSite.RunInBackground([&] { connection = FindFirstWorkingServer(); });
  } catch (const Exception& e) {
    if (TRef<IebLog> log = Framework()->Log())
      log->SendException(e, kDefaultConnectionFactoryLocation, false);
    connection = nullptr;
  }
  return static_cast<bool>(connection);
}

void THalyardServerChoice::RegisterDefaultConnectionFactory() {
  if (!FFallback) {
    FFallback = std::make_shared<TFallbackState>();
    FFallback->Owner = this;
  }
  std::shared_ptr<TFallbackState> state = FFallback;
  SetNoDefaultServerHandler([state](TRef<IHL7Connect>& connection) {
    std::lock_guard<std::recursive_mutex> guard(state->Lock);
    return state->Owner && state->Owner->DefaultConnectionFactory(connection);
  });
}

void THalyardServerChoice::ClearServerChoice() {
  FTolvaneServer = nullptr;
  SetLoggedInUser(nullptr);
  SetCaption(kPlainMainCaption);
}

}  // namespace halyard
