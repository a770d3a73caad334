// The fixture of the tests of the client's process-wide services (look-up tables, the threaded
// broker, the finders): the client-exchange fixture with lib/hl7client registered (exception
// table, registrar class, look-up tables), the global thread pool, a fresh data folder and a log
// that keeps what it is sent.
#pragma once

#include "collections/ebPxaPool.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"

namespace halyard {

class THL7ClientServicesTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    RegisterHL7Client();
    RegisterGlobalThreadPool();
    THL7ClientTest::SetUp();
    RunningTestFramework().SetBaseDirectory(FData.Path());
    RunningTestFramework().FLog = FLog;
  }
  void TearDown() override {
    THL7ClientTest::TearDown();
    UnregisterHL7Client();
  }

  ScopedFolder FData{"halyard-client"};
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
};

}  // namespace halyard
