/*
 * Keeps the list of engine classes and the one process-wide manager that owns it. RegisterEngine
 * stores a factory with its kind and friendly name; look-ups walk the list in registration order
 * and build a fresh, initialised engine from the matching record. The manager is made on the first
 * GetEncryptionManager call, which works only between the start-up and shut-down procedures that
 * RegisterEncryptionManager hands to the framework. FLock guards a manager's list, GManagerLock
 * the global reference.
 */
#include "encrypt/ebEncrypt.h"

#include <atomic>
#include <mutex>

#include "core/LibraryRegistration.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "encrypt/NullEncryptionEngine.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kUnitName = "ebEncrypt";
constexpr std::int32_t kEncryptPriority = 2;
constexpr const char* kNotAvailable = "%s Encryption not available";
constexpr const char* kAllKeysLocation = "TEncryptionManager.AllRegisteredKeys";
// Only kinds below this fit the one-byte set.
constexpr int kSetBits = 8;

// Shut down from program load until the start-up procedure runs.
std::atomic<bool> GShutdown{true};
std::mutex GManagerLock;  // guards the reference, not the manager
TRef<IEncryptionManager> GManager;

}  // namespace

// A value outside the named kinds gives its number in decimal, so an error message can still show
// it.
std::string EncryptionTypeValueName(TEncryptionType kind) {
  switch (kind) {
    case etNone: return "etNone";
    case etPKI: return "etPKI";
    case etGNUPG: return "etGNUPG";
    case etUnknown: return "etUnknown";
    case etPKICA: return "etPKICA";
  }
  return std::to_string(static_cast<int>(kind));
}

// ---------------------------------------------------------------------------------------------

TEncryptionRecord::TEncryptionRecord(TEncryptionType kind, std::string friendlyName,
                                     TEncryptionEngineClass engineClass,
                                     TRef<IFramework> framework)
    : EncryptionType(kind),
      Friendlyname(std::move(friendlyName)),
      ImplementingClass(std::move(engineClass)),
      Framework(std::move(framework)) {}

// Initialize runs before the engine is handed out, so callers get one that already has its
// framework. If it raises, the new object is released with the local references.
TRef<IEncryptionEngine> TEncryptionRecord::ConstructInstance() const {
  TRef<IInterface> object = ImplementingClass();
  TRef<IEncryptionEngine> engine = Supports<IEncryptionEngine>(object);
  if (!engine) throw EInvalidCast("Interface not supported");
  engine->Initialize(Framework);
  return engine;
}

// ---------------------------------------------------------------------------------------------

TEncryptionManager::TEncryptionManager(TRef<IFramework> framework)
    : FFramework(std::move(framework)) {}

int TEncryptionManager::EncryptionEngineCount() {
  TRef<IInterface> guard = AutoLock(FLock);
  return static_cast<int>(FList.size());
}

void TEncryptionManager::AllRegisteredPublicKeys(TStringList& list) {
  AllRegisteredKeys(list, TKeyType::ktPublic);
}

// FLock is taken again by EncryptionEngineCount on the same thread, so it has to stay re-entrant;
// Supports relies on this too.
void TEncryptionManager::AllRegisteredKeys(TStringList& list, TKeyType keyType) {
  TRef<IInterface> guard = AutoLock(FLock);
  TStringList scratch;
  for (int i = 0; i < EncryptionEngineCount(); ++i) {
    // Without this the names of the previous engine would be added again for the next one.
    scratch.Clear();
    try {
      FList[i]->ConstructInstance()->KeyList(keyType, scratch, "");
    } catch (const Exception& e) {
      // The failure ends here and the loop goes on. Log and status manager may each be absent.
      // Names the engine had put into scratch before it raised are still added below.
      TRef<IFramework> framework = GetFramework();
      if (TRef<IebLog> log = framework->Log()) log->SendException(e, kAllKeysLocation, true);
      if (TRef<IStatusManager> status = framework->StatusManager())
        status->SetStatusText(e.Message(), 0);
    }
    list.AddStrings(scratch);
  }
}

TRef<IEncryptionEngine> TEncryptionManager::EncryptionEnginebyName(const std::string& name) {
  HALYARD_ASSERT(!name.empty(), "No encryption type specified");
  TRef<IInterface> guard = AutoLock(FLock);
  // "etPKI" looks for "PKI", but "ETPKI" is looked up whole, since the prefix test minds letter
  // case and the comparison after it does not. The view points into name, which outlives the loop.
  const std::string_view wanted =
      name.starts_with("et") ? std::string_view(name).substr(2) : std::string_view(name);
  for (const auto& record : FList)
    if (SameText(record->Friendlyname, wanted)) return record->ConstructInstance();
  throw EHL7EncryptionError(kNotAvailable, {name});
}

// The object slot holds the kind's number cast to a pointer. Cast it back to read it; never
// dereference or free it.
void TEncryptionManager::EngineNames(TStringList& list) {
  TRef<IInterface> guard = AutoLock(FLock);
  for (const auto& record : FList)
    list.AddObject(record->Friendlyname,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(record->EncryptionType)));
}

TEncryptionType TEncryptionManager::FindEncryptionTypeForKey(const std::string& keyName) {
  TRef<IInterface> guard = AutoLock(FLock);
  // Asked in this order; a kind nobody registered is passed over rather than raising.
  for (TEncryptionType kind : {etGNUPG, etPKI}) {
    // Asks the process-wide manager, not this object, so it can raise EEncryptionManagerShutdown.
    // GManagerLock is taken here while FLock is held; code holding GManagerLock must therefore not
    // wait for the FLock of a published manager.
    TRef<IEncryptionManager> manager = GetEncryptionManager();
    if (!manager->Supports(kind)) continue;
    if (manager->GetEncryptionEngine(kind)->AcceptUser(keyName, "")) return kind;
  }
  return etNone;
}

TRef<IEncryptionEngine> TEncryptionManager::GetEncryptionEngine(TEncryptionType kind) {
  TRef<IInterface> guard = AutoLock(FLock);
  for (const auto& record : FList)
    if (record->EncryptionType == kind) return record->ConstructInstance();
  throw EHL7EncryptionError(kNotAvailable, {EncryptionTypeValueName(kind)});
}

// Fetched on first need and then kept, so later calls and new records share the same framework.
TRef<IFramework> TEncryptionManager::GetFramework() {
  if (!FFramework) FFramework = Framework();
  return FFramework;
}

// Duplicates are accepted. A second record of the same kind is not reached through
// GetEncryptionEngine, but is found by its own friendly name and is asked by AllRegisteredKeys.
void TEncryptionManager::RegisterEngine(TEncryptionType kind, const std::string& friendlyName,
                                        const TEncryptionEngineClass& engineClass) {
  TRef<IInterface> guard = AutoLock(FLock);
  auto record =
      std::make_unique<TEncryptionRecord>(kind, friendlyName, engineClass, GetFramework());
  FList.push_back(std::move(record));
}

void TEncryptionManager::SupportedTypes(TEncryptionTypes& types) {
  types = 0;
  TRef<IInterface> guard = AutoLock(FLock);
  for (const auto& record : FList)
    if (record->EncryptionType < kSetBits) types |= EncryptionTypeSet(record->EncryptionType);
}

bool TEncryptionManager::Supports(TEncryptionType kind) {
  TRef<IInterface> guard = AutoLock(FLock);
  TEncryptionTypes types = 0;
  SupportedTypes(types);
  // The range test comes first so that a kind of 8 or more is never turned into a set bit. Such a
  // kind answers false here even if registered.
  return kind < kSetBits && (types & EncryptionTypeSet(kind)) != 0;
}

// ---------------------------------------------------------------------------------------------

TRef<IEncryptionManager> GetEncryptionManager() {
  // Held through creation, so two threads calling at once get the same manager.
  std::lock_guard<std::mutex> lock(GManagerLock);
  if (GManager) return GManager;
  if (GShutdown.load()) throw EEncryptionManagerShutdown(kEncryptionManagerShutdown);
  TRef<TEncryptionManager> manager = MakeRef<TEncryptionManager>();
  // The clear-text engine goes in before the manager is published, so no caller sees a list
  // without etNone. If this raises, GManager stays empty and the next call tries again.
  manager->RegisterEngine(etNone, EncryptionTypeToStr(etNone),
                          EncryptionEngineClass<TNullEncryptionEngine>());
  GManager = TRef<IEncryptionManager>(manager.get());
  return GManager;
}

// Only opens the gate; the manager itself is made on demand.
void StartEncryptionManager() { GShutdown = false; }

void ShutdownEncryptionManager() {
  // Declared before the lock guard so that it is destroyed after it: locals go in reverse order.
  // Callers that still hold a reference keep the manager alive.
  TRef<IEncryptionManager> manager;
  std::lock_guard<std::mutex> lock(GManagerLock);
  // Set under the lock, so no other thread can make a new manager once the old one is taken out.
  GShutdown = true;
  manager = std::move(GManager);  // released after the lock
}

void RegisterEncryptionManager() {
  // Once per registration round: a framework that was finalised needs the procedures again.
  static TLibraryRegistration registration;
  registration.Register([] {
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(
          kEncryptPriority, kUnitName, [] { StartEncryptionManager(); },
          [] { ShutdownEncryptionManager(); });
    } catch (const EFrameworkAlreadyRunning&) {
      // A framework already running refuses the procedure, so the gate is opened directly;
      // otherwise GetEncryptionManager would go on raising.
      StartEncryptionManager();
    }
  });
}

}  // namespace halyard
