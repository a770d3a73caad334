// The per-thread connection monitors.
#include "routing/ConnectionMonitor.h"

#include <iterator>
#include <utility>
#include <map>
#include <memory>
#include <vector>

#include "connection/HL7HTTPClient.h"
#include "core/FailureKit.h"
#include "core/Thread.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"

namespace halyard {

namespace {

struct TMonitorState {
  std::mutex Lock;
  std::unique_ptr<std::map<std::string, TRef<TConnectionMonitor>>> Map;
  bool Shutdown = false;
};

TMonitorState& State() {
  static TMonitorState state;
  return state;
}

void ShowCount(int count) {
  TRef<IFramework> framework = Framework();
  if (!framework) return;
  if (TRef<IStatusManager> status = framework->StatusManager())
    status->SetStatusText(kConnectionMonitorsStatus, {count}, 0);
}

void AllowMonitors() {
  std::lock_guard<std::mutex> guard(State().Lock);
  State().Shutdown = false;
}

}  // namespace

void TConnectionMonitor::GuardSocket(const TRef<IHttpComs>& socket, int, const std::string&, bool) {
  HALYARD_ASSERT(socket, "No socket to guard");
  std::lock_guard<std::mutex> guard(FLock);
  HALYARD_ASSERT(!FSocket, "A socket is already guarded");
  FSocket = socket;
}

void TConnectionMonitor::SocketCompletedConnectionNormally() {
  std::lock_guard<std::mutex> guard(FLock);
  FSocket = nullptr;
}

void TConnectionMonitor::ForcedDisconnect() {
  TRef<IHttpComs> socket;
  {
    std::lock_guard<std::mutex> guard(FLock);
    socket = FSocket;
  }
  if (!socket) return;
  // A disconnect that fails leaves the transport guarded.
  if (!RunWithoutRaising("TConnectionMonitor.ForcedDisconnect", [&] { socket->Disconnect(); }))
    return;
  std::lock_guard<std::mutex> guard(FLock);
  if (FSocket == socket) FSocket = nullptr;
}

bool TConnectionMonitor::Guarding() {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<bool>(FSocket);
}

namespace {

TConnectionMonitorHook& HandOutHook() {
  static TConnectionMonitorHook hook;
  return hook;
}

// The calling thread's monitor, made when the thread has none; with a transport, the monitor
// guards it before the map's lock is released, so no clearing of idle monitors can come between
// the hand-out and the guard and leave the transport with a monitor that shut-down cannot reach.
TRef<TConnectionMonitor> HandOut(const TRef<IHttpComs>& socket, int timeoutInSeconds,
                                 const std::string& connectionName, bool sendEMail) {
  const std::string key = std::to_string(CurrentThreadId());
  TMonitorState& state = State();
  TRef<TConnectionMonitor> monitor;
  int count = -1;
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (!state.Map) {
      if (state.Shutdown) throw EConnectionMonitorShutdown(kConnectionMonitorShutdown);
      state.Map = std::make_unique<std::map<std::string, TRef<TConnectionMonitor>>>();
    }
    auto found = state.Map->find(key);
    if (found != state.Map->end()) {
      monitor = found->second;
    } else {
      if (static_cast<int>(state.Map->size()) > kConnectionMonitorsKept) {
        // Only the idle monitors go: one that guards a transport must still be reachable at
        // shut-down. A thread that uses a dropped monitor keeps it alive through its reference.
        for (auto it = state.Map->begin(); it != state.Map->end();)
          it = it->second->Guarding() ? std::next(it) : state.Map->erase(it);
      }
      monitor = MakeRef<TConnectionMonitor>();
      (*state.Map)[key] = monitor;
      count = static_cast<int>(state.Map->size());
    }
    if (socket) monitor->GuardSocket(socket, timeoutInSeconds, connectionName, sendEMail);
  }
  if (count >= 0) ShowCount(count);
  if (const TConnectionMonitorHook& hook = HandOutHook()) hook();
  return monitor;
}

}  // namespace

TRef<IConnectionMonitor> ThreadConnectionMonitor() {
  return HandOut(nullptr, 0, {}, false);
}

TRef<IConnectionMonitor> GuardThreadSocket(const TRef<IHttpComs>& socket, int timeoutInSeconds,
                                           const std::string& connectionName, bool sendEMail) {
  HALYARD_ASSERT(socket, "No socket to guard");
  return HandOut(socket, timeoutInSeconds, connectionName, sendEMail);
}

void SetConnectionMonitorHandOutHook(TConnectionMonitorHook hook) {
  HandOutHook() = std::move(hook);
}

void ShutdownConnectionMonitors() {
  std::vector<TRef<TConnectionMonitor>> monitors;
  {
    std::lock_guard<std::mutex> guard(State().Lock);
    if (State().Map)
      for (auto& [key, monitor] : *State().Map) monitors.push_back(monitor);
    State().Map.reset();
    State().Shutdown = true;
  }
  for (const TRef<TConnectionMonitor>& monitor : monitors) monitor->ForcedDisconnect();
}

int ConnectionMonitorCount() {
  std::lock_guard<std::mutex> guard(State().Lock);
  return State().Map ? static_cast<int>(State().Map->size()) : 0;
}

void RegisterConnectionMonitors() {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kRoutingConnectionsUnit) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kConnectionMonitorShutdownPriority,
                                                    kRoutingConnectionsUnit, AllowMonitors,
                                                    ShutdownConnectionMonitors);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered too late for this run: the next start picks it up.
  }
}

}  // namespace halyard
