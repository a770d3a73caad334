// Named persistent id counters in "DB/Generators.db" under the base directory: increasing ids
// that survive restarts and are unique across every process sharing the data folder.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class ISQLiteGenerator : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9255B7C6-5056-49B3-9F7C-E53B5ADD6D27}";
  // The next id of the generator `name` (exact spelling): its start value the first time
  // ("RESERVEDID" 99999, "UNIQUEID" 100000, any other 1), then the last id plus `increment`.
  // Raises ESQLite3 on a database failure (nothing changed) and EQDException "Generator %s
  // overflow" when the next id would leave the 32-bit range.
  virtual std::int32_t GenerateID(const std::string& name, std::int32_t increment) = 0;
};

// The process-wide generator over the base directory's file, made on first use.
TRef<ISQLiteGenerator> GetSQLiteGenerator();
// Drops the process-wide generator (unit finalisation; tests).
void ReleaseSQLiteGenerator();
// A generator over the given file (its folder is made when missing).
TRef<ISQLiteGenerator> OpenSQLiteGenerator(const std::string& fileName);

}  // namespace halyard
