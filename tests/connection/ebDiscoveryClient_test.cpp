// Discovery of local servers: the request's shape, the reading of answers of any shape, and whole
// searches against a UDP responder on 127.0.0.1 (the targets injected in place of broadcasts).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <chrono>
#include <regex>
#include <thread>

#include "connection/ebDiscoveryClient.h"
#include "core/StrCase.h"
#include "snmp/ebInetMib1.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/UdpResponder.h"
#include "util/UtilExceptions.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

constexpr const char* kDiscoveryTestKey = "k3y-for-tests";

using testnet::TUdpResponder;

struct TSearchResult {
  TServerDiscoveryList Servers;
  long long Milliseconds = 0;
};

TSearchResult SearchLoopback(int port, const std::string& key = kDiscoveryTestKey) {
  TRef<TebDiscoveryClient> client = MakeRef<TebDiscoveryClient>(port, key);
  client->SetTargets([] { return std::vector<std::string>{"127.0.0.1"}; });
  TSearchResult result;
  const auto start = std::chrono::steady_clock::now();
  client->FindServers(result.Servers);
  result.Milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
  return result;
}

TEST(DiscoveryRequest, ChallengeAndProofOfTheKeyIn65UpperCaseCharacters) {
  TRef<TebDiscoveryClient> client = MakeRef<TebDiscoveryClient>(kDiscoveryPort, kDiscoveryTestKey);
  const std::string first = client->BuildKey();
  ASSERT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{32} [0-9A-F]{32}"))) << first;
  const std::string challenge = first.substr(0, 32);
  EXPECT_EQ(first.substr(33), UpperCase(MD5HexOfString(challenge + kDiscoveryTestKey)));
  EXPECT_EQ(first.find(kDiscoveryTestKey), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string second = client->BuildKey();
  EXPECT_NE(second.substr(0, 32), challenge);
  EXPECT_NE(second.substr(33), first.substr(33));
}

TEST(DiscoveryAnswer, AnyShapeReadsWithTheSendersAddressAndPortAsFallback) {
  const struct {
    const char* answer;
    const char* address;
    int port;
    const char* payload;
  } cases[] = {
      {"10.1.2.3:8080 name=Lab one", "10.1.2.3", 8080, "name=Lab one"},
      {"10.1.2.3:8080", "10.1.2.3", 8080, ""},
      {"0.0.0.0:0 x", "127.0.0.9", 4711, "x"},
      {"10.1.2.3:abc x", "10.1.2.3", 4711, "x"},
      {"10.1.2.3 x", "10.1.2.3", 4711, "x"},
      {":80 x", "", 80, "x"},
      {" lead", "", 4711, "lead"},
      {"10.1.2.3:80: y", "10.1.2.3", 4711, "y"},
      {"host:99999999999 z", "host", 4711, "z"},
      {"a:-5 w", "a", -5, "w"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const TDiscoveryAnswer read = ReadDiscoveryAnswer(c.answer, "127.0.0.9", 4711);
    EXPECT_EQ(read.Address, c.address);
    EXPECT_EQ(read.Port, c.port);
    EXPECT_EQ(read.Payload, c.payload);
  }
}

TEST(DiscoverySearch, OneServerPerAddressAndPortUnverifiedWithinTheWindow) {
  StartTestFramework();
  TUdpResponder responder({"10.1.2.3:8080 first", "10.1.2.3:8080 again", "10.1.2.3:8081",
                           "0.0.0.0:0 any", "0.0.0.0:abc same sender",
                           "",  // an empty datagram must not end the search
                           "10.9.9.9:1 " + std::string(20000, 'x')});
  const TSearchResult result = SearchLoopback(responder.Port());
  const std::vector<std::string> received = responder.Received();
  ASSERT_EQ(received.size(), 1u) << "one request, no repeat";
  EXPECT_EQ(received[0].size(), 65u);
  const struct {
    std::string address;
    int port;
    std::size_t payloadSize;
  } expected[] = {{"10.1.2.3", 8080, 5},
                  {"10.1.2.3", 8081, 0},
                  {"127.0.0.1", responder.Port(), 3},
                  {"10.9.9.9", 1, kDiscoveryBufferSize - 11}};  // the datagram cut to 16384
  ASSERT_EQ(result.Servers.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.Servers[i]->ServerIP(), expected[i].address);
    EXPECT_EQ(result.Servers[i]->ServerPort(), expected[i].port);
    EXPECT_EQ(result.Servers[i]->Payload().size(), expected[i].payloadSize);
    EXPECT_FALSE(result.Servers[i]->Verified());
    EXPECT_FALSE(result.Servers[i]->UnicodeAware());
  }
  EXPECT_EQ(result.Servers[0]->Payload(), "first");
  EXPECT_GE(result.Milliseconds, 1900);
  EXPECT_LT(result.Milliseconds, 4000);
  StopTestFramework();
}

TEST(DiscoverySearch, SilenceEndsAfterTheWindowAndAnEmptyKeySendsNothing) {
  StartTestFramework();
  {
    TUdpResponder silent({});
    const TSearchResult result = SearchLoopback(silent.Port());
    EXPECT_TRUE(result.Servers.empty());
    EXPECT_GE(result.Milliseconds, 1900);
    EXPECT_LT(result.Milliseconds, 4000);
  }
  TUdpResponder watcher({"10.1.2.3:8080 never"});
  ExpectRaises<EHL7Exception>([&] { SearchLoopback(watcher.Port(), ""); },
                              "Discovery key not configured");
  EXPECT_TRUE(watcher.Received().empty());
  StopTestFramework();
}

class TDiscoveryRows : public TebInterfacedObject, public virtual IIpAddrRowSource {
 public:
  std::vector<TIpAddrRow> ReadRows() override {
    std::vector<TIpAddrRow> rows(2);
    rows[0].Addr = inet_addr("127.0.0.1");
    rows[0].NetMask = inet_addr("255.0.0.0");
    rows[1].Addr = inet_addr("192.168.1.10");
    rows[1].NetMask = inet_addr("255.255.255.0");
    return rows;
  }
};

TEST(DiscoveryTargets, LimitedBroadcastThenEveryInterfacesDirectedBroadcast) {
  SetInetMibRowSource(MakeRef<TDiscoveryRows>());
  EXPECT_EQ(DefaultDiscoveryTargets(),
            (std::vector<std::string>{"255.255.255.255", "127.255.255.255", "192.168.1.255"}));
  FreeInetMib();
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TEST(DiscoverySearch, ATargetThatFailsIsLoggedAndTheOthersAreStillAsked) {
  TScopedLogFramework framework;
  TUdpResponder responder({"10.1.2.3:8080 reached"});
  TRef<TebDiscoveryClient> client = MakeRef<TebDiscoveryClient>(responder.Port(), kDiscoveryTestKey);
  client->SetTargets([] { return std::vector<std::string>{"::1", "127.0.0.1"}; });
  TServerDiscoveryList servers;
  client->FindServers(servers);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0]->Payload(), "reached");
  const std::vector<std::string> lines = framework.Log().LinesWith(
      "TebDiscoveryClient.FindServers - Unable to send UDP broadcast on interface");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("::1:"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace halyard
