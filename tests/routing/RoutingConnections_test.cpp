// MLLP routing connections: enciphered round trips to a loopback MLLP peer over plain TCP and
// TLS, what the base and the MLLP kinds answer without traffic, the engine look-up, the
// connecting delay, the Windows-1252 bytes with their one log line, and the payload switch.
#include "routing/RoutingConnections.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "connection/FakeServerKind.h"
#include "connection/LLPServers.h"
#include "connection/ScriptEngine.h"
#include "routing/RoutingExceptions.h"
#include "support/TestHelpers.h"
#include "support/net/MllpPeer.h"
#include "support/net/ScriptedPeer.h"
#include "util/UtilExceptions.h"
#include "util/ebCmdLine.h"
#include "wlt/WltExceptions.h"
#include "wlt/FakePKISource.h"
#include "wlt/wltIdHL7.h"
#include "wlt/wltPKISource.h"

namespace halyard {
namespace {

namespace net = testnet;
using namespace std::chrono_literals;

const std::string kMessage = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|CTL42|P|2.3.1\r";
const std::string kSealed = "SEALED[Dest Key|Default]";
const std::string kSigned = "SIGNED[Dest Key]";

std::string Message(const std::string& controlID) {
  return "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|" + controlID + "|P|2.3.1\r";
}
std::string AckFor(const std::string& controlID) {
  return "MSH|^~\\&|Dest|Lab\rMSA|AA|" + controlID + "\r";
}
const std::string kAck = AckFor("CTL42");
std::string Frame(const std::string& payload) {
  return "\x0B" + payload + "\x1C\x0D";
}

// Acknowledges the message it was sent.
std::optional<std::string> SignedAck(const std::string& payload) {
  if (payload.rfind(kSealed, 0) != 0) return std::string("not sealed");
  return kSigned + AckFor(MessageControlID(payload.substr(kSealed.size())));
}

// The scripted engine with a real engine's contract: its ciphertext is text, here the message's
// Windows-1252 bytes read as text.
class TTextScriptEngine : public TScriptEngine {
 public:
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string& signingKey) override {
    return TScriptEngine::EncryptString(DecodeText(input, teWindows1252), recipient, signingKey);
  }
};

class RoutingConnectionsTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    TServerStoreTest::SetUp();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                           EncryptionEngineClass<TTextScriptEngine>());
  }
  void TearDown() override {
    SetLLPConnectWait(nullptr);
    SetLogRoutingPayloads(false);
    SetPKICertificateSourceAccessor(nullptr);
    TServerStoreTest::TearDown();
  }
  static TTCPConnectionArgs Args(int port, const std::string& key = "Dest Key") {
    TTCPConnectionArgs args;
    args.IPAddress = "127.0.0.1";
    args.Port = port;
    args.EncryptionType = "PKI";
    args.ServerKeyName = key;
    return args;
  }
};

TEST_F(RoutingConnectionsTest, MLLPRoundTripsEncipheredAndKeepsItsClientForTheNextSend) {
  net::TMllpPeer peer(SignedAck);
  TRef<TLLPConnection> connection = MakeRef<TLLPConnection>(Args(peer.Port()));
  EXPECT_EQ(connection->SendHL7Message(kMessage), kAck);
  EXPECT_EQ(connection->SendHL7Message(kMessage), kAck);
  ASSERT_EQ(peer.Payloads().size(), 2u);
  EXPECT_EQ(peer.Payloads()[0], "SEALED[Dest Key|Default]" + kMessage);
  EXPECT_EQ(peer.Connections(), 1);
  EXPECT_TRUE(connection->ServerAlive());
}

TEST_F(RoutingConnectionsTest, TLSMLLPPresentsTheClientCertificate) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  auto source = MakeRef<TFakePKISource>();
  source->Add(pki.Client());
  source->Add(pki.Intermediate(), false, true);
  source->Add(pki.Root(), false, true);
  SetPKICertificateSourceAccessor([source] { return TRef<IPKICertificateSource>(source); });
  net::TTlsOptions tls;
  tls.RequestClientCert = true;
  net::TMllpPeer peer(SignedAck, &tls);
  const std::string clientName = TFakePKIEntry::CommonNameOf(pki.Client().Cert.get());
  TRef<TSMLLPConnection> connection =
      MakeRef<TSMLLPConnection>(Args(peer.Port()), clientName, false);
  EXPECT_EQ(connection->ClientCertificateCommonName(), clientName);
  EXPECT_FALSE(connection->TrustSystemCAs());
  EXPECT_EQ(connection->SendHL7Message(kMessage), kAck);
  EXPECT_EQ(connection->SendHL7Message(kMessage), kAck);
  const auto chains = peer.ClientChains();
  ASSERT_EQ(chains.size(), 1u) << "one TLS connection for both sends";
  ASSERT_FALSE(chains[0].empty());
  EXPECT_EQ(chains[0][0], clientName);
}

TEST_F(RoutingConnectionsTest, WhatIsAnsweredWithoutTraffic) {
  net::TMllpPeer peer(SignedAck);
  TRef<TLLPConnection> connection = MakeRef<TLLPConnection>(Args(peer.Port(), ""));
  EXPECT_EQ(connection->SendAdminMessage("METHOD=ANY", "body"), "OK");
  EXPECT_EQ(connection->DestinationKeyName(), "");
  EXPECT_EQ(connection->URL(), "");
  std::string contentType = "x";
  EXPECT_EQ(connection->RESTMethod("/a", contentType, true), "");
  EXPECT_EQ(contentType, "");
  EXPECT_TRUE(connection->BatchesAllowed());
  EXPECT_EQ(peer.Connections(), 0);
}

TEST_F(RoutingConnectionsTest, EngineNamesAreLookedUpWhenTheConnectionIsMade) {
  TTCPConnectionArgs args = Args(1);
  args.EncryptionType = "etpki";
  EXPECT_NO_THROW(MakeRef<TLLPConnection>(args));
  args.EncryptionType = "Quantum";
  ExpectRaises<EHL7EncryptionError>([&] { MakeRef<TLLPConnection>(args); },
                                    "Quantum Encryption not available");
  args.EncryptionType = "";
  ExpectRaisesPrefix<EAssertionFailed>([&] { MakeRef<TLLPConnection>(args); },
                                       "No encryption type specified");
}

TEST_F(RoutingConnectionsTest, RepliesMustBeSignedAndFailuresPropagate) {
  net::TMllpPeer unsigned_([](const std::string&) -> std::optional<std::string> { return "MSA"; });
  ExpectRaises<EHL7EncryptionError>(
      [&] { MakeRef<TLLPConnection>(Args(unsigned_.Port()))->SendHL7Message(kMessage); },
      "Message is unsigned and signature is required");
  const int closed = [] {
    net::TMllpPeer gone(SignedAck);
    return gone.Port();
  }();
  TRef<TLLPConnection> nobody = MakeRef<TLLPConnection>(Args(closed));
  EXPECT_FALSE(nobody->ServerAlive());
  EXPECT_THROW(nobody->SendHL7Message(kMessage), Exception);
}

TEST_F(RoutingConnectionsTest, TheAcknowledgementMustBeSignedByTheDestination) {
  net::TMllpPeer other([](const std::string&) -> std::optional<std::string> {
    return "SIGNED[Other Lab]" + kAck;
  });
  ExpectRaises<EHL7CommunicationError>(
      [&] { MakeRef<TLLPConnection>(Args(other.Port()))->SendHL7Message(kMessage); },
      "Reply signed by Other Lab, expected Dest Key");
  // A route that names no key takes any valid signature, as before.
  EXPECT_EQ(MakeRef<TLLPConnection>(Args(other.Port(), ""))->SendHL7Message(kMessage), kAck);
}

TEST_F(RoutingConnectionsTest, CharactersOutsideWindows1252AreReplacedWithOneLogLine) {
  net::TMllpPeer peer(SignedAck);
  const std::string euro = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|CTL7|P|2.3.1\rNTE|1||\xE2\x82\xAC \xE2\x98\x83\r";
  EXPECT_EQ(MakeRef<TLLPConnection>(Args(peer.Port()))->SendHL7Message(euro), AckFor("CTL7"));
  ASSERT_EQ(peer.Payloads().size(), 1u);
  const std::string sent = peer.Payloads()[0];
  EXPECT_NE(sent.find("\x80 "), std::string::npos) << "the euro sign is in Windows-1252";
  EXPECT_EQ(sent.find("\xE2\x98\x83"), std::string::npos) << "the snowman is not";
  EXPECT_EQ(FLog->LinesWith("replaced in message CTL7 sent over MLLP").size(), 1u);
  EXPECT_EQ(MakeRef<TLLPConnection>(Args(peer.Port()))->SendHL7Message(kMessage), kAck);
  EXPECT_EQ(FLog->LinesWith("replaced in message").size(), 1u) << "a clean send logs nothing";
}

TEST_F(RoutingConnectionsTest, PayloadsAreLoggedOnlyWithTheSwitch) {
  net::TMllpPeer peer(SignedAck);
  MakeRef<TLLPConnection>(Args(peer.Port()))->SendHL7Message(kMessage);
  EXPECT_TRUE(FLog->LinesWith("Routing connection message payload").empty());
  SetCmdLineParams(std::vector<std::string>{"/loghl7routingconnections"});
  ReadRoutingSwitches();
  SetCmdLineParams(std::vector<std::string>{});
  EXPECT_TRUE(LogRoutingPayloads());
  MakeRef<TLLPConnection>(Args(peer.Port()))->SendHL7Message(kMessage);
  EXPECT_EQ(FLog->CallsWith(llInfo, kPayloadToBeSent).size(), 1u);
  EXPECT_EQ(FLog->CallsWith(llInfo, kPayloadReceived).size(), 1u);
}

TEST_F(RoutingConnectionsTest, AClientStillConnectingDelaysTheSendByAtMostTheWaits) {
  // The connect wait runs only while the client says it is connecting; a plain client connects
  // at once, so count how often the wait is asked for.
  int waits = 0;
  SetLLPConnectWait([&] { ++waits; });
  net::TMllpPeer peer(SignedAck);
  MakeRef<TLLPConnection>(Args(peer.Port()))->SendHL7Message(kMessage);
  EXPECT_LE(waits, kRoutingConnectWaits);
}

// With encipherment "None" the frame carries the message's Windows-1252 bytes, MSH-18 (empty
// before) naming them, and the reply's Windows-1252 bytes read back as text.
TEST_F(RoutingConnectionsTest, ClearTextTravelsAsWindows1252BothWays) {
  const std::string replyBytes = AckFor("CTL9") + "NTE|1||Caf\xE9\r";
  net::TMllpPeer peer([&](const std::string&) { return std::optional<std::string>(replyBytes); });
  TTCPConnectionArgs args = Args(peer.Port());
  args.EncryptionType = "None";
  EXPECT_EQ(MakeRef<TLLPConnection>(args)->SendHL7Message(Message("CTL9") + "NTE|1||Caf\xC3\xA9\r"),
            AckFor("CTL9") + "NTE|1||Caf\xC3\xA9\r");
  ASSERT_EQ(peer.Payloads().size(), 1u);
  EXPECT_EQ(peer.Payloads()[0],
            "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|CTL9|P|2.3.1||||||Windows-1252\r"
            "NTE|1||Caf\xE9\r");
}

// A reply that does not come whole is a failure, never an empty answer; the connection goes,
// so whatever the peer sends late is not read as the next reply.
TEST_F(RoutingConnectionsTest, AnIncompleteReplyRaisesAndDropsTheConnection) {
  const std::string reply = kSigned + kAck;
  struct Case {
    const char* Name;
    std::vector<net::TPeerStep> Reply;
  } cases[] = {
      {"silent peer", {net::Silent(2000)}},
      {"wrong start byte", {net::Send("X" + reply + "\x1C\x0D")}},
      {"wrong trailer", {net::Send("\x0B" + reply + "\x1CX")}},
      {"empty frame", {net::Send(Frame(""))}},
      {"no end block", {net::Send("\x0B" + reply), net::Silent(2000)}},
      {"HTTP status line", {net::Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<net::TPeerStep> script{net::ExpectBytes(Frame(kSealed + kMessage).size())};
    script.insert(script.end(), c.Reply.begin(), c.Reply.end());
    net::TScriptedPeer peer(script);
    TRef<TLLPConnection> connection = MakeRef<TLLPConnection>(Args(peer.Port()));
    connection->Client().SetRecvTimeout(300);
    ExpectRaises<EHL7CommunicationError>(
        [&] { connection->SendHL7Message(kMessage); },
        "No complete MLLP reply from 127.0.0.1:" + std::to_string(peer.Port()) + " within 300 ms");
    EXPECT_FALSE(connection->Client().Going());
  }
}

TEST_F(RoutingConnectionsTest, TheSendAfterAFailedOneConnectsAgain) {
  int calls = 0;
  net::TMllpPeer peer([&](const std::string& payload) {
    return ++calls == 1 ? std::optional<std::string>("") : SignedAck(payload);
  });
  TRef<TLLPConnection> connection = MakeRef<TLLPConnection>(Args(peer.Port()));
  EXPECT_THROW(connection->SendHL7Message(kMessage), EHL7CommunicationError);
  EXPECT_EQ(connection->SendHL7Message(kMessage), kAck);
  EXPECT_EQ(peer.Connections(), 2);
}

// The routing record's time-out is the wait for the whole reply.
TEST_F(RoutingConnectionsTest, TheRecordsTimeOutBoundsTheWaitForTheReply) {
  net::TScriptedPeer peer({net::ExpectBytes(Frame(kSealed + kMessage).size()), net::Silent(5000)});
  TTCPConnectionArgs args = Args(peer.Port());
  args.TimeoutSeconds = 1;
  TRef<TLLPConnection> connection = MakeRef<TLLPConnection>(args);
  EXPECT_EQ(connection->Client().RecvTimeout(), 1000);
  const auto began = std::chrono::steady_clock::now();
  ExpectRaises<EHL7CommunicationError>(
      [&] { connection->SendHL7Message(kMessage); },
      "No complete MLLP reply from 127.0.0.1:" + std::to_string(peer.Port()) + " within 1000 ms");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s + TestTimeouts::Short());
}

// On a kept connection a peer may repeat the acknowledgement of an earlier message: a reply
// whose MSA-2 names another message is logged and passed over, at most four times.
TEST_F(RoutingConnectionsTest, RepliesForOtherMessagesArePassedOver) {
  const std::string stale = Frame(kSigned + AckFor("CTL41"));
  auto repeated = [](const std::string& frame, int times) {
    std::string frames;
    for (int i = 0; i < times; ++i) frames += frame;
    return frames;
  };
  const std::string noMSA = "MSH|^~\\&|Dest|Lab\rPID|1\r";
  const std::string noID = "MSH|^~\\&|Dest|Lab\rMSA|AR\r";
  struct Case {
    const char* Name;
    std::vector<net::TPeerStep> Reply;
    std::string Result;
    std::string Error;  // the message without the port
    std::size_t Discarded;
  } cases[] = {
      {"a stale reply first", {net::Send(stale + Frame(kSigned + kAck))}, kAck, "", 1},
      {"four stale replies first", {net::Send(repeated(stale, 4) + Frame(kSigned + kAck))}, kAck,
       "", 4},
      {"no MSA", {net::Send(Frame(kSigned + noMSA))}, noMSA, "", 0},
      {"MSA without a control ID", {net::Send(Frame(kSigned + noID))}, noID, "", 0},
      {"only stale replies", {net::Send(repeated(stale, 5)), net::Silent(2000)}, "",
       "No MLLP reply for CTL42 from 127.0.0.1:%d: 5 replies for other messages discarded", 5},
      {"a stale reply, then nothing", {net::Send(stale), net::Silent(2000)}, "",
       "No complete MLLP reply from 127.0.0.1:%d within 300 ms", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FLog->Clear();
    std::vector<net::TPeerStep> script{net::ExpectBytes(Frame(kSealed + kMessage).size())};
    script.insert(script.end(), c.Reply.begin(), c.Reply.end());
    net::TScriptedPeer peer(script);
    TRef<TLLPConnection> connection = MakeRef<TLLPConnection>(Args(peer.Port()));
    connection->Client().SetRecvTimeout(300);
    if (c.Error.empty()) {
      EXPECT_EQ(connection->SendHL7Message(kMessage), c.Result);
      EXPECT_TRUE(connection->Client().Going());
    } else {
      ExpectRaises<EHL7CommunicationError>([&] { connection->SendHL7Message(kMessage); },
                                           Format(c.Error, {peer.Port()}));
      EXPECT_FALSE(connection->Client().Going());
    }
    EXPECT_EQ(FLog->LinesWith("MLLP reply for CTL41 discarded while waiting for CTL42").size(),
              c.Discarded);
  }
}

TEST(MessageControlIDTest, AcknowledgedControlIDTakesTheSecondFieldOfMSA) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {kAck, "CTL42"},
      {"MSH|^~\\&|a\nMSA|AE|ID2^x|text\r", "ID2"},
      {"MSH#^~\\&#a\rMSA#AA#ID3\r", "ID3"},
      {"MSA|AA|ID4", "ID4"},
      {"MSH|^~\\&|a\rMSA|AR\r", ""},
      {"MSH|^~\\&|a\rMSAX|AA|no\rPID|1\r", std::nullopt},
      {"MSH|^~\\&|a|b|c|d|e|f|g|ID|P\r", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(AcknowledgedControlID(text), id) << text;
}

TEST(MessageControlIDTest, TakesTheTenthHeaderField) {
  const std::pair<std::string, std::string> cases[] = {
      {kMessage, "CTL42"},
      {"MSH|^~\\&|a|b|c|d|e|f|g|ID^X|P\r", "ID"},
      {"MSH|^~\\&|a|b", ""},
      {"PID|1", ""},
      {"", ""},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(MessageControlID(text), id) << text;
}

}  // namespace
}  // namespace halyard
