// Database-maintenance settings: every plain property in its place, the date records of past
// runs as HL7 date text in the state view, the source parts of the connection string, and the
// mail keys read as stored.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/DBMaintenanceConfig.h"
#include "config/DBMaintenanceConfigCasesGen.h"
#include "core/DateUtils.h"

namespace halyard {
namespace {

using DBMaintenanceConfigTest = ConfigTest;

TEST_F(DBMaintenanceConfigTest, EveryPropertyIsInItsPlace) {
  RunCases<IDBMaintenanceConfigGen>(*Config()->DBMaintenanceConfig(), DBMaintenanceConfigCases());
}

TEST_F(DBMaintenanceConfigTest, AnEmptyStoreGivesTheDefaults) {
  TRef<IDBMaintenanceConfig> config = Config()->DBMaintenanceConfig();
  FStore->Global()->WriteString("EMAIL", "OTHER", "x");  // the e-mail settings' defaults stay out
  EXPECT_EQ(config->GetMailServer(), "");
  EXPECT_EQ(config->GetMailAlertTo(), "");
  EXPECT_EQ(config->GetMailAlertFrom(), "");
  EXPECT_TRUE(config->GetDBAutoUpgradeDisabled());
  EXPECT_EQ(config->GetSourceDeleteStrategyType(), TDeleteStrategyType::dsAggressive);
  EXPECT_EQ(config->GetDBPageSize(), 16384);
  EXPECT_EQ(config->GetMaxDaysBetweenBackupAndRestoreInline(), 30);
  EXPECT_DOUBLE_EQ(config->GetLastBackupTimestamp(), -30000);
  EXPECT_DOUBLE_EQ(config->GetLastInlineRestore(), -30000);
  EXPECT_EQ(config->GetSourceDatabasePath(), "");
}

TEST_F(DBMaintenanceConfigTest, StrategiesOutsideTheirRangeReadAggressive) {
  TRef<IDBMaintenanceConfig> config = Config()->DBMaintenanceConfig();
  for (int stored : {0, 1, 2, 3, -1, 256}) {
    SCOPED_TRACE(stored);
    FStore->Global()->WriteInteger("DBMaintenance", "TargetDeleteStrategy", stored);
    const auto expected = stored >= 0 && stored <= 2 ? static_cast<TDeleteStrategyType>(stored)
                                                     : TDeleteStrategyType::dsAggressive;
    EXPECT_EQ(config->GetTargetDeleteStrategyType(), expected);
  }
}

TEST_F(DBMaintenanceConfigTest, DateRecordsKeepTheDayOnly) {
  TRef<IDBMaintenanceConfig> config = Config()->DBMaintenanceConfig();
  config->SetLastBackupTimestamp(EncodeDateTime(2024, 3, 14, 15, 30, 0, 0));
  EXPECT_EQ(FStore->State()->ReadString("DBMaintenance", "LastBackupTimestamp", "?"), "20240314");
  EXPECT_DOUBLE_EQ(config->GetLastBackupTimestamp(), EncodeDate(2024, 3, 14));
  config->SetLastAlternateBackupTimestamp(-30000);
  EXPECT_EQ(FStore->State()->ReadString("DBMaintenance", "LastAlternateBackupTimestamp", "?"), "");
  struct Case {
    const char* Stored;
    TDateTime Read;
  };
  const Case cases[] = {{"2024", EncodeDate(2024, 1, 1)},
                        {"ABCD0101", -30000},
                        {"20240230", -30000},
                        {"", -30000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    FStore->State()->WriteString("DBMaintenance", "LastRestoreTimestamp", c.Stored);
    EXPECT_DOUBLE_EQ(config->GetLastRestoreTimestamp(), c.Read);
  }
  // The alternate backup has keys of its own.
  config->SetLastBackupFileName("main.bak");
  config->SetLastAlternateBackupFileName("alt.bak");
  EXPECT_EQ(config->GetLastBackupFileName(), "main.bak");
}

TEST_F(DBMaintenanceConfigTest, SourcePartsComeFromTheConnectionString) {
  TRef<IDBMaintenanceConfig> config = Config()->DBMaintenanceConfig();
  config->SetDatabaseConnectionString(R"(dbhost:C:\data\main.fdb)");
  EXPECT_EQ(config->GetSourceServerName(), "dbhost");
  EXPECT_EQ(config->GetSourceDatabasePath(), R"(C:\data\)");
  EXPECT_EQ(config->GetSourceDatabaseName(), "main.fdb");
  config->SetDatabaseConnectionString("dbhost:  ");
  EXPECT_EQ(config->GetSourceDatabasePath(), "");
}

}  // namespace
}  // namespace halyard
