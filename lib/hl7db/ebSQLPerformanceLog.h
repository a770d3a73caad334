// The SQL performance log: one file per statement slower than 4000 ms, written as a small HL7
// message of type SQL^X01 with one RDT segment in a folder of its own.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStringList;

class ISQLPerformanceLog : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{49E9BE81-C213-433C-9F8A-872B5A3CC573}";
  // Writes one file for the statement; a file that cannot be written raises.
  virtual void LogSQL(const std::string& methodName, std::int64_t executionTimeMs,
                      const TStringList& sql, const std::string& xmlLog) = 0;
  // Drops the process-wide log, so that the next GetSQLPerformanceLog reads the settings again.
  virtual void Reload() = 0;
};

// The process-wide log, made on first use under a creation lock.
TRef<ISQLPerformanceLog> GetSQLPerformanceLog();
// Tests only: puts `log` in place of the process-wide log (null: made again on next use).
void SetSQLPerformanceLog(TRef<ISQLPerformanceLog> log);

// Hands a slow statement to the process-wide log. A failure to make the log or write its file
// is logged at level 2 and goes no further: the statement itself succeeded.
void RecordSlowSQL(const std::string& methodName, std::int64_t executionTimeMs,
                   const TStringList& sql, const std::string& xmlLog);

}  // namespace halyard
