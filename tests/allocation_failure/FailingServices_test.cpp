// Failed allocations in a service's loop: a pass of the acknowledgement checker, or an hourly run
// of the maintenance tasks, that fails with any of its allocations failing, or every one from it
// on, ends only itself: the checker thread matches the next acknowledgement, and the maintenance
// thread runs its tasks again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AllocationSweep.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "routing/RoutingTestFixture.h"
#include "routing/ServerMaintenanceTasks.h"
#include "routing/TolvaneACKManager.h"
#include "support/TestHelpers.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace alloctest;

// A service thread's next armed step, asked for by the test thread: the service's thread arms
// itself as `ArmNext` says when the step starts and keeps its figures when it is over.
struct TArming {
  std::atomic<void (*)(std::uint64_t)> ArmNext{nullptr};
  std::atomic<std::uint64_t> K{0};
  std::atomic<int> Armed{0};
  std::atomic<std::uint64_t> Allocations{0};
  std::atomic<bool> Failed{false};

  // On the service's thread, once the armed step is over.
  void Over() {
    Allocations = alloctest::Allocations();
    Failed = alloctest::Failed();
    Disarm();
    ++Armed;
  }
  // Arms the service's next step and waits until it has run.
  bool RunArmed(void (*arm)(std::uint64_t), std::uint64_t k) {
    const int before = Armed;
    K = k;
    ArmNext = arm;
    return WaitUntil([&] { return Armed > before; });
  }
};

// The checker's passes as the checker thread runs them: while held, only a pass a test arms
// runs (the others are passed over), so that the armed one meets the work put before it; the
// armed pass's figures are kept for the test thread.
struct TArmedPasses : TArming {
  std::mutex Lock;
  bool Held = false;
  std::atomic<bool> Ended{false};

  void Around(const std::function<bool()>& pass) {
    void (*arm)(std::uint64_t) = ArmNext.exchange(nullptr);
    if (!arm) {
      std::lock_guard<std::mutex> guard(Lock);
      if (!Held) pass();
      return;
    }
    arm(K);
    Ended = pass();
    Over();
  }
  // From now on only armed passes run; none is running when it returns.
  void Hold() {
    std::lock_guard<std::mutex> guard(Lock);
    Held = true;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(Lock);
    Held = false;
  }
};

TArmedPasses& Passes() {
  static TArmedPasses passes;
  return passes;
}

class FailingACKChecker : public TRoutingServiceTest {
 protected:
  void SetUp() override {
    TRoutingServiceTest::SetUp();
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
    TACKManagerHooks hooks;
    hooks.SettleTime = std::chrono::milliseconds(0);
    hooks.WatchFolders = false;
    hooks.AroundPass = [](const std::function<bool()>& pass) { Passes().Around(pass); };
    FManager = MakeRef<TTolvaneACKManager>(Base(), hooks);
    FManager->SetThreadWaits(1, 1);
  }
  void TearDown() override {
    if (FManager) FManager->Stop();
    FManager = nullptr;
    TRoutingServiceTest::TearDown();
  }
  // Tracks a message delivered to the inbox and puts its acknowledgement in the folder; answers
  // the acknowledgement's file.
  std::string DeliverAndAcknowledge(const std::string& controlID) {
    const std::string header =
        "MSH|^~\\&|LabApp|LAB|PMS|Clinic|20240301||ORU^R01|" + controlID + "|P|2.3.1\r";
    THL7ComboBase combo;
    combo.LoadFromString(header);
    TRef<IMSH> msh;
    combo.HL7Decoder().RetrieveSegment<IMSH>(0, msh);
    FManager->AddMessageToMonitor(msh, FInbox.Write(controlID + ".hl7", header), "ORU", "R01");
    const std::string folder = Base() + kDefaultAckFolderName + "/";
    fs::create_directories(folder);
    std::ofstream(folder + controlID + ".ack", std::ios::binary)
        << "MSH|^~\\&|PMS|Clinic|LabApp|LAB|20240301||ACK^R01|A" + controlID +
               "|P|2.3.1\rMSA|AA|" + controlID + "\r";
    return folder + controlID + ".ack";
  }
  bool NothingTracked() { return FManager->CurrentMonitoredFiles().empty(); }

  ScopedFolder FInbox{"inbox"};
  TRef<TTolvaneACKManager> FManager;
};

TEST_F(FailingACKChecker, TheNextAcknowledgementIsMatchedAfterAFailedPass) {
  FManager->Start();
  // One whole pass that matches an acknowledgement, counted after a first one has made what
  // the checker makes once.
  Passes().Hold();
  for (const char* id : {"FIRST", "COUNTED"}) {
    const std::string counted = DeliverAndAcknowledge(id);
    ASSERT_TRUE(Passes().RunArmed(+[](std::uint64_t) { CountOnly(); }, 0));
    ASSERT_TRUE(!fs::exists(counted) && NothingTracked());
  }
  const std::uint64_t allocations = Passes().Allocations;
  int run = 0;
  Sweep(
      "a pass of the acknowledgement checker", allocations,
      [&](void (*arm)(std::uint64_t), std::uint64_t k) {
        const std::string tag = std::to_string(++run);
        // Whatever the failed pass had done with its acknowledgement, a later pass matches it
        // (its file may stay behind when the pass failed after the match, as an acknowledgement
        // of nothing tracked does). A pass that met less work than the counted one, and so no
        // failure, is followed by another armed the same way.
        std::vector<std::string> during;
        Passes().Hold();
        for (int attempt = 0; attempt < 3 && (attempt == 0 || !Passes().Failed); ++attempt) {
          during.push_back(DeliverAndAcknowledge("F" + tag + "_" + std::to_string(attempt)));
          EXPECT_TRUE(Passes().RunArmed(arm, k));
        }
        const std::string after = DeliverAndAcknowledge("N" + tag);
        Passes().Release();
        EXPECT_TRUE(WaitUntil([&] { return !fs::exists(after) && NothingTracked(); }))
            << FManager->CurrentMonitoredFiles();
        std::string outcome = Passes().Ended ? "the pass ended" : "the pass failed";
        for (const std::string& file : during) {
          if (!fs::exists(file)) continue;
          outcome += ", its matched file left";
          fs::remove(file);
        }
        return outcome;
      },
      [] { return Passes().Failed.load(); });
}

// A task that counts its runs, on at every hour.
std::atomic<int> gMaintenanceRuns{0};

class TCountedTask : public TServerMaintenanceTask {
 public:
  static constexpr const char* kClassName = "TCountedTask";
  TCountedTask() : TServerMaintenanceTask(kClassName) {}
  void Execute() override { ++gMaintenanceRuns; }
  static std::string GetFriendlyName() { return "Counted"; }
};

// The maintenance thread's runs, armed from its own clock: the clock it reads for a run's hour
// arms the run a test asks for, and the reckoning of the next wait disarms it.
struct TArmedRuns : TArming {
  bool Running = false;  // on the maintenance thread only
  bool ReadingTheHour = false;

  TDateTime Clock() {
    if (ReadingTheHour) {
      ReadingTheHour = false;
      if (void (*arm)(std::uint64_t) = ArmNext.exchange(nullptr)) {
        arm(K);
        Running = true;
      }
    }
    return EncodeDateTime(2024, 3, 1, 17, 4, 0, 0);
  }
  std::chrono::milliseconds Delay() {
    if (Running) {
      Running = false;
      Over();
    }
    ReadingTheHour = true;
    return std::chrono::milliseconds(1);
  }
};

TArmedRuns& Runs() {
  static TArmedRuns runs;
  return runs;
}

class FailingMaintenance : public TRoutingServiceTest {
 protected:
  void SetUp() override {
    TRoutingServiceTest::SetUp();
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
    FManager.RegisterServerMaintenanceTaskClass(MaintenanceTaskClass<TCountedTask>());
    FGlobal->WriteString("ServerMaintenance", "TCountedTask", "1");
    FGlobal->WriteString("ServerMaintenance_TCountedTask_Times", "5 pm", "1");
    FManager.SetTiming({[] { return Runs().Clock(); }, [](TDateTime) { return Runs().Delay(); }});
  }
  void TearDown() override {
    FManager.Stop();
    TRoutingServiceTest::TearDown();
  }
  TServerMaintenanceTaskManager FManager;
};

TEST_F(FailingMaintenance, TheTasksRunAgainAfterARunThatFailed) {
  FManager.Start();
  // Counted after a first run has made what a run makes once: the fewest of a few runs (a run
  // may grow what the next one reuses).
  ASSERT_TRUE(Runs().RunArmed(+[](std::uint64_t) { CountOnly(); }, 0));
  std::uint64_t allocations = UINT64_MAX;
  for (int run = 0; run < 4; ++run) {
    ASSERT_TRUE(Runs().RunArmed(+[](std::uint64_t) { CountOnly(); }, 0));
    allocations = std::min<std::uint64_t>(allocations, Runs().Allocations);
  }
  Sweep(
      "an hourly run of the maintenance tasks", allocations,
      [&](void (*arm)(std::uint64_t), std::uint64_t k) {
        EXPECT_TRUE(Runs().RunArmed(arm, k));
        const int before = gMaintenanceRuns;
        EXPECT_TRUE(WaitUntil([&] { return gMaintenanceRuns > before + 1; }));
        return std::string("the tasks ran again");
      },
      [] { return Runs().Failed.load(); });
}

}  // namespace
}  // namespace halyard
