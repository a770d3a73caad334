// Test support for the repository.
#include "RepositoryFixture.h"

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7db/ebSQLiteGenerator.h"
#include "json/RegisterJSON.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/RegisterRepository.h"
#include "repository/ReportTitles.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {

// Static, so that the clock's lambda can read it without capturing a fixture object.
TDateTime RepositoryTest::FNow = 0;

void RepositoryTest::SetUp() {
  FRoot = MakeTestFolder("repository");
  FStore = MakeRef<TFakeStore>();
  TTestServices services;
  services.GlobalStorage = FStore->Global();
  services.UserStorage = FStore->User();
  services.Store = FStore;
  services.BaseDirectory = Base();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  RegisterJSON();
  RegisterHL7();
  RegisterConfig();
  RegisterRepository();
  StartTestFramework(services);
  // Every test starts at the same fixed time. The lambda reads FNow at each call, so a test moves
  // the clock by assigning to it.
  FNow = EncodeDateTime(2026, 6, 15, 10, 30, 0, 0);
  SetDataRepositoryClock([] { return FNow; });
}

void RepositoryTest::TearDown() {
  // The clock and the journal mode are set through free functions and would outlast the fixture,
  // so they are reset for the next test. The folder goes last, once the framework that uses it has
  // stopped.
  SetDataRepositoryClock(nullptr);
  SetDataRepositoryJournalMode({});
  ReleaseSQLiteGenerator();
  ReleaseAllFrameworkConfigs();
  StopTestFramework();
  std::filesystem::remove_all(FRoot);
}

std::string Scalar(TDataRepositorySQLiteBase& database, const std::string& sql) {
  database.CheckDatabase();
  TSQLiteStatement query = database.Database().Prepare(sql);
  if (!query.Step()) return {};
  return query.ColumnText(0);
}

int Count(TDataRepositorySQLiteBase& database, const std::string& sql) {
  // The query must yield a number: with no row Scalar gives "" and std::stoi throws.
  return std::stoi(Scalar(database, sql));
}

std::string RowText(std::int32_t key, const std::string& values) {
  // RowText(2, "a|b") gives "RDT|2||a|b".
  return "RDT|" + std::to_string(key) + "||" + values;
}

void AddReportTitlesTable(TDataRepositorySQLiteTable& database) {
  database.AddTable(kReportTitlesTable,
                    "RDF|7|Key^ST~DeleteDate^TS~Title^ST~Type^ST~Note^ST~Kind^ST~Alt^ST~SCT^ST",
                    true, "G0");
}

}  // namespace halyard
