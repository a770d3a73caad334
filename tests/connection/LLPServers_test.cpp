// MLLP server kinds: enciphered round trips over a pooled plain or TLS connection to a loopback
// MLLP peer, the frame-size and reply-time keys, the failures before and after the connection is
// made, the operations not offered over MLLP, and the contact check.
#include "connection/LLPServers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FakeServerKind.h"
#include "ScriptEngine.h"
#include "connection/ClientObj.h"
#include "connection/ConnectionManager.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/MllpPeer.h"
#include "util/UtilExceptions.h"
#include "wlt/FakePKISource.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltPKISource.h"

namespace halyard {
namespace {

namespace net = testnet;

// MSH counts its own separator as field 1, so 2.3.1 is MSH-12 and the segment ends there, leaving
// MSH-18 (the character set) empty.
const std::string kLLPMessage = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|1|P|2.3.1\r";
const std::string kLLPAck = "MSH|^~\\&|Server|Lab\rMSA|AA|1\r";

// Answers what the script engine sealed for "Server Key" with a signed acknowledgement.
std::optional<std::string> SignedAck(const std::string& payload) {
  // Only the recipient half of the seal is compared. The "not sealed" answer has no "SIGNED["
  // head, so the script engine raises on it and a wrongly sealed message fails in the client too.
  if (payload.rfind("SEALED[Server Key|", 0) != 0) return std::string("not sealed");
  return "SIGNED[Server Key]" + kLLPAck;
}

// Keeps one definition, "Lab", in the fixture's store. Each test writes it through Server() and
// gets an object loaded from it, with TScriptEngine standing behind etPKI so that payloads are
// readable on the wire.
class LLPServersTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    TServerStoreTest::SetUp();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI", EncryptionEngineClass<TScriptEngine>());
  }
  void TearDown() override {
    // The socket pool and both hooks are reached through free functions and outlive the fixture,
    // so they are reset here, before the base class takes its own state down.
    GetSocketPool()->UpdateServers();
    SetLLPConnectWait(nullptr);
    SetPKICertificateSourceAccessor(nullptr);
    TServerStoreTest::TearDown();
  }
  // Writes the "Lab" definition from the defaults plus the caller's keys, then loads an object of
  // the wanted kind from it. Calling it again rewrites the same section, and objects loaded
  // earlier keep what they read.
  template <class TKind = TIdHL7Server>
  TRef<TKind> Server(int port, std::map<std::string, std::string> keys = {}) {
    std::map<std::string, std::string> all = {{"HOSTNAME", "127.0.0.1"},
                                              {"PORT", std::to_string(port)},
                                              {"ENCRYPTION", "etPKI"},
                                              {"KEY", "Server Key"},
                                              {"SIGNING_KEY", "Practice Key"}};
    // A caller's key replaces the default of the same name. Passing {"KEY", ""} therefore stores a
    // blank key rather than leaving the key out.
    for (const auto& [key, value] : keys) all[key] = value;
    // Only a changed port updates the pool. A second call with the same port leaves it alone,
    // which is what lets the pooling test find its first connection again; updating on each call
    // would break that.
    if (FShared->ReadString("SERVERS\\Lab", "PORT", "") != all["PORT"])
      GetSocketPool()->UpdateServers();  // as after any change of the definitions
    // Without the erase, a key from an earlier call would linger. The contact test, for one,
    // passes ACTIVE "0" in one call and relies on its absence in the next.
    FShared->EraseSection("SERVERS\\Lab");
    for (const auto& [key, value] : all) FShared->Set("SERVERS\\Lab", key, value);
    return TCommonServer::CreateForServer<TKind>("Lab", nullptr);
  }
};

TEST_F(LLPServersTest, MessagesRoundTripOverOnePooledConnection) {
  net::TMllpPeer peer(SignedAck);
  // Each Server() result is a temporary released at the end of its statement, so the first object
  // is gone before the second one is made and its connection can be taken over.
  EXPECT_EQ(Server(peer.Port())->SendHL7Message(kLLPMessage, THL7MessageType::mtORU_W), kLLPAck);
  EXPECT_EQ(Server(peer.Port())->SendHL7MessageByteString(kLLPMessage, THL7MessageType::mtSTF), kLLPAck);
  const std::vector<std::string> payloads = peer.Payloads();
  ASSERT_EQ(payloads.size(), 2u);
  // The engine puts KEY first, as recipient, and SIGNING_KEY second, as signer, so swapped keys
  // would show up here.
  EXPECT_EQ(payloads[0], "SEALED[Server Key|Practice Key]" + kLLPMessage);
  EXPECT_EQ(payloads[1], payloads[0]) << "the type does not change what is sent";
  EXPECT_EQ(peer.Connections(), 1) << "the second object takes the pooled connection";
}

// Clear text goes on the wire as the Windows-1252 bytes of the message, MSH-18 (empty before)
// naming them, and the reply's bytes are read back as text.
TEST_F(LLPServersTest, ClearTextTravelsAsWindows1252BothWays) {
  // The acknowledgement is declared before the peer because the peer's handler holds it by
  // reference and must not outlive it.
  const std::string replyBytes = "MSH|^~\\&|Server|Lab\rMSA|AA|1\rNTE|1||Caf\xE9\r";
  net::TMllpPeer peer([&](const std::string&) { return std::optional<std::string>(replyBytes); });
  // In UTF-8 the accented letter is the two bytes C3 A9; on the wire it must be the single byte
  // E9, and the reply makes the opposite journey.
  const std::string message = kLLPMessage + "NTE|1||Caf\xC3\xA9\r";
  EXPECT_EQ(Server(peer.Port(), {{"ENCRYPTION", "etNone"}})
                ->SendHL7Message(message, THL7MessageType::mtORU_W),
            "MSH|^~\\&|Server|Lab\rMSA|AA|1\rNTE|1||Caf\xC3\xA9\r");
  ASSERT_EQ(peer.Payloads().size(), 1u);
  // Six separators follow 2.3.1, which moves from MSH-12 to MSH-18, where the sender has filled in
  // the character set.
  EXPECT_EQ(peer.Payloads()[0],
            "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|1|P|2.3.1||||||Windows-1252\r"
            "NTE|1||Caf\xE9\r");
}

// The reply opens correctly, so this is not an encryption error. The refusal comes from comparing
// the signer with KEY: TScriptEngine lets a signer hold only the key of its own name, and "Other
// Lab" is not "Server Key".
TEST_F(LLPServersTest, AnAcknowledgementSignedByAnotherCorrespondentIsRefused) {
  net::TMllpPeer peer([](const std::string&) -> std::optional<std::string> {
    return "SIGNED[Other Lab]" + kLLPAck;
  });
  ExpectRaises<EHL7CommunicationError>(
      [&] { Server(peer.Port())->SendHL7Message(kLLPMessage, THL7MessageType::mtORU_W); },
      "Reply signed by Other Lab, expected Server Key");
}

TEST_F(LLPServersTest, FrameSizeAndReplyTimeKeysAreReadWrittenAndHonoured) {
  // The reply is 18 characters of signature head plus 200 of filler, 218 in all, well over the 64
  // allowed below.
  net::TMllpPeer peer([](const std::string&) -> std::optional<std::string> {
    return "SIGNED[Server Key]" + std::string(200, 'x');
  });
  TRef<TIdHL7Server> server = Server(peer.Port(), {{"MLLP_MAX_FRAME_SIZE", "64"}});
  EXPECT_EQ(server->MaxFrameSize(), 64);
  // The definition has no MLLP_REPLY_TIMEOUT, so this is the default, in milliseconds.
  EXPECT_EQ(server->ReplyTimeout(), 60000);
  ExpectRaises<EHL7CommunicationError>(
      [&] { server->SendHL7Message(kLLPMessage, THL7MessageType::mtORU_W); },
      "Connection Refused from Server");

  net::TMllpPeer slow([](const std::string&) -> std::optional<std::string> {
    // The peer answers after 1500 ms while the client waits 200 ms. The limit of 1400 ms checked
    // below lies under the peer's delay, so passing it shows that the client gave up instead of
    // waiting for the late reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return "SIGNED[Server Key]late";
  });
  TRef<TIdHL7Server> impatient = Server(slow.Port(), {{"MLLP_REPLY_TIMEOUT", "200"}});
  const auto started = std::chrono::steady_clock::now();
  ExpectRaises<EHL7CommunicationError>(
      [&] { impatient->SendHL7Message(kLLPMessage, THL7MessageType::mtORU_W); },
      "Connection Refused from Server");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));

  // The section is emptied first, so whatever is read back below was written by Save() from the
  // object's own fields.
  FShared->EraseSection("SERVERS\\Lab");
  impatient->Save();
  // This object was loaded without a frame size, so Save() writes the default out in full: 64 *
  // 1024 * 1024 = 67108864.
  EXPECT_EQ(FShared->ReadString("SERVERS\\Lab", "MLLP_MAX_FRAME_SIZE", ""), "67108864");
  EXPECT_EQ(FShared->ReadString("SERVERS\\Lab", "MLLP_REPLY_TIMEOUT", ""), "200");
  EXPECT_EQ(FShared->ReadString("SERVERS\\Lab", "CLASSNAME", ""), "TIdHL7Server");
}

// The point at which a send fails decides what the caller sees: no connection, a connection
// without a usable reply, and a reply that cannot be opened each give a different error.
TEST_F(LLPServersTest, FailuresBeforeAndAfterTheConnectionIsMade) {
  {
    SCOPED_TRACE("nothing listens");
    // The peer lives only inside the lambda, so its port was free a moment ago and is closed again
    // by the time the client tries it.
    const int closed = [] {
      net::TMllpPeer gone(SignedAck);
      return gone.Port();
    }();
    ExpectRaises<EHL7CommunicationError>(
        [&] { Server(closed)->SendHL7Message(kLLPMessage, THL7MessageType::mtORU_W); },
        "LLP not connected");
  }
  {
    SCOPED_TRACE("empty reply");
    // An empty string is still an answer, unlike an empty optional. The client reports it with the
    // same text as an oversized frame or a late reply.
    net::TMllpPeer peer([](const std::string&) -> std::optional<std::string> { return ""; });
    ExpectRaises<EHL7CommunicationError>(
        [&] { Server(peer.Port())->SendHL7Message(kLLPMessage, THL7MessageType::mtORU_W); },
        "Connection Refused from Server");
  }
  {
    SCOPED_TRACE("unsigned reply");
    // "MSA" lacks the "SIGNED[" head, so TScriptEngine raises, and its error reaches the caller
    // with its own class and text.
    net::TMllpPeer peer([](const std::string&) -> std::optional<std::string> { return "MSA"; });
    ExpectRaises<EHL7EncryptionError>(
        [&] { Server(peer.Port())->SendHL7Message(kLLPMessage, THL7MessageType::mtORU_W); },
        "Message is unsigned and signature is required");
  }
  {
    SCOPED_TRACE("no server key");
    net::TMllpPeer peer(SignedAck);
    TRef<TIdHL7Server> server = Server(peer.Port(), {{"KEY", ""}});
    ExpectRaisesPrefix<EAssertionFailed>(
        [&] { server->SendHL7Message(kLLPMessage, THL7MessageType::mtORU_W); }, "No Server Key");
    // The connection is made before the missing key is noticed, so the peer sees one connection
    // and no payload. The wait allows for the peer counting it slightly after the client has
    // already failed.
    EXPECT_TRUE(WaitUntil([&] { return peer.Connections() == 1; }));
    EXPECT_TRUE(peer.Payloads().empty()) << "nothing is sent";
  }
}

TEST_F(LLPServersTest, OnlyMessagesAreOfferedOverMLLP) {
  // No peer is started here. The port only completes the definition, since these calls are refused
  // for the kind of server and not for a failed connection.
  TRef<TIdHL7Server> server = Server(2575);
  TStringStream request("x");
  TStringStream reply;
  ExpectRaises<EHL7ParameterError>([&] { server->SendPITMessage(request, reply); },
                                   "PIT not Available via LLP");
  ExpectRaises<EHL7ParameterError>(
      [&] { server->SendAdminMessage("METHOD=X", "", THL7MessageType::mtORU_R); },
      "Admin messages not available on LLP Servers");
  ExpectRaises<EHL7ParameterError>(
      [&] { server->SendAdminMessage("METHOD=X", request, THL7MessageType::mtORU_R, reply); },
      "Admin messages not available on LLP Servers");
  // Starts with a value so that the check after the call can tell that it was cleared even though
  // the call raised.
  std::string contentType = "text/html";
  ExpectRaises<EHL7ParameterError>(
      [&] { server->GetUnspecifiedData("x", reply, contentType, THL7MessageType::mtORU_R); },
      "Not Available via LLP");
  EXPECT_EQ(contentType, "");
  EXPECT_TRUE(server->AdminInterface());
  EXPECT_EQ(server->SummaryFrame(), "TfraIdHL7ServerSummary");
  EXPECT_FALSE(server->GetSecureServer());
  // The two kinds share a definition and differ in this answer: the plain one reports itself as
  // not secure, the TLS one as secure.
  EXPECT_TRUE(Server<TIdHL7TLSServer>(2575)->GetSecureServer());
}

TEST_F(LLPServersTest, TheAdministrationObjectAsksTheWebServiceTwoThousandPortsBelow) {
  net::TFakeHttpServer web;
  // If the fake web service listens on 40000, the definition says 42000 and the administration
  // object must come back to 40000. A web port above 63535 would push the sum past the highest
  // port number, hence the skip.
  const int mllpPort = web.Port() + 2000;
  if (mllpPort > 65535) GTEST_SKIP() << "the web service's port leaves no MLLP port above it";
  web.On("POST", "/hl7/admin", {net::THttpReply::Text(200, "OK", "OK", "text/plain")});
  CreateHTTPSClientPool();
  // A guard object frees the pool even when an ASSERT returns early. It is declared before the
  // administration object, so that object is destroyed while the pool still exists.
  struct TFreePool {
    ~TFreePool() { FreeHTTPSClientPool(); }
  } freePool;
  // The server object is a temporary, so the administration object has to work after this
  // statement without the caller holding the server.
  TRef<IAdminInterface> admin = Server(mllpPort)->AdminInterface();
  ASSERT_TRUE(admin);
  // Active() asks the web service itself, which is why exactly one ALIVE request is expected
  // afterwards.
  EXPECT_TRUE(admin->Active());
  ASSERT_EQ(web.Requests().size(), 1u);
  EXPECT_EQ(web.Requests().back().Target, "/hl7/admin?METHOD=ALIVE");
}

TEST_F(LLPServersTest, ContactCheckConnectsWithPlainTCP) {
  net::TMllpPeer peer(SignedAck);
  // The contact check ignores ACTIVE and looks only at whether the host accepts a connection.
  EXPECT_TRUE(Server(peer.Port(), {{"ACTIVE", "0"}})->Internal_IsServerContactable());
  // This peer was given no TLS options, yet the TLS kind still counts it as contactable, so no
  // handshake is part of the check.
  EXPECT_TRUE(Server<TIdHL7TLSServer>(peer.Port())->Internal_IsServerContactable());
  const int closed = [] {
    net::TMllpPeer gone(SignedAck);
    return gone.Port();
  }();
  EXPECT_FALSE(Server(closed)->Internal_IsServerContactable());
  EXPECT_FALSE(Server(peer.Port(), {{"ACTIVE", "0"}})->ServerAlive()) << "inactive";

  // Through the reachability check: an inactive definition whose host answers is alive now.
  RegisterServerKind<TIdHL7Server>("TIdHL7Server");
  SetServerContactCheck([](const std::string& server) -> TServerContactCheck {
    // The name is captured by value because the returned check runs later, when the reference
    // passed in may no longer be valid.
    return [server] { return CreateServerConnection(server)->Internal_IsServerContactable(); };
  });
  // Clears answers remembered from before, so that the result below comes from the check just
  // installed.
  ClearConnectionCaches();
  TRef<TIdHL7Server> inactive =
      Server(peer.Port(), {{"ACTIVE", "0"}, {"CLASSNAME", "TIdHL7Server"}});
  EXPECT_TRUE(inactive->ServerAliveNow());
  EXPECT_FALSE(inactive->ServerAlive());
  // Check, caches and kind registration are not undone by TearDown, so the test does it here. The
  // expectations above are EXPECT, not ASSERT, so a failed one still reaches these lines.
  SetServerContactCheck(nullptr);
  ClearConnectionCaches();
  RegisterServerKind("TIdHL7Server", nullptr);
}

TEST_F(LLPServersTest, TLSSendsTheClientCertificateAndNeverPoolsItsTransport) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  auto source = MakeRef<TFakePKISource>();
  source->Add(pki.Client());
  source->Add(pki.Intermediate(), false, true);
  source->Add(pki.Root(), false, true);
  // The lambda holds its own reference to the source, which keeps it alive until TearDown removes
  // the accessor.
  SetPKICertificateSourceAccessor([source] { return TRef<IPKICertificateSource>(source); });
  net::TTlsOptions tls;
  tls.RequestClientCert = true;
  net::TMllpPeer peer(SignedAck, &tls);
  // The definition names its client certificate by common name, so the name is taken from the test
  // certificate itself.
  const std::string clientName = TFakePKIEntry::CommonNameOf(pki.Client().Cert.get());
  const std::map<std::string, std::string> keys = {{"CLIENT_CERTIFICATE", clientName}};
  EXPECT_EQ(Server<TIdHL7TLSServer>(peer.Port(), keys)->SendHL7Message(kLLPMessage,
                                                                       THL7MessageType::mtORU_W),
            kLLPAck);
  // The first object and its TLS handler are gone; the next one connects again.
  EXPECT_EQ(Server<TIdHL7TLSServer>(peer.Port(), keys)->SendHL7Message(kLLPMessage,
                                                                       THL7MessageType::mtORU_W),
            kLLPAck);
  const auto chains = peer.ClientChains();
  // One chain per connection: two sends give two chains, where the plain kind made do with a
  // single connection.
  ASSERT_EQ(chains.size(), 2u);
  ASSERT_FALSE(chains[0].empty());
  // The chain starts with the client's own certificate, ahead of its issuers.
  EXPECT_EQ(chains[0][0], clientName);
}

}  // namespace
}  // namespace halyard
