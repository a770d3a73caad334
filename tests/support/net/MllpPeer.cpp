// The loopback MLLP peer.
#include "support/net/MllpPeer.h"

#include <sys/socket.h>

#include <chrono>

namespace halyard::testnet {

TMllpPeer::TMllpPeer(TResponder responder, const TTlsOptions* tls)
    : TPeerServer(TFamily::IPv4, tls, std::chrono::milliseconds(5000)),
      FResponder(std::move(responder)) {
  Start();
}

TMllpPeer::~TMllpPeer() {
  Stop();
}

std::vector<std::string> TMllpPeer::Payloads() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FPayloads;
}

std::vector<std::vector<std::string>> TMllpPeer::ClientChains() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FClientChains;
}

std::shared_ptr<TPeerStream> TMllpPeer::MakeStream(TScopedFd fd) {
  if (Tls()) return std::make_shared<TTlsStream>(std::move(fd), *Tls(), IoTimeout());
  return TPeerServer::MakeStream(std::move(fd));
}

void TMllpPeer::Serve(std::shared_ptr<TPeerStream> stream, int) {
  if (auto* tls = dynamic_cast<TTlsStream*>(stream.get())) {
    if (!tls->Handshake()) return;
    std::lock_guard<std::mutex> guard(FLock);
    FClientChains.push_back(tls->ClientChain());
  }
  std::string buffer;
  char chunk[4096];
  while (!Stopping().load()) {
    const std::size_t end = buffer.find("\x1c\r");
    if (end == std::string::npos) {
      const int got = stream->ReadSome(chunk, sizeof chunk);
      if (got <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    const std::size_t start = buffer.find('\x0b');
    std::string payload =
        start == std::string::npos || start > end ? std::string() : buffer.substr(start + 1, end - start - 1);
    buffer.erase(0, end + 2);
    {
      std::lock_guard<std::mutex> guard(FLock);
      FPayloads.push_back(payload);
    }
    std::optional<std::string> reply = FResponder(payload);
    if (!reply) break;
    if (!stream->WriteAll("\x0b" + *reply + "\x1c\r")) break;
  }
  ::shutdown(stream->Fd(), SHUT_RDWR);
}

}  // namespace halyard::testnet
