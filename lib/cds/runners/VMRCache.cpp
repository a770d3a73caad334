/*
 * The work here is ordered by two locks: one per PID text, which load and PutVMR hold for their
 * whole run, and the list mutex Fcs, taken for short stretches inside it. load goes from the
 * memory list to the persistence hook and then to the record file, while PutVMR passes a record to
 * the hook and then to the list. The list is kept most recently used first, so a full one gives up
 * its last element. Expiry is counted in wrapping 32-bit ticks and swept during look-ups, not by a
 * timer. The process-wide instance is made once behind an atomic flag.
 */
#include "cds/runners/VMRCache.h"

#include <atomic>
#include <chrono>

#include "XML/XMLIOFactory.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebCreationLock.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebRTTIXML_IO.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/VMRHL7V2.h"

namespace halyard {

namespace {

// The expiry tick is fixed at construction: SetVMR swaps the record but leaves the element's
// remaining life as it was.
class TVMRCacheElement : public TOCLAny, public virtual IVMRCacheElement {
 public:
  TVMRCacheElement(const std::string& pid, const TRef<IVMRBase>& vmr, std::uint32_t timeout)
      : FPID(OCLNewString(pid)), FTimeout(timeout), FVMR(vmr) {}
  TRef<IOCLString> GetPID() override { return FPID; }
  std::uint32_t GetTimeout() override { return FTimeout; }
  TRef<IVMRBase> GetVMR() override { return FVMR; }
  void SetPID(const TRef<IOCLString>& value) override { FPID = value; }
  void SetVMR(const TRef<IVMRBase>& value) override { FVMR = value; }

 private:
  TRef<IOCLString> FPID;
  std::uint32_t FTimeout;
  TRef<IVMRBase> FVMR;
};

// A null PID reads as the empty string, so both share one key in the list and one PID lock.
std::string VMRCachePIDText(const TRef<IOCLString>& pid) {
  return pid ? pid->GetasString() : std::string();
}

std::string VMRCacheElementPID(const TRef<IVMRCacheElement>& element) {
  return VMRCachePIDText(element->GetPID());
}

// The cdshook record's name: the text after the prefix with every folder (either separator) and
// a drive stripped; empty when nothing safe is left.
std::string CDSHookFileNamePart(const std::string& pid) {
  std::string name = pid.substr(std::char_traits<char>::length(kCDSHookVMRPrefix));
  // File functions that take C strings would end the name at the NUL and open a different file.
  if (name.find('\0') != std::string::npos) return {};
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const std::size_t colon = name.find_last_of(':');
  if (colon != std::string::npos) name = name.substr(colon + 1);
  if (name == "." || name == "..") return {};
  return name;
}

// A function-local static is built on first call, so the lock exists even when another file's
// static initialiser asks for the cache.
TebCreationLock& VMRCacheCreationLock() {
  static TebCreationLock lock;
  return lock;
}
// Never destroyed: records still cached at exit hold classes of the registry and loaders of other
// libraries, whose statics may be gone by the time this one's destructor would run.
TRef<IVMRCacheSingleton>& VMRCacheHeld() {
  static auto* held = new TRef<IVMRCacheSingleton>();
  return *held;
}
std::atomic<bool>& VMRCacheMade() {
  static std::atomic<bool> made{false};
  return made;
}

}  // namespace

std::uint32_t VMRCacheSteadyTicks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

TVMRCacheSingleton::TVMRCacheSingleton(TVMRCacheTickSource ticks)
    : FPIDLocks(MakeRef<TebStringMonitor>().get()), FTicks(std::move(ticks)) {
  if (!FTicks) FTicks = &VMRCacheSteadyTicks;
}

TVMRCacheSingleton::~TVMRCacheSingleton() {
  if (FOnVMRDestroying) {
    // A destructor is noexcept by default, so an exception leaving the handler would end the
    // process.
    try {
      FOnVMRDestroying(this);
    } catch (...) {
    }
  }
}

std::string TVMRCacheSingleton::Getroot_dir() {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  return Froot_dir;
}

void TVMRCacheSingleton::Setroot_dir(const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  Froot_dir = value;
}

int TVMRCacheSingleton::MaxCache() {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  return FMaxCache;
}

// The new limit is read at the next insertion; nothing is dropped here.
void TVMRCacheSingleton::SetMaxCache(int value) {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  FMaxCache = value;
}

TRef<IVMRBase> TVMRCacheSingleton::LookupLocked(const std::string& pid) {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  const std::uint32_t now = FTicks();
  // Walking backwards lets erase shift only elements already visited. An element made at tick
  // 4294967000 expires at 599704 after the wrap; at tick 4294967100 the difference is 599900, so
  // it stays. One whose expiry equals the current tick is still live.
  for (std::size_t i = Fcache.size(); i-- > 0;) {
    // The signed difference keeps the comparison right across a wrap of the tick counter.
    if (static_cast<std::int32_t>(Fcache[i]->GetTimeout() - now) < 0)
      Fcache.erase(Fcache.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = 0; i < Fcache.size(); ++i) {
    if (VMRCacheElementPID(Fcache[i]) != pid) continue;
    // This reference keeps the element alive while the list's own reference is erased and put back
    // at the front.
    TRef<IVMRCacheElement> found = Fcache[i];
    Fcache.erase(Fcache.begin() + static_cast<std::ptrdiff_t>(i));
    Fcache.insert(Fcache.begin(), found);
    return found->GetVMR();
  }
  return nullptr;
}

void TVMRCacheSingleton::AddToMemory(const std::string& pid, const TRef<IVMRBase>& vmr) {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  // A PID already in the list keeps its position and expiry and gets just the new record, so no
  // PID appears twice.
  for (const TRef<IVMRCacheElement>& element : Fcache) {
    if (VMRCacheElementPID(element) == pid) {
      element->SetVMR(vmr);
      return;
    }
  }
  // With the limit at 100 and 100 elements held, the last one goes and the count stays 100. The
  // empty test keeps pop_back off an empty vector when the limit is zero or less.
  if (!Fcache.empty() && static_cast<int>(Fcache.size()) >= FMaxCache) Fcache.pop_back();
  Fcache.insert(Fcache.begin(),
                TRef<IVMRCacheElement>(
                    MakeRef<TVMRCacheElement>(pid, vmr, FTicks() + kVMRCacheTimeout).get()));
}

std::filesystem::path TVMRCacheSingleton::RecordFileFor(const std::string& pid) {
  const std::filesystem::path root(Getroot_dir());
  if (pid.starts_with(kCDSHookVMRPrefix)) {
    const std::string name = CDSHookFileNamePart(pid);
    if (name.empty()) return {};
    return root / "Cache" / "CDSHOOK_VMR" / (name + ".xml");
  }
  // The file name is made from the parsed number, not from the PID's own text, so nothing but
  // digits and a sign can reach the path.
  int number = 0;
  if (!TryStrToInt(pid, number) || number > kVMRCacheHighestTestPID) return {};
  return root / "TESTVMR" / (IntToStr(number) + ".xml");
}

TRef<IVMRBase> TVMRCacheSingleton::LoadRecordFile(const std::string& pid) {
  const std::filesystem::path file = RecordFileFor(pid);
  if (file.empty()) return nullptr;
  // A test record may be missing; a cdshook record is expected, so its absence raises the
  // open error.
  if (!pid.starts_with(kCDSHookVMRPrefix)) {
    // The error_code overload does not throw; a path that cannot be examined counts as a missing
    // record.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
  }
  TFileStream stream(file.string(), fmOpenRead | fmShareDenyWrite);
  TRef<IXMLTextReader> reader = TXMLTextReader::CreateForStream(stream);
  TRef<IRTTIClassInstance> record =
      OCLCreateFromXML(*reader, HL7_v2_VMR_V1::TSinglePatient::RegisteredClass(), false, nullptr);
  TRef<IVMRBase> vmr = Supports<IVMRBase>(record);
  if (!vmr) throw EInvalidCast("Interface not supported");
  return vmr;
}

// The PID lock lasts until return, so a second thread asking for the same PID waits and can then
// find the record in memory, while other PIDs load in parallel.
TRef<IVMRBase> TVMRCacheSingleton::load(const TRef<IOCLString>& pid, bool hardReload) {
  const std::string text = VMRCachePIDText(pid);
  TRef<IAutoResourceLock> pidLock = FPIDLocks->AutoLockResource(text);
  TRef<IVMRBase> vmr;
  if (!hardReload) vmr = LookupLocked(text);
  if (vmr) return vmr;
  TRef<IGelloPersist> persistence = GetPersistence();
  if (persistence) {
    if (TRef<IInterface> stored = persistence->LoadRecord(text)) {
      vmr = Supports<IVMRBase>(stored);
      if (!vmr) throw EInvalidCast("Interface not supported");
      return vmr;
    }
  }
  vmr = LoadRecordFile(text);
  if (!vmr) return nullptr;
  if (persistence) persistence->StoreRecord(text, vmr);
  AddToMemory(text, vmr);
  return vmr;
}

TRef<IVMRBase> TVMRCacheSingleton::load(const std::string& pid, bool hardReload) {
  return load(OCLNewString(pid), hardReload);
}

TRef<IVMRBase> TVMRCacheSingleton::loadFromFile(const TRef<IOCLString>& pid) {
  return LookupLocked(VMRCachePIDText(pid));
}

void TVMRCacheSingleton::PutVMR(const TRef<IOCLString>& pid, const TRef<IVMRBase>& vmr) {
  const std::string text = VMRCachePIDText(pid);
  TRef<IAutoResourceLock> pidLock = FPIDLocks->AutoLockResource(text);
  // The hook comes first: if StoreRecord throws, the memory list is left unchanged.
  if (TRef<IGelloPersist> persistence = GetPersistence()) persistence->StoreRecord(text, vmr);
  AddToMemory(text, vmr);
}

bool TVMRCacheSingleton::RemoveVMR(const std::string& pid, bool pidDeleted) {
  bool deleted = false;
  TNotifyVMRCacheRemovedForPID notify;
  TRef<IGelloPersist> persistence;
  {
    // Both callbacks are copied under the list lock and called after this block releases it, so
    // they can use the cache without holding up other threads. The hook is told even when no
    // element was dropped.
    std::lock_guard<std::recursive_mutex> lock(Fcs);
    for (std::size_t i = Fcache.size(); i-- > 0;) {
      if (VMRCacheElementPID(Fcache[i]) != pid) continue;
      Fcache.erase(Fcache.begin() + static_cast<std::ptrdiff_t>(i));
      deleted = true;
    }
    notify = FOnNotifyVMRCacheRemovedForPID;
    persistence = FPersistence;
  }
  if (persistence) persistence->RemoveRecord(pid, !pidDeleted);
  if (deleted && notify) notify(pid, pidDeleted);
  return deleted;
}

bool TVMRCacheSingleton::RemoveVMR(const TRef<IOCLString>& pid, bool pidDeleted) {
  return RemoveVMR(VMRCachePIDText(pid), pidDeleted);
}

void TVMRCacheSingleton::AddVMRData(const std::string& oruMessage, std::int32_t pidID) {
  TRef<IVMRBase> vmr = load(IntToStr(pidID), false);
  TRef<HL7_v2_VMR_V1::ISinglePatient> record = Supports<HL7_v2_VMR_V1::ISinglePatient>(vmr);
  // This test also covers a PID without a record, so vmr is not null when it is locked below.
  if (!record) return;
  // Rules on other threads may be reading the record: the addition holds its lock.
  vmr->Lock();
  try {
    HL7_v2_VMR_V1::TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(oruMessage, record);
  } catch (...) {
    vmr->Unlock();
    throw;
  }
  vmr->Unlock();
}

// Matches by object identity, not content, and does not sweep, so an expired element still in the
// list can answer.
TRef<IOCLString> TVMRCacheSingleton::FindPID(const TRef<IVMRBase>& vmr) {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  for (const TRef<IVMRCacheElement>& element : Fcache) {
    if (element->GetVMR().get() == vmr.get()) return element->GetPID();
  }
  return nullptr;
}

// No sweep happens here, so expired PIDs are listed until the next look-up removes them.
std::vector<std::string> TVMRCacheSingleton::CachedPIDs() {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  std::vector<std::string> pids;
  for (const TRef<IVMRCacheElement>& element : Fcache) pids.push_back(VMRCacheElementPID(element));
  return pids;
}

TNotifyVMRCacheRemovedForPID TVMRCacheSingleton::GetOnNotifyVMRCacheRemovedForPID() {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  return FOnNotifyVMRCacheRemovedForPID;
}

void TVMRCacheSingleton::SetOnNotifyVMRCacheRemovedForPID(TNotifyVMRCacheRemovedForPID value) {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  FOnNotifyVMRCacheRemovedForPID = std::move(value);
}

// The caller gets its own reference and can use the hook after Fcs is released, even if
// SetPersistence replaces it meanwhile.
TRef<IGelloPersist> TVMRCacheSingleton::GetPersistence() {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  return FPersistence;
}

void TVMRCacheSingleton::SetPersistence(const TRef<IGelloPersist>& value) {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  FPersistence = value;
}

TNotifyVMRDestroying TVMRCacheSingleton::GetOnVMRDestroying() {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  return FOnVMRDestroying;
}

void TVMRCacheSingleton::SetOnVMRDestroying(TNotifyVMRDestroying value) {
  std::lock_guard<std::recursive_mutex> lock(Fcs);
  FOnVMRDestroying = std::move(value);
}

TRef<IVMRCacheSingleton> VMRCache() {
  // The acquire load pairs with the release store below: a thread that sees true also sees the
  // finished reference. The second test, under the lock, stops two first callers from each making
  // a cache.
  if (VMRCacheMade().load(std::memory_order_acquire)) return VMRCacheHeld();
  TCreationLockGuard creation(VMRCacheCreationLock());
  if (!VMRCacheMade().load(std::memory_order_relaxed)) {
    VMRCacheHeld() = TRef<IVMRCacheSingleton>(MakeRef<TVMRCacheSingleton>().get());
    VMRCacheMade().store(true, std::memory_order_release);
  }
  return VMRCacheHeld();
}

bool VMRCacheAssigned() {
  return VMRCacheMade().load(std::memory_order_acquire);
}

}  // namespace halyard
