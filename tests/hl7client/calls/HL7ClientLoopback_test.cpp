// Remote procedure calls end to end on the loopback: the real connection manager makes the HTTP
// server kind from the shared store, which posts each request to the fake messaging server on
// 127.0.0.1; the server answers from a script of replies keyed by the called procedure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7/ISTFGen.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

namespace net = testnet;

constexpr const char* kReplyHeader = kLoopbackReplyHeader;

class HL7ClientLoopbackTest : public THL7LoopbackTest {};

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
  // A master-file query names no procedure: the script's entry for its message type answers it.
  Script("MFQ", "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r"
             "STF|PK1|0001234W^^^AUSHICPR^UPIN|Family^Given||||||1^^QD_ROUTABLE\r");
  RunningTestFramework().SetBaseDirectory(FFolder.string() + "/");
  SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
  auto cache = MakeRef<TSTFCache>();
  cache->Initialise();
  EXPECT_TRUE(cache->UserOnline("1234W"));
  EXPECT_TRUE(cache->UserOnline("0001234W"));
  SetSTFCacheDispatcher(nullptr);
  EXPECT_EQ(Called(), std::vector<std::string>{"MFQ"});
  std::vector<net::THttpRequest> requests;
  for (const net::THttpRequest& request : FFake.Requests())
    if (request.Target == "/qd/hl7/") requests.push_back(request);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].Body.find("|MFQ^M02|"), std::string::npos) << requests[0].Body;
  cache->WaitForSaves();
  EXPECT_TRUE(std::filesystem::exists(cache->STFFileName()));
  auto reloaded = MakeRef<TSTFCache>();
  reloaded->Initialise();
  EXPECT_TRUE(reloaded->HaveProviderinCache("0001234W"));
}

TEST_F(HL7ClientLoopbackTest, ALookupTableIsFetchedOverTheWireOnceAndCachedForTheNextRun) {
  // A virtual-table query names no procedure: the script's entry for its message type answers it.
  Script("VQQ", "FHS|^~\\&|S|F||C|20240601||F1\rBHS|^~\\&|S|F||C|20240601||B1\r"
             "MSH|^~\\&|SRV|FAC||C|20240601||TBR|R1|P|2.3.1\rMSA|AA\rQAK|T|OK\r"
             "RDF|3|CODE^ST~DESC^ST~SCHEME^ST\rRDT|A|Alpha|\rRDT|B|Beta|\rBTS\rFTS\r");
  RunningTestFramework().SetBaseDirectory(FFolder.string() + "/");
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
  EXPECT_EQ(Called(), std::vector<std::string>{"VQQ"});
  HL7TableLookupStop();
}

}  // namespace
}  // namespace halyard
