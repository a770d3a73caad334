// The server database and its upkeep: how to reach it, the source, target and migration
// databases with their backups and delete strategies, SQL logging at start-up, where alert mail
// goes, and the records of the last backup, restore and migration runs (kept in the state view).
#pragma once

#include "config/DBMaintenanceConfigGen.h"

namespace halyard {

class IDBMaintenanceConfig : public virtual IDBMaintenanceConfigGen {
 public:
  // Parts of DatabaseConnectionString, read afresh on every call.
  virtual std::string GetSourceServerName() = 0;
  virtual std::string GetSourceDatabasePath() = 0;
  virtual std::string GetSourceDatabaseName() = 0;
};

class TDBMaintenanceConfig : public TDBMaintenanceConfigGen, public virtual IDBMaintenanceConfig {
 public:
  using TDBMaintenanceConfigGen::TDBMaintenanceConfigGen;

  // Date records: HL7 date text "yyyymmdd", the time of day dropped; the null date -30000 is
  // the empty text, and text that names no date reads as it.
  TDateTime GetLastAlternateBackupTimestamp() override;
  void SetLastAlternateBackupTimestamp(TDateTime value) override;
  TDateTime GetLastBackupTimestamp() override;
  void SetLastBackupTimestamp(TDateTime value) override;
  TDateTime GetLastInlineRestore() override;
  void SetLastInlineRestore(TDateTime value) override;
  TDateTime GetLastRestoreTimestamp() override;
  void SetLastRestoreTimestamp(TDateTime value) override;

  std::string GetSourceServerName() override;
  std::string GetSourceDatabasePath() override;
  std::string GetSourceDatabaseName() override;

 private:
  TDateTime ReadDateRecord(const char* key);
  void WriteDateRecord(const char* key, TDateTime value);
};

}  // namespace halyard
