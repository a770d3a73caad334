// Server groups: the stored lists, the member per message type after the ORU and STF races, the
// backup and the failures without a member, the retry of sends that did not leave, the practice's
// own servers reported by the main server, the replacement of a retired pipe server, and the
// properties a group refuses to set.
#include "connection/HL7Connect.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "FakeServerKind.h"
#include "connection/ConnectionManager.h"
#include "connection/LLPServers.h"
#include "connection/RemoteProcedure.h"
#include "connection/ServerReachability.h"
#include "snmp/ebInetMib1.h"
#include "support/FakeStoredProcedureClient.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "wlt/WltExceptions.h"

namespace halyard {
namespace {

// A member that answers with its own name, fails as a test tells it, and counts its sends.
class TNamedKind : public TFakeServerKind {
 public:
  using TFakeServerKind::TFakeServerKind;
  // These maps are static because the tests hold only the group and never a member object. Every
  // instance shares them, so entries are keyed by server name and would outlive a test if SetUp
  // did not clear the counts and the failures.
  static inline std::map<std::string, int> Sends;
  // "<server key>|<signing key>|<encryption type>" of each server's last send.
  static inline std::map<std::string, std::string> Keys;
  // Raised by the next sends of a server, one per send.
  static inline std::map<std::string, std::vector<std::shared_ptr<Exception>>> Failures;
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType) override {
    return Send(inMessage);
  }
  std::string SendHL7MessageByteString(const std::string& inMessage, THL7MessageType) override {
    return Send(inMessage);
  }

 private:
  // The attempt is counted and its keys noted before a failure is raised, so a failed send counts
  // too. A server that fails once and is then tried again ends with a count of 2.
  std::string Send(const std::string& inMessage) {
    ++Sends[GetServerName()];
    Keys[GetServerName()] = GetServerEncryptionKey() + "|" + GetSigningEncryptionKey() + "|" +
                            EncryptionTypeValueName(GetEncryptionType());
    // Looking up a server without planned failures creates an empty list, which lets the send
    // succeed. The reference matters: the erase below must change the shared map, not a copy.
    auto& failures = Failures[GetServerName()];
    if (!failures.empty()) {
      // The pointer is copied before the erase, because the erase drops the list's own reference
      // to the exception that is about to be raised.
      std::shared_ptr<Exception> failure = failures.front();
      failures.erase(failures.begin());
      failure->Raise();
    }
    // The reply carries the member's name, so "B:x" tells a test both which member was chosen and
    // that the text arrived unchanged.
    return GetServerName() + ":" + inMessage;
  }
};

class TSubnetRows : public TebInterfacedObject, public virtual IIpAddrRowSource {
 public:
  std::vector<TIpAddrRow> ReadRows() override {
    TIpAddrRow row;
    row.Addr = ::inet_addr("192.168.1.10");
    row.NetMask = ::inet_addr("255.255.255.0");
    return {row};
  }
};

// Builds the stored servers and groups and replaces several process-wide hooks: server kinds,
// contact check, procedure client, address rows and timings. Since they are global, whatever SetUp
// installs must be taken back in TearDown, or the next test would run with it.
class ServerGroupTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    TServerStoreTest::SetUp();
    RegisterPKIEngine();
    RegisterServerKind<TNamedKind>("TNamedKind");
    // The name THTTPServer leads to a fake here, so a test can store a server of that class
    // without any real HTTP traffic.
    RegisterServerKind<TFakeServerKind>("THTTPServer");
    RegisterGroupConnection();
    TNamedKind::Sends.clear();
    TNamedKind::Failures.clear();
    ClearConnectionCaches();
    // No start delay and a handicap step of one millisecond keep the races short, while the two
    // waits leave a slow machine up to two seconds to find a winner.
    TReachabilityTimings timings;
    timings.StartDelay = std::chrono::milliseconds(0);
    timings.HandicapStep = std::chrono::milliseconds(1);
    timings.ORUWait = std::chrono::milliseconds(2000);
    timings.STFWait = std::chrono::milliseconds(2000);
    SetReachabilityTimings(timings);
    // The inner function looks into Reachable when it runs, not when it is made, so a test may
    // change the set after the group exists. The server name is captured by value because the
    // check outlives the call that received the reference.
    SetServerContactCheck([this](const std::string& server) -> TServerContactCheck {
      return [this, server] { return Reachable.count(server) > 0; };
    });
    // The same fake client is handed out on each call, so answers prepared by a test are found
    // later and the recorded calls add up in one place.
    SetStoredProcedureClientAccessor([this] { return TRef<IStoredProcedureClient>(Procedures); });
    SetInetMibRowSource(MakeRef<TSubnetRows>());
  }
  void TearDown() override {
    // Racing threads may still run a contact check that points into this fixture.
    StopServerReachability();
    SetInetMibRowSource(nullptr);
    SetStoredProcedureClientAccessor(nullptr);
    SetServerContactCheck(nullptr);
    SetGroupServerLists(nullptr);
    SetGroupConnectionFactory(nullptr);
    ClearConnectionCaches();
    // A default-constructed value puts the normal timings back in place of the short ones from
    // SetUp.
    SetReachabilityTimings(TReachabilityTimings());
    RegisterServerKind("TNamedKind", nullptr);
    RegisterServerKind("THTTPServer", nullptr);
    TServerStoreTest::TearDown();
  }
  void Server(const std::string& name, std::map<std::string, std::string> keys = {}) {
    keys.emplace("CLASSNAME", "TNamedKind");
    keys.emplace("HOSTNAME", name + ".example");
    for (const auto& [key, value] : keys) FShared->Set("SERVERS\\" + name, key, value);
  }
  // Only the keys given are written; others already stored for the group stay as they are.
  void Group(const std::map<std::string, std::string>& keys) {
    for (const auto& [key, value] : keys) FShared->Set("SERVER_GROUPS\\Practice", key, value);
  }
  // Servers A, B (ORU), S1, S2 (STF), K (backup), M (master) and the group of them.
  void Standard() {
    for (const char* name : {"A", "B", "S1", "S2", "K", "M"}) Server(name);
    // The stored STF server is S1 although the list holds S1 and S2. That lets a test see whether
    // the race's winner takes the place of the stored one.
    Group({{"ORU", "A,B"}, {"STFLIST", "S1,S2"}, {"STF", "S1"}, {"ORUBACKUP", "K"}, {"MASTER", "M"}});
  }
  // The flag is an output. Tests preset it to the opposite of what they expect, so a call that
  // left it untouched would be noticed.
  TRef<THL7Connect> ForSending(bool& isBackup) {
    return THL7Connect::CreateForConnection("Practice", isBackup, nullptr);
  }

  // Names of the servers whose contact check succeeds. It starts empty, so nothing is reachable
  // until a test says so. After a change the connection caches must be cleared as well, or an
  // earlier result may still be used.
  std::set<std::string> Reachable;
  TRef<TFakeStoredProcedureClient> Procedures = MakeRef<TFakeStoredProcedureClient>();
};

TEST_F(ServerGroupTest, ListsReadWithAnySeparatorAreWrittenWithCommas) {
  // The lists mix semicolons and colons on purpose: "A;B:C" must be read as three members and come
  // back from Save as "A,B,C".
  Group({{"ORU", "A;B:C"}, {"STFLIST", "S1:S2"}, {"DISCOVER_LAN_ADDRESS", "0"}});
  TRef<THL7Connect> group = THL7Connect::CreateForGroup("Practice", false, nullptr);
  // This must stop the test on failure, because the next line reads the second element.
  ASSERT_EQ(group->ORUServers().Count(), 3);
  EXPECT_EQ(group->ORUServers()[1], "B");
  EXPECT_FALSE(group->GetDiscoverLANAddress());
  group->Save();
  EXPECT_EQ(FShared->ReadString("SERVER_GROUPS\\Practice", "ORU", ""), "A,B,C");
  EXPECT_EQ(FShared->ReadString("SERVER_GROUPS\\Practice", "STFLIST", ""), "S1,S2");
  EXPECT_EQ(FSync->Depth(), 0);

  ExpectRaises<EHL7ParameterError>(
      [] { THL7Connect::CreateForGroup("Nobody", false, nullptr); },
      "Unknown Server group or Server: Nobody");
  // The second argument decides what happens to an unknown name: with false "Nobody" raised an
  // error above, with true the group is created and stored at once, without a call of Save.
  TRef<THL7Connect> made = THL7Connect::CreateForGroup("New", true, nullptr);
  EXPECT_EQ(FShared->ReadString("SERVER_GROUPS\\New", "ACTIVE", ""), "1");
  // Discovery is on for a group that was never told otherwise, in contrast to Practice above,
  // which was stored with 0.
  EXPECT_TRUE(made->GetDiscoverLANAddress());
  EXPECT_TRUE(THL7Connect::ServerGroupExists("New", nullptr));
  THL7Connect::DeleteServerGroup("New", nullptr);
  EXPECT_FALSE(THL7Connect::ServerGroupExists("New", nullptr));
}

TEST_F(ServerGroupTest, EachMessageTypeGoesToItsMember) {
  Standard();
  // A and S1 come first in their lists but are left out, so picking the first entry of a list, or
  // keeping the stored STF server, would give the wrong member.
  Reachable = {"B", "S2", "K", "M"};
  bool isBackup = true;
  TRef<THL7Connect> group = ForSending(isBackup);
  EXPECT_FALSE(isBackup);
  EXPECT_EQ(group->GetServerName(), "B") << "the ORU race's winner";
  EXPECT_EQ(group->GetSTF_Server(), "S2") << "the STF race's winner replaces the stored one";
  struct Case {
    THL7MessageType Type;
    const char* Member;
  } cases[] = {
      {THL7MessageType::mtORU_R, "B"},
      {THL7MessageType::mtORU_W, "B"},
      {THL7MessageType::mtSTF, "S2"},
      {THL7MessageType::mtMASTER, "M"},
      {THL7MessageType::mtSelf_Or_Server, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Member);
    EXPECT_EQ(group->SendHL7Message("x", c.Type), std::string(c.Member) + ":x");
  }
  // Removing M from the set is not enough. The send in the loop has already found it reachable, so
  // the caches are cleared to force a new check.
  Reachable.erase("M");
  ClearConnectionCaches();
  EXPECT_EQ(group->SendHL7Message("x", THL7MessageType::mtMASTER), "B:x")
      << "an unreachable master gives the read member";
  TStringList all;
  group->AllServers(all);
  // The list is put together in the order ORU list, STF list, backup, current STF server, master,
  // and duplicates stay in. S2 appears twice: once from the STF list and once as the race winner
  // that replaced S1.
  EXPECT_EQ(all.CommaText(), "A,B,S1,S2,K,S2,M");
  // The group stands for several servers and has no address of its own, so it answers with an
  // empty host and port -1.
  EXPECT_EQ(group->GetHost(), "");
  EXPECT_EQ(group->GetPort(), -1);
  EXPECT_TRUE(group->GetActive());
}

TEST_F(ServerGroupTest, WithoutAnORUWinnerReadingUsesTheBackupAndWritingFails) {
  Standard();
  // With K alone reachable, neither race can have a winner, since the backup belongs to neither
  // list.
  Reachable = {"K"};
  bool isBackup = false;
  TRef<THL7Connect> group = ForSending(isBackup);
  EXPECT_TRUE(isBackup);
  EXPECT_EQ(group->SendHL7Message("x", THL7MessageType::mtORU_R), "K:x");
  // Writing has no fallback: the backup that just served a read is not used for a write, and the
  // error text names the write.
  ExpectRaises<EHL7ConnectException>(
      [&] { group->SendHL7Message("x", THL7MessageType::mtORU_W); },
      "Server connection failed (Write)");
  // The stored STF server does not count when the race had no winner.
  ExpectRaises<EHL7CommunicationError>(
      [&] { group->SendHL7Message("x", THL7MessageType::mtSTF); },
      "Provider Lookup Server is not accessible currently");
  // With the backup gone too, a read has nowhere left to go and raises the general text without
  // "(Write)".
  Reachable.clear();
  ClearConnectionCaches();
  ExpectRaises<EHL7ConnectException>(
      [&] { group->SendHL7Message("x", THL7MessageType::mtORU_R); }, "Server Connection Failed");
  EXPECT_FALSE(group->OnLAN()) << "logged, not raised";
}

TEST_F(ServerGroupTest, OnlySendsThatNeverLeftAreTriedAgain) {
  struct Case {
    const char* Name;
    THL7MessageType Type;
    const char* Server;  // the member that fails once
    // Held through the base class, so that failures of different exception types fit into one
    // table.
    std::shared_ptr<Exception> Failure;
    int Sends;
    bool Delivered;
  } cases[] = {
      {"STF, not connected", THL7MessageType::mtSTF, "S2",
       std::make_shared<EHL7CommunicationError>(kLLPNotConnected), 2, true},
      {"STF, reply not deciphered", THL7MessageType::mtSTF, "S2",
       std::make_shared<EHL7EncryptionError>("Message is not encrypted"), 1, false},
      {"ORU read, connection refused", THL7MessageType::mtORU_R, "B",
       std::make_shared<EwltSocketError>("connect", 10061), 2, true},
      {"ORU read, bad reply", THL7MessageType::mtORU_R, "B",
       std::make_shared<EHL7ResponseException>("bad reply"), 1, false},
      {"ORU write, not connected", THL7MessageType::mtORU_W, "B",
       std::make_shared<EHL7CommunicationError>(kLLPNotConnected), 1, false},
  };
  Standard();
  Reachable = {"B", "S2"};
  // The first and last rows raise the same not-connected failure, yet the STF look-up is tried
  // again and the ORU write is not. Among the rows that allow a retry, a failure that came with a
  // reply ends the send after one attempt.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNamedKind::Sends.clear();
    TNamedKind::Failures.clear();
    // A single planned failure is enough: a second attempt finds the list empty and succeeds, so a
    // row expecting 2 sends also expects the reply.
    TNamedKind::Failures[c.Server] = {c.Failure};
    bool isBackup = false;
    TRef<THL7Connect> group = ForSending(isBackup);
    if (c.Delivered)
      EXPECT_EQ(group->SendHL7MessageByteString("x", c.Type), std::string(c.Server) + ":x");
    else
      EXPECT_THROW(group->SendHL7MessageByteString("x", c.Type), Exception);
    EXPECT_EQ(TNamedKind::Sends[c.Server], c.Sends);
  }
  // The text form makes one attempt.
  TNamedKind::Sends.clear();
  // The failure is the one that led to a second attempt in the first row; only the method called
  // differs.
  TNamedKind::Failures["S2"] = {std::make_shared<EHL7CommunicationError>(kLLPNotConnected)};
  bool isBackup = false;
  EXPECT_THROW(ForSending(isBackup)->SendHL7Message("x", THL7MessageType::mtSTF),
               EHL7CommunicationError);
  EXPECT_EQ(TNamedKind::Sends["S2"], 1);
}

TEST_F(ServerGroupTest, ReportedLocalServersReplaceTheDynamicOnesNumberedFromZero) {
  // The encryption and the key stored here are what the reported servers are expected to take
  // over, as the row itself gives only an address and a port.
  Server("Main", {{"ENCRYPTION", "etPKI"}, {"KEY", "Server Key"}, {"SIGNING_KEY", "Practice"}});
  // "Gone" is listed in the group but has no stored server section, which makes it the vanished
  // member.
  Group({{"ORU", "Main,Gone"}});
  Reachable = {"Main"};
  Procedures->Answer(kLocalServersProcedure, {{"IP", "ST"}, {"PORT", "ST"}},
                     {{"192.168.1.20", "8443"},
                      {"10.9.9.9", "8443"},
                      {"not-an-address", "1"},
                      {"192.168.1.21", "x"}});
  bool isBackup = false;
  TRef<THL7Connect> group = ForSending(isBackup);
  group->SetupDynamicServerConfiguration();
  ASSERT_EQ(Procedures->Calls().size(), 1u);
  EXPECT_EQ(Procedures->Calls()[0].ServerName, "Main");
  EXPECT_EQ(Procedures->Calls()[0].QueryTag, "LOGIN");
  // Each new server is put in front of the list, so number 1 stands before number 0 and both stand
  // before Main.
  EXPECT_EQ(FShared->ReadString("SERVER_GROUPS\\Practice", "ORU", ""),
            "_DYNAMIC_1_Practice,_DYNAMIC_0_Practice,Main")
      << "the vanished member is dropped, the off-subnet row uses up no number";
  EXPECT_EQ(FShared->ReadString("SERVERS\\_DYNAMIC_0_Practice", "HOSTNAME", ""), "192.168.1.20");
  EXPECT_EQ(FShared->ReadString("SERVERS\\_DYNAMIC_0_Practice", "PORT", ""), "8443");
  // The port "x" is no number, so the server is kept with the default port 2000 instead of being
  // dropped.
  EXPECT_EQ(FShared->ReadString("SERVERS\\_DYNAMIC_1_Practice", "PORT", ""), "2000");
  EXPECT_EQ(FShared->ReadString("SERVERS\\_DYNAMIC_1_Practice", "KEY", ""), "Server Key");
  EXPECT_EQ(FShared->ReadString("SERVERS\\_DYNAMIC_1_Practice", "ENCRYPTION", ""), "etPKI");
  EXPECT_EQ(FShared->ReadString("SERVERS\\_DYNAMIC_1_Practice", "DISCOVERED", ""), "1");
  EXPECT_EQ(group->GetServerName(), "") << "the active server is forgotten";

  // A second run deletes the first run's servers and numbers again from 0.
  Procedures->Answer(kLocalServersProcedure, {}, {{"192.168.1.30", "9000"}});
  // The first run ended by forgetting the active server, so it is named again to give the second
  // run a server to ask.
  group->SetServerName("Main");
  group->SetupDynamicServerConfiguration();
  EXPECT_EQ(FShared->ReadString("SERVER_GROUPS\\Practice", "ORU", ""), "_DYNAMIC_0_Practice,Main");
  EXPECT_EQ(FShared->ReadString("SERVERS\\_DYNAMIC_0_Practice", "HOSTNAME", ""), "192.168.1.30");
  // The second answer has one row, so number 1 is not written again. Its section can be gone only
  // because the old servers were deleted, not just overwritten.
  EXPECT_FALSE(FShared->SectionExists("SERVERS\\_DYNAMIC_1_Practice"));

  // A server without the procedure changes nothing.
  Procedures->Fail(kLocalServersProcedure, EHL7FailedMethod(kServerRejectedCall));
  group->SetupDynamicServerConfiguration();
  EXPECT_TRUE(FShared->SectionExists("SERVERS\\_DYNAMIC_0_Practice"));
}

TEST_F(ServerGroupTest, ARetiredPipeMemberGetsOneReplacement) {
  // A member qualifies for replacement when its host is the retired address, and the replacement
  // takes the second address.
  FGlobal->Set("NETWORK", "RETIRED_PIPE_ADDRESS", "10.0.0.1");
  FGlobal->Set("NETWORK", "REPLACEMENT_PIPE_ADDRESS", "10.0.0.2");
  Server("Old", {{"CLASSNAME", "THTTPServer"}, {"HOSTNAME", "10.0.0.1"}, {"PORT", "8080"},
                 {"PATH", "/qd"}, {"KEY", "Server Key"}});
  Group({{"ORU", "Old"}});
  bool isBackup = false;
  TRef<THL7Connect> group = ForSending(isBackup);
  // Reachable is empty, so the replacement cannot be contacted either and the send still fails.
  // What counts here is the member that is left behind in the stored group.
  ExpectRaises<EHL7ConnectException>(
      [&] { group->SendHL7Message("x", THL7MessageType::mtORU_R); }, "Server Connection Failed");
  // The old member stays in the list and the new one follows it under the same name with "_Pipe"
  // added. Path and key are copied, and only the host is exchanged.
  EXPECT_EQ(FShared->ReadString("SERVER_GROUPS\\Practice", "ORU", ""), "Old,Old_Pipe");
  EXPECT_EQ(FShared->ReadString("SERVERS\\Old_Pipe", "HOSTNAME", ""), "10.0.0.2");
  EXPECT_EQ(FShared->ReadString("SERVERS\\Old_Pipe", "PATH", ""), "/qd");
  EXPECT_EQ(FShared->ReadString("SERVERS\\Old_Pipe", "KEY", ""), "Server Key");
  // The method returns false instead of adding another entry, so repeated failures do not make the
  // list grow.
  EXPECT_FALSE(group->ReplacePipeServer()) << "the replacement exists now";
}

TEST_F(ServerGroupTest, PKIProviderLookUpsGoToTheSTFWinnerWithTheServiceKeyUnsaved) {
  Standard();
  Reachable = {"B", "S2"};
  FGlobal->Set("NETWORK", "PKI_STF_KEY_NAME", "PKI Lookup:8003610000000000");
  // The name of the current token is expected to be used as the signing key of the look-up.
  RunningTestFramework().SetCurrentPKITokenName("Dr Token");
  bool isBackup = false;
  EXPECT_EQ(ForSending(isBackup)->SendHL7Message("x", THL7MessageType::mtPKISTF), "S2:x");
  // The three parts are the server key from the global setting, the signing key from the token,
  // and the encryption type. S2 was stored with none of them, so they were set on the member in
  // memory for this send.
  EXPECT_EQ(TNamedKind::Keys["S2"], "PKI Lookup:8003610000000000|Dr Token|etPKI");
  EXPECT_EQ(FShared->ReadString("SERVERS\\S2", "KEY", ""), "") << "not saved";
}

TEST_F(ServerGroupTest, AGroupRefusesServerPropertiesAndNeedsAnSTFServerForPKILookups) {
  // The group has neither STFLIST nor STF, which is what the look-up at the end needs. Member A
  // has no stored section either, and creating the group accepts that.
  Group({{"ORU", "A"}});
  TRef<THL7Connect> group = THL7Connect::CreateForGroup("Practice", false, nullptr);
  ExpectRaises<Exception>([&] { group->SetEncryptionType(etPKI); }, "Should not set this here!");
  ExpectRaises<Exception>([&] { group->SetHost("h"); }, "Should not set this here (THL7Connect)");
  ExpectRaises<Exception>([&] { group->SetPort(1); }, "Should not set this here (THL7Connect)");
  ExpectRaises<Exception>([&] { group->SetServerEncryptionKey("k"); },
                          "Should not set this here (THL7Connect)");
  // A group without any STF server is a configuration error. This is kept apart from the
  // EHL7CommunicationError raised when STF servers are configured but none can be reached.
  ExpectRaises<EHL7ConfigError>(
      [&] { group->SendHL7Message("x", THL7MessageType::mtPKISTF); }, "STF Server not defined");
}

}  // namespace
}  // namespace halyard
