// The connection manager over a fake shared store with fake server kinds and a fake group
// connection: which name the default is, which object a name gives, the texts of bad names, the
// re-check after 20 minutes, the default's write, retired hosts, the LAN prefixes handed to each
// server, the socket pool reached by DisconnectAll, and one initialisation for many threads.
#include "connection/ConnectionManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FakeServerKind.h"
#include "connection/ClientObj.h"
#include "connection/ServerReachability.h"
#include "core/DateUtils.h"
#include "support/FakeHL7Connection.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Proxy factories by exact name.
class TMapProxyRegistrar : public TebInterfacedObject,
                           public virtual IConnectionProxyFactoryRegistrar {
 public:
  void RegisterFactory(const std::string& name,
                       const TRef<IConnectionProxyFactory>& factory) override {
    Factories[name] = factory;
  }
  void RemoveFactory(const std::string& name) override { Factories.erase(name); }
  bool FindFactory(const std::string& name, TRef<IConnectionProxyFactory>& factory) override {
    auto found = Factories.find(name);
    if (found == Factories.end()) return false;
    factory = found->second;
    return true;
  }
  std::map<std::string, TRef<IConnectionProxyFactory>> Factories;
};

class TFixedProxyFactory : public TebInterfacedObject, public virtual IConnectionProxyFactory {
 public:
  explicit TFixedProxyFactory(TRef<IHL7Connect> connection) : FConnection(std::move(connection)) {}
  void MakeConnection(TRef<IHL7Connect>& connection) override { connection = FConnection; }

 private:
  TRef<IHL7Connect> FConnection;
};

// Records Disconnect calls the socket pool makes.
class TWatchedConnection : public TActiveConnection {
 public:
  void Disconnect() override { ++Disconnects; }
  int Disconnects = 0;
};

class ConnectionManagerTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    TServerStoreTest::SetUp();
    RegisterPKIEngine();
    RegisterServerKind<TFakeServerKind>("TFakeServerKind");
    RegisterServerKind<TFakeHTTPKind>("THTTPServer");
    RegisterServerKind<TFakeTLSKind>("TFakeTLSKind");
    SetGroupConnectionFactory(
        [this](const std::string& group, const TRef<IFramework>&, bool& isBackup) {
          GroupsMade.push_back(group);
          isBackup = GroupIsBackup;
          auto connection = MakeRef<TFakeHL7Connection>(group);
          connection->Alive = GroupAlive;
          connection->EncryptionType = GroupEncryption;
          return TRef<IHL7Connect>(connection);
        });
    TFakeServerKind::ContactAttempts = 0;
    TFakeServerKind::Contactable = true;
    // The cached reachability answers are the process's: each test starts without them, on the
    // test's clock.
    ClearConnectionCaches();
    SetReachabilityClock([this] { return Clock; });
    Manager = MakeRef<TConnectionManager>([this] { return Clock; });
  }
  void TearDown() override {
    Manager = nullptr;
    ReleaseConnectionManager();
    SetReachabilityClock(nullptr);
    ClearConnectionCaches();
    for (const char* kind : {"TFakeServerKind", "THTTPServer", "TFakeTLSKind"})
      RegisterServerKind(kind, nullptr);
    TServerStoreTest::TearDown();
  }

  void Server(const std::string& name, std::map<std::string, std::string> keys = {}) {
    keys.emplace("CLASSNAME", "TFakeServerKind");
    keys.emplace("HOSTNAME", name + ".example");
    for (const auto& [key, value] : keys) FShared->Set("SERVERS\\" + name, key, value);
  }
  void Group(const std::string& name) { FShared->Set("SERVER_GROUPS\\" + name, "ORU", "x"); }
  void Default(const std::string& name) { FGlobal->Set("GENERAL", "SERVER", name); }

  TRef<TConnectionManager> Manager;
  TDateTime Clock = EncodeDateTime(2026, 12, 18, 9, 0, 0, 0);
  std::vector<std::string> GroupsMade;
  bool GroupIsBackup = false;
  bool GroupAlive = true;
  TEncryptionType GroupEncryption = etNone;
};

TEST_F(ConnectionManagerTest, DefaultInAnyCaseOrAnEmptyNameGivesTheDefaultServer) {
  Server("Alpha");
  Server("Beta");
  Default("Alpha");
  for (const char* name : {"DEFAULT", "default", "Default", "dEfAuLt", ""}) {
    SCOPED_TRACE(name);
    TRef<IHL7Connect> connection = Manager->ServerConnection(name);
    EXPECT_EQ(connection->GetServerName(), "Alpha");
  }
  EXPECT_EQ(Manager->ServerConnection("Beta")->GetServerName(), "Beta");
  EXPECT_EQ(Manager->GetDefaultServer(), "Alpha");
  TRef<IHL7Connect> first = Manager->ServerConnection("Beta");
  EXPECT_NE(Manager->ServerConnection("Beta").get(), first.get())
      << "every request gets a new object, never one shared with another caller";
}

TEST_F(ConnectionManagerTest, AnInvalidDefaultFallsBackToTheDefaultGroupThenToNone) {
  Server("Alpha");
  Group("Practice");
  Default("Gone");
  FShared->Set("DEFAULTS", "DEFAULT_GROUP", "Practice");
  EXPECT_EQ(Manager->GetDefaultServer(), "Practice");
  EXPECT_EQ(Manager->ServerConnection("DEFAULT")->GetServerName(), "Practice");

  FShared->Set("DEFAULTS", "DEFAULT_GROUP", "AlsoGone");
  Manager->ReInitialize();
  EXPECT_EQ(Manager->GetDefaultServer(), "");
  ExpectRaises<EHL7ConnectException>([&] { Manager->ServerConnection("DEFAULT"); },
                                     "No default server defined!");

  auto rescue = MakeRef<TFakeHL7Connection>("FirstWorking");
  bool answer = false;
  SetNoDefaultServerHandler([&](TRef<IHL7Connect>& connection) {
    connection = rescue;
    return answer;
  });
  ExpectRaises<EHL7ConnectException>([&] { Manager->ServerConnection(""); },
                                     "No default server defined!");
  answer = true;
  EXPECT_EQ(Manager->ServerConnection("").get(), static_cast<IHL7Connect*>(rescue.get()));
}

TEST_F(ConnectionManagerTest, ANameThatIsBothGroupAndServerIsAGroup) {
  Server("Both");
  Group("Both");
  bool isGroup = false;
  Manager->Initialize();
  EXPECT_TRUE(Manager->isValidServername("both", isGroup)) << "names compare in any case";
  EXPECT_TRUE(isGroup);
  GroupsMade.clear();
  Manager->ServerConnection("Both");
  EXPECT_EQ(GroupsMade, std::vector<std::string>{"Both"});
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 0);
}

TEST_F(ConnectionManagerTest, BadNamesRaiseTheirTexts) {
  Server("Alpha");
  Default("Alpha");
  ExpectRaises<EHL7ConnectException>([&] { Manager->ServerConnection("Nope"); },
                                     "Invalid server or Group: Nope");
  ExpectRaises<EHL7ConnectException>([&] { CreateServerConnection("Missing"); },
                                     "Unknown Server name \"Missing\"");

  auto registrar = MakeRef<TMapProxyRegistrar>();
  Manager->SetProxyFactoryRegistrar(registrar);
  auto proxied = MakeRef<TFakeHL7Connection>("Proxied");
  Manager->SetProxyFactory("Nope", MakeRef<TFixedProxyFactory>(proxied));
  EXPECT_EQ(Manager->ServerConnection("Nope").get(), static_cast<IHL7Connect*>(proxied.get()));
  Manager->SetProxyFactory("Nope", nullptr);
  EXPECT_TRUE(registrar->Factories.empty());
  EXPECT_EQ(Manager->GetProxyFactory("Nope").get(), nullptr);
}

TEST_F(ConnectionManagerTest, WithoutARegistrarThereAreNoProxyFactories) {
  EXPECT_EQ(Manager->GetProxyFactoryRegistrar().get(), nullptr);
  Manager->SetProxyFactory("Any", MakeRef<TFixedProxyFactory>(nullptr));  // nothing to keep it
  EXPECT_EQ(Manager->GetProxyFactory("Any").get(), nullptr);
}

TEST_F(ConnectionManagerTest, AMissingOrUnknownClassNameGivesTheHTTPKind) {
  struct Case {
    const char* className;
    bool http;
  } cases[] = {
      {"", true},
      {"TNoSuchServer", true},
      {"thttpserver", true},
      {"tfakeserverkind", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    FShared->Clear();
    Server("Kind", {{"CLASSNAME", c.className}});
    TRef<IHL7Connect> connection = CreateServerConnection("Kind");
    TObject* object = connection->asObject();
    EXPECT_EQ(dynamic_cast<TFakeHTTPKind*>(object) != nullptr, c.http);
    EXPECT_NE(dynamic_cast<TFakeServerKind*>(object), nullptr);
  }
  RegisterServerKind("THTTPServer", nullptr);
  Server("Unknown", {{"CLASSNAME", "TNoSuchServer"}});
  ExpectRaises<EHL7ConnectException>([&] { CreateServerConnection("Unknown"); },
                                     "No server kind registered for TNoSuchServer");
}

TEST_F(ConnectionManagerTest, TheDefaultIsCheckedAgainOnlyWhenTheLastCheckIsOver20MinutesOld) {
  Server("Alpha");
  Default("Alpha");
  EXPECT_TRUE(Manager->GetServerAlive());
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 1);
  TFakeServerKind::Contactable = false;
  Clock = IncMinute(Clock, 20);
  EXPECT_TRUE(Manager->GetServerAlive()) << "20 minutes: the last answer stands";
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 1);
  Clock = IncMinute(Clock, 1);
  EXPECT_FALSE(Manager->GetServerAlive()) << "21 minutes: checked again";
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 2);
  Clock = IncMinute(Clock, 45);
  EXPECT_FALSE(Manager->GetServerAliveNow());
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 2) << "ServerAliveNow never re-checks for age";
}

TEST_F(ConnectionManagerTest, AfterResetTheNextServerAliveChecksAgain) {
  Server("Alpha");
  Default("Alpha");
  Manager->Initialize();
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 1);
  Manager->ClearHistory(false);
  EXPECT_TRUE(Manager->GetServerAlive());
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 2);
}

TEST_F(ConnectionManagerTest, SettingTheSameDefaultWritesNothingAndACaseChangeIsAChange) {
  Server("Alpha");
  Default("Alpha");
  EXPECT_EQ(Manager->GetDefaultServer(), "Alpha");
  const int attempts = TFakeServerKind::ContactAttempts;
  Manager->SetDefaultServer("Alpha");
  EXPECT_EQ(FGlobal->UpdateCount, 0);
  EXPECT_EQ(TFakeServerKind::ContactAttempts, attempts);

  Manager->SetDefaultServer("ALPHA");
  EXPECT_EQ(FGlobal->ReadString("GENERAL", "SERVER", ""), "ALPHA");
  EXPECT_EQ(FGlobal->UpdateCount, 1);
  EXPECT_EQ(TFakeServerKind::ContactAttempts, attempts)
      << "initialised again at once; the cached answer for the name (any case) stands";
  EXPECT_EQ(Manager->GetDefaultServer(), "ALPHA");
  ClearConnectionCaches();
  Manager->SetDefaultServer("Alpha");
  EXPECT_EQ(TFakeServerKind::ContactAttempts, attempts + 1) << "initialised again at once";

  Manager->SetAutoInitialize(false);
  Manager->SetDefaultServer("ALPHA");
  EXPECT_EQ(TFakeServerKind::ContactAttempts, attempts + 1);
  EXPECT_EQ(Manager->GetDefaultServer(), "ALPHA") << "loaded on the next use";
}

TEST_F(ConnectionManagerTest, ARetiredHostIsRewrittenAndSavedKeepingTheOtherKeys) {
  FGlobal->Set("NETWORK", "RETIRED_SERVER_IP", "203.0.113.7");
  FGlobal->Set("NETWORK", "REPLACEMENT_SERVER_IP", "198.51.100.9");
  FGlobal->Set("NETWORK", "RETIRED_DEMO_HOST", "demo.old.example");
  FGlobal->Set("NETWORK", "REPLACEMENT_DEMO_HOST", "demo.new.example");
  struct Case {
    const char* host;
    const char* expected;
    bool saved;
  } cases[] = {
      {"203.0.113.7", "198.51.100.9", true},
      {"demo.old.example", "demo.new.example", true},
      {"203.0.113.70", "203.0.113.70", false},
      {"DEMO.OLD.EXAMPLE", "DEMO.OLD.EXAMPLE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    FShared->Clear();
    FShared->UpdateCount = 0;
    Server("Old", {{"HOSTNAME", c.host}, {"PORT", "5001"}, {"KEY", "srv"}, {"PATH", "/p"}});
    EXPECT_EQ(CreateServerConnection("Old")->GetHost(), c.expected);
    EXPECT_EQ(FShared->ReadString("SERVERS\\Old", "HOSTNAME", ""), c.expected);
    EXPECT_EQ(FShared->UpdateCount, c.saved ? 1 : 0);
    EXPECT_EQ(FShared->ReadString("SERVERS\\Old", "PORT", ""), "5001");
    EXPECT_EQ(FShared->ReadString("SERVERS\\Old", "KEY", ""), "srv");
    EXPECT_EQ(FShared->ReadString("SERVERS\\Old", "PATH", ""), "/p");
  }
}

TEST_F(ConnectionManagerTest, NothingIsRetiredUntilBothSidesOfAPairAreSet) {
  FGlobal->Set("NETWORK", "RETIRED_SERVER_IP", "203.0.113.7");
  Server("Old", {{"HOSTNAME", "203.0.113.7"}});
  EXPECT_EQ(CreateServerConnection("Old")->GetHost(), "203.0.113.7");
  Server("Blank", {{"HOSTNAME", ""}});
  EXPECT_EQ(CreateServerConnection("Blank")->GetHost(), "");
  EXPECT_EQ(FShared->UpdateCount, 0);
}

TEST_F(ConnectionManagerTest, EachServerGetsTheNumericLANPrefixesOfTheLoad) {
  Server("Alpha");
  Default("Alpha");
  FGlobal->Set("NETWORK", "LOCALIP", "192.168., 10.0.x;172.16.");
  Manager->Initialize();
  EXPECT_EQ(FLog->CallsWith(llError, "LOCALIP entry is not a numeric prefix: 10.0.x").size(), 1u);
  TRef<IHL7Connect> connection = Manager->ServerConnection("Alpha");
  auto* server = dynamic_cast<TCommonServer*>(connection->asObject());
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->LocalLANMask(), "192.168.,172.16.");
}

TEST_F(ConnectionManagerTest, TheDefaultGroupSetsBackupAndOnLANFromItsConnection) {
  Group("Practice");
  Default("Practice");
  GroupIsBackup = true;
  GroupAlive = false;
  EXPECT_TRUE(Manager->GetBackupServer());
  EXPECT_FALSE(Manager->GetServerAliveNow());
  EXPECT_TRUE(Manager->OnLAN());

  GroupEncryption = etPKI;
  GroupIsBackup = false;
  GroupAlive = true;
  Manager->ReInitialize();
  EXPECT_FALSE(Manager->GetBackupServer());
  EXPECT_TRUE(Manager->GetServerAliveNow());
  EXPECT_FALSE(Manager->OnLAN());
}

TEST_F(ConnectionManagerTest, AFailedCheckOfTheDefaultIsLoggedAndLeavesItUncontacted) {
  Server("Broken", {{"ENCRYPTION", "etBogus"}});
  Default("Broken");
  EXPECT_FALSE(Manager->GetServerAlive());
  EXPECT_EQ(Manager->GetDefaultServer(), "Broken");
  bool logged = false;
  for (const TLoggedCall& call : FLog->Calls())
    if (call.Message == "TConnectionManager.InitializeServer" &&
        call.Value.find("etBogus Encryption not available") != std::string::npos)
      logged = true;
  EXPECT_TRUE(logged);
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 0);
  Clock = IncMinute(Clock, 1);
  EXPECT_FALSE(Manager->GetServerAlive());
  EXPECT_EQ(FLog->CallsWith(llError, "TConnectionManager.InitializeServer").size(), 1u)
      << "the failure's time counts as the last check";
}

TEST_F(ConnectionManagerTest, DisconnectAllReachesTheSocketPoolAndKeepsTheRegistry) {
  Server("Alpha");
  Default("Alpha");
  Manager->Initialize();
  TWatchedConnection watched;
  TRef<ISocketPool> pool = GetSocketPool();
  pool->AddToActiveList(&watched);
  // Each goes through the pool's DisconnectAll and then UpdateServers, which disconnects again.
  Manager->DisconnectAll();
  EXPECT_EQ(watched.Disconnects, 2);
  bool isGroup = false;
  EXPECT_TRUE(Manager->isValidServername("Alpha", isGroup)) << "DisconnectAll keeps the lists";
  Manager->ClearHistory(false);
  EXPECT_EQ(watched.Disconnects, 2);
  Manager->ClearHistory(true);
  EXPECT_EQ(watched.Disconnects, 4);
  pool->RemoveFromActiveList(&watched);
  EXPECT_FALSE(Manager->isValidServername("Alpha", isGroup)) << "ClearHistory forgets the lists";
}

TEST_F(ConnectionManagerTest, ConcurrentCallersShareOneInitialisation) {
  Server("Alpha");
  Default("Alpha");
  std::vector<std::thread> callers;
  std::atomic<int> alive{0};
  for (int i = 0; i < 8; ++i)
    callers.emplace_back([&] {
      if (Manager->GetServerAlive()) ++alive;
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(alive, 8);
  EXPECT_EQ(TFakeServerKind::ContactAttempts, 1);
}

TEST_F(ConnectionManagerTest, ConfidentialMeansEncipheredOrOverTLS) {
  Server("Plain");
  Server("Enciphered", {{"ENCRYPTION", "etPKI"}});
  Server("OverTLS", {{"CLASSNAME", "TFakeTLSKind"}});
  Default("Plain");
  EXPECT_FALSE(ServerConnectionIsConfidential("Plain")) << "no manager installed";
  InstallConnectionManager();
  struct Case {
    const char* name;
    bool confidential;
  } cases[] = {{"Plain", false}, {"Enciphered", true}, {"OverTLS", true}, {"DEFAULT", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ServerConnectionIsConfidential(c.name), c.confidential);
  }
  ExpectRaises<EHL7ConnectException>([] { ServerConnectionIsConfidential("Nope"); },
                                     "Invalid server or Group: Nope");
}

TEST_F(ConnectionManagerTest, TheInstalledManagerIsOneObjectUntilReleased) {
  EXPECT_EQ(GetConnectionManager().get(), nullptr);
  InstallConnectionManager();
  TRef<IConnectionManager> first = GetConnectionManager();
  ASSERT_NE(first.get(), nullptr);
  EXPECT_EQ(GetConnectionManager().get(), first.get());
  ReleaseConnectionManager();
  EXPECT_EQ(GetConnectionManager().get(), nullptr);
  InstallConnectionManager();
  EXPECT_NE(GetConnectionManager().get(), first.get()) << "a new manager after the release";
}

}  // namespace
}  // namespace halyard
