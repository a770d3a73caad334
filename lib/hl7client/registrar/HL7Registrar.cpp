// The HL7 registrar: identity, counters and simple settings.
#include "hl7client/registrar/HL7Registrar.h"

#include <filesystem>

#include "config/ConfigExclusiveLock.h"
#include "config/ConfigObjects.h"
#include "config/HL7Identity.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/Guid.h"
#include "core/StrCase.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebObserverPattern.h"
#include "core/ebRegistrar.h"
#include "core/ebStorageIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTImmutable.h"
#include "hl7/types/HL7Immutable.h"
#include "platform/ModuleVersion.h"
#include "util/ebBase32.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

constexpr const char* kRegistrarInterface = "IHL7Registrar";
constexpr const char* kFullMode = "FULL";
constexpr std::int32_t kLargestNumber = 2147483647;

// Read and write brackets of the installation's store, closed also on raising.
class TStoreWrite {
 public:
  explicit TStoreWrite(TRef<IebStore> store) : FStore(std::move(store)) {
    if (FStore) FStore->BeginWrite();
  }
  ~TStoreWrite() {
    if (FStore) FStore->EndWrite();
  }
  TStoreWrite(const TStoreWrite&) = delete;
  TStoreWrite& operator=(const TStoreWrite&) = delete;

 private:
  TRef<IebStore> FStore;
};

class TStoreRead {
 public:
  explicit TStoreRead(TRef<IebStore> store) : FStore(std::move(store)) {
    if (FStore) FStore->BeginRead();
  }
  ~TStoreRead() {
    if (FStore) FStore->EndRead();
  }
  TStoreRead(const TStoreRead&) = delete;
  TStoreRead& operator=(const TStoreRead&) = delete;

 private:
  TRef<IebStore> FStore;
};

bool SameHDList(const TRef<IHL7HDList>& a, const TRef<IHL7HDList>& b) {
  const std::int32_t count = a ? a->GetCount() : 0;
  if (count != (b ? b->GetCount() : 0)) return false;
  for (std::int32_t index = 0; index < count; ++index)
    if (!SameHD(a->GetItem(index), b->GetItem(index))) return false;
  return true;
}

std::string ProgramPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

}  // namespace

THL7Registrar::THL7Registrar()
    : FMyServerSendingApplication(MakeRef<TImmutableHD>("", "", "")),
      FObservers(MakeRef<TebObservers>()) {
  ReReadIdentity();
  if (TRef<IebStorage> global = Framework()->GlobalStorage()) {
    FGlobalStorageObservers = global->GetObservers();
    if (FGlobalStorageObservers)
      FGlobalStorageObservers->Add(
          MakeObserverEvent<&THL7Registrar::OnGlobalStorageChanged>(this));
  }
}

THL7Registrar::~THL7Registrar() {
  try {
    if (FGlobalStorageObservers)
      FGlobalStorageObservers->Remove(
          MakeObserverEvent<&THL7Registrar::OnGlobalStorageChanged>(this));
  } catch (...) {
  }
}

TRef<IebObservers> THL7Registrar::Observers() {
  return FObservers;
}

void THL7Registrar::OnGlobalStorageChanged(TObject*) {
  if (FReloadAFandAAonConfigChanges) ReReadIdentity();
}

// ---------------------------------------------------------------------------------------------
// Identity

TRef<IHL7HD> THL7Registrar::MyAssigningAuthority() {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  return AA;
}

TRef<IHL7HD> THL7Registrar::MyAssigningFacility() {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  return AF;
}

void THL7Registrar::SetMyAssigningAuthority(const TRef<IHL7HD>& value) {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  AA = MakeRef<TImmutableHD>(value);
}

void THL7Registrar::SetMyAssigningFacility(const TRef<IHL7HD>& value) {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  AF = MakeRef<TImmutableHD>(value);
}

TRef<IHL7HD> THL7Registrar::MyServerSendingApplication() {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  return FMyServerSendingApplication;
}

void THL7Registrar::SetMyServerSendingApplication(const TRef<IHL7HD>& value) {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  FMyServerSendingApplication = MakeRef<TImmutableHD>(value);
}

TRef<IHL7HDList> THL7Registrar::MyOtherAssigningFacilities() {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  if (!FOtherAssigningFacilities)
    FOtherAssigningFacilities =
        MakeRef<THDImmutableList>(FrameworkConfig()->Identity()->GetOtherAssigningFacilities());
  return FOtherAssigningFacilities;
}

void THL7Registrar::ReReadIdentity() {
  TRef<IHL7Identity> identity = FrameworkConfig()->Identity();
  TRef<IHL7HD> facility =
      MakeRef<TDefaultHD>(kDefaultAFNamespaceID, kDefaultAFUniversalID, "GUID");
  TRef<IHL7HD> authority =
      MakeRef<TDefaultHD>(kDefaultAANamespaceID, kDefaultAAUniversalID, "GUID");
  identity->ReadMyAssigningFacility(facility);
  identity->ReadMyAssigningAuthority(authority);
  TRef<IHL7HDList> others = MakeRef<THDImmutableList>(identity->GetOtherAssigningFacilities());
  TRef<IHL7HD> newAF = MakeRef<TImmutableHD>(facility);
  TRef<IHL7HD> newAA = MakeRef<TImmutableHD>(authority);
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  const bool changed = !AA || !AF || !SameHD(newAA, AA) || !SameHD(newAF, AF) ||
                       !SameHDList(others, MyOtherAssigningFacilities());
  if (!changed) return;
  AF = newAF;
  AA = newAA;
  FOtherAssigningFacilities = others;
  FObservers->Notify();
}

TRef<IHL7HD> THL7Registrar::MySendingApplication() {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  if (!SA) {
    const std::string path = ProgramPath();
    const std::string name = UpperCase(std::filesystem::path(path).stem().string());
    std::string version;
    try {
      version = TModuleVersion(path).GetDisplayString();
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      version = "Unknown";
    }
    SA = MakeRef<TDefaultHD>(name, name + ":" + version, "L");
  }
  return SA;
}

void THL7Registrar::RefreshSendingApplication() {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  SA = nullptr;
}

bool THL7Registrar::IsInMyServerHDGroup(const TRef<IHL7HD>& hd) {
  std::lock_guard<std::recursive_mutex> guard(FHDLock);
  if (SameHD(hd, MyAssigningFacility())) return true;
  TRef<IHL7HDList> others = MyOtherAssigningFacilities();
  for (std::int32_t index = 0; index < others->GetCount(); ++index)
    if (SameHD(hd, others->GetItem(index))) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Counters

std::int32_t THL7Registrar::NextNumber(std::int32_t& counter, const char* key) {
  std::int32_t number;
  if (counter == -1) {
    // The block is stored before any of its numbers is handed out, so a process that dies
    // loses the rest of its block and never reuses a number. The read and the write stand under
    // the counter file's cross-process lock: other processes of the installation reserve blocks
    // from the same file.
    TRef<IebStore> store = Framework()->Store();
    if (!store) throw Exception("No settings store for the message counters");
    TStoreWrite bracket(store);
    TRef<IebCounterStorage> counters = store->CounterStore();
    TRef<IInterface> fileLock = ConfigExclusiveLock(*counters);
    std::int32_t stored = counters->ReadInteger("GENERAL", key, 1);
    if (stored < 1) stored = 1;
    counters->WriteInteger("GENERAL", key,
                           kLargestNumber - stored >= kSequenceBlock ? stored + kSequenceBlock : 1);
    counters->UpdateFile();
    number = stored;
  } else {
    number = counter;
  }
  // A block ends at the next multiple of 100, or at the largest number when it starts less than
  // a block below it (the next reservation then starts at 1).
  if (number % kSequenceBlock == 0 || number == kLargestNumber)
    counter = -1;
  else
    counter = number + 1;
  return number;
}

std::string THL7Registrar::NextControlID() {
  std::string id;
  {
    std::lock_guard<std::mutex> guard(FSequenceCS);
    const std::int32_t number = NextNumber(FCurrentSequenceNumber, "SEQUENCENO");
    id = FormatDateTime("MMDDhhmmzzz", Now()) + "-" + std::to_string(number % 10000);
  }
  return ORUFilePrefix() + id;
}

std::int64_t THL7Registrar::cdsID() {
  std::lock_guard<std::mutex> guard(FcdsCS);
  return NextNumber(FcdsID, "CDSSEQUENCENO");
}

std::string THL7Registrar::NewOrderID() {
  std::string text = GUIDToBase32ID(NewGUID());
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

// ---------------------------------------------------------------------------------------------
// Settings

std::string THL7Registrar::TimeZone() {
  std::lock_guard<std::mutex> guard(FTimezoneLock);
  if (!FTimezone.empty()) return FTimezone;
  {
    TStoreRead bracket(Framework()->Store());
    FTimezone = Framework()->GlobalStorage()->ReadString("GENERAL", "TIMEZONE", kDefaultTimeZone);
  }
  EnsureGlobalSetting("GENERAL", "TIMEZONE", kDefaultTimeZone);
  if (FTimezone.size() != 5 || (FTimezone[0] != '+' && FTimezone[0] != '-'))
    FTimezone = kDefaultTimeZone;
  return FTimezone;
}

std::int32_t THL7Registrar::MessageBatchSize() {
  TRef<ISync> sync = Framework()->StorageSync();
  if (sync) sync->BeginRead();
  std::int32_t value = 40;
  try {
    value = Framework()->GlobalStorage()->ReadInteger("GENERAL", "BATCHSIZE", 40);
  } catch (...) {
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
  return value;
}

std::string THL7Registrar::ORUFilePrefix() {
  TRef<ISync> sync = Framework()->StorageSync();
  if (sync) sync->BeginRead();
  std::string value;
  try {
    value = Framework()->GlobalStorage()->ReadString("SERVER", "FILE_PREFIX", "REF");
  } catch (...) {
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
  return value;
}

THL7ServerType THL7Registrar::ServerType() {
  TRef<ISync> sync = Framework()->StorageSync();
  if (sync) sync->BeginRead();
  int value = 0;
  try {
    value = Framework()->GlobalStorage()->ReadInteger("SERVER", "SERVER_TYPE", 0);
  } catch (...) {
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
  return static_cast<THL7ServerType>(value);
}

bool THL7Registrar::OnLan() {
  TRef<IConnectionManager> manager = GetConnectionManager();
  return manager && manager->OnLAN();
}

bool THL7Registrar::ServerContacted() {
  TRef<IConnectionManager> manager = GetConnectionManager();
  return manager && manager->GetServerAlive();
}

void RegisterHL7Registrar() {
  RegisterCreatableObject<THL7Registrar>(kHL7RegistrarClass);
  Registrar().RegisterObject(kRegistrarInterface, kHL7RegistrarClass, kFullMode,
                             TBaseClass::bcebObject);
}

void UnregisterHL7Registrar() {
  Registrar().UnRegisterObject(kRegistrarInterface, kHL7RegistrarClass, kFullMode,
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(kHL7RegistrarClass);
}

}  // namespace halyard
