/*
 * Surrounds each SQL test with a fresh scratch database and the test framework's recording log and
 * fake registrar, then resets the process-wide logging switches, clock and performance log so that
 * nothing set by one test reaches the next.
 */
#include "SQLFixture.h"

#include "core/ebFrame.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7db/RegisterHL7DB.h"
#include "hl7db/ebSQLPerformanceLog.h"

namespace halyard {

std::vector<std::string> QueryColumn(TSQLiteDatabase& db, const std::string& sql) {
  std::vector<std::string> values;
  TSQLiteStatement statement = db.Prepare(sql);
  while (statement.Step())
    values.push_back(statement.ColumnType(0) == 5 ? "<null>" : statement.ColumnText(0));
  return values;
}

void SQLTest::SetUp() {
  RegisterHL7DB();
  ConfigTest::SetUp();
  FLog = MakeRef<TLevelLinesLog>();
  // The log can be exchanged only after ConfigTest::SetUp has made the framework.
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
