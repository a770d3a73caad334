// The archetype manager over the local archetype store and the server's decision-support
// repository: listing, fetching, uploading, removing, reporting and refreshing archetypes.
#include "cds/repository/QDArchetypeManager.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "XML/XMLLiteNode.h"
#include "archetype/ADLQDManager.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeIndex.h"
#include "archetype/QDArchetypeInfo.h"
#include "archetype/QDArchetypeManagerClasses.h"
#include "cds/repository/DSObjectRepository.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PatientMatchingConfig.h"
#include "core/SysUtils.h"
#include "core/ebCreationLock.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZDSGen.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"

namespace halyard {
namespace {

// The archetype setting, read at each use.
bool QDUseRemoteRepository() {
  return FrameworkConfig()->ArchetypeConfig()->GetUseRemoteRepository();
}

TRef<IArchetypeCollection> QDNewCollection() {
  return TArchetypeCollection::Create();
}

// The process-wide manager: published once made, dropped by ReleaseArchetypeManager.
std::mutex gQDManagerHolderMutex;
TRef<IQDArchetypeManager> gQDManager;
// Tested for null only and never dereferenced: callers take their reference from gQDManager under
// the holder mutex, so a release on another thread cannot leave them with a dead pointer.
std::atomic<IQDArchetypeManager*> gQDManagerReady{nullptr};
// Serialises the making of the manager. It is separate from the holder mutex, so a slow first load
// does not block ReleaseArchetypeManager.
TebCreationLock gQDManagerCreationLock;

}  // namespace

// Construction loads the store only. The available list starts empty, so LoadArchetypes has to
// follow before server items can be found by identifier.
TQDArchetypeManager::TQDArchetypeManager(TRef<IQDADLManager> store)
    : FAvailableArchetypes(MakeRef<TQDArchetypeList>()),
      FStoredArchetypes(store ? std::move(store) : GetArchetypeStore()) {
  FStoredArchetypes->LoadFromCache(std::string());
}

TQDArchetypeManager::~TQDArchetypeManager() = default;

// Hands out the manager's own list, not a copy: a later LoadArchetypes empties the same object a
// caller still holds.
TRef<IQDArchetypeList> TQDArchetypeManager::GetAvailableArchetypes() {
  return FAvailableArchetypes;
}

TRef<IQDADLManager> TQDArchetypeManager::GetStoredArchetypes() {
  return FStoredArchetypes;
}

void TQDArchetypeManager::LoadArchetypes(bool forceRemote) {
  // Cleared on both paths, so with the remote setting off and no force the list ends up empty.
  // ArchetypeList then adds nothing, and FetchContent finds no item, which limits
  // LoadFromRepository to what the store holds.
  FAvailableArchetypes->Clear();
  if (forceRemote || QDUseRemoteRepository())
    FAvailableArchetypes->LoadFromXML(CreateDSRepository()->RetrieveIndex(kArchetypeContentType));
  else
    FStoredArchetypes->LoadFromCache(std::string());
}

void TQDArchetypeManager::ArchetypeList(TStringList& list, bool forceRemote) {
  LoadArchetypes(forceRemote);
  for (std::int32_t index = 0; index < FAvailableArchetypes->GetCount(); ++index)
    list.Add(FAvailableArchetypes->GetItems(index)->GetArchetypeID());
}

bool TQDArchetypeManager::ArchetypeByID(const std::string& archetypeID,
                                        TRef<IArchetypeCollection>& collection) {
  collection = nullptr;
  // The setting decides less than it seems to: LoadFromRepository also looks in the store first.
  // With the setting on, a stored archetype still comes from the store, and the server is asked
  // only when the store yields no document.
  if (FStoredArchetypes->HaveArchetype(archetypeID) && !QDUseRemoteRepository())
    return FStoredArchetypes->ArchetypebyID(archetypeID, collection);
  return LoadFromRepository(archetypeID, collection);
}

bool TQDArchetypeManager::LoadFromRepository(const std::string& archetypeID,
                                             TRef<IArchetypeCollection>& collection) {
  collection = QDNewCollection();
  if (FStoredArchetypes->HaveArchetype(archetypeID)) {
    TRef<IArchetypeCollection> stored;
    if (FStoredArchetypes->ArchetypebyID(archetypeID, stored) && stored) {
      collection = stored;
      return true;
    }
  }
  // On success the text sits in the available item, which is why the item can be looked up again
  // below without a null test.
  if (!FetchContent(archetypeID)) return false;
  // Parsed into a document of its own, so a parse error leaves `collection` as the empty one set
  // above and nothing reaches the store.
  TRef<IArchetypeCollection> fetched = QDNewCollection();
  fetched->LoadFromString(FAvailableArchetypes->ItemByID(archetypeID)->GetContent(), std::string());
  FStoredArchetypes->AddQDArchetype(fetched, true);
  collection = fetched;
  return true;
}

bool TQDArchetypeManager::FetchContent(const std::string& archetypeID) {
  // The item is looked up before the server is asked, so an unknown identifier costs no request.
  // Empty text counts as no content, and the item then keeps whatever content it had.
  TRef<IQDArchetypeItem> item = FAvailableArchetypes->ItemByID(archetypeID);
  if (!item) return false;
  std::string content;
  CreateDSRepository()->RetrieveContentByInstanceID(kArchetypeContentType, archetypeID, content);
  if (content.empty()) return false;
  item->SetContent(content);
  return true;
}

bool TQDArchetypeManager::ArchetypeByIDFromServer(const std::string& archetypeID,
                                                  TRef<IArchetypeCollection>& collection) {
  collection = QDNewCollection();
  std::string content;
  CreateDSRepository()->RetrieveContentByInstanceID(kArchetypeContentType, archetypeID, content);
  if (content.empty()) return false;
  TRef<IArchetypeCollection> fetched = QDNewCollection();
  fetched->LoadFromString(content, std::string());
  // Cached before `collection` is set: if parsing or caching raises, the caller is left with the
  // empty document from the top of the method.
  FStoredArchetypes->AddQDArchetype(fetched, true);
  collection = fetched;
  return true;
}

std::string TQDArchetypeManager::ArchetypePrimaryKey(const std::string& archetypeInstanceID) {
  // Starts at 0, so the result is "0" if the lookup leaves the key unset.
  std::int32_t key = 0;
  CreateDSRepository()->GetGUIDKey(archetypeInstanceID, key);
  return std::to_string(key);
}

TRef<IQDIndexList> TQDArchetypeManager::LoadQDIndex() {
  if (!QDUseRemoteRepository()) return FStoredArchetypes->LoadQDIndex();
  TRef<TQDIndexList> index = MakeRef<TQDIndexList>();
  const std::string xml = CreateDSRepository()->RetrieveIndex(kArchetypeContentType);
  // An empty reply skips the XML reader and gives an index without entries, so the remote path
  // returns a list and not null.
  if (!xml.empty()) {
    TXMLDoc doc;
    doc.ReadFromString(xml);
    index->LoadFromXML(doc);
  }
  return index;
}

void TQDArchetypeManager::InstallArchetype(const TRef<IArchetypeCollection>& collection) {
  FStoredArchetypes->AddQDArchetype(collection, true);
  FStoredArchetypes->LoadFromCache(std::string());
}

void TQDArchetypeManager::LoadFromFile(const std::string& fileName, bool /*saveToRepository*/) {
  TRef<IArchetypeCollection> collection = QDNewCollection();
  collection->LoadFromFile(fileName);
  FAvailableArchetypes->LoadFromCollection(collection);
  // The item just read is sent, also when the list held an earlier one of that identifier.
  Upload(*FAvailableArchetypes->GetItems(FAvailableArchetypes->GetCount() - 1));
}

void TQDArchetypeManager::RemoveArchetype(const std::string& archetypeID) {
  // The list decides whether the server is asked at all. The store is not touched: its copy goes
  // at the next RefreshArchetypes, provided the list still lacks the identifier.
  const std::int32_t index = FAvailableArchetypes->IndexByID(archetypeID);
  if (index < 0) return;
  FAvailableArchetypes->Delete(index);
  CreateDSRepository()->DeleteTemplate(archetypeID, kDefaultServerName);
}

TRef<IReportArchetypes> TQDArchetypeManager::ReportArchetypes(const std::string& filter) {
  if (!QDUseRemoteRepository()) return FStoredArchetypes->ReportArchetypes(filter);
  TRef<TReportArchetypes> report = MakeRef<TReportArchetypes>();
  // The list is reloaded from the server first. Each archetype missing from the store is then
  // fetched and cached by ArchetypeByID, so a first report can take one request per item.
  LoadArchetypes(false);
  for (std::int32_t index = 0; index < FAvailableArchetypes->GetCount(); ++index) {
    const std::string archetypeID = FAvailableArchetypes->GetItems(index)->GetArchetypeID();
    TRef<IArchetypeCollection> collection;
    // An archetype found neither in the store nor on the server has nothing to summarise.
    if (!ArchetypeByID(archetypeID, collection) || !collection) continue;
    if (TArchetype* archetype = collection->ArchetypeByName(archetypeID))
      report->AddItem(TQDArchetypeInfo::CreateValued(*archetype));
  }
  return report;
}

std::int32_t TQDArchetypeManager::Upload(IQDArchetypeItem& item) {
  // The concrete class is used because the record, the logged message and the send must all belong
  // to one repository object: NewObjectRecord gives the segment to fill, and Execute sends it.
  TRef<TDSRepository> repository = MakeRef<TDSRepository>();
  TRef<IZDS> zds = repository->NewObjectRecord();
  zds->setINSTANCEID(item.GetArchetypeID());
  zds->setCONTENT_TYPE(item.GetContent_Type());
  zds->setVERSION(item.GetVersion());
  zds->setREVISION(item.GetRevision());
  // Base64 keeps the line breaks and HL7 delimiter characters of the archetype text from being
  // read as message structure.
  zds->getCONTENT()->AddString(item.GetContent(), THL7ED_Type::edApplication,
                               THL7ED_SubType::stNone, THL7ED_Encoding::enBase64);
  zds->setTITLE(item.GetTitle());
  zds->setPURPOSE(item.GetPurpose());
  const TStringList& keywords = item.GetKeywords();
  for (int index = 0; index < keywords.Count(); ++index)
    zds->getKEYWORDS(index)->SetText(keywords[index]);
  // Logged before sending, so the message is on record even when Execute raises.
  QDLogger().SendMsg(repository->UpdateCombo().AsString());
  return repository->Execute(kDefaultServerName);
}

std::int32_t TQDArchetypeManager::SaveArchetype(const std::string& archetypeID) {
  TRef<IQDArchetypeItem> item =
      FAvailableArchetypes->GetItems(FAvailableArchetypes->IndexByID(archetypeID));
  return Upload(*item);
}

std::int32_t TQDArchetypeManager::SaveArchetype(const TRef<IArchetypeCollection>& collection) {
  // The document's first archetype, described as the list describes it.
  TRef<TQDArchetypeList> described = MakeRef<TQDArchetypeList>();
  // Built in a temporary list, so the manager's own list is unchanged while the upload runs.
  described->LoadFromCollection(collection);
  const std::int32_t result = Upload(*described->GetItems(0));
  // Reached only when Upload returns, so an upload that raises adds nothing to the available
  // archetypes.
  FAvailableArchetypes->Add(described->GetItems(0));
  return result;
}

// Works in two passes: the first sorts entries into dropped and outdated without changing the
// store, the second applies both. It compares with the available list as last loaded and does not
// reload it, so that list must be current: an entry whose identifier is not in it is removed.
void TQDArchetypeManager::RefreshArchetypes() {
  // Every entry is judged first, on the entries as they are now (replacing or removing one moves
  // the others), so that a version the server gives as no integer raises with nothing changed.
  std::vector<TRef<IQDCachedArchetype>> dropped;
  std::vector<std::string> outdated;
  for (int index = 0; index < FStoredArchetypes->Count(); ++index) {
    TRef<IQDCachedArchetype> entry = FStoredArchetypes->GetInfo(index);
    if (entry->GetArchetypeCount() == 0) continue;
    // The first archetype of a document stands for the whole entry; further ones in the same
    // document are not compared.
    const std::string archetypeID = entry->GetArchetypeInfoByIndex(0)->ArchetypeID();
    TRef<IQDArchetypeItem> item = FAvailableArchetypes->ItemByID(archetypeID);
    if (!item) {
      dropped.push_back(entry);
      continue;
    }
    const int version = StrToInt(item->GetVersion());
    const int revision = StrToInt(item->GetRevision());
    TRef<IArchetypeCollection> stored;
    // An entry the store cannot produce as a document is left as it is, neither dropped nor
    // fetched again.
    if (!FStoredArchetypes->ArchetypebyID(archetypeID, stored) || !stored) continue;
    TArchetype* archetype = stored->ArchetypeByName(archetypeID);
    if (archetype && archetype->isEarlierVersionThan(version, revision))
      outdated.push_back(archetypeID);
  }
  // Each entry is searched for again by identity because deleting shifts the positions. With A, B,
  // C stored and A and C dropped, deleting A at 0 moves C from 2 to 1, where the new search finds
  // it.
  for (const TRef<IQDCachedArchetype>& entry : dropped)
    for (int index = 0; index < FStoredArchetypes->Count(); ++index)
      if (FStoredArchetypes->GetInfo(index).get() == entry.get()) {
        FStoredArchetypes->Delete(index);
        break;
      }
  for (const std::string& archetypeID : outdated) {
    // When the server returns no content the stored older copy stays, and the remaining
    // identifiers are still processed.
    if (!FetchContent(archetypeID)) continue;
    TRef<IArchetypeCollection> fetched = QDNewCollection();
    fetched->LoadFromString(FAvailableArchetypes->ItemByID(archetypeID)->GetContent(),
                            std::string());
    FStoredArchetypes->AddQDArchetype(fetched, true);
  }
}

// ---------------------------------------------------------------------------------------------
// The process-wide manager

TRef<IQDArchetypeManager> ArchetypeManager() {
  // The quick path avoids the creation lock once a manager is published. A release may come
  // between this test and the mutex, so gQDManager is tested again, and a null falls through to
  // making a new one.
  if (gQDManagerReady.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> holder(gQDManagerHolderMutex);
    if (gQDManager) return gQDManager;
  }
  TCreationLockGuard guard(gQDManagerCreationLock);
  {
    // A thread that waited for the creation lock finds the manager the other thread published and
    // must not make a second.
    std::lock_guard<std::mutex> holder(gQDManagerHolderMutex);
    if (gQDManager) return gQDManager;
  }
  TRef<IQDArchetypeManager> made = MakeRef<TQDArchetypeManager>();
  const auto publish = [&made] {
    std::lock_guard<std::mutex> holder(gQDManagerHolderMutex);
    gQDManager = made;
    gQDManagerReady.store(made.get(), std::memory_order_release);
  };
  // Published once loaded, and also when loading fails: the manager stays, the error goes on.
  try {
    // Runs before publishing, so other threads wait at the creation lock and do not see a
    // half-filled list. If it raises, this caller gets the error and the next call gets the
    // published manager without a new load.
    made->LoadArchetypes(false);
  } catch (...) {
    publish();
    throw;
  }
  publish();
  return made;
}

void ReleaseArchetypeManager() {
  // Declared before the lock so that it is destroyed after it: if this is the last reference, the
  // manager's destructor runs with the mutex already free. Callers that still hold a reference
  // keep a working manager.
  TRef<IQDArchetypeManager> dropped;
  std::lock_guard<std::mutex> holder(gQDManagerHolderMutex);
  dropped = std::move(gQDManager);
  gQDManager = nullptr;
  gQDManagerReady.store(nullptr, std::memory_order_release);
}

void InstallArchetypeManagerLookup() {
  // The lambda asks for the manager at each lookup and holds no reference, so it does not keep a
  // released manager alive; a lookup after a release makes a new one.
  SetArchetypeManagerLookup([](const std::string& archetypeID) -> TRef<IArchetypeCollection> {
    TRef<IArchetypeCollection> collection;
    if (!ArchetypeManager()->ArchetypeByID(archetypeID, collection)) return nullptr;
    return collection;
  });
}

}  // namespace halyard
