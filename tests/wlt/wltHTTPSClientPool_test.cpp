// The pool of idle HTTPS clients: keys and certificates, order, size and expiry as one table;
// exchanges that failed are never handed out again; clients borrowed from many threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/Streams.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestPKI.h"
#include "wlt/wltHTTP_SB_SSL_Pool.h"
#include "wlt/wltUtil.h"

namespace halyard {
namespace {

namespace net = testnet;

TRef<IwltX509Certificate> PoolCert(const net::TTestCert& cert) {
  TX509Cert engine(cert.Cert.get(), cert.Key.get());
  return MakeRef<TwltX509Certificate>(&engine);
}

// A tick source the test moves by hand.
class PoolClock : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickSource([this] { return Now.load(); });
  }
  void TearDown() override { SetTickSource({}); }
  std::atomic<std::uint32_t> Now{0xFFFFF000u};  // close to the wrap of the tick count
};

using HTTPSClientPoolTable = PoolClock;

// One client is returned under `returnUrl`/`returnCert`; is it the one handed out for
// `acquireUrl`/`acquireCert` afterwards?
TEST_F(HTTPSClientPoolTable, WhichReturnedClientIsTakenAgain) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  TRef<IwltX509Certificate> client = PoolCert(pki.Client());
  TRef<IwltX509Certificate> sameClient = PoolCert(pki.Client());
  TRef<IwltX509Certificate> server = PoolCert(pki.Server());
  struct Case {
    const char* Name;
    bool FullURL;
    int Size;
    int Timeout;
    std::uint32_t Wait;
    const char* ReturnUrl;
    TRef<IwltX509Certificate> ReturnCert;
    const char* AcquireUrl;
    TRef<IwltX509Certificate> AcquireCert;
    bool Reused;
  };
  const Case cases[] = {
      {"same server, other path", false, 40, 60000, 0, "https://h:443/a?x=1", nullptr,
       "https://h:443/b", nullptr, true},
      {"full URL, other path", true, 40, 60000, 0, "https://h:443/a", nullptr, "https://h:443/b",
       nullptr, false},
      {"full URL, same URL", true, 40, 60000, 0, "https://h:443/a", nullptr, "https://h:443/a",
       nullptr, true},
      {"explicit default port is another key", false, 40, 60000, 0, "https://h/a", nullptr,
       "https://h:443/a", nullptr, false},
      {"other host spelling", false, 40, 60000, 0, "https://h:443/a", nullptr, "https://H:443/a",
       nullptr, false},
      {"other scheme", false, 40, 60000, 0, "http://h:80/", nullptr, "https://h:80/", nullptr,
       false},
      {"no certificate vs certificate", false, 40, 60000, 0, "https://h:1/", nullptr,
       "https://h:1/", client, false},
      {"certificate vs none", false, 40, 60000, 0, "https://h:1/", client, "https://h:1/", nullptr,
       false},
      {"same certificate object", false, 40, 60000, 0, "https://h:1/", client, "https://h:1/",
       client, true},
      {"equal certificate, other object", false, 40, 60000, 0, "https://h:1/", client,
       "https://h:1/", sameClient, true},
      {"other certificate", false, 40, 60000, 0, "https://h:1/", client, "https://h:1/", server,
       false},
      {"pool size 0 keeps nothing", false, 0, 60000, 0, "https://h:1/", nullptr, "https://h:1/",
       nullptr, false},
      {"time-out 0 drops at the next call", false, 40, 0, 0, "https://h:1/", nullptr,
       "https://h:1/", nullptr, false},
      {"before the time-out", false, 40, 1000, 999, "https://h:1/", nullptr, "https://h:1/",
       nullptr, true},
      {"at the time-out (across the wrap)", false, 40, 10000, 10000, "https://h:1/", nullptr,
       "https://h:1/", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Now = 0xFFFFF000u;
    THTTPSClientPool pool(c.Size, nullptr, c.FullURL);
    pool.SetPoolTimeout(c.Timeout);
    TRef<IHTTPSClient> first = pool.AcquireClient(c.ReturnUrl, c.ReturnCert);
    pool.ReturnClient(first);
    Now = Now + c.Wait;
    TRef<IHTTPSClient> again = pool.AcquireClient(c.AcquireUrl, c.AcquireCert);
    EXPECT_EQ(again.get() == first.get(), c.Reused);
  }
}

TEST_F(HTTPSClientPoolTable, NewClientsTakeThePoolSettingsAndTheKey) {
  TRef<IwltCertStorage> trust = MakeRef<TwltMemoryCertStorage>();
  TRef<IwltTunnelManager> tunnels = MakeRef<TwltHTTPTunnelManager>("");
  int alerts = 0;
  THTTPSClientPool pool(40, tunnels, false);
  pool.SetCACertStorage(trust);
  pool.SetDefaultSBErrorHandler([&](TObject&, int, bool, bool) { ++alerts; });
  TRef<IwltX509Certificate> cert = PoolCert(net::TTestPKI::Shared().Client());
  TRef<IHTTPSClient> client = pool.AcquireClient("https://host:8443/hl7?x", cert);
  EXPECT_EQ(client->url(), "https://host:8443");
  EXPECT_EQ(client->pool_expiry(), 0u);
  TwltHTTP_SB_SSL& http = client->http();
  EXPECT_EQ(http.CACertStorage().get(), trust.get());
  EXPECT_EQ(http.TunnelManager().get(), tunnels.get());
  EXPECT_EQ(http.ClientCertificate().get(), cert.get());
  EXPECT_FALSE(http.KeepAlive());
  EXPECT_FALSE(http.ExceptOnError());
  ASSERT_TRUE(static_cast<bool>(http.OnError()));
  TObject sender;
  http.OnError()(sender, 1, true, false);
  EXPECT_EQ(alerts, 1);
  // A client made while the pool is idle is not in the list until it is returned.
  EXPECT_EQ(pool.Count(), 0);
  // Every client handed out, new or idle, bounds its response bodies by the pool's setting.
  EXPECT_EQ(http.MaxResponseSize(), 64 * 1024 * 1024);
  pool.ReturnClient(client);
  pool.SetMaxResponseSize(1000);
  EXPECT_EQ(pool.AcquireClient("https://host:8443/", cert)->http().MaxResponseSize(), 1000);
}

TEST_F(HTTPSClientPoolTable, MostRecentFirstAndTheOldestFallsOut) {
  THTTPSClientPool pool(40, nullptr, false);
  std::vector<TRef<IHTTPSClient>> clients;
  for (int i = 0; i < 41; ++i) clients.push_back(pool.AcquireClient("https://h:1/", nullptr));
  for (const auto& c : clients) pool.ReturnClient(c);
  ASSERT_EQ(pool.Count(), 40);
  EXPECT_EQ(pool.GetClient(0).get(), clients[40].get());
  EXPECT_EQ(pool.GetClient(39).get(), clients[1].get());
  EXPECT_EQ(pool.GetClient(40).get(), nullptr);
  for (int i = 0; i < 40; ++i) {
    EXPECT_NE(pool.GetClient(i).get(), clients[0].get()) << "the first returned is gone";
  }
  // Of two idle clients with the same key, the one returned last is taken.
  EXPECT_EQ(pool.AcquireClient("https://h:1/x", nullptr).get(), clients[40].get());
  EXPECT_EQ(pool.AcquireClient("https://h:1/y", nullptr).get(), clients[39].get());
}

// A client whose exchange produced no usable response (999) goes, with its connection; one
// that worked is kept with its connection open for the next request.
TEST(HTTPSClientPoolExchanges, FailedExchangeIsNeverHandedOutAgain) {
  net::TFakeHttpServer server;
  server.On("GET", "/ok", {net::THttpReply::Text(200, "OK", "fine")});
  net::THttpReply dropped;
  dropped.SilentClose = true;
  server.On("GET", "/drop", {dropped});
  THTTPSClientPool pool(40, nullptr, false);

  TRef<IHTTPSClient> good = pool.AcquireClient(server.Url("/ok"), nullptr);
  good->http().SetKeepAlive(true);
  EXPECT_EQ(good->http().Get(server.Url("/ok")), "fine");
  pool.ReturnClient(good);
  EXPECT_EQ(pool.Count(), 1);

  TRef<IHTTPSClient> again = pool.AcquireClient(server.Url("/drop"), nullptr);
  EXPECT_EQ(again.get(), good.get());
  again->http().SetTimeout(2000);
  again->http().Get(server.Url("/drop"));
  EXPECT_EQ(again->http().ResponseCode(), kHTTPFailedExchange);
  pool.ReturnClient(again);
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_FALSE(again->http().Connected());

  TRef<IHTTPSClient> fresh = pool.AcquireClient(server.Url("/ok"), nullptr);
  EXPECT_NE(fresh.get(), good.get());
  pool.DiscardClient(fresh);
  EXPECT_EQ(pool.Count(), 0);
}

// Many threads borrow, use and return clients of one pool at once (run under TSan too).
TEST(HTTPSClientPoolThreads, ConcurrentBorrowingSharesConnections) {
  net::TFakeHttpServer server;
  server.On("POST", "/hl7", {net::THttpReply::Text(200, "OK", "ACK")});
  THTTPSClientPool pool(40, nullptr, false);
  constexpr int kThreads = 6;
  constexpr int kRounds = 10;
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        TRef<IHTTPSClient> client = pool.AcquireClient(server.Url("/hl7"), nullptr);
        client->http().SetKeepAlive(true);
        client->http().SetTimeout(5000);
        TStringStream body("MSH|^~\\&|");
        TStringStream reply;
        if (client->http().Post(server.Url("/hl7"), body, reply) == 200 &&
            reply.DataString() == "ACK") {
          ++good;
        }
        pool.ReturnClient(client);
        pool.SetPoolTimeout(60000);  // a property written while others borrow
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), kThreads * kRounds);
  EXPECT_LE(pool.Count(), kThreads);
  int connections = 0;
  for (const auto& r : server.Requests()) connections = std::max(connections, r.Connection);
  EXPECT_LE(connections, kThreads);
}

}  // namespace
}  // namespace halyard
