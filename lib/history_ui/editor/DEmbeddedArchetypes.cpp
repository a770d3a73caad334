/*
 * Holds the built-in archetype documents as named binary items and adds them to an archetype store
 * on demand. EnsureArchetypeInStore asks the store first, then gets a finder from ArchetypeFinder,
 * whose default kind looks the name up among the items of its own data module. The finder factory
 * and the EHR store can each be replaced for the whole process; both replacements sit in
 * function-local statics guarded by the same mutex.
 */
#include "history_ui/editor/DEmbeddedArchetypes.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <span>

#include "archetype/ADLQDManager.h"
#include "archetype/ArchetypeCollection.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "util/UtilExceptions.h"
#include "ui/Binarydata.h"

// Resources of a static library are registered by hand; Q_INIT_RESOURCE names a function at
// global scope.
static void InitEmbeddedArchetypeResources() { Q_INIT_RESOURCE(EmbeddedArchetypes); }

namespace halyard {

namespace {

// A function-local static is created on first use, so the lock is ready even for a call made
// during static initialisation.
std::mutex& EmbeddedFinderFactoryLock() {
  static std::mutex lock;
  return lock;
}

TArchetypeFinderFactory& EmbeddedFinderFactory() {
  static TArchetypeFinderFactory factory;
  return factory;
}

TebBinaryFile* ShippedArchetype(TdmEmbeddedArchetypes& owner, const char* objectName,
                                const char* binaryName, const char* resource) {
  // The module is the item's parent and deletes it. The order in which items are created is also
  // the order in which they are listed and searched.
  auto* item = new TebBinaryFile(&owner);
  item->setObjectName(QString::fromLatin1(objectName));
  item->SetLoading(true);
  item->SetBinaryName(binaryName);
  item->SetLoading(false);
  item->LoadFromResource(QString::fromLatin1(resource));
  return item;
}

}  // namespace

TdmEmbeddedArchetypes::TdmEmbeddedArchetypes(QObject* parent) : TebDataModule(parent) {
  // The resources must be registered before the ":/" paths below are read, or the documents would
  // not be found.
  InitEmbeddedArchetypeResources();
  bfPatientHistory = ShippedArchetype(*this, "bfPatientHistory", "CEN-PatientHistory.v1",
                                      ":/history_ui/archetypes/CEN-PatientHistory.v1.xml");
  bfLegacyHistory = ShippedArchetype(*this, "bfLegacyHistory", "CEN-LegacyHistory.v1",
                                     ":/history_ui/archetypes/CEN-LegacyHistory.v1.xml");
}

TdmEmbeddedArchetypes::~TdmEmbeddedArchetypes() = default;

TebBinaryFile* TdmEmbeddedArchetypes::AddBinaryItem(const std::string& binaryName,
                                                    const std::string& xmlText) {
  auto* item = new TebBinaryFile(this);
  item->SetLoading(true);
  item->SetBinaryName(binaryName);
  item->SetLoading(false);
  item->LoadFromBytes(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(xmlText.data()), xmlText.size()));
  return item;
}

void TdmEmbeddedArchetypes::ArchetypeList(TStringList& list) const {
  for (QObject* child : children())
    if (auto* item = qobject_cast<TebBinaryFile*>(child)) list.Add(item->BinaryName());
}

std::string TdmEmbeddedArchetypes::RetrieveArchetype(const std::string& archetypeID) const {
  for (QObject* child : children()) {
    auto* item = qobject_cast<TebBinaryFile*>(child);
    // The first match ends the search. The shipped items are created first, so one added later
    // under a shipped name, in whatever letter case, does not replace it.
    if (item && SameText(item->BinaryName(), archetypeID)) return item->asString();
  }
  return {};
}

TArchetypeFinder::TArchetypeFinder() : FEmbedded(std::make_unique<TdmEmbeddedArchetypes>()) {}

// A null module is replaced by the shipped one, so the other methods can use FEmbedded without a
// test.
TArchetypeFinder::TArchetypeFinder(std::unique_ptr<TdmEmbeddedArchetypes> embedded)
    : FEmbedded(embedded ? std::move(embedded) : std::make_unique<TdmEmbeddedArchetypes>()) {}

TArchetypeFinder::~TArchetypeFinder() = default;

bool TArchetypeFinder::RetrieveArchetypeByName(const std::string& archetypeID,
                                               std::string& xmlData) {
  xmlData = FEmbedded->RetrieveArchetype(archetypeID);
  // An item with empty text counts as not found.
  return !xmlData.empty();
}

void TArchetypeFinder::ArchetypeList(TStringList& list) { FEmbedded->ArchetypeList(list); }

TRef<IArchetypeFinder> ArchetypeFinder() {
  TArchetypeFinderFactory factory;
  {
    // The factory is copied under the lock and called after its release, so a factory that itself
    // uses these functions does not block on the mutex.
    std::lock_guard<std::mutex> guard(EmbeddedFinderFactoryLock());
    factory = EmbeddedFinderFactory();
  }
  if (factory) return factory();
  return TRef<IArchetypeFinder>(MakeRef<TArchetypeFinder>().get());
}

void SetArchetypeFinderFactory(TArchetypeFinderFactory factory) {
  std::lock_guard<std::mutex> guard(EmbeddedFinderFactoryLock());
  EmbeddedFinderFactory() = std::move(factory);
}

namespace {

// Callers must hold EmbeddedFinderFactoryLock while they use the returned reference.
TRef<IQDADLManager>& EHRStoreOverride() {
  static TRef<IQDADLManager> store;
  return store;
}

}  // namespace

TRef<IQDADLManager> EHRArchetypeStore() {
  {
    std::lock_guard<std::mutex> guard(EmbeddedFinderFactoryLock());
    // The returned reference is copied before the guard lets go, so a store being set at the same
    // moment cannot disturb it.
    if (EHRStoreOverride()) return EHRStoreOverride();
  }
  return GetArchetypeStore();
}

void SetEHRArchetypeStore(TRef<IQDADLManager> store) {
  std::lock_guard<std::mutex> guard(EmbeddedFinderFactoryLock());
  EHRStoreOverride() = std::move(store);
}

bool EnsureArchetypeInStore(IQDADLManager& store, const std::string& archetypeID, bool required) {
  if (store.HaveArchetype(archetypeID)) return true;
  std::string xml;
  TRef<IArchetypeFinder> finder = ArchetypeFinder();
  if (finder && finder->RetrieveArchetypeByName(archetypeID, xml)) {
    store.AddQDArchetype(xml, kEmbeddedArchetypeFileName, true);
    // The store is asked again because a document may carry a different identifier from its item
    // name. If item X holds archetype Y, adding it does not make X available, and the call goes on
    // to the failure below.
    if (store.HaveArchetype(archetypeID)) return true;
  }
  if (required) throw EHL7FailedMethod(Format(kArchetypeNotAvailable, {archetypeID}));
  return false;
}

}  // namespace halyard
