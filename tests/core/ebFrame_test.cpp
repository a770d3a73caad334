// Start-up and shut-down procedures, the default framework and framework threads.
#include "core/ebFrame.h"

#include <gtest/gtest.h>

#include "core/ebThreadManagerIntf.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Shared by the registered procedures of several tests, and entries stay after a test ends, so a
// test that reads it clears it first.
std::vector<std::string> gCalls;

// Works only on the framework set up by UseTestFramework with a TLinesLog inside; for another kind
// of log the reference cast throws std::bad_cast. The result refers into the framework and must
// not be used after it is gone.
TLinesLog& LogOf(const TRef<IFramework>& framework) {
  return dynamic_cast<TLinesLog&>(*dynamic_cast<TTestFramework*>(framework.get())->FLog);
}

void Register(int priority, const std::string& unit) {
  // The lambdas copy the unit name because they run long after this call has returned.
  FrameworkReg().RegisterStartupShutDownProcedure(
      priority, unit, [unit] { gCalls.push_back("start " + unit); },
      [unit] { gCalls.push_back("stop " + unit); });
}

// The priority is padded to five digits, so 20 becomes "00020". A sixth digit is not cut off,
// which is why 100000 gives "100000-Big".
TEST(FrameworkProcedures, KeysPadPrioritiesAndCompareAsText) {
  struct Case {
    int priority;
    const char* unit;
    const char* key;
  } cases[] = {
      {20, "PKIIntf", "00020-PKIIntf"},
      {0, "ebCodeSiteInit", "00000-ebCodeSiteInit"},
      {2530, "HL7MessageSourceExceptions", "02530-HL7MessageSourceExceptions"},
      {100000, "Big", "100000-Big"},
  };
  for (const Case& c : cases) EXPECT_EQ(StartShutKey({c.priority, c.unit, {}, {}}), c.key);
}

TEST(FrameworkProcedures, StartInKeyOrderAndStopInReverse) {
  gCalls.clear();
  UseTestFramework();
  Register(20, "B");
  Register(5, "A");
  Register(100, "C");
  Register(5, "Z");
  Register(2530, "Late");
  Register(580, "Mid");
  Register(100000, "Huge");
  Register(20000, "Large");
  StartFramework();
  StopFramework();
  // Keys are compared as text, whatever the order of registration. "00005-A" comes before
  // "00005-Z", and "100000-Huge" comes before "20000-Large" because '1' sorts before '2', although
  // its priority is the higher number.
  std::vector<std::string> expected = {"start A",    "start Z",    "start B",    "start C",
                                       "start Mid",  "start Late", "start Huge", "start Large",
                                       "stop Large", "stop Huge",  "stop Late",  "stop Mid",
                                       "stop C",     "stop B",     "stop Z",     "stop A"};
  EXPECT_EQ(gCalls, expected);
  FinalizeFramework();
}

TEST(FrameworkProcedures, FailingStartupIsLoggedWithItsLabelAndTheNextRuns) {
  gCalls.clear();
  UseTestFramework();
  FrameworkReg().RegisterStartupShutDownProcedure(
      5, "A", [] { throw EQDException("disk full"); }, nullptr);
  FrameworkReg().RegisterStartupShutDownProcedure(
      6, "B", [] { gCalls.push_back("start B"); }, [] { throw EQDException("cannot stop"); });
  Register(7, "C");
  StartFramework();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"start B", "start C"}));
  // Read before StopFramework, so the failure B raises on stopping cannot add to the count. The
  // label shows the plain priority, "5-A", not the padded key.
  const auto lines = LogOf(Framework()).Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Exception EQDException at Error in Startup of \"5-A\": disk full");
  StopFramework();
  // Stopping runs in reverse: C is recorded first, then B raises and A has nothing to run. "stop
  // C" therefore stays last, and the exception does not leave StopFramework.
  EXPECT_EQ(gCalls.back(), "stop C") << "a failing shut-down procedure is skipped";
  FinalizeFramework();
}

TEST(FrameworkLifecycle, FrameworkOnlyBetweenStartAndStop) {
  UseTestFramework();
  try {
    Framework();
    FAIL();
  } catch (const EFrameworkShutdown& e) {
    EXPECT_STREQ(e.what(), "Framework is shutdown");
  }
  EXPECT_TRUE(IsFrameworkStopped());
  StartFramework();
  EXPECT_FALSE(IsFrameworkStopped());
  EXPECT_EQ(Framework(), Framework());
  // An unknown name gives a null reference; only the default framework raises when it is not
  // running.
  EXPECT_FALSE(Framework("other"));
  try {
    StartFramework();
    FAIL();
  } catch (const EFrameworkAlreadyRunning& e) {
    EXPECT_STREQ(e.what(), "Application default framework already running");
  }
  // Registration is closed while the framework runs. The null procedures are not what is refused:
  // "A" in the test above registers with a null one.
  EXPECT_THROW(FrameworkReg().RegisterStartupShutDownProcedure(1, "Late", nullptr, nullptr),
               EFrameworkAlreadyRunning);
  StopFramework();
  EXPECT_THROW(Framework(), EFrameworkShutdown);
  FinalizeFramework();
}

// A thread manager that records what threads tell it.
class TRecordingThreadManager : public TebInterfacedObject, public virtual IThreadManager {
 public:
  // Has no lock: the test runs one worker at a time and reads the list after the last WaitFor.
  std::vector<std::string> Events;
  int GetThreadCount() override { return 0; }
  void TerminateAll() override {}
  bool CanShutDown() override { return true; }
  void RegisterThread(TThread*, const std::string& task) override {
    Events.push_back("register " + task);
  }
  void UnRegisterThread(TThread*, bool success, const std::string& info) override {
    Events.push_back(std::string(success ? "success " : "failure ") + info);
  }
  void UpdateThreadStatus(TThread*, const std::string& info, TThreadStatus) override {
    Events.push_back("status " + info);
  }
  std::string CurrentThreadStatus() override { return ""; }
  void AddThreadStatus(THL7Translator&) override {}
  bool ShutdownAllThreadsAndRestart() override { return true; }
  void Restart() override {}
};

class TWorker : public TebThread {
 public:
  // The base is built before FWork, so the thread must not run until Start(); this also leaves
  // time to call SetTask first.
  explicit TWorker(std::function<void(TWorker&)> work) : TebThread(true), FWork(std::move(work)) {}
  // Waits here and not in a base destructor, because by then FWork and this class's DoIt would
  // already be gone under a running thread.
  ~TWorker() override { TerminateAndWait(); }

 protected:
  void DoIt() override { FWork(*this); }

 private:
  std::function<void(TWorker&)> FWork;
};

TEST(FrameworkThread, ReportsOutcomeToTheThreadManager) {
  UseTestFramework();
  StartFramework();
  // This raw pointer holds no reference of its own, so Events is read before StopFramework, while
  // the framework still has the manager.
  auto* manager = new TRecordingThreadManager;
  dynamic_cast<TTestFramework*>(Framework().get())->FThreadManager = manager;

  // No task is set, so the manager is told the default, "Unspecified Background Process".
  TWorker ok([](TWorker& self) { self.SendStatusMessage("half way"); });
  ok.Start();
  ok.WaitFor();
  EXPECT_TRUE(ok.Success());

  TWorker failing([](TWorker&) { throw EQDException("line one\nline two"); });
  failing.SetTask("Upload");
  failing.Start();
  failing.WaitFor();
  EXPECT_FALSE(failing.Success());
  // The exception ends in the thread and not in the test; its line break becomes a comma, so the
  // reason fits on one line.
  EXPECT_EQ(failing.ErrorMessage(), "line one,line two");

  // A failure the work handles itself (it says so and returns) ends the thread as failed, with
  // its reason, not as done.
  TWorker handled([](TWorker& self) { self.SetFailed("Error: Store offline"); });
  handled.SetTask("Check");
  handled.Start();
  handled.WaitFor();
  EXPECT_FALSE(handled.Success());
  EXPECT_EQ(handled.ErrorMessage(), "Error: Store offline");

  // The exact list also proves that each worker registers once and reports one outcome, with a
  // failure reported by its reason alone.
  EXPECT_EQ(manager->Events,
            (std::vector<std::string>{"register Unspecified Background Process", "status half way",
                                      "success Task successful", "register Upload",
                                      "failure line one,line two", "register Check",
                                      "failure Error: Store offline"}));
  StopFramework();
  FinalizeFramework();
}

}  // namespace
}  // namespace halyard
