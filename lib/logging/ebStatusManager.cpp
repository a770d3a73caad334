// The status manager and the main-thread dispatcher seam.
#include "logging/ebStatusManager.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebRegistrar.h"

namespace halyard {

// Writes each status report to the log and then passes it to the registered clients in the order
// they registered. The client list is shared state guarded by FCS: reports and counts take it
// shared, registration changes take it exclusively. The log is looked up anew for every report, so
// a manager can be built before the log exists. Apart from that, one process-wide dispatcher
// factory is kept behind its own mutex; the user-interface layer installs it and
// CreateMainThreadDispatcher calls it.
TStatusManager::TStatusManager() : TStatusManager([] { return Framework()->Log(); }) {}

TStatusManager::TStatusManager(TStatusLogAccessor log) : FLog(std::move(log)) {}

TStatusManager::~TStatusManager() = default;

// A null log skips the entry, and the report still goes on to the clients.
void TStatusManager::Log(const std::string& tag, const std::string& text) {
  if (TRef<IebLog> log = FLog()) log->SendString(llDebug, tag, text);
}

void TStatusManager::Log(const std::string& tag, const std::string& fmt, const TArgs& args) {
  if (TRef<IebLog> log = FLog()) log->SendString(llDebug, tag, fmt, args);
}

// Runs the calls on the reporting thread with the shared lock held throughout. A client must not
// register or unregister from inside its call: that needs the exclusive lock, which would wait for
// the shared one this thread holds.
void TStatusManager::ForEachClient(const std::function<void(IStatusClient&)>& call) {
  std::shared_lock<std::shared_mutex> guard(FCS);
  for (const TRef<IStatusClient>& client : FClientList) call(*client);
}

void TStatusManager::SetText(const std::string& newValue) {
  Log(kStatusLogText, newValue);
  // Text without a panel goes to panel 1.
  ForEachClient([&](IStatusClient& client) { client.SetStatusText(newValue, 1); });
}

void TStatusManager::SetStatusGylph(const std::string& newMessage, int target, int glyphNumber) {
  Log(kStatusLogGlyph, newMessage);
  ForEachClient(
      [&](IStatusClient& client) { client.SetStatusGlyph(newMessage, target, glyphNumber); });
}

void TStatusManager::SetStatusText(const std::string& newMessage, int panel) {
  Log(kStatusLogText, newMessage);
  ForEachClient([&](IStatusClient& client) { client.SetStatusText(newMessage, panel); });
}

void TStatusManager::SetStatusGylph(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                    int target, int glyphNumber) {
  Log(kStatusLogGlyph, newMessageFmt, newMessageArgs);
  ForEachClient([&](IStatusClient& client) {
    client.SetStatusGlyph(newMessageFmt, newMessageArgs, target, glyphNumber);
  });
}

void TStatusManager::SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                   int panel) {
  Log(kStatusLogText, newMessageFmt, newMessageArgs);
  ForEachClient(
      [&](IStatusClient& client) { client.SetStatusText(newMessageFmt, newMessageArgs, panel); });
}

void TStatusManager::TriggerStatusEvent(int eventType, const std::string& stringParam, int newValue,
                                        TObject* object) {
  Log(kStatusLogEvent, stringParam);
  ForEachClient([&](IStatusClient& client) {
    client.SetStatusEvent(eventType, stringParam, newValue, object);
  });
}

void TStatusManager::TriggerStatusEvent(int eventType, const std::string& stringParamFmt,
                                        const TArgs& stringParamArgs, int newValue,
                                        TObject* object) {
  Log(kStatusLogEvent, stringParamFmt, stringParamArgs);
  ForEachClient([&](IStatusClient& client) {
    client.SetStatusEvent(eventType, stringParamFmt, stringParamArgs, newValue, object);
  });
}

void TStatusManager::RegisterStatusClient(const TRef<IStatusClient>& client) {
  if (!client) return;
  std::unique_lock<std::shared_mutex> guard(FCS);
  // A client found in the list is not added again, so two registrations need only one
  // unregistration.
  if (std::find(FClientList.begin(), FClientList.end(), client) == FClientList.end())
    FClientList.push_back(client);
}

void TStatusManager::UnregisterStatusClient(const TRef<IStatusClient>& client) {
  TRef<IStatusClient> removed;  // released after the lock, in case it was the last reference
  std::unique_lock<std::shared_mutex> guard(FCS);
  auto found = std::find(FClientList.begin(), FClientList.end(), client);
  // An unknown or already removed client is ignored; the guard's destructor frees the lock on this
  // path.
  if (found == FClientList.end()) return;
  removed = std::move(*found);
  FClientList.erase(found);
  guard.unlock();
}

int TStatusManager::ClientCount() {
  std::shared_lock<std::shared_mutex> guard(FCS);
  return static_cast<int>(FClientList.size());
}

void RegisterStatusManagerClasses() {
  RegisterCreatableObject<TStatusManager>("TStatusManager");
  Registrar().RegisterObject("IStatusManager", "TStatusManager", "ANY", TBaseClass::bcebObject);
}

void UnregisterStatusManagerClasses() {
  // The registrar entry goes before the class it names, so no lookup finds an entry whose class is
  // gone.
  Registrar().UnRegisterObject("IStatusManager", "TStatusManager", "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass("TStatusManager");
}

// ---------------------------------------------------------------------------------------------

namespace {

// A function-local static is built on first use, so a factory can be set from another file's
// static initializer whatever the order of initialization.
std::mutex& DispatcherFactoryLock() {
  static std::mutex lock;
  return lock;
}

// Callers must hold DispatcherFactoryLock() while they use the returned reference.
TMainThreadDispatcherFactory& DispatcherFactory() {
  static TMainThreadDispatcherFactory factory;
  return factory;
}

}  // namespace

void SetMainThreadDispatcherFactory(TMainThreadDispatcherFactory factory) {
  std::lock_guard<std::mutex> guard(DispatcherFactoryLock());
  DispatcherFactory() = std::move(factory);
}

bool HasMainThreadDispatcherFactory() {
  std::lock_guard<std::mutex> guard(DispatcherFactoryLock());
  return static_cast<bool>(DispatcherFactory());
}

namespace {

// The default prepared work: the work itself, for Post.
struct TKeptWork : TPreparedWork {
  explicit TKeptWork(std::function<void()> work) : Work(std::move(work)) {}
  std::function<void()> Work;
};

}  // namespace

std::unique_ptr<TPreparedWork> IMainThreadDispatcher::Prepare(std::function<void()> work) {
  return std::make_unique<TKeptWork>(std::move(work));
}

void IMainThreadDispatcher::PostPrepared(std::unique_ptr<TPreparedWork> prepared) {
  // Null and work of another type, made by an overriding Prepare, both fail the cast and post
  // nothing. The function is moved out, so the prepared work is spent after this.
  if (auto* kept = dynamic_cast<TKeptWork*>(prepared.get())) Post(std::move(kept->Work));
}

std::unique_ptr<IMainThreadDispatcher> CreateMainThreadDispatcher() {
  TMainThreadDispatcherFactory factory;
  {
    std::lock_guard<std::mutex> guard(DispatcherFactoryLock());
    // The copy lets the factory run without the lock, so it may itself call
    // SetMainThreadDispatcherFactory, and a replacement made meanwhile does not affect this call.
    factory = DispatcherFactory();
  }
  if (!factory) throw EQDException("No main-thread dispatcher is installed");
  return factory();
}

}  // namespace halyard
