// HTTP routing connections against a loopback fake messaging server: enciphered round trips over
// HTTP and HTTPS, the reply's Content-Encoding and charset, server errors before the status
// error, administration requests, the liveness probe, the proxied route through a second server,
// the large-body time-out, and a post cut by the connection monitors at shut-down, also when
// other threads clear the idle monitors while it starts.
#include "routing/HTTPConnections.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "core/Encoding.h"
#include "hl7client/HL7ClientExceptions.h"
#include "routing/ConnectionMonitor.h"
#include "routing/RoutingExceptions.h"
#include "routing/RoutingFixture.h"
#include "support/ServerAnswer.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "util/UtilExceptions.h"
#include "wlt/FakePKISource.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltPKISource.h"

namespace halyard {
namespace {

namespace net = testnet;

// The header stops at MSH-12, so the message names no character set of its own. Its control id
// CTL42 is the one that the MSA segment of kHttpAck acknowledges.
const std::string kHttpMessage = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|CTL42|P|2.3.1\r";
const std::string kHttpAck = "MSH|^~\\&|Dest|Lab\rMSA|AA|CTL42\r";

// Adds no signature: callers put the SIGNED[...] prefix into the body themselves. An empty
// contentEncoding leaves the header out altogether, so the "" rows of the tables below exercise a
// reply without Content-Encoding, not one with a blank value.
net::THttpReply Signed(const std::string& body, const std::string& contentEncoding = "") {
  net::THttpReply reply = net::THttpReply::Text(200, "OK", body, "application/hl7");
  if (!contentEncoding.empty()) reply.Headers.push_back({"Content-Encoding", contentEncoding});
  return reply;
}

class HTTPConnectionsTest : public RoutingTest {
 protected:
  // ServerKeyName plays two parts: it is the key a message is sealed for and the signer the reply
  // must show. An empty path makes the connection post to /hl7/, while "/qd/" makes it /qd/hl7/,
  // so the route given to the fake has to match.
  static TTCPConnectionArgs Args(int port, const std::string& path = "") {
    TTCPConnectionArgs args;
    args.IPAddress = "127.0.0.1";
    args.Port = port;
    args.Path = path;
    args.EncryptionType = "PKI";
    args.ServerKeyName = "Dest Key";
    args.UnicodeAware = true;
    return args;
  }
  // The proxy's answer to a call it unsealed: the destination's signed reply `row` in the one
  // row, acknowledging the call.
  static net::THttpReply ProxyAnswer(const net::THttpRequest& request, const std::string& row) {
    // Cutting after the first ']' drops only the outer "SEALED[Proxy Key|Default]" envelope. The
    // destination's envelope sits deeper in the call and keeps its own bracket.
    const std::string reply = AnswerAsServer(
        request.Body.substr(request.Body.find(']') + 1),
        "MSH|^~\\&|SRV|FAC||C|20240601||SPR|R1|P|2.3.1\rMSA|AA\rQAK||OK\rRDF|1|VALUE^ST\r"
        "RDT|" +
            row + "\r");
    // Two layers result: the proxy signs the whole answer, and the row inside carries what the
    // destination signed. The row is inserted as it stands, so a caller must escape any HL7
    // separators in it.
    return Signed("SIGNED[Proxy Key]" + reply);
  }
  // The proxied route to the destination "Dest Key" through the proxy server listening at
  // `port`, configured as "Proxy".
  TRef<TProxyHTTPConnection> ProxiedRoute(int port) {
    // The connection is given just the name "Proxy", so these settings have to be stored before it
    // is made; the fake's port reaches it in no other way.
    for (const auto& [key, value] :
         std::map<std::string, std::string>{{"CLASSNAME", "THTTPServer"},
                                            {"HOSTNAME", "127.0.0.1"},
                                            {"PORT", std::to_string(port)},
                                            {"ENCRYPTION", "etPKI"},
                                            {"KEY", "Proxy Key"}})
      FShared->Set("SERVERS\\Proxy", key, value);
    // The destination URL is only data within the call to the proxy. The fake proxy answers for
    // the destination itself, so nothing has to listen there.
    return MakeRef<TProxyHTTPConnection>("Proxy", "http://10.1.1.1:80/hl7/", "Dest Key", "PKI",
                                         false, false, std::nullopt);
  }
};

TEST_F(HTTPConnectionsTest, HTTPPostsTheEncipheredMessageAndDeciphersTheSignedReply) {
  net::TFakeHttpServer fake;
  fake.On("POST", "/qd/hl7/", {Signed("SIGNED[Dest Key]" + kHttpAck)});
  TRef<THTTPConnection> connection = MakeRef<THTTPConnection>(Args(fake.Port(), "/qd/"));
  EXPECT_EQ(connection->URL(), "http://127.0.0.1:" + std::to_string(fake.Port()) + "/qd/hl7/");
  // Tried before the real post, while the request list is still empty, so that the next check can
  // show that nothing went out.
  EXPECT_EQ(connection->SendHL7Message(""), "") << "an empty message";
  EXPECT_TRUE(fake.Requests().empty()) << "is never sent";
  EXPECT_EQ(connection->SendHL7Message(kHttpMessage), kHttpAck);
  const std::vector<net::THttpRequest> requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The script envelope leaves the plain text readable behind its prefix, which lets the test
  // compare both the key used and the exact message.
  EXPECT_EQ(requests[0].Body, "SEALED[Dest Key|Default]" + kHttpMessage);
  EXPECT_EQ(requests[0].Header("Content-Encoding").value_or(""), "script-encoding");
  EXPECT_EQ(requests[0].Header("Accept-Encoding").value_or(""), "script-accept");
  EXPECT_EQ(requests[0].Header("Accept-Charset").value_or(""), "UTF-8");
  EXPECT_TRUE(requests[0].Header("Authorization").has_value());
}

TEST_F(HTTPConnectionsTest, TheReplysContentEncodingDecidesWhetherItIsDeciphered) {
  struct Case {
    const char* Encoding;
    const char* Body;
    bool Https;
    const char* Result;  // null: raises
  };
  // The same plain HL7 body labelled "application/hl7" is refused over HTTP and returned unchanged
  // over HTTPS: there the label alone lets a reply through without a signature. An unknown label
  // such as "x-other" is refused even over TLS and with a signed body.
  const Case cases[] = {
      {"", "SIGNED[Dest Key]MSH|^~\\&|D\rMSA|AA|1\r", false, "MSH|^~\\&|D\rMSA|AA|1\r"},
      {"base64-pki-encrypted", "SIGNED[Dest Key]MSH|^~\\&|D\rMSA|AA|1\r", false, "MSH|^~\\&|D\rMSA|AA|1\r"},
      {"pgp-encrypted", "SIGNED[Dest Key]MSH|^~\\&|D\rMSA|AA|1\r", false, "MSH|^~\\&|D\rMSA|AA|1\r"},
      {"", "MSH|^~\\&|D\rMSA|AA|1\r", false, nullptr},                      // plain text cannot be deciphered
      {"application/hl7", "MSH|^~\\&|D\rMSA|AA|1\r", false, nullptr},       // not over plain HTTP
      {"application/hl7", "MSH|^~\\&|D\rMSA|AA|1\r", true, "MSH|^~\\&|D\rMSA|AA|1\r"},   // plain HL7 over TLS
      {"x-other", "SIGNED[Dest Key]MSH|^~\\&|D\rMSA|AA|1\r", true, nullptr},
  };
  const net::TTestPKI& pki = net::TTestPKI::Shared();
  auto source = MakeRef<TFakePKISource>();
  source->Add(pki.Root(), false, true);
  source->Add(pki.Intermediate(), false, true);
  // The lambda captures the source by value and so holds a reference of its own, independent of
  // the local variable. The accessor is set before the loop because the HTTPS rows connect inside
  // it.
  SetPKICertificateSourceAccessor([source] { return TRef<IPKICertificateSource>(source); });
  net::TTlsOptions tls;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Encoding) + (c.Https ? " https" : " http"));
    // A new server for each row keeps the request counts apart, so the check for exactly one
    // request below holds row by row.
    net::TFakeHttpServer fake(net::TFamily::IPv4, c.Https ? &tls : nullptr);
    fake.On("POST", "/hl7/", {Signed(c.Body, c.Encoding)});
    // The cast gives both arms of the conditional the same type, and the rest of the loop can
    // treat the two connections alike.
    TRef<THTTPConnection> connection =
        c.Https ? TRef<THTTPConnection>(MakeRef<THTTPSConnection>(Args(fake.Port())))
                : MakeRef<THTTPConnection>(Args(fake.Port()));
    if (c.Result) {
      EXPECT_EQ(connection->SendHL7Message(kHttpMessage), c.Result);
    } else {
      EXPECT_THROW(connection->SendHL7Message(kHttpMessage), Exception);
    }
    if (c.Https) {
      // This also holds for the HTTPS row that raises: the message had been posted over TLS, and
      // the failure came from the reply.
      ASSERT_EQ(fake.Requests().size(), 1u);
      EXPECT_TRUE(fake.Requests()[0].Tls);
    }
  }
  net::TFakeHttpServer fake;
  fake.On("POST", "/hl7/", {Signed("SIGNED[Dest Key]x", "x-other")});
  const std::string url = "http://127.0.0.1:" + std::to_string(fake.Port()) + "/hl7/";
  ExpectRaises<EQDException>([&] { MakeRef<THTTPConnection>(Args(fake.Port()))->SendHL7Message(kHttpMessage); },
                             "Unable HTTP handle reponse from: " + url);
}

TEST_F(HTTPConnectionsTest, AServerErrorIsRaisedBeforeTheStatusError) {
  net::TFakeHttpServer fake;
  fake.On("POST", "/hl7/", {net::THttpReply::ErrorMemento("EHL7FailedMethod", "far failure")});
  try {
    MakeRef<THTTPConnection>(Args(fake.Port()))->SendHL7Message(kHttpMessage);
    ADD_FAILURE() << "nothing raised";
  } catch (const EHL7FailedMethod& e) {
    EXPECT_NE(e.Message().find("far failure"), std::string::npos) << e.Message();
  }
  // A plain error status with an undecipherable body: the decipher failure wins too.
  fake.On("POST", "/hl7/", {net::THttpReply::Text(503, "Busy", "busy")});
  ExpectRaises<EHL7EncryptionError>(
      [&] { MakeRef<THTTPConnection>(Args(fake.Port()))->SendHL7Message(kHttpMessage); },
      "Message is unsigned and signature is required");
  // A signed error body: the status error is raised after all.
  fake.On("POST", "/hl7/", {net::THttpReply::Text(503, "Busy", "SIGNED[Dest Key]" + kHttpAck)});
  // The body deciphers to a valid acknowledgement from the expected signer, yet it is not
  // returned: with status 503 the caller gets the protocol exception instead.
  EXPECT_THROW(MakeRef<THTTPConnection>(Args(fake.Port()))->SendHL7Message(kHttpMessage),
               EwltHTTPProtocolException);
}

TEST_F(HTTPConnectionsTest, ChannelsAndMementos) {
  struct Charset {
    const char* ContentType;
    std::optional<TTextEncoding> Encoding;
  };
  // UTF-8 and a missing charset both give nullopt, so a caller cannot tell them apart. The last
  // row shows that the parameter name and value match in either case and that a trailing space is
  // dropped.
  const Charset charsets[] = {
      {"application/hl7", std::nullopt},
      {"application/hl7; charset=utf-8", std::nullopt},
      {"text/plain;charset=UTF8", std::nullopt},
      {"text/plain; charset=windows-1252", teWindows1252},
      {"text/plain; charset=ascii", teASCII},
      {"text/plain; charset=iso-8859-1", teLatin1},
      {"text/plain; CharSet=ISO-8859-1 ", teLatin1},
  };
  for (const Charset& c : charsets) EXPECT_EQ(ResponseEncoding(c.ContentType), c.Encoding) << c.ContentType;
  // The message quotes the charset in upper case although the header had it in lower case, so the
  // name is normalised before the lookup. An unknown charset raises instead of falling back to a
  // default.
  ExpectRaises<EQDException>([] { ResponseEncoding("text/plain; charset=iso-8859-15"); },
                             "Unknown response content type charset \"ISO-8859-15\"");

  // A memento needs MESSAGE first and CLASSNAME after it, both with a value. Swapping the lines or
  // leaving either value blank makes the text an ordinary reply.
  const std::pair<const char*, bool> mementos[] = {
      {"MESSAGE=x\r\nCLASSNAME=EHL7Exception\r\n", true},
      {"MESSAGE=\r\nCLASSNAME=EHL7Exception\r\n", false},
      {"MESSAGE=x\r\nCLASSNAME=\r\n", false},
      {"CLASSNAME=EHL7Exception\r\nMESSAGE=x\r\n", false},
      {"MSA|AA", false},
  };
  for (const auto& [text, memento] : mementos) EXPECT_EQ(IsExceptionMemento(text), memento) << text;

  // The limit is 5 * 1024 * 1024 = 5242880 and is inclusive: at that size the configured 180 comes
  // back, and one more gives 106. A small body keeps a longer configured value such as 400.
  EXPECT_EQ(RoutingPostTimeout(5242880, 180), 180);
  EXPECT_EQ(RoutingPostTimeout(5242881, 180), 106);
  EXPECT_EQ(RoutingPostTimeout(0, 400), 400);
}

TEST_F(HTTPConnectionsTest, AdministrationRequestsAndTheLivenessProbe) {
  net::TFakeHttpServer fake;
  fake.On("POST", "/hl7/admin", {net::THttpReply::Text(200, "OK", "OK", "text/plain; charset=utf-8")});
  TTCPConnectionArgs args = Args(fake.Port());
  // Starts as false so that a later true can only come from the probe.
  args.UnicodeAware = false;
  TRef<THTTPConnection> connection = MakeRef<THTTPConnection>(args);
  ExpectRaises<EHL7ParameterError>([&] { connection->SendAdminMessage("", "x"); },
                                   "Blank Query Request");
  EXPECT_EQ(connection->SendAdminMessage("METHOD=STATUS", ""), "OK");
  EXPECT_TRUE(connection->ServerAlive());
  EXPECT_FALSE(connection->UnicodeAware()) << "detection is off";
  // Both probes receive the same utf-8 reply; this switch is all that differs, so it decides
  // whether the probe may change UnicodeAware.
  connection->SetDetectUnicodeAware(true);
  EXPECT_TRUE(connection->ServerAlive());
  EXPECT_TRUE(connection->UnicodeAware()) << "the probe's charset says utf-8";
  const std::vector<net::THttpRequest> requests = fake.Requests();
  // The probes may add requests of their own, hence the lower bound. The first entry being
  // METHOD=STATUS also shows that the blank query was refused before anything was sent.
  ASSERT_GE(requests.size(), 1u);
  EXPECT_EQ(requests[0].Target, "/hl7/admin?METHOD=STATUS");
  // SendAdminMessage was given an empty body, and this fixed text was posted in its place.
  EXPECT_EQ(requests[0].Body, "Quandrel");

  fake.On("POST", "/hl7/admin", {net::THttpReply::ErrorMemento("EHL7FailedMethod", "no admin")});
  // The same server error surfaces in two ways: SendAdminMessage raises it as the exception class
  // named in the memento, while ServerAlive swallows it and answers false.
  EXPECT_THROW(connection->SendAdminMessage("METHOD=STATUS", "body"), EHL7FailedMethod);
  EXPECT_FALSE(connection->ServerAlive());

  fake.On("GET", "/rest/a/b", {net::THttpReply::Text(200, "OK", "{}", "application/json")});
  std::string contentType;
  // The trailing slash is dropped, so "a/b/" reaches the route /rest/a/b. The content type comes
  // back through the second argument.
  EXPECT_EQ(connection->RESTMethod("a/b/", contentType, false), "{}");
  EXPECT_EQ(contentType, "application/json");
}

TEST_F(HTTPConnectionsTest, AReplySignedByAnotherCorrespondentIsRefused) {
  net::TFakeHttpServer fake;
  fake.On("POST", "/hl7/", {Signed("SIGNED[Other Lab]" + kHttpAck)});
  // The reply deciphers without trouble; it is the signer's name, compared with ServerKeyName,
  // that fails. Hence a communication error and not the encryption error of an unsigned reply.
  ExpectRaises<EHL7CommunicationError>(
      [&] { MakeRef<THTTPConnection>(Args(fake.Port()))->SendHL7Message(kHttpMessage); },
      "Reply signed by Other Lab, expected Dest Key");
}

TEST_F(HTTPConnectionsTest, TheProxiedRouteGoesThroughTheProxyServersSPRCall) {
  net::TFakeHttpServer proxy;
  std::mutex lock;
  std::string seen;
  proxy.OnRequest("POST", "/hl7/", [&](const net::THttpRequest& request) {
    {
      std::lock_guard<std::mutex> guard(lock);
      seen = request.Body;
    }
    return ProxyAnswer(request, "SIGNED[Dest Key]MSA\\F\\AA\\F\\1");
  });
  TRef<TProxyHTTPConnection> connection = ProxiedRoute(proxy.Port());
  EXPECT_EQ(connection->HTTPServer().Port, proxy.Port());
  EXPECT_EQ(connection->DestinationKeyName(), "Dest Key");
  EXPECT_EQ(connection->SendHL7Message(kHttpMessage), "MSA|AA|1");
  {
    // The block releases the lock before the next send. The handler takes the same mutex for each
    // request, so holding it across SendHL7Message would block the answer that the call waits for.
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(seen.rfind("SEALED[Proxy Key|Default]MSH", 0), 0u) << seen;
    EXPECT_NE(seen.find("SPR|HTTP_PROXY||ROUTE_BY_PARAMS|^http://10.1.1.1:80/hl7/~^SEALED[Dest Key"),
              std::string::npos)
        << seen;
  }
  // The destination's message goes in Windows-1252, and its MSH-18 says so.
  connection->SendHL7Message(
      "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|CTL42|P|2.3.1||||||UNICODE UTF-8\r"
      "NTE|1||Caf\xC3\xA9\r");
  std::lock_guard<std::mutex> guard(lock);
  // Both searches below start at the inner envelope, so a character set named in the proxy call's
  // own header cannot affect them.
  const std::size_t payload = seen.find("SEALED[Dest Key");
  ASSERT_NE(payload, std::string::npos) << seen;
  EXPECT_NE(seen.find("Windows-1252", payload), std::string::npos) << seen;
  EXPECT_EQ(seen.find("UNICODE UTF-8", payload), std::string::npos) << seen;
}

// The script engine with an armour as real engines have: "ARMOURED[signer]" and the hex of the
// plain bytes, which the text form reads as Windows-1252 as the PKI engine does.
class TArmouredScriptEngine : public TScriptEngine {
 public:
  std::string DecryptString(const std::string& input, std::string& signer, std::string& key,
                            bool requireSignature) override {
    // Decoding here spoils a UTF-8 reply: the bytes C3 AB, one letter in UTF-8, become two
    // Windows-1252 characters. The tests can therefore tell whether a reply was taken as text or
    // as raw bytes.
    return DecodeText(DecryptToRawByteString(input, signer, key, requireSignature), teWindows1252);
  }
  std::string DecryptToRawByteString(const std::string& input, std::string& signer,
                                     std::string& key, bool requireSignature) override {
    const std::string head = "ARMOURED[";
    // Input without the armour, such as the proxy's own SIGNED[...] layer, goes to the base
    // engine, so one engine serves both layers of an answer.
    if (input.rfind(head, 0) != 0)
      return TScriptEngine::DecryptToRawByteString(input, signer, key, requireSignature);
    const std::size_t close = input.find(']');
    // For "ARMOURED[Dest Key]5A6F" the head is 9 long and the bracket is at 17, which leaves the 8
    // characters of "Dest Key". The digits after it give the bytes of "Zo".
    signer = input.substr(head.size(), close - head.size());
    std::string bytes;
    for (std::size_t at = close + 1; at + 1 < input.size(); at += 2)
      bytes += static_cast<char>(std::stoi(input.substr(at, 2), nullptr, 16));
    return bytes;
  }
};

std::string Armoured(const std::string& signer, const std::string& bytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string text = "ARMOURED[" + signer + "]";
  // The unsigned type matters: as a negative char, 0xEB would shift to a negative index into
  // kDigits. As unsigned it gives 14 and 11, written "EB".
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// The destination's reply comes back deciphered and read by its own MSH-18, as an MLLP reply is:
// UTF-8 and 8859/1 as named, Windows-1252 otherwise.
TEST_F(HTTPConnectionsTest, TheProxiedRoutesReplyIsReadByItsOwnMSH18) {
  ShutdownEncryptionManager();
  StartEncryptionManager();
  GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                         EncryptionEngineClass<TArmouredScriptEngine>());
  // The version is MSH-12, and the six bars after it lead to MSH-18, so whatever a case appends
  // directly is its character set.
  const std::string head = "MSH|^~\\&|Dest|Lab|||20240102||ACK|R1|P|2.3.1||||||";
  const std::string name = "Zo\xC3\xAB Ana\xC3\xAFs Ng-Brennan-\xC3\x98stergaard";
  // Bytes is what the destination sends and Text the UTF-8 expected back. In the last case 0x80 is
  // the euro sign in Windows-1252 but a control character in 8859/1, so it proves which of the two
  // is the default.
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Text;
  } cases[] = {
      {"UTF-8", head + "UNICODE UTF-8\rMSA|AA|CTL42|" + name + "\r",
       head + "UNICODE UTF-8\rMSA|AA|CTL42|" + name + "\r"},
      {"8859/1", head + "8859/1\rMSA|AA|CTL42|Zo\xEB Ana\xEFs\r",
       head + "8859/1\rMSA|AA|CTL42|Zo\xC3\xAB Ana\xC3\xAFs\r"},
      {"none", head + "\rMSA|AA|CTL42|Zo\xEB \x80\r",
       head + "\rMSA|AA|CTL42|Zo\xC3\xAB \xE2\x82\xAC\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    net::TFakeHttpServer proxy;
    proxy.OnRequest("POST", "/hl7/", [&](const net::THttpRequest& request) {
      // The armour turns the reply into hex digits, so its bars and carriage returns cannot break
      // the RDT row and need no escaping.
      return ProxyAnswer(request, Armoured("Dest Key", c.Bytes));
    });
    EXPECT_EQ(ProxiedRoute(proxy.Port())->SendHL7Message(kHttpMessage), c.Text);
  }
}

// One message posted on a thread of its own: whether the post failed and how long it took.
struct TTimedPost {
  // The thread starts within the constructor. It copies args, but keeps using this object and
  // posterId, so both must outlive it.
  explicit TTimedPost(const TTCPConnectionArgs& args,
                      std::atomic<std::thread::id>* posterId = nullptr)
      : Poster([this, args, posterId] {
          // Stored before the connection exists, so a hook running on this thread during the post
          // already finds the right id.
          if (posterId) *posterId = std::this_thread::get_id();
          const auto start = std::chrono::steady_clock::now();
          try {
            MakeRef<THTTPConnection>(args)->SendHL7Message(kHttpMessage);
          } catch (const Exception&) {
            Failed = true;
          }
          Took = std::chrono::steady_clock::now() - start;
        }) {}
  // Must run before the object is destroyed, since destroying a joinable std::thread ends the
  // program. Took is not atomic and may be read only after this call.
  void Join() { Poster.join(); }

  std::atomic<bool> Failed{false};
  std::chrono::steady_clock::duration Took{};
  // Declared last on purpose: members are initialised in order of declaration, and the thread
  // writes Failed and Took as soon as it runs.
  std::thread Poster;
};

TEST_F(HTTPConnectionsTest, ShutdownCutsAPostToASilentServer) {
  net::TFakeHttpServer fake;
  net::THttpReply silent = Signed("SIGNED[Dest Key]late");
  // The delay of 4000 ms lies above the 3000 ms checked at the end, so a post that waited for the
  // reply cannot pass as one that was cut.
  silent.HeadDelayMs = 4000;
  fake.On("POST", "/hl7/", {silent});
  TTimedPost post(Args(fake.Port()));
  // Shutting down only once the request has arrived ensures that there is a post under way to cut.
  ASSERT_TRUE(fake.WaitForRequests(1, std::chrono::seconds(3)));
  ShutdownConnectionMonitors();
  post.Join();
  EXPECT_TRUE(post.Failed.load());
  EXPECT_LT(post.Took, std::chrono::milliseconds(3000)) << "cut, not waited out";
}

TEST_F(HTTPConnectionsTest, AMonitorIsNotClearedBetweenItsHandOutAndItsGuard) {
  net::TFakeHttpServer fake;
  net::THttpReply silent = Signed("SIGNED[Dest Key]late");
  silent.HeadDelayMs = 4000;
  fake.On("POST", "/hl7/", {silent});
  // Right after the poster gets its monitor, seven other threads ask for theirs: the seventh
  // clears every idle monitor from the map.
  std::atomic<std::thread::id> posterId{};
  SetConnectionMonitorHandOutHook([&] {
    // The seven helper threads are handed monitors too and may run this hook themselves; the check
    // keeps them from starting further threads. A default id matches no running thread, so nothing
    // happens before the poster has stored its own.
    if (std::this_thread::get_id() != posterId.load()) return;
    for (int asking = 0; asking < 7; ++asking)
      std::thread([] { ThreadConnectionMonitor(); }).join();
  });
  TTimedPost post(Args(fake.Port()), &posterId);
  // The result is kept and asserted only after the join and the removal of the hook, because a
  // failing ASSERT leaves the test at once.
  const bool posted = fake.WaitForRequests(1, std::chrono::seconds(3));
  ShutdownConnectionMonitors();
  post.Join();
  // The hook refers to the local posterId, so it has to be removed before the test returns, and
  // after the join so that the poster is no longer using it.
  SetConnectionMonitorHandOutHook(nullptr);
  ASSERT_TRUE(posted);
  EXPECT_TRUE(post.Failed.load());
  EXPECT_LT(post.Took, std::chrono::milliseconds(3000))
      << "the guarding monitor was still in the map";
}

}  // namespace
}  // namespace halyard
