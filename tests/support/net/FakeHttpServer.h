// A fake HTTP/1.1 messaging server on the loopback, plain or TLS: replies scripted by method and
// path (Content-Length, chunked with chosen sizes, extensions and trailers, or close-delimited),
// keep-alive, close after N requests, silent close, redirects, slow heads and chunks, error
// mementos, and a relaying CONNECT proxy with 407 and 502 answers. Every request is recorded with
// its connection number and whether it came over TLS.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/net/PeerServer.h"

namespace halyard::testnet {

using THeaderPairs = std::vector<std::pair<std::string, std::string>>;

struct THttpReply {
  enum class TFraming { ContentLength, Chunked, CloseDelimited };
  int Status = 200;
  std::string Reason = "OK";
  THeaderPairs Headers;
  std::string Body;
  TFraming Framing = TFraming::ContentLength;
  // Chunked: the sizes of the chunks in order (the rest of the body goes in one last chunk);
  // an extension written after each size (";name=value"); trailers after the last chunk.
  std::vector<std::size_t> ChunkSizes;
  std::string ChunkExtension;
  THeaderPairs Trailers;
  // Pauses before the status line and before each chunk.
  int HeadDelayMs = 0;
  int ChunkDelayMs = 0;
  // Closes the connection after this reply; SilentClose closes without replying at all.
  bool CloseAfter = false;
  bool SilentClose = false;

  static THttpReply Text(int status, std::string reason, std::string body,
                         std::string contentType = "text/plain");
  // A redirect (301, 302, 303, 307, 308) to `location`.
  static THttpReply Redirect(int status, std::string location);
  // A server error reply: an exception memento as "application/error".
  static THttpReply ErrorMemento(const std::string& className, const std::string& message,
                                 int status = 500);
};

struct THttpRequest {
  std::string Method;
  std::string Target;
  std::string Version;
  THeaderPairs Headers;
  std::string Body;
  int Connection = 0;  // 1 for the first connection accepted, 2 for the next ...
  bool Tls = false;
  // Over TLS: the common names of the client's certificate chain (leaf first; empty when it sent
  // none) and whether a stapled OCSP response went out in this connection's handshake.
  std::vector<std::string> ClientChain;
  bool StapleSent = false;
  // The first header of that name (compared without regard to case), or nothing.
  std::optional<std::string> Header(const std::string& name) const;
};

class TFakeHttpServer : public TPeerServer {
 public:
  // TLS when `tls` is given (its options are copied).
  explicit TFakeHttpServer(TFamily family = TFamily::IPv4, const TTlsOptions* tls = nullptr,
                           std::chrono::milliseconds ioTimeout = std::chrono::milliseconds(5000));
  ~TFakeHttpServer() override;

  // "http://127.0.0.1:<port><path>" (https with TLS; IPv6 hosts in brackets).
  std::string Url(const std::string& path) const;

  // Replies to `method` `path` (the request target without its query): one after another, the
  // last one repeating. Anything else gets 404.
  void On(const std::string& method, const std::string& path, std::vector<THttpReply> replies);
  // Replies to `method` `path` with what `responder` makes of each request (called on the
  // connection's thread).
  using TResponder = std::function<THttpReply(const THttpRequest& request)>;
  void OnRequest(const std::string& method, const std::string& path, TResponder responder);
  // Closes every connection after `count` requests (0: keep-alive without limit).
  void SetCloseAfter(int count);
  // Acts as a CONNECT proxy: relays to the loopback target; without `credentials` matching the
  // Proxy-Authorization header (when given) answers 407; an unreachable or non-loopback target
  // gets 502.
  void EnableProxy(std::optional<std::string> credentials = std::nullopt);

  std::vector<THttpRequest> Requests() const;
  // Waits (bounded) until `count` requests have arrived.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

 protected:
  void Serve(std::shared_ptr<TPeerStream> stream, int number) override;
  std::shared_ptr<TPeerStream> MakeStream(TScopedFd fd) override;

 private:
  bool ReadRequest(TPeerStream& stream, THttpRequest& request);
  bool WriteReply(TPeerStream& stream, const THttpRequest& request, const THttpReply& reply);
  THttpReply Route(const THttpRequest& request);
  void Tunnel(TPeerStream& client, const THttpRequest& request);

  mutable std::mutex FLock;
  std::map<std::string, std::vector<THttpReply>> FRoutes;
  std::map<std::string, std::size_t> FRouteUses;
  std::map<std::string, TResponder> FResponders;
  std::vector<THttpRequest> FRequests;
  int FCloseAfter = 0;
  bool FProxy = false;
  std::optional<std::string> FProxyCredentials;
};

}  // namespace halyard::testnet
