// The administration requests against the fake messaging server: what each one sends, how the
// replies (plain, with a charset, error mementos) come back, what failures become, the wire form
// of query values, and the aliveness test of an MLLP server.
#include "connection/HL7HTTPAdmin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "HttpComsFixture.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

namespace net = testnet;
using namespace std::chrono_literals;

// The encoder works on UTF-16 units, not on UTF-8 bytes. Letters, digits, hyphen, dot and
// underscore stay as they are. Any other unit in the table becomes a percent sign and its hex
// digits, at least two and never padded to four: a tab gives %09, the two bytes C3 A9 give the
// single unit %E9, and U+0370 gives %370.
TEST(AdminWireForms, URLEncodeTable) {
  struct Case {
    const char* Value;
    const char* Encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._", "AZaz09-._"},
      {"Dr Jane Citizen", "Dr%20Jane%20Citizen"},
      {"~+&=/?%", "%7E%2B%26%3D%2F%3F%25"},
      {"\xC3\xA9", "%E9"},                   // e acute: one unit below 0x100
      {"\xE2\x82\xAC", "%20AC"},             // euro sign: four digits
      {"\xCD\xB0", "%370"},                  // U+0370: three digits
      {"\xF0\x9F\x98\x80", "%D83D%DE00"},    // outside the BMP: each surrogate
      {"\t\n", "%09%0A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(URLEncode(c.Value), c.Encoded);
  }
}

TEST(AdminWireForms, ContentTypeCharsetTable) {
  struct Case {
    const char* ContentType;
    const char* Charset;
  };
  // The parameter's name is matched in any letter case, while its value keeps its case and loses
  // only the blanks around it, so " utf-8 " becomes "utf-8". A parameter without an equals sign
  // counts as absent and gives an empty result.
  const Case cases[] = {
      {"text/plain; charset=UTF-8", "UTF-8"},
      {"text/plain;charset= utf-8 ", "utf-8"},
      {"text/plain; format=flowed; CharSet=latin1", "latin1"},
      {"text/plain", ""},
      {"charset=utf-8", ""},  // the media type is never a parameter
      {"", ""},
      {"text/plain; charset", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ContentType);
    EXPECT_EQ(ContentTypeCharset(c.ContentType), c.Charset);
  }
}

// One fake server on the loopback address serves all tests. A single route is enough, because the
// client adds /hl7/admin to the base path for each request and the query alone tells the methods
// apart.
class AdminRequests : public HttpComsTest {
 protected:
  int Port() const { return Server.Port(); }
  // Each call gets a plain, non-TLS transport of its own, so no request properties carry over from
  // one case to the next.
  TRef<IHttpComs> Http() { return CreateHttpComsOfType("INDY", false); }
  // A later call replaces the reply set before, which lets a table change the answer for each row.
  void Reply(net::THttpReply reply) { Server.On("POST", "/base/hl7/admin", {std::move(reply)}); }
  // At least one request must have arrived, since back() on an empty list is undefined. The result
  // is a copy and stays valid when more requests follow.
  net::THttpRequest LastRequest() const { return Server.Requests().back(); }

  net::TFakeHttpServer Server;
};

// What goes out: the query, the body and the charset asked for.
TEST_F(AdminRequests, RequestTable) {
  // The same reply serves every row, because this table checks only what is sent; what the calls
  // return is ignored.
  Reply(net::THttpReply::Text(200, "OK", "OK"));
  std::string text;
  bool unicode = false;
  struct Case {
    const char* Name;
    std::function<void()> Call;
    const char* Query;
    const char* Body;
    // True for the two calls that report through a flag whether the reply is Unicode; the others
    // do not send an Accept-Charset header.
    bool AcceptsUtf8;
  };
  // Watch the bodies: a generic call without data sends DUMMY, the fixed queries send ALL, and the
  // registration sends an empty body. An unknown TLS instance is sent as "Unknown" and is not
  // refused. In the registration query the phone number comes before the client name, the reverse
  // of the argument order, and values are escaped.
  const Case cases[] = {
      {"generic, no data",
       [&] { THL7HTTPAdminClient::GenericAdminMethod("127.0.0.1", Port(), "/base", "METHOD=X",
                                                     "", Http()); },
       "METHOD=X", "DUMMY", false},
      {"generic with data",
       [&] { AdminGenericMethod("127.0.0.1", Port(), "/base", "METHOD=Y", "a=1", Http()); },
       "METHOD=Y", "a=1", false},
      {"alive", [&] { AdminServerAlive("S", "127.0.0.1", Port(), "/base", Http(), unicode); },
       "METHOD=ALIVE", "ALL", true},
      {"database alive",
       [&] { THL7HTTPAdminClient::HTTPServerDBAlive("S", "127.0.0.1", Port(), "/base", text,
                                                    Http()); },
       "METHOD=DBALIVE", "ALL", false},
      {"TLS host name QDS",
       [&] { THL7HTTPAdminClient::TLS_Hostname("127.0.0.1", Port(), "/base", Http(),
                                               TTLSServerInstance::tsiQDS); },
       "METHOD=TLS_HOSTNAME&PORT_INSTANCE=QDS", "ALL", false},
      {"TLS host name unknown",
       [&] { THL7HTTPAdminClient::TLS_Hostname("127.0.0.1", Port(), "/base", Http(),
                                               TTLSServerInstance::tsiUnknown); },
       "METHOD=TLS_HOSTNAME&PORT_INSTANCE=Unknown", "ALL", false},
      {"directory message",
       [&] { THL7HTTPAdminClient::RetrieveHTTPServerZDLMessage("127.0.0.1", Port(), "/base",
                                                               Http(), unicode, 5); },
       "METHOD=SERVER_ZDL_MESSAGE", "ALL", true},
      {"PKI key name",
       [&] { THL7HTTPAdminClient::RetrieveHTTPServerPKIKeyname("127.0.0.1", Port(), "/base",
                                                               text, Http()); },
       "METHOD=SERVER_PKI_KEY_NAME", "ALL", false},
      {"upload",
       [&] { AdminUploadClientKey("127.0.0.1", Port(), "/base", "METHOD=UPLOAD", "KEY TEXT",
                                  Http()); },
       "METHOD=UPLOAD", "KEY TEXT", false},
      {"register",
       [&] { THL7HTTPAdminClient::RegisterPKIKey("127.0.0.1", Port(), "/base", "key_1.a",
                                                 "Dr J~Citizen", "02 9999", Http()); },
       "METHOD=REGISTER_PKI_KEY&KeyName=key_1.a&PhoneNumber=02%209999&Clientname=Dr%20J%7ECitizen",
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Call();
    const net::THttpRequest r = LastRequest();
    EXPECT_EQ(r.Method, "POST");
    // The whole target is compared as one string, so the order of the query parameters is part of
    // what is checked.
    EXPECT_EQ(r.Target, std::string("/base/hl7/admin?") + c.Query);
    EXPECT_EQ(r.Body, c.Body);
    // Only the presence of the header is tested, not its value.
    EXPECT_EQ(r.Header("Accept-Charset").has_value(), c.AcceptsUtf8);
  }
}

TEST_F(AdminRequests, AliveTable) {
  struct Case {
    const char* Body;
    const char* ContentType;
    bool Alive;
    bool Unicode;
  };
  // The two results are independent. A server is alive only if the body is exactly "OK", so "ok"
  // and "OK" with a line break both fail, while the Unicode flag follows the charset alone and is
  // set even for the "ok" row.
  const Case cases[] = {
      {"OK", "text/plain; charset=UTF-8", true, true},
      {"OK", "text/plain; charset=utf-8", true, true},
      {"OK", "text/plain", true, false},
      {"ok", "text/plain; charset=utf-8", false, true},
      {"OK\r\n", "text/plain", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Body) + " / " + c.ContentType);
    Reply(net::THttpReply::Text(200, "OK", c.Body, c.ContentType));
    // The flag starts as the opposite of the expected value, so a call that never wrote it would
    // fail the row.
    bool unicode = !c.Unicode;
    EXPECT_EQ(AdminServerAlive("S", "127.0.0.1", Port(), "/base", Http(), unicode), c.Alive);
    EXPECT_EQ(unicode, c.Unicode);
  }
  // One line is logged for each of the five rows, whether the server counted as alive or not.
  EXPECT_EQ(Log->CallsWith(llInfo, "S-127.0.0.1-" + std::to_string(Port()) + "/base (Is alive?)")
                .size(),
            5u);
}

TEST_F(AdminRequests, RefusedConnectionIsNotAlive) {
  const int closed = ClosedPort();
  bool unicode = true;
  EXPECT_FALSE(AdminServerAlive("S", "127.0.0.1", closed, "", Http(), unicode));
  EXPECT_TRUE(unicode) << "left as it was";
  // A refused connection leaves two traces: the usual question with the answer False, and one
  // error entry naming the method.
  auto lines = Log->CallsWith(llInfo, "(Is alive?)");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Value, "False");
  EXPECT_EQ(Log->CallsWith(llError, "THL7HTTPAdminClient.HTTPServerAlive").size(), 1u);
  // The aliveness test turns a refused connection into false, but a retrieval raises. The old
  // value has to be cleared all the same, so that the caller is not left with a key that did not
  // come from this server.
  std::string key = "old";
  ExpectRaisesPrefix<EHL7ServerNotAccessible>(
      [&] { THL7HTTPAdminClient::RetrieveHTTPServerKeyname("127.0.0.1", closed, "", key,
                                                           Http()); },
      kErrorContactingServer);
  EXPECT_EQ(key, "");
}

// Error replies: the media type decides, whatever the parameters; the memento's text reaches the
// caller inside EHL7ServerNotAccessible.
TEST_F(AdminRequests, ErrorMementoReplies) {
  // The charset parameter is there on purpose: the reply must be recognised as an error by
  // "application/error" alone, not by comparing the whole header.
  Server.On("POST", "/base/hl7/admin",
            {net::THttpReply::Text(500, "Error",
                                   "CLASSNAME=EHL7Exception\r\nMESSAGE=key store locked\r\n",
                                   "application/error; charset=utf-8")});
  // Checks a call that must fail: the message has to begin with the heading and contain the
  // server's own text somewhere. An exception of another type is not caught here and fails the
  // test.
  auto expectServerError = [](const std::function<void()>& call, const std::string& heading,
                              const std::string& part) {
    try {
      call();
      ADD_FAILURE() << "nothing raised";
    } catch (const EHL7ServerNotAccessible& e) {
      // Searching backwards from position 0 can match only at the very start, so a result of 0
      // means that the message begins with the heading.
      EXPECT_EQ(e.Message().rfind(heading, 0), 0u) << e.Message();
      EXPECT_NE(e.Message().find(part), std::string::npos) << e.Message();
    }
  };
  expectServerError(
      [&] { AdminGenericMethod("127.0.0.1", Port(), "/base", "METHOD=Z", "", Http()); },
      kErrorContactingServer, "key store locked");

  // This retrieval stores the body before it recognises the error, so the variable ends up holding
  // the memento. The key name retrieval below leaves its variable empty instead.
  std::string key = "old";
  expectServerError(
      [&] { THL7HTTPAdminClient::RetrieveHTTPServerGNUPGKey("127.0.0.1", Port(), "/base", key,
                                                            Http()); },
      kErrorContactingServer, "key store locked");
  EXPECT_NE(key.find("MESSAGE=key store locked"), std::string::npos) << "the body was kept";

  std::string name = "old";
  expectServerError(
      [&] { THL7HTTPAdminClient::RetrieveHTTPServerGNUPGKeyname("127.0.0.1", Port(), "/base",
                                                                name, Http()); },
      kErrorContactingServer, "key store locked");
  EXPECT_EQ(name, "");
  // The PKI variant has a heading of its own, so the two kinds of failure can be told apart by the
  // start of the message.
  expectServerError(
      [&] { THL7HTTPAdminClient::RetrieveHTTPServerPKIKeyname("127.0.0.1", Port(), "/base", name,
                                                              Http()); },
      kErrorContactingPKIServer, "key store locked");

  // The database check does not raise on an error reply: it returns false and hands the body back
  // through the message parameter.
  std::string message;
  EXPECT_FALSE(THL7HTTPAdminClient::HTTPServerDBAlive("S", "127.0.0.1", Port(), "/base", message,
                                                      Http()));
  EXPECT_NE(message.find("MESSAGE=key store locked"), std::string::npos);

  // Only the type is checked here. EHL7Exception is also the class named in the memento.
  EXPECT_THROW(THL7HTTPAdminClient::TLS_Hostname("127.0.0.1", Port(), "/base", Http(),
                                                 TTLSServerInstance::tsiQDC),
               EHL7Exception);

  // A body that is no memento at all is the message.
  Reply(net::THttpReply::Text(500, "Error", "the server fell over", "application/error"));
  expectServerError(
      [&] { AdminGenericMethod("127.0.0.1", Port(), "/base", "METHOD=Z", "", Http()); },
      kErrorContactingServer, "the server fell over");
}

TEST_F(AdminRequests, PlainRepliesAndTheTlsHostName) {
  Reply(net::THttpReply::Text(200, "OK", "tls.example.test", "text/plain"));
  EXPECT_EQ(THL7HTTPAdminClient::TLS_Hostname("127.0.0.1", Port(), "/base", Http(),
                                              TTLSServerInstance::tsiQDL),
            "tls.example.test");
  EXPECT_EQ(Log->CallsWith(llInfo, "METHOD=TLS_HOSTNAME&PORT_INSTANCE=QDL").size(), 1u);
  std::string key;
  // The server still gives the same fixed reply, so the key comes back as the host name text. This
  // shows that a plain body is passed on without being interpreted.
  THL7HTTPAdminClient::RetrieveHTTPServerKey("127.0.0.1", Port(), "/base", key, Http());
  EXPECT_EQ(key, "tls.example.test");
  // An empty host and a negative port are broken preconditions. They raise an assertion failure,
  // not EHL7ServerNotAccessible, so callers do not mistake them for a server that is down.
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { AdminGenericMethod("", Port(), "/base", "METHOD=Z", "", Http()); },
      "Assertion failure");
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { AdminGenericMethod("127.0.0.1", -1, "/base", "METHOD=Z", "", Http()); },
      "Assertion failure");
}

TEST_F(AdminRequests, MllpServerAliveness) {
  // The peer is the fake HTTP server, which speaks no MLLP. The check therefore cannot depend on a
  // reply in that protocol.
  EXPECT_TRUE(LLPServerAlive("127.0.0.1", Port())) << "anything that accepts a connection";
  const int closed = ClosedPort();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LLPServerAlive("127.0.0.1", closed));
  // A refused port has to be reported promptly. The bound catches a check that would sit out a
  // long time-out before giving up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace halyard
