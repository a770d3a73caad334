// The data-repository update item: which update it asks the installed repository for, what the
// thread manager is told at the start and the end, and how a failing update is reported.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebException.h"
#include "core/ebFrame.h"
#include "core/ebPxaThread.h"
#include "core/ebThreadManagerIntf.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "hl7client/datasets/UDataRepositoryUpdateThread.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Keeps the registrations and unregistrations it is told of.
class TRepositoryUpdateThreadManager : public TebInterfacedObject,
                                       public virtual IThreadManager {
 public:
  std::vector<std::string> Registered;
  std::vector<std::string> Unregistered;
  std::vector<bool> Outcomes;
  // Filled at both registration and unregistration, so one complete run leaves two entries.
  // RunItem destroys its thread object before it returns, so afterwards these pointers may be
  // compared but not followed.
  std::vector<TThread*> Threads;

  // The manager calls that the update item's tests do not check get fixed answers or empty bodies.
  int GetThreadCount() override { return 0; }
  void TerminateAll() override {}
  bool CanShutDown() override { return true; }
  void RegisterThread(TThread* thread, const std::string& task) override {
    Threads.push_back(thread);
    Registered.push_back(task);
  }
  // Outcome and text are added together, so the same index in Outcomes and Unregistered describes
  // one run.
  void UnRegisterThread(TThread* thread, bool success, const std::string& info) override {
    Threads.push_back(thread);
    Outcomes.push_back(success);
    Unregistered.push_back(info);
  }
  void UpdateThreadStatus(TThread*, const std::string&, TThreadStatus) override {}
  std::string CurrentThreadStatus() override { return {}; }
  void AddThreadStatus(THL7Translator&) override {}
  bool ShutdownAllThreadsAndRestart() override { return true; }
  void Restart() override {}
};

// Records which update it was asked for; raises when told to.
class TRecordingUpdater : public TebInterfacedObject, public virtual IDataRepositoryUpdater {
 public:
  std::vector<std::string> Calls;
  bool Raise = false;
  void UpdateDataRepository() override { Run("all"); }
  void UpdateSubscribedDataRepository() override { Run("subscribed"); }

 private:
  // The call is recorded before the exception is raised, so a failing update still shows which of
  // the two updates was asked for.
  void Run(const std::string& which) {
    Calls.push_back(which);
    // The quoted table name lets the test see that the message reaches the report unchanged,
    // behind the exception's class name.
    if (Raise) throw EQDException("table \"Codes\" is locked");
  }
};

class UpdateDataRepositoryThreadTest : public ::testing::Test {
 protected:
  // The fakes are created first and handed over in one set of services, because the framework
  // starts with them. The fixture keeps its own references to read what they recorded.
  void SetUp() override {
    FLog = MakeRef<TLinesLog>();
    FThreads = MakeRef<TRepositoryUpdateThreadManager>();
    FStatus = MakeRef<TStatusTexts>();
    TTestServices services;
    services.Log = FLog;
    services.ThreadManager = FThreads;
    services.StatusManager = FStatus;
    StartTestFramework(services);
  }
  // The updater is installed outside the fixture, so it is taken out here; otherwise it would
  // still be in place for a later test that expects no repository.
  void TearDown() override {
    SetDataRepositoryUpdater(nullptr);
    StopTestFramework();
  }

  // Runs one item on a thread object of its own, as a pool worker would.
  void RunItem(bool onlySubscribed) {
    auto item = MakeRef<TUpdateDataRepositoryThread>(onlySubscribed);
    std::unique_ptr<TPxaThread> thread(TPxaThread::CreateThread(item, true));
    // Called directly on the test's own thread, so the update and both reports are finished when
    // RunItem returns and the checks need no waiting.
    item->ExecuteInThread(*thread);
  }

  TRef<TLinesLog> FLog;
  TRef<TRepositoryUpdateThreadManager> FThreads;
  TRef<TStatusTexts> FStatus;
};

TEST_F(UpdateDataRepositoryThreadTest, RunsTheUpdateAskedForAndReportsItsOutcome) {
  // One row gives the item's flag and the updater's behaviour, then the call, outcome and text
  // that must follow from them.
  struct Case {
    bool onlySubscribed;
    bool raise;
    const char* expectedCall;
    bool expectedSuccess;
    const char* expectedInfo;
  };
  const Case cases[] = {
      {true, false, "subscribed", true, "Update Data Repository Completed"},
      {false, false, "all", true, "Update Data Repository Completed"},
      {true, true, "subscribed", false,
       "Update Data Repository error: EQDException: table \"Codes\" is locked"},
  };
  for (const Case& c : cases) {
    // The string conversion is needed because two C strings cannot be added; the third row is
    // traced as "subscribed raising".
    SCOPED_TRACE(c.expectedCall + std::string(c.raise ? " raising" : ""));
    // A new updater per row starts with no calls, so the check below also proves that the update
    // was asked for exactly once.
    auto updater = MakeRef<TRecordingUpdater>();
    updater->Raise = c.raise;
    SetDataRepositoryUpdater(updater);
    // The manager is shared by all rows and has to be emptied between them. The status texts and
    // the log are left to build up, so the checks after the loop cover the two successful rows as
    // well as the failure.
    FThreads->Registered.clear();
    FThreads->Unregistered.clear();
    FThreads->Outcomes.clear();
    FThreads->Threads.clear();
    RunItem(c.onlySubscribed);
    EXPECT_EQ(updater->Calls, std::vector<std::string>{c.expectedCall});
    EXPECT_EQ(FThreads->Registered, std::vector<std::string>{"Update Data Repository"});
    EXPECT_EQ(FThreads->Unregistered, std::vector<std::string>{c.expectedInfo});
    EXPECT_EQ(FThreads->Outcomes, std::vector<bool>{c.expectedSuccess});
    // Stops the test here on any other count, since the next line reads both entries.
    ASSERT_EQ(FThreads->Threads.size(), 2u);
    // The start and the end must be reported for the same thread object.
    EXPECT_EQ(FThreads->Threads[0], FThreads->Threads[1]);
  }
  // Only the failure reaches the status bar (panel 0) and the log, at its location.
  EXPECT_EQ(FStatus->Texts(),
            std::vector<std::string>{
                "0: Update Data Repository error: EQDException: table \"Codes\" is locked"});
  // Three runs leave one line with this location, so the successful ones logged nothing under it.
  EXPECT_EQ(FLog->LinesWith("TUpdateDataRepositoryThread.ExecuteInThread").size(), 1u);
}

// No updater is installed here. The item treats that as nothing to do, not as a failure, and
// reports the same text and outcome as a successful update.
TEST_F(UpdateDataRepositoryThreadTest, WithoutARepositoryTheRunCompletes) {
  RunItem(true);
  EXPECT_EQ(FThreads->Unregistered, std::vector<std::string>{"Update Data Repository Completed"});
  EXPECT_EQ(FThreads->Outcomes, std::vector<bool>{true});
}

}  // namespace
}  // namespace halyard
