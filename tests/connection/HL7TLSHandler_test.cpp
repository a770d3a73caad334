/*
 * Drives the client-side TLS handler through certificate look-up, set-up, connection and a full
 * message exchange, mostly against peers run inside the test process. The fixture installs a fake
 * certificate source process-wide before each test and removes it afterwards; the handler finds
 * its client certificate and CA certificates there. A test names the client certificate, calls
 * TLSSetup for a host and port, and then either asks the handler for its chain directly or
 * connects the transport that TLSSetup returned. What the other side saw is read back from a
 * recording peer under its lock, or from plain variables after the server thread is joined.
 */
#include "connection/HL7TLSHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "support/net/PeerServer.h"
#include "support/net/TestPKI.h"
#include "support/net/TlsWrapper.h"
#include "wlt/FakePKISource.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltIdHL7.h"
#include "wlt/wltSSLServer.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;
using testnet::TFamily;
using testnet::TPeerStream;
using testnet::TTestPKI;
using testnet::TTlsOptions;
using testnet::TTlsStream;

constexpr const char* kClientName = "Halyard Test Client";

// The PKI as the handler sees it: the client certificate with its key and the two CAs.
TRef<TFakePKISource> TestPKISource() {
  const TTestPKI& pki = TTestPKI::Shared();
  TRef<TFakePKISource> source = MakeRef<TFakePKISource>();
  source->Add(pki.Client());
  source->Add(pki.Intermediate(), false, true);
  source->Add(pki.Root(), false, true);
  return source;
}

class TLSClientHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    Source = TestPKISource();
    // The lambda holds its own counted reference, so the source lives as long as the accessor can
    // be called, whatever happens to the fixture's member.
    SetPKICertificateSourceAccessor(
        [source = Source] { return TRef<IPKICertificateSource>(source); });
  }
  // The accessor is global state: left in place, it would hand this test's certificates to
  // whichever test runs next.
  void TearDown() override { SetPKICertificateSourceAccessor(nullptr); }
  std::vector<std::string> InfoLinesWith(const std::string& part) {
    std::vector<std::string> found;
    for (const TLoggedCall& call : Framework.Log().CallsWith(llInfo, part))
      found.push_back(call.Message);
    return found;
  }
  // The common names the handler answers the certificate requests with, up to the first none.
  static std::vector<std::string> ChainAnswers(THL7TLSClientHandler& handler) {
    std::vector<std::string> names;
    TObject sender;
    // The longest chain here takes four calls: client, intermediate, root, then none. Ten rounds
    // leave room for that and still end a walk that would otherwise repeat for ever, which then
    // shows up as the marker string in the comparison.
    for (int i = 0; i < 10; ++i) {
      // Starts as null in each round, so a handler that leaves the argument untouched counts as
      // answering with no certificate.
      TX509Cert* answer = nullptr;
      handler.CertificateNeededHandler(sender, answer);
      if (answer == nullptr) return names;
      names.push_back(testnet::CommonName(answer->Handle()));
    }
    names.push_back("<walk did not end>");
    return names;
  }

  TScopedLogFramework Framework;
  TRef<TFakePKISource> Source;
};

// A TLS peer that records the server name and the client chain of each connection.
class TRecordingTlsPeer : public testnet::TPeerServer {
 public:
  // Start is called here and not left to the base constructor, because Serve is virtual and the
  // override exists only once the base part is complete.
  explicit TRecordingTlsPeer(const TTlsOptions& options)
      : TPeerServer(TFamily::IPv4, &options, 5s) {
    Start();
  }
  // Stopping here, before the members are destroyed, keeps a connection still being served from
  // using the lock and the lists after they are gone.
  ~TRecordingTlsPeer() override { Stop(); }
  std::vector<std::string> ServerNames() {
    std::lock_guard<std::mutex> guard(FLock);
    return FServerNames;
  }
  std::vector<std::vector<std::string>> ClientChains() {
    std::lock_guard<std::mutex> guard(FLock);
    return FClientChains;
  }

 protected:
  void Serve(std::shared_ptr<TPeerStream> stream, int) override {
    auto tls = std::make_shared<TTlsStream>(stream->ReleaseFd(), *Tls(), IoTimeout());
    Track(tls);
    // A handshake that fails leaves no record, so a connection the client refuses may not appear
    // in either list.
    if (!tls->Handshake()) return;
    {
      // Both lists grow under one lock, so entries with the same index belong to the same
      // connection.
      std::lock_guard<std::mutex> guard(FLock);
      FServerNames.push_back(tls->ServerName());
      FClientChains.push_back(tls->ClientChain());
    }
    tls->WriteAll("hello\n");
    char buffer[64];
    // Holds the connection open until the client closes it or a read fails; the bytes themselves
    // are ignored.
    while (tls->ReadSome(buffer, sizeof buffer) > 0) {
    }
  }

 private:
  std::mutex FLock;
  std::vector<std::string> FServerNames;
  std::vector<std::vector<std::string>> FClientChains;
};

TEST_F(TLSClientHandler, ClientCertificateByCommonName) {
  THL7TLSClientHandler handler;
  // The case differs from the certificate's own common name on purpose: the look-up has to ignore
  // case.
  handler.SetClientCertificateCommonName("halyard test CLIENT");
  ASSERT_TRUE(handler.ClientCertificate());
  EXPECT_EQ(handler.ClientCertificate()->asX509Certificate().DER(),
            TTestPKI::Shared().Client().Der());
  EXPECT_NE(handler.ClientCertificate()->asX509Certificate().PrivateKey(), nullptr);
  ExpectRaises<EwltException>([&] { handler.SetClientCertificateCommonName("Nobody"); },
                              "unable to load client certificate for common name \"Nobody\"");
  // A failed look-up must not leave the earlier certificate in use, while the name asked for is
  // kept so that it can still be reported.
  EXPECT_FALSE(handler.ClientCertificate());
  EXPECT_EQ(handler.ClientCertificateCommonName(), "Nobody");
  handler.SetClientCertificateCommonName(kClientName);
  ASSERT_TRUE(handler.ClientCertificate());
  // The empty name clears the certificate without error; a request is then answered with none.
  handler.SetClientCertificateCommonName("");
  EXPECT_FALSE(handler.ClientCertificate());
  // Nothing listens on this port and nothing needs to: set-up alone makes the chain ready, and the
  // requests are put to the handler directly.
  handler.TLSSetup("localhost", 2575);
  EXPECT_EQ(ChainAnswers(handler), std::vector<std::string>{});
}

TEST_F(TLSClientHandler, ClientChainIsTheCertificateThenItsIssuersAndEndsAfterTheRoot) {
  THL7TLSClientHandler handler;
  handler.SetClientCertificateCommonName(kClientName);
  handler.TLSSetup("localhost", 2575);
  EXPECT_EQ(Source->CAAdds.load(), 1);
  // The two are the intermediate and the root; the client certificate is not a CA and stays out of
  // this store.
  ASSERT_EQ(handler.CACertStorage()->Count(), 2);
  const std::vector<std::string> full = {kClientName, "Halyard Test Intermediate CA",
                                         "Halyard Test Root CA"};
  EXPECT_EQ(ChainAnswers(handler), full);
  // Asked again without a new set-up: nothing more.
  EXPECT_EQ(ChainAnswers(handler), std::vector<std::string>{});
  // Every set-up starts the chain again (and fills the CA store only once).
  handler.TLSSetup("localhost", 2575);
  EXPECT_EQ(ChainAnswers(handler), full);
  EXPECT_EQ(Source->CAAdds.load(), 1);
}

TEST_F(TLSClientHandler, ChainStopsWhereTheStoreKnowsNoIssuer) {
  // Only the root in the CA store: the intermediate is unknown, so the walk stops at the client.
  TRef<TFakePKISource> source = MakeRef<TFakePKISource>();
  source->Add(TTestPKI::Shared().Client());
  source->Add(TTestPKI::Shared().Root(), false, true);
  // Replaces the accessor installed by the fixture before the handler looks up anything; TearDown
  // clears this one just the same.
  SetPKICertificateSourceAccessor([source] { return TRef<IPKICertificateSource>(source); });
  THL7TLSClientHandler handler;
  handler.SetClientCertificateCommonName(kClientName);
  handler.TLSSetup("localhost", 2575);
  EXPECT_EQ(ChainAnswers(handler), std::vector<std::string>{kClientName});
}

// The program's MLLP connections ask for the server's stapled status without being told to: one
// that comes is checked (the issuer's own answer may carry no certificate), none is no failure.
TEST_F(TLSClientHandler, AStapledStatusIsAskedForAndChecked) {
  const TTestPKI& pki = TTestPKI::Shared();
  using testnet::TOcspCase;
  struct Case {
    const char* Name;
    const testnet::TTestCert& Leaf;
    std::string Staple;
    const char* Failure;  // null: the connection is made
  } cases[] = {
      {"none stapled", pki.Server(), "", nullptr},
      {"good", pki.Server(), pki.OcspResponse(TOcspCase::Good), nullptr},
      {"the issuer's own, without certificates", pki.Server(),
       pki.OcspResponseFor(pki.Server(), TOcspCase::NoEmbeddedCerts, pki.Intermediate()), nullptr},
      {"revoked", pki.Revoked(), pki.OcspResponse(TOcspCase::Revoked),
       "certificate status failed: certificate revoked"},
      {"badly signed", pki.Server(), pki.OcspResponse(TOcspCase::BadSignature),
       "certificate status failed: invalid signature"},
  };
  // Each case gets a new peer and a new handler, so neither a status answer nor a validation
  // result can carry over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTlsOptions options;
    options.Leaf = &c.Leaf;
    options.OcspStaple = c.Staple;
    TRecordingTlsPeer peer(options);
    THL7TLSClientHandler handler;
    // The name to validate is given here, separately from the address passed to Connect, so the
    // certificate is checked against localhost even though the connection goes to the peer's
    // address.
    TwltSSLIOHandlerTransport& transport = handler.TLSSetup("localhost", peer.Port());
    if (c.Failure == nullptr) {
      EXPECT_NO_THROW(transport.Connect(peer.Host(), peer.Port()));
    } else {
      ExpectRaises<EElSSLError>([&] { transport.Connect(peer.Host(), peer.Port()); }, c.Failure);
    }
    transport.Disconnect();
  }
}

TEST_F(TLSClientHandler, SecondSetupKeepsTransportValidatorAndServerNameButValidatesTheNewHost) {
  TTlsOptions options;
  // Without this request the client would send no certificate and the recorded chains would be
  // empty.
  options.RequestClientCert = true;
  // The version is pinned because the expected error line further down spells out TLS 1.2 and the
  // state reached in that handshake.
  options.Version = TLS1_2_VERSION;
  TRecordingTlsPeer peer(options);
  THL7TLSClientHandler handler;
  handler.SetClientCertificateCommonName(kClientName);

  TwltSSLIOHandlerTransport& first = handler.TLSSetup("localhost", peer.Port());
  TX509CertificateValidator* validator = handler.TLS_Validator();
  ASSERT_NE(validator, nullptr);
  first.Connect(peer.Host(), peer.Port());
  first.Disconnect();

  // Only the name to validate changes. The server name sent to the peer stays that of the first
  // set-up, which is why both recorded names are localhost.
  TwltSSLIOHandlerTransport& second = handler.TLSSetup("127.0.0.1", peer.Port());
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(handler.TLS_Validator(), validator);
  second.Connect(peer.Host(), peer.Port());
  second.Disconnect();

  // The certificate is for localhost and 127.0.0.1, not for this name: validation now fails.
  TwltSSLIOHandlerTransport& third = handler.TLSSetup("wrong.example", peer.Port());
  // The message names the address connected to, not wrong.example; the set-up host appears in the
  // logged error line instead.
  ExpectRaises<EElSSLError>([&] { third.Connect(peer.Host(), peer.Port()); },
                            "Server certificate refused for " + peer.Host() + ":" +
                                std::to_string(peer.Port()) +
                                ": Identity Mismatch (O=Halyard Test PKI, CN=localhost)");
  third.Disconnect();

  // The peer records on its own thread after its side of the handshake, which can be later than
  // the return of Connect. Two entries are awaited, not three, since the refused handshake need
  // not be recorded.
  ASSERT_TRUE(WaitUntil([&] { return peer.ServerNames().size() >= 2; }));
  const std::vector<std::string> names = peer.ServerNames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "localhost");
  EXPECT_EQ(names[1], "localhost");
  const std::vector<std::string> chain = {kClientName, "Halyard Test Intermediate CA"};
  for (const auto& sent : peer.ClientChains()) {
    // The peer's library drops the self-signed root it already trusts; the order is kept.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2), chain);
  }
  const std::vector<std::string> validity = InfoLinesWith("X509 Validity \"Invalid\"");
  // Only the third connection may be reported as invalid; a second line would mean that one of the
  // good hosts was refused as well.
  ASSERT_EQ(validity.size(), 1u);
  EXPECT_NE(validity[0].find("Identity Mismatch"), std::string::npos);
  const std::vector<std::string> errors = InfoLinesWith("TLS client error: ErrorCode=");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "TLS client error: ErrorCode=ERROR_SSL_BAD_CERTIFICATE (75784), TLS_State=TLS 1.2,"
            "Certificate Received, Fatal=True, Error location=Local, ClientCert=CN=Halyard Test "
            "Client (serial=" +
                TTestPKI::Shared().Client().SerialHex() +
                "), RemoteHost= "
                "wrong.example:" +
                std::to_string(peer.Port()));
}

TEST_F(TLSClientHandler, TrustSystemCAsReachesTheValidatorAtOnce) {
  THL7TLSClientHandler handler;
  handler.SetTrustSystemCAs(true);
  // No validator exists before the first set-up, so the setting has to be remembered and applied
  // when TLSSetup creates one.
  EXPECT_EQ(handler.TLS_Validator(), nullptr);
  handler.TLSSetup("localhost", 2575);
  ASSERT_NE(handler.TLS_Validator(), nullptr);
  EXPECT_TRUE(handler.TLS_Validator()->UseSystemStorages());
  EXPECT_FALSE(handler.TLS_Validator()->CheckCRL);
  EXPECT_FALSE(handler.TLS_Validator()->CheckOCSP);
  // From here on the validator exists, and a change must reach it without another set-up.
  handler.SetTrustSystemCAs(false);
  EXPECT_FALSE(handler.TLS_Validator()->UseSystemStorages());
  handler.SetTrustSystemCAs(true);
  EXPECT_TRUE(handler.TLS_Validator()->UseSystemStorages());
}

// One MLLP exchange over TLS with the transport library's own TLS server, which asks for the
// client certificate.
TEST_F(TLSClientHandler, MLLPOverTLSEndToEnd) {
  const TTestPKI& pki = TTestPKI::Shared();
  TX509Store certs;
  certs.Add(TX509Cert(pki.Server().Cert.get(), pki.Server().Key.get()), true);
  certs.Add(TX509Cert(pki.Intermediate().Cert.get(), nullptr), false);
  TX509Store clientIssuers;
  clientIssuers.Add(TX509Cert(pki.Root().Cert.get(), nullptr), false);
  clientIssuers.Add(TX509Cert(pki.Intermediate().Cert.get(), nullptr), false);
  testnet::TLoopbackListener listener;
  std::string received;
  std::string clientName;
  // The thread writes received and clientName without a lock. That holds because the test reads
  // them only after join, which orders the writes before the reads.
  std::thread server([&] {
    TScopedFd fd = listener.Accept(5s);
    if (!fd) return;
    TwltSSLServer session;
    session.SetCertStorage(&certs);
    session.SetClientCertStorage(&clientIssuers);
    if (session.Open(fd.Get())) {
      clientName = session.ClientCertName();
      char c = 0;
      // Reads one byte at a time and stops at the two bytes that end an MLLP frame; waiting for
      // more would block, as the client is by then waiting for its reply.
      while (session.Read(&c, 1) == 1) {
        received += c;
        if (received.size() >= 2 && received.compare(received.size() - 2, 2, "\x1c\r") == 0) break;
      }
      session.Write("\x0bMSH|^~\\&|ACK\r\x1c\r");
    }
    session.Close();
    session.SetCertStorage(nullptr);
    session.SetClientCertStorage(nullptr);
  });

  THL7TLSClientHandler handler;
  handler.SetClientCertificateCommonName(kClientName);
  TidHL7 client;
  client.SetIsListener(false);
  client.SetAddress(listener.Host());
  client.SetPort(listener.Port());
  client.SetRecvTimeout(5000);
  // The client is given a pointer to the transport of the handler. The handler is declared first
  // and so destroyed last, which keeps the pointer valid for the client's whole life.
  client.SetIOHandler(&handler.TLSSetup("localhost", listener.Port()));
  client.Start();
  std::string reply;
  client.SynchronousSend("MSH|^~\\&|ORU\rPID|1\r", reply);
  client.Stop();
  server.join();
  // The reply comes back without its frame bytes, while the text the server received still has
  // them: 0x0b in front, 0x1c and a carriage return behind.
  EXPECT_EQ(reply, "MSH|^~\\&|ACK\r");
  EXPECT_EQ(received, "\x0bMSH|^~\\&|ORU\rPID|1\r\x1c\r");
  EXPECT_NE(clientName.find("CN=Halyard Test Client"), std::string::npos) << clientName;
  EXPECT_TRUE(InfoLinesWith("TLS client error").empty());
}

}  // namespace
}  // namespace halyard
