// An MLLP peer on the loopback, plain or TLS: reads each framed request, records its payload and
// answers with the frame a responder makes of it (nothing: the connection is closed instead).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/net/PeerServer.h"

namespace halyard::testnet {

class TMllpPeer : public TPeerServer {
 public:
  using TResponder = std::function<std::optional<std::string>(const std::string& payload)>;
  // TLS when `tls` is given.
  explicit TMllpPeer(TResponder responder, const TTlsOptions* tls = nullptr);
  ~TMllpPeer() override;

  std::vector<std::string> Payloads() const;
  // Over TLS: the common names of each connection's client chain, leaf first.
  std::vector<std::vector<std::string>> ClientChains() const;

 protected:
  void Serve(std::shared_ptr<TPeerStream> stream, int number) override;
  std::shared_ptr<TPeerStream> MakeStream(TScopedFd fd) override;

 private:
  TResponder FResponder;
  mutable std::mutex FLock;
  std::vector<std::string> FPayloads;
  std::vector<std::vector<std::string>> FClientChains;
};

}  // namespace halyard::testnet
