// The archetype store: every archetype document the program knows, kept as a cache entry with
// its file in the archetype cache folder and found by archetype identifier (letter case
// ignored, newest entry first). A missing archetype is fetched from the template server, else as
// openEHR ADL from the ADL file server, and cached. The store also reads folders of ADL and
// archetype XML files, refreshes outdated archetypes against the server's template index and
// builds the archetype search index and the report-archetype list.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeIndex.h"
#include "archetype/QDArchetypeInfo.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kBadArchetypeIndex = "Bad archetype index";
inline constexpr const char* kNoFileName = "no file name";
inline constexpr const char* kTemplateByNameRequest = "rest/template/byname?ARCHETYPEID=";
inline constexpr const char* kTemplateIndexRequest = "rest/decisionsupport/index?TYPE=TEMPLATE";
inline constexpr const char* kRefreshingArchetypes = "Refreshing Archetypes from repository";
inline constexpr const char* kRefreshingArchetype = "Refreshing Archetype \"%s\"";
inline constexpr const char* kArchetypesRefreshed = "%d Archetypes Refreshed";
inline constexpr const char* kNoArchetypesRefreshed = "No Archetypes Refreshed";
inline constexpr int kDefaultMaxArchetypeCacheSize = 30;
// The most bytes a template or ADL server answer may carry.
inline constexpr std::int64_t kMaxArchetypeReplyBytes = 4 * 1024 * 1024;

// One cache entry: the identifiers and summaries of a document, its file, and the document
// itself while loaded.
class IQDCachedArchetype : public virtual IInterface {
 public:
  // Sorted, letter case ignored.
  virtual const TStringList& GetContainedArchetypes() = 0;
  // The collection's identifiers, sorted, equal this entry's exactly.
  virtual bool Equals(IArchetypeCollection& collection) = 0;
  virtual int GetArchetypeCount() = 0;
  // Null for an identifier the entry does not hold.
  virtual TRef<IQDArchetypeInfo> GetArchetypeInfo(const std::string& archetypeID) = 0;
  virtual TRef<IQDArchetypeInfo> GetArchetypeInfoByIndex(int index) = 0;
  virtual std::string GetFilename() = 0;
  // The document itself (not a copy), read from the file again when unloaded.
  virtual TRef<IArchetypeCollection> GetValue() = 0;
  virtual bool IsLoaded() = 0;
  virtual void SetContainedArchetypes(const TStringList& list) = 0;
  virtual void SetValue(const TRef<IArchetypeCollection>& value) = 0;
  virtual void Unload() = 0;
};

// Reads ADL text into a native archetype document under the file name given.
using TADLToNativeConverter =
    std::function<TRef<IArchetypeCollection>(const std::string& adlText, const std::string& fileName)>;

class IQDADLManager : public virtual IInterface {
 public:
  // A copy of entry `index`'s document (loaded first if need be).
  virtual TRef<IArchetypeCollection> GetItems(int index) = 0;
  virtual int AddQDArchetype(const std::string& xmlText, const std::string& fileName,
                             bool addToCache) = 0;
  // 0 added or replaced, -1 not added (the same archetypes and none of them later).
  virtual int AddQDArchetype(const TRef<IArchetypeCollection>& collection, bool addToCache) = 0;
  // A copy of the document holding the archetype: from the cache, else fetched and cached.
  virtual bool ArchetypebyID(const std::string& archetypeID,
                             TRef<IArchetypeCollection>& collection) = 0;
  // Counting every archetype of every entry from the newest; raises "Bad archetype index".
  virtual TRef<IArchetypeCollection> ArchetypeCollectionByArchetypeIDIndex(int index) = 0;
  // The filter is not applied.
  virtual void ArchetypeList(TStringList& list, const std::string& filter) = 0;
  virtual void Clear() = 0;
  virtual int Count() = 0;
  virtual std::string CreateXMLIndex() = 0;
  virtual void Delete(int index) = 0;
  virtual TRef<IQDCachedArchetype> GetInfo(int index) = 0;
  virtual int GetMaxCacheSize() = 0;
  virtual bool HaveArchetype(const std::string& archetypeID) = 0;
  virtual int Indexof(const std::string& archetypeID) = 0;
  // Empty: the cache folder.
  virtual void LoadFromCache(const std::string& folder) = 0;
  virtual TRef<IQDIndexList> LoadQDIndex() = 0;
  virtual TRef<IQDIndexList> MyArchetypes() = 0;
  virtual int ReadQDFolder(const std::string& folder, TStringList& list) = 0;
  virtual int ReadOpenEHRFolder(const std::string& folder, TStringList* list) = 0;
  virtual void RefreshFromMaster(TStringList* refreshed) = 0;
  // The filter is not applied.
  virtual TRef<IReportArchetypes> ReportArchetypes(const std::string& filter) = 0;
  virtual void SetMaxCacheSize(int value) = 0;
  virtual bool TryLoadingFromRepository(const std::string& archetypeID,
                                        TRef<IArchetypeCollection>& collection) = 0;
};

// Where the store keeps its files, how ADL becomes native XML and where status texts go; each
// may be left empty. The server addresses are the settings TemplateServerURL ("CDS") and
// ADLServerURL ("ARCHETYPE_SETUP"), read at each use.
struct TQDADLManagerSetup {
  // The folder of cache files; empty: the framework's base directory + "cache/Archetypes/".
  std::string CacheFolder;
  // Empty: the openEHR converter.
  TADLToNativeConverter Converter;
  // Empty: the framework's status line.
  std::function<void(const std::string& text)> Status;
};

class TQDADLManager : public TebInterfacedObject, public virtual IQDADLManager {
 public:
  explicit TQDADLManager(TQDADLManagerSetup setup = {});
  ~TQDADLManager() override;

  TRef<IArchetypeCollection> GetItems(int index) override;
  int AddQDArchetype(const std::string& xmlText, const std::string& fileName,
                     bool addToCache) override;
  int AddQDArchetype(const TRef<IArchetypeCollection>& collection, bool addToCache) override;
  bool ArchetypebyID(const std::string& archetypeID,
                     TRef<IArchetypeCollection>& collection) override;
  TRef<IArchetypeCollection> ArchetypeCollectionByArchetypeIDIndex(int index) override;
  void ArchetypeList(TStringList& list, const std::string& filter) override;
  void Clear() override;
  int Count() override;
  std::string CreateXMLIndex() override;
  void Delete(int index) override;
  TRef<IQDCachedArchetype> GetInfo(int index) override;
  int GetMaxCacheSize() override { return FMaxCacheSize; }
  bool HaveArchetype(const std::string& archetypeID) override { return Indexof(archetypeID) != -1; }
  int Indexof(const std::string& archetypeID) override;
  void LoadFromCache(const std::string& folder) override;
  TRef<IQDIndexList> LoadQDIndex() override;
  TRef<IQDIndexList> MyArchetypes() override;
  int ReadQDFolder(const std::string& folder, TStringList& list) override;
  int ReadOpenEHRFolder(const std::string& folder, TStringList* list) override;
  void RefreshFromMaster(TStringList* refreshed) override;
  TRef<IReportArchetypes> ReportArchetypes(const std::string& filter) override;
  void SetMaxCacheSize(int value) override;
  bool TryLoadingFromRepository(const std::string& archetypeID,
                                TRef<IArchetypeCollection>& collection) override;

  // The cache folder, ending in a separator.
  std::string CacheFolder() const;
  // Hits of a cache file (0 when never handed out).
  int HitCount(const std::string& fileName) const;
  // Whether entry `index` holds its document now.
  bool IsLoaded(int index);

 private:
  class TCacheList;
  void TrimCache();
  void ShowStatus(const std::string& text) const;
  bool Fetch(const std::string& archetypeID, TRef<IArchetypeCollection>& collection);

  TQDADLManagerSetup FSetup;
  std::unique_ptr<TCacheList> FCache;
  // File name -> hits, case-insensitive look-up, in the order first handed out.
  std::vector<std::pair<std::string, int>> FHitCounter;
  mutable std::recursive_mutex FLock;
  int FMaxCacheSize = kDefaultMaxArchetypeCacheSize;
  std::atomic<bool> FRefreshing{false};
  bool FInitialLoad = true;
};

// The process-wide store, made (and its cache folder loaded) on first use.
TRef<IQDADLManager> GetArchetypeStore();
// Drops the process-wide store; the next GetArchetypeStore makes a new one.
void ReleaseArchetypeStore();

// The cache file name of an identifier: its last dot-suffix replaced by `extension`
// ("a.b.v2" -> "a.b.xml").
std::string ArchetypeFileNameFor(const std::string& archetypeID, const std::string& extension);

}  // namespace halyard
