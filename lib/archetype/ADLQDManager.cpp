/*
 * Keeps archetype collections in memory, newest first, backed by XML files in a cache folder, and
 * gets missing ones from a server. A lookup goes from ArchetypebyID to the cache list; on a miss
 * it goes through TryLoadingFromRepository to Fetch, and the result comes back in through
 * AddQDArchetype. An entry keeps its ids and index data when its collection is unloaded, so
 * searching needs no file read. FLock guards the list and the hit counter; nested calls take it
 * again, so it has to be recursive, and server requests run outside it. A new manager knows
 * nothing of the files on disk until LoadFromCache runs.
 */
#include "archetype/ADLQDManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "archetype/OpenEHRConverter.h"
#include "archetype/adl/ADLManager.h"
#include "archetype/adl/ADLText.h"
#include "config/CDSConfig.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PatientMatchingConfig.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/types/HL7Contrns.h"
#include "platform/Paths.h"
#include "platform/ebFileList.h"
#include "snmp/ebInetMib1.h"
#include "util/ebGUIDText.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltURI.h"

namespace halyard {

namespace {

// Half a minute, given to the client both as its connect timeout and as its general one.
constexpr int kArchetypeFetchTimeoutMs = 30000;
constexpr const char* kNoTemplateServer = "No template server address is set";
constexpr const char* kNoADLServer = "No ADL file server address is set";
constexpr const char* kServerNotSecure = "The archetype server address \"%s\" must be https";
constexpr const char* kServerAnswered = "Archetype server answered %d for \"%s\"";
constexpr const char* kArchetypeNotInReply = "The server's answer does not hold archetype \"%s\"";

// Replaces the first "%s" alone. A pattern without one comes back unchanged, and a "%s" inside
// `value` is not filled again.
std::string FillText(std::string pattern, const std::string& value) {
  const std::size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

// Both kinds of slash count as separators on every platform. A path that ends in one gives an
// empty name.
std::string QDBareFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bare name with its extension replaced by ".xml"; empty when no usable name is left.
std::string QDCacheFileName(const std::string& fileName) {
  std::string bare = QDBareFileName(fileName);
  if (bare.empty() || bare == "." || bare == "..") return {};
  const std::size_t dot = bare.rfind('.');
  // The dot > 0 test keeps a name that starts with its only dot: ".adl" becomes ".adl.xml", while
  // "x.v1.adl" becomes "x.v1.xml".
  if (dot != std::string::npos && dot > 0) bare.resize(dot);
  return bare + ".xml";
}

// Whether `path` names a file directly inside `folder`.
bool QDIsInsideFolder(const std::string& path, const std::string& folder) {
  std::error_code error;
  // weakly_canonical resolves symbolic links and "..", and accepts a file that does not exist yet,
  // so "folder/../x.xml" counts as outside the folder. A failure reported in `error` answers
  // false, and DeleteCacheFile then leaves the file alone.
  const auto file = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
  if (error) return false;
  const auto base = std::filesystem::weakly_canonical(
      std::filesystem::absolute(ExcludeTrailingPathDelimiter(folder)), error);
  if (error) return false;
  // Equality, not a prefix test: a file in a subfolder of `folder` is refused too.
  return file.parent_path() == base;
}

void QDLogException(const std::exception& e, const std::string& location) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return;
  // The framework's own exceptions are passed on whole; others are wrapped in an Exception that
  // carries just their text.
  if (const auto* own = dynamic_cast<const Exception*>(&e))
    log->SendException(*own, location, true);
  else
    log->SendException(Exception(e.what()), location, true);
}

void QDLogLine(int level, const std::string& text, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(level, text, value);
}

// An independent copy that keeps the file name.
TRef<IArchetypeCollection> QDClone(IArchetypeCollection& collection) {
  TRef<IArchetypeCollection> copy = collection.Clone(nullptr);
  // The name has to come along because ArchetypebyID puts such a copy into the cache, where
  // SaveToCache derives the name of the file from it.
  copy->SetFilename(collection.GetFilename());
  return copy;
}

// The identifiers of a collection, sorted without regard to case.
TStringList QDSortedIDs(IArchetypeCollection& collection) {
  // Works on a list of its own, so the order of the archetypes in the collection stays as it was.
  // The comparison must match the one in TQDCachedArchetype::SetValue, because Equals compares the
  // two lists position by position.
  TStringList ids;
  for (int i = 0; i < collection.count(); ++i) ids.Add(collection.GetArchetype(i)->ArchetypeID());
  ids.CustomSort([](const TStringList& list, int a, int b) {
    return CompareText(list[a], list[b]);
  });
  return ids;
}

// GET `url`: https, or http to a loopback host, or http when `clearTextAllowed`; status 200 and
// at most the reply limit; raises otherwise.
std::string QDHttpGet(const std::string& url, bool clearTextAllowed) {
  const TwltURI uri(url);
  const bool secure = uri.Protocol() == "https";
  // Just the second request of QDFetchFromDefaultServer passes `clearTextAllowed` as true; the
  // other callers get http for a loopback host alone.
  const bool clear = uri.Protocol() == "http" && (clearTextAllowed || IsLoopbackHost(uri.Host()));
  if (!secure && !clear) throw Exception(FillText(kServerNotSecure, url));
  TwltHTTP_SB_SSL client;
  client.SetTimeout(kArchetypeFetchTimeoutMs);
  client.SetConnectTimeout(kArchetypeFetchTimeoutMs);
  client.SetMaxResponseSize(kMaxArchetypeReplyBytes);
  // With redirects off, a 301 or 302 ends up as a status other than 200 and raises, so the reply
  // always comes from the address whose protocol was tested above.
  client.SetHandleRedirects(false);
  // Error statuses must come back as a number, since the test below turns them into a message with
  // status and address.
  client.SetExceptOnError(false);
  client.SetAllowCookies(false);
  TStringStream body;
  const int status = client.Get(url, body);
  if (status != 200) {
    std::string message = kServerAnswered;
    // There is no test for npos: the replace relies on kServerAnswered holding "%d", and would
    // raise std::out_of_range if the text lost it.
    message.replace(message.find("%d"), 2, std::to_string(status));
    throw Exception(FillText(message, url));
  }
  return body.DataString();
}

std::string QDTemplateServerBase() {
  std::string base = FrameworkConfig()->CDSConfig()->GetTemplateServerURL();
  if (base.empty()) throw Exception(kNoTemplateServer);
  // back() needs a non-empty string, which the test before it ensures. Callers append a request
  // directly, so the base has to end in a slash.
  if (base.back() != '/') base += '/';
  return base;
}

// The template request to the "DEFAULT" connection's server: https first, then http when that
// server is on the LAN or the loopback.
std::string QDFetchFromDefaultServer(const std::string& request) {
  TRef<IConnectionManager> manager = GetConnectionManager();
  TRef<IHL7Connect> connection = manager ? manager->ServerConnection("DEFAULT") : nullptr;
  if (!connection) throw Exception("No server connection \"DEFAULT\"");
  const std::string host = connection->GetHost();
  // Both attempts use the same host and port; only the protocol differs.
  const std::string hostPort = host + ":" + std::to_string(connection->GetPort());
  try {
    // Success returns at once. An Exception leads to the checks below, while exceptions of other
    // types go straight to the caller.
    return QDHttpGet("https://" + hostPort + "/" + request, false);
  } catch (const Exception&) {
    bool onLAN = IsLoopbackHost(host) || connection->OnLAN();
    if (!onLAN) {
      try {
        onLAN = IsOnLocalSubnet(host);
      } catch (const Exception&) {
        // A subnet lookup that fails counts as "not on the LAN", so doubt never leads to the http
        // request.
        onLAN = false;
      }
    }
    // The inner handler has ended by now, so the bare throw passes on the failure of the https
    // request, not one from the subnet lookup.
    if (!onLAN) throw;
  }
  return QDHttpGet("http://" + hostPort + "/" + request, true);
}

// A reply with status 200 can still hold something else. Raising here makes Fetch go on to its
// second server, or fail if that was the second.
void QDRequireArchetype(IArchetypeCollection& collection, const std::string& archetypeID) {
  if (!collection.ArchetypeByName(archetypeID))
    throw Exception(FillText(kArchetypeNotInReply, archetypeID));
}

}  // namespace

// Cuts the id at its last dot before adding the extension: "a.b.v1" with ".xml" gives "a.b.xml".
// An id without a dot is kept whole.
std::string ArchetypeFileNameFor(const std::string& archetypeID, const std::string& extension) {
  const std::size_t dot = archetypeID.rfind('.');
  return (dot == std::string::npos ? archetypeID : archetypeID.substr(0, dot)) + extension;
}

// ---------------------------------------------------------------------------------------------
// One cache entry

namespace {

// One collection with its file name, ids and index data. The collection itself may be absent:
// Unload drops it and GetValue reads it back from FFilename, while the ids and FInfo stay as
// SetValue left them.
class TQDCachedArchetype : public TebInterfacedObject, public virtual IQDCachedArchetype {
 public:
  TQDCachedArchetype() {
    // Lets TCacheList::Indexof find an id whatever its letter case.
    FContainedArchetypes.SetCaseSensitive(false);
  }

  const TStringList& GetContainedArchetypes() override { return FContainedArchetypes; }
  bool Equals(IArchetypeCollection& collection) override {
    // An empty collection has nothing to compare, so TCacheList::Add tests the count before it
    // comes here.
    HALYARD_ASSERT(collection.count() > 0, "No archetypes to compare");
    // Compares the sets of ids only, not versions or content: a newer version of the same
    // archetypes is still equal, and Add then decides which one to keep.
    const TStringList ids = QDSortedIDs(collection);
    if (ids.Count() != FContainedArchetypes.Count()) return false;
    for (int i = 0; i < ids.Count(); ++i)
      if (ids[i] != FContainedArchetypes[i]) return false;
    return true;
  }
  int GetArchetypeCount() override { return static_cast<int>(FInfo.size()); }
  TRef<IQDArchetypeInfo> GetArchetypeInfo(const std::string& archetypeID) override {
    // A linear search that ignores case. Null means that SetValue has recorded no such id.
    for (const auto& [id, info] : FInfo)
      if (SameText(id, archetypeID)) return info;
    return nullptr;
  }
  TRef<IQDArchetypeInfo> GetArchetypeInfoByIndex(int index) override {
    if (index < 0 || index >= GetArchetypeCount())
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FInfo[static_cast<std::size_t>(index)].second;
  }
  std::string GetFilename() override { return FFilename; }
  TRef<IArchetypeCollection> GetValue() override {
    if (!FValue) {
      // A collection that was unloaded can be had again only through its file, so a name is
      // required at this point.
      HALYARD_ASSERT(!FFilename.empty(), kNoFileName);
      TRef<IArchetypeCollection> loaded = TArchetypeCollection::Create();
      loaded->LoadFromFile(FFilename);
      // FValue is set after the load has succeeded; if LoadFromFile raises, the entry stays
      // unloaded and the next call tries again.
      FValue = loaded;
    }
    return FValue;
  }
  bool IsLoaded() override { return FValue != nullptr; }
  void SetContainedArchetypes(const TStringList& list) override {
    FContainedArchetypes.Assign(list);
  }
  void SetValue(const TRef<IArchetypeCollection>& value) override {
    HALYARD_ASSERT(value != nullptr, "No archetype collection");
    FValue = value;
    // The name is copied at this moment. A later SetFilename on the collection does not reach the
    // entry, so it must be set before the collection is added.
    FFilename = value->GetFilename();
    FContainedArchetypes.Clear();
    FInfo.clear();
    for (int i = 0; i < value->count(); ++i) {
      TArchetype& archetype = *value->GetArchetype(i);
      FContainedArchetypes.Add(archetype.ArchetypeID());
      // An id that occurs twice is listed twice in FContainedArchetypes but gets one info, that of
      // its first archetype.
      if (!GetArchetypeInfo(archetype.ArchetypeID()))
        FInfo.emplace_back(archetype.ArchetypeID(),
                           TQDArchetypeInfo::CreateValued(archetype, FFilename));
    }
    // Sorts the ids but not FInfo, which keeps the order of the collection. An index into one list
    // is therefore no index into the other; go from id to info through GetArchetypeInfo.
    FContainedArchetypes.CustomSort([](const TStringList& list, int a, int b) {
      return CompareText(list[a], list[b]);
    });
  }
  void Unload() override { FValue = nullptr; }

 private:
  TStringList FContainedArchetypes;
  std::string FFilename;
  TRef<IArchetypeCollection> FValue;
  std::vector<std::pair<std::string, TRef<IQDArchetypeInfo>>> FInfo;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The cache list, newest first

class TQDADLManager::TCacheList {
 public:
  // `folder` must end in a separator, as SaveToCache simply appends the file name; the manager's
  // constructor sees to that. The list takes no lock itself: the manager holds FLock whenever it
  // touches entries.
  explicit TCacheList(std::string folder) : FFolder(std::move(folder)) {}

  int Count() const { return static_cast<int>(FEntries.size()); }
  void clear() { FEntries.clear(); }
  const std::string& Folder() const { return FFolder; }

  TRef<IQDCachedArchetype> GetItem(int index) const {
    if (index < 0 || index >= Count())
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FEntries[static_cast<std::size_t>(index)];
  }
  TRef<IArchetypeCollection> GetArchetypeCollection(int index) const {
    return GetItem(index)->GetValue();
  }

  // Searches from the front, so when two entries contain the same id the one added last is found.
  int Indexof(const std::string& archetypeID) const {
    for (int i = 0; i < Count(); ++i)
      if (FEntries[static_cast<std::size_t>(i)]->GetContainedArchetypes().IndexOf(archetypeID) >= 0)
        return i;
    return -1;
  }

  bool HaveCollection(IArchetypeCollection& collection, int& index) const {
    // The loop counts in the caller's variable: on success it is left at the matching entry,
    // otherwise it is set to -1.
    for (index = 0; index < Count(); ++index)
      if (FEntries[static_cast<std::size_t>(index)]->Equals(collection)) return true;
    index = -1;
    return false;
  }

  // Answers 0, the position of the new entry, or -1 when the same set of ids is already held and
  // nothing in `collection` is later. A set that merely overlaps a held one becomes an entry of
  // its own. `addToCache` matters for new sets only: a later version of a held set is written to
  // disk in either case.
  int Add(const TRef<IArchetypeCollection>& collection, bool addToCache) {
    int index = -1;
    // The count is tested first because Equals requires at least one archetype.
    if (collection->count() > 0 && HaveCollection(*collection, index)) {
      TRef<IArchetypeCollection> old = GetArchetypeCollection(index);
      bool later = false;
      for (int i = 0; i < collection->count() && !later; ++i) {
        TArchetype* candidate = collection->GetArchetype(i);
        TArchetype* existing = old->ArchetypeByName(candidate->ArchetypeID());
        // One later archetype is enough to replace the whole entry: with A1 and B2 held, an
        // incoming A2 and B2 replaces both. An id that the old collection does not have is passed
        // over.
        later = existing && candidate->isLaterVersionThan(*existing);
      }
      if (!later) return -1;
      // A copy, needed after the entry is erased below.
      const std::string fileName = GetItem(index)->GetFilename();
      // The new version is written first, over the old file, so a failed write loses nothing.
      if (!fileName.empty() && IsCacheFile(fileName)) {
        collection->SaveToFile(fileName);
      } else {
        // The old file lies outside the cache folder or has no name, so it is not overwritten. The
        // collection takes the old name, and SaveToCache writes a file with that bare name into
        // the cache folder.
        collection->SetFilename(fileName);
        SaveToCache(*collection);
      }
      FEntries.erase(FEntries.begin() + index);
      // The replacement moves to the front, so the positions of the entries that were ahead of the
      // old one shift by one.
      Insert(collection);
      return 0;
    }
    if (addToCache) SaveToCache(*collection);
    Insert(collection);
    return 0;
  }

  void Delete(int index) {
    // The name must be copied before the erase, which may destroy the entry that holds it.
    const std::string fileName = GetItem(index)->GetFilename();
    FEntries.erase(FEntries.begin() + index);
    DeleteCacheFile(fileName);
  }

  // Finds the entry by its exact file name, from the oldest on, and removes one at most. An
  // unknown name changes nothing.
  void RemoveFile(const std::string& fileName) {
    for (int i = Count() - 1; i >= 0; --i)
      if (FEntries[static_cast<std::size_t>(i)]->GetFilename() == fileName) {
        FEntries.erase(FEntries.begin() + i);
        DeleteCacheFile(fileName);
        return;
      }
  }

  void UnloadFile(const std::string& fileName) {
    for (int i = Count() - 1; i >= 0; --i)
      if (FEntries[static_cast<std::size_t>(i)]->GetFilename() == fileName) {
        // The entry keeps its place and its ids; just the collection is let go, and GetValue loads
        // it again when it is next asked for.
        FEntries[static_cast<std::size_t>(i)]->Unload();
        return;
      }
  }

  void Unload(int index) { GetItem(index)->Unload(); }

 private:
  void Insert(const TRef<IArchetypeCollection>& collection) {
    TRef<IQDCachedArchetype> entry(MakeRef<TQDCachedArchetype>());
    // Filled before it goes into the list, so an exception from SetValue leaves the list as it
    // was.
    entry->SetValue(collection);
    FEntries.insert(FEntries.begin(), entry);
  }

  bool IsCacheFile(const std::string& fileName) const {
    return QDIsInsideFolder(fileName, FFolder);
  }

  // Only files inside the cache folder are ever deleted.
  void DeleteCacheFile(const std::string& fileName) const {
    if (fileName.empty() || !IsCacheFile(fileName)) return;
    // The error code form does not raise for a file that is missing or locked; the entry is gone
    // from the list either way.
    std::error_code error;
    std::filesystem::remove(fileName, error);
  }

  void SaveToCache(IArchetypeCollection& collection) const {
    ForceDirectories(FFolder);
    std::string name = QDCacheFileName(collection.GetFilename());
    // A collection without a usable file name gets a fresh GUID as its name, so it does not
    // overwrite another file.
    if (name.empty()) name = NewGUIDText() + ".xml";
    collection.SaveToFile(FFolder + name);
  }

  std::string FFolder;
  std::vector<TRef<IQDCachedArchetype>> FEntries;
};

// ---------------------------------------------------------------------------------------------
// TQDADLManager

namespace {

std::string QDDefaultCacheFolder() {
  return IncludeTrailingPathDelimiter(Framework()->Base_Directory()) + "cache/Archetypes/";
}

}  // namespace

TQDADLManager::TQDADLManager(TQDADLManagerSetup setup) : FSetup(std::move(setup)) {
  std::string folder =
      FSetup.CacheFolder.empty() ? QDDefaultCacheFolder() : FSetup.CacheFolder;
  FCache = std::make_unique<TCacheList>(IncludeTrailingPathDelimiter(folder));
  // The converter can be supplied through the setup. The default makes a new OpenEHR converter for
  // each call, so no state passes from one conversion to the next.
  if (!FSetup.Converter)
    FSetup.Converter = [](const std::string& adlText, const std::string& fileName) {
      return NewOpenEHRToXML()->ConvertString(adlText, fileName);
    };
}

TQDADLManager::~TQDADLManager() {
  std::lock_guard guard(FLock);
  FHitCounter.clear();
  FCache->clear();
}

std::string TQDADLManager::CacheFolder() const { return FCache->Folder(); }

void TQDADLManager::ShowStatus(const std::string& text) const {
  // A callback from the setup replaces the framework's status line completely. With neither of
  // them present the text is dropped.
  if (FSetup.Status) {
    FSetup.Status(text);
    return;
  }
  if (TRef<IFramework> framework = Framework())
    if (TRef<IStatusManager> status = framework->StatusManager()) status->SetText(text);
}

// Answers 0 for a file that was never hit, and again for one that TrimCache has removed from the
// counter.
int TQDADLManager::HitCount(const std::string& fileName) const {
  std::lock_guard guard(FLock);
  for (const auto& [name, hits] : FHitCounter)
    if (SameText(name, fileName)) return hits;
  return 0;
}

bool TQDADLManager::IsLoaded(int index) {
  std::lock_guard guard(FLock);
  return FCache->GetItem(index)->IsLoaded();
}

TRef<IArchetypeCollection> TQDADLManager::GetItems(int index) {
  std::lock_guard guard(FLock);
  // A copy, so that the caller can change it without touching the cache. An unloaded entry is read
  // from its file first, while the lock is held.
  return QDClone(*FCache->GetArchetypeCollection(index));
}

int TQDADLManager::AddQDArchetype(const std::string& xmlText, const std::string& fileName,
                                  bool addToCache) {
  TRef<IArchetypeCollection> collection = TArchetypeCollection::Create();
  collection->LoadFromString(xmlText, fileName);
  return AddQDArchetype(collection, addToCache);
}

// Stores the collection itself, not a copy. A caller that goes on using it must pass a clone, as
// ArchetypebyID does.
int TQDADLManager::AddQDArchetype(const TRef<IArchetypeCollection>& collection, bool addToCache) {
  if (!collection) throw Exception("No archetype collection to add");
  std::lock_guard guard(FLock);
  const int result = FCache->Add(collection, addToCache);
  TrimCache();
  return result;
}

void TQDADLManager::TrimCache() {
  std::lock_guard guard(FLock);
  // Fewest hits first, and stable, so equal counts keep their order and the file counted earlier
  // is unloaded first.
  std::stable_sort(FHitCounter.begin(), FHitCounter.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  // The limit applies to the files in FHitCounter. With a limit of 2 and hits A 5, B 1, C 3, the
  // order becomes B, C, A; B leaves the counter and is unloaded, but its entry stays in the list.
  while (static_cast<int>(FHitCounter.size()) > FMaxCacheSize) {
    const std::string fileName = FHitCounter.front().first;
    FHitCounter.erase(FHitCounter.begin());
    FCache->UnloadFile(fileName);
  }
}

// Serves a copy from the cache or, on a miss, asks the servers and caches the answer. False means
// that the servers gave nothing, and `collection` is then null.
bool TQDADLManager::ArchetypebyID(const std::string& archetypeID,
                                  TRef<IArchetypeCollection>& collection) {
  collection = nullptr;
  {
    std::lock_guard guard(FLock);
    const int index = FCache->Indexof(archetypeID);
    if (index >= 0) {
      TRef<IQDCachedArchetype> entry = FCache->GetItem(index);
      collection = QDClone(*entry->GetValue());
      const std::string fileName = entry->GetFilename();
      // Hits are counted per file, not per id, so two archetypes of one collection share a count.
      auto hit = std::find_if(FHitCounter.begin(), FHitCounter.end(),
                              [&fileName](const auto& item) { return SameText(item.first, fileName); });
      if (hit == FHitCounter.end())
        FHitCounter.emplace_back(fileName, 1);
      else
        ++hit->second;
      return true;
    }
  }
  // The servers are asked without holding the lock.
  TRef<IArchetypeCollection> fetched;
  if (!TryLoadingFromRepository(archetypeID, fetched)) return false;
  // The cache gets a clone and the caller keeps the fetched object, so neither sees changes made
  // to the other. Another thread may have added the same set in the meantime; Add then keeps
  // whichever is later, and the result is of no interest here.
  AddQDArchetype(QDClone(*fetched), true);
  collection = fetched;
  return true;
}

TRef<IArchetypeCollection> TQDADLManager::ArchetypeCollectionByArchetypeIDIndex(int index) {
  std::lock_guard guard(FLock);
  int first = 0;
  // Treats the ids of all entries as one long list and finds the entry an index falls in. With
  // entries of 2 and 3 ids, index 3 fails 3 < 2, then meets 3 < 5 and gives the second entry;
  // index 5 raises. A negative index skips the loop and raises as well.
  for (int i = 0; i < FCache->Count() && index >= 0; ++i) {
    const int count = FCache->GetItem(i)->GetContainedArchetypes().Count();
    if (index < first + count) return QDClone(*FCache->GetArchetypeCollection(i));
    first += count;
  }
  throw EListError(kBadArchetypeIndex);
}

void TQDADLManager::ArchetypeList(TStringList& list, const std::string& /*filter*/) {
  std::lock_guard guard(FLock);
  for (int i = 0; i < FCache->Count(); ++i) {
    // Goes through the collections themselves, so every unloaded entry is read back from its file.
    // The ids are appended to what `list` already holds.
    TRef<IArchetypeCollection> collection = FCache->GetArchetypeCollection(i);
    for (int a = 0; a < collection->count(); ++a) list.Add(collection->GetArchetype(a)->ArchetypeID());
  }
}

// Empties memory only; the files in the cache folder stay and can be read again with
// LoadFromCache.
void TQDADLManager::Clear() {
  std::lock_guard guard(FLock);
  FHitCounter.clear();
  FCache->clear();
}

int TQDADLManager::Count() {
  std::lock_guard guard(FLock);
  return FCache->Count();
}

std::string TQDADLManager::CreateXMLIndex() {
  TXMLDoc doc(kArchetypeSearchListElement);
  std::lock_guard guard(FLock);
  for (int i = 0; i < FCache->Count(); ++i) {
    // Uses the ids and infos kept in the entries, so unloaded collections are not read from disk
    // for the index.
    TRef<IQDCachedArchetype> entry = FCache->GetItem(i);
    TXMLNode* fileItem = doc.Root()->NodeNew(kIndexFileItemElement);
    // The folder is left out, so the index gives no local paths.
    fileItem->AttributeAdd("filename", QDBareFileName(entry->GetFilename()));
    const TStringList& ids = entry->GetContainedArchetypes();
    for (int a = 0; a < ids.Count(); ++a) {
      TRef<IQDArchetypeInfo> info = entry->GetArchetypeInfo(ids[a]);
      // SetContainedArchetypes can list ids for which no info was recorded; these are left out of
      // the index.
      if (!info) continue;
      TXMLNode* archetype = fileItem->NodeNew(kIndexArchetypeElement);
      archetype->AttributeAdd("archetypeID", info->ArchetypeID());
      archetype->AttributeAdd("version", info->Version());
      archetype->AttributeAdd("revision", info->Revision());
      archetype->AttributeAdd("purpose", info->Purpose());
      if (const TStringList* keywords = info->Keywords())
        for (int k = 0; k < keywords->Count(); ++k)
          archetype->NodeNew(kIndexKeywordElement)->SetValueAsString((*keywords)[k]);
    }
  }
  return doc.WriteToString();
}

// Also deletes the entry's file when that lies directly inside the cache folder.
void TQDADLManager::Delete(int index) {
  std::lock_guard guard(FLock);
  FCache->Delete(index);
}

TRef<IQDCachedArchetype> TQDADLManager::GetInfo(int index) {
  std::lock_guard guard(FLock);
  // Hands out the live entry, not a copy: a change made through it changes the cache.
  return FCache->GetItem(index);
}

int TQDADLManager::Indexof(const std::string& archetypeID) {
  std::lock_guard guard(FLock);
  return FCache->Indexof(archetypeID);
}

void TQDADLManager::LoadFromCache(const std::string& folder) {
  std::lock_guard guard(FLock);
  const std::string dir = IncludeTrailingPathDelimiter(folder.empty() ? CacheFolder() : folder);
  ForceDirectories(dir);
  // Replaces what is in memory; nothing of the former list is merged with what the folder holds.
  FCache->clear();
  TFileList files;
  files.SetMask("*.xml");
  files.SetDirectory(dir);
  files.ReadFileNames();
  for (int i = 0; i < files.Count(); ++i) {
    try {
      TRef<IArchetypeCollection> collection = TArchetypeCollection::Create();
      collection->LoadFromFile(dir + files[i]);
      // While FInitialLoad is set the files are not written again. Later calls write what they add
      // into the cache folder, which matters when `folder` is a different one. Each file is added
      // at the front, so the last one read ends up at index 0.
      AddQDArchetype(collection, !FInitialLoad);
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      QDLogException(e, "TQDADLManager.LoadFromCache");
    }
  }
  FInitialLoad = false;
}

TRef<IQDIndexList> TQDADLManager::LoadQDIndex() {
  try {
    const std::string text = QDHttpGet(QDTemplateServerBase() + kTemplateIndexRequest, false);
    TXMLDoc doc;
    doc.ReadFromString(text);
    TRef<IQDIndexList> index(MakeRef<TQDIndexList>());
    index->LoadFromXML(doc);
    return index;
  } catch (const std::exception& e) {
    QDLogException(e, "TQDADLManager.LoadQDIndex");
    // Logged here and still passed on, unlike in TryLoadingFromRepository: without an index
    // RefreshFromMaster cannot go on.
    throw;
  }
}

TRef<IQDIndexList> TQDADLManager::MyArchetypes() {
  TXMLDoc doc;
  // Goes through the XML text, so the local index is read by the same code as the server's and
  // shares no objects with the cache.
  doc.ReadFromString(CreateXMLIndex());
  TRef<IQDIndexList> index(MakeRef<TQDIndexList>());
  index->LoadFromXML(doc);
  return index;
}

namespace {

// Runs `load` on every file of the folder matching `mask` (folder with its separator, bare name);
// a file that fails is logged under `location` and the next one follows. Answers the number of
// files found.
template <class F>
int QDReadFolderFiles(const std::string& folder, const char* mask, const char* location, F&& load) {
  TFileList files;
  files.SetMask(mask);
  files.SetDirectory(folder);
  files.ReadFileNames();
  const std::string dir = IncludeTrailingPathDelimiter(folder);
  for (int i = 0; i < files.Count(); ++i) {
    const std::string name = files[i];
    try {
      load(dir, name);
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      QDLogLine(2, adl::kErrorLoadingArchetype, name);
      QDLogException(e, location);
    }
  }
  return files.Count();
}

}  // namespace

int TQDADLManager::ReadQDFolder(const std::string& folder, TStringList& /*list*/) {
  return QDReadFolderFiles(folder, "*.xml", "TQDADLManager.ReadQDFolder",
                           [this](const std::string& dir, const std::string& name) {
                             TXMLDoc doc;
                             doc.LoadFromFile(dir + name);
                             TRef<IArchetypeCollection> collection = TArchetypeCollection::Create();
                             // The bare name is handed over without the folder, so the copy
                             // written by SaveToCache takes its name from it and lands in the
                             // cache folder.
                             collection->LoadFromXML(doc, name);
                             AddQDArchetype(collection, true);
                           });
}

int TQDADLManager::ReadOpenEHRFolder(const std::string& folder, TStringList* list) {
  return QDReadFolderFiles(
      folder, "*.adl", "TQDADLManager.ReadOpenEHRFolder",
      [this, list](const std::string& dir, const std::string& name) {
        TRef<IArchetypeCollection> collection =
            FSetup.Converter(adl::ReadADLFileText(dir + name), name);
        collection->SetFilename(name);
        // The ids are listed before the add, so they appear even when the cache already holds the
        // same or a later version.
        if (list)
          for (int a = 0; a < collection->count(); ++a)
            list->Add(collection->GetArchetype(a)->ArchetypeID());
        // Converted archetypes that are new to the cache stay in memory and are not written to the
        // cache folder.
        AddQDArchetype(collection, false);
      });
}

void TQDADLManager::RefreshFromMaster(TStringList* refreshed) {
  // exchange sets the flag and reads its old value in one step, so of two simultaneous calls one
  // does the work and the other returns at once.
  if (FRefreshing.exchange(true)) return;
  // Clears the flag on every way out, also when LoadQDIndex raises; otherwise no later refresh
  // would ever start.
  struct TRefreshEnd {
    std::atomic<bool>& Flag;
    ~TRefreshEnd() { Flag = false; }
  } refreshEnd{FRefreshing};

  ShowStatus(kRefreshingArchetypes);
  TRef<IQDIndexList> index = LoadQDIndex();
  TStringList outdated;
  outdated.SetCaseSensitive(false);
  // dupIgnore takes effect on a sorted list. An id that the index names twice is thus fetched
  // once.
  outdated.SetSorted(true);
  outdated.SetDuplicates(dupIgnore);
  for (int i = 0; i < index->Count(); ++i) {
    TRef<IQDArchetypeInfo> info = index->GetArchetypeInfo(i);
    const std::string id = info->ArchetypeID();
    // Has to come before ArchetypebyID, which would ask the servers for an id that is not cached;
    // a refresh is to update what is held, not to download the rest.
    if (!HaveArchetype(id)) continue;
    TRef<IArchetypeCollection> cached;
    if (!ArchetypebyID(id, cached)) continue;
    ShowStatus(FillText(kRefreshingArchetype, id));
    TArchetype* archetype = cached->ArchetypeByName(id);
    if (archetype && archetype->isEarlierVersionThan(info->Version(), info->Revision()))
      outdated.Add(id);
  }
  int fetchedCount = 0;
  if (outdated.Count() > 0) {
    // Receives the ids found to be outdated, before any is fetched. When there are none, the
    // caller's list is left as it was.
    if (refreshed) refreshed->Assign(outdated);
    for (int i = 0; i < outdated.Count(); ++i) {
      TRef<IArchetypeCollection> fetched;
      // One failed fetch does not stop the others. With three outdated and one failing, the final
      // status text says 2.
      if (!TryLoadingFromRepository(outdated[i], fetched)) continue;
      AddQDArchetype(fetched, true);
      ++fetchedCount;
    }
  }
  if (fetchedCount > 0) {
    std::string text = kArchetypesRefreshed;
    text.replace(text.find("%d"), 2, std::to_string(fetchedCount));
    ShowStatus(text);
  } else {
    ShowStatus(kNoArchetypesRefreshed);
  }
}

TRef<IReportArchetypes> TQDADLManager::ReportArchetypes(const std::string& /*filter*/) {
  std::lock_guard guard(FLock);
  TRef<IReportArchetypes> reports(MakeRef<TReportArchetypes>());
  for (int i = 0; i < FCache->Count(); ++i) {
    TRef<IQDCachedArchetype> entry = FCache->GetItem(i);
    for (int a = 0; a < entry->GetArchetypeCount(); ++a) {
      TRef<IQDArchetypeInfo> info = entry->GetArchetypeInfoByIndex(a);
      TRef<IHL7CE> ce = info->UniversalServiceID();
      // `ce` may be null. One of the three texts is enough; an info with none of them would give
      // an empty line in the report.
      if ((ce && !ce->GetText().empty()) || !info->Purpose().empty() ||
          !info->ArchetypeID().empty())
        reports->AddItem(info);
    }
  }
  reports->Sort();
  return reports;
}

void TQDADLManager::SetMaxCacheSize(int value) {
  std::lock_guard guard(FLock);
  FMaxCacheSize = value;
  // Applied at once, under the same lock, so a smaller limit does not wait for the next add.
  TrimCache();
}

// Tries the template server, then the ADL file server, and raises when the second fails too.
// `collection` is assigned only after the reply has been found to hold the archetype.
bool TQDADLManager::Fetch(const std::string& archetypeID, TRef<IArchetypeCollection>& collection) {
  // Tested before anything else, because the id becomes part of the request address and of a file
  // name.
  if (!adl::IsSafeArchetypeID(archetypeID))
    throw Exception(FillText(adl::kInvalidArchetypeIdentifier, archetypeID));
  const std::string request = std::string(kTemplateByNameRequest) + archetypeID;
  try {
    const bool useRepository = FrameworkConfig()->ArchetypeConfig()->GetUseRepository();
    const std::string text = useRepository
                                 ? QDHttpGet(QDTemplateServerBase() + request, false)
                                 : QDFetchFromDefaultServer(request);
    TRef<IArchetypeCollection> loaded = TArchetypeCollection::Create();
    loaded->LoadFromString(text, "");
    QDRequireArchetype(*loaded, archetypeID);
    // The reply was loaded without a name. The one set here is the name under which SaveToCache
    // stores it.
    loaded->SetFilename(ArchetypeFileNameFor(archetypeID, ".xml"));
    collection = loaded;
    return true;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // A failure here is logged but not final; control goes on to the ADL file server below.
    QDLogLine(2, "Template server failed", e.what());
  }
  // Trailing slashes are removed, so "host//" and "host" both lead to "host/adl/"; an address made
  // up of slashes alone counts as not set.
  std::string base = FrameworkConfig()->ArchetypeConfig()->GetADLServerURL();
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) throw Exception(kNoADLServer);
  const std::string adlText = adl::DecodeADLBytes(
      QDHttpGet(base + "/adl/" + ArchetypeFileNameFor(archetypeID, ".adl"), false));
  TRef<IArchetypeCollection> converted = FSetup.Converter(adlText, archetypeID + ".xml");
  if (!converted) throw Exception(FillText(kArchetypeNotInReply, archetypeID));
  QDRequireArchetype(*converted, archetypeID);
  converted->SetFilename(ArchetypeFileNameFor(archetypeID, ".xml"));
  collection = converted;
  return true;
}

bool TQDADLManager::TryLoadingFromRepository(const std::string& archetypeID,
                                             TRef<IArchetypeCollection>& collection) {
  // Cleared at the start and again on failure, so false always comes with a null collection.
  collection = nullptr;
  try {
    return Fetch(archetypeID, collection);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    collection = nullptr;
    QDLogException(e, "TQDADLManager.TryLoadingFromRepository");
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// The process-wide store

namespace {

// A static inside a function is set up on first use, and only once even with several threads, so
// the lock and the instance do not depend on the order in which other globals are initialized.
std::mutex& QDStoreLock() {
  static std::mutex lock;
  return lock;
}

TRef<IQDADLManager>& QDStoreInstance() {
  static TRef<IQDADLManager> instance;
  return instance;
}

}  // namespace

TRef<IQDADLManager> GetArchetypeStore() {
  std::lock_guard guard(QDStoreLock());
  TRef<IQDADLManager>& instance = QDStoreInstance();
  if (!instance) {
    TRef<IQDADLManager> store(MakeRef<TQDADLManager>());
    // The store is loaded before it is published, and under the lock: other callers wait and never
    // see a half-filled one. If loading raises, the instance stays null and the next call starts
    // again.
    store->LoadFromCache("");
    instance = store;
  }
  return instance;
}

void ReleaseArchetypeStore() {
  // Declared before the guard and so destroyed after it: if this was the last reference, the store
  // is torn down with the lock already released. Callers that still hold a reference keep their
  // store alive.
  TRef<IQDADLManager> released;
  std::lock_guard guard(QDStoreLock());
  released = std::move(QDStoreInstance());
  // Set to null outright, so the test in GetArchetypeStore does not depend on what a move leaves
  // behind.
  QDStoreInstance() = nullptr;
}

}  // namespace halyard
