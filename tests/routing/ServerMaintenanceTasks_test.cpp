// Maintenance tasks: switches and hours read from the global settings, defaults written once,
// failures logged and mailed, runs at once by name, the sorted names and the hourly thread.
#include "routing/ServerMaintenanceTasks.h"

#include <gtest/gtest.h>

#include <atomic>

#include "routing/RoutingTestFixture.h"
#include "core/Exception.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Tests of the maintenance task manager, using three small task classes that a fixture registers
// afresh for each test. The tests write switches, hours and task settings to the fake global
// store, then have the manager run tasks by hour, by friendly name or from its own thread. What
// ran is read back from two globals, since the manager works from registered classes and the tests
// hold no task object. Failures show in the recording mailer, the log and the returned error text.
std::atomic<int> gRuns{0};
std::string gLastSetting;

// Counts its runs and keeps the "Age" setting it saw, so a test can tell that the task's own
// settings section was loaded before Execute.
class TCountingTask : public TServerMaintenanceTask {
 public:
  static constexpr const char* kClassName = "TCountingTask";
  TCountingTask() : TServerMaintenanceTask(kClassName) {}
  void Execute() override {
    ++gRuns;
    gLastSetting = Strings().Values("Age");
  }
  static std::string GetFriendlyName() { return "Counting"; }
};

class TFailingTask : public TServerMaintenanceTask {
 public:
  static constexpr const char* kClassName = "TFailingTask";
  TFailingTask() : TServerMaintenanceTask(kClassName) {}
  void Execute() override { throw Exception("disk full"); }
  static std::string GetFriendlyName() { return "Always Failing"; }
  // Keeps the task out of FillFriendlyNames when schedulable names alone are asked for. It does
  // not stop ExecuteTasks: with a switch and an hour in the store the task still runs.
  static bool CanBeScheduled() { return false; }
};

// Supplies all three kinds of default: switch on, "Age=30", and hour 19, which Start stores under
// the key "7 pm".
class TDefaultsTask : public TServerMaintenanceTask {
 public:
  static constexpr const char* kClassName = "TDefaultsTask";
  TDefaultsTask() : TServerMaintenanceTask(kClassName) {}
  static std::string GetFriendlyName() { return "Bravo Defaults"; }
  static bool DefaultOn() { return true; }
  static bool InitializeDefaultSettings(TStringList& settings) {
    settings.Add("Age=30");
    return true;
  }
  static bool InitializeDefaultTimes(TServerMaintenanceTaskExecuteTimes& times) {
    times = ExecuteTimeBit(19);
    return true;
  }
};

class ServerMaintenanceTest : public TRoutingServiceTest {
 protected:
  void SetUp() override {
    TRoutingServiceTest::SetUp();
    // The globals outlive each fixture, so counts from an earlier test would otherwise leak into
    // this one.
    gRuns = 0;
    gLastSetting.clear();
    FManager.RegisterServerMaintenanceTaskClass(MaintenanceTaskClass<TCountingTask>());
    FManager.RegisterServerMaintenanceTaskClass(MaintenanceTaskClass<TFailingTask>());
    FManager.RegisterServerMaintenanceTaskClass(MaintenanceTaskClass<TDefaultsTask>());
  }
  void TearDown() override {
    // The thread has to end before the base class stops the framework, whose store, log and mailer
    // the tasks use.
    FManager.Stop();
    TRoutingServiceTest::TearDown();
  }
  TServerMaintenanceTaskManager FManager;
};

TEST(ServerMaintenanceNames, HoursAreNamedAsTheSettingsKeysSpellThem) {
  const struct {
    // Hours 0 and 12 are the edges: both are spelled 12, and from 13 on 12 is taken off, so 19
    // gives "7 pm".
    int Hour;
    const char* Name;
  } cases[] = {{0, "12 am"}, {1, "1 am"}, {11, "11 am"}, {12, "12 pm"}, {19, "7 pm"}, {23, "11 pm"}};
  for (const auto& c : cases) EXPECT_EQ(ExecuteTimeName(c.Hour), c.Name) << c.Hour;
}

TEST_F(ServerMaintenanceTest, OnlyTheSwitchValueOneAndTheValueOneOfAnHourRunATask) {
  const struct {
    const char* Switch;
    const char* HourKey;
    const char* HourValue;
    bool Runs;
  } cases[] = {
      {"1", "7 pm", "1", true},   {"1", "7 pm ", "1", true}, {"2", "7 pm", "1", false},
      {"0", "7 pm", "1", false},  {"1", "7 pm", "yes", false}, {"1", "8 pm", "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Switch) + "/" + c.HourKey + "=" + c.HourValue);
    // Without this, the "7 pm" entry left by the first row would make the second row pass even if
    // its key with the trailing blank were not recognised.
    FGlobal->EraseSection("ServerMaintenance_TCountingTask_Times");
    FGlobal->WriteString("ServerMaintenance", "TCountingTask", c.Switch);
    FGlobal->WriteString("ServerMaintenance_TCountingTask_Times", c.HourKey, c.HourValue);
    FGlobal->WriteString("ServerMaintenance_TCountingTask", "Age", "12");
    gRuns = 0;
    FManager.ExecuteTasks(19);
    EXPECT_EQ(gRuns.load(), c.Runs ? 1 : 0);
    if (c.Runs) {
      EXPECT_EQ(gLastSetting, "12");
    }
  }
}

TEST_F(ServerMaintenanceTest, StartWritesDefaultsOnceAndKeepsAUsersSwitchedOffTask) {
  // The first function is the clock, the second the wait until the next wake. An hour's wait far
  // outlasts the test.
  FManager.SetTiming({[] { return Now(); }, [](TDateTime) { return std::chrono::hours(1); }});
  FManager.Start();
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance", "TDefaultsTask", ""), "1");
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance_TDefaultsTask", "Age", ""), "30");
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance_TDefaultsTask_Times", "7 pm", ""), "1");
  // The fallback "none" comes back because a task without defaults gets no switch entry at all,
  // not even "0".
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance", "TCountingTask", "none"), "none");
  EXPECT_TRUE(FManager.ThreadActive());

  // A stored "0" is a choice, unlike a missing key, so the next Start must leave it and the
  // changed age alone.
  FGlobal->WriteString("ServerMaintenance", "TDefaultsTask", "0");
  FGlobal->WriteString("ServerMaintenance_TDefaultsTask", "Age", "5");
  FManager.Start();  // a second start only writes the defaults again
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance", "TDefaultsTask", ""), "0");
  EXPECT_EQ(FGlobal->ReadString("ServerMaintenance_TDefaultsTask", "Age", ""), "5");
  FManager.Stop();
  EXPECT_FALSE(FManager.ThreadActive());
}

// The failing class is registered first and both are due at 3 am, so a count of one shows that its
// exception did not end the pass.
TEST_F(ServerMaintenanceTest, AFailingTaskIsLoggedAndMailedAndTheNextTaskRuns) {
  for (const char* name : {"TFailingTask", "TCountingTask"}) {
    FGlobal->WriteString("ServerMaintenance", name, "1");
    FGlobal->WriteString(std::string("ServerMaintenance_") + name + "_Times", "3 am", "1");
  }
  FManager.ExecuteTasks(3);
  EXPECT_EQ(gRuns.load(), 1);
  ASSERT_EQ(FMailer->Sent.size(), 1u);
  EXPECT_EQ(FMailer->Sent[0],
            "Server Maintenance task failed: \r\nTFailingTask:Always Failing\r\nException\r\n"
            "disk full|||none|text|");
  EXPECT_FALSE(FLog->CallsWith(llError, "TServerMaintenanceTaskManager.ExecuteTasks").empty());
}

TEST_F(ServerMaintenanceTest, ExecuteTaskNowRunsASwitchedOffTaskAndReportsFailures) {
  // Starts non-empty to show that a successful run clears the text.
  std::string error = "stale";
  EXPECT_TRUE(FManager.ExecuteTaskNow("Counting", error));
  EXPECT_EQ(gRuns.load(), 1);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(FManager.ExecuteTaskNow("Always Failing", error));
  EXPECT_EQ(error, "Exception:disk full");
  EXPECT_EQ(FMailer->Sent.size(), 1u);
  // An unknown name also returns false, but with an empty error, which tells it apart from a task
  // that ran and failed.
  EXPECT_FALSE(FManager.ExecuteTaskNow("counting", error));  // names compare exactly
  EXPECT_EQ(error, "");
}

TEST_F(ServerMaintenanceTest, RegistryKeepsOneItemPerClassAndListsNamesSorted) {
  FManager.RegisterServerMaintenanceTaskClass(MaintenanceTaskClass<TCountingTask>());
  EXPECT_EQ(FManager.Items().size(), 3u);
  TStringList names;
  FManager.FillFriendlyNames(names, false);
  EXPECT_EQ(names.CommaText(), "\"Always Failing\",\"Bravo Defaults\",Counting");
  // The same list is passed again: two names, not five, show that it is emptied before filling.
  FManager.FillFriendlyNames(names, true);
  EXPECT_EQ(names.CommaText(), "\"Bravo Defaults\",Counting");
  EXPECT_EQ(FManager.FindClassName("Counting"), "TCountingTask");
  EXPECT_EQ(FManager.FindFriendlyName("TFailingTask"), "Always Failing");
  EXPECT_EQ(FManager.FindClass("TNoSuchTask"), nullptr);
}

TEST_F(ServerMaintenanceTest, TheThreadRunsTheTasksOfTheHourItWakesIn) {
  FGlobal->WriteString("ServerMaintenance", "TCountingTask", "1");
  FGlobal->WriteString("ServerMaintenance_TCountingTask_Times", "5 pm", "1");
  // 17:04 falls in hour 17, "5 pm"; the minutes play no part. The clock stands still while the
  // wait is 5 ms, so every wake finds the task due and the count soon reaches two.
  const TDateTime fivePm = EncodeDateTime(2024, 3, 1, 17, 4, 0, 0);
  FManager.SetTiming({[fivePm] { return fivePm; },
                      [](TDateTime) { return std::chrono::milliseconds(5); }});
  FManager.Start();
  EXPECT_TRUE(WaitUntil([] { return gRuns.load() >= 2; }));
  FManager.Stop();
}

}  // namespace
}  // namespace halyard
