// Races for a group's active server run through the connection manager's own seam against
// servers on 127.0.0.1: each stored definition is made by CreateServerConnection, and its contact
// attempt connects to a peer that answers "OK" after a chosen delay, refuses, or stays silent.
// The real timings of the STF race: a 20 ms start and a 20 ms handicap per place.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "FakeServerKind.h"
#include "connection/ConnectionManager.h"
#include "connection/ServerReachability.h"
#include "core/SysUtils.h"
#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "support/net/ScriptedPeer.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;
using TRaceClock = std::chrono::steady_clock;

// A server whose contact attempt connects to its host and port and expects "OK" within 2 s.
class TLoopbackProbeKind : public TFakeServerKind {
 public:
  using TFakeServerKind::TFakeServerKind;
  bool Internal_IsServerContactable() override {
    try {
      TScopedFd fd = testnet::ConnectLoopback(GetPort());
      return testnet::RecvUntil(fd.Get(), "\n", 2000ms) == "OK\n";
    } catch (const std::exception&) {
      return false;
    }
  }
};

// What a listed server does when asked: answer after a delay, refuse, or say nothing.
struct TProbePeer {
  enum class TKind { Answers, Refuses, Silent } Kind = TKind::Answers;
  int DelayMs = 0;
};

TProbePeer AnswersAfter(int ms) { return {TProbePeer::TKind::Answers, ms}; }
TProbePeer Refuses() { return {TProbePeer::TKind::Refuses, 0}; }
TProbePeer Silent() { return {TProbePeer::TKind::Silent, 0}; }

class LoopbackRaces : public TServerStoreTest {
 protected:
  void SetUp() override {
    TServerStoreTest::SetUp();
    RegisterServerKind<TLoopbackProbeKind>("TLoopbackProbeKind");
    ClearConnectionCaches();
    SetReachabilityTimings(TReachabilityTimings());
    // The manager installs CreateServerConnection as the races' way to their servers.
    Manager = MakeRef<TConnectionManager>();
    SetGroupServerLists([this](const std::string& group) {
      auto found = Groups.find(group);
      if (found == Groups.end())
        throw EHL7ParameterError("Unknown Server group or Server: " + group);
      return found->second;
    });
  }
  void TearDown() override {
    Peers.clear();  // a silent peer's connection closes, so its racing thread can end
    StopServerReachability();
    SetGroupServerLists(nullptr);
    Manager = nullptr;
    ReleaseConnectionManager();
    RegisterServerKind("TLoopbackProbeKind", nullptr);
    TServerStoreTest::TearDown();
  }

  // Stores a definition named `name` whose port is a fresh peer behaving as `peer`.
  void Define(const std::string& name, const TProbePeer& peer) {
    int port = 0;
    switch (peer.Kind) {
      case TProbePeer::TKind::Answers:
        Peers.push_back(std::make_unique<testnet::TScriptedPeer>(std::vector<testnet::TPeerStep>{
            testnet::Pause(peer.DelayMs), testnet::Send("OK\n"), testnet::Close()}));
        port = Peers.back()->Port();
        break;
      case TProbePeer::TKind::Silent:
        Peers.push_back(std::make_unique<testnet::TScriptedPeer>(
            std::vector<testnet::TPeerStep>{testnet::Silent()}));
        port = Peers.back()->Port();
        break;
      case TProbePeer::TKind::Refuses:
        port = testnet::RefusedPort();
        break;
    }
    const std::string section = "SERVERS\\" + name;
    FShared->Set(section, "CLASSNAME", "TLoopbackProbeKind");
    FShared->Set(section, "HOSTNAME", "127.0.0.1");
    FShared->Set(section, "PORT", IntToStr(port));
  }

  TRef<TConnectionManager> Manager;
  std::map<std::string, TGroupServerLists> Groups;
  std::vector<std::unique_ptr<testnet::TScriptedPeer>> Peers;
};

TEST_F(LoopbackRaces, TheFirstListedSTFServerWinsWithinItsHandicapAndAFasterOneBeyondIt) {
  // A handicap step of 200 ms keeps the cases clear of a busy machine's scheduling; the real
  // step is 20 ms.
  TReachabilityTimings timings;
  timings.HandicapStep = 200ms;
  SetReachabilityTimings(timings);
  struct Case {
    const char* Name;
    std::vector<TProbePeer> Servers;
    const char* Winner;
  };
  const Case cases[] = {
      {"equal answers", {AnswersAfter(30), AnswersAfter(30), AnswersAfter(30)}, "STF1"},
      {"second faster by far more than its handicap",
       {AnswersAfter(700), AnswersAfter(0), Refuses()},
       "STF2"},
      {"first refuses", {Refuses(), AnswersAfter(0), AnswersAfter(0)}, "STF2"},
      {"first two silent", {Silent(), Silent(), AnswersAfter(50)}, "STF3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearConnectionCaches();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.Servers.size(); ++i) {
      names.push_back("STF" + std::to_string(i + 1));
      Define(names.back(), c.Servers[i]);
    }
    Groups["Clinic"] = {{}, names};
    EXPECT_EQ(GetActiveSTFServerForGroup("Clinic"), c.Winner);
    EXPECT_EQ(ActiveSTFServerEntry("Clinic"), c.Winner);
    const std::string stamp = ServerStatusEntry(c.Winner);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(Y_\d{14}[+-]\d{4})")))
        << "the winner is stamped with the local zone: " << stamp;
    Peers.clear();
    StopServerReachability();
  }
}

TEST_F(LoopbackRaces, AnORUGroupNobodyAnswersWaitsItsWholeTimeAndCachesNone) {
  // The real five seconds are timed against in-process servers; here the refusing server's
  // thread ends at once and must not end the wait.
  TReachabilityTimings timings;
  timings.ORUWait = 800ms;
  SetReachabilityTimings(timings);
  Define("Down", Refuses());
  Define("Mute", Silent());
  Groups["Clinic"] = {{"Down", "Mute"}, {}};
  const auto start = TRaceClock::now();
  EXPECT_EQ(GetActiveServerForGroup("Clinic"), "");
  EXPECT_GE(TRaceClock::now() - start, timings.ORUWait);
  EXPECT_EQ(ActiveServerEntry("Clinic"), "_NONE_");
  EXPECT_EQ(ServerStatusEntry("Down"), "") << "losers are not recorded";

  Define("Up", AnswersAfter(0));
  Groups["Clinic"] = {{"Down", "Up"}, {}};
  EXPECT_EQ(GetActiveServerForGroup("Clinic"), "") << "_NONE_ stands until the caches empty";
  Manager->ClearHistory(false);
  EXPECT_EQ(GetActiveServerForGroup("Clinic"), "Up");
  EXPECT_EQ(ServerStatusEntry("Up").substr(0, 2), "Y_");
}

TEST_F(LoopbackRaces, TheDefaultServersAliveCheckGoesThroughTheCachedCheck) {
  Define("Home", AnswersAfter(0));
  FGlobal->Set("GENERAL", "SERVER", "Home");
  EXPECT_TRUE(Manager->GetServerAlive());
  EXPECT_EQ(ServerStatusEntry("Home").substr(0, 2), "Y_");
  // The peer has gone; the cached answer stands until the history is cleared.
  Peers.clear();
  Manager->ReInitialize();
  EXPECT_TRUE(Manager->GetServerAliveNow());
  Manager->ClearHistory(false);
  EXPECT_FALSE(Manager->GetServerAlive()) << "checked again: nobody listens any more";
  EXPECT_EQ(ServerStatusEntry("Home").substr(0, 2), "N_");
}

}  // namespace
}  // namespace halyard
