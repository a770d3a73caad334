// The upgrade task's search over discovered servers: local ones first, then one per practice,
// through recorded definitions and checks; the default definition saved to the server settings.
#include "upgrade/UpgradeFromServers.h"

#include <map>

#include "connection/HTTPServers.h"
#include "core/ebFrame.h"
#include "encrypt/ebEncrypt.h"
#include "support/TestServerProcess.h"
#include "upgrade/UpgradeFixture.h"

namespace halyard {
namespace {

class UpgradeFromServersTest : public TUpgradeFixture {
 protected:
  TRef<IServerDiscovery> Server(const std::string& ip, int port = 8080) {
    return MakeRef<TServerDiscovery>(ip, port, "");
  }

  TUpgradeServerSearch Search() {
    TUpgradeServerSearch search;
    search.ObtainPracticeName = [this](const TRef<IServerDiscovery>& server, std::string& name) {
      ++ZDLRequests;
      auto found = Practices.find(server->ServerIP());
      if (found == Practices.end()) return false;
      if (found->second == "raise") throw Exception("no answer");
      name = found->second;
      return true;
    };
    search.IsLocalAddress = [](const std::string& ip) { return ip == "127.0.0.1"; };
    search.SaveServerDefinition = [this](const std::string& name,
                                         const TRef<IServerDiscovery>& server) {
      if (FailSave) throw Exception("cannot save");
      Saved.push_back(name + "@" + server->ServerIP());
    };
    search.CheckForUpdatesAndChangeover = [this](const std::string& name, const std::string&) {
      Tried.push_back(name);
      return HandOverAt == static_cast<int>(Tried.size());
    };
    return search;
  }

  std::map<std::string, std::string> Practices;
  std::vector<std::string> Saved;
  std::vector<std::string> Tried;
  int ZDLRequests = 0;
  int HandOverAt = 0;
  bool FailSave = false;
};

TEST_F(UpgradeFromServersTest, NoServersMeansNoRequest) {
  TServerDiscoveryList servers;
  TryUpgradeFromServersList(servers, "", Search());
  EXPECT_EQ(ZDLRequests, 0);
  EXPECT_TRUE(Tried.empty());
}

TEST_F(UpgradeFromServersTest, TheLocalServerFirstThenOnePerPractice) {
  Practices = {{"127.0.0.1", "Clinic"}, {"10.0.0.2", "Clinic"}, {"10.0.0.3", "Lab"},
               {"10.0.0.4", ""}};
  TServerDiscoveryList servers{Server("127.0.0.1"), Server("10.0.0.2"), Server("10.0.0.3"),
                               Server("10.0.0.9"), Server("10.0.0.4")};
  TryUpgradeFromServersList(servers, "", Search());
  EXPECT_EQ(Saved, (std::vector<std::string>{
                       "_UPGRADE_SOURCE_TOLVANE_Clinic@127.0.0.1",
                       // the second pass keeps the last server of each practice, in list order
                       "_UPGRADE_SOURCE_TOLVANE_Clinic@10.0.0.2",
                       "_UPGRADE_SOURCE_TOLVANE_Lab@10.0.0.3", "_UPGRADE_SOURCE_TOLVANE_@10.0.0.4"}));
  EXPECT_EQ(servers.size(), 3u);

  Saved.clear();
  Tried.clear();
  HandOverAt = 1;
  TServerDiscoveryList again{Server("127.0.0.1"), Server("10.0.0.2")};
  TryUpgradeFromServersList(again, "", Search());
  EXPECT_EQ(Saved, std::vector<std::string>{"_UPGRADE_SOURCE_TOLVANE_Clinic@127.0.0.1"});
}

TEST_F(UpgradeFromServersTest, FailingServersAreLoggedAndTheSearchGoesOn) {
  Practices = {{"10.0.0.2", "raise"}, {"10.0.0.3", "Lab"}, {"10.0.0.4", "Home"}};
  FailSave = true;
  TServerDiscoveryList servers{Server("10.0.0.2"), Server("10.0.0.3"), Server("10.0.0.4")};
  TryUpgradeFromServersList(servers, "", Search());
  EXPECT_EQ(servers.size(), 2u);
  ASSERT_EQ(Log->CallsWith(2, " TryUpgradeFromServersList/ObtainZDLFromTolvane. ServerIP").size(),
            1u);
  EXPECT_EQ(Log->CallsWith(2, " TryUpgradeFromServersList/ObtainZDLFromTolvane. ServerIP")[0].Value,
            "10.0.0.2");
  std::vector<std::string> names;
  for (const TLoggedCall& call : Log->CallsWith(2, "Error upgrading using server connection"))
    names.push_back(call.Value);
  EXPECT_EQ(names, (std::vector<std::string>{"_UPGRADE_SOURCE_TOLVANE_Lab",
                                             "_UPGRADE_SOURCE_TOLVANE_Home"}));
}

TEST_F(UpgradeFromServersTest, TheDefaultDefinitionIsAPlainMessagingServerSaved) {
  const int port = FreeLoopbackPort();
  StartEncryptionManager();
  TUpgradeServerSearch search = WithSearchDefaults({});
  // The contact check after the save needs the program's HTTP pool, which this test has not.
  EXPECT_THROW(
      search.SaveServerDefinition("_UPGRADE_SOURCE_TOLVANE_Clinic", Server("127.0.0.1", port)),
      Exception);
  const std::string section = "SERVERS\\_UPGRADE_SOURCE_TOLVANE_Clinic";
  EXPECT_EQ(Shared->ReadString(section, "HOSTNAME", ""), "127.0.0.1");
  EXPECT_EQ(Shared->ReadString(section, "PORT", ""), std::to_string(port));
  EXPECT_EQ(Shared->ReadString(section, "ENCRYPTION", ""), "etNone");
  EXPECT_EQ(Shared->ReadString(section, "CLASSNAME", ""), "THTTPTolvaneServer");
  ShutdownEncryptionManager();
}

TEST_F(UpgradeFromServersTest, APackageManagedProgramNeverSearches) {
  int discoveries = 0;
  auto discover = [&] {
    ++discoveries;
    return TServerDiscoveryList{Server("127.0.0.1")};
  };
  Practices = {{"127.0.0.1", "Clinic"}};
  UpgradeFromDiscoveredServers(discover, Search(), "/usr/bin/Halyard", "/usr");
  EXPECT_EQ(discoveries, 0);
  ASSERT_EQ(Log->CallsWith(3, kPackageManagedText).size(), 1u);
  EXPECT_EQ(Log->CallsWith(3, kPackageManagedText)[0].Value, "/usr/bin/Halyard");

  UpgradeFromDiscoveredServers(discover, Search(), "/home/a/Halyard", "/usr");
  // As the local server, then as its practice's one.
  EXPECT_EQ(Tried, std::vector<std::string>(2, "_UPGRADE_SOURCE_TOLVANE_Clinic"));
}

TEST(UpgradeFromServersRuleTest, APackageManagedProgramIsRecognisedByItsPrefix) {
  struct Case {
    const char* Program;
    const char* Prefix;
    bool Expected;
  };
  const Case cases[] = {{"/usr/bin/Halyard", "/usr", true},
                        {"/home/a/halyard/Halyard", "/usr", false},
                        {"/opt/Halyard", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program);
    EXPECT_EQ(IsPackageManagedProgram(c.Program, c.Prefix), c.Expected);
  }
}

}  // namespace
}  // namespace halyard
