/*
 * Answers HTTP/1.1 requests on the loopback with replies set up beforehand, over plain TCP or TLS,
 * and relays CONNECT tunnels when the proxy is enabled. Serve handles one connection: it loops
 * through ReadRequest, Route and WriteReply until a reply, the client or Stop() ends it, or hands
 * the connection to Tunnel. FLock guards the routes, responders, settings and recorded requests,
 * so a test can change or read them while connections are being served. A request is recorded
 * before it is answered, so it can show up in Requests() before its reply has gone out.
 */
#include "support/net/FakeHttpServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace halyard::testnet {

namespace {

constexpr int kSliceMs = 50;  // the relay checks for Stop() this often
// Bounds each line by itself (request line, header, chunk size, trailer), not the head as a whole.
constexpr std::size_t kMaxHeadLine = 16384;

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string HexSize(std::size_t size) {
  char text[32];
  std::snprintf(text, sizeof text, "%zx", size);
  return text;
}

// Sleeps in steps of at most 10 ms so that a stop cuts a long delay short; false means the stop
// was seen. The steps are not trimmed to the deadline: 25 ms takes three of them, about 30 ms.
bool Pause(int ms, const std::atomic<bool>& stop) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (stop.load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
  }
  return true;
}

bool IsLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "::1" || host == "localhost" || host == "[::1]";
}

}  // namespace

THttpReply THttpReply::Text(int status, std::string reason, std::string body,
                            std::string contentType) {
  THttpReply reply;
  reply.Status = status;
  reply.Reason = std::move(reason);
  reply.Body = std::move(body);
  reply.Headers.push_back({"Content-Type", std::move(contentType)});
  return reply;
}

THttpReply THttpReply::Redirect(int status, std::string location) {
  THttpReply reply;
  reply.Status = status;
  reply.Reason = status == 301 ? "Moved Permanently" : status == 303 ? "See Other" : "Found";
  reply.Headers.push_back({"Location", std::move(location)});
  return reply;
}

THttpReply THttpReply::ErrorMemento(const std::string& className, const std::string& message,
                                    int status) {
  std::string memento =
      "CLASSNAME=" + className + "\r\nERRORCODE=-1\r\nMESSAGE=" + message + "\r\n";
  return Text(status, "Internal Server Error", memento, "application/error");
}

// Letter case of the name is ignored and the first of several equal headers wins. nullopt means
// the header is absent, as opposed to present with an empty value.
std::optional<std::string> THttpRequest::Header(const std::string& name) const {
  std::string wanted = Lower(name);
  for (const auto& [key, value] : Headers)
    if (Lower(key) == wanted) return value;
  return std::nullopt;
}

TFakeHttpServer::TFakeHttpServer(TFamily family, const TTlsOptions* tls,
                                 std::chrono::milliseconds ioTimeout)
    : TPeerServer(family, tls, ioTimeout) {
  // Started in the body, when this class's own members exist, because a connection may use them at
  // once.
  Start();
}

TFakeHttpServer::~TFakeHttpServer() {
  // Must come before the members are destroyed, since connections still being served use the lock
  // and the maps.
  Stop();
}

std::string TFakeHttpServer::Url(const std::string& path) const {
  std::string host = Family() == TFamily::IPv6 ? "[::1]" : Host();
  return std::string(Tls() ? "https" : "http") + "://" + host + ":" + std::to_string(Port()) + path;
}

// The path is matched without a query, which Route cuts off. Setting a route again replaces its
// replies and starts from the first one.
void TFakeHttpServer::On(const std::string& method, const std::string& path,
                         std::vector<THttpReply> replies) {
  std::lock_guard<std::mutex> guard(FLock);
  FRoutes[method + " " + path] = std::move(replies);
  FRouteUses[method + " " + path] = 0;
}

// Takes precedence over replies set with On for the same method and path; an empty responder lets
// those answer again.
void TFakeHttpServer::OnRequest(const std::string& method, const std::string& path,
                                TResponder responder) {
  std::lock_guard<std::mutex> guard(FLock);
  FResponders[method + " " + path] = std::move(responder);
}

// Counts the replies of each connection separately; 0 or less sets no limit. Serve reads it for
// every request, so a change also reaches connections already open.
void TFakeHttpServer::SetCloseAfter(int count) {
  std::lock_guard<std::mutex> guard(FLock);
  FCloseAfter = count;
}

// The credentials are compared with the whole Proxy-Authorization value, scheme included ("Basic
// ..."). nullopt lets every client through.
void TFakeHttpServer::EnableProxy(std::optional<std::string> credentials) {
  std::lock_guard<std::mutex> guard(FLock);
  FProxy = true;
  FProxyCredentials = std::move(credentials);
}

std::vector<THttpRequest> TFakeHttpServer::Requests() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FRequests;
}

bool TFakeHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitForCount([this] { return Requests().size(); }, count, timeout);
}

std::shared_ptr<TPeerStream> TFakeHttpServer::MakeStream(TScopedFd fd) {
  // A reply goes out as head and body in two writes; without this the body would wait for the
  // client's delayed acknowledgement of the head, 40 ms per kept-alive exchange.
  int one = 1;
  ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (Tls()) return std::make_shared<TTlsStream>(std::move(fd), *Tls(), IoTimeout());
  return TPeerServer::MakeStream(std::move(fd));
}

void TFakeHttpServer::Serve(std::shared_ptr<TPeerStream> stream, int number) {
  if (auto* tls = dynamic_cast<TTlsStream*>(stream.get()); tls != nullptr && !tls->Handshake())
    return;
  int served = 0;
  while (!Stopping().load()) {
    THttpRequest request;
    request.Connection = number;
    request.Tls = stream->IsTls();
    if (!ReadRequest(*stream, request)) break;
    if (auto* tls = dynamic_cast<TTlsStream*>(stream.get())) {
      request.ClientChain = tls->CurrentClientChain();
      request.StapleSent = tls->StapleSent();
    }
    // Copied out under the lock so that the reply, which may be delayed on purpose, is written
    // without holding up other connections.
    bool proxy;
    int closeAfter;
    {
      std::lock_guard<std::mutex> guard(FLock);
      FRequests.push_back(request);
      proxy = FProxy;
      closeAfter = FCloseAfter;
    }
    if (proxy && request.Method == "CONNECT") {
      Tunnel(*stream, request);
      break;
    }
    THttpReply reply = Route(request);
    if (reply.SilentClose) break;
    ++served;
    // With closeAfter 2, the first reply leaves the connection open and the second closes it.
    bool close = reply.CloseAfter || (closeAfter > 0 && served >= closeAfter) ||
                 Lower(request.Header("Connection").value_or("")) == "close" ||
                 reply.Framing == THttpReply::TFraming::CloseDelimited;
    // A close-delimited reply gets this header from WriteReply, so adding it here would send it
    // twice.
    if (close && reply.Framing != THttpReply::TFraming::CloseDelimited)
      reply.Headers.push_back({"Connection", "close"});
    if (!WriteReply(*stream, request, reply) || close) break;
  }
  // Has to precede the shutdown, after which nothing can be sent. It tells a TLS client that the
  // data ended on purpose and was not cut off.
  if (auto* tls = dynamic_cast<TTlsStream*>(stream.get())) tls->CloseNotify();
  ::shutdown(stream->Fd(), SHUT_RDWR);
}

bool TFakeHttpServer::ReadRequest(TPeerStream& stream, THttpRequest& request) {
  std::string line = stream.ReadLine(kMaxHeadLine);
  if (line.empty()) return false;
  line = Trim(line);
  // Splitting at the first and the last space keeps a target with spaces whole: "GET /a b
  // HTTP/1.1" gives "/a b". A line with fewer than two spaces is refused.
  std::size_t first = line.find(' ');
  std::size_t second = line.rfind(' ');
  if (first == std::string::npos || second == first) return false;
  request.Method = line.substr(0, first);
  request.Target = line.substr(first + 1, second - first - 1);
  request.Version = line.substr(second + 1);
  for (;;) {
    std::string header = stream.ReadLine(kMaxHeadLine);
    // Tested before trimming: a blank line still has its line ending here and ends the head below,
    // while an empty string means no line came.
    if (header.empty()) return false;
    header = Trim(header);
    if (header.empty()) break;
    std::size_t colon = header.find(':');
    if (colon == std::string::npos) continue;
    request.Headers.push_back({Trim(header.substr(0, colon)), Trim(header.substr(colon + 1))});
  }
  if (Lower(request.Header("Transfer-Encoding").value_or("")) == "chunked") {
    for (;;) {
      std::string size = stream.ReadLine(kMaxHeadLine);
      if (size.empty()) return false;
      // Sizes are hexadecimal and an extension after ";" is dropped: "1a;x=1" reads 26 bytes.
      std::size_t length = std::stoul(Trim(size).substr(0, Trim(size).find(';')), nullptr, 16);
      if (length == 0) {
        // Trailers are read and discarded so that the next request on the connection starts at its
        // own first line.
        while (!Trim(stream.ReadLine(kMaxHeadLine)).empty()) {
        }
        break;
      }
      request.Body += stream.ReadExactly(length);
      stream.ReadLine(kMaxHeadLine);
    }
  } else if (auto length = request.Header("Content-Length")) {
    request.Body = stream.ReadExactly(std::stoul(*length));
  }
  return true;
}

THttpReply TFakeHttpServer::Route(const THttpRequest& request) {
  std::string path = request.Target.substr(0, request.Target.find('?'));
  TResponder responder;
  {
    // The responder is copied and then called without the lock, so it may itself call methods such
    // as On or Requests, which would otherwise deadlock.
    std::lock_guard<std::mutex> guard(FLock);
    auto found = FResponders.find(request.Method + " " + path);
    if (found != FResponders.end()) responder = found->second;
  }
  if (responder) return responder(request);
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FRoutes.find(request.Method + " " + path);
  if (found == FRoutes.end() || found->second.empty())
    return THttpReply::Text(404, "Not Found", "no route for " + request.Method + " " + path);
  std::size_t& uses = FRouteUses[found->first];
  // The last reply repeats: with two replies, uses 0, 1, 2 and 3 pick the first, second, second
  // and second.
  const THttpReply& reply = found->second[std::min(uses, found->second.size() - 1)];
  ++uses;
  return reply;
}

bool TFakeHttpServer::WriteReply(TPeerStream& stream, const THttpRequest& request,
                                 const THttpReply& reply) {
  if (reply.HeadDelayMs > 0 && !Pause(reply.HeadDelayMs, Stopping())) return false;
  std::string head = "HTTP/1.1 " + std::to_string(reply.Status) + " " + reply.Reason + "\r\n";
  for (const auto& [name, value] : reply.Headers) head += name + ": " + value + "\r\n";
  // These replies end after the head, yet it still carries the framing header, so HEAD reports the
  // length of the body it leaves out.
  bool noBody = request.Method == "HEAD" || reply.Status == 204 || reply.Status == 304;
  switch (reply.Framing) {
    case THttpReply::TFraming::ContentLength:
      head += "Content-Length: " + std::to_string(reply.Body.size()) + "\r\n";
      break;
    case THttpReply::TFraming::Chunked:
      head += "Transfer-Encoding: chunked\r\n";
      break;
    case THttpReply::TFraming::CloseDelimited:
      head += "Connection: close\r\n";
      break;
  }
  head += "\r\n";
  if (!stream.WriteAll(head)) return false;
  if (noBody) return true;
  if (reply.Framing != THttpReply::TFraming::Chunked) return stream.WriteAll(reply.Body);
  std::size_t at = 0;
  std::vector<std::size_t> sizes = reply.ChunkSizes;
  std::size_t planned = 0;
  for (std::size_t size : sizes) planned += size;
  // Whatever the planned sizes leave over becomes one more chunk: a body of 10 bytes with sizes
  // {4} goes out as 4 and 6.
  if (planned < reply.Body.size()) sizes.push_back(reply.Body.size() - planned);
  for (std::size_t size : sizes) {
    size = std::min(size, reply.Body.size() - at);
    // A chunk of size zero would mark the end of the body, so it is never sent from the plan.
    if (size == 0) continue;
    if (reply.ChunkDelayMs > 0 && !Pause(reply.ChunkDelayMs, Stopping())) return false;
    if (!stream.WriteAll(HexSize(size) + reply.ChunkExtension + "\r\n" +
                         reply.Body.substr(at, size) + "\r\n"))
      return false;
    at += size;
  }
  std::string last = "0" + reply.ChunkExtension + "\r\n";
  for (const auto& [name, value] : reply.Trailers) last += name + ": " + value + "\r\n";
  return stream.WriteAll(last + "\r\n");
}

void TFakeHttpServer::Tunnel(TPeerStream& client, const THttpRequest& request) {
  std::optional<std::string> credentials;
  {
    std::lock_guard<std::mutex> guard(FLock);
    credentials = FProxyCredentials;
  }
  // A missing header compares unequal to set credentials, so it gets the 407 too. Serve closes the
  // connection afterwards, and the client has to retry on a new one.
  if (credentials && request.Header("Proxy-Authorization") != credentials) {
    THttpReply reply = THttpReply::Text(407, "Proxy Authentication Required", "");
    reply.Headers.push_back({"Proxy-Authenticate", "Basic realm=\"fake proxy\""});
    WriteReply(client, request, reply);
    return;
  }
  // The last colon separates the port, so "[::1]:8443" gives the host "[::1]" and port 8443.
  std::size_t colon = request.Target.rfind(':');
  std::string host = colon == std::string::npos ? request.Target : request.Target.substr(0, colon);
  int port = colon == std::string::npos ? 443 : std::atoi(request.Target.c_str() + colon + 1);
  // The relay never leaves the machine.
  TScopedFd upstream;
  if (IsLoopbackHost(host) && port > 0) {
    try {
      upstream =
          ConnectLoopback(port, host == "::1" || host == "[::1]" ? TFamily::IPv6 : TFamily::IPv4);
    } catch (const std::exception&) {
    }
  }
  if (!upstream) {
    WriteReply(client, request,
               THttpReply::Text(502, "Bad Gateway", "cannot reach " + request.Target));
    return;
  }
  if (!client.WriteAll("HTTP/1.1 200 Connection established\r\n\r\n")) return;
  // Bytes that the stream read ahead, past the CONNECT head, are no longer in the socket, and poll
  // would not report them; they go upstream first.
  if (!client.Pending().empty() && !SendAll(upstream.Get(), client.Pending())) return;
  client.Pending().clear();
  char block[16384];
  while (!Stopping().load()) {
    pollfd fds[2] = {{client.Fd(), POLLIN, 0}, {upstream.Get(), POLLIN, 0}};
    int ready = poll(fds, 2, kSliceMs);
    if (ready < 0) break;
    if (ready == 0) continue;
    // Any event counts, not only POLLIN, so that a hang-up or error reaches the read, which then
    // ends the relay. The end of either side stops both directions.
    if (fds[0].revents != 0) {
      int n = client.ReadSome(block, sizeof block);
      if (n <= 0 || !SendAll(upstream.Get(), std::string_view(block, static_cast<std::size_t>(n))))
        break;
    }
    if (fds[1].revents != 0) {
      ssize_t n = ::recv(upstream.Get(), block, sizeof block, 0);
      if (n <= 0 || !client.WriteAll(std::string_view(block, static_cast<std::size_t>(n)))) break;
    }
  }
}

}  // namespace halyard::testnet
