/*
 * Tests the client TLS transport over loopback connections, with the peer's side of each
 * conversation written as a small script. The script runs for each connection the server takes,
 * while the test body drives the client through connect, send and receive. Results travel from
 * script to test in captured variables, so these are declared before the server and read after a
 * reply, a poll or the server's stop shows that they are set. Many scripts end in a read that
 * waits for a last short message from the client, which keeps them from finishing while the client
 * is still at work. Two tests use a transport alone, without a peer, to check suite sets and store
 * wiring.
 */
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SysUtils.h"
#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "support/net/PeerServer.h"
#include "support/net/TestPKI.h"
#include "support/net/TlsWrapper.h"
#include "wlt/WltExceptions.h"
#include "wlt/ssl/SBWlt_IOHandler.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;
using testnet::TFamily;
using testnet::TPeerStream;
using testnet::TTestCert;
using testnet::TTestPKI;
using testnet::TTlsOptions;
using testnet::TTlsStream;

// A loopback server that runs `script` on each connection's plain stream; the script starts TLS
// with StartTls when it wants (at once, or after a plain exchange).
class TTlsScriptServer : public testnet::TPeerServer {
 public:
  using TScript = std::function<void(TPeerStream& plain, TTlsScriptServer& server)>;
  explicit TTlsScriptServer(TScript script)
      : TPeerServer(TFamily::IPv4, nullptr, 5s), FScript(std::move(script)) {
    // Starting comes last, after FScript has been initialised, because a connection may call Serve
    // as soon as the server runs.
    Start();
  }
  // Stops here and not only in the base class: once this destructor has finished, FScript and the
  // Serve override are gone, and a connection still being served would need both.
  ~TTlsScriptServer() override { Stop(); }
  // Takes the descriptor out of the plain stream and gives it to the TLS stream, so a script must
  // finish its plain exchange before this call and use only the returned stream afterwards. No
  // handshake happens here; the script calls Handshake itself and can return early when it fails.
  std::shared_ptr<TTlsStream> StartTls(TPeerStream& plain, const TTlsOptions& options) {
    auto tls = std::make_shared<TTlsStream>(plain.ReleaseFd(), options, IoTimeout());
    Track(tls);
    return tls;
  }

 protected:
  // The script gets the server as well as the stream, because StartTls is a member of the server.
  // The connection's number is not used.
  void Serve(std::shared_ptr<TPeerStream> stream, int) override { FScript(*stream, *this); }

 private:
  TScript FScript;
};

// Builds a new store at each call, holding just the test root without a private key. A server
// chain that ends at this root can be validated; one from another CA is reported as "Unknown CA".
TRef<IwltCertStorage> TrustedRoot() {
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  store->Add(TX509Cert(TTestPKI::Shared().Root().Cert.get(), nullptr), false);
  return store;
}

// A client transport set up as the owners in this program do: TLS 1.2 with its standard suites,
// the CA store, the server name.
struct TClient {
  TwltSSLIOHandlerTransport Transport;
  std::vector<std::string> Lines;
  explicit TClient(const std::string& serverName = "localhost") {
    // Set before the other calls so that lines logged during set-up are kept too. The handler
    // captures this, so a TClient has to stay at the address where it was built.
    Transport.OnLog = [this](TObject&, const std::string& line) { Lines.push_back(line); };
    // Called for its effect: a store set while there is no engine yet does not reach the engine
    // made later, as SendEncIsRefusedAndStoresReachTheEngine shows. SetCertStorage below therefore
    // has to come after this line.
    Transport.SecureClient();
    Transport.SetVersions(VersionBit(sbTLS12));
    Transport.SetupStandardCiphersuites(VersionBit(sbTLS12));
    Transport.SetCertStorage(TrustedRoot());
    Transport.Extensions().ServerName = serverName;
  }
  // Compares whole lines, so a test must give the complete text, with host and port where the line
  // has them.
  bool Logged(const std::string& line) const {
    return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
  }
  // Makes a single Recv call and returns what that call delivered, which may be shorter than max.
  // A result of zero or below gives an empty string, so tests that care why nothing came also
  // check the connection state or the log.
  std::string RecvText(int max) {
    std::string buffer(static_cast<std::size_t>(max), '\0');
    const int n = Transport.Recv(buffer.data(), max);
    buffer.resize(static_cast<std::size_t>(std::max(n, 0)));
    return buffer;
  }
};

TEST(SSLIOHandler, HandshakeSendsServerNameAndExchangesData) {
  // Declared before the server, so they are still there for the script until the server has been
  // stopped and destroyed. The script fills them before it writes the echo, and the test reads
  // them after that echo has arrived.
  std::string serverName, version;
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
    auto tls = s.StartTls(plain, {});
    if (!tls->Handshake()) return;
    serverName = tls->ServerName();
    version = tls->Version();
    const std::string line = tls->ReadLine();
    tls->WriteAll("echo " + line);
  });
  TClient client;
  int established = 0;
  // Counts its calls, so that the test can tell one event per connect from none or several. The
  // rfind with position 0 is a "starts with" check on the suite's name.
  client.Transport.OnSSLEstablished = [&](TObject&, int v, int suite) {
    EXPECT_EQ(v, sbTLS12);
    EXPECT_EQ(CipherSuiteToStr(suite).rfind("TLS_", 0), 0u);
    ++established;
  };
  client.Transport.Connect(server.Host(), server.Port());
  EXPECT_TRUE(client.Transport.Connected());
  EXPECT_EQ(established, 1);
  EXPECT_EQ(client.Transport.CurrentVersion(), sbTLS12);
  EXPECT_TRUE(client.Logged("TwltSSLIOHandlerTransport.Connect(" + server.Host() + ", " +
                            std::to_string(server.Port()) + ")"));
  EXPECT_EQ(client.Transport.Send("hello\n", 6), 6);
  EXPECT_EQ(client.RecvText(100), "echo hello\n");
  EXPECT_EQ(serverName, "localhost");
  EXPECT_EQ(version, "TLSv1.2");
}

TEST(SSLIOHandler, SmallBufferAndTwoRecordsAreDeliveredInOrder) {
  std::atomic<bool> written{false};
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
    auto tls = s.StartTls(plain, {});
    if (!tls->Handshake()) return;
    tls->WriteAll("0123456789");  // two records, both on the wire before the client reads
    tls->WriteAll("ABCDEFGHIJ");
    // Nothing left unacknowledged in the send queue: both records wait in the client's socket.
    written = WaitUntil([&] {
      int unacknowledged = -1;
      return ::ioctl(tls->Fd(), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
    });
    // Holds the script until the client's final "x\n", so that it does not end while the client is
    // still taking the records apart.
    tls->ReadLine();
  });
  TClient client;
  client.Transport.Connect(server.Host(), server.Port());
  // The first read must not start earlier: with only one record in the socket it could decipher 10
  // bytes, and Buffered would then be 6 instead of 16.
  ASSERT_TRUE(WaitUntil([&] { return written.load(); }));
  EXPECT_EQ(client.RecvText(4), "0123");
  // Both records were deciphered in that one read; the rest waits without a socket read.
  EXPECT_EQ(client.Transport.Buffered(), 16);
  // With a wait of 0 this must be true from the deciphered bytes alone. A caller that polled only
  // the socket would stall here, since the socket has nothing more to give.
  EXPECT_TRUE(client.Transport.Readable(0));
  EXPECT_EQ(client.RecvText(5), "45678");
  EXPECT_EQ(client.RecvText(100), "9ABCDEFGHIJ");
  EXPECT_EQ(client.Transport.Buffered(), 0);
  client.Transport.Send("x\n", 2);
}

TEST(SSLIOHandler, CleanCloseByThePeerEndsRecvWithZero) {
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
    auto tls = s.StartTls(plain, {});
    if (!tls->Handshake()) return;
    tls->WriteAll("bye");
    // Sends the TLS closing alert before the socket is shut down. That alert is what makes this an
    // orderly end, logged as crClose, and not a connection that just broke off.
    tls->CloseNotify();
    tls->ShutdownSocket();
  });
  TClient client;
  client.Transport.Connect(server.Host(), server.Port());
  client.Transport.SetRecvTimeout(5000);
  // The data sent ahead of the close is still delivered in full; the end shows only in the next
  // read.
  EXPECT_EQ(client.RecvText(100), "bye");
  EXPECT_EQ(client.RecvText(100), "");
  EXPECT_TRUE(client.Transport.RemotelyClosed());
  EXPECT_TRUE(client.Logged("TwltElSSLClient CloseReason: crClose"));
  EXPECT_FALSE(client.Transport.Connected());
  // After the peer's close a send reports 0 bytes and does not throw.
  EXPECT_EQ(client.Transport.Send("late", 4), 0);
}

// Nothing here answers the ClientHello, so the handshake can end only through TLS_timeout. The
// test also checks that this temporary limit does not replace the owner's own receive timeout.
TEST(SSLIOHandler, SilentPeerTimesOutAndTheReadTimeOutComesBack) {
  testnet::TLoopbackListener listener;
  TClient client;
  client.Transport.SetTLS_timeout(300);
  // Opens the plain connection first, so that a receive timeout is already in force when the
  // handshake begins. The later Connect then runs TLS over this connection.
  client.Transport.Transport().Connect(listener.Host(), listener.Port());
  client.Transport.SetRecvTimeout(1234);
  const auto start = std::chrono::steady_clock::now();
  ExpectRaises<EwltException>([&] { client.Transport.Connect(listener.Host(), listener.Port()); },
                              "SSL Client Read timed out.");
  const auto waited = std::chrono::steady_clock::now() - start;
  // The limit is 300 ms. The lower bound leaves 50 ms for timer rounding, and the upper one is
  // wide so that a slow machine does not fail the test.
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 5s);
  // Checked on both layers, because the handshake reads through the inner transport: a limit put
  // back only on the outer one would leave later reads with 300 ms.
  EXPECT_EQ(client.Transport.recv_timeout(), 1234);
  EXPECT_EQ(client.Transport.Transport().recv_timeout(), 1234);
  EXPECT_TRUE(client.Logged("SSL Client Read timed out."));
}

TEST(SSLIOHandler, PeerClosingDuringTheHandshakeGivesTheEstablishmentText) {
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer&) {
    char hello[512];
    // Waits for bytes of the hello before shutting down, so the client has surely sent it and is
    // in the state ClientHelloSent that the expected text names.
    plain.ReadSome(hello, sizeof hello);
    plain.ShutdownSocket();
  });
  TClient client;
  const std::string expected = "SSL Session Establishment failed to " + server.Host() + ":" +
                               std::to_string(server.Port()) +
                               ". (Remotely closed=-1, TLS1ClientState=ClientHelloSent)";
  ExpectRaises<EwltException>([&] { client.Transport.Connect(server.Host(), server.Port()); },
                              expected);
  EXPECT_TRUE(client.Logged(expected));
}

// Covers protocols that switch to TLS in mid-connection. Until Connect is called, Send and Recv on
// the TLS transport pass bytes through in the clear, and Connect then upgrades the connection that
// is already open.
TEST(SSLIOHandler, PlainBytesBeforeConnectThenTLSOnTheSameConnection) {
  std::string afterUpgrade;
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
    if (plain.ReadLine() != "STARTTLS\r\n") return;
    plain.WriteAll("220 go ahead\r\n");
    auto tls = s.StartTls(plain, {});
    if (!tls->Handshake()) return;
    afterUpgrade = tls->ReadLine();
    tls->WriteAll("250 secret ok\r\n");
  });
  TClient client;
  // Connects the inner transport only, so no handshake starts yet.
  client.Transport.Transport().Connect(server.Host(), server.Port());
  client.Transport.SetRecvTimeout(5000);
  EXPECT_EQ(client.Transport.Send("STARTTLS\r\n", 10), 10);
  EXPECT_EQ(client.RecvText(100), "220 go ahead\r\n");
  // Must reuse the open connection. A second one would run the script afresh, which would find a
  // ClientHello where it expects the STARTTLS line and return.
  client.Transport.Connect(server.Host(), server.Port());
  client.Transport.Send("secret\r\n", 8);
  EXPECT_EQ(client.RecvText(100), "250 secret ok\r\n");
  EXPECT_EQ(afterUpgrade, "secret\r\n");
}

// Each row gives the server's certificate and what the client must make of it: connected or not,
// the validity and the reason text. The same reason text is expected from the validation event and
// inside the exception, so a row such as "expired" checks both ways of reporting it.
TEST(SSLIOHandler, ServerCertificateVariantsDecideTheHandshake) {
  const TTestPKI& pki = TTestPKI::Shared();
  struct Case {
    const char* Name;
    const TTestCert& Leaf;
    bool Established;
    int Validity;
    const char* Reasons;
    // Without a server name the host connected to (127.0.0.1) is checked.
    const char* ServerName = "localhost";
  } cases[] = {
      {"good", pki.Server(), true, cvOk, ""},
      {"SHA-1 CA", pki.Sha1CAServer(), true, cvOk, ""},
      {"expired", pki.Expired(), false, cvInvalid, "Expired"},
      {"not yet valid", pki.NotYetValid(), false, cvInvalid, "Not Yet Valid"},
      {"wrong name", pki.WrongName(), false, cvInvalid, "Identity Mismatch"},
      {"unknown CA", pki.UnknownCAServer(), false, cvInvalid, "Unknown CA"},
      {"self-signed", pki.SelfSigned(), false, cvSelfSigned, "Unknown CA"},
      {"no name sent, address in the certificate", pki.Server(), true, cvOk, "", ""},
      {"no name sent, certificate for another name", pki.WrongName(), false, cvInvalid,
       "Identity Mismatch", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTlsOptions options;
    options.Leaf = &c.Leaf;
    TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
      auto tls = s.StartTls(plain, options);
      // A refused certificate makes the handshake fail, and the script then ends at once.
      // Otherwise it waits for the client's "x\n".
      if (tls->Handshake()) tls->ReadLine();
    });
    TClient client(c.ServerName);
    std::vector<std::string> seen;
    int leafValidity = -1;
    TSBCertificateValidityReasons leafReasons = 0;
    std::vector<int> errors;
    // Leaves validity and reasons as it got them, so the engine's own verdict decides. The event
    // can come again for the issuers, so only the values of the first call, which is the leaf's,
    // are kept; the last check of the loop confirms that order.
    client.Transport.SecureClient().OnCertificateValidate =
        [&](TObject&, TX509Cert& cert, int& validity, TSBCertificateValidityReasons& reasons) {
          if (seen.empty()) {
            leafValidity = validity;
            leafReasons = reasons;
          }
          seen.push_back(cert.SubjectName());
        };
    client.Transport.SecureClient().OnError = [&](TObject&, int code, bool fatal, bool) {
      EXPECT_TRUE(fatal);
      errors.push_back(code);
    };
    if (c.Established) {
      EXPECT_NO_THROW(client.Transport.Connect(server.Host(), server.Port()));
      // Names each unexpected error in the test output, which the check for an empty list below
      // would not do.
      for (int code : errors) ADD_FAILURE() << SSLErrorCodeToStr(code);
      EXPECT_TRUE(client.Transport.Connected());
      EXPECT_TRUE(errors.empty());
      client.Transport.Send("x\n", 2);
      EXPECT_EQ(client.Transport.RefusedCertificateLine(), "");
    } else {
      // The refusal's reasons and the certificate reach the caller, not only the log.
      const std::string subject = X509NameToText(X509_get_subject_name(c.Leaf.Cert.get()));
      ExpectRaises<EElSSLError>(
          [&] { client.Transport.Connect(server.Host(), server.Port()); },
          Format(kServerCertificateRefused, {server.Host(), server.Port(), c.Reasons, subject}));
      // Rebuilds the line from the expected validity and the reasons the event reported, so the
      // stored line must agree with what the handler saw.
      const TFormatParams line = X509ValidityLogParams(c.Validity, leafReasons, c.Leaf.Cert.get());
      EXPECT_EQ(client.Transport.RefusedCertificateLine(), Format(line.Fmt(), line.Args()));
      EXPECT_TRUE(client.Logged("TwltElSSLClient CloseReason: crError"));
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(SSLErrorCodeToStr(errors[0]).rfind("ERROR_SSL_", 0), 0u);
    }
    EXPECT_EQ(leafValidity, c.Validity);
    EXPECT_EQ(CertValidityReasonToStr(leafReasons), c.Reasons);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], TX509Cert(c.Leaf.Cert.get(), nullptr).SubjectName());
  }
}

// The owner's answer in the event is final: the handshake goes through although the certificate
// carries another name. InternalValidate still returns the engine's own finding, so an owner that
// overrides it can look up what was overridden.
TEST(SSLIOHandler, OwnerHandlerDecidesOverTheEnginesValidation) {
  TTlsOptions options;
  options.Leaf = &TTestPKI::Shared().WrongName();
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
    auto tls = s.StartTls(plain, options);
    if (tls->Handshake()) tls->ReadLine();
  });
  TClient client;
  client.Transport.SecureClient().OnCertificateValidate =
      [](TObject&, TX509Cert&, int& validity, TSBCertificateValidityReasons& reasons) {
        validity = cvOk;
        reasons = 0;
      };
  client.Transport.Connect(server.Host(), server.Port());
  EXPECT_TRUE(client.Transport.Connected());
  // Starts at a value that is not the expected result, so the check fails if InternalValidate
  // leaves it untouched.
  int validity = -1;
  TSBCertificateValidityReasons reasons = 0;
  client.Transport.InternalValidate(validity, reasons);
  EXPECT_EQ(validity, cvInvalid);
  EXPECT_EQ(reasons, TSBCertificateValidityReasons(vrIdentityMismatch));
  client.Transport.Send("x\n", 2);
}

TEST(SSLIOHandler, WithoutTrustedStoreTheServerIsRefused) {
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
    auto tls = s.StartTls(plain, {});
    tls->Handshake();
  });
  TClient client;
  // Takes away the root that TClient installed. A missing store does not turn checking off: the
  // otherwise good server certificate now has no trusted issuer and is refused as "Unknown CA".
  client.Transport.SetCertStorage(nullptr);
  EXPECT_EQ(client.Transport.SecureClient().CertStorage(), nullptr);
  ExpectRaises<EElSSLError>(
      [&] { client.Transport.Connect(server.Host(), server.Port()); },
      Format(kServerCertificateRefused, {server.Host(), server.Port(), std::string("Unknown CA"),
                                         std::string("O=Halyard Test PKI, CN=localhost")}));
}

// A server that asks for a client certificate, keeps the chain it got in `chain` and says "ok".
class TClientChainServer : public TTlsScriptServer {
 public:
  // The base constructor starts the server before this class's own constructor has finished, so
  // the script captures only the caller's chain and nothing of this object. The chain must outlive
  // the server.
  explicit TClientChainServer(std::vector<std::string>& chain)
      : TTlsScriptServer([&chain](TPeerStream& plain, TTlsScriptServer& s) {
          TTlsOptions options;
          options.RequestClientCert = true;
          auto tls = s.StartTls(plain, options);
          if (!tls->Handshake()) return;
          // Stored before "ok" is written, so a client that has read "ok" can compare the chain.
          chain = tls->ClientChain();
          tls->WriteAll("ok\n");
        }) {}
};

// How the client's chain is given: from the client store, or answer by answer.
enum class TChainSource { ClientStore, CertificateNeeded };

// Offers leaf, intermediate and root in two ways and expects two certificates at the server each
// time, leaf first. The server is expected to have the root already, so sending it would serve no
// purpose.
TEST(SSLIOHandler, ClientChainIsTheLeafWithItsIssuersButNeverTheRoot) {
  const TTestPKI& pki = TTestPKI::Shared();
  // These live outside the loop because the event hands out plain pointers to them, which have to
  // stay valid throughout the handshake.
  TX509Cert leaf(pki.Client().Cert.get(), pki.Client().Key.get());
  TX509Cert mid(pki.Intermediate().Cert.get(), nullptr);
  TX509Cert root(pki.Root().Cert.get(), nullptr);
  for (TChainSource source : {TChainSource::ClientStore, TChainSource::CertificateNeeded}) {
    SCOPED_TRACE(static_cast<int>(source));
    std::vector<std::string> chain;
    TClientChainServer server(chain);
    TClient client;
    std::size_t asked = 0;
    if (source == TChainSource::ClientStore) {
      TRef<IwltCertStorage> own = MakeRef<TwltMemoryCertStorage>();
      for (TX509Cert* cert : {&leaf, &mid, &root}) own->Add(*cert, true);
      client.Transport.SetClientCertStorage(own);
    } else {
      // The nullptr ends the chain. The root behind it is a trap: an engine that went on asking
      // after the nullptr would receive it, and the count of questions would pass 3.
      std::vector<TX509Cert*> answers = {&leaf, &mid, nullptr, &root};
      // The answers are copied into the handler because the vector ends with this block, while the
      // event fires later, in Connect. The counter is captured by reference, since the test reads
      // it afterwards.
      client.Transport.SecureClient().OnCertificateNeededEx = [&, answers](TObject&,
                                                                           TX509Cert*& cert) {
        // The index stops at the last entry, so extra questions get the root again and do not read
        // past the vector. The expected calls use indexes 0, 1 and 2: leaf, intermediate, nullptr.
        cert = answers[std::min(asked, answers.size() - 1)];
        ++asked;
      };
    }
    client.Transport.SecureClient().OnError = [](TObject&, int code, bool, bool remote) {
      ADD_FAILURE() << SSLErrorCodeToStr(code) << " remote=" << remote;
    };
    client.Transport.Connect(server.Host(), server.Port());
    client.Transport.SetRecvTimeout(5000);
    EXPECT_EQ(client.RecvText(10), "ok\n");
    EXPECT_TRUE(client.Transport.SecureClient().ClientCertificateRequested());
    if (source == TChainSource::CertificateNeeded) {
      EXPECT_EQ(asked, 3u);
    }
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0], testnet::CommonName(pki.Client().Cert.get()));
    EXPECT_EQ(chain[1], testnet::CommonName(pki.Intermediate().Cert.get()));
  }
}

// The first handshake asks for no client certificate; a second one on the same connection does.
// This needs TLS 1.2, which TClient sets, because TLS 1.3 has no renegotiation.
TEST(SSLIOHandler, ServerRenegotiationAskingForACertificateGetsTheClientChain) {
  const TTestPKI& pki = TTestPKI::Shared();
  std::vector<std::string> before, after;
  std::atomic<bool> renegotiating{false};
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
    auto tls = s.StartTls(plain, {});
    if (!tls->Handshake()) return;
    before = tls->CurrentClientChain();
    // Waits for "go", so the client can first check that no certificate has been requested.
    // Starting the renegotiation earlier would race with that check.
    tls->ReadLine();
    renegotiating = tls->RenegotiateAskingClientCert();
    tls->WriteAll("first\n");
    const std::string line = tls->ReadLine();
    after = tls->CurrentClientChain();
    tls->WriteAll("second " + line);
  });
  TClient client;
  TRef<IwltCertStorage> own = MakeRef<TwltMemoryCertStorage>();
  own->Add(TX509Cert(pki.Client().Cert.get(), pki.Client().Key.get()), true);
  own->Add(TX509Cert(pki.Intermediate().Cert.get(), nullptr), false);
  client.Transport.SetClientCertStorage(own);
  client.Transport.SecureClient().OnError = [](TObject&, int code, bool, bool remote) {
    ADD_FAILURE() << SSLErrorCodeToStr(code) << " remote=" << remote;
  };
  client.Transport.Connect(server.Host(), server.Port());
  client.Transport.SetRecvTimeout(5000);
  // Must stay ahead of the send of "go", which sets off the renegotiation.
  EXPECT_FALSE(client.Transport.SecureClient().ClientCertificateRequested());
  client.Transport.Send("go\n", 3);
  EXPECT_EQ(client.RecvText(100), "first\n");
  EXPECT_TRUE(renegotiating.load());
  // The write meets the renegotiation under way and waits for it; nothing is lost.
  EXPECT_EQ(client.Transport.Send("payload\n", 8), 8);
  EXPECT_EQ(client.RecvText(100), "second payload\n");
  EXPECT_TRUE(client.Transport.SecureClient().ClientCertificateRequested());
  EXPECT_TRUE(before.empty());
  // The leaf and its intermediate. The store holds no root here, so 2 is everything it could
  // supply.
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], testnet::CommonName(pki.Client().Cert.get()));
}

// The standard set for TLS 1.1 alone is empty, as the table in StandardSuiteSetsAndTheirListing
// shows, so the client has no suite to offer. The connect must fail on the client's side before
// anything is written.
TEST(SSLIOHandler, NothingToOfferFailsTheConnectWithoutAHello) {
  std::atomic<int> helloBytes{-1};
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer&) {
    char buffer[64];
    // Stays -1 until the read returns. A 0 then means that the connection ended without a single
    // byte from the client, which is the proof that no hello went out.
    helloBytes = plain.ReadSome(buffer, sizeof buffer);
  });
  TClient client;
  client.Transport.SetVersions(VersionBit(sbTLS11));
  client.Transport.SetupStandardCiphersuites(VersionBit(sbTLS11));
  std::vector<std::string> errors;
  client.Transport.SecureClient().OnError = [&](TObject&, int code, bool, bool remote) {
    EXPECT_FALSE(remote);
    errors.push_back(SSLErrorCodeToStr(code));
  };
  // Other handshake failures keep the general text.
  ExpectRaises<EwltException>(
      [&] { client.Transport.Connect(server.Host(), server.Port()); },
      "TLS session aborted due to error while receiving. Connection closed.");
  EXPECT_EQ(client.Transport.RefusedCertificateLine(), "");
  EXPECT_EQ(errors, std::vector<std::string>{"ERROR_SSL_NO_SHARED_CIPHER"});
  // Ends the plain connection, so that the script's read returns and the poll below can see its
  // result.
  client.Transport.Disconnect();
  EXPECT_TRUE(WaitUntil([&] { return helloBytes.load() == 0; }));
}

// The certificate the server asked for, chosen from the client store or given as bytes.
TEST(SSLIOHandler, ClientCertificateChosenFromTheStoreOrGivenAsBytes) {
  const TTestPKI& pki = TTestPKI::Shared();
  testnet::TTestCertRequest request;
  request.CommonName = "Second Test Client";
  const std::unique_ptr<TTestCert> second = TTestPKI::IssueVariant(request, &pki.Intermediate());
  // With a null pointer i2d_PrivateKey allocates the buffer itself, so the bytes are copied out
  // and the buffer is released with OPENSSL_free.
  const std::string keyDer = [&] {
    unsigned char* der = nullptr;
    const int length = i2d_PrivateKey(pki.Client().Key.get(), &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
  }();
  const std::string client = testnet::CommonName(pki.Client().Cert.get());
  struct Case {
    const char* Name;
    bool Store;             // the client store holds Client and Second Test Client, with keys
    int Choice;             // OnCertificateChoose's answer; -2: no such event
    std::string Cert, Key;  // OnCertificateNeeded's answer; no such event when both are empty
    std::string Sent;       // the leaf the server got; empty: none
  };
  // The store is asked first, and the bytes count only when it yields nothing: index -1 with bytes
  // sends those bytes' certificate, index -1 without them sends none. A certificate whose key
  // belongs to another one is not sent either, yet the connection still succeeds, since this
  // server asks for a certificate but does not insist on one.
  const Case cases[] = {
      {"the second of the store", true, 1, "", "", "Second Test Client"},
      {"the first of the store, the choice left alone", true, 0, "", "", client},
      {"none of the store, and no bytes", true, -1, "", "", ""},
      {"none of the store, then bytes", true, -1, pki.Client().Pem(), pki.Client().KeyPem(),
       client},
      {"bytes, DER", false, -2, pki.Client().Der(), keyDer, client},
      {"bytes with another certificate's key", false, -2, second->Pem(), pki.Client().KeyPem(),
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    std::vector<std::string> chain;
    TClientChainServer server(chain);
    TClient c;
    TwltTLSClient& engine = c.Transport.SecureClient();
    if (k.Store) {
      TRef<IwltCertStorage> own = MakeRef<TwltMemoryCertStorage>();
      own->Add(TX509Cert(pki.Client().Cert.get(), pki.Client().Key.get()), true);
      own->Add(TX509Cert(second->Cert.get(), second->Key.get()), true);
      c.Transport.SetClientCertStorage(own);
    }
    std::vector<std::string> offered;
    if (k.Choice != -2) {
      engine.OnCertificateChoose = [&](TObject&, const std::vector<TX509Cert*>& certificates,
                                       int& index) {
        // The index comes in as 0, so a handler that leaves it alone picks the first certificate.
        EXPECT_EQ(index, 0);
        for (TX509Cert* cert : certificates) offered.push_back(testnet::CommonName(cert->Handle()));
        index = k.Choice;
      };
    }
    int certificateType = -1;
    if (!k.Cert.empty()) {
      engine.OnCertificateNeeded = [&](TObject&, std::string& cert, std::string& key, int type) {
        certificateType = type;
        cert = k.Cert;
        key = k.Key;
      };
    }
    c.Transport.Connect(server.Host(), server.Port());
    c.Transport.SetRecvTimeout(5000);
    EXPECT_EQ(c.RecvText(10), "ok\n");
    // Both certificates must be offered in the order they were added, since the handler's index
    // refers to this list.
    if (k.Store) { EXPECT_EQ(offered, (std::vector<std::string>{client, "Second Test Client"})); }
    // TLS 1.2: the server's request names its certificate types, RSA signing first.
    if (!k.Cert.empty()) { EXPECT_EQ(certificateType, 1); }
    if (k.Sent.empty()) {
      EXPECT_TRUE(chain.empty());
    } else {
      ASSERT_FALSE(chain.empty());
      EXPECT_EQ(chain[0], k.Sent);
    }
  }
}

// The extension types of the server's hello messages reach the owner before the engine acts.
TEST(SSLIOHandler, ExtensionsReceivedNamesTheServersHelloExtensions) {
  struct Case {
    const char* Name;
    int Version;
    // Handshake message types in the order the event reports them: 2 is ServerHello, 8 is
    // EncryptedExtensions, which exists only in TLS 1.3. That is why the second row has two
    // entries.
    std::vector<int> Dispositions;
    std::vector<int> Present;  // types that must be among those of the first message
  };
  const Case cases[] = {
      // renegotiation_info and extended_master_secret
      {"TLS 1.2", TLS1_2_VERSION, {2}, {0xFF01, 23}},
      // supported_versions and key_share in the hello, the rest encrypted after it
      {"TLS 1.3", TLS1_3_VERSION, {2, 8}, {43, 51}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TTlsOptions options;
    options.Version = k.Version;
    TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
      auto tls = s.StartTls(plain, options);
      if (tls->Handshake()) tls->WriteAll("ok\n");
    });
    TClient c;
    // The client allows both versions, so the server's Version in each row decides which one is
    // used.
    c.Transport.SetVersions(VersionBit(sbTLS12) | VersionBit(sbTLS13));
    c.Transport.SetupStandardCiphersuites(VersionBit(sbTLS12) | VersionBit(sbTLS13));
    TwltTLSClient& engine = c.Transport.SecureClient();
    std::vector<int> dispositions;
    std::vector<std::vector<int>> seen;
    engine.OnExtensionsReceived = [&](TObject&, int disposition) {
      EXPECT_FALSE(engine.HandshakeDone());
      dispositions.push_back(disposition);
      // Copies the list at each event, because the engine's own may change with the next message.
      // After the connect, the engine must still hold what the last event showed.
      seen.push_back(engine.PeerExtensions().ReceivedTypes);
    };
    c.Transport.Connect(server.Host(), server.Port());
    c.Transport.SetRecvTimeout(5000);
    EXPECT_EQ(c.RecvText(10), "ok\n");
    EXPECT_EQ(dispositions, k.Dispositions);
    ASSERT_FALSE(seen.empty());
    for (int type : k.Present) {
      EXPECT_NE(std::find(seen[0].begin(), seen[0].end(), type), seen[0].end()) << type;
    }
    EXPECT_EQ(seen.back(), engine.PeerExtensions().ReceivedTypes);
  }
}

// A TLS 1.2 server of pre-shared keys only, with the identity hint "halyard-hint".
constexpr const char* kPskIdentity = "clinic-7";
const std::string kPskKey = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

// OpenSSL takes a return of 0 as "no key for this identity" and ends the handshake. The size is
// checked first, so the copy stays within the buffer OpenSSL supplies.
unsigned int ServerPsk(SSL*, const char* identity, unsigned char* psk, unsigned int maxLength) {
  if (std::string(identity) != kPskIdentity || kPskKey.size() > maxLength) return 0;
  std::memcpy(psk, kPskKey.data(), kPskKey.size());
  return static_cast<unsigned int>(kPskKey.size());
}

// The event has to supply both identity and key. With a wrong key both sides derive different
// secrets, so the handshake breaks only at its end, after the event has run. With no event, the
// client offers no suite that this server accepts.
TEST(SSLIOHandler, KeyNeededGivesThePreSharedKeyAndWithoutItNoneIsOffered) {
  struct Case {
    const char* Name;
    bool Event;
    std::string Key;
    bool Established;
  };
  const Case cases[] = {
      {"the right key", true, kPskKey, true},
      {"another key", true, std::string(8, 'x'), false},
      {"no event: no pre-shared key suite offered", false, "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    std::atomic<bool> accepted{false};
    TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer&) {
      SSL_CTX* context = SSL_CTX_new(TLS_server_method());
      // The cipher list below governs suites up to TLS 1.2 only. Without this limit a TLS 1.3
      // handshake could go ahead with a suite that the list does not control.
      SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
      SSL_CTX_set_cipher_list(context, "PSK-AES128-GCM-SHA256");
      SSL_CTX_use_psk_identity_hint(context, "halyard-hint");
      SSL_CTX_set_psk_server_callback(context, &ServerPsk);
      SSL* ssl = SSL_new(context);
      // SSL_set_fd does not take ownership of the descriptor. It stays with the plain stream, and
      // SSL_free below does not close it.
      SSL_set_fd(ssl, plain.Fd());
      if (SSL_accept(ssl) == 1) {
        accepted = true;
        SSL_write(ssl, "ok\n", 3);
        char byte = 0;
        // Waits for the client's "x", or for its disconnect, before the SSL objects are freed.
        SSL_read(ssl, &byte, 1);
      }
      SSL_free(ssl);
      SSL_CTX_free(context);
    });
    TClient c;
    std::string hint, suite;
    if (k.Event) {
      c.Transport.SecureClient().OnKeyNeeded = [&](TObject&, const std::string& serverHint,
                                                   std::string& identity, std::string& key,
                                                   int chosen) {
        hint = serverHint;
        suite = CipherSuiteToStr(chosen);
        identity = kPskIdentity;
        key = k.Key;
      };
    }
    if (k.Established) {
      c.Transport.Connect(server.Host(), server.Port());
      c.Transport.SetRecvTimeout(5000);
      EXPECT_EQ(c.RecvText(10), "ok\n");
      EXPECT_EQ(CipherSuiteToStr(c.Transport.CipherSuite()), "TLS_PSK_WITH_AES_128_GCM_SHA256");
      c.Transport.Send("x", 1);
    } else {
      EXPECT_THROW(c.Transport.Connect(server.Host(), server.Port()), EwltException);
    }
    // Depends on Event and not on Established: with the wrong key the event was still called and
    // saw the hint and the chosen suite.
    EXPECT_EQ(hint, k.Event ? "halyard-hint" : "");
    EXPECT_EQ(suite, k.Event ? "TLS_PSK_WITH_AES_128_GCM_SHA256" : "");
    c.Transport.Disconnect();
    // The server is stopped before accepted is read, so the flag is not checked while a script may
    // still be about to set it.
    server.Stop();
    EXPECT_EQ(accepted.load(), k.Established);
  }
}

// Each set-up call replaces the enabled suites and does not add to them, which is why one
// transport can serve every row: TLS 1.3 gives 5 straight after the 121 of TLS 1.2.
TEST(SSLIOHandler, StandardSuiteSetsAndTheirListing) {
  TwltSSLIOHandlerTransport transport;
  auto enabled = [&] {
    int count = 0;
    for (int suite = 0; suite < CipherSuiteCount(); ++suite) {
      count += transport.ClientGetCipherSuite(suite) ? 1 : 0;
    }
    return count;
  };
  // Versions combine as a union. TLS 1 and TLS 1.2 share nothing in these sets, so 5 and 121 make
  // 126, while SSL 3 and TLS 1 give 5 and not 6, because the one SSL 3 suite adds nothing new.
  struct Case {
    TSBVersions Versions;
    int Count;
  } cases[] = {
      {0, 0},
      {VersionBit(sbSSL2), 0},
      {VersionBit(sbSSL3), 1},
      {VersionBit(sbTLS1), 5},
      {VersionBit(sbTLS11), 0},
      {VersionBit(sbTLS12), 121},
      {VersionBit(sbTLS13), 5},
      {static_cast<TSBVersions>(VersionBit(sbTLS1) | VersionBit(sbTLS12)), 126},
      {static_cast<TSBVersions>(VersionBit(sbSSL3) | VersionBit(sbTLS1)), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Versions));
    transport.SetupStandardCiphersuites(c.Versions);
    EXPECT_EQ(enabled(), c.Count);
  }
  transport.SetupStandardCiphersuites(0);
  EXPECT_EQ(transport.PrintCipherSuites(), "[]");
  // Enabled in the opposite order to the expected listing, which shows that PrintCipherSuites
  // follows the order of the suite table and not the order of these calls.
  transport.ClientSetCipherSuite(CipherSuiteByCode(0xC02F), true);
  transport.ClientSetCipherSuite(CipherSuiteByCode(0x0005), true);
  EXPECT_EQ(transport.PrintCipherSuites(),
            "[TLS_RSA_WITH_RC4_128_SHA,TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256]");
  // RC4 and NULL suites never reach OpenSSL.
  EXPECT_EQ(transport.SecureClient().OpenSslCipherList(), "ECDHE-RSA-AES128-GCM-SHA256");
  transport.SetupStandardCiphersuites(VersionBit(sbTLS12));
  const std::string list = transport.SecureClient().OpenSslCipherList();
  EXPECT_NE(list.find("ECDHE-RSA-AES256-GCM-SHA384"), std::string::npos);
  // The colons around the list make this a search for a whole entry. Without them the name would
  // also be found inside "ECDHE-RSA-AES128-GCM-SHA256", which belongs in the list.
  EXPECT_EQ((":" + list + ":").find(":DHE-RSA-AES128-GCM-SHA256:"), std::string::npos) << list;
  EXPECT_EQ(list.find("NULL"), std::string::npos);
}

TEST(SSLIOHandler, SendEncIsRefusedAndStoresReachTheEngine) {
  TwltSSLIOHandlerTransport transport;
  ExpectRaises<EwltException>([&] { transport.SendEnc("x", 1); },
                              "TwltSSLIOHandlerTransport.SendEnc not implemented");
  TRef<IwltCertStorage> store = TrustedRoot();
  transport.SetCertStorage(store);
  // Asking for SecureClient is what brings the engine into being, so the same store has to be set
  // a second time before the engine has it.
  EXPECT_EQ(transport.SecureClient().CertStorage(), nullptr);  // the engine came later
  transport.SetCertStorage(store);
  EXPECT_EQ(transport.SecureClient().CertStorage(), &store->asSBBCertStorage());
  transport.SetClientCertStorage(store);
  EXPECT_EQ(transport.SecureClient().ClientCertStorage(), &store->asSBBCertStorage());
  // A null store must be passed on as well, so that the engine does not keep pointing at a store
  // its owner has withdrawn.
  transport.SetCertStorage(nullptr);
  transport.SetClientCertStorage(nullptr);
  EXPECT_EQ(transport.SecureClient().CertStorage(), nullptr);
  EXPECT_EQ(transport.SecureClient().ClientCertStorage(), nullptr);
  EXPECT_EQ(transport.TLS_timeout(), 15000);
  EXPECT_FALSE(transport.UseSessionResumption());
}

// The server has an OCSP response ready in both rounds, so the client's StatusRequest alone
// decides whether one is sent and the event fires. When it does, the owner gets the response byte
// for byte, with status type 1, which is OCSP.
TEST(SSLIOHandler, StapledStatusReachesTheOwnerOnlyWhenAskedFor) {
  const std::string& staple = TTestPKI::Shared().OcspResponse(testnet::TOcspCase::Good);
  for (bool ask : {true, false}) {
    SCOPED_TRACE(ask);
    TTlsOptions options;
    options.OcspStaple = staple;
    std::atomic<bool> stapleSent{false};
    TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
      auto tls = s.StartTls(plain, options);
      if (!tls->Handshake()) return;
      stapleSent = tls->StapleSent();
      tls->ReadLine();
    });
    TClient client;
    client.Transport.Extensions().StatusRequest = ask;
    std::vector<std::string> responses;
    client.Transport.SecureClient().OnCertificateStatus = [&](TObject&, int type,
                                                              const std::string& response) {
      EXPECT_EQ(type, 1);
      responses.push_back(response);
    };
    client.Transport.Connect(server.Host(), server.Port());
    client.Transport.Send("x\n", 2);
    ASSERT_EQ(responses.size(), ask ? 1u : 0u);
    if (ask) {
      EXPECT_EQ(responses[0], staple);
    }
    // Polled because the script sets the flag after its own side of the handshake, which may
    // finish later than the client's Connect.
    EXPECT_TRUE(WaitUntil([&] { return stapleSent.load() == ask; }));
  }
}

// An owner that throws from the validation event gets its own exception type and text back from
// Connect, not the refusal message or the general abort text. The transport must not count as
// connected afterwards.
TEST(SSLIOHandler, OwnerHandlerExceptionLeavesConnectUnchanged) {
  TTlsScriptServer server([&](TPeerStream& plain, TTlsScriptServer& s) {
    auto tls = s.StartTls(plain, {});
    tls->Handshake();
  });
  TClient client;
  client.Transport.SecureClient().OnCertificateValidate = [](TObject&, TX509Cert&, int&,
                                                             TSBCertificateValidityReasons&) {
    throw EwltException("you must specify a CA Cert Storage (e.g. TElWinCertStorage)");
  };
  ExpectRaises<EwltException>([&] { client.Transport.Connect(server.Host(), server.Port()); },
                              "you must specify a CA Cert Storage (e.g. TElWinCertStorage)");
  EXPECT_FALSE(client.Transport.Connected());
}

}  // namespace
}  // namespace halyard
