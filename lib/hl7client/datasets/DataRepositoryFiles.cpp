// The data-repository seam of the virtual files.
#include "hl7client/datasets/DataRepositoryFiles.h"

#include <mutex>

#include "util/ebBase64.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

std::mutex& RepositoryLock() {
  static std::mutex lock;
  return lock;
}

TRef<IDataRepositoryFiles>& InstalledRepository() {
  static TRef<IDataRepositoryFiles> repository;
  return repository;
}

TRef<IDataRepositoryFiles> Repository() {
  std::lock_guard<std::mutex> guard(RepositoryLock());
  return InstalledRepository();
}

TRef<IDataRepositoryUpdater>& InstalledRepositoryUpdater() {
  static TRef<IDataRepositoryUpdater> updater;
  return updater;
}

TRef<IDataRepositoryUpdater> RepositoryUpdater() {
  std::lock_guard<std::mutex> guard(RepositoryLock());
  return InstalledRepositoryUpdater();
}

}  // namespace

void SetDataRepositoryUpdater(const TRef<IDataRepositoryUpdater>& updater) {
  std::lock_guard<std::mutex> guard(RepositoryLock());
  InstalledRepositoryUpdater() = updater;
}

void UpdateDataRepository() {
  if (TRef<IDataRepositoryUpdater> updater = RepositoryUpdater()) updater->UpdateDataRepository();
}

void UpdateSubscribedDataRepository() {
  if (TRef<IDataRepositoryUpdater> updater = RepositoryUpdater())
    updater->UpdateSubscribedDataRepository();
}

void SetDataRepositoryFiles(const TRef<IDataRepositoryFiles>& repository) {
  std::lock_guard<std::mutex> guard(RepositoryLock());
  InstalledRepository() = repository;
}

bool DataRepositoryTableExists(const std::string& tableName) {
  TRef<IDataRepositoryFiles> repository = Repository();
  return repository && repository->TableExists(tableName);
}

std::vector<TRef<IRDT>> DataRepositoryRDTList(const std::string& tableName,
                                              const std::string& search) {
  TRef<IDataRepositoryFiles> repository = Repository();
  if (!repository) return {};
  return repository->Rows(tableName, search);
}

TDataRepositoryVirtualFilesList::TDataRepositoryVirtualFilesList(std::vector<TRef<IRDT>> rows)
    : FRows(std::move(rows)) {}

bool TDataRepositoryVirtualFilesList::GetValid(std::int32_t index) const {
  if (index < 0 || index >= GetCount() || !FRows[index]) return false;
  IRDT& row = *FRows[index];
  return row.GetField_Count() >= 2 && !row.GetField_Value(0).empty() &&
         !GetFileBytes(index).empty();
}

std::string TDataRepositoryVirtualFilesList::GetName(std::int32_t index) const {
  return FRows.at(index)->GetField_Value(0);
}

std::vector<std::uint8_t> TDataRepositoryVirtualFilesList::GetFileBytes(std::int32_t index) const {
  std::int64_t length = 0;
  const std::string text = FRows.at(index)->GetField_Value(1);
  if (!TryBase64DecodedLength(text, length)) return {};
  return Base64DecodeToBytes(text);
}

std::string TDataRepositoryVirtualFilesList::GetHash(std::int32_t index) const {
  return MD5HexOfBytes(GetFileBytes(index));
}

}  // namespace halyard
