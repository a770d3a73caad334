// The HL7 look-up table service: the rows of an HL7 table (code, text, coding system) from
// memory, the disk cache "cache/cds" under the data folder, or the messaging server's master-table
// query; six tables built in. Cache files are written and expired when the service ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

class IHL7CEList;
class TStringList;

inline constexpr const char* kLookupTablesUnit = "DLookupTables";
inline constexpr std::int32_t kLookupTablesPriority = 91;
inline constexpr const char* kHL7TableLookupShutdown = "HL7TableLookup is shutdown";
inline constexpr const char* kFailedToRetrieveLookupValues = "Failed to retrieve lookup values";
inline constexpr const char* kHL7TableFetchLocation = "THL7LookupTables.HL7Table-1";
inline constexpr const char* kHL7TableStoreLocation = "THL7LookupTables.HL7Table-2";
inline constexpr const char* kLookupTablesInitLocation = "THL7LookupTables.Init";
inline constexpr const char* kLookupCacheNameLocation = "THL7LookupTables.CacheFileName";
inline constexpr const char* kLookupCacheLoadLocation = "THL7LookupTables.LoadTableFromCache";
// The notice of the first table the cache folder could not take (told once, until one is written
// again): the folder and why. The tables stay in memory for the run.
inline constexpr const char* kLookupCacheStoreFailedTitle =
    "The look-up table cache cannot be saved";
inline constexpr const char* kLookupCacheStoreFailed =
    "The look-up table cache in %s cannot be written (%s); the tables are kept in memory for "
    "this run";
inline constexpr const char* kTableErrorSubject = "Error retrieving table %s";
inline constexpr const char* kTableErrorBody = "Error with lookup procedure in HL7Table call";
inline constexpr const char* kTableCacheSubFolder = "cache/cds";
inline constexpr const char* kVQQExtension = ".vqq";
inline constexpr const char* kCSVExtension = ".csv";
inline constexpr const char* kRetrieveTableJob = "Retrieve Lookup Table ";
// A cache file older than this when a run ends is deleted, so the table is fetched again.
inline constexpr std::chrono::hours kTableCacheLifetime{48};

// The whole look-up service. The HL7 layer's IHL7TableLookup is its narrow view:
// LookupDescription is CodeDescription and TryLookupDescription is LookupCodeValue.
class IHL7TableLookupService : public virtual IHL7TableLookup {
 public:
  // "" for an empty code; else the code's text, or the code itself when the text is empty or
  // the table has no such code (codes match without regard to case).
  virtual std::string CodeDescription(const std::string& tableName, const std::string& code) = 0;
  // False for an empty code; a missing code gives the code as description and scheme "L"; a
  // found one its text and "HL7" with the table name padded with "0" to four characters.
  virtual bool GetCodingDetails(const std::string& tableName, const std::string& code,
                                std::string& description, std::string& codingScheme) = 0;
  virtual bool GetCodingDetails(const std::string& tableName, const std::string& code,
                                std::string& description) = 0;
  virtual void FillTableList(const std::string& tableName, TStringList& list) = 0;
  // Appends "code=text" per row; each line's object is the table name as an integer (0 when it
  // is none). `inThread`: called on a background thread (no busy indication).
  virtual void HL7Table(const std::string& tableName, bool inThread, TStringList& list) = 0;
  // The rows as a new CE list; empty, never null, when the table cannot be had.
  virtual TRef<IHL7CEList> HL7Table(const std::string& tableName, bool inThread) = 0;
  virtual void Init() = 0;
  // `value` the code's text ("" when none); true when the code is empty or its text is not.
  virtual bool LookupCodeValue(const std::string& tableName, const std::string& code,
                               std::string& value) = 0;
  virtual bool CodeExists(const std::string& tableName, const std::string& code) = 0;
  // Loads the table on a worker of the global thread pool; nothing once the pool is shut down.
  virtual void FetchTableInBackground(const std::string& tableName) = 0;
  // True when the table is held in memory or in the cache folder, so reading it asks no server.
  virtual bool TableAtHand(const std::string& tableName) = 0;
};

// The time cache files are compared with when the service ends (a test clock may replace it).
using TLookupTablesClock = std::function<std::filesystem::file_time_type()>;
void SetLookupTablesClock(TLookupTablesClock clock);

// The process's service, made on first use; EHL7TableLookupShutdown "HL7TableLookup is
// shutdown" before the framework's start-up and after its shut-down.
TRef<IHL7TableLookupService> GetHL7TableLookup();
// The unit's start-up and shut-down procedures (priority 91, "DLookupTables"); registered once.
void RegisterLookupTables();
// The shut-down procedure: refuses further use and drops the service, whose end writes and
// expires the cache files.
void HL7TableLookupStop();
void HL7TableLookupStart();

}  // namespace halyard
