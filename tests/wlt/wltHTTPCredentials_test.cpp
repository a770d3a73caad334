// Credentials never leave over plain HTTP except to the loopback: which targets refuse which
// credentials, checked before any connection is made, and what reaches a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "MemoryTransport.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltHTTP_SB_SSL.h"

namespace halyard {
namespace {

namespace net = testnet;

enum class TCred { None, BasicPassword, BasicNoPassword, Bearer, OwnAuthorizationLine };

void GiveCredentials(TwltHTTPRequestInfo& request, TCred cred) {
  switch (cred) {
    case TCred::None:
      break;
    case TCred::BasicPassword:
      request.SetBasicAuthentication(true);
      request.SetUsername("clinic");
      request.SetPassword("s3cret");
      break;
    case TCred::BasicNoPassword:
      request.SetBasicAuthentication(true);
      request.SetUsername("clinic");
      break;
    case TCred::Bearer:
      request.SetOAuthAuthentication(true);
      request.Authentication().SetCredentials("token-123");
      break;
    case TCred::OwnAuthorizationLine:
      request.CustomHeaders().Add("Authorization: PIN 1234");
      break;
  }
}

TEST(HttpCredentials, TargetTable) {
  struct Case {
    const char* Url;
    TCred Cred;
    bool Tls;  // the HTTPS client
    bool Refused;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/x", TCred::BasicPassword, false, false},
      {"http://127.1.2.3/x", TCred::Bearer, false, false},
      {"http://localhost/x", TCred::OwnAuthorizationLine, false, false},
      {"http://LocalHost/x", TCred::BasicPassword, false, false},
      {"http://server.example/x", TCred::BasicPassword, false, true},
      {"http://server.example/x", TCred::Bearer, false, true},
      {"http://server.example/x", TCred::OwnAuthorizationLine, false, true},
      {"http://10.0.0.1/x", TCred::BasicPassword, false, true},
      {"http://128.0.0.1/x", TCred::BasicPassword, false, true},
      {"http://localhost.example/x", TCred::BasicPassword, false, true},
      {"http://[::2]/x", TCred::BasicPassword, false, true},
      {"http://server.example/x", TCred::BasicNoPassword, false, false},
      {"http://server.example/x", TCred::None, false, false},
      // The plain client never speaks TLS, whatever the scheme says.
      {"https://server.example/x", TCred::BasicPassword, false, true},
      {"https://server.example/x", TCred::BasicPassword, true, false},
      {"wss://server.example/x", TCred::Bearer, true, false},
      {"http://server.example/x", TCred::BasicPassword, true, true},
      {"HTTPS://server.example/x", TCred::BasicPassword, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Url);
    TwltHTTPClient plain;
    TwltHTTP_SB_SSL secure;
    TwltHTTPClient& client = c.Tls ? secure : plain;
    GiveCredentials(client.Request(), c.Cred);
    if (c.Refused) {
      ExpectRaises<EwltException>([&] { client.CheckCredentialsTarget(TwltURI(c.Url)); },
                                  kCredentialsOverPlainHTTP);
    } else {
      client.CheckCredentialsTarget(TwltURI(c.Url));
    }
  }
}

TEST(HttpCredentials, LoopbackHosts) {
  struct Case {
    const char* Host;
    bool Loopback;
  };
  const Case cases[] = {
      {"127.0.0.1", true},  {"127.255.0.9", true}, {"::1", true},         {"[::1]", true},
      {"localhost", true},  {"LOCALHOST", true},   {"0:0:0:0:0:0:0:1", true},
      {"128.0.0.1", false}, {"::2", false},        {"[::1", false},       {"localhost.", false},
      {"", false},          {"127.0.0", false},    {"::ffff:127.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Host);
    EXPECT_EQ(IsLoopbackHost(c.Host), c.Loopback);
  }
}

// Sent to the loopback; refused for another host before any connection is tried.
TEST(HttpCredentials, CheckedBeforeEveryConnection) {
  net::TFakeHttpServer server;
  server.On("GET", "/ok", {net::THttpReply::Text(200, "OK", "fine")});
  TwltHTTPClient client;
  client.SetTimeout(5000);
  GiveCredentials(client.Request(), TCred::BasicPassword);
  EXPECT_EQ(client.Get(server.Url("/ok")), "fine");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(server.Requests()[0].Header("Authorization").has_value());

  const auto start = std::chrono::steady_clock::now();
  ExpectRaises<EwltException>([&] { client.Get("http://192.0.2.1:9/x"); },
                              kCredentialsOverPlainHTTP);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
      << "no connection was tried";
}

// A connected peer at a chosen address.
class TPeerAt : public TMemoryTransport {
 public:
  explicit TPeerAt(std::string address) : FAddress(std::move(address)) {}
  std::string PeerIP() const override { return FAddress; }

 private:
  std::string FAddress;
};

// With an allowance, credentials go in clear only once the connected peer's address satisfies
// it: the name was judged before connecting, the bytes go to the address reached.
TEST(HttpCredentials, ClearTextAllowanceHoldsOnlyForAPeerItAccepts) {
  const std::string refusedOffLAN =
      "Credentials are not sent over plain HTTP to lan-server.example: its address 203.0.113.5 "
      "is not on the local network";
  struct Case {
    const char* Name;
    bool Allowance;
    const char* Peer;
    const char* Refused;  // the message, or null when the request goes out
  };
  const Case cases[] = {
      {"no allowance", false, "10.1.2.3", kCredentialsOverPlainHTTP},
      {"allowance, peer on the LAN", true, "10.1.2.3", nullptr},
      {"allowance, peer elsewhere", true, "203.0.113.5", refusedOffLAN.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPeerAt peer(c.Peer);
    peer.Feed("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    TwltHTTPClient client;
    client.SetIOHandler(&peer);
    GiveCredentials(client.Request(), TCred::BasicPassword);
    if (c.Allowance) {
      client.Request().ClearTextAllowance = [](const std::string& address) {
        return address.rfind("10.1.", 0) == 0;
      };
    }
    if (c.Refused != nullptr) {
      ExpectRaises<EwltException>([&] { client.Get("http://lan-server.example/x"); }, c.Refused);
      EXPECT_EQ(peer.Output(), "") << "not one byte went out";
    } else {
      EXPECT_EQ(client.Get("http://lan-server.example/x"), "ok");
      EXPECT_NE(peer.Output().find("Authorization: Basic Y2xpbmljOnMzY3JldA=="), std::string::npos)
          << peer.Output();
    }
    client.SetIOHandler(nullptr);
  }
}

}  // namespace
}  // namespace halyard
