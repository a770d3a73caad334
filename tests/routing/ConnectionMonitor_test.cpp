// The per-thread connection monitors: one per thread, the idle ones dropped when the map grows,
// the guard's assertions, the forced disconnect at shut-down and the refusal after it.
#include "routing/ConnectionMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "connection/HL7HTTPClient.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A transport that only counts its disconnections (and can refuse them).
class TCountingComs : public TebInterfacedObject, public virtual IHttpComs {
 public:
  std::atomic<int> Disconnects{0};
  bool Refuse = false;
  void Initialise() override {}
  void Disconnect() override {
    ++Disconnects;
    if (Refuse) throw Exception("cannot");
  }
  void Finalise() override {}
  std::string Get(const std::string&) override { return {}; }
  std::int32_t Get(const std::string&, TStream&, std::int32_t) override { return 0; }
  bool ExceptOnError() override { return true; }
  TRef<IConnectionProperties> ResponseProperties() override { return nullptr; }
  std::string GetURLPrefix() override { return "http://"; }
  void Pop(const std::string&) override {}
  void Post(const std::string&, TStream&, TStream&, std::int32_t) override {}
  void Push(const std::string&) override {}
  void SetConnectionProperties(const TRef<IConnectionProperties>&) override {}
  void SetExceptOnError(bool) override {}
};

class ConnectionMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRouting();
    StartTestFramework();
  }
  void TearDown() override { StopTestFramework(); }
};

// Runs `work` on a thread of its own and waits for it.
template <class F>
void OnThread(F work) {
  std::thread thread(work);
  thread.join();
}

TEST_F(ConnectionMonitorTest, OneMonitorPerThread) {
  TRef<IConnectionMonitor> first = ThreadConnectionMonitor();
  EXPECT_EQ(ThreadConnectionMonitor().get(), first.get());
  TRef<IConnectionMonitor> other;
  OnThread([&] { other = ThreadConnectionMonitor(); });
  EXPECT_NE(other.get(), first.get());
}

TEST_F(ConnectionMonitorTest, TheSeventhThreadDropsOnlyIdleMonitors) {
  const int before = ConnectionMonitorCount();
  for (int i = before; i < 6; ++i) OnThread([] { ThreadConnectionMonitor(); });
  ASSERT_EQ(ConnectionMonitorCount(), 6);
  OnThread([] { ThreadConnectionMonitor(); });
  EXPECT_EQ(ConnectionMonitorCount(), 1) << "six idle monitors go, the new one stays";

  // A monitor that guards a transport survives the clearing and is still cut at shut-down.
  auto coms = MakeRef<TCountingComs>();
  TRef<IConnectionMonitor> busy;
  OnThread([&] {
    busy = ThreadConnectionMonitor();
    busy->GuardSocket(coms, 180, "http://127.0.0.1:1/hl7/", false);
  });
  for (int i = ConnectionMonitorCount(); i < 7; ++i) OnThread([] { ThreadConnectionMonitor(); });
  EXPECT_EQ(ConnectionMonitorCount(), 2) << "the guarding monitor and the newest one";
  ShutdownConnectionMonitors();
  EXPECT_EQ(coms->Disconnects.load(), 1);
}

TEST_F(ConnectionMonitorTest, GuardAssertionsAndNormalCompletion) {
  TRef<IConnectionMonitor> monitor = ThreadConnectionMonitor();
  ExpectRaisesPrefix<EAssertionFailed>([&] { monitor->GuardSocket(nullptr, 1, "x", false); },
                                       "No socket to guard");
  auto coms = MakeRef<TCountingComs>();
  monitor->GuardSocket(coms, 1, "x", false);
  ExpectRaisesPrefix<EAssertionFailed>([&] { monitor->GuardSocket(coms, 1, "x", false); },
                                       "A socket is already guarded");
  monitor->SocketCompletedConnectionNormally();
  monitor->ForcedDisconnect();
  EXPECT_EQ(coms->Disconnects.load(), 0) << "nothing is guarded after a normal completion";
  monitor->GuardSocket(coms, 1, "x", false);
  coms->Refuse = true;
  monitor->ForcedDisconnect();
  EXPECT_EQ(coms->Disconnects.load(), 1) << "the failure is swallowed";
  coms->Refuse = false;
  monitor->ForcedDisconnect();
  EXPECT_EQ(coms->Disconnects.load(), 2) << "a refused disconnect leaves the transport guarded";
  monitor->ForcedDisconnect();
  EXPECT_EQ(coms->Disconnects.load(), 2);
}

TEST_F(ConnectionMonitorTest, ShutdownCutsGuardedTransportsAndRefusesNewMonitors) {
  auto coms = MakeRef<TCountingComs>();
  ThreadConnectionMonitor()->GuardSocket(coms, 1, "x", false);
  StopTestFramework();
  EXPECT_EQ(coms->Disconnects.load(), 1);
  ExpectRaises<EConnectionMonitorShutdown>([] { ThreadConnectionMonitor(); },
                                           "ConnectionMonitor has been shutdown");
  RegisterRouting();  // the stopped framework forgot the registrations
  StartTestFramework();
  try {
    ThreadConnectionMonitor();
  } catch (const Exception& e) {
    ADD_FAILURE() << e.ClassName() << ": " << e.Message();
  }
}

}  // namespace
}  // namespace halyard
