// The process-wide record of which messaging servers answered and when, and of the member of
// each server group that won the last race; the races that choose a group's active ORU server
// (equal chances, 5 s) and its active STF server (a 20 ms handicap per place, 15 s).
//
// A race starts one thread per member. Each asks its server whether it is reachable; the first
// thread to end names the winner. The race holds RegistryLock while it waits, and a thread whose
// server did not answer enters that lock before it ends, so only a success can end the wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebPxaSync.h"

namespace halyard {

// What an active-server cache holds for a group whose last race had no winner.
inline constexpr const char* kNoActiveServer = "_NONE_";
inline constexpr const char* kUnknownServerGroup = "Unknown Server group or Server: %s";

// ---------------------------------------------------------------------------------------------
// Seams to the connection manager and the server groups

// One server's own contact attempt (its Internal_IsServerContactable).
using TServerContactCheck = std::function<bool()>;
// Makes the server of a stored definition and gives its contact attempt; raises when the server
// cannot be made. The connection manager installs it.
using TServerContactCheckFactory = std::function<TServerContactCheck(const std::string& server)>;
// An empty factory puts back the default, which knows no server and raises EHL7ConnectException
// "Unknown Server name "<name>"".
void SetServerContactCheck(TServerContactCheckFactory factory);

// A group's ORU servers and STF servers, in the stored order.
struct TGroupServerLists {
  std::vector<std::string> ORUServers;
  std::vector<std::string> STFServers;
};
// Reads a stored group; raises for an unknown one. The server groups install it.
using TGroupServerListsReader = std::function<TGroupServerLists(const std::string& group)>;
// An empty reader puts back the default, which knows no group and raises EHL7ParameterError
// "Unknown Server group or Server: <name>".
void SetGroupServerLists(TGroupServerListsReader reader);

// ---------------------------------------------------------------------------------------------
// Timings and clock (tests shorten the waits and move the clock)

struct TReachabilityTimings {
  // Each racing thread sleeps this long before it asks its server.
  std::chrono::milliseconds StartDelay{20};
  // The STF server at place i sleeps i times this long after a positive answer.
  std::chrono::milliseconds HandicapStep{20};
  std::chrono::milliseconds ORUWait{5000};
  std::chrono::milliseconds STFWait{15000};
  // How long the module's stop waits for racing threads still running (a losing thread ends
  // once its server's check has returned and no race holds the lock).
  std::chrono::milliseconds StopWait{20000};
};
void SetReachabilityTimings(const TReachabilityTimings& timings);
TReachabilityTimings ReachabilityTimings();

// The clock of the status time stamps; an empty one puts back Now.
using TReachabilityClock = std::function<TDateTime()>;
void SetReachabilityClock(TReachabilityClock clock);

// ---------------------------------------------------------------------------------------------
// Caches and checks

// Guards the three caches and the races (re-entrant). The connection manager's own lock is
// always taken before this one, never while it is held.
TPxaCriticalSection& RegistryLock();

// The cached reachability: an answer recorded less than 21 whole minutes ago is reused;
// otherwise the server is checked (under the lock) and the answer recorded. False for an empty
// name.
bool IsServerContactable(const std::string& server);
// A fresh check that is recorded. False for an empty name.
bool CheckServerContactable(const std::string& server);
// Records the server as reachable at `timeStamp` (HL7 TS). An empty name fails the assertion.
void MarkServerContacted(const std::string& server, const std::string& timeStamp);
// Empties the three caches.
void ClearConnectionCaches();

// The group's active ORU (STF) server: the cached winner, or the winner of a race run now and
// cached ("_NONE_" when none won). Empty when there is none.
std::string GetActiveServerForGroup(const std::string& group);
std::string GetActiveSTFServerForGroup(const std::string& group);
// Run a race now; empty when no server answered in time. An unknown group raises before any
// thread starts.
std::string FindActiveServerForGroup(const std::string& group);
std::string FindActiveSTFServerForGroup(const std::string& group);

// What the caches hold for a name: "Y_<stamp>", "N_<stamp>", a server name, "_NONE_", or empty
// when nothing is held.
std::string ServerStatusEntry(const std::string& server);
std::string ActiveServerEntry(const std::string& group);
std::string ActiveSTFServerEntry(const std::string& group);

// ---------------------------------------------------------------------------------------------
// Racing threads and the module's life

// One racer: sleeps StartDelay, asks its server; on a positive answer sleeps its handicap and
// ends; on a negative answer (or a raised check) enters RegistryLock once before it ends. The
// module owns every racing thread and frees it once it has ended, so that stopping the module
// can wait for the ones still running.
class TServerActiveThread : public TWaitableThread {
 public:
  // Made and kept by the module; started unless `createSuspended`.
  static TServerActiveThread* CreateforServer(TServerContactCheck server, std::string serverName,
                                              bool createSuspended,
                                              std::chrono::milliseconds latencyBenefit);
  ~TServerActiveThread() override;

  // Milliseconds from the start to the end of a positive answer's handicap; 0 otherwise.
  std::int32_t ResponseTime() const { return FResponseTime.load(); }
  const std::string& ServerName() const { return FServerName; }

 protected:
  void Execute() override;
  void DoTerminate() override;

 private:
  TServerActiveThread(TServerContactCheck server, std::string serverName,
                      std::chrono::milliseconds latencyBenefit,
                      std::chrono::milliseconds startDelay);

  std::atomic<std::int32_t> FResponseTime{0};
  const std::chrono::milliseconds FLatencyBenefit;
  const std::chrono::milliseconds FStartDelay;
  TServerContactCheck FServer;
  const std::string FServerName;
};

// Racing threads the module holds that have not ended yet.
std::size_t RunningRaceThreads();

// Registers the module's shut-down procedure (StopServerReachability, priority 55, before the
// transports are freed); a second call does nothing until the framework's registrations are
// cleared (FinalizeFramework).
void RegisterServerReachability();
// Waits up to StopWait for the racing threads still running and frees those that ended (one
// still running after that is logged at level 2 and left to end on its own), then empties the
// caches.
void StopServerReachability();

}  // namespace halyard
