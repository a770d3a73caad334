// The repository database classes, each layer adding to the one below: the connection and its
// schema hook, the file's settings row, the table catalogue, tables with their full-text index,
// search, update checks and rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "store/SQLiteDB.h"

namespace halyard {

class IDataRepositoryColumnData;
class IDataRepositoryDataList;
class IDataRepositoryTableMetaData;
class IDataRepositoryTableMetaDataItem;
class IHL7Message;
class THL7MsgTranslator;
class TStringList;

// ---------------------------------------------------------------------------------------------
// Clock, files and clean-up

// The repository's clock (deletion times, user-code dates, "today", the orphan check); null
// restores the system clock. Tests inject one.
using TDataRepositoryClock = std::function<TDateTime()>;
void SetDataRepositoryClock(TDataRepositoryClock clock);
TDateTime DataRepositoryNow();

// The journal mode files are opened with: "WAL" unless set. The I/O-fault VFS has no shared
// memory, so the tests that use it set "DELETE".
void SetDataRepositoryJournalMode(const std::string& mode);

inline constexpr const char* kInvalidDatabaseIdentifier = "Invalid database identifier \"%s\"";
inline constexpr const char* kUnableToDeleteFile = "Unable to delete file \"%s\": %s";
inline constexpr const char* kFTS3Missing =
    "SQLite of this system has no FTS3 full-text module; the data repository needs it";

// The upstream identifier as it may name a file: letters, digits, "-", "_" and "." kept, leading
// "." dropped, at most 100 characters, upper case. Raises EDataRepository
// kInvalidDatabaseIdentifier when nothing is left of a non-empty identifier.
std::string SafeDatabaseIdentifier(const std::string& identifier);
// Base directory + "data_repository.db3" for no identifier, else + "data_repository/<ID>.db3".
std::string DataRepositoryFilename(const std::string& upstreamIdentifier);
std::string UserCodesFilename();
// The periodic removal of repository files of "data_repository/" unused for more than six
// months. Spares the file of the configuration's last database identifier and every file a
// connection of this process holds open; a removed file's "-wal" and "-shm" go with it.
void DeleteOrphanedDataRepositories();

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteBase

// One connection to one file. Opens on first use (creating the file, its folder and its schema),
// in WAL mode with a 5000 ms busy time-out. Used by one thread at a time.
class TDataRepositorySQLiteBase {
 public:
  TDataRepositorySQLiteBase();
  virtual ~TDataRepositorySQLiteBase();
  TDataRepositorySQLiteBase(const TDataRepositorySQLiteBase&) = delete;
  TDataRepositorySQLiteBase& operator=(const TDataRepositorySQLiteBase&) = delete;

  virtual std::string Filename() const { return {}; }
  virtual void PerformUpgradeChecks() {}

  void CheckDatabase();
  void DisconnectDatabase();
  // Closes and deletes the file (with its "-wal" and "-shm"); raises EQDException
  // kUnableToDeleteFile when it cannot.
  void DeleteDatabase();
  bool DatabaseExists() const;
  void ReconnectDatabase();
  bool DatabaseOpen() const { return FDatabaseOpen; }
  // The open connection (after CheckDatabase).
  TSQLiteDatabase& Database() { return FDatabase; }

  // Executes every statement of the text; true when the last one changed a row.
  bool ExecuteSQL(const std::string& sql);
  void AddColumn(const std::string& table, const std::string& column, const std::string& type);
  void AddColumnIfMissing(const std::vector<std::string>& columns, const std::string& table,
                          const std::string& column, const std::string& type);
  std::vector<std::string> RetrieveColumnNames(const std::string& table);
  bool SQLiteTableExists(const std::string& table);

  // Several changes as one transaction: a batch of rows with its continuation pointer commits
  // whole or not at all. Brackets nest; RollbackBatch undoes the whole outermost batch.
  void BeginBatch();
  void CommitBatch();
  void RollbackBatch();

 protected:
  virtual void CreateOrUpdateTables() {}
  // After the connection closed: what a layer read from the file is forgotten.
  virtual void ForgetFileState() {}
  // The statement for `sql`, prepared once per connection and reset with its bindings cleared.
  TSQLiteStatement& Statement(const std::string& sql);
  // Runs `work` in one immediate transaction, rolled back when it raises.
  void InTransaction(const std::function<void()>& work);
  // Binds, steps once and resets a data-changing statement in its own transaction.
  void RunChange(const std::string& sql, const std::function<void(TSQLiteStatement&)>& bind);

 private:
  void Open();

  TSQLiteDatabase FDatabase;
  bool FDatabaseOpen = false;
  std::string FOpenFileName;
  std::unordered_map<std::string, std::unique_ptr<TSQLiteStatement>> FStatements;
};

// The row index of a table: blanks replaced by "_", then "_SEARCH_IDX" or "_IDX".
std::string DataRepositoryIndexName(const std::string& tableName, bool fullTextSearch);

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteConfig

// The file's settings row (`database_config`) and the upstream identifier that picks the file.
class TDataRepositorySQLiteConfig : public TDataRepositorySQLiteBase {
 public:
  std::string Filename() const override;
  // The file's own `local_guid`, upper case.
  std::string DatabaseIdentifier();
  // 0 without a row; today at midnight for a NULL, empty or unreadable value.
  TDateTime LastUpdated();
  void SetLastUpdated(TDateTime value);
  TDateTime SubscribedLastUpdated();
  void SetSubscribedLastUpdated(TDateTime value);
  void ResetLastUpdated();
  std::string UpstreamDatabaseIdentifier() const { return FUpstreamDatabaseIdentifier; }
  // A text other than the current one (ignoring case) switches the connection to its file.
  void SetUpstreamDatabaseIdentifier(const std::string& value);

 protected:
  void CreateOrUpdateTables() override;
  void ForgetFileState() override { FDatabaseIdentifier.clear(); }
  bool ReadSetting(const std::string& column, std::string& value);
  void WriteSetting(const std::string& column, const std::string& value);

 private:
  TDateTime ReadTimestamp(const std::string& column);

  std::string FDatabaseIdentifier;
  std::string FUpstreamDatabaseIdentifier;
};

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteMetaData

// The catalogue `table_metadata`. Look-ups by name ignore case where the name says "ignoring
// case" and match exactly otherwise.
class TDataRepositorySQLiteMetaData : public TDataRepositorySQLiteConfig {
 public:
  // Ignoring case.
  bool TableExists(const std::string& tableName);
  TRef<IDataRepositoryColumnData> ColumnDefinitions(const std::string& tableName);
  std::int32_t RetrieveTableNames(TStringList* list);
  std::string RetrieveContinuationPointerMetaData(const std::string& tableName);
  bool RetrieveFullTextSearchConfig(const std::string& tableName);
  std::string RetrieveTableUniqueIdentifier(const std::string& tableName);
  // The table's own pointer: the highest `id` it ever gave.
  std::string RetrieveContinuationPointer(const std::string& tableName);
  std::int32_t RetrieveRecordCount(const std::string& tableName);

  void InsertTableMetadata(const std::string& tableName, const std::string& columnDefinitions,
                           bool fullTextSearch, const std::string& uniqueIdentifier);
  void DeleteTableMetadata(const std::string& tableName);
  void UpdateContinuationPointerMetadata(const std::string& tableName, const std::string& value);
  void ResetContinuationPointerMetadata(const std::string& tableName);
  void ResetAllContinuationPointersMetadata();
  void UpdateUpstreamGuidMetadata(const std::string& tableName, const std::string& guid);
  void UpdateFullTextSearchMetadata(const std::string& tableName, bool value);

  // Record counts -1 unless `includeRecordCount`.
  TRef<IDataRepositoryTableMetaData> RetrieveTableMetaData(bool includeRecordCount);

 protected:
  void CreateOrUpdateTables() override;

 private:
  std::string ReadCatalogueText(const std::string& column, const std::string& tableName,
                                bool& found);
};

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLite

// Tables with their row index, full-text table and triggers.
class TDataRepositorySQLite : public TDataRepositorySQLiteMetaData {
 public:
  void AddTable(const std::string& tableName, const std::string& columnDefinitions,
                bool fullTextSearchEnabled, const std::string& uniqueIdentifier);
  // A name containing "_SEARCH" (any case) drops only that table and its triggers.
  void DeleteTable(const std::string& tableName);
  void EnableFullTextSearch(const std::string& tableName);
  void DisableFullTextSearch(const std::string& tableName);
  void PerformUpgradeChecks() override;

 private:
  void DropTable(const std::string& tableName);
  void DropTrigger(const std::string& triggerName);
  void DropIndex(const std::string& stem);
  void CreateRowIndex(const std::string& tableName, bool fullTextSearch);
  void CreateSearchTable(const std::string& tableName);
  void CreateSearchTriggers(const std::string& tableName);
  void FillSearchTable(const std::string& tableName);
  void DeleteTableUnlocked(const std::string& tableName);
  void EnableFullTextSearchUnlocked(const std::string& tableName);
  void DisableFullTextSearchUnlocked(const std::string& tableName);

  friend class TDataRepositorySQLiteMetaDataSync;
};

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteProcessor

// A user's search text as a full-text query that holds no query syntax: every word of the
// index's own tokenizer becomes a quoted string of its own, a star right after a word keeps it
// a prefix, and a run between double quotes or a word with a hyphen becomes one phrase (an odd
// number of double quotes is dropped first). Plain words give the rows they always gave; an
// operator, a bracket or a column name is only a word. No words at all give empty text; words
// past the 64th string are left out (the index refuses a query past 4,096).
std::string DataRepositoryFullTextQuery(const std::string& search);

class TDataRepositorySQLiteProcessor : public TDataRepositorySQLite {
 public:
  // Appends one "RDT" segment per matching live row; through the full-text index when the table
  // has one (the text made a query by DataRepositoryFullTextQuery; none matches no row), else a
  // LIKE substring match.
  std::int32_t Search(const std::string& tableName, const std::string& searchString,
                      THL7MsgTranslator& translator);
};

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteMetaDataSync

class TDataRepositorySQLiteMetaDataSync : public TDataRepositorySQLiteProcessor {
 public:
  // Whether the table must be fetched from the server; rebuilds the table when the server's
  // copy was replaced and switches its full-text index to the server's flag.
  bool IsTableUpdateRequired(const TRef<IDataRepositoryTableMetaDataItem>& item);

 private:
  void RebuildTableFromUpstream(const std::string& tableName,
                                const TRef<IDataRepositoryTableMetaDataItem>& item);
};

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteTable

// Versioned rows: a new version is a new row with a higher `id`; a deletion sets `delete_date`.
class TDataRepositorySQLiteTable : public TDataRepositorySQLiteMetaDataSync {
 public:
  std::int32_t AddData(const std::string& tableName, std::int32_t key, const std::string& data);
  void AddData(const std::string& tableName, const TRef<IDataRepositoryDataList>& dataList);
  void UpdateData(const std::string& tableName, std::int32_t key, const std::string& data);
  bool Exists(const std::string& tableName, std::int32_t dataKey);
  void DeleteData(const std::string& tableName, std::int32_t dataKey);
  void DeleteAllData(const std::string& tableName);
  TRef<IDataRepositoryDataList> RetrieveData(const std::string& tableName);
  TRef<IDataRepositoryDataList> RetrieveData(const std::string& tableName,
                                             std::int64_t& updateNumber);
  std::int32_t RetrieveData(const std::string& tableName, THL7MsgTranslator& translator,
                            std::int64_t& updateNumber);
  std::int32_t RetrieveAllData(const std::string& tableName, THL7MsgTranslator& translator);

 private:
  void InsertRow(const std::string& tableName, std::int32_t key, const std::string& data);
  std::vector<std::int64_t> RetrieveRowIDs(const std::string& tableName, std::int32_t key,
                                           bool includeDeleted);
};

// Appends rows to the translator's message as "RDT" segments. Straight into the message, which
// the translator reads again once when next asked, not after every row.
class TRDTAppender {
 public:
  explicit TRDTAppender(THL7MsgTranslator& translator);
  ~TRDTAppender();
  void Append(const std::string& segmentText);

 private:
  TRef<IHL7Message> FMessage;
};

// The deletion time of now: HL7 TS to the second with the local zone offset.
std::string DataRepositoryDeletionTime();

}  // namespace halyard
