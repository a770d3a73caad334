// The reachability caches and the races against fake servers that answer after a chosen delay:
// the status cache's 20 minutes (on a moved clock), the stamps, the first-listed STF server's
// handicap, the lock that keeps losing threads from ending a race, "_NONE_" cached, the seams'
// defaults, and the stop that waits for racing threads still running.
#include "connection/ServerReachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/DateUtils.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;
using TReachClock = std::chrono::steady_clock;

// A server that answers `Reachable` after `Delay`; a held server waits for Release first.
struct TReachFakeServer {
  // The plain fields are set by the test before a race starts and only read by the racing threads.
  // Checks and Done change while threads run, so they are atomic.
  std::chrono::milliseconds Delay{0};
  bool Reachable = true;
  bool Held = false;
  bool Raises = false;
  bool OutOfMemory = false;     // its check runs out of memory
  bool NoMemoryToMake = false;  // memory runs out making its check
  std::atomic<int> Checks{0};
  // Set once the delay and any hold are over, just before the check returns or raises, so a test
  // can tell whether a losing thread has got that far.
  std::atomic<bool> Done{false};
};

// Keeps the "STF ResponseTime" lines of the diagnostic logger.
class TReachQDLog : public TQDLoggerStub {
 public:
  void SendFmtMsg(const std::string& fmt, const TArgs& args) override {
    std::lock_guard<std::mutex> guard(FLock);
    FLines.push_back(Format(fmt, args));
  }
  // Only the text is kept and the number is dropped, so a response time line can be compared
  // exactly although the measured time differs from run to run.
  void SendInteger(const std::string& msg, int) override {
    std::lock_guard<std::mutex> guard(FLock);
    FLines.push_back(msg);
  }
  // Hands out a copy made under the lock, so a caller can walk the lines while other threads still
  // log.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(FLock);
    return FLines;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(FLock);
    FLines.clear();
  }

 private:
  std::mutex FLock;
  std::vector<std::string> FLines;
};

// The logger is made and installed on the first call and stays installed for the rest of the
// process. Its lines therefore outlive a test, which is why SetUp clears them.
TRef<TReachQDLog> ReachQDLog() {
  static TRef<TReachQDLog> log = [] {
    TRef<TReachQDLog> made = MakeRef<TReachQDLog>();
    SetQDLogger(made);
    return made;
  }();
  return log;
}

// Fixture that puts the races on fake servers, fake groups and a clock that moves only when a test
// sets it. Racing threads reach back into this object through the installed closures, so it must
// outlive them; TearDown waits for them before the members go.
class ServerRaces : public ::testing::Test {
 protected:
  void SetUp() override {
    Log = MakeRef<TLinesLog>();
    TTestServices services;
    services.Log = Log;
    StartTestFramework(services);
    ClearConnectionCaches();
    TReachabilityTimings timings;
    // Short waits keep a race without a winner to about half a second. The long stop wait lets
    // TearDown outlast slow losers instead of giving up on them.
    timings.ORUWait = 600ms;
    timings.STFWait = 600ms;
    timings.StopWait = TestTimeouts::Long();
    SetReachabilityTimings(timings);
    SetReachabilityClock([this] { return ClockValue.load(); });
    // Contact goes in two steps: this function makes a check for a name, and the check it returns
    // does the asking. A throw here means the server cannot be made; a throw from the returned
    // check means that asking failed. MadeServers counts attempts to make a check, including those
    // that throw.
    SetServerContactCheck([this](const std::string& name) -> TServerContactCheck {
      MadeServers.fetch_add(1);
      auto found = Servers.find(name);
      if (found == Servers.end()) throw EHL7ConnectException("no such server " + name);
      if (found->second->NoMemoryToMake) throw std::bad_alloc();
      // The check shares ownership of its fake server, so a later AddServer under the same name
      // can replace the map entry without pulling the object from under a running thread.
      std::shared_ptr<TReachFakeServer> server = found->second;
      return [this, server] { return Answer(*server); };
    });
    // Group names are looked up here with regard to case, unlike server names. A differently cased
    // group can thus be answered only from the cache.
    SetGroupServerLists([this](const std::string& group) {
      auto found = Groups.find(group);
      if (found == Groups.end())
        throw EHL7ParameterError("Unknown Server group or Server: " + group);
      return found->second;
    });
    ReachQDLog()->Clear();
  }
  void TearDown() override {
    // Held checks are released first, or the stop would spend its whole wait on them. The seams
    // are put back only after the stop, when no racing thread should be left to use them.
    ReleaseHeld();
    StopServerReachability();
    EXPECT_EQ(RunningRaceThreads(), 0u);
    SetServerContactCheck(nullptr);
    SetGroupServerLists(nullptr);
    SetReachabilityClock(nullptr);
    SetReachabilityTimings(TReachabilityTimings());
    StopTestFramework();
  }

  // Runs as the body of a check. It counts the call before sleeping, so a check that is still
  // under way is already included in Checks.
  bool Answer(TReachFakeServer& server) {
    server.Checks.fetch_add(1);
    std::this_thread::sleep_for(server.Delay);
    if (server.Held) {
      std::unique_lock<std::mutex> guard(HoldLock);
      // The predicate covers a release that came before this thread began to wait, and the time
      // limit keeps a forgotten release from hanging the run for good.
      HoldWake.wait_for(guard, TestTimeouts::Long(), [this] { return Released; });
    }
    // Comes before the throws, so that a check that raises also counts as done.
    server.Done = true;
    if (server.Raises) throw Exception("check failed");
    if (server.OutOfMemory) throw std::bad_alloc();
    return server.Reachable;
  }
  void ReleaseHeld() {
    {
      // The flag changes under the lock the waiters use; otherwise a thread between testing it and
      // going to sleep could miss the wake-up.
      std::lock_guard<std::mutex> guard(HoldLock);
      Released = true;
    }
    HoldWake.notify_all();
  }
  // Replaces any server of the same name with a new object whose Checks starts at zero, so a loop
  // over cases needs no resetting of its own. The returned pointer lets the test change the answer
  // later.
  std::shared_ptr<TReachFakeServer> AddServer(const std::string& name, bool reachable,
                                              std::chrono::milliseconds delay = 0ms) {
    auto server = std::make_shared<TReachFakeServer>();
    server->Reachable = reachable;
    server->Delay = delay;
    Servers[name] = server;
    return server;
  }
  // Starts from the timings now in force, so a test changes one figure and keeps the shortened
  // waits of SetUp for the others.
  void SetTimings(const std::function<void(TReachabilityTimings&)>& change) {
    TReachabilityTimings timings = ReachabilityTimings();
    change(timings);
    SetReachabilityTimings(timings);
  }

  TRef<TLinesLog> Log;
  std::map<std::string, std::shared_ptr<TReachFakeServer>, TextLess> Servers;
  std::map<std::string, TGroupServerLists> Groups;
  std::atomic<int> MadeServers{0};
  // Stands at 10:00:00 until a test moves it, which lets the tests expect exact stamps such as
  // 20261218100000. It is atomic because the clock function may read it from another thread.
  std::atomic<TDateTime> ClockValue{EncodeDateTime(2026, 12, 18, 10, 0, 0, 0)};
  std::mutex HoldLock;
  std::condition_variable HoldWake;
  // Guarded by HoldLock. It is not set back within a test; the next test gets a new fixture and
  // with it a false flag.
  bool Released = false;
};

// ---------------------------------------------------------------------------------------------
// The status cache

TEST_F(ServerRaces, StatusAnswersAreReusedForTwentyWholeMinutes) {
  struct Case {
    const char* Name;
    std::int64_t SecondsLater;
    bool Rechecked;
  };
  // Age counts in whole minutes, and an answer is stale only above 20 of them: 20 min 59 s is 1259
  // s, still 20 whole minutes, so it is reused; 1260 s makes 21 and the server is asked again.
  const Case cases[] = {
      {"at once", 0, false},
      {"19 min 59 s", 19 * 60 + 59, false},
      {"exactly 20 min", 20 * 60, false},
      {"20 min 59 s", 20 * 60 + 59, false},
      {"exactly 21 min", 21 * 60, true},
      {"an hour", 3600, true},
  };
  // Both answers are tried because an unreachable result must be cached for just as long as a
  // reachable one.
  for (bool reachable : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (reachable ? " reachable" : " unreachable"));
      ClearConnectionCaches();
      const TDateTime start = EncodeDateTime(2026, 12, 18, 10, 0, 0, 0);
      ClockValue = start;
      auto server = AddServer("Alpha", reachable);
      EXPECT_EQ(IsServerContactable("alpha"), reachable);
      EXPECT_EQ(ServerStatusEntry("ALPHA"), std::string(reachable ? "Y" : "N") + "_20261218100000")
          << "names without regard to case; the stamp without a zone";
      ClockValue = IncSecond(start, c.SecondsLater);
      // Turning the answer round makes a second check visible in the result as well as in the
      // count. For a reachable server, 1259 s later still gives true with one check, and 1260 s
      // later gives false with two.
      server->Reachable = !reachable;
      EXPECT_EQ(IsServerContactable("Alpha"), c.Rechecked ? !reachable : reachable);
      EXPECT_EQ(server->Checks.load(), c.Rechecked ? 2 : 1);
    }
  }
}

// Follows one server through the cached check, the forced check and the mark made from outside,
// using MadeServers and Checks to see which calls really asked.
TEST_F(ServerRaces, FreshChecksAndMarksRecordTheServer) {
  auto server = AddServer("Alpha", false);
  EXPECT_FALSE(IsServerContactable(""));
  EXPECT_FALSE(CheckServerContactable(""));
  EXPECT_EQ(MadeServers.load(), 0) << "an empty name asks nobody";

  EXPECT_FALSE(IsServerContactable("Alpha"));
  server->Reachable = true;
  EXPECT_TRUE(CheckServerContactable("Alpha")) << "the cache is not consulted";
  EXPECT_TRUE(IsServerContactable("Alpha")) << "and the fresh answer is recorded";
  // Two checks for three calls: the first cached call and the forced one asked the server, while
  // the last was answered from the record the forced one left.
  EXPECT_EQ(server->Checks.load(), 2);

  server->Reachable = false;
  // The stamp reads 09:50 against a clock at 10:00, so it is ten minutes old and fresh. Beta has
  // no fake server yet, so any attempt to ask it would raise instead of giving true.
  MarkServerContacted("Beta", "20261218095000+1100");
  EXPECT_EQ(ServerStatusEntry("Beta"), "Y_20261218095000+1100");
  EXPECT_TRUE(IsServerContactable("beta")) << "the zone is ignored when read back";
  EXPECT_EQ(MadeServers.load(), 2);
  MarkServerContacted("Beta", "not a time stamp");
  // Beta now exists and is unreachable, so false can only come from a new check. Had the
  // unreadable stamp been accepted, the Y entry would have given true.
  AddServer("Beta", false);
  EXPECT_FALSE(IsServerContactable("Beta")) << "an unreadable stamp is stale";
  ExpectRaisesPrefix<EAssertionFailed>([] { MarkServerContacted("", "20261218095000"); },
                                       "Assertion failure");

  // The exception from making the check passes through to the caller and is not turned into an
  // unreachable answer.
  ExpectRaisesPrefix<EHL7ConnectException>([] { IsServerContactable("Nowhere"); },
                                           "no such server");
  EXPECT_EQ(ServerStatusEntry("Nowhere"), "") << "a server that cannot be made is not recorded";

  ClearConnectionCaches();
  EXPECT_EQ(ServerStatusEntry("Alpha"), "");
  EXPECT_EQ(ServerStatusEntry("Beta"), "");
}

TEST_F(ServerRaces, DefaultSeamsKnowNoServerAndNoGroup) {
  // Passing null brings back the built-in functions, whose messages are checked here in place of
  // those of the fixture's own functions.
  SetServerContactCheck(nullptr);
  SetGroupServerLists(nullptr);
  ExpectRaises<EHL7ConnectException>([] { IsServerContactable("Alpha"); },
                                     "Unknown Server name \"Alpha\"");
  ExpectRaises<EHL7ParameterError>([] { GetActiveServerForGroup("Clinic"); },
                                   "Unknown Server group or Server: Clinic");
  ExpectRaises<EHL7ParameterError>([] { FindActiveSTFServerForGroup("Clinic"); },
                                   "Unknown Server group or Server: Clinic");
  EXPECT_EQ(ActiveServerEntry("Clinic"), "") << "an unknown group caches nothing";
}

TEST(ServerReachabilityDefaults, TheFiguresOfTheRaces) {
  // Reads a newly constructed value and uses no fixture, since SetUp would have shortened the
  // waits.
  const TReachabilityTimings timings;
  EXPECT_EQ(timings.StartDelay, 20ms);
  EXPECT_EQ(timings.HandicapStep, 20ms);
  EXPECT_EQ(timings.ORUWait, 5000ms);
  EXPECT_EQ(timings.STFWait, 15000ms);
  EXPECT_STREQ(kNoActiveServer, "_NONE_");
}

// ---------------------------------------------------------------------------------------------
// The races

TEST_F(ServerRaces, OnlyAReachableServerCanWinTheORURace) {
  // The unreachable servers answer at once; their threads must not end the wait.
  AddServer("Down1", false);
  AddServer("Down2", false);
  // The 150 ms delay makes sure both unreachable servers have long answered before the only
  // possible winner does.
  auto up = AddServer("Up", true, 150ms);
  Groups["Clinic"] = {{"Down1", "Up", "Down2"}, {}};
  EXPECT_EQ(FindActiveServerForGroup("Clinic"), "Up");
  EXPECT_EQ(up->Checks.load(), 1);
  // A race stamps its winner with the clock's time and a zone, while a plain check writes the same
  // time without one.
  const std::string stamp = ServerStatusEntry("Up");
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(Y_20261218100000[+-]\d{4})"))) << stamp;
  EXPECT_EQ(ServerStatusEntry("Down1"), "") << "losers are not recorded";
}

TEST_F(ServerRaces, ORUServersRaceWithEqualChances) {
  // The slow server is listed first and still loses, so place in the list gives no advantage in
  // this race.
  AddServer("Slow", true, 300ms);
  AddServer("Fast", true, 0ms);
  Groups["Clinic"] = {{"Slow", "Fast"}, {}};
  EXPECT_EQ(FindActiveServerForGroup("Clinic"), "Fast");
  for (const std::string& line : ReachQDLog()->Lines()) {
    EXPECT_EQ(line.find("has been chosen"), std::string::npos) << "only the STF race names it";
  }
}

TEST_F(ServerRaces, AnORURaceWithoutAnAnswerWaitsItsWholeTime) {
  AddServer("Down1", false);
  AddServer("Down2", false, 50ms);
  // Reachable, but its 1500 ms lie far beyond the 600 ms wait. Its thread is still asleep when the
  // test body ends, and TearDown waits for it.
  AddServer("Late", true, 1500ms);
  Groups["Clinic"] = {{"Down1", "Down2", "Late"}, {}};
  const auto start = TReachClock::now();
  EXPECT_EQ(FindActiveServerForGroup("Clinic"), "");
  const auto took = TReachClock::now() - start;
  EXPECT_GE(took, 600ms);
  EXPECT_LT(took, 1400ms) << "the late answer is not waited for";
  EXPECT_EQ(ServerStatusEntry("Late"), "");
}

TEST_F(ServerRaces, TheRealORUWaitIsFiveSeconds) {
  // Puts the default timings back over the shortened ones of SetUp. Both servers answer at once
  // with no, and the race must still last the full five seconds.
  SetReachabilityTimings(TReachabilityTimings());
  AddServer("Down1", false);
  AddServer("Down2", false);
  Groups["Clinic"] = {{"Down1", "Down2"}, {}};
  const auto start = TReachClock::now();
  EXPECT_EQ(GetActiveServerForGroup("Clinic"), "");
  const auto took = TReachClock::now() - start;
  EXPECT_GE(took, 5000ms);
  EXPECT_LT(took, 5000ms + TestTimeouts::Short());
  EXPECT_EQ(ActiveServerEntry("Clinic"), "_NONE_");
}

TEST_F(ServerRaces, TheFirstListedSTFServerWinsUnlessALaterOneIsFasterByMoreThanItsHandicap) {
  // A handicap step of 200 ms keeps the cases clear of scheduling noise; the real step is 20 ms.
  SetTimings([](TReachabilityTimings& t) {
    t.HandicapStep = 200ms;
    t.STFWait = 2000ms;
  });
  struct Case {
    const char* Name;
    std::chrono::milliseconds First, Second, Third;
    const char* Winner;
  };
  // Each later place adds 200 ms to the server's own delay. In the third case that gives 400, 0 +
  // 200 and 900 + 400 ms, so STF2 wins; in the fourth 300, 600 + 200 and 0 + 400 ms, so STF1 does;
  // in the fifth 700, 700 + 200 and 0 + 400 ms, so STF3 does.
  const Case cases[] = {
      {"equal answers", 0ms, 0ms, 0ms, "STF1"},
      {"second faster by less than its handicap", 100ms, 0ms, 500ms, "STF1"},
      {"second faster by more than its handicap", 400ms, 0ms, 900ms, "STF2"},
      {"third faster by less than two handicaps", 300ms, 600ms, 0ms, "STF1"},
      {"third faster by more than two handicaps", 700ms, 700ms, 0ms, "STF3"},
      {"first unreachable", -1ms, 0ms, 0ms, "STF2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearConnectionCaches();
    ReachQDLog()->Clear();
    // A negative delay in the table marks an unreachable server. It becomes a delay of zero, so
    // that server says no at once.
    AddServer("STF1", c.First >= 0ms, std::max(c.First, 0ms));
    AddServer("STF2", true, c.Second);
    AddServer("STF3", true, c.Third);
    Groups["Clinic"] = {{}, {"STF1", "STF2", "STF3"}};
    EXPECT_EQ(GetActiveSTFServerForGroup("Clinic"), c.Winner);
    EXPECT_EQ(ActiveSTFServerEntry("Clinic"), c.Winner);
    EXPECT_EQ(ServerStatusEntry(c.Winner).substr(0, 2), "Y_");
    const auto lines = ReachQDLog()->Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        std::string("STF ResponseTime : ") + c.Winner + " has been chosen!"),
              lines.end());
    // This line comes from SendInteger, hence the open end after the second colon where the number
    // would follow.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        std::string("STF ResponseTime : ") + c.Winner + " : "),
              lines.end());
    // Lets this case's losers finish before the next case sets up its servers and clears the log
    // lines.
    StopServerReachability();
  }
}

TEST_F(ServerRaces, CachedFrontEndsRaceOncePerEmptying) {
  auto oru = AddServer("ORU1", true);
  auto stf = AddServer("STF1", true);
  Groups["Clinic"] = {{"ORU1"}, {"STF1"}};
  Groups["Empty"] = {{}, {}};
  EXPECT_EQ(GetActiveServerForGroup("Clinic"), "ORU1");
  // The group function knows only "Clinic" and would raise for this spelling, so the answer must
  // come from the cache, which ignores case.
  EXPECT_EQ(GetActiveServerForGroup("CLINIC"), "ORU1");
  EXPECT_EQ(GetActiveSTFServerForGroup("Clinic"), "STF1");
  EXPECT_EQ(GetActiveSTFServerForGroup("clinic"), "STF1");
  EXPECT_EQ(oru->Checks.load(), 1);
  EXPECT_EQ(stf->Checks.load(), 1);

  const auto start = TReachClock::now();
  EXPECT_EQ(GetActiveServerForGroup("Empty"), "");
  // Well below the 600 ms wait, so an empty list cannot have gone through a race that timed out.
  EXPECT_LT(TReachClock::now() - start, 300ms) << "nothing to race: no winner at once";
  EXPECT_EQ(ActiveServerEntry("Empty"), "_NONE_");
  // The two kinds of race keep separate entries: having no active server for one says nothing
  // about the other.
  EXPECT_EQ(ActiveSTFServerEntry("Empty"), "");
  Groups["Empty"] = {{"ORU1"}, {}};
  EXPECT_EQ(GetActiveServerForGroup("Empty"), "") << "_NONE_ lasts until the caches are emptied";
  EXPECT_EQ(oru->Checks.load(), 1);

  ClearConnectionCaches();
  EXPECT_EQ(GetActiveServerForGroup("Empty"), "ORU1");
  EXPECT_EQ(GetActiveServerForGroup("Clinic"), "ORU1");
  // One check from the first race and one from each of the two after the emptying. The fresh Y
  // entry that the Empty race left for ORU1 does not spare the Clinic race its own check.
  EXPECT_EQ(oru->Checks.load(), 3);
}

TEST_F(ServerRaces, AServerThatCannotBeMadeIsLoggedAndDoesNotRace) {
  AddServer("Up", true, 50ms);
  auto raising = AddServer("Raises", true);
  raising->Raises = true;
  // "Missing" has no fake server, so making its check raises, whereas "Raises" is made and fails
  // only when asked. The first is logged and left out; the second takes part and loses.
  Groups["Clinic"] = {{"Missing", "Raises", "Up"}, {"Missing", "Up"}};
  EXPECT_EQ(FindActiveServerForGroup("Clinic"), "Up");
  EXPECT_EQ(Log->CallsWith(llError, "FindActiveServerForGroupinThread").size(), 1u);
  EXPECT_EQ(FindActiveSTFServerForGroup("Clinic"), "Up");
  EXPECT_EQ(Log->CallsWith(llError, "FindActiveSTFServerForGroupinThread").size(), 1u);
  EXPECT_EQ(raising->Checks.load(), 1) << "a check that raises counts as unreachable";
}

TEST_F(ServerRaces, MemoryThatRunsOutInACheckNeverWinsAndInMakingOneReachesTheCaller) {
  // A check that runs out of memory ends at once: its thread must not end the wait as a winner.
  AddServer("Exhausted", true)->OutOfMemory = true;
  AddServer("Up", true, 150ms);
  Groups["Clinic"] = {{"Exhausted", "Up"}, {"Exhausted", "Up"}};
  EXPECT_EQ(FindActiveServerForGroup("Clinic"), "Up");
  EXPECT_EQ(ServerStatusEntry("Exhausted"), "") << "the exhausted server is not recorded";
  // Memory that runs out making a server's check is no unreachable server: the race's caller
  // hears of it, and no thread made for the race is left behind.
  ClearConnectionCaches();
  AddServer("Unmade", true)->NoMemoryToMake = true;
  // "Up" comes before "Unmade", so its check has been made by the time memory runs out. TearDown's
  // count of running threads would show one left behind.
  Groups["Other"] = {{"Up", "Unmade"}, {"Up", "Unmade"}};
  EXPECT_THROW(FindActiveServerForGroup("Other"), std::bad_alloc);
  // The log stays empty because this failure goes to the caller, unlike a server that merely
  // cannot be made.
  EXPECT_EQ(Log->CallsWith(llError, "FindActiveServerForGroupinThread").size(), 0u);
}

TEST_F(ServerRaces, AWinnerThatEndsBeforeTheWaitStillWins) {
  // Without a start delay the winner may answer while the caller is still busy with the other
  // eight servers. The win has to be remembered, since a mere wake-up would be lost on a caller
  // not yet waiting.
  SetTimings([](TReachabilityTimings& t) { t.StartDelay = 0ms; });
  AddServer("Quick", true);
  std::vector<std::string> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back("Slow" + std::to_string(i));
    AddServer(slow.back(), false, 100ms);
  }
  std::vector<std::string> list{"Quick"};
  list.insert(list.end(), slow.begin(), slow.end());
  Groups["Clinic"] = {list, {}};
  EXPECT_EQ(FindActiveServerForGroup("Clinic"), "Quick");
}

// ---------------------------------------------------------------------------------------------
// The module's stop

TEST_F(ServerRaces, StopWaitsForLosingThreadsStillRunning) {
  AddServer("Up", true);
  auto loser = AddServer("Loser", false, 400ms);
  Groups["Clinic"] = {{"Up", "Loser"}, {}};
  EXPECT_EQ(FindActiveServerForGroup("Clinic"), "Up");
  // The race returns as soon as "Up" answers, far sooner than the loser's 400 ms, so the stop has
  // a thread to wait for.
  EXPECT_FALSE(loser->Done.load()) << "the race is over before the loser has answered";
  EXPECT_GE(RunningRaceThreads(), 1u);
  StopServerReachability();
  EXPECT_TRUE(loser->Done.load());
  EXPECT_EQ(RunningRaceThreads(), 0u);
  EXPECT_EQ(ActiveServerEntry("Clinic"), "") << "the stop empties the caches";
}

TEST_F(ServerRaces, StopGivesUpOnAHangingCheckAfterItsWait) {
  SetTimings([](TReachabilityTimings& t) { t.StopWait = 200ms; });
  AddServer("Up", true);
  auto hung = AddServer("Hung", false);
  // Set before the race starts, so the check blocks until ReleaseHeld and the stop is certain to
  // run out of its 200 ms.
  hung->Held = true;
  Groups["Clinic"] = {{"Up", "Hung"}, {}};
  EXPECT_EQ(FindActiveServerForGroup("Clinic"), "Up");
  const auto start = TReachClock::now();
  StopServerReachability();
  EXPECT_LT(TReachClock::now() - start, 200ms + TestTimeouts::Short());
  // A thread the stop gave up on remains counted, and the error line carries the same number.
  EXPECT_EQ(RunningRaceThreads(), 1u);
  EXPECT_EQ(Log->CallsWith(llError, "Server race threads still running at shut-down: 1").size(),
            1u);
  // Once released, the thread can end, and a second stop with a long wait brings the count to zero
  // before the fixture goes.
  ReleaseHeld();
  SetTimings([](TReachabilityTimings& t) { t.StopWait = TestTimeouts::Long(); });
  StopServerReachability();
  EXPECT_EQ(RunningRaceThreads(), 0u);
}

TEST(ServerReachabilityModule, TheFrameworksStopWaitsForRacingThreads) {
  // Looks for the module's entry among the framework's procedures: it has a shutdown part and no
  // startup part, so StopTestFramework alone must be enough to wait for the threads.
  RegisterServerReachability();
  bool found = false;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures()) {
    found = found || (proc.UnitName == "ServerReachability" && proc.Priority == 55 &&
                      !proc.Startup && proc.Shutdown);
  }
  EXPECT_TRUE(found);
  StartTestFramework();
  // The racing thread writes to this local by reference, so the wait inside StopTestFramework must
  // come before the test returns.
  std::atomic<bool> loserDone{false};
  SetServerContactCheck([&](const std::string& name) -> TServerContactCheck {
    if (name == "Up") return [] { return true; };
    return [&] {
      std::this_thread::sleep_for(300ms);
      loserDone = true;
      return false;
    };
  });
  SetGroupServerLists([](const std::string&) { return TGroupServerLists{{"Up", "Loser"}, {}}; });
  EXPECT_EQ(GetActiveServerForGroup("Clinic"), "Up");
  EXPECT_FALSE(loserDone.load());
  StopTestFramework();
  EXPECT_TRUE(loserDone.load()) << "the losing thread was waited for";
  EXPECT_EQ(RunningRaceThreads(), 0u);
  EXPECT_EQ(ActiveServerEntry("Clinic"), "");
  // No fixture cleans up here. The installed functions would otherwise stay for later tests, one
  // of them holding a reference to a local of this test.
  SetServerContactCheck(nullptr);
  SetGroupServerLists(nullptr);
}

}  // namespace
}  // namespace halyard
