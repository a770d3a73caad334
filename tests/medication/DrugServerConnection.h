// The connection the drug-database client's tests and figures talk through: "DEFAULT" as a
// server connection that sends its messages over MLLP on the loopback to the fake drug server,
// and the connection manager that names it.
#pragma once

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>

#include "core/StrCase.h"
#include "ebobj/ebTransportServices.h"
#include "support/FakeHL7Connection.h"
#include "support/net/FakeDrugServer.h"
#include "util/UtilExceptions.h"

namespace halyard {

// A server connection whose messages go over MLLP to the fake drug server; a closed connection or
// a silent server is a connection failure.
class TDrugServerConnection : public TFakeHL7Connection {
 public:
  TDrugServerConnection(testnet::TFakeDrugServer& server, std::chrono::milliseconds timeout)
      : TFakeHL7Connection("DEFAULT"), FServer(server), FTimeout(timeout) {}
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType messageType) override {
    Answer("SendHL7Message", "", inMessage, messageType);
    try {
      return FServer.Exchange(inMessage, FTimeout);
    } catch (const std::runtime_error& error) {
      throw EHL7ConnectException(error.what());
    }
  }

 private:
  testnet::TFakeDrugServer& FServer;
  std::chrono::milliseconds FTimeout;
};

class TDrugConnections : public TStubConnectionManager {
 public:
  std::map<std::string, TRef<IHL7Connect>> Servers;
  TRef<IHL7Connect> ServerConnection(const std::string& name) override {
    const auto found = Servers.find(UpperCase(name));
    return found == Servers.end() ? nullptr : found->second;
  }
};

}  // namespace halyard
