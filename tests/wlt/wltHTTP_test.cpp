// The HTTP client against the fake messaging server and scripted peers on the loopback: request
// bytes, body framings, keep-alive and the dead-connection check, the retry rule, redirects and
// the servers they may reach, cookies, the bounds on what a server may send, tunnels and the
// streaming forms.
#include "wlt/wltHTTP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/Exception.h"
#include "core/Streams.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/ScriptedPeer.h"
#include "util/ebBase64.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltLog.h"

namespace halyard {
namespace {

namespace net = testnet;
using namespace std::chrono_literals;
using TReply = net::THttpReply;

std::string PeerUrl(const net::TScriptedPeer& peer, const std::string& path = "/") {
  return "http://" + peer.Host() + ":" + std::to_string(peer.Port()) + path;
}

// Gives one number for each request, in the order the server lists them. A result of {1, 1, 2}
// reads as two requests on the first connection and a third on a second one, which is how the
// tests tell reuse from reconnecting.
std::vector<int> ConnectionsOf(const net::TFakeHttpServer& server) {
  std::vector<int> numbers;
  for (const net::THttpRequest& request : server.Requests()) numbers.push_back(request.Connection);
  return numbers;
}

// Compares the request byte for byte, so the order of the headers counts as well as their values.
// The cases use the target /p?q=1, and the query string has to reach the request line unchanged.
TEST(WltHTTPClient, RequestBytesOnTheWire) {
  struct Case {
    const char* Name;
    std::function<void(TwltHTTPClient&)> Setup;
    const char* Command;
    std::string Body;
    // An "@" marks the place of host:port, since the port is known only once the peer of the case
    // exists. Only the first "@" is replaced, so a case must not have another one before its Host
    // header.
    std::string Expected;
  } cases[] = {
      {"GET sends Content-Length 0", [](TwltHTTPClient&) {}, "GET", "",
       "GET /p?q=1 HTTP/1.1\r\nHost: @\r\nContent-Length: 0\r\nUser-Agent: WLT/1.0\r\n\r\n"},
      {"POST with a body and custom headers",
       [](TwltHTTPClient& c) {
         // The content type goes out ahead of Content-Length and the custom header after
         // User-Agent. The length counts bytes of the body as sent: the doubled backslash in the
         // literal is one character, so "MSH|^~\&|" makes 9.
         c.Request().ContentType = "application/hl7-v2";
         c.Request().CustomHeaders().SetValue("X-Msg", "1");
       },
       "POST", "MSH|^~\\&|",
       "POST /p?q=1 HTTP/1.1\r\nHost: @\r\nContent-Type: application/hl7-v2\r\n"
       "Content-Length: 9\r\nUser-Agent: WLT/1.0\r\nX-Msg: 1\r\n\r\nMSH|^~\\&|"},
      {"chunked POST sends one chunk and the last",
       [](TwltHTTPClient& c) { c.Request().TransferEncoding = "chunked"; }, "POST",
       std::string(26, 'x'),
       "POST /p?q=1 HTTP/1.1\r\nHost: @\r\nTransfer-Encoding: chunked\r\n"
       "User-Agent: WLT/1.0\r\n\r\n1A\r\n" +
           std::string(26, 'x') + "\r\n0\r\n\r\n"},
      {"empty chunked POST sends only the last chunk",
       [](TwltHTTPClient& c) { c.Request().TransferEncoding = "chunked"; }, "POST", "",
       "POST /p?q=1 HTTP/1.1\r\nHost: @\r\nTransfer-Encoding: chunked\r\n"
       "User-Agent: WLT/1.0\r\n\r\n0\r\n\r\n"},
      {"Basic credentials and the protocol version",
       [](TwltHTTPClient& c) {
         // User name and password are joined with a colon and encoded in Base64: "u:p" becomes
         // "dTpw". The version set below changes the request line to HTTP/1.0, while Host and
         // Content-Length are sent as before.
         c.Request().SetBasicAuthentication(true);
         c.Request().SetUsername("u");
         c.Request().SetPassword("p");
         c.SetProtocolVersion("1.0");
       },
       "GET", "",
       "GET /p?q=1 HTTP/1.0\r\nHost: @\r\nContent-Length: 0\r\nUser-Agent: WLT/1.0\r\n"
       "Authorization: Basic dTpw\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The script waits for the head alone, so the pause leaves time for a body written after it to
    // arrive before the reply goes out. A 204 carries no body, so the command ends with the head,
    // and without keep-alive the client then closes, which is the last step of the script.
    net::TScriptedPeer peer({net::ExpectHead(), net::Pause(50),
                             net::Send("HTTP/1.1 204 No Content\r\n\r\n"), net::ExpectClose()});
    TwltHTTPClient client;
    c.Setup(client);
    TStringStream input(c.Body);
    TStringStream output;
    EXPECT_EQ(client.HTTPCommandEx(c.Command, PeerUrl(peer, "/p?q=1"), input, output), 204);
    // The received bytes are compared only after the script has ended, because until then the peer
    // may still be reading. If it doesn't end in time the test stops here instead of comparing a
    // partial request.
    ASSERT_TRUE(peer.WaitFinished(TestTimeouts::Short()));
    std::string expected = c.Expected;
    std::string hostPort = peer.Host() + ":" + std::to_string(peer.Port());
    // Every entry of the table needs its "@": without one, find returns npos and replace throws
    // std::out_of_range.
    expected.replace(expected.find('@'), 1, hostPort);
    EXPECT_EQ(peer.Received(), expected);
  }
}

// Raw replies of a server: what the caller gets back, or what is raised.
TEST(WltHTTPClient, ResponseFramingsAndBadResponses) {
  // Error selects the branch taken below. When it is set, Status and Body are not looked at, which
  // is why those cases hold 0 and an empty string there.
  struct Case {
    const char* Name;
    // Chunk sizes in these replies are hexadecimal, and an extension after the semicolon is
    // ignored: "1a;x=y" announces 26 bytes. 4000000000000001 is 2^62 + 1, just past the accepted
    // range. 200000000000000000000 is 2^81, which 64-bit arithmetic would wrap to 0, the size that
    // ends a body, so the digits must be checked while they are being added up.
    std::string Reply;
    const char* Command;
    int Status;
    std::string Body;
    const char* Error;  // the message raised, or null
  } cases[] = {
      {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "GET", 200, "hello",
       nullptr},
      {"HTTP/1.0 with a length", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi", "GET", 200, "hi",
       nullptr},
      {"chunk sizes with extensions and a trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a;x=y\r\n" + std::string(26, 'a') +
           "\r\n5\r\nbbbbb\r\n0\r\nT: 1\r\n\r\n",
       "GET", 200, std::string(26, 'a') + "bbbbb", nullptr},
      {"capital-C chunked is read to the end of the data",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\nraw bytes", "GET", 200, "raw bytes",
       nullptr},
      {"HEAD reads no body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "HEAD", 200, "",
       nullptr},
      // Replies that never carry a body, whatever their head announces.
      {"HEAD answered chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "HEAD",
       200, "", nullptr},
      {"304 with a length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n", "GET",
       304, "", nullptr},
      {"204 with a length", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", "GET", 204,
       "", nullptr},
      {"1xx chunked", "HTTP/1.1 102 Processing\r\nTransfer-Encoding: chunked\r\n\r\n", "GET",
       102, "", nullptr},
      {"close-delimited body of an HTTP/1.0 server", "HTTP/1.0 200 OK\r\n\r\nuntil close", "GET",
       200, "until close", nullptr},
      {"close-delimited body after Connection: close",
       "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil close", "GET", 200, "until close",
       nullptr},
      {"empty status line", "\r\n", "GET", 999, "", nullptr},
      {"end of data before any byte", "", "GET", 999, "", nullptr},
      // The data ending inside the head leaves no response.
      {"status line cut", "HTTP/1.1 200 OK", "GET", 999, "", nullptr},
      {"end after the status line", "HTTP/1.1 200 OK\r\n", "GET", 999, "", nullptr},
      {"end inside the headers", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", "GET", 999, "",
       nullptr},
      {"status not a number", "HTTP/1.1 abc OK\r\n\r\n", "GET", 0, "",
       "Invalid HTTP Response Code (0)"},
      {"status 99", "HTTP/1.1 99 Low\r\n\r\n", "GET", 0, "", "Invalid HTTP Response Code (99)"},
      {"status 600", "HTTP/1.1 600 High\r\n\r\n", "GET", 0, "", "Invalid HTTP Response Code (600)"},
      {"tab in a header", "HTTP/1.1 200 OK\r\nX:\ta\r\n\r\n", "GET", 0, "", "Invalid http header"},
      {"body ends early", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", "GET", 0, "",
       "EOF on stream read."},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", "GET", 0, "",
       "Invalid Content-Length (-5)"},
      {"two lengths in one header", "HTTP/1.1 200 OK\r\nContent-Length: 2, 10\r\n\r\nhi", "GET",
       0, "", "Invalid Content-Length (2, 10)"},
      {"two differing length headers",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nhi", "GET", 0, "",
       "Invalid Content-Length (3)"},
      {"chunk size without a digit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
       "GET", 0, "", "Invalid chunk size (zz)"},
      {"empty chunk size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", "GET",
       0, "", "Invalid chunk size ()"},
      {"chunk size beyond 2^62",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4000000000000001\r\n", "GET", 0, "",
       "Invalid chunk size (4000000000000001)"},
      {"chunk size of many digits",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n200000000000000000000\r\n", "GET", 0,
       "", "Invalid chunk size (200000000000000000000)"},
      {"101 header lines",
       [] {
         // The lines X-0 to X-100 make up only about a kilobyte, so it is the number of header
         // lines that gets this head refused and not its size. The size has a case of its own
         // below.
         std::string head = "HTTP/1.1 200 OK\r\n";
         for (int i = 0; i < 101; ++i) head += "X-" + std::to_string(i) + ": v\r\n";
         return head + "\r\n";
       }(),
       "GET", 0, "", "Invalid http header"},
      {"head beyond 64 KiB", "HTTP/1.1 200 OK\r\n" + std::string(70 * 1024, 'a') + "\r\n\r\n",
       "GET", 0, "", "Invalid http header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Closing right after the reply is what ends a close-delimited body. It also lets the replies
    // that are cut short run into the end of the data at once, where an open connection would
    // leave the client waiting for its time-out.
    net::TScriptedPeer peer({net::ExpectHead(), net::Send(c.Reply), net::Close()});
    TwltHTTPClient client;
    // With keep-alive on, a connection found closed afterwards was closed because of the reply or
    // the failure and not because of the client's own setting.
    client.SetKeepAlive(true);
    TMemoryStream input;
    TStringStream output;
    if (c.Error != nullptr) {
      ExpectRaisesPrefix<Exception>(
          [&] { client.HTTPCommandEx(c.Command, PeerUrl(peer), input, output); }, c.Error);
      // The exchange failed: the socket was reset and closed.
      EXPECT_FALSE(client.Connected());
      EXPECT_EQ(client.Host(), "");
    } else {
      // 999 is the client's own code for an exchange that produced no response. HTTPCommandEx
      // returns it as a status, so the cut-off heads are checked here, while a malformed head or
      // body goes through the branch above.
      EXPECT_EQ(client.HTTPCommandEx(c.Command, PeerUrl(peer), input, output), c.Status);
      EXPECT_EQ(output.DataString(), c.Body);
      // A kept-alive client keeps an HTTP/1.1 connection unless the body ran to the close; a
      // reply of another version or a failed exchange closes it at the end of the command.
      bool toClose = c.Reply.find("Chunked") != std::string::npos ||
                     c.Reply.find("Connection: close") != std::string::npos;
      // rfind with position 0 tests for a prefix, so "HTTP/1.0 200 OK" and a bare line end do not
      // count as HTTP/1.1. The search for "Chunked" is case-sensitive on purpose: replies with the
      // lower-case word have a known end and leave the connection open.
      bool keptOpen = c.Status != 999 && c.Reply.rfind("HTTP/1.1", 0) == 0 && !toClose;
      EXPECT_EQ(client.Connected(), keptOpen);
    }
  }
}

// A case runs its commands in order on one client. Status and Body describe the last command, but
// Targets and Connections cover all requests, including those a redirect caused: the relative 302
// is one command with two targets.
TEST(WltHTTPClient, ExchangesAgainstTheFakeServer) {
  struct Case {
    const char* Name;
    std::function<void(net::TFakeHttpServer&)> Routes;
    std::function<void(TwltHTTPClient&)> Setup;
    std::vector<std::pair<const char*, const char*>> Commands;  // method, path
    int Status;                                                 // of the last command
    std::string Body;                                           // of the last command
    std::vector<std::string> Targets;                           // requests the server saw
    std::vector<int> Connections;                               // and their connections
  } cases[] = {
      {"chunks 1a and 5",
       [](net::TFakeHttpServer& s) {
         // The 31-byte body is cut into 26 and 5 bytes, so the first size line needs the
         // hexadecimal digit a: 26 is 1a.
         TReply reply = TReply::Text(200, "OK", std::string(26, 'a') + "bbbbb");
         reply.Framing = TReply::TFraming::Chunked;
         reply.ChunkSizes = {26, 5};
         s.On("GET", "/c", {reply});
       },
       [](TwltHTTPClient&) {},
       {{"GET", "/c"}},
       200,
       std::string(26, 'a') + "bbbbb",
       {"/c"},
       {1}},
      {"keep-alive reuses the connection",
       [](net::TFakeHttpServer& s) { s.On("GET", "/a", {TReply::Text(200, "OK", "a")}); },
       [](TwltHTTPClient& c) { c.SetKeepAlive(true); },
       {{"GET", "/a"}, {"GET", "/a"}},
       200,
       "a",
       {"/a", "/a"},
       {1, 1}},
      {"without keep-alive each command connects anew",
       [](net::TFakeHttpServer& s) { s.On("GET", "/a", {TReply::Text(200, "OK", "a")}); },
       [](TwltHTTPClient&) {},
       {{"GET", "/a"}, {"GET", "/a"}},
       200,
       "a",
       {"/a", "/a"},
       {1, 2}},
      {"a connection the server closed is replaced",
       [](net::TFakeHttpServer& s) {
         // The server drops the connection after one request while the client still counts on
         // keeping it. The second GET has to notice and connect again, giving connections {1, 2},
         // and "/a" must be listed exactly twice, so no request is lost or doubled.
         s.On("GET", "/a", {TReply::Text(200, "OK", "a")});
         s.SetCloseAfter(1);
       },
       [](TwltHTTPClient& c) { c.SetKeepAlive(true); },
       {{"GET", "/a"}, {"GET", "/a"}},
       200,
       "a",
       {"/a", "/a"},
       {1, 2}},
      {"HEAD leaves the connection ready for the next command",
       [](net::TFakeHttpServer& s) {
         // The reply is set up with a 100-byte body, which a HEAD must not wait for. A client that
         // did would stall or take the start of the next reply for body, and the GET that follows
         // on connection 1 would fail.
         s.On("HEAD", "/h", {TReply::Text(200, "OK", std::string(100, 'h'))});
         s.On("GET", "/a", {TReply::Text(200, "OK", "a")});
       },
       [](TwltHTTPClient& c) { c.SetKeepAlive(true); },
       {{"HEAD", "/h"}, {"GET", "/a"}},
       200,
       "a",
       {"/h", "/a"},
       {1, 1}},
      {"relative 302 is followed on the same connection",
       [](net::TFakeHttpServer& s) {
         // Keep-alive is off here, yet both requests use connection 1: the connection is closed at
         // the end of the command, not between the steps of a redirect.
         s.On("GET", "/old", {TReply::Redirect(302, "/new")});
         s.On("GET", "/new", {TReply::Text(200, "OK", "new")});
       },
       [](TwltHTTPClient&) {},
       {{"GET", "/old"}},
       200,
       "new",
       {"/old", "/new"},
       {1, 1}},
      {"302 returned when redirects are not handled",
       [](net::TFakeHttpServer& s) { s.On("GET", "/old", {TReply::Redirect(302, "/new")}); },
       [](TwltHTTPClient& c) { c.SetHandleRedirects(false); },
       {{"GET", "/old"}},
       302,
       "",
       {"/old"},
       {1}},
      {"five 302s end with the fifth",
       [](net::TFakeHttpServer& s) { s.On("GET", "/loop", {TReply::Redirect(302, "/loop")}); },
       [](TwltHTTPClient&) {},
       {{"GET", "/loop"}},
       302,
       "",
       {"/loop", "/loop", "/loop", "/loop", "/loop"},
       {1, 1, 1, 1, 1}},
      {"a redirect maximum of 0 follows nothing",
       [](net::TFakeHttpServer& s) { s.On("GET", "/loop", {TReply::Redirect(302, "/loop")}); },
       [](TwltHTTPClient& c) { c.SetRedirectMaximum(0); },
       {{"GET", "/loop"}},
       302,
       "",
       {"/loop"},
       {1}},
      {"304 without a Location is returned",
       [](net::TFakeHttpServer& s) { s.On("GET", "/n", {TReply::Text(304, "Not Modified", "")}); },
       [](TwltHTTPClient&) {},
       {{"GET", "/n"}},
       304,
       "",
       {"/n"},
       {1}},
      {"two Set-Cookie lines go back as one Cookie header",
       [](net::TFakeHttpServer& s) {
         // This case checks that cookies do not disturb the reuse of the connection. The text of
         // the Cookie header is compared in CookiesAndChunkEvents.
         TReply reply = TReply::Text(200, "OK", "c");
         reply.Headers = {{"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "b=2; HttpOnly"}};
         s.On("GET", "/c", {reply});
       },
       [](TwltHTTPClient& c) {
         c.SetAllowCookies(true);
         c.SetKeepAlive(true);
       },
       {{"GET", "/c"}, {"GET", "/c"}},
       200,
       "c",
       {"/c", "/c"},
       {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    net::TFakeHttpServer server;
    c.Routes(server);
    TwltHTTPClient client;
    // Set before Setup runs, so that a case could still change it. With it off, a status such as
    // 302 or 304 reaches the comparison below as a value.
    client.SetExceptOnError(false);
    c.Setup(client);
    int status = 0;
    TStringStream output;
    for (const auto& [method, path] : c.Commands) {
      TMemoryStream input;
      // The output stream is shared by the commands of a case and is emptied before each one. Two
      // GETs of "/a" could otherwise leave "aa" where the last body alone is expected.
      output.SetSize(0);
      status = client.HTTPCommand(method, server.Url(path), input, output);
    }
    EXPECT_EQ(status, c.Status);
    EXPECT_EQ(output.DataString(), c.Body);
    std::vector<std::string> targets;
    for (const net::THttpRequest& request : server.Requests()) targets.push_back(request.Target);
    // For "/loop" one command gives five targets: the first request and four followed redirects.
    // The fifth 302 is then handed to the caller as the result. With a maximum of 0 the first 302
    // is already the result.
    EXPECT_EQ(targets, c.Targets);
    EXPECT_EQ(ConnectionsOf(server), c.Connections);
  }
}

TEST(WltHTTPClient, CookiesAndChunkEvents) {
  net::TFakeHttpServer server;
  TReply cookies = TReply::Text(200, "OK", "c");
  // A doubled semicolon enters the cookie list as a single one and what follows it stays, while a
  // single semicolon ends what is kept. So "a=1;; Path=/" yields "a=1; Path=/", and "b=2;
  // HttpOnly" yields only "b=2".
  cookies.Headers = {{"Set-Cookie", "a=1;; Path=/"}, {"Set-Cookie", "b=2; HttpOnly"}};
  server.On("GET", "/c", {cookies});
  TReply chunked = TReply::Text(200, "OK", std::string(31, 'z'));
  chunked.Framing = TReply::TFraming::Chunked;
  chunked.ChunkSizes = {26, 5};
  server.On("GET", "/chunks", {chunked});
  TwltHTTPClient client;
  client.SetAllowCookies(true);
  std::vector<std::int64_t> sizesSeen;
  // The event comes after a chunk has been written, with the whole output so far: sizes 26 and
  // then 26 + 5 = 31. The closing chunk of size 0 raises none, and neither does the plain reply of
  // "/c", so exactly two entries are expected.
  client.OnReceiveChunk = [&](TwltHTTPClient& sender, TStream& output) {
    EXPECT_EQ(&sender, &client);
    sizesSeen.push_back(output.Size());
  };
  EXPECT_EQ(client.Get(server.Url("/c")), "c");
  EXPECT_EQ(client.Get(server.Url("/chunks")), std::string(31, 'z'));
  EXPECT_EQ(sizesSeen, (std::vector<std::int64_t>{26, 31}));
  EXPECT_EQ(client.Cookies().CookieList(), "a=1; Path=/; b=2");
  std::vector<net::THttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The first request went out before any cookie was known, and nullopt means that the header is
  // missing altogether. Hence "/c" has to be fetched before "/chunks".
  EXPECT_EQ(requests[0].Header("Cookie"), std::nullopt);
  EXPECT_EQ(requests[1].Header("Cookie"), "a=1; Path=/; b=2");
}

TEST(WltHTTPClient, RedirectsStayOnTheSameServer) {
  struct Case {
    const char* Name;
    // The location, with "@" for the first server's host:port and "#" for the other's.
    std::string Location;
    int Status;
    // A followed redirect shows as 2, for "/start" and "/next"; one that is handed back leaves
    // only the 1 for "/start".
    int FirstServerRequests;
    bool Unfollowed;
  } cases[] = {
      {"relative path", "/next", 200, 2, false},
      {"same host and port", "http://@/next", 200, 2, false},
      {"scheme in capitals", "HTTP://@/next", 200, 2, false},
      {"other host", "http://#/next", 302, 1, true},
      {"same host, other port", "http://127.0.0.1:1/next", 302, 1, true},
      {"http to https on the same port", "https://@/next", 200, 2, false},
      {"other scheme", "ftp://@/next", 302, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    net::TFakeHttpServer first;
    net::TFakeHttpServer other;
    std::string location = c.Location;
    std::string firstHost = "127.0.0.1:" + std::to_string(first.Port());
    if (auto at = location.find('@'); at != std::string::npos) location.replace(at, 1, firstHost);
    if (auto hash = location.find('#'); hash != std::string::npos)
      location.replace(hash, 1, "127.0.0.1:" + std::to_string(other.Port()));
    first.On("GET", "/start", {TReply::Redirect(302, location)});
    first.On("GET", "/next", {TReply::Text(200, "OK", "first")});
    // The other server has a working "/next" of its own. A redirect wrongly followed there would
    // succeed with 200 and be recorded, so it could not pass for a failed connection.
    other.On("GET", "/next", {TReply::Text(200, "OK", "other")});

    TwltHTTPClient client;
    client.SetExceptOnError(false);
    client.SetAllowCookies(true);
    // The cookie and the credentials are in place before the first request, so both must appear on
    // "/start" and again on a followed "/next". Without them the check that nothing reaches the
    // other server would prove little.
    client.Cookies().AddCookies("session=secret");
    client.Request().SetBasicAuthentication(true);
    client.Request().SetUsername("user");
    client.Request().SetPassword("pw");
    TMemoryStream input;
    TStringStream output;
    EXPECT_EQ(client.HTTPCommand("GET", first.Url("/start"), input, output), c.Status);
    EXPECT_EQ(first.Requests().size(), static_cast<std::size_t>(c.FirstServerRequests));
    // Credentials and cookies never reach a server the caller did not name.
    EXPECT_TRUE(other.Requests().empty());
    for (const net::THttpRequest& request : first.Requests()) {
      EXPECT_EQ(request.Header("Authorization"), "Basic dXNlcjpwdw==");
      EXPECT_EQ(request.Header("Cookie"), "session=secret");
    }
    // An unfollowed redirect reaches the caller as it came.
    if (c.Unfollowed) {
      // The absolute location is compared with the text the server sent, ports filled in, so a
      // caller can decide for itself whether to go there.
      EXPECT_EQ(client.Response().Location, location);
    }
  }
}

TEST(WltHTTPClient, RetryOnlyWhenTheRequestCannotHaveArrived) {
  // A reused connection that the server drops without answering after reading the request: a
  // GET goes again on a new connection; a POST is never repeated (the server may hold it), and
  // the caller learns that it may have arrived.
  {
    net::TFakeHttpServer server;
    TReply silent;
    silent.SilentClose = true;
    // The replies are used in turn, one for each request. The first GET opens connection 1, the
    // second is met there with silence, and its repeat on connection 2 takes the third reply: body
    // "2" and connections {1, 1, 2}.
    server.On("GET", "/doc", {TReply::Text(200, "OK", "1"), silent, TReply::Text(200, "OK", "2")});
    TwltHTTPClient client;
    client.SetKeepAlive(true);
    EXPECT_EQ(client.Get(server.Url("/doc")), "1");
    EXPECT_EQ(client.Get(server.Url("/doc")), "2");
    EXPECT_EQ(ConnectionsOf(server), (std::vector<int>{1, 1, 2}));
  }
  {
    net::TFakeHttpServer server;
    TReply silent;
    silent.SilentClose = true;
    // The same script as for the GET, but the third reply must stay unused. A repeated POST would
    // return "2" and add a third entry to the connections.
    server.On("POST", "/doc", {TReply::Text(200, "OK", "1"), silent, TReply::Text(200, "OK", "2")});
    TwltHTTPClient client;
    client.SetKeepAlive(true);
    EXPECT_EQ(client.Post(server.Url("/doc"), "first"), "1");
    ExpectRaises<EwltHTTPProtocolException>(
        [&] { client.Post(server.Url("/doc"), "second"); },
        "No reply from 127.0.0.1; the message may have been received");
    EXPECT_EQ(ConnectionsOf(server), (std::vector<int>{1, 1}));
    EXPECT_FALSE(client.Connected());
  }
  // An answer later than Timeout: 999, and exactly one request reached the server.
  {
    net::TFakeHttpServer server;
    TReply slow = TReply::Text(200, "OK", "late");
    // The three waits depend on each other: time-out 100, answer after 400, pause 500, all
    // multiplied by the same scale. The client has to give up before the answer comes, and the
    // pause has to outlast it so that a repeated request would already show in the count.
    slow.HeadDelayMs = 400 * TestTimeouts::Scale();
    server.On("POST", "/doc", {TReply::Text(200, "OK", "1"), slow});
    TwltHTTPClient client;
    client.SetKeepAlive(true);
    client.SetExceptOnError(false);
    // This POST runs under the default time-out and opens the connection. The shorter time-out is
    // set only afterwards, so the exchange that fails is one on a reused connection.
    EXPECT_EQ(client.Post(server.Url("/doc"), "first"), "1");
    // The wait for an answer takes the time-out of the moment.
    client.SetTimeout(100 * TestTimeouts::Scale());
    TStringStream input("second");
    TStringStream output;
    EXPECT_EQ(client.Post(server.Url("/doc"), input, output), 999);
    EXPECT_EQ(client.Response().ResponseText, "Timeout on HTTP Response");
    std::this_thread::sleep_for(500ms * TestTimeouts::Scale());
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_FALSE(client.Connected());
    // Through HTTPCommand with ExceptOnError the 999 is raised with the client's description.
    client.SetExceptOnError(true);
    server.On("POST", "/slow", {slow});
    // Caught by hand because three values of one exception are compared: the code, the bare
    // description, and the full text that puts "WLT HTTP Client Response code #999, " before the
    // description. If the call returns, ADD_FAILURE reports it.
    try {
      client.Post(server.Url("/slow"), "third");
      ADD_FAILURE() << "nothing raised";
    } catch (const EwltHTTPProtocolException& e) {
      EXPECT_EQ(e.ReplyErrorCode(), 999);
      EXPECT_EQ(e.Message(), "Timeout on HTTP Response");
      EXPECT_EQ(e.ErrorMessage(), "WLT HTTP Client Response code #999, Timeout on HTTP Response");
    }
  }
  // A first exchange on a fresh connection is never repeated.
  {
    net::TFakeHttpServer server;
    TReply silent;
    silent.SilentClose = true;
    // The second reply is there to expose a repeat, which would turn the 999 into 200 and the
    // request count into 2. On a fresh connection the description is also the plain one, without
    // the remark that the message may have been received.
    server.On("POST", "/doc", {silent, TReply::Text(200, "OK", "2")});
    TwltHTTPClient client;
    client.SetKeepAlive(true);
    client.SetExceptOnError(false);
    TStringStream input("only");
    TStringStream output;
    EXPECT_EQ(client.Post(server.Url("/doc"), input, output), 999);
    EXPECT_EQ(client.Response().ResponseText, "No HTTP Response or EOF");
    EXPECT_EQ(server.Requests().size(), 1u);
  }
}

TEST(WltHTTPClient, APostWrittenOnAKeptConnectionIsNeverSentAgain) {
  // The peer answers the first request, reads the second whole and closes. It takes one
  // connection only: a repeated request would wait on its backlog until the time-out.
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1";
  // 5 and 6 are the lengths of "first" and "second", so the bodies and these numbers have to
  // change together. Reading the second body whole before closing makes sure that the client had
  // written everything and that the request could have been acted upon.
  net::TScriptedPeer peer({net::ExpectHead(), net::ExpectBytes(5), net::Send(reply),
                           net::ExpectHead(), net::ExpectBytes(6), net::Close()});
  TwltHTTPClient client;
  client.SetKeepAlive(true);
  client.SetExceptOnError(false);
  client.SetTimeout(static_cast<int>(TestTimeouts::Short().count()));
  EXPECT_EQ(client.Post(PeerUrl(peer, "/doc"), "first"), "1");
  TStringStream input("second");
  TStringStream output;
  EXPECT_EQ(client.Post(PeerUrl(peer, "/doc"), input, output), 999);
  EXPECT_EQ(client.Response().ResponseText,
            "No reply from 127.0.0.1; the message may have been received");
  ASSERT_TRUE(peer.WaitFinished(TestTimeouts::Short()));
  EXPECT_EQ(peer.Failure(), "");
  const std::string received = peer.Received();
  std::size_t posts = 0;
  // The scripted peer records raw bytes and not requests, so the POSTs are counted by their
  // request lines. Each search starts one character past the last match, as it would otherwise
  // find the same one forever.
  for (std::size_t at = received.find("POST /doc"); at != std::string::npos;
       at = received.find("POST /doc", at + 1)) {
    ++posts;
  }
  EXPECT_EQ(posts, 2u);
  EXPECT_NE(received.find("second"), std::string::npos);
}

TEST(WltHTTPClient, AbortDuringTheWaitIsNotRetried) {
  net::TFakeHttpServer server;
  TReply slow = TReply::Text(200, "OK", "late");
  // The answer is held back far longer than the 50 ms after which the abort comes, so the 999 is
  // the result of the abort and not of a race with the reply.
  slow.HeadDelayMs = 3000;
  server.On("POST", "/doc", {TReply::Text(200, "OK", "1"), slow});
  TwltHTTPClient client;
  client.SetKeepAlive(true);
  client.SetExceptOnError(false);
  EXPECT_EQ(client.Post(server.Url("/doc"), "first"), "1");
  std::atomic<int> status{0};
  std::thread sender([&] {
    TStringStream input("second");
    TStringStream output;
    status = client.Post(server.Url("/doc"), input, output);
  });
  ASSERT_TRUE(server.WaitForRequests(2, TestTimeouts::Short()));
  std::this_thread::sleep_for(50ms);
  // Called from this thread while the other one is inside Post. It has to take effect without
  // waiting for that command to end, or the late 200 would be the result.
  client.AbortSession();
  sender.join();
  EXPECT_EQ(status.load(), 999);
  EXPECT_EQ(server.Requests().size(), 2u);
  // Two requests on a single connection: the aborted POST was neither sent again nor followed by a
  // new connection.
  EXPECT_EQ(server.Connections(), 1);
}

// A client whose abort lands at a chosen point of a command: as the connect starts (the socket
// has no handle yet), or as a failed attempt is dropped before the retry.
class TAbortingClient : public TwltHTTPClient {
 public:
  enum class TAt { Nowhere, Connect, Drop };
  // The point at which the next abort fires. A test sets it between two commands, and it goes back
  // to Nowhere once it has been used.
  TAt At = TAt::Nowhere;
  using TwltHTTPClient::Connect;
  // The abort is issued from within the command, on its own thread, before the base class starts
  // to connect. The using declaration above keeps the other Connect overloads visible, which this
  // override would hide.
  void Connect() override {
    AbortAt(TAt::Connect);
    TwltHTTPClient::Connect();
  }
  // Runs as a failed attempt is being cleared away. The abort comes first, so it is already in
  // force when the command decides about a second attempt.
  void ResetSocket() override {
    AbortAt(TAt::Drop);
    TwltHTTPClient::ResetSocket();
  }

 private:
  // Disarms before it aborts, so the abort fires once. The command may still reach Connect or
  // ResetSocket while it cleans up, and those calls then go straight to the base class.
  void AbortAt(TAt here) {
    if (At != here) return;
    At = TAt::Nowhere;
    AbortSession();
  }
};

TEST(WltHTTPClient, AnAbortStopsTheCommandWhereverItLands) {
  TReply silent;
  silent.SilentClose = true;
  const TReply one = TReply::Text(200, "OK", "1");
  const TReply two = TReply::Text(200, "OK", "2");
  struct Case {
    const char* Name;
    std::vector<TReply> Replies;  // in the order of the requests
    bool AbortBeforeCommand;
    TAbortingClient::TAt At;
    int Status;
    std::size_t Requests;  // that reached the server, the first command's included
  } cases[] = {
      {"before the command: not this command's abort", {one, two}, true,
       TAbortingClient::TAt::Nowhere, 200, 2},
      {"as the connect starts", {one, two}, false, TAbortingClient::TAt::Connect, 999, 1},
      // The reused connection is dropped unanswered, which would send the request again (a GET:
      // a POST is never sent again once written).
      {"between attempts", {one, silent, two}, false, TAbortingClient::TAt::Drop, 999, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    net::TFakeHttpServer server;
    server.On("GET", "/doc", c.Replies);
    TAbortingClient client;
    client.SetKeepAlive(true);
    client.SetExceptOnError(false);
    EXPECT_EQ(client.Get(server.Url("/doc")), "1");
    // The first command left a kept connection, and with it the second would never call Connect
    // and the abort would not fire.
    if (c.At == TAbortingClient::TAt::Connect) client.Disconnect();
    // An abort on an idle client must leave nothing behind: the next command is expected to return
    // 200.
    if (c.AbortBeforeCommand) client.AbortSession();
    // Armed only now, because the first command connects too and would otherwise use up the abort.
    client.At = c.At;
    TStringStream output;
    EXPECT_EQ(client.Get(server.Url("/doc"), output), c.Status);
    if (c.Status == 999) {
      EXPECT_EQ(client.Response().ResponseText.rfind("HTTP socket error (", 0), 0u)
          << client.Response().ResponseText;
    }
    // An abort during the connect leaves 1, since the second request was never sent. Between
    // attempts it is 2: the first command and the unanswered GET, with the reply "2" never asked
    // for.
    EXPECT_EQ(server.Requests().size(), c.Requests);
  }
}

TEST(WltHTTPClient, ThreadsSharingAClientTakeTurns) {
  net::TFakeHttpServer server;
  server.On("POST", "/echo", {TReply::Text(200, "OK", std::string(3000, 'e'))});
  TwltHTTPClient client;
  client.SetKeepAlive(true);
  constexpr int kPerThread = 25;
  std::atomic<int> good{0};
  // The threads share only the client; the streams belong to one iteration. A reply counts only if
  // status and body are both right, so a body that went to the wrong thread or was cut lowers the
  // total.
  auto work = [&](char mark) {
    for (int i = 0; i < kPerThread; ++i) {
      TStringStream input(std::string(2000, mark));
      TStringStream output;
      if (client.Post(server.Url("/echo"), input, output) == 200 &&
          output.DataString() == std::string(3000, 'e'))
        ++good;
    }
  };
  std::thread first(work, 'a');
  std::thread second(work, 'b');
  first.join();
  second.join();
  EXPECT_EQ(good.load(), 2 * kPerThread);
  // Every body arrived whole and unmixed, all on the one kept-alive connection.
  std::vector<net::THttpRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), static_cast<std::size_t>(2 * kPerThread));
  for (const net::THttpRequest& request : requests) {
    // The threads send different letters, so a body holding both would show that two commands had
    // been written into each other.
    EXPECT_TRUE(request.Body == std::string(2000, 'a') || request.Body == std::string(2000, 'b'));
    EXPECT_EQ(request.Connection, 1);
  }
}

TEST(WltHTTPClient, MaxResponseSizeStopsLargeBodies) {
  struct Case {
    const char* Name;
    TReply::TFraming Framing;
    std::size_t BodySize;
    bool Refused;
  } cases[] = {
      {"length at the limit", TReply::TFraming::ContentLength, 1000, false},
      {"length beyond", TReply::TFraming::ContentLength, 1001, true},
      {"chunked beyond", TReply::TFraming::Chunked, 1500, true},
      {"close-delimited beyond", TReply::TFraming::CloseDelimited, 5000, true},
      {"chunked within", TReply::TFraming::Chunked, 999, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    net::TFakeHttpServer server;
    TReply reply = TReply::Text(200, "OK", std::string(c.BodySize, 'b'));
    reply.Framing = c.Framing;
    // No announced chunk of the 1500-byte body needs to be over the limit by itself: 400 and 400
    // make 800, and only the rest carries the sum past 1000. The limit therefore has to hold for
    // the running total. It is inclusive, as the lengths 1000 and 1001 show.
    reply.ChunkSizes = {400, 400};
    server.On("GET", "/big", {reply});
    TwltHTTPClient client;
    client.SetMaxResponseSize(1000);
    TStringStream output;
    if (c.Refused) {
      ExpectRaises<EwltBadHTTPResponse>([&] { client.Get(server.Url("/big"), output); },
                                        "Response too large (more than 1000 bytes)");
      // The rest of a refused body is still unread, and a later command on that connection would
      // take it for its reply, so the connection has to go.
      EXPECT_FALSE(client.Connected());
    } else {
      EXPECT_EQ(client.Get(server.Url("/big"), output), 200);
      EXPECT_EQ(output.DataString().size(), c.BodySize);
    }
  }
}

TEST(WltHTTPClient, ConnectTunnelsThroughTheProxy) {
  net::TFakeHttpServer target;
  target.On("GET", "/inside", {TReply::Text(200, "OK", "tunnelled")});
  net::TFakeHttpServer proxy;
  // The proxy asks for exactly this value. The first client sends no Proxy-Authorization and gets
  // 407; the second sends the same text as a custom header and gets its tunnel.
  proxy.EnableProxy(std::string("Basic cHJveHk6cHc="));

  // 407 with ExceptOnError false: no transport, and the connection stays open.
  TwltHTTPClient refused;
  refused.SetExceptOnError(false);
  EXPECT_EQ(refused.HTTP_CONNECT(proxy.Url("/"), "127.0.0.1", target.Port()), nullptr);
  EXPECT_EQ(refused.ResponseCode(), 407);
  EXPECT_TRUE(refused.Connected());
  std::vector<net::THttpRequest> seen = proxy.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "CONNECT");
  // A CONNECT names its target as host:port, without a scheme or a path.
  EXPECT_EQ(seen[0].Target, "127.0.0.1:" + std::to_string(target.Port()));
  EXPECT_EQ(seen[0].Version, "HTTP/1.1");

  TwltHTTPClient client;
  client.Request().CustomHeaders().SetValue("Proxy-Authorization", "Basic cHJveHk6cHc=");
  // The caller takes over the returned transport, which has no owner, so the unique_ptr is what
  // frees it.
  std::unique_ptr<TwltTransport> tunnel(
      client.HTTP_CONNECT(proxy.Url("/"), "127.0.0.1", target.Port()));
  ASSERT_NE(tunnel, nullptr);
  EXPECT_EQ(tunnel->Owner(), nullptr);
  // The caller talks to the target through the tunnel.
  TwltHTTPClient inner;
  // The inner client only borrows the tunnel. It is detached again at the end, before either
  // object is destroyed, so that the client holds no pointer to a transport it doesn't own.
  inner.SetIOHandler(tunnel.get());
  inner.SetHost("127.0.0.1");
  inner.SetPort(target.Port());
  inner.SetKeepAlive(true);
  EXPECT_EQ(inner.Get(target.Url("/inside")), "tunnelled");
  EXPECT_EQ(target.Requests().size(), 1u);
  inner.SetIOHandler(nullptr);
}

TEST(WltHTTPClient, StreamingRequestAndReply) {
  net::TFakeHttpServer server;
  TReply reply = TReply::Text(200, "OK", "0123456789abcdefghij");
  reply.Framing = TReply::TFraming::Chunked;
  reply.ChunkSizes = {3, 7};
  server.On("POST", "/stream", {reply});
  TwltHTTPClient client;
  client.SetKeepAlive(true);
  {
    // The writer has a block of its own because its destruction completes the chunked body.
    // POST_Reply may only be called after that, since the server answers once it has the whole
    // request.
    std::unique_ptr<TwltHTTPWriterStream> writer = client.POST_Request(server.Url("/stream"));
    EXPECT_EQ(writer->Write("hello ", 6), 6);
    // An empty write must send nothing: a chunk of size 0 would end the body, and "world" would be
    // lost. The server's "hello world" below confirms that it didn't.
    EXPECT_EQ(writer->Write("", 0), 0);
    EXPECT_EQ(writer->Write("world", 5), 5);
    EXPECT_EQ(writer->Position(), 11);
    char byte;
    ExpectRaises<Exception>([&] { writer->Read(&byte, 1); },
                            "cannot read from HTTP writer stream.");
  }
  int status = 0;
  std::unique_ptr<TwltHTTPReaderStream> reader = client.POST_Reply(status);
  EXPECT_EQ(status, 200);
  ASSERT_TRUE(server.WaitForRequests(1, TestTimeouts::Short()));
  EXPECT_EQ(server.Requests()[0].Body, "hello world");
  EXPECT_EQ(server.Requests()[0].Header("Transfer-Encoding"), "chunked");

  char buffer[16] = {};
  EXPECT_EQ(reader->Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "01");
  // Seeking ahead reads and drops, across chunk boundaries.
  EXPECT_EQ(reader->Seek(12, soBeginning), 12);
  // The chunks are "012", "3456789" and the remaining "abcdefghij". After the 2 bytes read,
  // seeking to 12 drops 10 bytes: "2", the whole second chunk and "ab". One more step drops "c"
  // and leaves the position at 13.
  EXPECT_EQ(reader->Seek(1, soCurrent), 13);
  EXPECT_EQ(reader->Position(), 13);
  ExpectRaises<Exception>([&] { reader->Seek(-1, soCurrent); },
                          "seek error on HTTP reader stream. (can't seek backwards)");
  ExpectRaises<Exception>([&] { reader->Size(); }, "seek error on HTTP reader stream.");
  ExpectRaises<Exception>([&] { reader->Write("x", 1); }, "cannot write to HTTP reader stream.");
  // A read ends at a chunk boundary; the last chunk ends the body.
  EXPECT_EQ(reader->Read(buffer, 16), 7);
  // Starting at "d" also shows that the refused calls above did not move the position. From 13 to
  // the end of the 20 bytes there are 7 left, fewer than the 16 asked for.
  EXPECT_EQ(std::string(buffer, 7), "defghij");
  EXPECT_EQ(reader->Read(buffer, 16), 0);
  ExpectRaises<Exception>([&] { reader->Seek(30, soBeginning); },
                          "seek error on HTTP reader stream. (end of stream)");
  reader.reset();
  // The whole body was consumed: the connection serves the next command.
  // A new request starts from Clear, which keeps the transfer encoding for the caller to reset.
  client.Request().Clear();
  EXPECT_EQ(client.Request().TransferEncoding, "chunked");
  // Left at "chunked", the setting would also apply to the GET below.
  client.Request().TransferEncoding.clear();
  server.On("GET", "/after", {TReply::Text(200, "OK", "after")});
  EXPECT_EQ(client.Get(server.Url("/after")), "after");
  EXPECT_EQ(ConnectionsOf(server), (std::vector<int>{1, 1}));
}

TEST(WltHTTPClient, DebugLogMasksCredentialsAndCookies) {
  RegisterTransportLogging();
  auto log = MakeRef<TLinesLog>();
  TTestServices services;
  services.Log = log;
  StartTestFramework(services);
  {
    net::TFakeHttpServer server;
    net::TFakeHttpServer other;
    TReply reply = TReply::Text(200, "OK", "x");
    reply.Headers = {{"Set-Cookie", "sid=cookie-secret"}};
    server.On("GET", "/a", {reply});
    // Points to the second server, so the client refuses the redirect and writes the line about it
    // that is looked for in the log.
    server.On("GET", "/away", {TReply::Redirect(302, other.Url("/b"))});
    TwltHTTPClient client;
    client.SetDebug(true);
    client.SetAllowCookies(true);
    client.SetExceptOnError(false);
    client.Request().SetBasicAuthentication(true);
    client.Request().SetUsername("user");
    client.Request().SetPassword("password-secret");
    // "/a" has to come first: its reply sets the cookie that the request for "/away" then carries,
    // so the log holds both a Set-Cookie and a Cookie header to mask.
    client.Get(server.Url("/a"));
    client.Get(server.Url("/away"));
  }
  // The client and the servers are gone by now, as their block has ended, so the log is read after
  // the last line has been written. The test keeps its own reference to it.
  StopTestFramework();
  std::string all;
  for (const std::string& line : log->Lines()) all += line + "\n";
  // The names of the masked headers have to remain in the log, with only their values replaced.
  // This also guards the search for secrets below, which an empty log would pass.
  for (const char* part : {"GET /a HTTP/1.1", "Authorization: <<masked>>", "Cookie: <<masked>>",
                           "Set-Cookie: <<masked>>", "User-Agent: WLT/1.0",
                           "HTTP redirect not followed: http://127.0.0.1:"}) {
    SCOPED_TRACE(part);
    EXPECT_NE(all.find(part), std::string::npos) << all;
  }
  // The credentials are looked for in the encoded form that the Authorization header carries,
  // because the plain text would not appear in the log even without masking.
  const std::string basic = "Basic " + MimeBase64EncodeString("user:password-secret");
  for (const std::string& secret : {std::string("cookie-secret"), basic}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << all;
  }
}

}  // namespace
}  // namespace halyard
