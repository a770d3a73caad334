// The exchange through the real connection manager: servers read from the shared store, a
// fake server kind that answers an HL7 acknowledgement and keeps what it was sent.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "connection/ConnectionManager.h"
#include "connection/FakeServerKind.h"
#include "connection/ServerReachability.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/calls/HL7Combo.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

constexpr const char* kManagerRequest = "MSH|^~\\&|A|B||C|20240601||ORU^R01|CTL9|P|2.3.1\rPID|1\r";

// Answers every message with an acknowledgement that names the server that took it.
class TAckServerKind : public TFakeServerKind {
 public:
  using TFakeServerKind::TFakeServerKind;
  static inline std::mutex Lock;
  static inline std::vector<std::string> Received;

  std::string SendHL7Message(const std::string& inMessage, THL7MessageType) override {
    std::lock_guard<std::mutex> guard(Lock);
    Received.push_back(GetServerName() + ":" + inMessage);
    return "MSH|^~\\&|" + GetServerName() + "|F||C|20240601||ACK|R1|P|2.3.1\rMSA|AA|CTL9\r";
  }
};

class THL7ComboManagerTest : public TServerStoreTest {
 protected:
  void SetUp() override {
    TServerStoreTest::SetUp();
    RegisterHL7();
    RegisterServerKind<TAckServerKind>("TAckServerKind");
    ClearConnectionCaches();
    TAckServerKind::Received.clear();
    for (const char* name : {"Alpha", "Beta"}) {
      FShared->Set(std::string("SERVERS\\") + name, "CLASSNAME", "TAckServerKind");
      FShared->Set(std::string("SERVERS\\") + name, "HOSTNAME", std::string(name) + ".example");
    }
    FGlobal->Set("GENERAL", "SERVER", "Alpha");
    Manager = MakeRef<TConnectionManager>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });
  }
  void TearDown() override {
    SetConnectionManagerAccessor(nullptr);
    Manager = nullptr;
    ClearConnectionCaches();
    RegisterServerKind("TAckServerKind", nullptr);
    TServerStoreTest::TearDown();
  }
  TRef<TConnectionManager> Manager;
};

TEST_F(THL7ComboManagerTest, NamesResolveThroughTheManager) {
  struct Case {
    const char* ComponentServer;
    const char* Given;
    const char* Server;  // the server that took the message
  };
  const Case cases[] = {
      {"DEFAULT", "", "Alpha"},        {"DEFAULT", "DEFAULT", "Alpha"},
      {"DEFAULT", "default", "Alpha"}, {"Beta", "DEFAULT", "Beta"},
      {"DEFAULT", "Beta", "Beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ComponentServer) + " / " + c.Given);
    THL7Combo combo;
    combo.SetServerName(c.ComponentServer);
    combo.LoadFromString(kManagerRequest);
    const std::string reply = combo.Execute(THL7MessageType::mtORU_R, c.Given);
    EXPECT_NE(reply.find(std::string("|") + c.Server + "|F|"), std::string::npos) << reply;
    ASSERT_FALSE(TAckServerKind::Received.empty());
    EXPECT_EQ(TAckServerKind::Received.back(), std::string(c.Server) + ":" + kManagerRequest);
  }
  THL7Combo combo;
  combo.LoadFromString(kManagerRequest);
  ExpectRaises<EHL7ConnectException>([&] { combo.Execute(THL7MessageType::mtORU_R, "Nowhere"); },
                                     "Invalid server or Group: Nowhere");
  EXPECT_EQ(combo.AsString(), kManagerRequest);
}

}  // namespace
}  // namespace halyard
