// What the virtual files ask of the local data repository: whether it has a table and the rows of
// one, through a seam that the repository installs; without it there is no repository. And the
// view of the rows of its "Virtual Files" table, and the repository's update from the server.
#pragma once

#include <cstdint>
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
