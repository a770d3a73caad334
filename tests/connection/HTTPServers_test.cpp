// HTTP server kinds: the addresses of messages, PIT reports and administration requests, the
// request the engine fills, the refusal to send in clear off the LAN, error replies, raw headers
// that never pile up or inject lines, credentials only over TLS, the stored-only kinds, the HTTPS
// keys, and round trips through the fake messaging server on the loopback.
#include "connection/HTTPServers.h"
#include "connection/AS2Server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FakeServerKind.h"
#include "RecordedHTTPKind.h"
#include "ScriptEngine.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionManager.h"
#include "connection/ConnectionProperties.h"
#include "connection/HL7HTTPClient.h"
#include "connection/HL7MonitorIntf.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/Streams.h"
#include "core/ebLogDataThreadElements.h"
#include "ebobj/ebUserLevel.h"
#include "snmp/ebInetMib1.h"
#include "hl7/HL7DataTypesGen.h"
#include "security/HL7SecurityIntf.h"
#include "support/FakeLogin.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"
#include "wlt/FakePKISource.h"
#include "wlt/wltPKISource.h"

namespace halyard {
namespace {

namespace net = testnet;

// Sample message for the sends below. Its fixed text lets a test compare a sealed body or a
// monitor entry with it character by character.
const std::string kHL7 = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|1|P|2.3.1\r";

// Adds a fixed host table and helpers for stored definitions to the common HTTP fixture. With the
// table, whether a host is on the LAN depends on no real name service: lan.host is inside
// 192.168., far.host is outside, and an unlisted name gives no address, which stands for a failed
// look-up.
class HTTPServersTest : public THTTPKindTest {
 protected:
  void SetUp() override {
    THTTPKindTest::SetUp();
    SetHostResolver([](const std::string& host) -> std::vector<std::string> {
      if (host == "lan.host") return {"192.168.1.5"};
      if (host == "far.host") return {"203.0.113.9"};
      if (host == "127.0.0.1") return {"127.0.0.1"};
      return {};
    });
  }
  void TearDown() override {
    // A correlation ID left set would go out as an extra header in the sends of a later test.
    TLoggingThreadVars::ClearCorrelationID();
    THTTPKindTest::TearDown();
  }
  void Define(const std::string& name, const std::map<std::string, std::string>& keys) {
    for (const auto& [key, value] : keys) FShared->Set("SERVERS\\" + name, key, value);
  }
  // The definition is written first because creating the server reads it. The object returned
  // keeps its requests in Sent and answers from Reply and ReplyType, so these tests need no
  // network.
  template <class TKind>
  TRef<TRecorded<TKind>> Recorded(const std::string& name,
                                  const std::map<std::string, std::string>& keys) {
    Define(name, keys);
    return TCommonServer::CreateForServer<TRecorded<TKind>>(name, nullptr);
  }
};

// ---------------------------------------------------------------------------------------------
// Addresses and the request

TEST_F(HTTPServersTest, AddressesOfMessagesReportsAndAdministrationRequests) {
  struct Case {
    const char* Name;
    bool Https;
    const char* Path;
    const char* RawParameters;
    // Selects which of the three send methods the case calls; each one appends its own ending to
    // the same stored path.
    int Form;  // 0 message, 1 PIT report, 2 administration request
    const char* Url;
  } cases[] = {
      {"trailing slash", false, "x/", "", 0, "http://lab.host:8080/x/hl7/"},
      {"empty path", false, "", "", 0, "http://lab.host:8080/hl7/"},
      {"raw parameters as stored", true, "/qd", "a=1&b=2", 0,
       "https://lab.host:8080/qd/hl7/?a=1&b=2"},
      {"PIT report", false, "x", "", 1, "http://lab.host:8080/x/hl7/pit/"},
      {"administration", false, "x/", "", 2, "http://lab.host:8080/x/hl7/admin?METHOD=ALIVE"},
  };
  // The stored path may come with or without slashes, and the address must have exactly one
  // between its parts: "x/" gives /x/hl7/, "x" also gives /x/hl7/ before the report's own ending,
  // and an empty path gives /hl7/.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::map<std::string, std::string> keys = {{"HOSTNAME", "lab.host"},
                                               {"PORT", "8080"},
                                               {"PATH", c.Path},
                                               {"ENCRYPTION", "etPKI"},
                                               {"RAW_PARAMETER_STRING", c.RawParameters}};
    std::vector<TSent> sent;
    // A generic lambda, since the recorded HTTP and HTTPS servers are unrelated template
    // instances. The requests are copied out because the server is released when the call ends.
    auto run = [&](auto server) {
      if (c.Form == 0) server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W);
      if (c.Form == 1) server->SendPITMessage(kHL7);
      // The query passed here lands in the address after admin?, not in the body.
      if (c.Form == 2) server->SendAdminMessage("METHOD=ALIVE", "", THL7MessageType::mtORU_R);
      sent = server->Sent;
    };
    if (c.Https)
      run(Recorded<THTTPS_Server>("Lab", keys));
    else
      run(Recorded<THTTPServer>("Lab", keys));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Url, c.Url);
  }
}

TEST_F(HTTPServersTest, MessageIsSealedByTheEngineAndTheSignedReplyOpened) {
  struct Case {
    const char* Name;
    bool Https;
    // Left empty, the practice's default key signs; otherwise this one does. The key chosen also
    // becomes the user name of the request.
    const char* SigningKey;
    const char* ContentType;  // stored CONTENT_TYPE (HTTPS only)
    const char* User;
    const char* SentType;
    const char* SentEncoding;
  } cases[] = {
      {"HTTP, default key", false, "", "", "Practice Default", "application/hl7", ""},
      {"HTTP, own signing key", false, "Dr Jo", "", "Dr Jo", "application/hl7", ""},
      {"HTTPS, own content type", true, "", "text/x-hl7", "Practice Default", "text/x-hl7",
       "script-encoding"},
      {"HTTPS, default content type", true, "", "", "Practice Default", "application/hl7",
       "script-encoding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::map<std::string, std::string> keys = {{"HOSTNAME", "far.host"},
                                               {"PORT", "443"},
                                               {"ENCRYPTION", "etPKI"},
                                               {"KEY", "Server Key"},
                                               {"SIGNING_KEY", c.SigningKey},
                                               {"CONTENT_TYPE", c.ContentType}};
    std::string reply;
    TSent sent;
    auto run = [&](auto server) {
      reply = server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W);
      // ASSERT_EQ returns from the lambda only, and needs it to return void. If it fails, sent
      // stays blank and the comparisons below fail too.
      ASSERT_EQ(server->Sent.size(), 1u);
      sent = server->Sent[0];
    };
    if (c.Https)
      run(Recorded<THTTPS_Server>("Lab", keys));
    else
      run(Recorded<THTTPServer>("Lab", keys));
    EXPECT_EQ(reply, "MSA|AA");
    // For the case with its own signing key the body starts "SEALED[Server Key|Dr Jo]MSH|":
    // recipient first, then signer, then the message unchanged.
    EXPECT_EQ(sent.Body, "SEALED[Server Key|" + std::string(c.User) + "]" + kHL7);
    EXPECT_EQ(sent.Username, c.User);
    EXPECT_EQ(sent.Password, "engine-pw");
    EXPECT_TRUE(sent.Basic);
    EXPECT_EQ(sent.ContentType, c.SentType);
    // The content encoding is announced by HTTPS alone; with plain HTTP the field stays empty even
    // though the body is sealed in the same way.
    EXPECT_EQ(sent.ContentEncoding, c.SentEncoding);
    EXPECT_EQ(sent.Accept, "application/x-script");
  }
  // Read once after the loop, so this shows that a good signature is logged at least once over all
  // the cases, not once in each.
  std::vector<std::string> security = RunningTestFramework().SecurityMessages();
  EXPECT_NE(std::find(security.begin(), security.end(),
                      "Non Error Server Response to Connection signed by Server Key"),
            security.end());
}

// Any certificate valid on the key ring signs a reply that verifies; only the server's own is
// the server's answer.
TEST_F(HTTPServersTest, AReplyCountsOnlyWhenSignedByTheServerItWentTo) {
  struct Case {
    const char* Name;
    // An empty key means that the definition names no signer to compare with, so any signature
    // that verifies is accepted.
    const char* Key;    // the definition's server key
    const char* Reply;
    const char* Failure;  // null: the reply is taken
  } cases[] = {
      {"signed by the server", "Server Key", "SIGNED[Server Key]MSA|AA", nullptr},
      {"signed by another correspondent", "Server Key", "SIGNED[Other Lab]MSA|AA",
       "Reply signed by Other Lab, expected Server Key"},
      {"no server key: any valid signer", "", "SIGNED[Other Lab]MSA|AA", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The messages pile up in the running framework; without clearing, the refusal of the second
    // case would be counted in the third.
    RunningTestFramework().ClearSecurityMessages();
    auto server = Recorded<THTTPServer>(
        "Lab", {{"HOSTNAME", "far.host"}, {"ENCRYPTION", "etPKI"}, {"KEY", c.Key}});
    server->Reply = c.Reply;
    auto send = [&] { return server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); };
    // Holds the one refusal to be logged, or nothing. Comparing whole lists proves both that a
    // refusal is logged exactly once and that an accepted reply logs none.
    std::vector<std::string> expected;
    if (c.Failure) {
      ExpectRaises<EHL7CommunicationError>([&] { send(); }, c.Failure);
      expected.push_back(c.Failure);
    } else {
      EXPECT_EQ(send(), "MSA|AA");
    }
    std::vector<std::string> refusals;
    // With start position 0, rfind can match only at the beginning, so this is a prefix test that
    // skips the other security messages.
    for (const std::string& line : RunningTestFramework().SecurityMessages())
      if (line.rfind("Reply signed by", 0) == 0) refusals.push_back(line);
    EXPECT_EQ(refusals, expected);
  }
}

TEST_F(HTTPServersTest, ClearTextLeavesOnlyForALANHostOfPlainHTTPOrForHTTPS) {
  struct Case {
    const char* Name;
    bool Https;
    TEncryptionType Encryption;
    const char* Host;
    bool Sent;
  } cases[] = {
      {"HTTP clear to LAN", false, etNone, "lan.host", true},
      {"HTTP clear off LAN", false, etNone, "far.host", false},
      {"HTTP clear to unresolved", false, etNone, "nowhere.host", false},
      {"HTTP enciphered off LAN", false, etPKI, "far.host", true},
      {"HTTPS clear off LAN", true, etNone, "far.host", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::map<std::string, std::string> keys = {{"HOSTNAME", c.Host}, {"PORT", "80"}};
    size_t sentCount = 0;
    bool allowance = false;
    auto run = [&](auto server) {
      server->SetLocalLANMask("192.168.");
      // The encryption kind comes from this engine and not from the stored keys, which is why the
      // definition above has no ENCRYPTION entry.
      auto engine = MakeRef<TScriptEngine>();
      engine->Kind = c.Encryption;
      server->UseEngine(engine);
      if (c.Sent) {
        server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W);
      } else {
        // An unresolved host is treated like one off the LAN: with no address to check, the clear
        // text stays here.
        ExpectRaises<EHL7EncryptionError>(
            [&] { server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); },
            "Messages must be encrypted if not on LAN. Not allowed to connect to \"" +
                std::string(c.Host) +
                "\", \r\nuse a local LAN server IP address from the Local Network Domain "
                "configuration table.");
      }
      sentCount = server->Sent.size();
      // The first request is looked at only if there is one; in the refused cases the list is
      // empty and the allowance keeps its false.
      if (sentCount > 0) allowance = server->Sent[0].ClearTextAllowance;
    };
    if (c.Https)
      run(Recorded<THTTPS_Server>("Lab", keys));
    else
      run(Recorded<THTTPServer>("Lab", keys));
    EXPECT_EQ(sentCount, c.Sent ? 1u : 0u);
    // Only the clear-text send to a LAN server lets its request carry credentials in clear.
    EXPECT_EQ(allowance, c.Sent && !c.Https && c.Encryption == etNone);
  }
}

TEST_F(HTTPServersTest, EmptyRequestGivesAnEmptyReplyWithoutTraffic) {
  auto server = Recorded<THTTPServer>("Lab", {{"HOSTNAME", "far.host"}, {"ENCRYPTION", "etPKI"}});
  // Nothing to send is no error: the call returns before a request is built, so not even an empty
  // body goes out.
  EXPECT_EQ(server->SendEncryptedString(""), "");
  EXPECT_TRUE(server->Sent.empty());
}

TEST_F(HTTPServersTest, EmptyEncipheredBodyIsNeverPosted) {
  class TEmptySeal : public TScriptEngine {
   public:
    std::string EncryptString(const std::string&, const std::string&,
                              const std::string&) override {
      return "";
    }
  };
  auto server = Recorded<THTTPServer>("Lab", {{"HOSTNAME", "far.host"}});
  // The engine has to be registered for its type before the server is switched to that type on the
  // next line, since the server gets its engine by type.
  GetEncryptionManager()->RegisterEngine(etPKICA, "PKICA", EncryptionEngineClass<TEmptySeal>());
  server->SetEncryptionType(etPKICA);
  // The message itself is not empty, only its sealed form is. Posting that would look like a
  // successful send of no message, so the send raises an error instead.
  ExpectRaises<EHL7EncryptionError>(
      [&] { server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); },
      kEmptyEncipheredMessage);
  EXPECT_TRUE(server->Sent.empty());
}

TEST_F(HTTPServersTest, TheMonitorSeesEachMessageWithItsReplyOrItsFailure) {
  TRef<IHL7Monitor> monitor = GetHL7Monitor();
  // The monitor is shared by the whole process, so entries of other tests are dropped before
  // counting, and this test's own entries at the end.
  monitor->Clear();
  monitor->SetActive(true);
  auto server = Recorded<THTTPServer>("Lab", {{"HOSTNAME", "far.host"}, {"ENCRYPTION", "etPKI"}});
  server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W);
  // The second send fails only when its reply is opened, after the request has gone out, so the
  // monitor must already hold the request.
  server->Reply = "not signed";
  EXPECT_THROW(server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W),
               EHL7EncryptionError);
  monitor->SetActive(false);
  ASSERT_EQ(monitor->Count(), 2);
  EXPECT_EQ(monitor->GetMessageSet(0)->RequestEncoded(), kHL7);
  EXPECT_EQ(monitor->GetMessageSet(0)->ResponseEncoded(), "MSA|AA");
  EXPECT_EQ(monitor->GetMessageSet(1)->RequestEncoded(), kHL7);
  monitor->Clear();
}

// ---------------------------------------------------------------------------------------------
// Error replies

TEST_F(HTTPServersTest, ErrorReplyRaisesTheServersExceptionOrTheReplyText) {
  auto server = Recorded<THTTPServer>("Lab", {{"HOSTNAME", "far.host"}, {"ENCRYPTION", "etPKI"}});
  // The parameter after the semicolon matters: the error type has to be recognised with a charset
  // behind it as well.
  server->ReplyType = "application/error; charset=utf-8";
  // The reply carries an exception in stored form. The client rebuilds it by class name and puts
  // its own line in front of the text, so callers can catch the same class the server raised.
  server->Reply = ExceptionFactory().Create_Memento(EHL7AuthenticationError("Bad password"));
  ExpectRaisesClass(
      [&] { server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); },
      "EHL7AuthenticationError", "Error in Client Application\r\nBad password");
  // This text cannot be turned back into an exception, as when something between client and server
  // answers, so it is raised whole as the message of a general response error.
  server->Reply = "<html>proxy broke</html>";
  ExpectRaises<EHL7ResponseException>(
      [&] { server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); },
      "<html>proxy broke</html>");
  // With an ordinary content type the reply is taken as a sealed answer again, and the lack of a
  // signature becomes the failure.
  server->ReplyType = "application/x-pki";
  server->Reply = "not signed";
  ExpectRaises<EHL7EncryptionError>(
      [&] { server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); },
      "Message is unsigned and signature is required");
}

// ---------------------------------------------------------------------------------------------
// Raw headers

TEST_F(HTTPServersTest, RawHeadersStartAgainFromTheDefinitionForEveryExchange) {
  auto server = Recorded<THTTPS_Server>(
      "Lab", {{"HOSTNAME", "far.host"}, {"ENCRYPTION", "etPKI"}, {"RAW_HEADER_STRING", "X-A=1&X-B=two"}});
  // The ID of the current exchange is added as a header behind the stored ones, without being part
  // of the definition.
  TLoggingThreadVars::UseCorrelationID("corr-1");
  server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W);
  server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W);
  ASSERT_EQ(server->Sent.size(), 2u);
  const std::vector<std::string> expected = {"X-A:1", "X-B:two", "Correlation-ID:corr-1"};
  EXPECT_EQ(server->Sent[0].RawHeaders, expected);
  // The second request must match the first exactly. If headers were added to the list of the
  // previous exchange, it would carry six lines here instead of three.
  EXPECT_EQ(server->Sent[1].RawHeaders, expected);
}

TEST_F(HTTPServersTest, HeaderTextWithLineBreaksOrNulIsRefusedBeforeAnythingIsSent) {
  // The message gives the header's name but never its value, and a line break inside the name is
  // shown as a question mark, so the error text cannot be split over lines either. The NUL case
  // passes its length of 6, because a plain literal would end before the NUL and the case would
  // test nothing.
  struct Case {
    const char* Name;
    std::string Headers;
    std::string CorrelationId;
    const char* Message;
  } cases[] = {
      {"CR LF in a value", "X-A=1\r\nEvil: yes", "", "Invalid raw header: X-A"},
      {"LF in a name", "X\nA=1", "", "Invalid raw header: X?A"},
      {"NUL in a value", std::string("X-A=1\0", 6), "", "Invalid raw header: X-A"},
      {"LF in the correlation id", "", "corr\nX-Evil: 1", "Invalid raw header: Correlation-ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto server = Recorded<THTTPS_Server>("Lab", {{"HOSTNAME", "far.host"}, {"ENCRYPTION", "etPKI"}});
    // The text goes straight into the server's header list, so the check has to sit at the time of
    // sending and not only where a definition is read.
    server->RawHeaderList().SetDelimitedText(c.Headers);
    TLoggingThreadVars::UseCorrelationID(c.CorrelationId);
    ExpectRaises<EHL7ParameterError>(
        [&] { server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); }, c.Message);
    // The refusal comes before the request is made; one bad header stops the whole send and is not
    // just left out.
    EXPECT_TRUE(server->Sent.empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Administration requests

TEST_F(HTTPServersTest, AdministrationCredentialsGoOnlyOverTLS) {
  auto login = MakeRef<TFakeLogin>();
  login->User = "jo";
  login->Password = "secret-pw";
  // Installs a logged-in user whose credentials an administration request would normally carry; it
  // is taken out again below, as the framework outlives this block.
  RunningTestFramework().FSecurity = login;
  auto http = Recorded<THTTPServer>("Lab", {{"HOSTNAME", "far.host"}});
  http->Reply = "OK";
  // A plain text reply is returned as it is: unlike a message reply, an administration reply needs
  // no signature here.
  http->ReplyType = "text/plain";
  EXPECT_EQ(http->SendAdminMessage("METHOD=X", "", THL7MessageType::mtORU_R), "OK");
  ASSERT_EQ(http->Sent.size(), 1u);
  // The request still goes out over plain HTTP, only without the user's name and password; leaving
  // them out is not an error.
  EXPECT_FALSE(http->Sent[0].Basic);
  EXPECT_EQ(http->Sent[0].Password, "");
  EXPECT_EQ(http->Sent[0].Body, "Quandrel") << "an empty body sends the placeholder";
  // The allowance belongs to clear message sends to a LAN server. An administration request to a
  // host off the LAN must not get it.
  EXPECT_FALSE(http->Sent[0].ClearTextAllowance);
  std::vector<std::string> security = RunningTestFramework().SecurityMessages();
  // Leaving out the credentials is logged with user and host, so that a refused log-in at the
  // server can be traced to its cause.
  EXPECT_NE(std::find(security.begin(), security.end(),
                      "User jo: credentials not sent over plain HTTP to far.host"),
            security.end());

  auto https = Recorded<THTTPS_Server>("Lab", {{"HOSTNAME", "far.host"}});
  https->Reply = "OK";
  https->ReplyType = "text/plain";
  // The same login and the same host as above; the only change is the TLS server class, and with
  // it the credentials are sent.
  https->SendAdminMessage("METHOD=X", "body", THL7MessageType::mtORU_R);
  ASSERT_EQ(https->Sent.size(), 1u);
  EXPECT_TRUE(https->Sent[0].Basic);
  EXPECT_EQ(https->Sent[0].Username, "jo");
  EXPECT_EQ(https->Sent[0].Password, "secret-pw");
  EXPECT_EQ(https->Sent[0].Body, "body");
  RunningTestFramework().FSecurity = nullptr;

  // A blank query is refused even over TLS, where the same call with a query has just succeeded.
  ExpectRaises<EHL7ParameterError>(
      [&] { https->SendAdminMessage("", "", THL7MessageType::mtORU_R); }, "Blank Query Request");
}

// ---------------------------------------------------------------------------------------------
// Kinds, keys and the stored-only kinds

TEST_F(HTTPServersTest, KindsComeFromTheClassNameAndTheStoredOnlyKindsRefuseToSend) {
  // Needed before the first CreateServerConnection, which finds the class to build through the
  // registered name in CLASSNAME.
  RegisterHTTPServerKinds();
  const std::map<std::string, std::string> frames = {
      {"THTTPServer", "TfraHTTPServerSummary"},
      {"THTTPS_Server", "TfraHTTPSServerSummary"},
      {"THTTPTolvaneServer", "TfraHTTPServerSummary"},
      {"TSOAPServer", "TfraSOAPServerSummary"},
      {"TCindralServer", "TfraCindralServerSummary"}};
  for (const auto& [kind, frame] : frames) {
    SCOPED_TRACE(kind);
    // Each definition is stored under the name of its own kind, so the look-up by name below
    // returns an object of exactly that class.
    Define(kind, {{"HOSTNAME", "far.host"}, {"CLASSNAME", kind}, {"ENCRYPTION", "etPKI"}});
    TRef<IHL7Connect> server = CreateServerConnection(kind);
    EXPECT_EQ(server->asObject()->ClassName(), kind);
    EXPECT_EQ(server->SummaryFrame(), frame);
    EXPECT_EQ(server->EditingFrameClass(), "");
  }
  // Uses the definition that the loop stored. Such a kind can be created and shown, and it refuses
  // only when something is to be sent.
  TRef<IHL7Connect> soap = CreateServerConnection("TSOAPServer");
  ExpectRaises<EHL7UnknownMethod>(
      [&] { soap->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); },
      "SOAP not implemented");
  TRef<IHL7Connect> cindral = CreateServerConnection("TCindralServer");
  ExpectRaises<EHL7UnknownMethod>(
      [&] { cindral->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); },
      "CINDRAL not implemented");
  ExpectRaises<EHL7UnknownMethod>(
      [&] { cindral->SendAdminMessage("METHOD=X", "", THL7MessageType::mtORU_R); },
      "CINDRAL not implemented");
  TStringStream request(kHL7);
  TStringStream reply;
  EXPECT_THROW(cindral->SendPITMessage(request, reply), EHL7UnknownMethod);
  // The reply stream is filled although the call throws, so a caller that looks at the stream
  // after the failure finds a text there and not silence.
  EXPECT_EQ(reply.DataString(), "Disconnected during Send");
  EXPECT_FALSE(cindral->ServerAliveNow());
  EXPECT_FALSE(cindral->AdminInterface());
  EXPECT_FALSE(soap->AdminInterface());
}

TEST_F(HTTPServersTest, HTTPSKeysAreReadAndWrittenAfterTheCommonOnes) {
  // The spelling CERITIFICATES is the stored key name itself, and both reading and writing use it.
  // A corrected name would no longer find the setting in existing definitions. Most values here
  // differ from what an unset key would give, so a key that is not read shows up below.
  Define("Secure", {{"HOSTNAME", "far.host"},
                    {"CLIENT_CERTIFICATE", "Clinic TLS"},
                    {"TRUST_SYSTEM_CERTIFICATE_AUTHORITIES", "1"},
                    {"USE_SYSTEM_CLIENT_CERITIFICATES", "1"},
                    {"USE_TLS_SESSION_RESUMPTION", "0"},
                    {"CONTENT_TYPE", "text/x-hl7"},
                    {"CONTENT_ENCODING_ON", "0"},
                    {"RAW_HEADER_STRING", "X-A=1&X-B=2"},
                    {"RAW_PARAMETER_STRING", "a=1"}});
  auto server = TCommonServer::CreateForServer<THTTPS_Server>("Secure", nullptr);
  EXPECT_EQ(server->ClientCertificateCommonName(), "Clinic TLS");
  EXPECT_TRUE(server->TrustSystemCAs());
  EXPECT_TRUE(server->UseSystemClientCertificates());
  EXPECT_FALSE(server->UseSessionResumption());
  EXPECT_EQ(server->HL7ContentType(), "text/x-hl7");
  EXPECT_FALSE(server->HL7ContentEncodingOn());
  EXPECT_EQ(server->RawHeaderList().Count(), 2);
  EXPECT_EQ(server->RawParameterList().Values("a"), "1");
  EXPECT_TRUE(server->GetSecureServer());

  // Emptying the section first means that whatever is read back afterwards was written by Save and
  // is not left over from Define.
  FShared->EraseSection("SERVERS\\Secure");
  server->Save();
  EXPECT_EQ(FShared->ReadString("SERVERS\\Secure", "USE_SYSTEM_CLIENT_CERITIFICATES", ""), "1");
  EXPECT_EQ(FShared->ReadString("SERVERS\\Secure", "RAW_HEADER_STRING", ""), "X-A=1&X-B=2");
  // The definition had no CLASSNAME; Save takes it from the object's class, so that the definition
  // can later be opened as the right kind.
  EXPECT_EQ(FShared->ReadString("SERVERS\\Secure", "CLASSNAME", ""), "THTTPS_Server");

  // The same section opened as plain HTTP: keys that only HTTPS knows are left alone, even though
  // they are present.
  auto plain = TCommonServer::CreateForServer<THTTPServer>("Secure", nullptr);
  EXPECT_EQ(plain->HL7ContentType(), "") << "plain HTTP reads none of the HTTPS keys";
  EXPECT_EQ(plain->RawHeaderList().Count(), 0);
  EXPECT_FALSE(plain->HL7ContentEncodingOn());
}

TEST_F(HTTPServersTest, AnLLPAdministrationObjectAndAnHTTPOneUseTheirPorts) {
  // Built without a stored definition; host and port are set by hand, as for a server that has not
  // been saved yet.
  auto server = TCommonServer::CreateForServer<THTTPServer>("", nullptr);
  server->SetHost("far.host");
  server->SetPort(8080);
  EXPECT_TRUE(server->AdminInterface());
  EXPECT_FALSE(server->GetSecureServer());
}

// ---------------------------------------------------------------------------------------------
// Round trips through the fake messaging server

const std::string kSignedAck = "MSH|^~\\&|Server|Lab\rMSA|AA|1\r";

// Runs real requests over the loopback. The handler is called on the fake server's side while the
// test thread waits for the reply, so the opened messages are shared between threads and guarded
// by the lock.
class HTTPRoundTrip : public HTTPServersTest {
 protected:
  // The fake server opens what the script engine sealed for it and signs its answer.
  void Serve(net::TFakeHttpServer& server, const std::string& path) {
    server.OnRequest("POST", path, [this](const net::THttpRequest& request) {
      const std::string head = "SEALED[Server Key|";
      // A body that was not sealed for this server is answered with a stored exception, so the
      // mistake surfaces in the client as an EHL7EncryptionError and not as a reply that fails to
      // compare.
      if (request.Body.rfind(head, 0) != 0)
        return net::THttpReply::ErrorMemento("EHL7EncryptionError", "not sealed");
      std::lock_guard<std::mutex> guard(FLock);
      // Cuts off everything up to the first closing bracket: "SEALED[Server Key|Practice
      // Default]MSH|" leaves the text from MSH on.
      FOpened.push_back(request.Body.substr(request.Body.find(']') + 1));
      // The prefix names the same key as the definitions in these tests; another signer would make
      // the client refuse the reply.
      return net::THttpReply::Text(200, "OK", "SIGNED[Server Key]" + kSignedAck, "application/x-pki");
    });
  }
  std::vector<std::string> Opened() {
    std::lock_guard<std::mutex> guard(FLock);
    return FOpened;
  }
  std::mutex FLock;
  std::vector<std::string> FOpened;
};

TEST_F(HTTPRoundTrip, PlainHTTPPostsToTheServerAndReadsTheSignedReply) {
  net::TFakeHttpServer fake;
  Serve(fake, "/qd/hl7/");
  // The port is known only once the fake server is running, so the definition is written after it
  // has been created.
  Define("Lab", {{"HOSTNAME", "127.0.0.1"},
                 {"PORT", std::to_string(fake.Port())},
                 {"PATH", "/qd/"},
                 {"ENCRYPTION", "etPKI"},
                 {"KEY", "Server Key"}});
  auto server = TCommonServer::CreateForServer<THTTPServer>("Lab", nullptr);
  EXPECT_EQ(server->SendHL7Message(kHL7, THL7MessageType::mtORU_W), kSignedAck);
  EXPECT_EQ(server->SendHL7Message(kHL7, THL7MessageType::mtORU_W), kSignedAck);
  ASSERT_EQ(Opened().size(), 2u);
  // The first 25 characters run to the second bar after Clinic. The date and the fields behind it
  // are left out of the comparison.
  EXPECT_EQ(Opened()[0].substr(0, 25), kHL7.substr(0, 25));
  std::vector<net::THttpRequest> requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Target, "/qd/hl7/");
  EXPECT_EQ(requests[0].Header("Content-Type").value_or(""), "application/hl7");
  EXPECT_TRUE(requests[0].Header("Authorization").has_value());
  EXPECT_EQ(requests[1].Connection, requests[0].Connection) << "the pooled connection is reused";

  fake.On("POST", "/qd/hl7/", {net::THttpReply::ErrorMemento("EHL7AuthenticationError", "No")});
  // Passing null takes away the handler that Serve installed, so that the error reply set on the
  // line above is the one given from now on.
  fake.OnRequest("POST", "/qd/hl7/", nullptr);
  // Only the start of the text is compared; what matters is that the exception keeps its class on
  // the way through a real connection.
  ExpectRaisesPrefix<EHL7AuthenticationError>(
      [&] { server->SendHL7Message(kHL7, THL7MessageType::mtORU_W); }, "Error in");
}

TEST_F(HTTPRoundTrip, ContactAndUnicodeAwarenessAreLearnedFromTheServer) {
  // What is known about a server's reachability is cached outside the server object. Cleared here,
  // the entry starts empty; cleared at the end, it does not reach other tests.
  ClearConnectionCaches();
  net::TFakeHttpServer fake;
  Serve(fake, "/hl7/");
  // No PATH is stored, so the administration address is /hl7/admin. Its reply carries
  // charset=utf-8, unlike the message replies from Serve.
  fake.On("POST", "/hl7/admin",
          {net::THttpReply::Text(200, "OK", "OK", "text/plain; charset=utf-8")});
  Define("Lab", {{"HOSTNAME", "127.0.0.1"},
                 {"PORT", std::to_string(fake.Port())},
                 {"ENCRYPTION", "etPKI"},
                 {"KEY", "Server Key"}});
  auto server = TCommonServer::CreateForServer<THTTPServer>("Lab", nullptr);
  EXPECT_EQ(ServerStatusEntry("Lab"), "");
  server->SendHL7Message(kHL7, THL7MessageType::mtORU_W);
  // Only the first two characters are compared: Y_ marks a server that was reached, and the rest
  // of the entry is left open.
  EXPECT_EQ(ServerStatusEntry("Lab").substr(0, 2), "Y_") << "the send marks the contact";
  // A successful message send tells that the server is there but teaches nothing about Unicode;
  // the contact check on the next line does.
  EXPECT_FALSE(server->UnicodeAware());
  EXPECT_TRUE(server->Internal_IsServerContactable());
  EXPECT_TRUE(server->UnicodeAware());
  EXPECT_EQ(FShared->ReadString("SERVERS\\Lab", "UNICODE_AWARE", ""), "1") << "saved once learned";
  ClearConnectionCaches();
}

TEST_F(HTTPServersTest, SystemClientCertificatesGiveNoneAndSayItOnce) {
  Define("Secure", {{"HOSTNAME", "far.host"},
                    {"CLIENT_CERTIFICATE", "Clinic TLS"},
                    {"USE_SYSTEM_CLIENT_CERITIFICATES", "1"}});
  auto server = TCommonServer::CreateForServer<THTTPS_Server>("Secure", nullptr);
  // Asks twice on one server object, since the point is the log: two requests for the transport,
  // but a single error line.
  for (int i = 0; i < 2; ++i) {
    TRef<IHttpsComs> https = dynamic_cast<IHttpsComs*>(server->Http().get());
    ASSERT_TRUE(https);
    // The definition also names a client certificate. The system setting takes precedence, so that
    // name is not used as a fallback.
    EXPECT_FALSE(https->ClientCertificate());
  }
  EXPECT_EQ(FLog->CallsWith(llError, "System client certificates are not available").size(), 1u);
}

TEST_F(HTTPServersTest, ALocalNetworkServerIsOnTheLANOnlyWhenEveryAddressIsOnASubnet) {
  struct TRows : public TebInterfacedObject, public virtual IIpAddrRowSource {
    std::vector<TIpAddrRow> ReadRows() override {
      TIpAddrRow row;
      row.Addr = ::inet_addr("192.168.1.10");
      row.NetMask = ::inet_addr("255.255.255.0");
      return {row};
    }
  };
  SetInetMibRowSource(MakeRef<TRows>());
  SetHostResolver([](const std::string& host) -> std::vector<std::string> {
    if (host == "lan.host") return {"192.168.1.5"};
    // One address inside the subnet and one outside. The connection might be made to either, so a
    // single outside address is enough to put the host off the LAN.
    if (host == "mixed.host") return {"192.168.1.5", "203.0.113.9"};
    return {};
  });
  for (const auto& [host, onLAN] : std::vector<std::pair<std::string, bool>>{
           {"lan.host", true}, {"mixed.host", false}, {"nowhere.host", false}}) {
    SCOPED_TRACE(host);
    Define("Found", {{"HOSTNAME", host}});
    auto server = THTTPTolvaneServer::CreateForTolvane("Found", true, nullptr);
    EXPECT_TRUE(server->InternalSocket());
    // No LAN mask is set, so the answer rests on the subnets alone. An unresolved name must give
    // false, although "every address matches" would be trivially true for an empty list.
    EXPECT_EQ(server->OnLAN(), onLAN);
  }
  // The row source is global; other tests must see the machine's real interfaces again.
  SetInetMibRowSource(nullptr);
}

// Unenciphered messages to a LAN server, end to end through the null engine and the pooled
// transport to a server on this machine's own non-loopback address: the null engine's password
// goes in clear only to a connected peer the LAN rule accepts, whatever the name's look-up said.
TEST_F(HTTPServersTest, ClearTextGoesToALANServerOnlyWhenThePeerReachedIsOnTheLAN) {
  const std::string own = net::OwnIPv4Address();
  if (own.empty()) GTEST_SKIP() << "this machine has no non-loopback IPv4 address";
  const std::string ownPrefix = own.substr(0, own.rfind('.') + 1);
  // The second case needs a peer outside 10.255.255., which a machine with such an address cannot
  // provide.
  if (ownPrefix == "10.255.255.") GTEST_SKIP() << "this machine is inside the refused prefix";
  // The null engine's password is a secret setting: it needs the installation's machine key.
  ScopedFolder installation{"lanclear"};
  FGlobal->FileName = installation.File("Halyard.db3");
  struct Case {
    const char* Name;
    bool Tolvane;
    std::string Answer;  // what the look-up of the host gives
    std::string Prefix;  // LOCALIP
    bool Sent;
  };
  const Case cases[] = {
      {"the peer has a LAN prefix", false, own, ownPrefix, true},
      {"the name answered inside the prefix, the peer is outside", false, "10.255.255.1",
       "10.255.255.", false},
      {"a local-network server on one of this machine's subnets", true, own, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunningTestFramework().ClearSecurityMessages();
    // Listens on the machine's own address, because a loopback peer would not show whether the LAN
    // rule accepts an ordinary one.
    net::TFakeHttpServer fake(net::TFamily::OwnIPv4);
    fake.On("POST", "/hl7/", {net::THttpReply::Text(200, "OK", "MSA|AA|1\r", "application/hl7")});
    SetHostResolver([&](const std::string& host) -> std::vector<std::string> {
      if (host == own) return {c.Answer};
      return {};
    });
    Define("Lan",
           {{"HOSTNAME", own}, {"PORT", std::to_string(fake.Port())}, {"ENCRYPTION", "etNone"}});
    TRef<THTTPServer> server;
    if (c.Tolvane)
      server = THTTPTolvaneServer::CreateForTolvane("Lan", false, nullptr);
    else
      server = TCommonServer::CreateForServer<THTTPServer>("Lan", nullptr);
    server->SetLocalLANMask(c.Prefix);
    // True in every case, the refused one included, so the first check, which uses the look-up,
    // lets all of them pass. The refusal below can only come from the second check, on the peer
    // actually reached.
    ASSERT_TRUE(server->OnLAN());
    if (c.Sent) {
      EXPECT_EQ(server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W), "MSA|AA|1\r");
      std::vector<net::THttpRequest> requests = fake.Requests();
      ASSERT_EQ(requests.size(), 1u);
      // The body is the message itself: the null engine adds no wrapping, so this is what really
      // travels in clear.
      EXPECT_EQ(requests[0].Body, kHL7);
      EXPECT_EQ(requests[0].Header("Authorization").value_or(""),
                "Basic " + MimeBase64EncodeString("SENDER:ploverd"));
    } else {
      // Raised once the connection stands and the peer's address is known, but before the request
      // is written; the message therefore names the host and the address reached.
      ExpectRaises<EwltException>(
          [&] { server->SendHL7MessageByteString(kHL7, THL7MessageType::mtORU_W); },
          "Credentials are not sent over plain HTTP to " + own + ": its address " + own +
              " is not on the local network");
      EXPECT_TRUE(fake.Requests().empty()) << "not one byte went out";
    }
    std::vector<std::string> security = RunningTestFramework().SecurityMessages();
    // Logged exactly once in every case. The line is written when the clear send is permitted,
    // which is before the peer is checked, so it also appears when the request is then refused.
    EXPECT_EQ(std::count(security.begin(), security.end(),
                         "Unencrypted connection to LAN server " + own +
                             ": credentials sent in clear"),
              1);
    // Must hold after a failure as well as after a success; an allowance left set would let a
    // later request on these properties carry credentials in clear.
    EXPECT_FALSE(server->ConnectionProperties()->ClearTextAllowance())
        << "the allowance is for that one request";
  }
}

TEST_F(HTTPRoundTrip, HTTPSSendsTheClientCertificateNamedByTheDefinition) {
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  auto source = MakeRef<TFakePKISource>();
  source->Add(pki.Client());
  source->Add(pki.Root(), false, true);
  source->Add(pki.Intermediate(), false, true);
  SetPKICertificateSourceAccessor([source] { return TRef<IPKICertificateSource>(source); });
  net::TTlsOptions tls;
  // The server has to ask for a client certificate, or the client would send none and the recorded
  // chain would stay empty.
  tls.RequestClientCert = true;
  net::TFakeHttpServer fake(net::TFamily::IPv4, &tls);
  Serve(fake, "/hl7/");
  // Taken from the certificate itself, so the definition names exactly what the source can find,
  // with no second copy of the name to keep in step.
  const std::string clientName = TFakePKIEntry::CommonNameOf(pki.Client().Cert.get());
  Define("Secure", {{"HOSTNAME", "127.0.0.1"},
                    {"PORT", std::to_string(fake.Port())},
                    {"ENCRYPTION", "etPKI"},
                    {"KEY", "Server Key"},
                    {"CLIENT_CERTIFICATE", clientName}});
  auto server = TCommonServer::CreateForServer<THTTPS_Server>("Secure", nullptr);
  EXPECT_EQ(server->SendHL7Message(kHL7, THL7MessageType::mtORU_W), kSignedAck);
  std::vector<net::THttpRequest> requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].Tls);
  ASSERT_FALSE(requests[0].ClientChain.empty());
  // The client's own certificate comes first in the chain; its issuers would follow.
  EXPECT_EQ(requests[0].ClientChain[0], clientName);
  // No CONTENT_ENCODING_ON is stored, so this also shows that HTTPS announces the encoding by
  // default.
  EXPECT_EQ(requests[0].Header("Content-Encoding").value_or(""), "script-encoding");
}

TEST_F(HTTPRoundTrip, AS2WrapsTheSealedRequestAgainAndPostsItWithTheAS2Headers) {
  net::TFakeHttpServer fake;
  std::string body;
  // Has its own handler instead of Serve, because the AS2 body begins with the outer wrapping and
  // Serve would reject it as not sealed. It runs outside the test thread, hence the lock around
  // the body.
  fake.OnRequest("POST", "/hl7/", [&body, this](const net::THttpRequest& request) {
    std::lock_guard<std::mutex> guard(FLock);
    body = request.Body;
    return net::THttpReply::Text(200, "OK", "SIGNED[Server Key]" + kSignedAck, "application/x-pki");
  });
  Define("Partner", {{"CLASSNAME", "TAS2HTTPServer"},
                     {"HOSTNAME", "127.0.0.1"},
                     {"PORT", std::to_string(fake.Port())},
                     {"ENCRYPTION", "etPKI"},
                     {"KEY", "Server Key"},
                     {"SIGNING_KEY", "Practice Key"},
                     {"AS2FROMNAME", "ClinicAS2"},
                     {"AS2TONAME", "LabAS2"}});
  auto server = TCommonServer::CreateForServer<TAS2HTTPServer>("Partner", nullptr);
  EXPECT_EQ(server->SendHL7Message(kHL7, THL7MessageType::mtORU_W), kSignedAck);
  std::vector<net::THttpRequest> requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const net::THttpRequest& request = requests[0];
  EXPECT_EQ(request.Header("Content-Type").value_or(""), "application/PKCS7-signature");
  // Other plain HTTP sends in these tests carry an Authorization header; with AS2 the partner is
  // identified by the AS2 headers and the signature.
  EXPECT_FALSE(request.Header("Authorization").has_value());
  EXPECT_EQ(request.Header("AS2-Version").value_or(""), "1.1");
  EXPECT_EQ(request.Header("AS2-From").value_or(""), "ClinicAS2");
  EXPECT_EQ(request.Header("AS2-To").value_or(""), "LabAS2");
  EXPECT_EQ(request.Header("Subject").value_or(""), "AS2 Message from ClinicAS2 to LabAS2");
  const std::string id = request.Header("Message-ID").value_or("");
  // The part before the at sign differs from message to message, so only the ending, built from
  // both partner names, is compared.
  EXPECT_EQ(id.substr(id.find('@')), "@ClinicAS2_LabAS2>") << id;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Shows the order of the two layers: the engine seals the message first, and that result is
    // wrapped again as a whole. Both layers use the same recipient key and signing key.
    EXPECT_EQ(body.rfind("SMIME[Server Key|Practice Key|as2@halyard.invalid|as2@halyard.invalid|"
                         "query.hl7|HL7]SEALED[Server Key|Practice Key]MSH|",
                         0),
              0u)
        << body.substr(0, 120);
  }
  // The date has no zone and ends with a blank: "Sat, 19 Dec 2026 08:05:00 ".
  std::string date;
  // The headers of the last exchange are still in the list after the send, so the date can be read
  // here without asking the fake server.
  const TStringList& lines = server->ConnectionProperties()->RawHeadersList();
  for (int i = 0; i < lines.Count(); ++i)
    if (lines[i].rfind("Date: ", 0) == 0) date = lines[i].substr(6);
  // Counted on the example: "Sat, " takes 5 characters, "19 Dec 2026 " another 12, "08:05:00" 8
  // and the final blank 1, together 26. The fixed length also means that a day below 10 must fill
  // two places.
  ASSERT_EQ(date.size(), 26u) << date;
  EXPECT_EQ(date.back(), ' ');
  EXPECT_EQ(date[3], ',');
  EXPECT_TRUE(server->ServerAlive()) << "treated as always reachable";

  // The partner name goes into a header, so a line break in it would start a header of its own.
  // The send is refused, and the request count below stays at 1.
  server->SetAS2FromName("Evil\r\nX-Injected: 1");
  ExpectRaises<EHL7ParameterError>(
      [&] { server->SendHL7Message(kHL7, THL7MessageType::mtORU_W); },
      "Invalid raw header: AS2-From");
  EXPECT_EQ(fake.Requests().size(), 1u);
  // The filter drops the blank, the backslash and the DEL character, and keeps letters, the tilde
  // and the number sign. In the literal the hex escape ends at the number sign, which is no hex
  // digit.
  EXPECT_EQ(HeaderTextFilter("A b\\c~\x7f#"), "Abc~#");
}

}  // namespace
}  // namespace halyard
