// The process-wide cache of drug-database replies and images: a small most-recently-used queue in
// memory, then one file per reply or image in the cache folder, and only when both miss the query
// sent on "DEFAULT". A new edition of the drug data on the server empties both.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterface.h"
#include "html/seams/MimsDisplayDataIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/ebMIMS.h"

namespace halyard {

class TdmVQQ;
class TMemIniFile;

inline constexpr const char* kMimsCacheFolder = "cache/mims";
inline constexpr const char* kMimsCacheIni = "mimscache.ini";
inline constexpr const char* kMimsCacheAMTIni = "mimscacheAMT.ini";
inline constexpr const char* kMimsCacheSection = "MIMSCACHE";
inline constexpr const char* kMimsCacheAMTSection = "MIMSCACHEAMT";
inline constexpr const char* kStartDateKey = "StartDate";
inline constexpr const char* kEndDateKey = "EndDate";
inline constexpr const char* kDataVersionReadKey = "DataVersion";
inline constexpr const char* kDataVersionWriteKey = "dataVersion";
inline constexpr const char* kAMTCodeSystemKey = "AMTCodeSystem";
inline constexpr const char* kAMTVersionKey = "AMTVersion";
inline constexpr const char* kSavingNullString = "Saving null string to MIMS cache";
// The notice of the first reply the folder could not take (full or read-only disk), told once
// in the log and the notification area until a reply is written again.
inline constexpr const char* kMimsCacheStoreFailedTitle =
    "The drug information cache cannot be saved";
inline constexpr const char* kMimsCacheStoreFailed =
    "The drug information cache in %s cannot be written (%s); replies are kept in memory only";
// The log line of a cache folder that another user may change: its files are neither read nor
// written nor removed, and replies are kept in memory only.
inline constexpr const char* kMimsCacheFolderRefused =
    "The drug information cache in %s is not used (%s); replies are kept in memory only";
inline constexpr const char* kMimsDataUnreachable =
    "The drug information (MIMS) on the server cannot be reached. The drug information cache has "
    "been cleared; please try again later or contact your administrator.";
inline constexpr const char* kMimsImagePrefixFile = "MIMS_";
inline constexpr const char* kMimsTOCFile = "MIMS_TOC.hl7";
inline constexpr std::int32_t kDefaultMaxMemElements = 20;

// The bytes of one cached reply or image. Shared and never changed, so a reader keeps what it
// was given while the queue moves on.
using TMimsBytes = std::shared_ptr<const std::string>;

// A most-recently-used queue of named byte blocks: position 0 the most recent, names kept in lower
// case and found ignoring case. A name pushed twice is held twice; the newer is found first.
class TNamedObjectQueue {
 public:
  explicit TNamedObjectQueue(std::int32_t maxSize = 0) : FMaxSize(maxSize) {}

  std::int32_t Count() const { return static_cast<std::int32_t>(FEntries.size()); }
  const std::string& Name(std::int32_t index) const { return FEntries.at(index).first; }
  // Inserts at the front, then drops the least recent while more than the maximum (when above 0).
  void Push(const std::string& name, TMimsBytes object);
  // A hit moves the entry to the front.
  bool FindByName(const std::string& name, TMimsBytes& object);
  // The least recent entry; Pop removes it (false on an empty queue).
  bool Peek(std::string& name, TMimsBytes& object) const;
  bool Pop(std::string& name, TMimsBytes& object);
  void PopAndBurn();
  void Delete(std::int32_t index);
  // Drops every entry of that name.
  void Remove(const std::string& name);
  void Clear() { FEntries.clear(); }
  std::int32_t MaxSize() const { return FMaxSize; }
  void SetMaxSize(std::int32_t value);

 private:
  void Trim();

  std::int32_t FMaxSize;
  std::vector<std::pair<std::string, TMimsBytes>> FEntries;
};

// A cached or file name's argument as it goes into a file name: kept when made of letters,
// digits, ".", "-" and "_" (and neither "." nor ".."), else every other byte (and the dots of
// "." and "..") as "%" and two hex digits, so no argument names another folder.
std::string MimsFileArgument(const std::string& argument);
// "MIMS_" and the image item's name, ".gif" added when the name has no extension.
std::string MimsImageFileName(const std::string& itemName);

// One header row, copied out of its reply.
class TMimsHeaderValues : public TebInterfacedObject, public virtual IMims_Header {
 public:
  TMimsHeaderValues(std::string deleteDate, std::string startDate, std::string issueDate,
                    std::string dataVersion)
      : FDeleteDate(std::move(deleteDate)),
        FStartDate(std::move(startDate)),
        FIssueDate(std::move(issueDate)),
        FDataVersion(std::move(dataVersion)) {}
  std::string delete_date() override { return FDeleteDate; }
  std::string IssueDate() override { return FIssueDate; }
  std::string start_date() override { return FStartDate; }
  std::string DataVersion() override { return FDataVersion; }

 private:
  std::string FDeleteDate;
  std::string FStartDate;
  std::string FIssueDate;
  std::string FDataVersion;
};

class TMimsDiskCache {
 public:
  // The folder and its parents are made when missing. A folder that another user may change
  // (CheckTrustedFolder) is logged (kMimsCacheFolderRefused) and not used: the cache then lives in
  // memory, its index values too, and nothing in the folder is read, written or removed.
  explicit TMimsDiskCache(const std::string& cacheDir);
  ~TMimsDiskCache();
  TMimsDiskCache(const TMimsDiskCache&) = delete;
  TMimsDiskCache& operator=(const TMimsDiskCache&) = delete;

  const std::string& CacheDir() const { return FCacheDir; }
  // Why the folder is not used; empty when it is.
  const std::string& FolderRefusal() const { return FFolderRefusal; }
  std::int32_t MaxMemElements();
  void SetMaxMemElements(std::int32_t value);

  // ---- Fetches: memory, then the folder, then the server (whose reply is stored)
  TRef<IMIMS_ACCESS> GetFullProductInfoByMancode(const std::string& manCode);
  TRef<IMIMS_ACCESS> GetFullProductInfoByProdcode(const std::string& prodCode);
  TRef<IMIMS_ACCESS> GetMimsQueryAbbrevProductByProdCode(const std::string& prodCode);
  TRef<IMESSAGE_MIMS_TOC> GetMimsTOC();
  TRef<IMESSAGE_MIMS_DRUG_RESULT> GetMimsSubIndex(const std::string& section,
                                                  const std::string& subsection);
  TRef<IMIMSSeverityList> GetMimsSeverityList();
  TRef<IMESSAGE_MIMS_MANIDDAT_LIST> GetMimsImageColours();
  TRef<IMIMS_ACCESS> GetMIMSCMIList(const std::string& prodCode, const std::string& formCode);
  TRef<IMIMS_ACCESS> GetMIMSCMI(const std::string& cmiCode, const std::string& cmiType);
  // The header of the cached table of contents, else of the server's (not stored). A server
  // error with exceptOnError false gives null; with true it empties the folder and raises.
  TRef<IMims_Header> GetMimsHeader(bool exceptOnError);

  // ---- Images: never asked of the server
  // The caller's own (shared, unchanging) copy of the image's bytes.
  bool GetMimsImage(const std::string& itemName, TMimsBytes& image);
  void PushImage(const std::string& itemName, const std::string& data);

  // ---- Versions
  void GetServerDataVersion(std::string& hl7StartDate, std::string& hl7EndDate,
                            std::string& issueDate, std::string& dataVersion);
  void GetServerDataVersion(std::string& hl7StartDate, std::string& hl7EndDate,
                            std::string& dataVersion);
  void GetServerAMTVersion(std::string& amtCodeSystem, std::string& amtVersion,
                           std::string& dataVersion);
  // What "mimscacheAMT.ini" holds.
  void GetAMTVersion(std::string& amtCodeSystem, std::string& amtVersion, std::string& dataVersion);
  void ValidateDataVersion();
  void ValidateAMTVersion();
  // Empties memory and folder when the values differ from "mimscache.ini", then records them.
  void CheckDataVersion(const std::string& start, const std::string& end,
                        const std::string& version);
  // Records the values in "mimscacheAMT.ini" when they differ.
  void CheckAMTVersion(const std::string& codeSystem, const std::string& version,
                       const std::string& dataVersion);

  void ClearAll();
  void ClearDisk();
  void ClearMemory();
  void Lock();
  void Unlock();

  // Stores bytes under a cache file name (memory and folder); empty content raises "Saving null
  // string to MIMS cache".
  void Store(const std::string& fileName, const std::string& bytes);

 private:
  using TBuild = std::function<void(TdmVQQ&)>;
  struct TFetch {
    std::string FileName;
    std::string Encoding;
    TBuild Build;
    bool EmptyIsAbsent = false;
    // What the caller reads of the reply: run on a stored reply before it is used (one it
    // raises on was damaged, and the server is asked instead) and on the server's before it is
    // stored.
    std::function<void(IMIMS_ACCESS&)> Read = nullptr;
  };
  // The reader of the cached reply, else of the server's (then stored).
  TRef<IMIMS_ACCESS> Fetch(const TFetch& fetch);
  // The cached bytes of a file name from memory or the folder; null when absent.
  TMimsBytes Cached(const std::string& fileName);
  // Drops the name from memory and sets its file aside (why: `reason`).
  void Forget(const std::string& fileName, const std::string& reason);
  std::string Exchange(const TBuild& build);
  // A reader of a server's reply, with the version checks its header asks for.
  TRef<IMIMS_ACCESS> LoadReply(const std::string& reply);
  // The index file `name` ("mimscache.ini", "mimscacheAMT.ini"): read anew from the folder into
  // `read`, or, while the folder is refused, the one held in memory for the cache's life.
  TMemIniFile& Index(const char* name, std::unique_ptr<TMemIniFile>& read);
  // Before the index file `name` is written or removed: one whose reading left lines out
  // (comments, lines before the first section) is set aside beside itself first; false when it
  // is there and cannot be read (told once), and it may be neither written over nor removed.
  bool IndexMayBeWritten(const char* name);

  std::string FCacheDir;
  std::string FFolderRefusal;
  std::map<std::string, std::unique_ptr<TMemIniFile>> FHeldIndexes;
  TNamedObjectQueue FMemCache{kDefaultMaxMemElements};
};

// The process-wide section that guards the cache's own state (memory queue, folder, index
// files); it is never held while the server answers, so a slow server stalls only its caller.
std::recursive_mutex& MimsCacheLock();
// "<base folder>/cache/mims", or under the local temporary folder when the base folder is on a
// removable drive.
std::string MimsCacheFolder();
// The process's cache, made on first use.
TMimsDiskCache& MimsDiskCache();
// Drops it (shut-down; tests start over).
void ReleaseMimsDiskCache();

}  // namespace halyard
