// The terminology reply cache on disk and its release check.
#include "terminology/ebSMFileCache.h"

#include <algorithm>
#include <cstdio>

#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StoreNotices.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/calls/HL7Combo.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"
#include "platform/TempFiles.h"
#include "platform/ebFileList.h"
#include "platform/ebSystemInfo.h"
#include "terminology/HL7MFQSnomed.h"
#include "util/ebMD5.h"
#include "util/ebString.h"

namespace halyard {

namespace {

std::string AskServerRelease() {
  TMFQSnomed query;
  return query.SnomedVersion(kDefaultServerName);
}

void LogCheckFailure() {
  // The check is retried at the next look-up; a log that fails must not end it.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog())
      if (std::shared_ptr<const Exception> e = CurrentException())
        log->SendException(*e, kCheckSnomedVersionLocation, true);
  });
}

std::mutex& CacheInstanceLock() {
  static std::mutex lock;
  return lock;
}

TRef<ISMFileCache>& CacheInstance() {
  static TRef<ISMFileCache> instance;
  return instance;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Keys and folders

std::string SMFileCacheKey(const TRef<IQRD>& qrd) {
  TRef<IQRD> copy;
  if (!THL7ComboBase::CloneSegment("QRD", qrd, copy)) return MD5HexOfString("");
  copy->SetQuery_Date_Time("");
  return MD5HexOfString(THL7ComboBase::SegmentString("QRD", copy));
}

std::string SMFileCacheFolder(bool (*isRemovable)(const std::string& path)) {
  if (!isRemovable) isRemovable = [](const std::string& path) { return IsOnRemovableDrive(path); };
  const std::string base = Framework()->Base_Directory();
  if (!isRemovable(base)) return IncludeTrailingPathDelimiter(base) + kSMFileCacheFolder;
  return IncludeTrailingPathDelimiter(GetLocalTempDirectory(isRemovable)) + kSMFileCacheFolder;
}

// ---------------------------------------------------------------------------------------------
// TSMFileCache

TSMFileCache::TSMFileCache(TSnomedReleaseQuery releaseQuery)
    : FReleaseQuery(releaseQuery ? std::move(releaseQuery) : AskServerRelease) {}

std::string TSMFileCache::FileName(const std::string& hash) {
  // The hash names a file inside the cache folder: anything but letters and digits would let it
  // name another place.
  HALYARD_ASSERT(!hash.empty() && std::all_of(hash.begin(), hash.end(), IsAsciiAlnum),
                 "A cache file is named by its hash");
  return LowerCase(hash) + kSMFileExtension;
}

void TSMFileCache::ReadDirectory(const std::string& folder) {
  std::lock_guard<std::mutex> guard(FLock);
  if (!DirectoryExists(folder)) ForceDirectories(folder);
  FSaveFolder = IncludeTrailingPathDelimiter(folder);
  FCachedFiles.clear();
  // A reply read back from the folder is taken for the server's: a folder that someone else could
  // fill is not used at all.
  FFolderRefusal =
      TrustedFolderRefusal(FSaveFolder, kSMFileCacheLocation, kSMFileCacheFolderRefused);
  if (!FFolderRefusal.empty()) return;
  TFileList files;
  files.SetDirectory(FSaveFolder);
  files.SetMask(std::string("*") + kSMFileExtension);
  files.ReadFileNames();
  // The mask ignores case; the cache's own names are lower-case, and on this file system
  // another spelling names another file.
  for (const std::string& name : files)
    if (name == LowerCase(name) && name.ends_with(kSMFileExtension)) FCachedFiles.insert(name);
}

void TSMFileCache::AddFile(const std::string& hash, const std::string& replyText) {
  const std::string name = FileName(hash);
  std::lock_guard<std::mutex> guard(FLock);
  if (FCachedFiles.count(name) || FInMemory.count(name) || !FFolderRefusal.empty()) return;
  try {
    WriteFileAtomically(FSaveFolder + name, replyText);
    FCachedFiles.insert(name);
    StoreTroubleEnded(FSaveFolder);
    return;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // The server's answer is used all the same: a full or read-only disk costs the cache, never
    // the answer. It fails every store after the first, so it is told once.
    TellStoreTrouble(FSaveFolder, "store failed", kSMFileCacheStoreFailedTitle,
                     Format(kSMFileCacheStoreFailed, {FSaveFolder, e.what()}),
                     kSMFileCacheStoreLocation);
  }
  FInMemory[name] = replyText;
  FInMemoryOrder.push_back(name);
  while (FInMemoryOrder.size() > kSMFileCacheMemoryReplies) {
    FInMemory.erase(FInMemoryOrder.front());
    FInMemoryOrder.pop_front();
  }
}

void TSMFileCache::SetAsideReply(const std::string& hash, const std::string& reason) {
  const std::string name = FileName(hash);
  std::lock_guard<std::mutex> guard(FLock);
  FInMemory.erase(name);
  std::erase(FInMemoryOrder, name);
  if (!FCachedFiles.erase(name)) return;
  if (FileExists(FSaveFolder + name))
    SetAsideUnreadableFile(FSaveFolder + name, reason, kSMFileCacheLocation);
}

void TSMFileCache::ClearCache() {
  std::lock_guard<std::mutex> guard(FLock);
  FInMemory.clear();
  FInMemoryOrder.clear();
  for (const std::string& name : FCachedFiles) std::remove((FSaveFolder + name).c_str());
  FCachedFiles.clear();
}

void TSMFileCache::CheckSnomedVersion() {
  std::string serverRelease;
  try {
    serverRelease = FReleaseQuery();
  } catch (...) {
    PassOnOutOfMemory();
    LogCheckFailure();
    return;
  }
  FVersionChecked = true;
  // No single release row: the server could not tell, which says nothing about what the cache
  // holds.
  if (serverRelease == kUnknownSnomedRelease) return;
  try {
    TRef<IFramework> framework = Framework();
    TRef<IebStorage> storage = framework->GlobalStorage();
    std::string stored;
    {
      TSyncBracket read(framework->StorageSync(), false);
      stored = storage->ReadString(kSnomedReleaseSection, kSnomedReleaseKey, kUnknownSnomedRelease);
    }
    if (stored >= serverRelease && stored != kUnknownSnomedRelease) return;
    ClearCache();
    TSyncBracket write(framework->StorageSync(), true);
    storage->WriteString(kSnomedReleaseSection, kSnomedReleaseKey, serverRelease);
    storage->UpdateFile();
  } catch (...) {
    PassOnOutOfMemory();
    LogCheckFailure();
  }
}

bool TSMFileCache::HaveQuery(const std::string& hash, std::string& replyText) {
  replyText.clear();
  if (!FVersionChecked) CheckSnomedVersion();
  const std::string name = FileName(hash);
  std::lock_guard<std::mutex> guard(FLock);
  if (const auto held = FInMemory.find(name); held != FInMemory.end()) {
    replyText = held->second;
    return true;
  }
  if (!FCachedFiles.count(name) || !FileExists(FSaveFolder + name)) return false;
  try {
    replyText = LoadFileToString(FSaveFolder + name, teUTF8);
    return true;
  } catch (const Exception& e) {
    replyText.clear();
    FCachedFiles.erase(name);
    SetAsideUnreadableFile(FSaveFolder + name, e.Message(), kSMFileCacheLocation);
    return false;
  }
}

bool TSMFileCache::HaveQuery(const TRef<IQRD>& qrd, std::string& replyText, std::string& hash) {
  hash = SMFileCacheKey(qrd);
  return HaveQuery(hash, replyText);
}

// ---------------------------------------------------------------------------------------------
// The process's cache

TRef<ISMFileCache> SMFileCache() {
  std::lock_guard<std::mutex> guard(CacheInstanceLock());
  if (!CacheInstance()) {
    TRef<TSMFileCache> cache = MakeRef<TSMFileCache>();
    cache->ReadDirectory(SMFileCacheFolder());
    CacheInstance() = cache;
  }
  return CacheInstance();
}

void ReleaseSMFileCache() {
  TRef<ISMFileCache> released;
  std::lock_guard<std::mutex> guard(CacheInstanceLock());
  released.swap(CacheInstance());
}

}  // namespace halyard
