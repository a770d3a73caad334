/*
 * Drives the fake HTTP server and the fake SMTP sink over real loopback connections and checks
 * both sides of each exchange: the bytes the client gets back and what the server recorded. Plain
 * sessions write raw protocol text to a socket, while the TLS ones go through an OpenSSL client.
 * Each test builds its own servers on the ports they report, so tests share no server state.
 * Within a test the order of steps matters, since scripted replies advance with each request and
 * the final checks count the requests and connections made before them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "TlsClient.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/FakeSmtpSink.h"
#include "support/net/Loopback.h"

namespace halyard::testnet {
namespace {

using namespace std::chrono_literals;

// Gives back what arrived up to and including `until`, so a test can compare a whole reply line.
// An empty `request` just reads on, which collects the rest of a reply already under way.
std::string Exchange(int fd, const std::string& request, const std::string& until) {
  SendAll(fd, request);
  return RecvUntil(fd, until, TestTimeouts::Short());
}

// The sockets of this process, counted in /proc/self/fd.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  // The iterator's own descriptor on the directory is counted as well; it is in both counts
  // compared, so it cancels out.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// A server that runs for hours (the demo's practice server) answers connection after connection:
// one that has ended keeps no socket open on the server's side.
TEST(FakeHttpServer, EndedConnectionsLeaveNoSocketOpen) {
  TFakeHttpServer server;
  server.On("GET", "/x", {THttpReply::Text(200, "OK", "x")});
  // One whole connection: the request asks for a close, so RecvAll ends when the server closes,
  // and the client's descriptor goes with the lambda's scope.
  const auto one = [&] {
    TScopedFd fd = ConnectLoopback(server.Port());
    SendAll(fd.Get(), "GET /x HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    return RecvAll(fd.Get(), TestTimeouts::Short());
  };
  ASSERT_NE(one().find("200 OK"), std::string::npos);
  // Taken after a first connection, so whatever the server opens once and keeps is already in the
  // baseline.
  const std::size_t before = OpenDescriptors();
  for (int connection = 0; connection < 60; ++connection)
    ASSERT_NE(one().find("200 OK"), std::string::npos);
  // The margin of 5 allows for a few connections still being wound up; one kept socket for each of
  // the 60 would go far past it.
  EXPECT_LT(OpenDescriptors(), before + 5) << "a socket per ended connection was kept";
  EXPECT_EQ(server.Connections(), 61);
}

TEST(FakeHttpServer, ScriptedRepliesAndFramings) {
  TFakeHttpServer server;
  THttpReply chunked = THttpReply::Text(200, "OK", "0123456789abcdef");
  chunked.Framing = THttpReply::TFraming::Chunked;
  // The sizes cover 3 + 5 of the body's 16 bytes; the remaining 8 go out as one last chunk before
  // the zero chunk and the trailer.
  chunked.ChunkSizes = {3, 5};
  chunked.ChunkExtension = ";ext=1";
  chunked.Trailers = {{"X-Trailer", "t"}};
  server.On("GET", "/chunked", {chunked});
  // Replies are used in order and the last one repeats: three posts get "first", "later", "later".
  server.On("POST", "/hl7", {THttpReply::Text(200, "OK", "first"), THttpReply::Text(202, "Accepted", "later")});
  server.On("GET", "/moved", {THttpReply::Redirect(302, "/hl7")});
  server.On("GET", "/error", {THttpReply::ErrorMemento("EHL7Exception", "bad message")});
  TScopedFd fd = ConnectLoopback(server.Port());
  // The route is found without the query, while the recorded Target keeps it. This read stops at
  // the end of the head; the next one carries on to the trailer.
  std::string reply = Exchange(fd.Get(), "GET /chunked?x=1 HTTP/1.1\r\nHost: h\r\n\r\n", "\r\n\r\n");
  reply += Exchange(fd.Get(), "", "X-Trailer: t\r\n\r\n");
  EXPECT_NE(reply.find("Transfer-Encoding: chunked\r\n"), std::string::npos) << reply;
  EXPECT_NE(reply.find("\r\n\r\n3;ext=1\r\n012\r\n5;ext=1\r\n34567\r\n8;ext=1\r\n89abcdef\r\n0;ext=1\r\nX-Trailer: t\r\n\r\n"),
            std::string::npos)
      << reply;
  // Keep-alive: the same connection carries the next requests; the route's replies advance.
  for (const char* expected : {"first", "later", "later"}) {
    // Reading up to the body's word takes the whole reply off the connection, so the next answer
    // starts clean.
    std::string answer = Exchange(fd.Get(), "POST /hl7 HTTP/1.1\r\nContent-Length: 3\r\n\r\nMSH", expected);
    EXPECT_NE(answer.find(expected), std::string::npos) << answer;
  }
  EXPECT_NE(Exchange(fd.Get(), "GET /moved HTTP/1.1\r\n\r\n", "\r\n\r\n").find("Location: /hl7\r\n"),
            std::string::npos);
  std::string error = Exchange(fd.Get(), "GET /error HTTP/1.1\r\n\r\n", "bad message\r\n");
  EXPECT_NE(error.find("Content-Type: application/error"), std::string::npos) << error;
  EXPECT_NE(error.find("CLASSNAME=EHL7Exception"), std::string::npos);
  EXPECT_NE(Exchange(fd.Get(), "GET /none HTTP/1.1\r\n\r\n", "\r\n\r\n").find("404 Not Found"),
            std::string::npos);
  std::vector<THttpRequest> requests = server.Requests();
  // One chunked GET, three posts, then /moved, /error and /none: a request without a route is
  // recorded too.
  ASSERT_EQ(requests.size(), 7u);
  EXPECT_EQ(requests[0].Target, "/chunked?x=1");
  EXPECT_EQ(requests[1].Body, "MSH");
  // The header was sent as "Content-Length", so this also checks that names are looked up without
  // regard to case.
  EXPECT_EQ(requests[1].Header("content-length").value_or(""), "3");
  for (const THttpRequest& request : requests) {
    EXPECT_EQ(request.Connection, 1);
    EXPECT_FALSE(request.Tls);
  }
}

TEST(FakeHttpServer, ConnectionEndings) {
  TFakeHttpServer server(TFamily::IPv6);
  THttpReply closeDelimited = THttpReply::Text(200, "OK", "until close");
  closeDelimited.Framing = THttpReply::TFraming::CloseDelimited;
  THttpReply silent;
  silent.SilentClose = true;
  THttpReply slow = THttpReply::Text(200, "OK", "slow");
  slow.HeadDelayMs = 150;
  server.On("GET", "/close", {closeDelimited});
  server.On("GET", "/silent", {silent});
  server.On("GET", "/slow", {slow});
  server.On("GET", "/ok", {THttpReply::Text(200, "OK", "ok")});
  // Counts per connection: the third one below carries two requests and is closed after the
  // second.
  server.SetCloseAfter(2);

  TScopedFd a = ConnectLoopback(server.Port(), TFamily::IPv6);
  SendAll(a.Get(), "GET /close HTTP/1.1\r\n\r\n");
  std::string all = RecvAll(a.Get(), TestTimeouts::Short());
  // "until close" is 11 characters, so the body must be the very end of what came before the
  // close.
  EXPECT_EQ(all.substr(all.size() - 11), "until close");
  EXPECT_EQ(all.find("Content-Length"), std::string::npos);

  TScopedFd b = ConnectLoopback(server.Port(), TFamily::IPv6);
  SendAll(b.Get(), "GET /silent HTTP/1.1\r\n\r\n");
  // The request is read and recorded, but the connection ends without a single byte of reply.
  EXPECT_EQ(RecvAll(b.Get(), TestTimeouts::Short()), "");

  TScopedFd c = ConnectLoopback(server.Port(), TFamily::IPv6);
  auto started = std::chrono::steady_clock::now();
  Exchange(c.Get(), "GET /slow HTTP/1.1\r\n\r\n", "slow");
  // The clock starts before the request is sent, so it covers the whole 150 ms delay; 140 leaves a
  // little room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 140ms);
  // The second request on the connection is its last.
  SendAll(c.Get(), "GET /ok HTTP/1.1\r\n\r\n");
  std::string last = RecvAll(c.Get(), TestTimeouts::Short());
  EXPECT_NE(last.find("Connection: close\r\n"), std::string::npos) << last;
  EXPECT_EQ(last.substr(last.size() - 2), "ok");
  EXPECT_EQ(server.Connections(), 3);
  std::vector<THttpRequest> requests = server.Requests();
  // /close, /silent, /slow and /ok; the last two share the third connection, which is why
  // requests[3] has Connection 3.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].Connection, 3);
}

TEST(FakeHttpServer, TlsAgainstOpenSslsClient) {
  TTlsOptions tls;
  TFakeHttpServer server(TFamily::IPv4, &tls);
  server.On("POST", "/hl7", {THttpReply::Text(200, "OK", "MSA|AA")});
  TTlsClient client(ConnectLoopback(server.Port()), {});
  ASSERT_TRUE(client.Connect()) << client.Error();
  // A chunked body with one chunk of 3 bytes; the recorded Body below is "MSH", without the chunk
  // framing.
  client.Write("POST /hl7 HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nMSH\r\n0\r\n\r\n");
  std::string reply = client.ReadUntil("MSA|AA");
  EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos) << reply;
  ASSERT_TRUE(server.WaitForRequests(1, TestTimeouts::Short()));
  EXPECT_TRUE(server.Requests()[0].Tls);
  EXPECT_EQ(server.Requests()[0].Body, "MSH");
  EXPECT_EQ(server.Url("/x").rfind("https://127.0.0.1:", 0), 0u);
}

TEST(FakeHttpServer, ConnectProxyRelaysAndRefuses) {
  TFakeHttpServer target;
  target.On("GET", "/inside", {THttpReply::Text(200, "OK", "through the tunnel")});
  TFakeHttpServer proxy;
  proxy.EnableProxy(std::string("Basic dXNlcjpwYXNz"));
  // Left without its closing blank line, so each use can add either that line alone or the
  // credentials first.
  std::string connect = "CONNECT 127.0.0.1:" + std::to_string(target.Port()) + " HTTP/1.1\r\n";

  TScopedFd refused = ConnectLoopback(proxy.Port());
  EXPECT_NE(Exchange(refused.Get(), connect + "\r\n", "\r\n\r\n").find("407 Proxy Authentication Required"),
            std::string::npos);

  TScopedFd unreachable = ConnectLoopback(proxy.Port());
  // The credentials are right here, so the 502 is about the target and not the 407 of a missing
  // login.
  std::string away = Exchange(unreachable.Get(),
                              "CONNECT example.com:443 HTTP/1.1\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n",
                              "\r\n\r\n");
  EXPECT_NE(away.find("502 Bad Gateway"), std::string::npos) << away;

  TScopedFd tunnel = ConnectLoopback(proxy.Port());
  std::string established =
      Exchange(tunnel.Get(), connect + "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n", "\r\n\r\n");
  // Compared whole: bytes after the blank line would already belong to the tunnel and reach the
  // client as the target's.
  EXPECT_EQ(established, "HTTP/1.1 200 Connection established\r\n\r\n");
  // The same descriptor now talks to the target through the proxy.
  std::string inside = Exchange(tunnel.Get(), "GET /inside HTTP/1.1\r\n\r\n", "through the tunnel");
  EXPECT_NE(inside.find("through the tunnel"), std::string::npos) << inside;
  EXPECT_EQ(target.Requests().size(), 1u);
  // The three CONNECTs, refused ones included; the GET inside the tunnel is recorded by the target
  // alone.
  EXPECT_EQ(proxy.Requests().size(), 3u);
  EXPECT_EQ(proxy.Requests()[2].Method, "CONNECT");
}

TEST(FakeSmtpSink, PlainSessionWithRefusalsAndDotUnstuffing) {
  TFakeSmtpSink sink;
  sink.SetGreeting({"first greeting line", "second line"});
  sink.RefuseRecipient("nobody@example.com", "550 5.1.1 no such user");
  TScopedFd fd = ConnectLoopback(sink.Port());
  // A greeting of several lines marks all but its last with "220-"; the space in "220 " tells the
  // client it is over.
  EXPECT_EQ(RecvUntil(fd.Get(), "second line\r\n", TestTimeouts::Short()),
            "220-first greeting line\r\n220 second line\r\n");
  std::string ehlo = Exchange(fd.Get(), "EHLO client.example\r\n", "250 SIZE 10485760\r\n");
  EXPECT_EQ(ehlo.find("STARTTLS"), std::string::npos) << ehlo;
  EXPECT_EQ(Exchange(fd.Get(), "STARTTLS\r\n", "\r\n"), "454 4.7.0 TLS not available\r\n");
  Exchange(fd.Get(), "MAIL FROM:<sender@example.com>\r\n", "\r\n");
  // A refused recipient does not end the transaction: the next RCPT is accepted, and the message
  // lists that one alone.
  EXPECT_EQ(Exchange(fd.Get(), "RCPT TO:<nobody@example.com>\r\n", "\r\n"), "550 5.1.1 no such user\r\n");
  EXPECT_EQ(Exchange(fd.Get(), "RCPT TO:<admin@example.com>\r\n", "\r\n"), "250 2.1.5 Ok\r\n");
  EXPECT_EQ(Exchange(fd.Get(), "DATA\r\n", "\r\n").substr(0, 3), "354");
  // The line "..leading dot" loses its first dot and is kept as ".leading dot"; the lone "." ends
  // the data and is not part of it.
  EXPECT_EQ(Exchange(fd.Get(), "Subject: x\r\n\r\n..leading dot\r\nbody\r\n.\r\n", "\r\n"),
            "250 2.0.0 Ok: queued\r\n");
  EXPECT_EQ(Exchange(fd.Get(), "QUIT\r\n", "\r\n"), "221 2.0.0 Bye\r\n");
  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
  TSmtpMessage message = sink.Messages()[0];
  EXPECT_EQ(message.Helo, "client.example");
  EXPECT_EQ(message.From, "sender@example.com");
  EXPECT_EQ(message.Recipients, std::vector<std::string>{"admin@example.com"});
  EXPECT_EQ(message.Data, "Subject: x\r\n\r\n.leading dot\r\nbody\r\n");
  EXPECT_FALSE(message.Tls);
  EXPECT_EQ(sink.Commands().front(), "EHLO client.example");
}

TEST(FakeSmtpSink, StartTlsWithOpenSslsClient) {
  TTlsOptions tls;
  TFakeSmtpSink sink(TFamily::IPv4, &tls);
  TScopedFd fd = ConnectLoopback(sink.Port());
  RecvUntil(fd.Get(), "ready\r\n", TestTimeouts::Short());
  // The dash shows that more lines follow, so the read goes on to the SIZE line, which ends the
  // reply.
  EXPECT_NE(Exchange(fd.Get(), "EHLO c\r\n", "250 SIZE 10485760\r\n").find("250-STARTTLS\r\n"),
            std::string::npos);
  EXPECT_EQ(Exchange(fd.Get(), "STARTTLS\r\n", "\r\n"), "220 2.0.0 Ready to start TLS\r\n");
  // The TLS client takes over the descriptor, so `fd` must not be used from here on.
  TTlsClient client(std::move(fd), {});
  ASSERT_TRUE(client.Connect()) << client.Error();
  client.Write("EHLO c\r\n");
  // The client greets again inside TLS, and STARTTLS is no longer offered there.
  EXPECT_EQ(client.ReadUntil("250 SIZE 10485760\r\n").find("STARTTLS"), std::string::npos);
  client.Write("MAIL FROM:<a@b.example>\r\nRCPT TO:<c@d.example>\r\nDATA\r\n");
  // The three commands went out in one write; reading through the 354 line also takes the replies
  // to MAIL and RCPT, so the next line read is the one for the message.
  client.ReadUntil("354 End data with <CR><LF>.<CR><LF>\r\n");
  client.Write("hello over TLS\r\n.\r\n");
  EXPECT_EQ(client.ReadUntil("\r\n"), "250 2.0.0 Ok: queued\r\n");
  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Short()));
  EXPECT_TRUE(sink.Messages()[0].Tls);
  EXPECT_EQ(sink.Messages()[0].Data, "hello over TLS\r\n");
}

}  // namespace
}  // namespace halyard::testnet
