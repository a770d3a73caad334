#include "connection/ServerReachability.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "connection/ClientObj.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/LibraryRegistration.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebKernelObjects.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kUnitName = "ServerReachability";
constexpr std::int32_t kReachabilityPriority = 55;
constexpr const char* kUnknownServerName = "Unknown Server name \"%s\"";
constexpr const char* kReachable = "Y";
constexpr const char* kUnreachable = "N";
constexpr const char* kORUPlace = "FindActiveServerForGroupinThread";
constexpr const char* kSTFPlace = "FindActiveSTFServerForGroupinThread";
constexpr const char* kThreadsLeft = "Server race threads still running at shut-down: %d";
// A status answer is reused while fewer than this many whole minutes old.
constexpr std::int64_t kStatusFreshMinutes = 21;
constexpr int kStampPrecision = 5;  // yyyymmddhhnnss

using TNameMap = std::map<std::string, std::string, TextLess>;

struct TSeams {
  std::mutex Lock;
  TServerContactCheckFactory ContactCheck;
  TGroupServerListsReader GroupLists;
  TReachabilityTimings Timings;
  TReachabilityClock Clock;
};

TSeams& Seams() {
  static TSeams seams;
  return seams;
}

// The caches live as long as the process; only RegistryLock guards them.
struct TCaches {
  TNameMap ServerStatus;
  TNameMap ActiveServer;
  TNameMap ActiveSTFServer;
};

TCaches& Caches() {
  static TCaches* caches = new TCaches;
  return *caches;
}

// The racing threads the module owns, freed once ended. Never destroyed: a thread still running
// at the process's end must not be waited for by a static destructor.
struct TRaceThreads {
  std::mutex Lock;
  std::condition_variable Ended;
  std::vector<std::unique_ptr<TServerActiveThread>> Threads;
};

TRaceThreads& RaceThreads() {
  static TRaceThreads* threads = new TRaceThreads;
  return *threads;
}

// Takes the ended threads out of the list; the caller frees them outside the list's lock.
std::vector<std::unique_ptr<TServerActiveThread>> TakeEndedThreadsLocked(TRaceThreads& threads) {
  std::vector<std::unique_ptr<TServerActiveThread>> ended;
  auto& list = threads.Threads;
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->Started() && (*it)->Finished()) {
      ended.push_back(std::move(*it));
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  return ended;
}

std::size_t CountRunningLocked(const TRaceThreads& threads) {
  return static_cast<std::size_t>(
      std::count_if(threads.Threads.begin(), threads.Threads.end(),
                    [](const auto& thread) { return thread->Started() && !thread->Finished(); }));
}

// A thread that could not be started is dropped at once; nothing else knows it.
void DiscardUnstartedThread(TServerActiveThread* thread) {
  std::unique_ptr<TServerActiveThread> dropped;
  TRaceThreads& threads = RaceThreads();
  std::lock_guard<std::mutex> guard(threads.Lock);
  auto found = std::find_if(threads.Threads.begin(), threads.Threads.end(),
                            [thread](const auto& held) { return held.get() == thread; });
  if (found == threads.Threads.end()) return;
  dropped = std::move(*found);
  threads.Threads.erase(found);
}

void FreeEndedThreads() {
  std::vector<std::unique_ptr<TServerActiveThread>> ended;
  {
    TRaceThreads& threads = RaceThreads();
    std::lock_guard<std::mutex> guard(threads.Lock);
    ended = TakeEndedThreadsLocked(threads);
  }
}

// A copy of one installed seam, called outside the lock.
template <class T>
T SeamCopy(T TSeams::*member) {
  std::lock_guard<std::mutex> guard(Seams().Lock);
  return Seams().*member;
}

TDateTime ClockNow() {
  TReachabilityClock clock = SeamCopy(&TSeams::Clock);
  return clock ? clock() : Now();
}

TServerContactCheck MakeServerCheck(const std::string& server) {
  TServerContactCheckFactory factory = SeamCopy(&TSeams::ContactCheck);
  if (!factory) {
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConnectException>(),
                                      kUnknownServerName, {server});
  }
  return factory(server);
}

TGroupServerLists ReadGroupServerLists(const std::string& group) {
  TGroupServerListsReader reader = SeamCopy(&TSeams::GroupLists);
  if (!reader) {
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                      kUnknownServerGroup, {group});
  }
  return reader(group);
}

std::string Lookup(const TNameMap& map, const std::string& name) {
  auto found = map.find(name);
  return found == map.end() ? std::string() : found->second;
}

// Step shared by the cached and the fresh check: ask the server and record the answer (without a
// zone). The caller holds RegistryLock.
bool CheckAndRecordLocked(const std::string& server) {
  TServerContactCheck check = MakeServerCheck(server);
  const bool reachable = check && check();
  Caches().ServerStatus[server] = std::string(reachable ? kReachable : kUnreachable) + "_" +
                                  DateTimeToHL7TS(ClockNow(), kStampPrecision, false);
  return reachable;
}

void LogRaceFailure(const char* place) {
  std::shared_ptr<const Exception> e = CurrentException();
  TRef<IebLog> log = FrameworkLog();
  if (e && log) log->SendException(*e, place, true);
}

// One race among `servers`: the server whose thread ends first while the lock is held wins.
std::string RunRace(const std::vector<std::string>& servers, bool stf) {
  const TReachabilityTimings timings = ReachabilityTimings();
  const char* place = stf ? kSTFPlace : kORUPlace;
  FreeEndedThreads();
  std::string winner;
  {
    TRef<IInterface> lock = AutoLock(RegistryLock());
    // The collection keeps its own copy of each thread's handle, so a thread that has ended (and
    // been freed) before the wait starts still counts.
    TPxaWaitableCollection waits;
    std::vector<std::string> racing;
    for (std::size_t position = 0; position < servers.size(); ++position) {
      const std::string& server = servers[position];
      TServerActiveThread* thread = nullptr;
      // A thread made and never started leaves the registry however this server's turn ends.
      struct TUnstartedThread {
        TServerActiveThread*& Thread;
        ~TUnstartedThread() {
          if (Thread != nullptr && !Thread->Started()) DiscardUnstartedThread(Thread);
        }
      } unstarted{thread};
      try {
        if (racing.size() >= MAXIMUM_WAIT_OBJECTS) throw Exception("Too many servers to race");
        TServerContactCheck check = MakeServerCheck(server);
        const auto handicap = stf ? timings.HandicapStep * static_cast<std::int64_t>(position)
                                  : std::chrono::milliseconds(0);
        thread = TServerActiveThread::CreateforServer(std::move(check), server, true, handicap);
        thread->Start();
        waits.AddThread(*thread);
        racing.push_back(server);
      } catch (...) {
        PassOnOutOfMemory();
        LogRaceFailure(place);
      }
    }
    if (!racing.empty()) {
      const auto wait = stf ? timings.STFWait : timings.ORUWait;
      const std::uint32_t code = waits.Wait(false, static_cast<std::uint32_t>(wait.count()));
      if (code < WAIT_OBJECT_0 + racing.size()) {
        winner = racing[code - WAIT_OBJECT_0];
        GetSocketPool()->DisconnectAll();
      }
    }
  }
  if (!winner.empty()) {
    if (stf) QDLogger().SendFmtMsg("STF ResponseTime : %s has been chosen!", {winner});
    MarkServerContacted(winner, DateTimeToHL7TS(ClockNow(), kStampPrecision, true));
  }
  return winner;
}

std::string CachedRace(TNameMap TCaches::*cache, const std::string& group, bool stf) {
  TRef<IInterface> lock = AutoLock(RegistryLock());
  TNameMap& entries = Caches().*cache;
  auto found = entries.find(group);
  if (found == entries.end()) {
    const std::string winner =
        stf ? FindActiveSTFServerForGroup(group) : FindActiveServerForGroup(group);
    found = entries.insert_or_assign(group, winner.empty() ? kNoActiveServer : winner).first;
  }
  return found->second == kNoActiveServer ? std::string() : found->second;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Seams, timings, clock

void SetServerContactCheck(TServerContactCheckFactory factory) {
  std::lock_guard<std::mutex> guard(Seams().Lock);
  Seams().ContactCheck = std::move(factory);
}

void SetGroupServerLists(TGroupServerListsReader reader) {
  std::lock_guard<std::mutex> guard(Seams().Lock);
  Seams().GroupLists = std::move(reader);
}

void SetReachabilityTimings(const TReachabilityTimings& timings) {
  std::lock_guard<std::mutex> guard(Seams().Lock);
  Seams().Timings = timings;
}

TReachabilityTimings ReachabilityTimings() {
  return SeamCopy(&TSeams::Timings);
}

void SetReachabilityClock(TReachabilityClock clock) {
  std::lock_guard<std::mutex> guard(Seams().Lock);
  Seams().Clock = std::move(clock);
}

// ---------------------------------------------------------------------------------------------
// Caches and checks

TPxaCriticalSection& RegistryLock() {
  static TPxaCriticalSection* lock = new TPxaCriticalSection;
  return *lock;
}

bool IsServerContactable(const std::string& server) {
  if (server.empty()) return false;
  TRef<IInterface> lock = AutoLock(RegistryLock());
  const std::string entry = Lookup(Caches().ServerStatus, server);
  const std::size_t bar = entry.find('_');
  const std::string letter = entry.substr(0, bar);
  TDateTime stamp = 0;
  // A stamp that cannot be read counts as stale.
  if (!letter.empty() && bar != std::string::npos &&
      TryHL7TSToDateTime(entry.substr(bar + 1), stamp) &&
      MinutesBetween(ClockNow(), stamp) < kStatusFreshMinutes) {
    return letter == kReachable;
  }
  return CheckAndRecordLocked(server);
}

bool CheckServerContactable(const std::string& server) {
  if (server.empty()) return false;
  TRef<IInterface> lock = AutoLock(RegistryLock());
  return CheckAndRecordLocked(server);
}

void MarkServerContacted(const std::string& server, const std::string& timeStamp) {
  HALYARD_ASSERT(!server.empty(), kAssertionFailure);
  TRef<IInterface> lock = AutoLock(RegistryLock());
  Caches().ServerStatus[server] = std::string(kReachable) + "_" + timeStamp;
}

void ClearConnectionCaches() {
  TRef<IInterface> lock = AutoLock(RegistryLock());
  Caches().ServerStatus.clear();
  Caches().ActiveServer.clear();
  Caches().ActiveSTFServer.clear();
}

std::string GetActiveServerForGroup(const std::string& group) {
  return CachedRace(&TCaches::ActiveServer, group, false);
}

std::string GetActiveSTFServerForGroup(const std::string& group) {
  return CachedRace(&TCaches::ActiveSTFServer, group, true);
}

std::string FindActiveServerForGroup(const std::string& group) {
  return RunRace(ReadGroupServerLists(group).ORUServers, false);
}

std::string FindActiveSTFServerForGroup(const std::string& group) {
  return RunRace(ReadGroupServerLists(group).STFServers, true);
}

std::string ServerStatusEntry(const std::string& server) {
  TRef<IInterface> lock = AutoLock(RegistryLock());
  return Lookup(Caches().ServerStatus, server);
}

std::string ActiveServerEntry(const std::string& group) {
  TRef<IInterface> lock = AutoLock(RegistryLock());
  return Lookup(Caches().ActiveServer, group);
}

std::string ActiveSTFServerEntry(const std::string& group) {
  TRef<IInterface> lock = AutoLock(RegistryLock());
  return Lookup(Caches().ActiveSTFServer, group);
}

// ---------------------------------------------------------------------------------------------
// Racing threads

TServerActiveThread::TServerActiveThread(TServerContactCheck server, std::string serverName,
                                         std::chrono::milliseconds latencyBenefit,
                                         std::chrono::milliseconds startDelay)
    : TWaitableThread(true),
      FLatencyBenefit(latencyBenefit),
      FStartDelay(startDelay),
      FServer(std::move(server)),
      FServerName(std::move(serverName)) {}

TServerActiveThread::~TServerActiveThread() {
  TerminateAndWait();
}

TServerActiveThread* TServerActiveThread::CreateforServer(
    TServerContactCheck server, std::string serverName, bool createSuspended,
    std::chrono::milliseconds latencyBenefit) {
  std::unique_ptr<TServerActiveThread> thread(new TServerActiveThread(
      std::move(server), std::move(serverName), latencyBenefit, ReachabilityTimings().StartDelay));
  TServerActiveThread* made = thread.get();
  {
    TRaceThreads& threads = RaceThreads();
    std::lock_guard<std::mutex> guard(threads.Lock);
    threads.Threads.push_back(std::move(thread));
  }
  if (!createSuspended) made->Start();
  return made;
}

void TServerActiveThread::Execute() {
  FResponseTime = 0;
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(FStartDelay);
  bool reachable = false;
  // A check that fails, memory that ran out included, counts as not reached: the thread must
  // not end before the race's wait, where ending first is winning.
  if (RunKeepingFailure([&] { reachable = FServer && FServer(); })) reachable = false;
  if (!reachable) {
    // Blocks while a race holds the lock: a losing thread cannot end the race's wait.
    RegistryLock().Enter();
    RegistryLock().Leave();
    return;
  }
  if (FLatencyBenefit.count() > 0) std::this_thread::sleep_for(FLatencyBenefit);
  FResponseTime = static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - started)
                                                .count());
  QDLogger().SendInteger(Format("STF ResponseTime : %s : ", {FServerName}), FResponseTime);
}

void TServerActiveThread::DoTerminate() {
  TWaitableThread::DoTerminate();
  TRaceThreads& threads = RaceThreads();
  {
    // Taken once so that a stop testing its condition right now cannot miss the wake-up.
    std::lock_guard<std::mutex> guard(threads.Lock);
  }
  threads.Ended.notify_all();
}

std::size_t RunningRaceThreads() {
  TRaceThreads& threads = RaceThreads();
  std::lock_guard<std::mutex> guard(threads.Lock);
  return CountRunningLocked(threads);
}

// ---------------------------------------------------------------------------------------------
// The module's life

void StopServerReachability() {
  const auto deadline = std::chrono::steady_clock::now() + ReachabilityTimings().StopWait;
  std::vector<std::unique_ptr<TServerActiveThread>> ended;
  std::size_t left = 0;
  {
    TRaceThreads& threads = RaceThreads();
    std::unique_lock<std::mutex> guard(threads.Lock);
    threads.Ended.wait_until(guard, deadline, [&] { return CountRunningLocked(threads) == 0; });
    ended = TakeEndedThreadsLocked(threads);
    left = CountRunningLocked(threads);
  }
  ended.clear();  // joined here, outside the list's lock
  if (left > 0) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(llError, Format(kThreadsLeft, {static_cast<int>(left)}), "");
    }
  }
  ClearConnectionCaches();
}

void RegisterServerReachability() {
  // Once per registration round: a framework that was finalised needs the procedure again.
  static TLibraryRegistration registration;
  registration.Register([] {
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(kReachabilityPriority, kUnitName, nullptr,
                                                      [] { StopServerReachability(); });
    } catch (const EFrameworkAlreadyRunning&) {
      // Registered after start-up: the owner stops the module itself.
    }
  });
}

}  // namespace halyard
