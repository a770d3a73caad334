// The fixture of the registrar's server-facing tests: the real registrar in a test framework
// over an in-memory store and a data folder of its own, the HL7 classes, and a connection
// manager of fake connections whose server a test switches between reachable and not.
#pragma once

#include <atomic>
#include <string>

#include "config/ConfigObjects.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"

namespace halyard {

class TReachableConnections : public TNamedConnections {
 public:
  std::atomic<bool> Alive{true};
  bool GetServerAlive() override { return Alive; }
  std::string GetDefaultServer() override { return DefaultServer; }
};

// A reply of the fake server to a remote call: MSA, QAK "OK", one column and `rows`.
inline std::string RegistrarRPCReply(const std::vector<std::string>& rows) {
  std::string text = "MSH|^~\\&|SRV|FAC||C|20240601||SPR|R1|P|2.3.1\rMSA|AA\rQAK||OK\rRDF|1|VALUE^ST\r";
  for (const std::string& row : rows) text += "RDT|" + row + "\r";
  return text;
}

class THL7RegistrarServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    TTestServices services;
    services.Store = Store;
    services.GlobalStorage = Store->Global();
    services.Log = Log;
    services.BaseDirectory = Folder.Path() + "/";
    StartTestFramework(services);
    Registrar = MakeRef<THL7Registrar>();
    RunningTestFramework().FHL7Registrar = Registrar;
    Manager->Servers["Main"] = Main;
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });
  }
  void TearDown() override {
    SetConnectionManagerAccessor(nullptr);
    RunningTestFramework().FHL7Registrar = nullptr;
    Registrar = nullptr;
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  TFakeStorage& Global() { return *Store->Global(); }
  std::size_t Requests() const { return Main->Requests().size(); }

  ScopedFolder Folder{"registrar"};
  TRef<TFakeStore> Store = MakeRef<TFakeStore>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<THL7Registrar> Registrar;
  TRef<TReachableConnections> Manager = MakeRef<TReachableConnections>();
  TRef<TFakeHL7Connection> Main = MakeRef<TFakeHL7Connection>("Main");
};

}  // namespace halyard
