// The per-thread connection monitor: while a routing connection posts, its transport is
// registered with the calling thread's monitor, and at framework shut-down every monitor
// disconnects the transport it guards so a post still running ends with the transport's error.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "routing/RoutingExceptions.h"
#include "core/ebInterface.h"

namespace halyard {

class IHttpComs;

inline constexpr const char* kConnectionMonitorShutdown = "ConnectionMonitor has been shutdown";
inline constexpr const char* kConnectionMonitorsStatus = "Connection Monitors: %d";
inline constexpr const char* kRoutingConnectionsUnit = "RoutingConnections";
inline constexpr int kConnectionMonitorShutdownPriority = 500;
// Above this many monitors in the map, the idle ones are dropped before a new one is added.
inline constexpr int kConnectionMonitorsKept = 5;

class IConnectionMonitor : public virtual IInterface {
 public:
  // `socket` must not be null and nothing may be guarded already (assertions). The other
  // arguments are kept for the callers' sake and not used.
  virtual void GuardSocket(const TRef<IHttpComs>& socket, int timeoutInSeconds,
                           const std::string& connectionName, bool sendEMail) = 0;
  // Disconnects the guarded transport, if any; a failure of Disconnect is swallowed.
  virtual void ForcedDisconnect() = 0;
  virtual void SocketCompletedConnectionNormally() = 0;
};

class TConnectionMonitor : public TebInterfacedObject, public virtual IConnectionMonitor {
 public:
  void GuardSocket(const TRef<IHttpComs>& socket, int timeoutInSeconds,
                   const std::string& connectionName, bool sendEMail) override;
  void ForcedDisconnect() override;
  void SocketCompletedConnectionNormally() override;
  bool Guarding();

 private:
  std::mutex FLock;
  TRef<IHttpComs> FSocket;
};

// The calling thread's monitor; raises EConnectionMonitorShutdown "ConnectionMonitor has been
// shutdown" once the monitors were shut down.
TRef<IConnectionMonitor> ThreadConnectionMonitor();
// The calling thread's monitor, already guarding `socket` (not null) when it is handed out: the
// way a connection starts a guarded post. Tell the monitor SocketCompletedConnectionNormally
// after the post, whatever its outcome.
TRef<IConnectionMonitor> GuardThreadSocket(const TRef<IHttpComs>& socket, int timeoutInSeconds,
                                           const std::string& connectionName, bool sendEMail);
using TConnectionMonitorHook = std::function<void()>;
// Called on the asking thread each time a monitor has been handed out (tests force interleavings
// through it); null removes it.
void SetConnectionMonitorHandOutHook(TConnectionMonitorHook hook);
// Disconnects every guarded transport, empties the map and refuses further monitors.
void ShutdownConnectionMonitors();
// The number of monitors in the map (tests and status).
int ConnectionMonitorCount();
// Registers the shut-down procedure (priority 500, "RoutingConnections") and a start-up
// procedure that lets a framework started again make monitors again. A second call does nothing.
void RegisterConnectionMonitors();

}  // namespace halyard
