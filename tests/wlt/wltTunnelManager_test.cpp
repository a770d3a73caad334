// The HTTP tunnel manager with the HTTPS client: tunnels through the fake relaying proxy (plain
// and over TLS), refusals that fail the connect without going direct, a new proxy connection for
// every tunnel, and when the manager makes none.
#include "wlt/wltTunnelManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/Loopback.h"
#include "support/net/TestPKI.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP_SB_SSL.h"

namespace halyard {
namespace {

namespace tnet = testnet;
using namespace std::chrono_literals;

TRef<IwltCertStorage> TunnelTrust() {
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  store->Add(TX509Cert(tnet::TTestPKI::Shared().Root().Cert.get(), nullptr), false);
  return store;
}

// The destination: an HTTPS server that answers GET /hl7.
std::unique_ptr<tnet::TFakeHttpServer> TunnelDestination() {
  tnet::TTlsOptions tls;
  auto server = std::make_unique<tnet::TFakeHttpServer>(tnet::TFamily::IPv4, &tls);
  server->On("GET", "/hl7", {tnet::THttpReply::Text(200, "OK", "through")});
  return server;
}

std::string ProxyUrl(const tnet::TFakeHttpServer& proxy, bool tls) {
  return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(proxy.Port());
}

TEST(HttpTunnelManager, ClientReachesTheServerThroughTheRelayingProxy) {
  struct Case {
    const char* Name;
    bool ProxyTls;
  } cases[] = {{"plain proxy", false}, {"proxy over TLS", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto destination = TunnelDestination();
    tnet::TTlsOptions proxyTls;
    tnet::TFakeHttpServer proxy(tnet::TFamily::IPv4, c.ProxyTls ? &proxyTls : nullptr);
    proxy.EnableProxy();
    TRef<IwltTunnelManager> tunnels = MakeRef<TwltHTTPTunnelManager>(ProxyUrl(proxy, c.ProxyTls));
    tunnels->SetCACertStorage(TunnelTrust());
    TwltHTTP_SB_SSL client;
    client.SetCACertStorage(TunnelTrust());
    client.SetTunnelManager(tunnels);
    client.SetTimeout(5000);
    // The server name is the destination's: the proxy sees only the CONNECT.
    EXPECT_EQ(client.Get("https://localhost:" + std::to_string(destination->Port()) + "/hl7"),
              "through");
    const std::vector<tnet::THttpRequest> connects = proxy.Requests();
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].Method, "CONNECT");
    EXPECT_EQ(connects[0].Target, "localhost:" + std::to_string(destination->Port()));
    EXPECT_EQ(connects[0].Tls, c.ProxyTls);
    const std::vector<tnet::THttpRequest> requests = destination->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Tls);
  }
}

TEST(HttpTunnelManager, RefusedConnectFailsWithItsStatusAndNeverGoesDirect) {
  auto destination = TunnelDestination();
  struct Case {
    const char* Name;
    bool NeedsCredentials;
    int Port;
    int Status;
  } cases[] = {
      {"proxy wants credentials", true, destination->Port(), 407},
      {"destination unreachable", false, tnet::RefusedPort(), 502},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tnet::TFakeHttpServer proxy;
    if (c.NeedsCredentials) {
      proxy.EnableProxy(std::string("Basic dXNlcjpwYXNz"));
    } else {
      proxy.EnableProxy();
    }
    TwltHTTP_SB_SSL client;
    client.SetCACertStorage(TunnelTrust());
    client.SetTunnelManager(MakeRef<TwltHTTPTunnelManager>(ProxyUrl(proxy, false)));
    client.SetTimeout(5000);
    try {
      client.Get("https://127.0.0.1:" + std::to_string(c.Port) + "/hl7");
      ADD_FAILURE() << "the connect went through";
    } catch (const EwltHTTPProtocolException& e) {
      EXPECT_EQ(e.ReplyErrorCode(), c.Status);
    }
    EXPECT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(client.SSLHandler(), nullptr);
  }
  EXPECT_EQ(destination->Connections(), 0);
}

TEST(HttpTunnelManager, EveryConnectOpensItsOwnTunnel) {
  auto destination = TunnelDestination();
  tnet::TFakeHttpServer proxy;
  proxy.EnableProxy();
  TRef<IwltTunnelManager> tunnels = MakeRef<TwltHTTPTunnelManager>(ProxyUrl(proxy, false));
  const std::string url = "https://127.0.0.1:" + std::to_string(destination->Port()) + "/hl7";
  for (int round = 0; round < 2; ++round) {
    TwltHTTP_SB_SSL client;
    client.SetCACertStorage(TunnelTrust());
    client.SetTunnelManager(tunnels);
    client.SetTimeout(5000);
    EXPECT_EQ(client.Get(url), "through");
    EXPECT_EQ(client.Get(url), "through");  // no keep-alive: a new connection, a new tunnel
  }
  const std::vector<tnet::THttpRequest> connects = proxy.Requests();
  ASSERT_EQ(connects.size(), 4u);
  for (std::size_t i = 0; i < connects.size(); ++i) {
    EXPECT_EQ(connects[i].Connection, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(destination->Connections(), 4);
}

TEST(HttpTunnelManager, MakesTunnelsOnlyWhenEnabledWithAProxyUrl) {
  auto destination = TunnelDestination();
  tnet::TFakeHttpServer proxy;
  proxy.EnableProxy();
  TwltHTTP_SB_SSL owner;
  TRef<IwltTunnelManager> tunnels = MakeRef<TwltHTTPTunnelManager>("");
  EXPECT_FALSE(tunnels->Enabled());
  EXPECT_EQ(tunnels->CreateTunnel(&owner, "127.0.0.1", destination->Port()), nullptr);
  tunnels->Setproxy_url(ProxyUrl(proxy, false));
  EXPECT_FALSE(tunnels->Enabled());
  EXPECT_EQ(tunnels->CreateTunnel(&owner, "127.0.0.1", destination->Port()), nullptr);
  EXPECT_EQ(proxy.Connections(), 0);
  tunnels->SetEnabled(true);
  TwltTransport* tunnel = tunnels->CreateTunnel(&owner, "127.0.0.1", destination->Port());
  ASSERT_NE(tunnel, nullptr);
  EXPECT_EQ(tunnel->Owner(), &owner);
  EXPECT_TRUE(tunnel->Connected());
  delete tunnel;
  // An enabled manager whose URL is emptied makes none again.
  tunnels->Setproxy_url("");
  EXPECT_EQ(tunnels->CreateTunnel(&owner, "127.0.0.1", destination->Port()), nullptr);
  EXPECT_EQ(proxy.Connections(), 1);

  // Without a tunnel the client connects directly, without a word.
  TwltHTTP_SB_SSL client;
  client.SetCACertStorage(TunnelTrust());
  client.SetTunnelManager(MakeRef<TwltHTTPTunnelManager>(""));
  client.SetTimeout(5000);
  EXPECT_EQ(client.Get("https://127.0.0.1:" + std::to_string(destination->Port()) + "/hl7"),
            "through");
  EXPECT_EQ(proxy.Connections(), 1);
}

TEST(HttpTunnelManager, ProxyOverTLSNeedsTheManagersCAStorage) {
  auto destination = TunnelDestination();
  tnet::TTlsOptions proxyTls;
  tnet::TFakeHttpServer proxy(tnet::TFamily::IPv4, &proxyTls);
  proxy.EnableProxy();
  TwltHTTP_SB_SSL client;
  client.SetCACertStorage(TunnelTrust());
  client.SetTunnelManager(MakeRef<TwltHTTPTunnelManager>(ProxyUrl(proxy, true)));
  ExpectRaises<EwltException>(
      [&] { client.Get("https://127.0.0.1:" + std::to_string(destination->Port()) + "/hl7"); },
      "you must specify a CA Cert Storage (e.g. TElWinCertStorage)");
  EXPECT_EQ(proxy.Connections(), 0);
  EXPECT_EQ(destination->Connections(), 0);
}

}  // namespace
}  // namespace halyard
