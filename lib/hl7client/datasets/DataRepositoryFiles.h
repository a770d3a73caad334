// What the virtual files ask of the local data repository: whether it has a table and the rows of
// one, through a seam that the repository installs; without it there is no repository. And the
// view of the rows of its "Virtual Files" table, and the repository's update from the server.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

inline constexpr const char* kVirtualFilesTable = "Virtual Files";

// The local data repository's tables, as the repository installs them.
class IDataRepositoryFiles : public virtual IInterface {
 public:
  virtual bool TableExists(const std::string& tableName) = 0;
  // The rows of the table (all of them when `search` is empty).
  virtual std::vector<TRef<IRDT>> Rows(const std::string& tableName, const std::string& search) = 0;
};

// Installs the repository (null: none, the state before the repository starts).
void SetDataRepositoryFiles(const TRef<IDataRepositoryFiles>& repository);

// False without a repository.
bool DataRepositoryTableExists(const std::string& tableName);
// Empty without a repository.
std::vector<TRef<IRDT>> DataRepositoryRDTList(const std::string& tableName,
                                              const std::string& search);

// Brings the local data repository up to date from the server, as the repository installs it.
// Both do nothing when the repository is switched off or this is the master server; both may
// raise.
class IDataRepositoryUpdater : public virtual IInterface {
 public:
  virtual void UpdateDataRepository() = 0;
  virtual void UpdateSubscribedDataRepository() = 0;
};

// Installs the updater (null: none; then the updates below do nothing).
void SetDataRepositoryUpdater(const TRef<IDataRepositoryUpdater>& updater);

// All tables, or only the subscribed ones.
void UpdateDataRepository();
void UpdateSubscribedDataRepository();

// One table of the local data repository as its metadata describes it.
struct TDataRepositoryTableMetaData {
  std::string Name;
  std::int64_t RecordCount = -1;  // -1: not counted
  std::string DatabasePointer;    // continuation pointers
  std::string ConfigPointer;
  bool FullTextSearch = false;
};

// What the data-repository configuration page asks of the local data repository. Each call takes
// the repository's reader or writer for that one operation. Names and texts are values: the
// repository binds them as parameters and never pastes them into its SQL. Failures raise.
class IDataRepositoryAdmin : public virtual IInterface {
 public:
  virtual bool DatabaseExists() = 0;
  // 0 when never.
  virtual double FullLastUpdated() = 0;
  virtual double SubscribedLastUpdated() = 0;
  virtual void SetLastUpdated(double when) = 0;
  virtual void ResetLastUpdated() = 0;
  // Without counts every RecordCount is -1.
  virtual std::vector<TDataRepositoryTableMetaData> TableMetaData(bool withRecordCounts) = 0;
  // The number of tables updated; both 0 when switched off, the first also on the master.
  virtual int UpdateAllTables() = 0;
  virtual int UpdateSubscribedTables() = 0;
  // Asks the server for the table's update (not on the master, not while switched off).
  virtual void RequestTableUpdate(const std::string& tableName) = 0;
  // False with the first problem of the name.
  virtual bool IsValidTableName(const std::string& tableName, std::string& problem) = 0;
  // Every problem of the name; none for a valid one.
  virtual std::vector<std::string> TableNameProblems(const std::string& tableName) = 0;
  // False when no valid name can be made of `tableName`.
  virtual bool CleanTableName(const std::string& tableName, std::string& cleaned) = 0;
  // One rule a line.
  virtual std::string TableNameRules() = 0;
  virtual std::string PrepareSearchString(const std::string& search) = 0;
  virtual bool TableExists(const std::string& tableName) = 0;
  virtual void ResetContinuationPointer(const std::string& tableName) = 0;
  virtual void ResetAllContinuationPointers() = 0;
  virtual void EnableFullTextSearch(const std::string& tableName) = 0;
  virtual void DisableFullTextSearch(const std::string& tableName) = 0;
  // The table's column definitions as text.
  virtual std::string ColumnDefinitions(const std::string& tableName) = 0;
  // A new column-definition (RDF) segment as HL7 text, the template of a table definition.
  virtual std::string NewColumnDefinitionText() = 0;
  virtual void AddTable(const std::string& tableName, const std::string& definition,
                        bool fullTextSearch, const std::string& uniqueIdentifier) = 0;
  // Flags every row as deleted.
  virtual void DeleteAllData(const std::string& tableName) = 0;
  virtual void DeleteTable(const std::string& tableName) = 0;
  // Opens the repository's pool, which makes a missing database.
  virtual void CreateDatabase() = 0;
  // Closes and deletes the database file ("Unable to delete file ..." when it cannot).
  virtual void DeleteDatabase() = 0;
  // Recreates the pooled connections, deletes the database and makes a new empty one.
  virtual void FullReset() = 0;
  virtual std::string DatabasePath() = 0;
  // The RDF segment of the table's columns and one RDT segment a row that `query` finds (all
  // rows when empty or "RDT*"), as ER7 segments.
  virtual std::vector<std::string> TableToRDT(const std::string& tableName,
                                              const std::string& query) = 0;
  // Nothing happens while switched off.
  virtual void AddUserCode(const std::string& tableName, const std::string& userName,
                           const std::string& text) = 0;
  // How many were sent (0 while switched off or on the master).
  virtual int SendUserCodesToMaster() = 0;
};

namespace data_repository_admin_detail {
inline std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
inline TRef<IDataRepositoryAdmin>& Installed() {
  static TRef<IDataRepositoryAdmin> admin;
  return admin;
}
}  // namespace data_repository_admin_detail

// Installs the repository's administration (null: none, the state before it starts).
inline void SetDataRepositoryAdmin(const TRef<IDataRepositoryAdmin>& admin) {
  std::lock_guard<std::mutex> guard(data_repository_admin_detail::Lock());
  data_repository_admin_detail::Installed() = admin;
}

// Null until installed.
inline TRef<IDataRepositoryAdmin> DataRepositoryAdmin() {
  std::lock_guard<std::mutex> guard(data_repository_admin_detail::Lock());
  return data_repository_admin_detail::Installed();
}

// The rows of the repository's "Virtual Files" table: value 0 the virtual name, value 1 the
// content in base64.
class TDataRepositoryVirtualFilesList {
 public:
  explicit TDataRepositoryVirtualFilesList(std::vector<TRef<IRDT>> rows);

  std::int32_t GetCount() const { return static_cast<std::int32_t>(FRows.size()); }
  // A row with at least two values, a name and content of at least one byte that decodes.
  bool GetValid(std::int32_t index) const;
  std::string GetName(std::int32_t index) const;
  // Empty when value 1 is not base64.
  std::vector<std::uint8_t> GetFileBytes(std::int32_t index) const;
  // Lower-case hexadecimal MD5 of the content.
  std::string GetHash(std::int32_t index) const;

 private:
  std::vector<TRef<IRDT>> FRows;
};

}  // namespace halyard
