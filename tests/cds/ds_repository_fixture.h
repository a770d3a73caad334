// The repository-client tests: the client fixture (fake connections, "DEFAULT" being "Main"),
// the framework's settings in a fake store, and the server's replies as ER7 text.
#pragma once

#include <functional>
#include <string>

#include "config/ConfigObjects.h"
#include "connection/ClientObj.h"
#include "connection/LLPServers.h"
#include "encrypt/ebEncrypt.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFNTestSupport.h"
#include "support/FakeStorage.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {

inline constexpr const char* kDSReplyHeader =
    "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M06|R1|P|2.3.1\rMSA|AA|Q1\r";

// A query reply carrying `segments` (each ending in "\r").
inline std::string DSReply(const std::string& segments = {}) { return kDSReplyHeader + segments; }

class TDSRepositoryTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    THL7ClientTest::SetUp();
    RunningTestFramework().FGlobalStorage = FGlobal;
    ReleaseFrameworkConfig();
    Main->DefaultReply = DSReply();
    Other->DefaultReply = DSReply();
  }
  void TearDown() override {
    ReleaseFrameworkConfig();
    THL7ClientTest::TearDown();
  }
  TLinesLog& Log() { return dynamic_cast<TLinesLog&>(*RunningTestFramework().FLog); }
  // The last message `connection` received, taken apart.
  static TER7Fields LastSent(TFakeHL7Connection& connection) {
    return TER7Fields(connection.Requests().back().Body);
  }

  // Runs `body` with every server name answered by one real MLLP connection to the loopback
  // peer on `port` (server "Lab", no encryption).
  void OverRealMLLP(int port, const std::function<void()>& body) {
    TRef<TFakeSharedStorage> shared = MakeRef<TFakeSharedStorage>();
    RunningTestFramework().FSharedStorage = shared;
    StartEncryptionManager();
    shared->Set("SERVERS\\Lab", "HOSTNAME", "127.0.0.1");
    shared->Set("SERVERS\\Lab", "PORT", std::to_string(port));
    shared->Set("SERVERS\\Lab", "ENCRYPTION", "etNone");
    shared->Set("SERVERS\\Lab", "KEY", "Server Key");
    shared->Set("SERVERS\\Lab", "SIGNING_KEY", "Practice Key");
    GetSocketPool()->UpdateServers();
    {
      TRef<IHL7Connect> lab = TCommonServer::CreateForServer<TIdHL7Server>("Lab", nullptr);
      SetConnectionManagerAccessor(
          [lab] { return TRef<IConnectionManager>(MakeRef<TOneRealConnection>(lab)); });
      body();
    }
    SetConnectionManagerAccessor(nullptr);
    GetSocketPool()->UpdateServers();
    ShutdownEncryptionManager();
  }

  TRef<TFakeStorage> FGlobal = MakeRef<TFakeStorage>();

 private:
  // Hands out one real connection for every name.
  class TOneRealConnection : public TStubConnectionManager {
   public:
    explicit TOneRealConnection(TRef<IHL7Connect> connection)
        : FConnection(std::move(connection)) {}
    TRef<IHL7Connect> ServerConnection(const std::string&) override { return FConnection; }

   private:
    TRef<IHL7Connect> FConnection;
  };
};

}  // namespace halyard
