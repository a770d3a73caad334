// The fixture of the client-exchange tests: the test framework with the fake registrar, the HL7
// classes, and a connection manager that hands out fake connections by server name ("DEFAULT"
// in any case and "" being the default) and refuses other names as the real manager does.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeHL7Connection.h"
#include "core/StrCase.h"
#include "util/ebCommon.h"

namespace halyard {

class TNamedConnections : public TStubConnectionManager {
 public:
  std::string DefaultServer = "Main";
  std::map<std::string, TRef<TFakeHL7Connection>> Servers;
  // Read by the test once the exchanges are over.
  std::vector<std::string> Asked;

  TRef<IHL7Connect> ServerConnection(const std::string& server) override {
    {
      // Look-ups from several threads ask at once.
      std::lock_guard<std::mutex> guard(FAskedLock);
      Asked.push_back(server);
    }
    std::string name = server;
    if (name.empty() || SameText(name, "DEFAULT")) {
      if (DefaultServer.empty())
        ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConnectException>(),
                                          "No default server defined!");
      name = DefaultServer;
    }
    auto found = Servers.find(name);
    if (found == Servers.end())
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConnectException>(),
                                        "Invalid server or Group: %s", {server});
    return found->second;
  }

 private:
  std::mutex FAskedLock;
};

class THL7ClientTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
    Manager->Servers["Main"] = Main;
    Manager->Servers["Other"] = Other;
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });
  }
  void TearDown() override {
    SetConnectionManagerAccessor(nullptr);
    THL7RegistrarTest::TearDown();
  }

 public:
  TRef<TNamedConnections> Manager = MakeRef<TNamedConnections>();
  TRef<TFakeHL7Connection> Main = MakeRef<TFakeHL7Connection>("Main");
  TRef<TFakeHL7Connection> Other = MakeRef<TFakeHL7Connection>("Other");
};

}  // namespace halyard
