// The value-set model end to end on the loopback: the real connection manager posts every query
// and update to the fake messaging server on 127.0.0.1, which answers value-set queries from a
// table of rows kept per set and provider and accepts every update with an MFA "S".
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionManager.h"
#include "core/StrCase.h"
#include "connection/FakeServerKind.h"
#include "connection/HTTPServers.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/HL7Registrar.h"
#include "hl7client/MFNTestSupport.h"
#include "hl7client/ebValueSetModel.h"
#include "support/FakeStore.h"
#include "support/net/FakeHttpServer.h"

namespace halyard {
namespace {

// Opens the answers to queries and to updates alike. The carriage return ends the segment, so
// further segments can be appended directly.
constexpr const char* kValueSetReplyHeader = "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R1|P|2.3.1\r";

class TValueSetLoopbackTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    RegisterConfig();
    TServerStoreTest::SetUp();
    ReleaseFrameworkConfig();
    RegisterHL7();
    RegisterPKIEngine();
    RegisterHTTPServerKinds();
    CreateHTTPSClientPool();
    // Cleared here and again in TearDown, so that no cached connection passes from one test to
    // another; the fake server and its port belong to a single fixture.
    ClearConnectionCaches();
    // The engine's secret settings need a machine key beside the settings file.
    FFolder = std::filesystem::temp_directory_path() /
              ("halyard-valueset-loopback-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes running side by side out of each
    // other's files.
    std::filesystem::create_directories(FFolder);
    FGlobal->FileName = (FFolder / "Halyard.db3").string();
    RunningTestFramework().FStore = MakeRef<TFakeStore>();
    RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
    // FLock is held while the body is stored and while the answer is built from FRows. The test
    // fills FRows without the lock, so it must do so before it causes the first request.
    FFake.OnRequest("POST", "/qd/hl7/", [this](const testnet::THttpRequest& request) {
      std::lock_guard<std::mutex> guard(FLock);
      // Stored before the answer goes out, so a client call that has its reply is already counted
      // in Bodies().
      FBodies.push_back(request.Body);
      return testnet::THttpReply::Text(200, "OK", Answer(TER7Fields(request.Body)),
                                       "application/x-pki");
    });
    const std::string section = "SERVERS\\Loop";
    FShared->Set(section, "CLASSNAME", "THTTPServer");
    FShared->Set(section, "HOSTNAME", "127.0.0.1");
    FShared->Set(section, "PORT", std::to_string(FFake.Port()));
    // The handler above listens at /qd/hl7/, below this path, so the two have to be changed
    // together.
    FShared->Set(section, "PATH", "/qd/");
    FShared->Set(section, "ENCRYPTION", "etPKI");
    FShared->Set(section, "KEY", "Server Key");
    // Selects the server by the last part of its section name, SERVERS\Loop.
    FGlobal->Set("GENERAL", "SERVER", "Loop");
    FManager = MakeRef<TConnectionManager>();
    // The accessor captures this fixture, so it must be removed before the fixture goes away.
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(FManager); });
  }
  // Takes things down from the user to the used: the model first, then the accessor, then the
  // manager it hands out, and the connection pool after the caches.
  void TearDown() override {
    FreeValueSetModel();
    SetConnectionManagerAccessor(nullptr);
    FManager = nullptr;
    ClearConnectionCaches();
    RunningTestFramework().FHL7Registrar = nullptr;
    RunningTestFramework().FStore = nullptr;
    FreeHTTPSClientPool();
    ReleaseFrameworkConfig();
    TServerStoreTest::TearDown();
    // With an error code, a folder that cannot be removed does not raise an exception out of
    // TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  // The server's side: names and values from FRows, every update accepted.
  std::string Answer(const TER7Fields& request) {
    std::string reply = kValueSetReplyHeader + std::string("MSA|AA\r");
    // Segment 0 is the message header and its field 9 the message type. Whatever is not a
    // master-file query is taken as an update and accepted.
    if (request.Field(0, 9) != "MFQ^M05") return reply + "MFA|MUP|1||S\r";
    const std::string query = request.Field(1, 10);
    // The map is ordered by name and provider, so EQUIPMENT is listed before LOCATIONS. A names
    // query gets one line per entry, such as RDT|EQUIPMENT|default, and a set query gets the rows
    // of the matching entry.
    for (const auto& [key, rows] : FRows) {
      if (query == "VALUESET_NAMES") reply += "RDT|" + key.first + "|" + key.second + "\r";
      // Names and providers are matched without regard to case, as the server does.
      if (query == "VALUESET" && SameText(key.first, request.Field(1, 11)) &&
          SameText(key.second, request.Field(1, 8)))
        for (const std::string& row : rows) reply += "RDT|" + row + "\r";
    }
    return reply;
  }
  // Returns a copy made under the lock, so the test can index it while the server goes on
  // recording.
  std::vector<std::string> Bodies() {
    std::lock_guard<std::mutex> guard(FLock);
    return FBodies;
  }

  std::filesystem::path FFolder;
  testnet::TFakeHttpServer FFake;
  std::mutex FLock;
  // The key is the set name followed by the provider.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> FRows;
  std::vector<std::string> FBodies;
  TRef<TConnectionManager> FManager;
};

TEST_F(TValueSetLoopbackTest, TheModelLoadsReadsAndSavesOverTheWire) {
  FRows[{"EQUIPMENT", "default"}] = {"EQUIPMENT|3|1|Trolley|CE", "EQUIPMENT|7|0|Chair|CE"};
  FRows[{"LOCATIONS", "12345"}] = {"LOCATIONS|5|0|Room 1|PL|12345"};
  // The first use loads the model, so the rows above must already be in place.
  TebValueSetModel& model = GetValueSetModel();
  ASSERT_EQ(Bodies().size(), 3u) << "the names query and one query per names line";
  // Eight sets are present although the server names two, so the test finds its sets by name and
  // not by position.
  ASSERT_EQ(model.ValueSetCount(), 8);
  EXPECT_EQ(model.ValueSetByName("LOCATIONS")->Provider(0).Value(0)->GetDescription(), "Room 1");

  // This look-up sends a query of its own, the fourth request, even though the model is loaded.
  // The repeat in other letter case returns the same object and sends nothing.
  const TebValueSetItems& chairs = model.GetSingleValueSet("Equipment", "default");
  EXPECT_EQ(chairs.size(), 2u);
  EXPECT_EQ(&model.GetSingleValueSet("EQUIPMENT", "DEFAULT"), &chairs);
  EXPECT_EQ(Bodies().size(), 4u);

  TebProviderValues& equipment = model.ValueSetByName("EQUIPMENT")->Provider(0);
  // Marks the Trolley row, key 3, and sends nothing until the save.
  equipment.Value(0)->SetDeleted(true);
  TRef<IebValueSet> added = model.AddNewValueToProvider("EQUIPMENT", "default", "Lamp", "CE");
  // The new key is one above the highest in the set, 7, and does not reuse the key of the deleted
  // row.
  EXPECT_EQ(added->GetPrimaryKey(), 8);
  model.SaveValueSets();
  const std::vector<std::string> bodies = Bodies();
  // Four requests came before the save, so indices 4 and 5 are its own: the deletion goes first,
  // then the set with the added value.
  ASSERT_EQ(bodies.size(), 6u);
  EXPECT_EQ(TER7Fields(bodies[4]).Field(1, 1), "VALUESET_DELETE");
  EXPECT_EQ(TER7Fields(bodies[5]).Field(1, 1), "VALUESET");
  EXPECT_EQ(TER7Fields(bodies[5]).Field(3, 4), "Lamp");
  EXPECT_EQ(TER7Fields(bodies[5]).Field(3, 3), "1");
  // A save that the server accepts clears the change state, including the deletion.
  EXPECT_FALSE(model.HasChanged());
}

}  // namespace
}  // namespace halyard
