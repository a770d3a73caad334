#include "SQLFixture.h"

#include "core/ebFrame.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7db/RegisterHL7DB.h"
#include "hl7db/ebSQLPerformanceLog.h"

namespace halyard {

void SQLTest::SetUp() {
  RegisterHL7DB();
  ConfigTest::SetUp();
  FLog = MakeRef<TLevelLinesLog>();
  auto* framework = dynamic_cast<TTestFramework*>(Framework().get());
  ASSERT_NE(framework, nullptr);
  framework->FLog = FLog;
  framework->FHL7Registrar = MakeRef<TFakeHL7Registrar>();
  FDb.Open((FRoot / "query.db").string());
}

void SQLTest::TearDown() {
  ResetSQLLoggingSwitches();
  SetSQLClock(nullptr);
  SetSQLPerformanceLog(nullptr);
  FDb.Close();
  ConfigTest::TearDown();
}

}  // namespace halyard
