// The disk cache of the terminology server's replies: one ".smc" file per query under
// "<base folder>/cache/snomed/", so a repeated query is answered without a round trip, across
// runs; emptied when the server reports a newer SNOMED CT release than the one it was filled from.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "core/ebInterface.h"
#include "hl7/IQRDGen.h"

namespace halyard {

inline constexpr const char* kSnomedReleaseSection = "SNOMED-CT";
inline constexpr const char* kSnomedReleaseKey = "VERSION";
inline constexpr const char* kUnknownSnomedRelease = "UNKNOWN";
inline constexpr const char* kSMFileCacheFolder = "cache/snomed/";
inline constexpr const char* kSMFileExtension = ".smc";
inline constexpr const char* kCheckSnomedVersionLocation = "TSMFileCache.CheckSnomedVersion";
inline constexpr const char* kSMFileCacheUnit = "ebSMFileCache";
inline constexpr int kSMFileCacheShutdownPriority = 100;
// The log line of a cache folder that another user may change: nothing in it is listed, read or
// written, and every query goes to the server.
inline constexpr const char* kSMFileCacheFolderRefused =
    "The terminology cache in %s is not used (%s); every query goes to the server";
inline constexpr const char* kSMFileCacheLocation = "TSMFileCache.ReadDirectory";
inline constexpr const char* kSMFileCacheStoreLocation = "TSMFileCache.AddFile";
// The notice of the first reply the folder could not take (a full or read-only disk): the folder
// and why. Told once, until a reply is written again.
inline constexpr const char* kSMFileCacheStoreFailedTitle = "The terminology cache cannot be saved";
inline constexpr const char* kSMFileCacheStoreFailed =
    "The terminology cache in %s cannot be written (%s); replies are kept in memory only";
// Replies kept in memory while the folder cannot take them; the oldest goes first (asked of the
// server again when it is needed).
inline constexpr std::size_t kSMFileCacheMemoryReplies = 200;

class ISMFileCache : public virtual IInterface {
 public:
  // Makes the folder when it is missing and lists the ".smc" files in it (lower-case names: the
  // cache's own). A folder that another user may change (CheckTrustedFolder) is logged
  // (kSMFileCacheFolderRefused) and not used: nothing is listed, and AddFile writes nothing.
  virtual void ReadDirectory(const std::string& folder) = 0;
  // Writes the reply under the hash unless a file of that hash is listed; one locked step. A
  // reply the folder cannot take is kept in memory, and the failure told once
  // (kSMFileCacheStoreFailed); nothing is raised, so the query that fetched it is answered.
  virtual void AddFile(const std::string& hash, const std::string& replyText) = 0;
  // A stored reply that no longer reads or passes its check (damaged on the disk): its file is
  // set aside beside itself and forgotten, so that the server is asked again.
  virtual void SetAsideReply(const std::string& hash, const std::string& reason) = 0;
  // Empties the cache when the server's release is newer than the stored one.
  virtual void CheckSnomedVersion() = 0;
  // Deletes every listed file (one that cannot be deleted stays on disk, unlisted).
  virtual void ClearCache() = 0;
  // Checks the release first until a check has succeeded in this run; true with the stored
  // reply when the hash is listed and its file exists (or the reply is held in memory). A file
  // that cannot be read is set aside and counts as absent.
  virtual bool HaveQuery(const std::string& hash, std::string& replyText) = 0;
  // The same for the query the QRD asks, its key given back for AddFile.
  virtual bool HaveQuery(const TRef<IQRD>& qrd, std::string& replyText, std::string& hash) = 0;
};

// The server's release text, or "UNKNOWN"; raises when the server cannot be asked.
using TSnomedReleaseQuery = std::function<std::string()>;

class TSMFileCache : public TebInterfacedObject, public virtual ISMFileCache {
 public:
  // An empty query asks the connection "DEFAULT" (TMFQSnomed::SnomedVersion).
  explicit TSMFileCache(TSnomedReleaseQuery releaseQuery = {});

  void ReadDirectory(const std::string& folder) override;
  void AddFile(const std::string& hash, const std::string& replyText) override;
  void SetAsideReply(const std::string& hash, const std::string& reason) override;
  // A server that cannot tell its release ("UNKNOWN") changes nothing: the cache keeps serving
  // what it holds. A failed query is logged and tried again at the next look-up.
  void CheckSnomedVersion() override;
  void ClearCache() override;
  bool HaveQuery(const std::string& hash, std::string& replyText) override;
  bool HaveQuery(const TRef<IQRD>& qrd, std::string& replyText, std::string& hash) override;

  const std::string& SaveFolder() const { return FSaveFolder; }
  // Why the folder is not used; empty when it is.
  const std::string& FolderRefusal() const { return FFolderRefusal; }
  bool VersionChecked() const { return FVersionChecked.load(); }

 private:
  static std::string FileName(const std::string& hash);

  TSnomedReleaseQuery FReleaseQuery;
  // Names of the listed files (lower-case hashes).
  std::set<std::string> FCachedFiles;
  std::mutex FLock;
  std::string FSaveFolder;
  std::string FFolderRefusal;
  std::atomic<bool> FVersionChecked{false};
  // Replies the folder could not take, by file name, and their order of arrival.
  std::map<std::string, std::string> FInMemory;
  std::deque<std::string> FInMemoryOrder;
};

// The key of a query's reply: the MD5 (32 lower-case digits) of the QRD's ER7 text with QRD-1
// (the query's time) emptied, so every field the server reads tells replies apart.
std::string SMFileCacheKey(const TRef<IQRD>& qrd);
// "<base folder>/cache/snomed/", or the local temporary folder's when the base folder is on a
// removable drive as `isRemovable` judges it.
std::string SMFileCacheFolder(bool (*isRemovable)(const std::string& path) = nullptr);
// The process's cache, made on first use over SMFileCacheFolder.
TRef<ISMFileCache> SMFileCache();
// Drops it (shut-down; tests start over with it).
void ReleaseSMFileCache();

}  // namespace halyard
