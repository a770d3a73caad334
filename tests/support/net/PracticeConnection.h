// A server connection whose messages go to the practice-server double over HTTP on the loopback,
// in plain text as the program's HTTP connection sends them to a server without encipherment:
// for tests that run the client's own requests and readers against the double's answers where a
// connection manager hands out fake connections. Each request is also recorded as the fake
// connection records it. Header only: it needs lib/ebobj's interfaces and the double, which only
// the executables that link both have.
#pragma once

#include <string>
#include <utility>

#include "core/Exception.h"
#include "support/FakeHL7Connection.h"
#include "support/net/PracticeServer.h"

namespace halyard {

class TPracticeConnection : public TFakeHL7Connection {
 public:
  explicit TPracticeConnection(const testnet::TPracticeServer& server,
                               std::string serverName = "Practice")
      : TFakeHL7Connection(std::move(serverName)), FServer(server) {}

  std::string SendHL7Message(const std::string& message, THL7MessageType type) override {
    (void)TFakeHL7Connection::SendHL7Message(message, type);
    return Forward(message);
  }
  std::string SendHL7MessageByteString(const std::string& message,
                                       THL7MessageType type) override {
    (void)TFakeHL7Connection::SendHL7MessageByteString(message, type);
    return Forward(message);
  }

 private:
  std::string Forward(const std::string& message) {
    const std::optional<std::string> reply = FServer.Exchange("/hl7/", message);
    if (!reply) throw Exception("The practice server did not answer");
    return *reply;
  }

  const testnet::TPracticeServer& FServer;
};

}  // namespace halyard
