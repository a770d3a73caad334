// The HTTPS client against the fake messaging server over TLS on the loopback: which URLs get TLS,
// the server certificate policy and its log lines, the missing CA storage, the client chain, the
// stapled OCSP check (also in a zone far from UTC), the private extension in renegotiations,
// redirects, tunnels through the relaying proxy and detaching a connection.
#include "wlt/wltHTTP_SB_SSL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "support/ScopedEnv.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/Loopback.h"
#include "support/net/PeerServer.h"
#include "support/net/TestPKI.h"
#include "support/net/TlsWrapper.h"
#include "util/ebTimeZone.h"
#include "wlt/WltExceptions.h"

namespace halyard {
namespace {

namespace net = testnet;
using namespace std::chrono_literals;

// The root alone is enough to judge a server whose chain ends there. The intermediate is added on
// request because the client also completes its own certificate chain from this storage, which
// ClientChainStopsBelowTheRoot checks both ways.
TRef<IwltCertStorage> HttpsTrust(bool withIntermediate = false) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  store->Add(TX509Cert(pki.Root().Cert.get(), nullptr), false);
  if (withIntermediate) store->Add(TX509Cert(pki.Intermediate().Cert.get(), nullptr), false);
  return store;
}

// Unlike the trust storage, which gets certificates with a null key, this one carries the private
// key: a TLS client that presents a certificate must also prove that it holds its key.
TRef<IwltX509Certificate> HttpsClientCert(const net::TTestCert& cert) {
  TX509Cert engine(cert.Cert.get(), cert.Key.get());
  return MakeRef<TwltX509Certificate>(&engine);
}

// An HTTPS client as the program sets one up, recording its log and error log lines.
struct THttpsClient {
  TwltHTTP_SB_SSL Client;
  std::vector<std::string> Lines;
  std::vector<std::string> ErrorLines;
  std::vector<int> Alerts;
  // Passing nullptr makes a client without CA storage. The callbacks below capture this, so the
  // object has to stay at the address where it was constructed; copying or moving it would leave
  // them writing into the old one.
  explicit THttpsClient(TRef<IwltCertStorage> trust = HttpsTrust()) {
    Client.SetCACertStorage(trust);
    Client.SetTimeout(5000);
    Client.SetConnectTimeout(5000);
    Client.SetOnLog([this](TObject&, const std::string& line) { Lines.push_back(line); });
    Client.OnLogErrorEvent = [this](TObject&, const std::string& line) {
      ErrorLines.push_back(line);
    };
    Client.SetOnError([this](TObject&, int code, bool, bool) { Alerts.push_back(code); });
  }
  // Counts lines that contain the part, not occurrences, so a line holding it twice counts once.
  // Error log lines are kept apart in ErrorLines and are not searched.
  int Count(const std::string& part) const {
    return static_cast<int>(std::count_if(Lines.begin(), Lines.end(), [&](const std::string& l) {
      return l.find(part) != std::string::npos;
    }));
  }
  std::string Get(const std::string& url) { return Client.Get(url); }
};

// Callers declare the options before the server, so they are destroyed after it. The body "secret"
// tells an answer that came over TLS from the "plain" one that the clear-text servers in these
// tests give.
std::unique_ptr<net::TFakeHttpServer> HttpsServer(const net::TTlsOptions& options) {
  auto server = std::make_unique<net::TFakeHttpServer>(net::TFamily::IPv4, &options);
  server->On("GET", "/ok", {net::THttpReply::Text(200, "OK", "secret")});
  return server;
}

// Two servers listen side by side, one with TLS and one without, so the body received shows which
// of them answered and the request counts at the end show that nothing went astray.
TEST(HttpsClient, OnlyExactHttpsAndWssSchemesGetTLS) {
  net::TTlsOptions tls;
  auto secure = HttpsServer(tls);
  net::TFakeHttpServer plain;
  plain.On("GET", "/ok", {net::THttpReply::Text(200, "OK", "plain")});
  const std::string securePort = std::to_string(secure->Port());
  const std::string plainPort = std::to_string(plain.Port());
  struct Case {
    const char* Name;
    std::string Url;
    bool Tls;
  } cases[] = {
      {"https", "https://127.0.0.1:" + securePort + "/ok", true},
      {"wss", "wss://127.0.0.1:" + securePort + "/ok", true},
      {"http", "http://127.0.0.1:" + plainPort + "/ok", false},
      // The URL's scheme is read lower-cased: capitals never send a secure request in clear.
      {"HTTPS in capitals", "HTTPS://127.0.0.1:" + securePort + "/ok", true},
      {"HTTP in capitals", "HTTP://127.0.0.1:" + plainPort + "/ok", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THttpsClient client;
    bool sawHandler = false;
    // The handler has to be observed during the connect, because it is gone again by the time Get
    // returns. The pointer collapses to a bool: non-null means that this connection runs over TLS.
    client.Client.OnConnected = [&](TComponent&) { sawHandler = client.Client.SSLHandler(); };
    std::string got;
    // A throwing case leaves the string empty, so the comparison below fails too and the loop
    // still goes on to the remaining schemes.
    EXPECT_NO_THROW(got = client.Get(c.Url));
    EXPECT_EQ(got, c.Tls ? "secret" : "plain");
    EXPECT_EQ(sawHandler, c.Tls);
    // Without keep-alive the connection and its TLS transport are gone after the command.
    EXPECT_EQ(client.Client.SSLHandler(), nullptr);
    // Cookies follow the kind of the connection just made: allowed after a TLS one, refused after
    // a clear one.
    EXPECT_EQ(client.Client.AllowCookies(), c.Tls);
  }
  // The cases https, wss and HTTPS in capitals make three requests here; http and HTTP in capitals
  // make the two on the plain server.
  EXPECT_EQ(secure->Requests().size(), 3u);
  for (const net::THttpRequest& request : secure->Requests()) EXPECT_TRUE(request.Tls);
  EXPECT_EQ(plain.Requests().size(), 2u);
}

// Each case serves one leaf from the shared test PKI and checks three things together: whether the
// exchange succeeds, what the error log holds, and how the validity lines name and judge the leaf.
TEST(HttpsClient, ServerCertificatePolicyAndItsLogLines) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  struct Case {
    const char* Name;
    // A reference into the shared PKI, not a copy; the PKI object outlives the table.
    const net::TTestCert& Leaf;
    bool Host127;  // the URL names 127.0.0.1 (else localhost)
    bool Established;
    const char* LeafLine;
  } cases[] = {
      {"good, by address", pki.Server(), true, true, "X509 Validity \"OK\""},
      {"good, by name", pki.Server(), false, true, "X509 Validity \"OK\""},
      {"SHA-1 CA", pki.Sha1CAServer(), true, true, "X509 Validity \"OK\""},
      {"expired", pki.Expired(), true, false, "X509 Validity \"Invalid\""},
      {"not yet valid", pki.NotYetValid(), true, false, "X509 Validity \"Invalid\""},
      {"wrong name", pki.WrongName(), false, false, "X509 Validity \"Invalid\""},
      {"unknown CA", pki.UnknownCAServer(), true, false, "X509 Validity \"Invalid\""},
      {"self-signed", pki.SelfSigned(), true, false, "X509 Validity \"Self Signed\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    net::TTlsOptions tls;
    tls.Leaf = &c.Leaf;
    auto server = HttpsServer(tls);
    // A new client for each case starts with empty logs, so the first validity line found below
    // belongs to this case's handshake.
    THttpsClient client;
    const std::string url = std::string("https://") + (c.Host127 ? "127.0.0.1" : "localhost") +
                            ":" + std::to_string(server->Port()) + "/ok";
    if (c.Established) {
      EXPECT_EQ(client.Get(url), "secret");
      EXPECT_TRUE(client.ErrorLines.empty());
    } else {
      // Only the start of the message is compared. The empty request list then shows that the
      // refusal comes during the handshake, before any HTTP request reaches the server.
      ExpectRaisesPrefix<EElSSLError>([&] { client.Get(url); }, "Server certificate refused for ");
      EXPECT_TRUE(server->Requests().empty());
      // The rejected leaf is logged twice: in the log and in the error log.
      ASSERT_EQ(client.ErrorLines.size(), 1u);
      // Calling rfind with position 0 is a starts-with test: it can match at the beginning or not
      // at all. The assertion before it guards the index.
      EXPECT_EQ(client.ErrorLines[0].rfind(c.LeafLine, 0), 0u) << client.ErrorLines[0];
    }
    // One line per certificate of the chain: the leaf judged, its issuer OK.
    std::vector<std::string> validity;
    // Log order is kept, so entry 0 is the leaf and entry 1, if there is one, its issuer.
    for (const std::string& line : client.Lines) {
      if (line.rfind("X509 Validity", 0) == 0) validity.push_back(line);
    }
    ASSERT_FALSE(validity.empty());
    EXPECT_EQ(validity[0].rfind(c.LeafLine, 0), 0u) << validity[0];
    // The expected subject is read from the served certificate itself, so the check still holds if
    // the PKI changes its names.
    const std::string subject = TX509Cert(c.Leaf.Cert.get(), nullptr).SubjectName();
    EXPECT_NE(validity[0].find("For Cert \"" + subject + "\""), std::string::npos) << validity[0];
    // The issuer's line is checked for accepted leaves only, and only if it was logged; a
    // self-signed or unknown leaf has no trusted issuer to report as OK.
    if (c.Established && validity.size() > 1) {
      EXPECT_EQ(validity[1].rfind("X509 Validity \"OK\"", 0), 0u) << validity[1];
    }
  }
}

// The same client is used before and after the storage is set, which shows that the failed attempt
// leaves it in a usable state.
TEST(HttpsClient, MissingCAStorageFailsTheConnectUntilOneIsSet) {
  net::TTlsOptions tls;
  auto server = HttpsServer(tls);
  THttpsClient client(nullptr);
  int setups = 0;
  // Setting this event takes the place of the standard setup, so the handler calls the default
  // itself after counting; without that call the handler's versions and suites would be left to
  // whatever it starts with.
  client.Client.OnHTTPSetupVersionsAndCipherSuites = [&](TObject& sender,
                                                         TwltSSLIOHandlerTransport& handler) {
    ++setups;
    TwltHTTP_SB_SSL::DefaultSetupVersionsAndCipherSuites(sender, handler);
  };
  ExpectRaises<EwltException>([&] { client.Get(server->Url("/ok")); },
                              "you must specify a CA Cert Storage (e.g. TElWinCertStorage)");
  EXPECT_EQ(client.Client.SSLHandler(), nullptr);
  // The missing storage is noticed before anything connects, so the server has seen no connection
  // at all, not merely a broken handshake.
  EXPECT_EQ(server->Connections(), 0);
  client.Client.SetCACertStorage(HttpsTrust());
  EXPECT_EQ(client.Get(server->Url("/ok")), "secret");
  // One setup for the failed attempt and one for the good one: versions and suites are set up
  // before the storage is found missing, and again for each new connection.
  EXPECT_EQ(setups, 2);
}

TEST(HttpsClient, DefaultSetupOffersTLS12AloneWithItsStandardSuites) {
  net::TTlsOptions tls13;
  tls13.Version = TLS1_3_VERSION;
  auto server = HttpsServer(tls13);
  THttpsClient client;
  std::string suites;
  TSBVersions versions = 0;
  // The values are read right after the default setup has run, while the handler exists. They stay
  // available for the checks below even though the handshake then fails.
  client.Client.OnHTTPSetupVersionsAndCipherSuites = [&](TObject& sender,
                                                         TwltSSLIOHandlerTransport& handler) {
    TwltHTTP_SB_SSL::DefaultSetupVersionsAndCipherSuites(sender, handler);
    versions = handler.Versions();
    suites = handler.PrintCipherSuites();
  };
  // A server that speaks TLS 1.3 alone meets no common version.
  ExpectRaisesPrefix<EwltException>([&] { client.Get(server->Url("/ok")); }, "");
  // Equality with a single bit, not a test for that bit: any further version enabled by the
  // default setup would fail here.
  EXPECT_EQ(versions, VersionBit(sbTLS12));
  // The printed list separates suites with commas, so the number of names is the commas plus one:
  // 120 commas make 121 suites.
  EXPECT_EQ(std::count(suites.begin(), suites.end(), ',') + 1, 121);
}

// Without keep-alive each Get opens a connection of its own, so three requests mean three
// handshakes. The first has no session to resume; the later two resume it if resumption is on,
// giving false, true, true, or three times false if it is off.
TEST(HttpsClient, NextConnectionResumesTheSessionUnlessResumptionIsOff) {
  net::TTlsOptions tls;
  tls.Version = TLS1_2_VERSION;
  tls.ResumeAcrossConnections = true;
  auto server = HttpsServer(tls);
  struct Case {
    const char* Name;
    bool Resume;
  } cases[] = {{"resumption on (the default)", true}, {"resumption off", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both cases share the server but not the client, so the second cannot pick up a session that
    // the first one obtained.
    THttpsClient client;
    if (!c.Resume) client.Client.SetEnableTLSResume(false);
    // The engine is taken before the first connection and its address compared after the last: the
    // same object serves all three connections and so can carry the session between them.
    TwltTLSClient& engine = client.Client.HTTPS_SecureClient();
    std::vector<bool> resumed;
    // Whether a session was resumed is asked at the moment the handshake completes, once for each
    // connection, so the vector fills in connection order.
    client.Client.OnSSLEstablished = [&](TObject&, int version, int suite) {
      EXPECT_EQ(version, sbTLS12);
      // The client offers its suites in OpenSSL's order of preference: with a server that
      // follows the client, ECDHE with AES-GCM, never the first suite by code.
      EXPECT_EQ(CipherSuiteToStr(suite), "TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384");
      resumed.push_back(engine.SessionResumed());
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client.Get(server->Url("/ok")), "secret");
    EXPECT_EQ(resumed, (std::vector<bool>{false, c.Resume, c.Resume}));
    EXPECT_EQ(&client.Client.HTTPS_SecureClient(), &engine);
  }
}

// The chain is built upwards from the client's certificate with the issuers found in the CA
// storage. With the intermediate stored, the server sees two names; with the root alone, the first
// lookup finds no issuer and the leaf goes out by itself.
TEST(HttpsClient, ClientChainStopsBelowTheRoot) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  const std::string client = net::CommonName(pki.Client().Cert.get());
  const std::string intermediate = net::CommonName(pki.Intermediate().Cert.get());
  struct Case {
    const char* Name;
    const net::TTestCert& Certificate;
    bool IntermediateInStorage;
    std::vector<std::string> Expected;
  } cases[] = {
      {"leaf and intermediate, never the root", pki.Client(), true, {client, intermediate}},
      {"self-signed certificate alone", pki.SelfSigned(), true, {"localhost"}},
      {"issuer missing from the CA storage: alone", pki.Client(), false, {client}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    net::TTlsOptions tls;
    // A TLS client sends its certificate only when the server asks for one, so without this the
    // recorded chain would be empty.
    tls.RequestClientCert = true;
    auto server = HttpsServer(tls);
    THttpsClient https(HttpsTrust(c.IntermediateInStorage));
    https.Client.SetClientCertificate(HttpsClientCert(c.Certificate));
    EXPECT_EQ(https.Get(server->Url("/ok")), "secret");
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests()[0].ClientChain, c.Expected);
  }
}

// A table of stapled answers that differ in status, signer, age or form. A failing case must end
// the handshake with its exact message before any request is sent, and the log must still show
// that the answer arrived.
TEST(HttpsClient, StapledOCSPResponsesAreChecked) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  using net::TOcspCase;
  // Certificates of the same CA that may not answer for the server: an end entity without an
  // extended key usage (which serves any purpose but this one) and one for clients.
  net::TTestCertRequest noUsageRequest;
  noUsageRequest.CommonName = "No Usage Responder";
  // With the usage list emptied, the certificate is from the right CA but lacks the OCSP signing
  // usage, which is the one thing the matching case is about.
  noUsageRequest.ExtendedKeyUsage.clear();
  std::unique_ptr<net::TTestCert> noUsage =
      net::TTestPKI::IssueVariant(noUsageRequest, &pki.Intermediate());
  constexpr long kDay = 24 * 60 * 60;
  // Times are offsets in seconds from now, negative for the past. The signer and status are good
  // in each of these answers, so age alone decides: a next update 120 seconds ago still passes,
  // one three days ago does not.
  auto stapleAt = [&](long thisUpdate, std::optional<long> nextUpdate) {
    return pki.OcspResponseFor(pki.Server(), TOcspCase::Good, pki.OcspResponder(),
                               {thisUpdate, nextUpdate});
  };
  struct Case {
    const char* Name;
    const net::TTestCert& Leaf;
    // Raw response bytes, which may contain zeros; the literals in the table give their length
    // explicitly, as a string built from the pointer alone would end at the first zero byte.
    std::string Staple;
    const char* Failure;  // null: the exchange goes through
    // The status written in the answer, not the verdict on it: a badly signed or outdated answer
    // logs csGood and is refused all the same. Null where the response yields no status to log.
    const char* CertStatus;
  } cases[] = {
      {"good", pki.Server(), pki.OcspResponse(net::TOcspCase::Good), nullptr, "csGood"},
      {"revoked", pki.Revoked(), pki.OcspResponse(net::TOcspCase::Revoked),
       "certificate status failed: certificate revoked", "csRevoked"},
      {"unknown", pki.Server(), pki.OcspResponse(net::TOcspCase::Unknown),
       "certificate status failed: certificate unknown", "csUnknown"},
      {"about another certificate", pki.Server(), pki.OcspResponse(net::TOcspCase::Revoked),
       "certificate status failed: certificate unknown", "csUnknown"},
      {"bad signature", pki.Server(), pki.OcspResponse(net::TOcspCase::BadSignature),
       "certificate status failed: invalid signature", "csGood"},
      // A responder's answer needs the responder's certificate; the issuer's own answer may
      // carry none and is checked against the issuer from the server's chain.
      {"a responder's answer without its certificate", pki.Server(),
       pki.OcspResponse(net::TOcspCase::NoEmbeddedCerts),
       "certificate status failed: invalid signature", "csGood"},
      {"the issuer's answer without certificates", pki.Server(),
       pki.OcspResponseFor(pki.Server(), TOcspCase::NoEmbeddedCerts, pki.Intermediate()), nullptr,
       "csGood"},
      {"the issuer's revoked answer without certificates", pki.Revoked(),
       pki.OcspResponseFor(pki.Revoked(), TOcspCase::Revoked, pki.Intermediate()),
       "certificate status failed: certificate revoked", "csRevoked"},
      {"not a response", pki.Server(), std::string("\x30\x03\x0a\x01\x00", 5),
       "certificate status failed: bad OCSP response", nullptr},
      {"unsuccessful response", pki.Server(), std::string("\x30\x03\x0a\x01\x03", 5),
       "certificate status failed: bad OCSP response", nullptr},
      // Who may sign: the issuer itself, or a responder it certified for OCSP signing.
      {"signed by the issuer itself", pki.Server(),
       pki.OcspResponseFor(pki.Server(), TOcspCase::Good, pki.Intermediate()), nullptr, "csGood"},
      {"a revoked server's good answer signed with its own key", pki.Revoked(),
       pki.OcspResponseFor(pki.Revoked(), TOcspCase::Good, pki.Revoked()),
       "certificate status failed: invalid signature", "csGood"},
      {"signed by another end entity of the same CA", pki.Revoked(),
       pki.OcspResponseFor(pki.Revoked(), TOcspCase::Good, pki.Client()),
       "certificate status failed: invalid signature", "csGood"},
      {"signed by a responder without the extended key usage", pki.Revoked(),
       pki.OcspResponseFor(pki.Revoked(), TOcspCase::Good, *noUsage),
       "certificate status failed: invalid signature", "csGood"},
      // How old an answer may be: up to its next update, or a week without one.
      {"next update passed", pki.Server(), stapleAt(-10 * kDay, -3 * kDay),
       "certificate status failed: certificate unknown", "csGood"},
      {"next update passed within the allowance", pki.Server(), stapleAt(-kDay, -120), nullptr,
       "csGood"},
      {"made in the future", pki.Server(), stapleAt(3600, 7 * kDay),
       "certificate status failed: certificate unknown", "csGood"},
      {"no next update, eight days old", pki.Server(), stapleAt(-8 * kDay, std::nullopt),
       "certificate status failed: certificate unknown", "csGood"},
      {"no next update, a day old", pki.Server(), stapleAt(-kDay, std::nullopt), nullptr,
       "csGood"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    net::TTlsOptions tls;
    tls.Leaf = &c.Leaf;
    tls.OcspStaple = c.Staple;
    auto server = HttpsServer(tls);
    THttpsClient client;
    client.Client.SetOCSPStapling(true);
    if (c.Failure == nullptr) {
      EXPECT_EQ(client.Get(server->Url("/ok")), "secret");
    } else {
      ExpectRaises<EElSSLError>([&] { client.Get(server->Url("/ok")); }, c.Failure);
      // The refusal comes before the client sends its request, so nothing confidential has gone
      // out on the connection.
      EXPECT_TRUE(server->Requests().empty());
    }
    // The answer is logged once and flagged as received even if it cannot be parsed; receiving it
    // and accepting it are separate facts.
    EXPECT_EQ(client.Count("handle CertificateStatus "), 1);
    EXPECT_TRUE(client.Client.GotOCSPResponse());
    if (c.CertStatus != nullptr) {
      EXPECT_EQ(client.Count("n = 0 server result = oseSuccessful"), 1);
      EXPECT_EQ(client.Count(std::string("certstatus = ") + c.CertStatus), 1);
    }
  }
}

// The server notes for each request whether its connection was given a staple, which shows from
// the outside whether the client asked for one.
TEST(HttpsClient, StatusIsAskedForOnEveryConnectionUnlessSwitchedOff) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  net::TTlsOptions tls;
  tls.OcspStaple = pki.OcspResponse(net::TOcspCase::Good);
  auto server = HttpsServer(tls);
  struct Case {
    const char* Name;
    // An empty value leaves the setter uncalled, so the default is tested rather than an explicit
    // true.
    std::optional<bool> Stapling;  // none: as a client is made
    std::vector<bool> Stapled;
  } cases[] = {
      {"as made: every connection", std::nullopt, {true, true, true}},
      {"on: every connection", true, {true, true, true}},
      {"off: never", false, {false, false, false}},
  };
  // The server is shared and its request list keeps growing, so each case reads only its own
  // slice: entries 0 to 2, then 3 to 5, then 6 to 8.
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THttpsClient client;
    if (c.Stapling) client.Client.SetOCSPStapling(*c.Stapling);
    for (std::size_t i = 0; i < c.Stapled.size(); ++i) {
      EXPECT_EQ(client.Get(server->Url("/ok")), "secret");
    }
    const std::vector<net::THttpRequest> requests = server->Requests();
    ASSERT_EQ(requests.size(), seen + c.Stapled.size());
    for (std::size_t i = 0; i < c.Stapled.size(); ++i) {
      EXPECT_EQ(requests[seen + i].StapleSent, c.Stapled[i]) << i;
      // Neighbouring requests must have come over different connections; otherwise a staple asked
      // for once could pass for one asked for each time.
      if (i > 0) {
        EXPECT_NE(requests[seen + i].Connection, requests[seen + i - 1].Connection);
      }
    }
    seen = requests.size();
    // The default counts as on, so three connections log three status messages, or none when
    // stapling is off.
    EXPECT_EQ(client.Count("handle CertificateStatus "), c.Stapling.value_or(true) ? 3 : 0);
  }
}

TEST(HttpsClient, CertificatesAreJudgedInUTCFarFromGreenwich) {
  // Sydney is 10 or 11 hours ahead: a local clock read as UTC would put these certificates,
  // which end five hours from now, past their end.
  TScopedTimeZone zone("Australia/Sydney");
  // The bias is in minutes and negative east of Greenwich, so Sydney gives at least 600 here. If
  // the zone did not take effect, the rest would pass without testing anything, hence the
  // assertion.
  ASSERT_GE(-CurrentTimeZoneBias(), 10 * 60);
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  using TKind = net::TTestPKI::TIssueKind;
  // Valid from one hour ago to five hours ahead. Shifted by Sydney's ten hours, the current time
  // would fall five hours after the end.
  std::unique_ptr<net::TTestCert> server = pki.IssueWindow(TKind::Server, "hours-server", -3600,
                                                           5 * 3600);
  // The responder gets the same short window, so a zone mistake in judging the OCSP signer would
  // show up as well as one in judging the server.
  std::unique_ptr<net::TTestCert> responder =
      pki.IssueWindow(TKind::OcspResponder, "hours-responder", -3600, 5 * 3600);
  net::TTlsOptions tls;
  tls.Leaf = server.get();
  tls.OcspStaple = pki.OcspResponseFor(*server, net::TOcspCase::Good, *responder);
  auto https = HttpsServer(tls);
  THttpsClient client;
  client.Client.SetOCSPStapling(true);
  EXPECT_EQ(client.Get(https->Url("/ok")), "secret");
  EXPECT_EQ(client.Count("certstatus = csGood"), 1);
  EXPECT_EQ(client.Count("validity[0] OK"), 1);
  EXPECT_EQ(client.Count("validity[1] OK"), 1);
  EXPECT_TRUE(client.ErrorLines.empty());
}

// A keep-alive HTTPS server that starts a renegotiation asking for a client certificate before
// replying to each request after the first, and records the private extension of every hello.
class TRenegotiatingServer : public net::TPeerServer {
 public:
  // The flag is set before Start, since a connection may be served from then on. Starting in this
  // constructor's body also makes the virtual Serve resolve to this class.
  explicit TRenegotiatingServer(bool askAtFirst)
      : TPeerServer(net::TFamily::IPv4, nullptr, 5s), FAskAtFirst(askAtFirst) {
    Start();
  }
  // Stopping here rather than leaving it to the base ends the serving while the lock and the
  // recorded lists still exist.
  ~TRenegotiatingServer() override { Stop(); }
  // Returns a copy made under the lock, because the serving side replaces the list while a test is
  // polling it.
  std::vector<std::optional<std::string>> Hellos() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FHellos;
  }
  std::vector<std::string> LastChain() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FLastChain;
  }

 protected:
  // Takes over the accepted socket, performs the TLS handshake and then answers requests until the
  // peer leaves, a step fails or the server stops. What the test wants to see is published after
  // each reply and once more at the end.
  void Serve(std::shared_ptr<net::TPeerStream> plain, int) override {
    net::TTlsOptions options;
    options.RequestClientCert = FAskAtFirst;
    // Renegotiation does not exist in TLS 1.3, so the version is pinned to 1.2.
    options.Version = TLS1_2_VERSION;
    // The descriptor is released from the plain stream so that the TLS stream alone owns and
    // closes it.
    auto tls = std::make_shared<net::TTlsStream>(plain->ReleaseFd(), options, IoTimeout());
    Track(tls);
    if (tls->Handshake()) {
      for (int request = 0; !Stopping().load(); ++request) {
        bool headRead = false;
        // Lines keep their terminator, so the blank line that ends a request head is "\r\n" while
        // an empty string means that the read ended. Bodies are not read, which is enough for GET.
        for (std::string line = tls->ReadLine(); !line.empty(); line = tls->ReadLine()) {
          if (line == "\r\n") {
            headRead = true;
            break;
          }
        }
        if (!headRead) break;
        // Request 0 is answered directly; requests 1, 2 and so on each start a renegotiation
        // first. The client's side of it arrives with later reads, which is why its hello may be
        // recorded a request later.
        if (request > 0 && !tls->RenegotiateAskingClientCert()) break;
        if (!tls->WriteAll("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")) break;
        // The lock is taken only after the blocking reads and writes, so a test asking for the
        // records does not wait on the network.
        std::lock_guard<std::mutex> guard(FLock);
        FHellos = tls->PrivateExtensionPerHello();
        FLastChain = tls->CurrentClientChain();
      }
    }
    std::lock_guard<std::mutex> guard(FLock);
    // A hello that came in with the last read, after the previous snapshot, is picked up here.
    // This also covers a handshake that failed before the loop began.
    FHellos = tls->PrivateExtensionPerHello();
  }

 private:
  bool FAskAtFirst;
  mutable std::mutex FLock;
  // One entry per client hello in order of arrival, empty where the hello carried no private
  // extension.
  std::vector<std::optional<std::string>> FHellos;
  std::vector<std::string> FLastChain;
};

// The client can attach its response only to a hello sent after it has seen a certificate request.
// Asked in the first handshake, it goes into hello 1; first asked during renegotiation 1, whose
// hello is already out, it goes into hello 2. After that it is not repeated.
TEST(HttpsClient, OwnOCSPResponseTravelsOnceInTheFirstRenegotiationAfterACertificateRequest) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  const std::string own = "own OCSP response bytes";
  using THellos = std::vector<std::optional<std::string>>;
  struct Case {
    const char* Name;
    bool AskAtFirst;
    bool Stapling;
    THellos Expected;
  } cases[] = {
      {"asked in the first handshake", true, true, {std::nullopt, own, std::nullopt}},
      {"first asked in a renegotiation", false, true, {std::nullopt, std::nullopt, own}},
      {"stapling off", true, false, {std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRenegotiatingServer server(c.AskAtFirst);
    // The intermediate has to be in the storage, or the client could not send the two-certificate
    // chain checked at the end.
    THttpsClient client(HttpsTrust(true));
    // Renegotiations happen within one connection, so it must survive from request to request; the
    // connection count of 1 below confirms that it did.
    client.Client.SetKeepAlive(true);
    client.Client.SetOCSPStapling(c.Stapling);
    client.Client.SetClientOCSPResponse(own);
    client.Client.SetClientCertificate(HttpsClientCert(pki.Client()));
    const std::string url = "https://localhost:" + std::to_string(server.Port()) + "/r";
    // Three requests drive two renegotiations; the fourth completes the last of them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(client.Get(url), "ok") << i;
    client.Client.Disconnect();
    // The server publishes its last snapshot from its own side after the disconnect, so the test
    // polls for it. The fourth request starts a further renegotiation, so there may be more than
    // three hellos and only the first three are compared.
    ASSERT_TRUE(WaitUntil([&] { return server.Hellos().size() >= 3; }, 5s));
    const THellos hellos = server.Hellos();
    EXPECT_EQ(THellos(hellos.begin(), hellos.begin() + 3), c.Expected);
    EXPECT_EQ(server.Connections(), 1);
    // Each renegotiation's certificate request gets the whole chain again.
    const std::vector<std::string> chain = {net::CommonName(pki.Client().Cert.get()),
                                            net::CommonName(pki.Intermediate().Cert.get())};
    EXPECT_EQ(server.LastChain(), chain);
  }
}

TEST(HttpsClient, RedirectsNeverLeaveTheSecureServer) {
  net::TTlsOptions tls;
  auto secure = HttpsServer(tls);
  auto other = HttpsServer(tls);
  net::TFakeHttpServer plain;
  plain.On("GET", "/ok", {net::THttpReply::Text(200, "OK", "plain")});
  struct Case {
    const char* Name;
    std::string Location;
    int Status;
  } cases[] = {
      {"same server: followed", secure->Url("/ok"), 200},
      {"https to http on the same host: refused",
       "http://127.0.0.1:" + std::to_string(plain.Port()) + "/ok", 302},
      {"https to http on the same port: refused",
       "http://127.0.0.1:" + std::to_string(secure->Port()) + "/ok", 302},
      {"another https server: refused", other->Url("/ok"), 302},
      {"another host name: refused", "https://localhost:" + std::to_string(secure->Port()) +
                                          "/ok", 302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The reply for this path is set anew in each case, so one secure server serves all the
    // targets.
    secure->On("GET", "/moved", {net::THttpReply::Redirect(302, c.Location)});
    THttpsClient client;
    // With exceptions off, a redirect that is not followed comes back as its own status, 302,
    // which can then be compared with the table.
    client.Client.SetExceptOnError(false);
    TStringStream output;
    TMemoryStream empty;
    EXPECT_EQ(client.Client.HTTPCommandEx("GET", secure->Url("/moved"), empty, output), c.Status);
    if (c.Status == 200) {
      EXPECT_EQ(output.DataString(), "secret");
    }
  }
  // The status alone would not reveal a request sent and then discarded, so the targets themselves
  // must have seen none.
  EXPECT_TRUE(plain.Requests().empty());
  EXPECT_TRUE(other->Requests().empty());
}

TEST(HttpsClient, DetachedConnectionKeepsItsTLSAfterTheClientIsGone) {
  net::TTlsOptions tls;
  auto server = HttpsServer(tls);
  TwltTextConnection* connection = nullptr;
  {
    THttpsClient client;
    // Without keep-alive the connection would be closed after the reply and there would be nothing
    // left to detach.
    client.Client.SetKeepAlive(true);
    EXPECT_EQ(client.Get(server->Url("/ok")), "secret");
    ASSERT_NE(client.Client.SSLHandler(), nullptr);
    // From here on the caller owns the connection. The pointer is declared outside the block so
    // that it outlives the client, and a unique_ptr takes it over once the client is destroyed.
    connection = client.Client.Detach();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(client.Client.SSLHandler(), nullptr);
  }
  std::unique_ptr<TwltTextConnection> owned(connection);
  // The request is written by hand because no HTTP client is left. The empty line ends the head,
  // and the flush pushes out anything still buffered before the reply is awaited.
  owned->writeln_text("GET /ok HTTP/1.1");
  owned->writeln_text("Host: 127.0.0.1");
  owned->writeln({});
  owned->flush();
  std::string status;
  ASSERT_TRUE(owned->readln(status));
  EXPECT_EQ(status, "HTTP/1.1 200 OK");
  ASSERT_TRUE(server->WaitForRequests(2, 5s));
  const std::vector<net::THttpRequest> requests = server->Requests();
  // TLS on the second request and the same connection number as the first prove that the original
  // session went on, not that a new one was opened. The wait above guarantees that index 1 exists.
  EXPECT_TRUE(requests[1].Tls);
  EXPECT_EQ(requests[1].Connection, requests[0].Connection);
}

// A tunnel manager that only counts how often it is asked and makes none.
class TCountingTunnels : public TwltHTTPTunnelManager {
 public:
  TCountingTunnels() : TwltHTTPTunnelManager("") {}
  // Returning null means that no tunnel is offered; the client then connects directly, so the
  // requests in the test still succeed.
  TwltTransport* CreateTunnel(TComponent*, const std::string& host, int port) override {
    Asked.push_back(host + ":" + std::to_string(port));
    return nullptr;
  }
  std::vector<std::string> Asked;
};

TEST(HttpsClient, TunnelManagerIsAskedOncePerConnect) {
  net::TTlsOptions tls;
  auto server = HttpsServer(tls);
  THttpsClient client;
  TRef<TCountingTunnels> tunnels = MakeRef<TCountingTunnels>();
  // The test keeps its own reference next to the client's, so it can read the recorded targets at
  // the end.
  client.Client.SetTunnelManager(TRef<IwltTunnelManager>(tunnels.get()));
  client.Client.SetKeepAlive(true);
  EXPECT_EQ(client.Get(server->Url("/ok")), "secret");
  EXPECT_EQ(client.Get(server->Url("/ok")), "secret");  // the kept connection
  // Dropping the kept connection forces the next Get to connect again, and so to ask the manager a
  // second time.
  client.Client.Disconnect();
  EXPECT_EQ(client.Get(server->Url("/ok")), "secret");
  const std::string target = "127.0.0.1:" + std::to_string(server->Port());
  // Three requests but two connects give two entries, each with the server's own host and port.
  EXPECT_EQ(tunnels->Asked, (std::vector<std::string>{target, target}));
}

}  // namespace
}  // namespace halyard
