// The process's HTTPS client pool and its proxy settings, and the pooled HTTP transports against
// the fake messaging server: which transport a client type gives, time-outs, status handling,
// request and response properties, connection reuse and what happens after a failed exchange.
#include "connection/HL7HTTPClient.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "HttpComsFixture.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/ScriptedPeer.h"
#include "support/net/TestPKI.h"
#include "wlt/FakePKISource.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltX509.h"

namespace halyard {
namespace {

namespace net = testnet;

using HTTPSPoolSingleton = HttpComsTest;

TEST_F(HTTPSPoolSingleton, WithoutThePool) {
  // The accessor does not create a pool on demand: after this call it returns null until
  // CreateHTTPSClientPool runs, and creating either pooled transport raises an error naming its
  // class.
  FreeHTTPSClientPool();
  EXPECT_FALSE(GetHTTPSClientPool());
  ExpectRaisesPrefix<EAssertionFailed>([] { ApplyHTTPClientProxySettings(); },
                                       kHTTPSPoolNotInitialised);
  ExpectRaises<EQDException>(
      [] { MakeRef<TwltPooledHTTPComs>(); },
      "_HTTPSClientPool singleton is nil. Unable to create instance of TwltPooledHTTPComs.");
  ExpectRaises<EQDException>(
      [] { CreateHttpComsOfType("INDY", true); },
      "_HTTPSClientPool singleton is nil. Unable to create instance of TwltPooledHTTPSComs.");
  CreateHTTPSClientPool();
  EXPECT_TRUE(GetHTTPSClientPool());
  // Without any setting the pool is made for 40 clients.
  EXPECT_EQ(GetHTTPSClientPool()->PoolSize(), 40);
}

// What the tunnel manager of the pool ends with after the settings are applied.
TEST_F(HTTPSPoolSingleton, ProxySettingsTable) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  auto source = MakeRef<TFakePKISource>();
  source->Add(pki.Client());
  // The root and the intermediate are the two CA certificates that the rows with a count of 2
  // expect to find in the store.
  source->Add(pki.Root(), false, true);
  source->Add(pki.Intermediate(), false, true);
  TScopedPKISource installed(source);
  // The proxy certificate setting refers to a certificate by its common name, so the name is read
  // from the test certificate itself.
  const std::string clientName = TFakePKIEntry::CommonNameOf(pki.Client().Cert.get());
  struct Case {
    const char* Name;
    std::string Url;
    std::string Certificate;
    bool Enabled;
    bool ClientCertificate;
    int CACertificates;  // -1: no CA store
  };
  // The CA store depends on the certificate setting being filled, not on a certificate being
  // found. "Nobody" matches nothing, so there is no client certificate, yet both CA certificates
  // are loaded and the proxy stays enabled.
  const Case cases[] = {
      {"both empty", "", "", false, false, -1},
      {"proxy only", "http://127.0.0.1:3128", "", true, false, -1},
      {"proxy with certificate", "https://127.0.0.1:3129", clientName, true, true, 2},
      {"certificate that matches nothing", "http://127.0.0.1:3128", "Nobody", true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Global->Set("GENERAL", "HTTP_CLIENT_PROXY_URL", c.Url);
    Global->Set("GENERAL", "HTTP_CLIENT_PROXY_CERTIFICATE", c.Certificate);
    // The configuration is held after its first use. Without this release the new values would not
    // be read.
    ReleaseFrameworkConfig();
    // Holding a counted reference keeps the old manager alive. Its address therefore cannot be
    // reused for the new one, which would make the comparison below fail by chance.
    TRef<IwltTunnelManager> before = GetHTTPSClientPool()->TunnelManager();
    ApplyHTTPClientProxySettings();
    TRef<IwltTunnelManager> manager = GetHTTPSClientPool()->TunnelManager();
    ASSERT_TRUE(manager);
    EXPECT_NE(manager.get(), before.get()) << "always a new manager";
    EXPECT_EQ(manager->proxy_url(), c.Url);
    EXPECT_EQ(manager->Enabled(), c.Enabled);
    EXPECT_EQ(static_cast<bool>(manager->ClientCertificate()), c.ClientCertificate);
    if (c.CACertificates < 0) {
      EXPECT_FALSE(manager->CACertStorage());
    } else {
      ASSERT_TRUE(manager->CACertStorage());
      EXPECT_EQ(manager->CACertStorage()->Count(), c.CACertificates);
      // The store relies on the PKI's CA certificates alone; those installed on the machine are
      // not accepted for the proxy.
      EXPECT_FALSE(manager->CACertStorage()->TrustSystemStorages());
    }
  }
}

// A configured proxy holds from the first use after start-up, not only after the settings are
// saved again; later changes reach the pool at the next explicit application.
TEST_F(HTTPSPoolSingleton, AppliedAtFirstUseAfterStartUp) {
  // The fixture's pool is thrown away so that the next creation sees the proxy setting, as it
  // would on a start with the proxy already configured.
  FreeHTTPSClientPool();
  Global->Set("GENERAL", "HTTP_CLIENT_PROXY_URL", "http://127.0.0.1:3128");
  ReleaseFrameworkConfig();
  CreateHTTPSClientPool();
  TRef<IHTTPSClientPool> pool = GetHTTPSClientPool();
  ASSERT_TRUE(pool->TunnelManager());
  EXPECT_EQ(pool->TunnelManager()->proxy_url(), "http://127.0.0.1:3128");
  // A borrowed client uses the very manager object of the pool, not a copy with equal settings.
  EXPECT_EQ(pool->AcquireClient("https://h:1/", nullptr)->http().TunnelManager().get(),
            pool->TunnelManager().get());

  Global->Set("GENERAL", "HTTP_CLIENT_PROXY_URL", "http://127.0.0.1:3200");
  // Fresh configuration alone does not reach the pool: the manager still has port 3128 until the
  // settings are applied, and only then port 3200.
  ReleaseFrameworkConfig();
  EXPECT_EQ(GetHTTPSClientPool()->TunnelManager()->proxy_url(), "http://127.0.0.1:3128");
  ApplyHTTPClientProxySettings();
  EXPECT_EQ(GetHTTPSClientPool()->TunnelManager()->proxy_url(), "http://127.0.0.1:3200");

  FreeHTTPSClientPool();
  EXPECT_FALSE(GetHTTPSClientPool());
}

// The pool's and the HTTP client's start-up procedures come back with each registration round,
// as after a framework that was finalised and started again.
TEST(HTTPSPoolRegistration, PoolAndClientRegisterAgainAfterTheFrameworkIsFinalised) {
  RegisterConfig();
  // Each round registers, starts, stops and releases everything. The second round is the real
  // test: it fails if registering happens only once per process.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    RegisterHTTPSClientPool();
    RegisterHL7HTTPClient();
    bool pool = false;
    bool client = false;
    // Both procedures are looked up by unit name in the whole list, so the test does not depend on
    // the order of registration or on what else is registered.
    for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures()) {
      pool = pool || proc.UnitName == "ebHTTPSPoolSingleton";
      client = client || proc.UnitName == "HL7HTTPClient_WININET";
    }
    EXPECT_TRUE(pool);
    EXPECT_TRUE(client);
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    EXPECT_TRUE(GetHTTPSClientPool());
    StopTestFramework();
    ReleaseFrameworkConfig();
    // The pool has to be gone after the stop; otherwise the next round could pass with the pool
    // left over from this one.
    EXPECT_FALSE(GetHTTPSClientPool());
  }
}

// Every pooled client bounds its reply bodies by the HTTP-client setting, 64 MiB unless set.
TEST_F(HTTPSPoolSingleton, ResponseBodiesAreBoundedByTheSetting) {
  struct Case {
    const char* Name;
    const char* Setting;  // HTTP_CLIENT_MAX_RESPONSE_MB, null: not set
    // The expected limit in bytes. The setting counts in MiB, so "1" gives 1 * 1024 * 1024 =
    // 1048576, and the default of 64 gives 67108864. Zero means no limit, while a negative value
    // falls back to the default.
    std::int64_t Bound;
  } cases[] = {
      {"not set", nullptr, std::int64_t{64} * 1024 * 1024},
      {"one MiB", "1", 1024 * 1024},
      {"no limit", "0", 0},
      {"negative: the default", "-3", std::int64_t{64} * 1024 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new pool is made for each row, because the pool takes the limit when it is created.
    FreeHTTPSClientPool();
    // The row without a setting has to stay first: nothing removes the setting again, so a later
    // row would still see the value of the row before it.
    if (c.Setting != nullptr) Global->Set("GENERAL", "HTTP_CLIENT_MAX_RESPONSE_MB", c.Setting);
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
    TRef<IHTTPSClientPool> pool = GetHTTPSClientPool();
    EXPECT_EQ(pool->MaxResponseSize(), c.Bound);
    EXPECT_EQ(pool->AcquireClient("http://h:1/", nullptr)->http().MaxResponseSize(), c.Bound);
  }

  net::TFakeHttpServer server;
  // The two bodies lie on either side of the limit: exactly 1048576 bytes must pass, and one byte
  // more must be refused.
  server.On("POST", "/fits", {net::THttpReply::Text(200, "OK", std::string(1024 * 1024, 'f'))});
  server.On("POST", "/big", {net::THttpReply::Text(200, "OK", std::string(1024 * 1024 + 1, 'b'))});
  FreeHTTPSClientPool();
  Global->Set("GENERAL", "HTTP_CLIENT_MAX_RESPONSE_MB", "1");
  ReleaseFrameworkConfig();
  CreateHTTPSClientPool();
  TRef<IHttpComs> comms = CreateHttpComsOfType("INDY", false);
  TStringStream body("MSH|");
  TStringStream reply;
  comms->Post(server.Url("/fits"), body, reply, 5);
  EXPECT_EQ(reply.DataString().size(), 1024u * 1024u);
  // The client that carried the reply is idle in the pool again, which gives the drop to 0 further
  // down its meaning.
  EXPECT_EQ(GetHTTPSClientPool()->Count(), 1);
  TStringStream more;
  ExpectRaises<EwltBadHTTPResponse>([&] { comms->Post(server.Url("/big"), body, more, 5); },
                                    "Response too large (more than 1048576 bytes)");
  EXPECT_EQ(GetHTTPSClientPool()->Count(), 0) << "the connection is dropped, not pooled";
}

using HttpComsTypes = HttpComsTest;

TEST_F(HttpComsTypes, ClientTypeTable) {
  struct Case {
    const char* Type;
    bool Tls;
    const char* Prefix;
  };
  // The type name makes no difference to the result here, whether in upper case, in lower case or
  // empty. The TLS flag alone decides the URL prefix and whether the HTTPS interface is offered.
  const Case cases[] = {
      {"WININET", true, "https://"}, {"WININET", false, "http://"}, {"wininet", false, "http://"},
      {"INDY", true, "https://"},    {"INDY", false, "http://"},    {"", true, "https://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + (c.Tls ? " TLS" : " plain"));
    TRef<IHttpComs> comms = CreateHttpComsOfType(c.Type, c.Tls);
    EXPECT_EQ(comms->GetURLPrefix(), c.Prefix);
    EXPECT_EQ(static_cast<bool>(Supports<IHttpsComs>(comms)), c.Tls);
    // A new transport reports HTTP error statuses through its response properties; raising an
    // exception for them has to be switched on.
    EXPECT_FALSE(comms->ExceptOnError());
  }
  EXPECT_EQ(CreateHttpsComs()->GetURLPrefix(), "https://");

  Global->Set("GENERAL", "HTTP_CLIENT_IMPLEMENTATION2", "WININET");
  ReleaseFrameworkConfig();
  EXPECT_EQ(CreateHttpComs(false)->GetURLPrefix(), "http://");
  EXPECT_EQ(CreateHttpComs(true)->GetURLPrefix(), "https://");
}

TEST_F(HttpComsTypes, WinInetSettingIsSaidOnceAtStartUp) {
  ConfigureWinInetConnections();
  EXPECT_EQ(Logged(llInfo, kWinInetNotAvailable), 0) << "not configured";
  Global->Set("GENERAL", "HTTP_CLIENT_IMPLEMENTATION", "WININET");
  ReleaseFrameworkConfig();
  // Called twice in a row on purpose: the second call must not log the message again.
  ConfigureWinInetConnections();
  ConfigureWinInetConnections();
  EXPECT_EQ(Logged(llInfo, kWinInetNotAvailable), 1);
}

TEST_F(HttpComsTypes, HttpsTransportTakesThePKI) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  auto source = MakeRef<TFakePKISource>();
  source->Add(pki.Client());
  source->Add(pki.Root(), false, true);
  // The transport picks up the default key's certificate by itself. The test never hands it one.
  source->DefaultKey = TFakePKIEntry::CommonNameOf(pki.Client().Cert.get());
  TScopedPKISource installed(source);
  TRef<IHttpsComs> https = Supports<IHttpsComs>(CreateHttpsComs());
  ASSERT_TRUE(https);
  ASSERT_TRUE(https->ClientCertificate());
  EXPECT_TRUE(https->UseSesssionResumption());
  https->SetTrustSystemStores(false);
  EXPECT_FALSE(https->TrustSystemStores());
  // The CA store is read through the concrete class. The pointer owns nothing and is valid only
  // while the interface reference above is held.
  auto* object = dynamic_cast<TwltPooledHTTPSComs*>(https.get());
  ASSERT_NE(object, nullptr);
  // Only the root was added as a CA certificate in this test, hence a count of 1.
  EXPECT_EQ(object->CACertStorage()->Count(), 1);
}

class PooledHttpComs : public HttpComsTest {
 protected:
  void SetUp() override {
    HttpComsTest::SetUp();
    Server.On("POST", "/hl7", {net::THttpReply::Text(200, "OK", "ACK", "x-application/hl7-v2")});
    auto missing = net::THttpReply::Text(404, "Not Found", "no such thing");
    Server.On("POST", "/missing", {missing});
    net::THttpReply slow = net::THttpReply::Text(200, "OK", "late");
    // The delay of 1600 ms is longer than the one-second time-out used with this route, so that
    // exchange is bound to run out of time.
    slow.HeadDelayMs = 1600;
    Server.On("POST", "/slow", {slow});
  }
  // Returns whatever body was received, also for an error status, since the transport raises for
  // those only when told to. A time-out given here counts in seconds.
  std::string Post(const TRef<IHttpComs>& comms, const std::string& path, int timeout = 0) {
    TStringStream body("MSH|^~\\&|");
    TStringStream reply;
    comms->Post(Server.Url(path), body, reply, timeout);
    return reply.DataString();
  }
  // The pool's idle client for the server, with its time-out set to `ms`.
  TRef<IHTTPSClient> IdleClientWithTimeout(int ms) {
    TRef<IHTTPSClient> client = GetHTTPSClientPool()->AcquireClient(Server.Url("/"), nullptr);
    client->http().SetTimeout(ms);
    // The client must go back before the next exchange, or the transport would be given a
    // different one. The caller keeps a reference and can read the client's time-out after the
    // exchange, even once the pool has dropped it.
    GetHTTPSClientPool()->ReturnClient(client);
    return client;
  }

  net::TFakeHttpServer Server;
};

TEST_F(PooledHttpComs, TimeOutIsRestoredAfterSuccessAndFailure) {
  TRef<IHttpComs> comms = CreateHttpComsOfType("INDY", false);
  TRef<IHTTPSClient> client = IdleClientWithTimeout(7000);
  EXPECT_EQ(Post(comms, "/hl7", 0), "ACK");
  EXPECT_EQ(client->http().Timeout(), 7000);
  // The idle client is the same object as before, so the time-out read above belongs to the client
  // that really did the exchange.
  EXPECT_EQ(GetHTTPSClientPool()->GetClient(0).get(), client.get());

  // Here the transport sets a time-out of its own for the exchange, in seconds, and the client
  // must show its earlier 7000 ms afterwards.
  EXPECT_EQ(Post(comms, "/hl7", 20), "ACK");
  EXPECT_EQ(client->http().Timeout(), 7000);

  // One second is too short for the slow reply: the exchange gives no usable response (999),
  // the client goes, and its time-out was put back all the same.
  Post(comms, "/slow", 1);
  EXPECT_EQ(comms->ResponseProperties()->ErrorCode(), kHTTPFailedExchange);
  EXPECT_EQ(client->http().Timeout(), 7000);
  EXPECT_EQ(GetHTTPSClientPool()->Count(), 0);
}

TEST_F(PooledHttpComs, StatusAndResponseProperties) {
  TRef<IHttpComs> comms = CreateHttpComsOfType("INDY", false);
  EXPECT_EQ(Post(comms, "/hl7"), "ACK");
  EXPECT_EQ(comms->ResponseProperties()->ErrorCode(), 200);
  EXPECT_EQ(comms->ResponseProperties()->ContentType(), "x-application/hl7-v2");

  // With raising switched off, an error status is an ordinary result: the body comes back and the
  // status is read from the response properties.
  EXPECT_EQ(Post(comms, "/missing"), "no such thing");
  EXPECT_EQ(comms->ResponseProperties()->ErrorCode(), 404);

  comms->SetExceptOnError(true);
  EXPECT_TRUE(comms->ExceptOnError());
  // One idle client is in the pool before the failing call, so the 0 afterwards shows that this
  // client was removed.
  EXPECT_EQ(GetHTTPSClientPool()->Count(), 1);
  EXPECT_THROW(Post(comms, "/missing"), EwltHTTPProtocolException);
  EXPECT_EQ(comms->ResponseProperties()->ErrorCode(), 404);
  EXPECT_EQ(GetHTTPSClientPool()->Count(), 0) << "a client whose exchange raised is not kept";

  TStringStream got;
  comms->SetExceptOnError(false);
  Server.On("GET", "/text", {net::THttpReply::Text(200, "OK", "plain text")});
  got.WriteString("kept:");
  // The body is appended to what the stream already holds, and the result is the length of the
  // whole stream, not of the reply: 5 for "kept:" plus 10 for "plain text" makes 15.
  EXPECT_EQ(comms->Get(Server.Url("/text"), got, 0), 15);
  EXPECT_EQ(got.DataString(), "kept:plain text");
  EXPECT_EQ(comms->Get(Server.Url("/text")), "plain text");
}

TEST_F(PooledHttpComs, RequestPropertiesReachTheServer) {
  TRef<IHttpComs> comms = CreateHttpComsOfType("INDY", false);
  TRef<IConnectionProperties> props = MakeRef<TConnectionProperties>();
  props->SetContentType("x-application/hl7-v2+er7");
  props->SetAccept("text/plain");
  props->SetAcceptCharset("utf-8");
  props->SetBasicAuthentication(true);
  props->SetUsername("clinic");
  props->SetPassword("s3cret");
  // A raw header is given as a complete line of name, colon and value, and reaches the server
  // beside the headers built from the properties.
  props->SetRawHeaders("X-Halyard-Token: 42");
  comms->SetConnectionProperties(props);
  EXPECT_EQ(Post(comms, "/hl7"), "ACK");
  ASSERT_EQ(Server.Requests().size(), 1u);
  const net::THttpRequest r = Server.Requests()[0];
  EXPECT_EQ(r.Header("Content-Type").value_or(""), "x-application/hl7-v2+er7");
  EXPECT_EQ(r.Header("Accept").value_or(""), "text/plain");
  EXPECT_EQ(r.Header("Accept-Charset").value_or(""), "utf-8");
  EXPECT_EQ(r.Header("X-Halyard-Token").value_or(""), "42");
  // The Basic scheme joins user name and password with a colon and encodes them in base64. That is
  // coding, not encryption.
  EXPECT_EQ(r.Header("Authorization").value_or(""), "Basic Y2xpbmljOnMzY3JldA==");
  EXPECT_EQ(r.Body, "MSH|^~\\&|");
}

// Two transports in turn share one kept-alive connection through the pool; a client that could
// not connect is not kept, and the next request borrows the good one again.
TEST_F(PooledHttpComs, ConnectionsAreSharedAndFailedClientsDropped) {
  // Each transport is a temporary that is gone after its line, so the open connection can live on
  // only in the pool.
  EXPECT_EQ(Post(CreateHttpComsOfType("INDY", false), "/hl7"), "ACK");
  EXPECT_EQ(Post(CreateHttpComsOfType("INDY", false), "/hl7"), "ACK");
  ASSERT_EQ(Server.Requests().size(), 2u);
  EXPECT_EQ(Server.Requests()[1].Connection, Server.Requests()[0].Connection);

  TRef<IHttpComs> comms = CreateHttpComsOfType("INDY", false);
  TStringStream body("x");
  TStringStream reply;
  const int closedPort = ClosedPort();
  // A connection that cannot be made raises nothing here. It shows up as the failed-exchange
  // status, which the caller has to look at.
  comms->Post("http://127.0.0.1:" + std::to_string(closedPort) + "/hl7", body, reply, 2);
  EXPECT_EQ(comms->ResponseProperties()->ErrorCode(), kHTTPFailedExchange);
  EXPECT_EQ(GetHTTPSClientPool()->Count(), 1) << "only the good client is idle";
  EXPECT_EQ(Post(comms, "/hl7"), "ACK");
  // The latest request used the connection of the first one, so the failed attempt in between did
  // not disturb the idle client.
  EXPECT_EQ(Server.Requests().back().Connection, Server.Requests()[0].Connection);
}

// Only a client whose exchange gave a usable response over a connection still open goes back to
// the pool; the caller sees the status either way.
TEST_F(PooledHttpComs, OnlyAnOpenConnectionAfterAUsableResponseIsPooled) {
  struct Case {
    const char* Name;
    std::string Reply;
    int Status;
    bool Pooled;
  } cases[] = {
      {"HTTP/1.1 reply", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nACK", 200, true},
      {"HTTP/1.0 reply: the connection closes", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nACK",
       200, false},
      {"head cut short", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", 999, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new pool for each row makes the count start at 0, so it reflects this row's client alone.
    FreeHTTPSClientPool();
    CreateHTTPSClientPool();
    // The peer reads the request head and the four bytes of "MSH|", sends the raw reply and
    // closes.
    net::TScriptedPeer peer(
        {net::ExpectHead(), net::ExpectBytes(4), net::Send(c.Reply), net::Close()});
    TRef<IHttpComs> comms = CreateHttpComsOfType("INDY", false);
    TStringStream body("MSH|");
    TStringStream reply;
    comms->Post("http://127.0.0.1:" + std::to_string(peer.Port()) + "/hl7", body, reply, 5);
    EXPECT_EQ(comms->ResponseProperties()->ErrorCode(), c.Status);
    EXPECT_EQ(GetHTTPSClientPool()->Count(), c.Pooled ? 1 : 0);
    // An empty text means that the peer went through its whole script, so the request had the
    // expected form.
    EXPECT_EQ(peer.Failure(), "");
  }
}

// Broken off from another thread: the client is closed, not kept for the next request.
TEST_F(PooledHttpComs, AbortedExchangeIsNotPooled) {
  net::THttpReply stuck = net::THttpReply::Text(200, "OK", "too late");
  // The reply would take 3000 ms, longer than the 2500 ms allowed below. Finishing in time is
  // therefore possible only because the exchange was broken off.
  stuck.HeadDelayMs = 3000;
  Server.On("POST", "/stuck", {stuck});
  EXPECT_EQ(Post(CreateHttpComsOfType("INDY", false), "/hl7"), "ACK");
  ASSERT_EQ(GetHTTPSClientPool()->Count(), 1);
  TRef<IHttpComs> comms = CreateHttpComsOfType("INDY", false);
  std::thread breaker([&] {
    // The count includes the /hl7 request made earlier, so the second one is /stuck. Waiting for
    // it makes sure that the disconnect hits an exchange already under way.
    Server.WaitForRequests(2, std::chrono::milliseconds(3000));
    comms->Disconnect();
  });
  const auto start = std::chrono::steady_clock::now();
  try {
    Post(comms, "/stuck", 10);
  } catch (const Exception&) {
    // Either way the exchange is over.
  }
  // The thread has to be joined before it goes out of scope, or the program would be terminated.
  // This is why the exception above is swallowed.
  breaker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_EQ(GetHTTPSClientPool()->Count(), 0);
  EXPECT_EQ(Post(comms, "/hl7"), "ACK") << "the transport stays usable";
}

// Over TLS with the PKI's CA certificates: the TLS connection is kept and shared too.
TEST_F(HttpComsTypes, HttpsTransportsShareOneTlsConnection) {
  auto source = MakeRef<TFakePKISource>();
  // The PKI's root is all that the client needs in order to accept the test server's certificate.
  source->Add(net::TTestPKI::Shared().Root(), false, true);
  TScopedPKISource installed(source);
  net::TTlsOptions tls;
  net::TFakeHttpServer server(net::TFamily::IPv4, &tls);
  server.On("POST", "/hl7", {net::THttpReply::Text(200, "OK", "ACK")});
  // A new transport is made in each round, so the second can reuse the TLS connection only by way
  // of the pool.
  for (int i = 0; i < 2; ++i) {
    TRef<IHttpComs> comms = CreateHttpComs(true);
    TStringStream body("MSH|");
    TStringStream reply;
    comms->Post(server.Url("/hl7"), body, reply, 5);
    EXPECT_EQ(reply.DataString(), "ACK");
  }
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].Tls);
  EXPECT_EQ(requests[1].Connection, requests[0].Connection);
}

// A TLS client still idle in the pool when the process ends (a program that never reached its
// shut-down, or that made the pool after start-up) must not crash the exit: OpenSSL cleans itself
// up in its own exit handler, so the pool cannot free its TLS contexts after that.
TEST_F(HttpComsTypes, ATlsClientLeftInThePoolDoesNotCrashTheProcessExit) {
  auto source = MakeRef<TFakePKISource>();
  source->Add(net::TTestPKI::Shared().Root(), false, true);
  TScopedPKISource installed(source);
  // The server is the child's own: forked while a server thread runs, the child could find a
  // lock that thread held (the allocator's under the address sanitizer) held for ever.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    wltLoadLegacyProvider();  // as reading a PKCS#12 file does; unloaded by its own exit handler
    // Declared outside the block because it is read after the server and the transport are gone.
    TStringStream reply;
    {
      // std::exit does not destroy local objects, so the block ends the server and the transport
      // first. What remains at the exit is the idle TLS client in the pool, the case under test.
      net::TTlsOptions tls;
      net::TFakeHttpServer server(net::TFamily::IPv4, &tls);
      server.On("POST", "/hl7", {net::THttpReply::Text(200, "OK", "ACK")});
      TRef<IHttpComs> comms = CreateHttpComs(true);
      TStringStream body("MSH|");
      comms->Post(server.Url("/hl7"), body, reply, 5);
    }
    // The child leaves through std::exit because the exit handlers are what is being tested; _exit
    // would skip them. Code 3 means that the exchange failed or that no client was left in the
    // pool, so a run that tested nothing cannot pass.
    std::exit(reply.DataString() == "ACK" && GetHTTPSClientPool()->Count() == 1 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A crash during the exit ends the child with a signal, in which case there is no exit code to
  // read. This has to be checked first.
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PooledHttpComs, NotImplementedWithoutAnOwnWriter) {
  // Fills in just enough to create an object and leaves SetExceptOnError alone, so the call below
  // reaches the base version, which raises.
  struct TBare : TBaseComsObject {
    void Initialise() override {}
    void Disconnect() override {}
    void Finalise() override {}
    std::string Get(const std::string&) override { return {}; }
    std::int32_t Get(const std::string&, TStream&, std::int32_t) override { return 0; }
    TRef<IConnectionProperties> ResponseProperties() override { return nullptr; }
    std::string GetURLPrefix() override { return {}; }
    void Pop(const std::string&) override {}
    void Post(const std::string&, TStream&, TStream&, std::int32_t) override {}
    void Push(const std::string&) override {}
    void SetConnectionProperties(const TRef<IConnectionProperties>&) override {}
    void UpdateResponseProperties() override {}
  };
  auto bare = MakeRef<TBare>();
  ExpectRaises<Exception>([&] { bare->SetExceptOnError(true); }, kNotImplemented);

  // Gives the test a way to call UpdateResponseProperties directly. No exchange has taken place,
  // so the transport has no client and the call must end in an assertion failure.
  struct TNoClient : TwltPooledHTTPComs {
    void Update() { UpdateResponseProperties(); }
  };
  auto pooled = MakeRef<TNoClient>();
  ExpectRaisesPrefix<EAssertionFailed>([&] { pooled->Update(); }, kClientShouldBeAssigned);
}

}  // namespace
}  // namespace halyard
