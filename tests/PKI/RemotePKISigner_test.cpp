// The signing-service client against the fake messaging server over TLS on 127.0.0.1: the token
// list and log-in (remembered token, pick list, cancel), the sign request and reply (UTF-8 round
// trip, error texts, the reply without a message), site-certificate imports and the failures of
// the exchange itself.
#include "PKI/RemotePKISigner.h"

#include <gtest/gtest.h>

#include "PKI/PassPhrasePrompt.h"
#include "PKI/RadixArmour.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/StringList.h"
#include "core/ebPopupIntf.h"
#include "support/FakeStorage.h"
#include "support/FakePopup.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestPKI.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "wlt/FakePKISource.h"
#include "wlt/WltExceptions.h"

namespace halyard {
namespace {

namespace net = testnet;

// Stands in for the user at the pass-phrase dialogue. Answer is what gets typed and Confirm
// decides between OK and cancel.
class TFakePrompt : public TebInterfacedObject, public virtual IPassPhrasePrompt {
 public:
  bool Prompt(const std::string& keyName, std::string& passPhrase) override {
    // Recorded before Confirm is looked at, so a cancelled prompt shows up in Asked too. On cancel
    // passPhrase keeps the caller's value.
    Asked.push_back(keyName);
    if (!Confirm) return false;
    passPhrase = Answer;
    return true;
  }
  bool Confirm = true;
  std::string Answer = "4321";
  std::vector<std::string> Asked;
};

// The order matters, as the pick list answers with an index: 0 is the token S1 with label LA, 1 is
// S2 with label LB.
constexpr const char* kTokenList =
    "<tokens><token displayName=\"Dr A (card 1)\" serialNumber=\"S1\" label=\"LA\"/>"
    "<token displayName=\"Dr B (card 2)\" serialNumber=\"S2\" label=\"LB\"/></tokens>";

class RemotePKISignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    RegisterXML();
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
    // The server's certificate is validated against this source, so the test root must be in it
    // before the first request; otherwise the handshake is refused as for an unknown CA.
    FSource->Add(net::TTestPKI::Shared().Root(), false, true);
    SetPKICertificateSourceAccessor([source = FSource] {
      return TRef<IPKICertificateSource>(source);
    });
    SetPassPhrasePrompt(FPrompt);
    FSigner->SetPopup(FPopup);
    FServer.On("GET", "/rest/medicare/pki/tokenlist",
               {net::THttpReply::Text(200, "OK", kTokenList, "text/xml")});
  }
  void TearDown() override {
    SetPassPhrasePrompt(nullptr);
    FreeHTTPSClientPool();
    SetPKICertificateSourceAccessor(nullptr);
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // Scripts the answer to a POST for one operation. The loops below call it again for the same
  // operation and rely on the newest reply taking effect.
  void Reply(const std::string& operation, const std::string& body, int status = 200) {
    FServer.On("POST", std::string("/rest/medicare/pki/") + operation,
               {net::THttpReply::Text(status, status == 200 ? "OK" : "Error", body, "text/xml")});
  }

  TRef<TFakePKISource> FSource = MakeRef<TFakePKISource>();
  // Declaration order matters from here on, because members are initialised in that order: FServer
  // takes the address of FTls, and FSigner asks FServer for its port.
  net::TTlsOptions FTls;
  net::TFakeHttpServer FServer{net::TFamily::IPv4, &FTls};
  TRef<TRemotePKISigner> FSigner = MakeRef<TRemotePKISigner>("127.0.0.1", FServer.Port());
  TRef<TFakePopup> FPopup = MakeRef<TFakePopup>();
  TRef<TFakePrompt> FPrompt = MakeRef<TFakePrompt>();
};

TEST_F(RemotePKISignerTest, ServiceAddressesAreHttpsOnly) {
  EXPECT_EQ(TRemotePKISigner("10.1.2.3", 8443).ServiceUrl("tokenlist"),
            "https://10.1.2.3:8443/rest/medicare/pki/tokenlist");
}

TEST_F(RemotePKISignerTest, ARememberedTokenStillListedNeedsNoPrompt) {
  // Serial number and pass phrase are both remembered and S2 is still listed, so label and display
  // name are filled in from the list and the user sees nothing.
  std::string label, serial = "S2", password = "pin", display;
  EXPECT_TRUE(FSigner->Login(label, serial, password, display));
  EXPECT_EQ(label, "LB");
  EXPECT_EQ(display, "Dr B (card 2)");
  EXPECT_EQ(serial, "S2");
  EXPECT_EQ(password, "pin");
  EXPECT_EQ(FPopup->Calls, 0);
  EXPECT_TRUE(FPrompt->Asked.empty());
  // The list is fetched even for a remembered token, because only the server can tell whether it
  // is still there.
  ASSERT_EQ(FServer.Requests().size(), 1u);
  EXPECT_TRUE(FServer.Requests()[0].Tls);
  EXPECT_EQ(FServer.Requests()[0].Method, "GET");
}

TEST_F(RemotePKISignerTest, WithoutARememberedPassPhraseTheUserPicks) {
  // Three ways for the remembered log-in to fall short: no pass phrase, no serial number, and a
  // serial number that the list does not contain.
  struct TCase {
    std::string Serial, Password;
  } cases[] = {{"S2", ""}, {"", "pin"}, {"S9", "pin"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Serial + "/" + c.Password);
    FPopup->Answer = 0;
    std::string label = "old", serial = c.Serial, password = c.Password, display;
    EXPECT_TRUE(FSigner->Login(label, serial, password, display));
    EXPECT_EQ(FPopup->Caption, "Select PKI Token");
    // No entry is preselected, not even when the remembered S2 is in the list.
    EXPECT_EQ(FPopup->DefaultIndex, -1);
    EXPECT_EQ(FPopup->Shown, (std::vector<std::string>{"Dr A (card 1)", "Dr B (card 2)"}));
    EXPECT_EQ(label, "LA");
    EXPECT_EQ(serial, "S1");
    EXPECT_EQ(display, "Dr A (card 1)");
    EXPECT_EQ(password, "4321");
    // The prompt is given the display name, the text the user has just picked, and not the label
    // or serial number.
    EXPECT_EQ(FPrompt->Asked.back(), "Dr A (card 1)");
  }
}

TEST_F(RemotePKISignerTest, CancellingLeavesTheValues) {
  std::string label = "L", serial = "S2", password = "", display = "D";
  FPopup->Answer = -1;
  EXPECT_FALSE(FSigner->Login(label, serial, password, display));
  // Checks four values at once: "L", "S2", an empty pass phrase and "D" join to "LS2D", so a
  // change to any one of them would show.
  EXPECT_EQ(label + serial + password + display, "LS2D");
  EXPECT_TRUE(FPrompt->Asked.empty());
  // Cancelling the pass phrase answers false too.
  FPopup->Answer = 1;
  FPrompt->Confirm = false;
  EXPECT_FALSE(FSigner->Login(label, serial, password, display));
  EXPECT_EQ(password, "");
}

TEST_F(RemotePKISignerTest, TokenListFailures) {
  // The server's error reply names an exception class, and the client raises that same class.
  FServer.On("GET", "/rest/medicare/pki/tokenlist",
             {net::THttpReply::ErrorMemento("EHL7FailedMethod", "No tokens here")});
  std::string a, b, c, d;
  EXPECT_THROW(FSigner->Login(a, b, c, d), EHL7FailedMethod);
  // A reply with status 200 but broken XML must fail as well, not pass for an empty list.
  FServer.On("GET", "/rest/medicare/pki/tokenlist",
             {net::THttpReply::Text(200, "OK", "<tokens><token", "text/xml")});
  EXPECT_THROW(FSigner->Login(a, b, c, d), Exception);

  // Starting a server and deleting it gives a port number on which nothing listens any more. It
  // lives on the heap so that it can end before the log-in is tried.
  net::TFakeHttpServer* gone = new net::TFakeHttpServer(net::TFamily::IPv4, &FTls);
  const int port = gone->Port();
  delete gone;
  try {
    TRemotePKISigner("127.0.0.1", port).Login(a, b, c, d);
    FAIL();
  } catch (const EHL7ConnectException& e) {
    EXPECT_EQ(e.Message(), "Unable to communicate with server.");
  }
}

// The service carries pass phrases: a server whose certificate does not validate against the
// trusted CAs for the address asked for gets no request.
TEST_F(RemotePKISignerTest, AServerCertificateThatDoesNotValidateGetsNoRequest) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  // The valid certificate is the control: the set-up is the same for each row, so a refusal can
  // only come from the certificate.
  struct Case {
    const char* Name;
    const net::TTestCert* Leaf;
    bool Refused;
  } cases[] = {
      {"expired", &pki.Expired(), true},
      {"not yet valid", &pki.NotYetValid(), true},
      {"issued for another name", &pki.WrongName(), true},
      {"issued by an unknown CA", &pki.UnknownCAServer(), true},
      {"self-signed", &pki.SelfSigned(), true},
      {"valid", &pki.Server(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Declared before the server, which is given its address, and so destroyed after it.
    net::TTlsOptions tls;
    tls.Leaf = c.Leaf;
    net::TFakeHttpServer server(net::TFamily::IPv4, &tls);
    server.On("GET", "/rest/medicare/pki/tokenlist",
              {net::THttpReply::Text(200, "OK", kTokenList, "text/xml")});
    TRemotePKISigner signer("127.0.0.1", server.Port());
    signer.SetPopup(FPopup);
    std::string label, serial, password, display;
    if (c.Refused) {
      // The transport ends the handshake and raises its own error.
      EXPECT_THROW(signer.Login(label, serial, password, display), EwltException);
      // An empty request list shows that the connection ended in the handshake, before any HTTP
      // data went out.
      EXPECT_TRUE(server.Requests().empty());
    } else {
      // No pass phrase is remembered here, so the log-in goes through the pick list and needs an
      // answer.
      FPopup->Answer = 0;
      EXPECT_TRUE(signer.Login(label, serial, password, display));
      EXPECT_EQ(server.Requests().size(), 1u);
    }
  }
}

TEST_F(RemotePKISignerTest, SigningRoundTripsUTF8AndSendsTheArmouredPassPhrase) {
  // Mixes characters of two and three UTF-8 bytes with carriage returns, so a wrong conversion or
  // a changed line end would break the comparisons in either direction.
  const std::string message = "MSH|^~\\&|Zoë Müller|\rOBX|1|FT|||Ärztin €5\r";
  const std::string signedText = "signed: " + message;
  Reply("signmessage", "<reply><response>OK</response><hl7message>" +
                           Base64EncodeString(signedText) + "</hl7message></reply>");
  std::string result = "stale";
  FSigner->SignMessage(message, "ORU", "LB", "S2", "pässword", result);
  EXPECT_EQ(result, signedText);

  const auto request = FServer.Requests().back();
  EXPECT_EQ(request.Method, "POST");
  EXPECT_TRUE(request.Tls);
  TXMLDoc sent;
  sent.ReadFromString(request.Body);
  TXMLNode* root = sent.Root();
  ASSERT_EQ(root->Name(), "remoteSignature");
  ASSERT_EQ(root->Nodes()->ElementCount(), 3);
  EXPECT_EQ(root->Nodes()->GetElement(0)->Name(), "hl7message");
  EXPECT_EQ(Base64DecodeString(root->NodeByName("hl7message")->ValueAsString()), message);
  EXPECT_EQ(root->NodeByName("hl7message")->GetAttributeByName("messageType"), "ORU");
  EXPECT_EQ(root->NodeByName("token")->GetAttributeByName("label"), "LB");
  EXPECT_EQ(root->NodeByName("token")->GetAttributeByName("serialNumber"), "S2");
  const std::string armour = root->NodeByName("password")->ValueAsString();
  EXPECT_EQ(armour.find("p\xC3\xA4ssword"), std::string::npos) << "never in clear";
  // In UTF-8 the pass phrase takes nine bytes, with C3 A4 for the umlaut; it is sent as eight,
  // with the single byte E4.
  EXPECT_EQ(RadixDecode(armour), "p\xE4ssword") << "the single-byte form";
}

TEST_F(RemotePKISignerTest, SignRepliesThatAreNoSignature) {
  // Success needs a response of exactly OK and a signed message. Any other response text becomes
  // the error message, even beside an hl7message node, and lower-case "ok" counts as such a text.
  struct TCase {
    std::string Reply;
    std::string Message;
  } cases[] = {
      {"<reply><status>OK</status></reply>", "No response node"},
      {"<reply><response>Token locked</response><hl7message>QQ==</hl7message></reply>",
       "Token locked"},
      {"<reply><response>ok</response></reply>", "ok"},
      {"<reply><response>OK</response></reply>", "No signed message in response"},
  };
  for (const auto& c : cases) {
    Reply("signmessage", c.Reply);
    std::string result = "stale";
    try {
      FSigner->SignMessage("MSH|", "ORU", "L", "S", "p", result);
      ADD_FAILURE() << c.Reply;
    } catch (const EHL7EncryptionError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // The output is emptied on failure too, so a caller cannot mistake an earlier result for a
    // signature.
    EXPECT_EQ(result, "");
  }
}

TEST_F(RemotePKISignerTest, SiteCertificateImports) {
  Reply("importlocationcert", "<reply><response>OK</response></reply>");
  FSigner->ImportLocationP12Cert({0x30, 0x82, 0x00}, "hic");
  TXMLDoc sent;
  sent.ReadFromString(FServer.Requests().back().Body);
  EXPECT_EQ(sent.Root()->Name(), "remoteimportLocationCertificateP12");
  EXPECT_EQ(sent.Root()->Nodes()->GetElement(0)->Name(), "P12");
  // The three bytes 30 82 00 make exactly four Base64 characters, so there is no padding.
  EXPECT_EQ(sent.Root()->NodeByName("P12")->ValueAsString(), "MIIA");
  EXPECT_EQ(RadixDecode(sent.Root()->NodeByName("password")->ValueAsString()), "hic");

  for (const char* reply : {"<reply/>", "<reply><response>Bad password</response></reply>"}) {
    Reply("importlocationcert", reply);
    try {
      FSigner->ImportLocationP12Cert({1}, "hic");
      ADD_FAILURE() << reply;
    } catch (const EHL7EncryptionError&) {
      // This handler has to stand before the one for Exception, which would otherwise catch the
      // signing class as well.
      ADD_FAILURE() << "the general class, not the signing one";
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), "Exception");
      // The length picks the expected text: "<reply/>" has 8 characters and no response node,
      // while the other reply is far longer.
      EXPECT_EQ(e.Message(), std::string(reply).size() < 10 ? "No response node" : "Bad password");
    }
  }
  // An HTTP error status must raise even though the body holds nothing to parse.
  Reply("importlocationcert", "", 500);
  EXPECT_THROW(FSigner->ImportLocationP12Cert({1}, "hic"), Exception);
}

}  // namespace
}  // namespace halyard
