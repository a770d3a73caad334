// MLLP routing connections: enciphered round trips to a loopback MLLP peer over plain TCP and
// TLS, what the base and the MLLP kinds answer without traffic, the engine look-up, the
// connecting delay, the Windows-1252 bytes with their one log line, and the payload switch.
#include "routing/RoutingConnections.h"

#include <gtest/gtest.h>

#include <string>

#include "connection/FakeServerKind.h"
#include "connection/LLPServers.h"
#include "connection/ScriptEngine.h"
#include "routing/RoutingExceptions.h"
#include "support/TestHelpers.h"
#include "support/net/MllpPeer.h"
#include "util/UtilExceptions.h"
#include "util/ebCmdLine.h"
#include "wlt/FakePKISource.h"
#include "wlt/wltIdHL7.h"
#include "wlt/wltPKISource.h"

namespace halyard {
namespace {

namespace net = testnet;

const std::string kMessage = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|CTL42|P|2.3.1\r";
const std::string kAck = "MSH|^~\\&|Dest|Lab\rMSA|AA|CTL42\r";

std::optional<std::string> SignedAck(const std::string& payload) {
  if (payload.rfind("SEALED[Dest Key|Default]", 0) != 0) return std::string("not sealed");
  return "SIGNED[Dest Key]" + kAck;
}

class RoutingConnectionsTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    TServerStoreTest::SetUp();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI", EncryptionEngineClass<TScriptEngine>());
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
  EXPECT_EQ(MakeRef<TLLPConnection>(Args(peer.Port()))->SendHL7Message(euro), kAck);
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
