// The repository-client tests: the client fixture (fake connections, "DEFAULT" being "Main"),
// the framework's settings in a fake store, and the server's replies as ER7 text.
#pragma once

#include <string>

#include "config/ConfigObjects.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFNTestSupport.h"
#include "support/FakeStorage.h"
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

  TRef<TFakeStorage> FGlobal = MakeRef<TFakeStorage>();
};

}  // namespace halyard
