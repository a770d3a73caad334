// Test support for the repository: a test framework over in-memory stores whose base directory is
// a scratch folder, an injected clock, and small helpers over the repository files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/DateUtils.h"
#include "support/FakeStore.h"

namespace halyard {

class RepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Base() const { return FRoot.string() + "/"; }
  // The injected clock reads this.
  static TDateTime FNow;

  std::filesystem::path FRoot;
  TRef<TFakeStore> FStore;
};

class TDataRepositorySQLiteBase;
class TDataRepositorySQLiteTable;

// The first value of the first row of `sql` on the database's own connection, "" when none.
std::string Scalar(TDataRepositorySQLiteBase& database, const std::string& sql);
int Count(TDataRepositorySQLiteBase& database, const std::string& sql);

// An RDT text of one row: key, empty delete date, the values.
std::string RowText(std::int32_t key, const std::string& values);

// Makes the report-titles table (title, type, note, code kind, alternate, SNOMED code), empty.
void AddReportTitlesTable(TDataRepositorySQLiteTable& database);

}  // namespace halyard
