// The framework object's base, its accessor and the start-up and shut-down procedures.
#include "core/ebFrame.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "core/FrameworkLog.h"
#include "core/LibraryRegistration.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebRegistrar.h"
#include "core/ebStorageIntf.h"
#include "core/ebThreadManagerIntf.h"

namespace halyard {

namespace {

constexpr const char* kFrameworkShutdown = "Framework is shutdown";

// Process-wide state, guarded by the registrar lock.
TRef<IFramework> gDefaultFramework;
// gDefaultFramework's pointer, for IsDefaultFramework without the lock.
std::atomic<const IFramework*> gDefaultFrameworkPointer{nullptr};
bool gStopped = true;
TFrameworkFactory gFrameworkFactory;

bool KeyLess(const TFrameworkStartShutProc& a, const TFrameworkStartShutProc& b) {
  return StartShutKey(a) < StartShutKey(b);  // ordinal, case-sensitive
}

}  // namespace

std::string StartShutKey(const TFrameworkStartShutProc& proc) {
  std::string priority = std::to_string(proc.Priority);
  if (priority.size() < 5) priority.insert(0, 5 - priority.size(), '0');
  return priority + "-" + proc.UnitName;
}

// ---------------------------------------------------------------------------------------------

void TFrameworkReg::RegisterStartupShutDownProcedure(std::int32_t priority,
                                                     const std::string& unitName,
                                                     TStartupShutDownProcedure startup,
                                                     TStartupShutDownProcedure shutdown) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  if (!gStopped)
    throw EFrameworkAlreadyRunning(
        "Cannot register the start-up procedures of \"%s\": the framework is already running. "
        "ebFrameInit must be the last module of the program to initialise",
        {unitName});
  FProcedures.push_back({priority, unitName, std::move(startup), std::move(shutdown)});
}

std::vector<TFrameworkStartShutProc> TFrameworkReg::Procedures() const {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  return FProcedures;
}

void TFrameworkReg::Clear() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  FProcedures.clear();
}

TFrameworkReg& FrameworkReg() {
  static TFrameworkReg reg;
  return reg;
}

// ---------------------------------------------------------------------------------------------

TFrameworkBase::TFrameworkBase(const TFrameworkReg& reg) : FProcedures(reg.Procedures()) {}

TFrameworkBase::~TFrameworkBase() = default;

std::vector<TFrameworkStartShutProc> TFrameworkBase::SortedProcedures() const {
  std::vector<TFrameworkStartShutProc> sorted = FProcedures;
  std::stable_sort(sorted.begin(), sorted.end(), KeyLess);
  return sorted;
}

void TFrameworkBase::_RunStartupProcedures() {
  for (const TFrameworkStartShutProc& proc : SortedProcedures()) {
    if (!proc.Startup) continue;
    std::string label = std::to_string(proc.Priority) + "-" + proc.UnitName;
    try {
      proc.Startup();
    } catch (const Exception& e) {
      Framework()->Log()->SendException(e, "Error in Startup of \"%s\"", {label}, true);
    }
  }
}

void TFrameworkBase::_RunShutdownProcedures() {
  std::vector<TFrameworkStartShutProc> sorted = SortedProcedures();
  for (auto proc = sorted.rbegin(); proc != sorted.rend(); ++proc) {
    if (!proc->Shutdown) continue;
    std::string key = StartShutKey(*proc);
    QDLogger().SendFmtMsg("TFrameworkBase._RunShutdownProcedures %s", {key});
    try {
      proc->Shutdown();
    } catch (const Exception& e) {
      QDLogger().SendFmtMsg("TFrameworkBase._RunShutdownProcedures %s", {key});
    }
  }
  Registrar().PrepareForClose();
}

// ---------------------------------------------------------------------------------------------

void SetFrameworkClass(TFrameworkFactory factory) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  gFrameworkFactory = std::move(factory);
}

TRef<IFramework> Framework() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  if (!gDefaultFramework && !gStopped) {
    HALYARD_ASSERT(static_cast<bool>(gFrameworkFactory), "No framework class is set");
    gDefaultFramework = gFrameworkFactory(FrameworkReg());
    gDefaultFrameworkPointer.store(gDefaultFramework.get(), std::memory_order_release);
  }
  if (!gDefaultFramework) throw EFrameworkShutdown(kFrameworkShutdown);
  return gDefaultFramework;
}

bool IsDefaultFramework(const IFramework* framework) {
  return framework && gDefaultFrameworkPointer.load(std::memory_order_acquire) == framework;
}

TRef<IFramework> Framework(const std::string& id) {
  if (id.empty()) return Framework();
  return nullptr;  // the program registers no further frameworks
}

TRef<IHL7Registrar> HL7Registrar() { return Framework()->HL7Registrar(); }

TRef<IebLog> FrameworkLog() {
  try {
    return Framework()->Log();
  } catch (...) {
    return nullptr;
  }
}

void StartFramework() {
  {
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    if (!gStopped) throw EFrameworkAlreadyRunning("Application default framework already running");
    gStopped = false;
  }
  TRef<IFramework> framework;
  try {
    framework = Framework();
  } catch (...) {
    // A framework that cannot be made leaves the program stopped, not half started.
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    gStopped = true;
    throw;
  }
  framework->_RunStartupProcedures();
}

namespace {
void ReleaseFrameworks() {
  TRef<IFramework> released;
  {
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    released = std::move(gDefaultFramework);
    gDefaultFramework = nullptr;
    gDefaultFrameworkPointer.store(nullptr, std::memory_order_release);
    gStopped = true;
  }
  // The framework is destroyed here, outside the lock, when this was its last reference.
}
}  // namespace

void StopFramework() {
  Framework()->_RunShutdownProcedures();
  ReleaseFrameworks();
}

bool IsFrameworkStopped() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  return gStopped;
}

void FinalizeFramework() {
  ReleaseFrameworks();
  FrameworkReg().Clear();
  // The libraries' start-up and shut-down procedures are gone: they register again.
  StartNewRegistrationRound();
}

// ---------------------------------------------------------------------------------------------

TSyncBracket::TSyncBracket(const TRef<ISync>& sync, bool write) : FSync(sync), FWrite(write) {
  if (!FSync) return;
  if (FWrite)
    FSync->BeginWrite();
  else
    FSync->BeginRead();
}

TSyncBracket::~TSyncBracket() {
  if (!FSync) return;
  try {
    if (FWrite)
      FSync->EndWrite();
    else
      FSync->EndRead();
  } catch (...) {
  }
}

namespace {
template <class Write>
void EnsureSetting(const std::string& section, const std::string& key, Write write) {
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> storage = framework->GlobalStorage();
  TRef<ISync> sync = framework->StorageSync();
  {
    TSyncBracket bracket(sync, false);
    if (storage->ValueExists(section, key)) return;
  }
  TSyncBracket bracket(sync, true);
  if (storage->ValueExists(section, key)) return;
  write(*storage);
  storage->UpdateFile();
}
}  // namespace

void EnsureGlobalSetting(const std::string& section, const std::string& key,
                         const std::string& defaultValue) {
  EnsureSetting(section, key,
                [&](IebStorage& storage) { storage.WriteString(section, key, defaultValue); });
}

void EnsureGlobalIntegerSetting(const std::string& section, const std::string& key,
                                int defaultValue) {
  EnsureSetting(section, key,
                [&](IebStorage& storage) { storage.WriteInteger(section, key, defaultValue); });
}

// ---------------------------------------------------------------------------------------------

TebThread::TebThread(bool createSuspended) : TThread(createSuspended) {}

void TebThread::SendStatusMessage(const std::string& text) {
  if (TRef<IThreadManager> manager = Framework()->ThreadManager())
    manager->UpdateThreadStatus(this, text, TThreadStatus::tsActive);
}

void TebThread::ForcedShutdown() {
  Terminate();
}

void TebThread::Execute() {
  FSuccess = false;
  FFailed = false;
  if (FTask.empty()) FTask = "Unspecified Background Process";
  TRef<IThreadManager> manager;
  TRef<IebLog> log;
  auto report = [&] {
    if (!manager) return;
    if (FSuccess) {
      if (FCompletionMessage.empty()) FCompletionMessage = "Task successful";
      manager->UnRegisterThread(this, true, FCompletionMessage);
    } else {
      if (FErrorMessage.empty()) FErrorMessage = "Unspecified Thread Error";
      manager->UnRegisterThread(this, false, FErrorMessage);
    }
  };
  try {
    manager = Framework()->ThreadManager();
    log = Framework()->Log();
    if (manager) manager->RegisterThread(this, FTask);
    if (log) log->SendString(llDebug, "Starting Thread", ClassNameOf(typeid(*this)));
    DoIt();
    if (log) log->SendString(llDebug, "TebThread Execution Completed", ClassNameOf(typeid(*this)));
    FSuccess = !FFailed;
  } catch (const Exception& e) {
    FErrorMessage = StringReplace(StringReplace(e.Message(), "\r\n", ",", rfReplaceAll), "\n", ",",
                                  rfReplaceAll);
    if (log) {
      log->SendString(llError, "Error in Thread", ClassNameOf(typeid(*this)));
      log->SendException(e, "TebThread.Execute", true);
    }
  } catch (...) {
    report();
    throw;
  }
  report();
}

}  // namespace halyard
