// The servers to choose from: static-server values of every form, the machine's static servers
// after the network's, the ZDL request with its Unicode rules, and failures that are logged.
#include <gtest/gtest.h>

#include "FakeTolvane.h"
#include "Halyard/HalyardServerDiscovery.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "platform/KeyStore.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Only the text before the first blank counts as the address; the rest is a remark. The host ends
// at the first colon, and what follows must be a plain port number as a whole, or the port is 0:
// "tolvane.local:80:81 x" leaves "80:81" after the host, so it reads as tolvane.local with port 0.
// A negative port also gives 0, and an empty value gives an empty host instead of an error.
TEST(StaticServerValue, HostAndPortOfTheFirstToken) {
  struct Case {
    const char* value;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"10.0.0.5:8080 the main server", "10.0.0.5", 8080},
      {"10.0.0.5:8080", "10.0.0.5", 8080},
      {"tolvane.local", "tolvane.local", 0},
      {"tolvane.local:", "tolvane.local", 0},
      {"tolvane.local:http", "tolvane.local", 0},
      {"tolvane.local:80:81 x", "tolvane.local", 0},
      {"tolvane.local:-80", "tolvane.local", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TStaticServerAddress address = ReadStaticServerValue(c.value);
    EXPECT_EQ(address.Host, c.host);
    EXPECT_EQ(address.Port, c.port);
  }
}

// Points the user's and the machine's key stores at two files in a folder of the test's own, so
// static servers written by one test reach neither the real settings nor another test.
class ServerDiscoveryTest : public TTolvaneTest {
 protected:
  void SetUp() override {
    TTolvaneTest::SetUp();
    SetKeyStoreFiles(FKeys.File("user"), FKeys.File("machine"));
  }
  void TearDown() override {
    // The key stores let go of the files while the folder still exists: FKeys is a member,
    // destroyed only after TearDown.
    SetKeyStoreFiles("", "");
    TTolvaneTest::TearDown();
  }
  ScopedFolder FKeys{"halyard-static-servers"};
};

TEST_F(ServerDiscoveryTest, StaticServersAreConfiguredAndFollowTheNetworksInOrder) {
  TServerDiscoveryList none;
  AddStaticServers(none);
  EXPECT_TRUE(none.empty()) << "no key, no server";

  TKeyStore machine(krLocalMachine);
  machine.WriteString(kStaticServersKey, "Main", "10.0.0.5:8080 upstairs");
  // An integer among the strings is passed over: the three servers expected below are one from the
  // network plus Main and Spare, none made from Count.
  machine.WriteInteger(kStaticServersKey, "Count", 2);
  machine.WriteString(kStaticServersKey, "Spare", "spare.local");
  TFakeTolvane& found = AddServer({"Bay View", "BAYVIEW^1.2.36.1^L", "", "", ""});
  // Needed for the network half of the list; without it the discovery fails and leaves static
  // servers only.
  AnswerDiscovery();

  const TServerDiscoveryList servers = DiscoverServers(true);
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_EQ(servers[0]->ServerPort(), found.Port());
  EXPECT_FALSE(servers[0]->Verified());
  EXPECT_EQ(servers[1]->ServerIP(), "10.0.0.5");
  EXPECT_EQ(servers[1]->ServerPort(), 8080);
  EXPECT_TRUE(servers[1]->Verified());
  EXPECT_EQ(servers[2]->ServerIP(), "spare.local");
  // An entry without a port is kept, with 0 for the port, not dropped.
  EXPECT_EQ(servers[2]->ServerPort(), 0);

  const TServerDiscoveryList configuredOnly = DiscoverServers(false);
  EXPECT_EQ(configuredOnly.size(), 2u);
  // The counter runs over the whole test, so the 1 comes from the first DiscoverServers call.
  EXPECT_EQ(FDiscoveries, 1) << "no network discovery when it is switched off";
}

// The user's list carries each server's kind: every kind the page offers is asked; a server of a
// kind the client does not send by stays in the list but is not asked (nor counts as a
// configured server), while the machine's values keep their remark as a remark.
TEST_F(ServerDiscoveryTest, TheUsersServersOfAnUnspokenKindAreNotAsked) {
  for (const char* kind : kStaticServerKinds) {
    SCOPED_TRACE(kind);
    WriteStaticServers(krCurrentUser, {{"Main", "10.0.0.5", 8080, kind}});
    // A new list each pass, so the size counts this kind's server alone.
    TServerDiscoveryList servers;
    AddStaticServers(servers);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]->ServerPort(), 8080);
  }
  // Writing the user's list replaces it: Main from the loop is gone, which is why the list below
  // comes out empty.
  WriteStaticServers(krCurrentUser, {{"Lab", "lab.local", 2575, "MLLP"}});
  TServerDiscoveryList servers;
  AddStaticServers(servers);
  EXPECT_TRUE(servers.empty());
  EXPECT_FALSE(MessagingServerConfigured());
  // One line in the log, although MessagingServerConfigured has run as well as AddStaticServers.
  EXPECT_EQ(FLog->LinesWith("server Lab not used: kind MLLP").size(), 1u);
  EXPECT_EQ(ReadStaticServers(krCurrentUser).size(), 1u) << "and it stays in the list";

  // The same word that ruled out Lab, here after the address in a machine value. Lab is still in
  // the user's list and still skipped, so the one server found is this one.
  TKeyStore(krLocalMachine).WriteString(kStaticServersKey, "Main", "10.0.0.5:8080 MLLP upstairs");
  AddStaticServers(servers);
  ASSERT_EQ(servers.size(), 1u) << "the machine's remark is no kind";
  EXPECT_TRUE(MessagingServerConfigured());
}

// AnswerDiscovery is not called here, so the network half fails; the failure must end in the log
// and not keep the caller from the static servers.
TEST_F(ServerDiscoveryTest, AnUnconfiguredDiscoveryKeyIsLoggedAndTheStaticServersRemain) {
  TKeyStore(krLocalMachine).WriteString(kStaticServersKey, "Main", "10.0.0.5:8080");
  const TServerDiscoveryList servers = DiscoverServers(true);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0]->ServerIP(), "10.0.0.5");
  EXPECT_EQ(FLog->LinesWith("Discovery key not configured").size(), 1u);
}

TEST_F(ServerDiscoveryTest, ZDLRequestReadsTheSegmentAndTheUnicodeFlag) {
  struct Case {
    const char* name;
    std::string reply;
    const char* contentType;
    bool answers;
    bool unicode;
  };
  const std::string bayView = ZDLMessage({"Bay View", "BAYVIEW^1.2.36.1^L", "", "", ""});
  // The last two ZDL fields are the aware flag and the detection-disabled flag. With the second at
  // Y, in either case, the first decides whatever the charset: "N", "Y" gives false even for a
  // utf-8 reply. Otherwise the reply's charset decides, also when the reply holds no ZDL segment.
  const Case cases[] = {
      {"UTF-8 reply", bayView, "text/plain; charset=utf-8", true, true},
      {"reply without charset", bayView, "text/plain", true, false},
      {"detection disabled, aware", ZDLMessage({"Bay View", "BAYVIEW", "", " Y ", "y"}),
       "text/plain", true, true},
      {"detection disabled, not aware", ZDLMessage({"Bay View", "BAYVIEW", "", "N", "Y"}),
       "text/plain; charset=utf-8", true, false},
      {"detection on, aware ignored", ZDLMessage({"Bay View", "BAYVIEW", "", "Y", "N"}),
       "text/plain", true, false},
      {"no ZDL segment", "MSH|^~\\&|SRV|FAC||C|20260101||ACK|Z1|P|2.3.1\rMSA|AA|1\r",
       "text/plain; charset=utf-8", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeTolvane server(c.reply, c.contentType);
    TRef<IServerDiscovery> discovered = server.Discovered();
    // Starts at the opposite of the expected value, so the check passes only if the request itself
    // set the flag.
    discovered->SetUnicodeAware(!c.unicode);
    // A place that held a segment before is emptied when the reply has none.
    TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
    EXPECT_EQ(ObtainZDLFromTolvane(discovered, zdl, kZDLRequestCount), c.answers);
    EXPECT_EQ(static_cast<bool>(zdl), c.answers);
    if (zdl) {
      EXPECT_EQ(zdl->GetPractice_name(), "Bay View");
    }
    EXPECT_EQ(discovered->UnicodeAware(), c.unicode);
    // A reply without the segment counts as an answer too: it is not asked for again.
    EXPECT_EQ(server.ZDLRequests(), 1);
  }
}

TEST_F(ServerDiscoveryTest, AFailedZDLRequestIsLoggedAndLeavesTheFlag) {
  struct Case {
    const char* name;
    // A function, so each port is read when its case runs.
    std::function<int()> port;
  };
  testnet::TFakeHttpServer failing;
  failing.On("POST", "/hl7/admin",
             {testnet::THttpReply::ErrorMemento("EHL7Exception", "No ZDL here")});
  TFakeTolvane empty("");
  TFakeTolvane gone(ZDLMessage({"Gone", "GONE", "", "", ""}));
  // Read before Stop, so the last case aims at a port that had a listener and has none now.
  const int gonePort = gone.Port();
  gone.Stop();
  const Case cases[] = {
      {"error reply", [&] { return failing.Port(); }},
      {"empty reply", [&] { return empty.Port(); }},
      {"nobody listening", [&] { return gonePort; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the line logged for the error reply would still be there when the empty reply
    // is checked.
    FLog->Clear();
    TRef<IServerDiscovery> discovered = MakeRef<TServerDiscovery>("127.0.0.1", c.port(), "");
    // Set beforehand to show that a failed request leaves the flag alone, unlike a reply that
    // merely lacks the segment.
    discovered->SetUnicodeAware(true);
    TRef<IZDL> zdl;
    EXPECT_FALSE(ObtainZDLFromTolvane(discovered, zdl, kZDLRequestCount));
    EXPECT_FALSE(zdl);
    EXPECT_TRUE(discovered->UnicodeAware());
    const bool logged = !FLog->LinesWith(kObtainZDLLocation).empty();
    // An empty reply fails without a log line; the error reply and the refused connection each
    // leave one under kObtainZDLLocation.
    EXPECT_EQ(logged, std::string(c.name) != "empty reply");
  }
}

}  // namespace
}  // namespace halyard
