/*
 * Stores the backup and restore dates as HL7 date text in the state configuration, and gets the
 * source database's server, directory and file name by splitting the connection string on each
 * call.
 */
#include "config/DBMaintenanceConfig.h"

#include "config/ConfigTextRoutines.h"
#include "hl7/types/HL7DateTime.h"

namespace halyard {

namespace {
constexpr const char* kSection = "DBMaintenance";
}  // namespace

TDateTime TDBMaintenanceConfig::ReadDateRecord(const char* key) {
  // The bracket lives until the function returns, so the read happens inside it.
  TConfigBracket bracket(false);
  return HL7DTToDateTime(ConfigStorage(TConfigStore::csState)->ReadString(kSection, key, ""));
}

void TDBMaintenanceConfig::WriteDateRecord(const char* key, TDateTime value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csState)->WriteString(kSection, key, DateTimeToHL7Date(value));
}

// #Property turns the property name into the storage key, so renaming a property also moves its
// record to a new key and leaves the old value unread.
#define HALYARD_DATE_RECORD(Property)                                           \
  TDateTime TDBMaintenanceConfig::Get##Property() { return ReadDateRecord(#Property); } \
  void TDBMaintenanceConfig::Set##Property(TDateTime value) { WriteDateRecord(#Property, value); }

HALYARD_DATE_RECORD(LastAlternateBackupTimestamp)
HALYARD_DATE_RECORD(LastBackupTimestamp)
HALYARD_DATE_RECORD(LastInlineRestore)
HALYARD_DATE_RECORD(LastRestoreTimestamp)
#undef HALYARD_DATE_RECORD

std::string TDBMaintenanceConfig::GetSourceServerName() {
  return DatabaseConnectionServer(GetDatabaseConnectionString());
}

std::string TDBMaintenanceConfig::GetSourceDatabasePath() {
  return DatabaseConnectionDirectory(GetDatabaseConnectionString());
}

std::string TDBMaintenanceConfig::GetSourceDatabaseName() {
  return DatabaseConnectionFileName(GetDatabaseConnectionString());
}

}  // namespace halyard
