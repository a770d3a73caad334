// Remote procedure calls end to end on the loopback: the real connection manager makes the HTTP
// server kind from the shared store, which posts each request to the fake messaging server on
// 127.0.0.1; the server answers from a script of replies keyed by the called procedure.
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
#include "connection/FakeServerKind.h"
#include "connection/HTTPServers.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/DLookupTables.h"
#include "hl7client/HL7Registrar.h"
#include "hl7client/HL7SPRProcess.h"
#include "hl7client/USTFCache.h"
#include "hl7/ISTFGen.h"
#include "support/net/FakeHttpServer.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

namespace net = testnet;

constexpr const char* kReplyHeader = "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\r";

// The procedure named in the request's SPR segment (its third field's first component).
std::string CalledProcedure(const std::string& request) {
  const std::size_t spr = request.find("\rSPR|");
  if (spr == std::string::npos) return {};
  std::size_t at = spr + 1;
  for (int field = 0; field < 3 && at != std::string::npos; ++field) at = request.find('|', at + 1);
  if (at == std::string::npos) return {};
  const std::size_t end = request.find_first_of("^|\r", at + 1);
  return request.substr(at + 1, end - at - 1);
}

class HL7ClientLoopbackTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    RegisterConfig();
    TServerStoreTest::SetUp();
    ReleaseFrameworkConfig();
    RegisterHL7();
    RegisterPKIEngine();
    RegisterHTTPServerKinds();
    CreateHTTPSClientPool();
    ClearConnectionCaches();
    // The engine's secret settings need a machine key beside the settings file.
    FFolder = std::filesystem::temp_directory_path() /
              ("halyard-rpc-loopback-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FFolder);
    FGlobal->FileName = (FFolder / "Halyard.db3").string();
    RunningTestFramework().FStore = MakeRef<TFakeStore>();  // the registrar's counters
    RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
    FFake.OnRequest("POST", "/qd/hl7/", [this](const net::THttpRequest& request) {
      std::lock_guard<std::mutex> guard(FLock);
      const std::string procedure = CalledProcedure(request.Body);
      FCalled.push_back(procedure);
      auto found = FScript.find(procedure);
      if (found == FScript.end())
        return net::THttpReply::ErrorMemento("EHL7UnknownMethod", "No procedure " + procedure);
      return net::THttpReply::Text(200, "OK", found->second, "application/x-pki");
    });
    const std::string section = "SERVERS\\Loop";
    FShared->Set(section, "CLASSNAME", "THTTPServer");
    FShared->Set(section, "HOSTNAME", "127.0.0.1");
    FShared->Set(section, "PORT", std::to_string(FFake.Port()));
    FShared->Set(section, "PATH", "/qd/");
    FShared->Set(section, "ENCRYPTION", "etPKI");
    FShared->Set(section, "KEY", "Server Key");
    FGlobal->Set("GENERAL", "SERVER", "Loop");
    FManager = MakeRef<TConnectionManager>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(FManager); });
  }
  void TearDown() override {
    SetConnectionManagerAccessor(nullptr);
    FManager = nullptr;
    ClearConnectionCaches();
    RunningTestFramework().FHL7Registrar = nullptr;
    RunningTestFramework().FStore = nullptr;
    FreeHTTPSClientPool();
    ReleaseFrameworkConfig();
    TServerStoreTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  void Script(const std::string& procedure, const std::string& reply) {
    std::lock_guard<std::mutex> guard(FLock);
    FScript[procedure] = reply;
  }
  std::vector<std::string> Called() {
    std::lock_guard<std::mutex> guard(FLock);
    return FCalled;
  }

  std::filesystem::path FFolder;
  net::TFakeHttpServer FFake;
  std::mutex FLock;
  std::map<std::string, std::string> FScript;
  std::vector<std::string> FCalled;
  TRef<TConnectionManager> FManager;
};

TEST_F(HL7ClientLoopbackTest, CallsGoOverTheWireAndTheirRowsComeBack) {
  Script("GetBase_Directory",
         std::string(kReplyHeader) + "QAK||OK\rRDF|1|VALUE^ST\rRDT|/srv/halyard/\r");
  Script("CurrentProcessID", std::string(kReplyHeader) + "QAK||OK\rRDF|1|VALUE^ST\rRDT|4242\r");
  Script("DirectoryExists",
         std::string(kReplyHeader) + "QAK||OK\rRDF|1|VALUE^ST\rRDT|yes\r");
  THL7SPRCreate call;
  EXPECT_EQ(call.BaseDirectory(""), "/srv/halyard/");
  EXPECT_EQ(call.ServerPID("Loop"), "4242");
  EXPECT_TRUE(call.DirectoryExists("DEFAULT", "/srv"));
  EXPECT_EQ(Called(), (std::vector<std::string>{"GetBase_Directory", "CurrentProcessID",
                                                "DirectoryExists"}));
  // Other requests the server kind makes (its contact check) go elsewhere.
  std::vector<net::THttpRequest> requests;
  for (const net::THttpRequest& request : FFake.Requests())
    if (request.Target == "/qd/hl7/") requests.push_back(request);
  ASSERT_EQ(requests.size(), 3u);
  for (const net::THttpRequest& request : requests)
    EXPECT_EQ(request.Body.rfind("MSH|", 0), 0u) << request.Body;
  EXPECT_NE(requests[0].Body.find("|SPQ^Z01|"), std::string::npos) << requests[0].Body;
  EXPECT_NE(requests[0].Body.substr(0, 200).find("|REF"), std::string::npos)
      << "the control ID comes from the registrar: " << requests[0].Body;
}

TEST_F(HL7ClientLoopbackTest, ARejectionOrAServerErrorReachesTheCaller) {
  // A rejection falls back where the call allows it, and raises where it does not.
  Script("GetBase_Directory", std::string(kReplyHeader) + "QAK||AE\r");
  THL7SPRCreate call;
  EXPECT_EQ(call.BaseDirectory(""), "");
  Script("CurrentProcessID",
         std::string(kReplyHeader) + "QAK||AE\rERR|^^^207&Remote failure&HL70357\r");
  EXPECT_THROW(call.ServerPID(""), EHL7Exception);
  // A procedure the server does not know: its error memento comes back as an exception.
  EXPECT_THROW(call.DirectoryExists("", "/srv"), Exception);
  EXPECT_EQ(Called().size(), 3u);
}

TEST_F(HL7ClientLoopbackTest, TheProviderCacheAsksOverTheWireOnceAndKeepsTheRecord) {
  // A master-file query names no procedure: the script's entry "" answers it.
  Script("", "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r"
             "STF|PK1|0001234W^^^AUSHICPR^UPIN|Family^Given||||||1^^QD_ROUTABLE\r");
  RunningTestFramework().FBaseDirectory = FFolder.string() + "/";
  SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
  auto cache = MakeRef<TSTFCache>();
  cache->Initialise();
  EXPECT_TRUE(cache->UserOnline("1234W"));
  EXPECT_TRUE(cache->UserOnline("0001234W"));
  SetSTFCacheDispatcher(nullptr);
  EXPECT_EQ(Called(), std::vector<std::string>{""});
  std::vector<net::THttpRequest> requests;
  for (const net::THttpRequest& request : FFake.Requests())
    if (request.Target == "/qd/hl7/") requests.push_back(request);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].Body.find("|MFQ^M02|"), std::string::npos) << requests[0].Body;
  EXPECT_TRUE(std::filesystem::exists(cache->STFFileName()));
  auto reloaded = MakeRef<TSTFCache>();
  reloaded->Initialise();
  EXPECT_TRUE(reloaded->HaveProviderinCache("0001234W"));
}

TEST_F(HL7ClientLoopbackTest, ALookupTableIsFetchedOverTheWireOnceAndCachedForTheNextRun) {
  // A virtual-table query names no procedure: the script's entry "" answers it.
  Script("", "FHS|^~\\&|S|F||C|20240601||F1\rBHS|^~\\&|S|F||C|20240601||B1\r"
             "MSH|^~\\&|SRV|FAC||C|20240601||TBR|R1|P|2.3.1\rMSA|AA\rQAK|T|OK\r"
             "RDF|3|CODE^ST~DESC^ST~SCHEME^ST\rRDT|A|Alpha|\rRDT|B|Beta|\rBTS\rFTS\r");
  RunningTestFramework().FBaseDirectory = FFolder.string() + "/";
  HL7TableLookupStart();
  EXPECT_EQ(GetHL7TableLookup()->CodeDescription("4711", "b"), "Beta");
  EXPECT_EQ(GetHL7TableLookup()->CodeDescription("4711", "A"), "Alpha");
  std::vector<net::THttpRequest> requests;
  for (const net::THttpRequest& request : FFake.Requests())
    if (request.Target == "/qd/hl7/") requests.push_back(request);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].Body.find("|VQQ^Q01|"), std::string::npos) << requests[0].Body;
  EXPECT_NE(requests[0].Body.find("|HL7_MASTER_TABLE|4711"), std::string::npos)
      << requests[0].Body;
  // The end of the run writes the table; the next run reads it without asking.
  HL7TableLookupStop();
  EXPECT_TRUE(std::filesystem::exists(FFolder / "cache" / "cds" / "4711.vqq"));
  HL7TableLookupStart();
  EXPECT_EQ(GetHL7TableLookup()->CodeDescription("4711", "B"), "Beta");
  EXPECT_EQ(Called(), std::vector<std::string>{""});
  HL7TableLookupStop();
}

}  // namespace
}  // namespace halyard
