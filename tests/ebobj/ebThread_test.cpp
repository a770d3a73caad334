// The thread manager: registration, the finished list, the thread report and the shut-down
// decision with its waits.
#include "ebobj/RegisterEbobj.h"
#include "ebobj/ebThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "ebobj/ebClientFramework.h"
#include "ebobj/ebTransportServices.h"
#include "logging/ebStatusManager.h"
#include "store/RegisterStore.h"
#include "store/ebIniStore.h"
#include "support/FakeHL7Connection.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A framework thread that is never started: a record holder for the registry tests.
class TIdleThread : public TebThread {
 public:
  TIdleThread() : TebThread(true) {}
  int Forced = 0;
  // Only counts the request and does not call Terminate, so a test can tell that the manager used
  // this override and did not set the flag itself.
  void ForcedShutdown() override { ++Forced; }

 protected:
  void DoIt() override {}
};

// A plain thread, not a framework thread, also never started.
class TPlainThread : public TThread {
 public:
  TPlainThread() : TThread(true) {}

 protected:
  void Execute() override {}
};

// The table-response builder and message adapter of the HL7 libraries, reduced to lines of text:
// "RDF|<cols>|<name>^<type>^<width>~..." and "RDT|<field>|<field>...".
class TSegmentLog {
 public:
  std::vector<std::string> Lines;
};

// Claims its line in the log when constructed and rewrites that line after each setter, so the
// segment keeps its place whatever is added later. It holds an index because a pointer into the
// vector would break when the vector grows. The log must outlive it.
class TTestRDF : public TebInterfacedObject, public virtual IThreadReportRDF {
 public:
  explicit TTestRDF(TSegmentLog& log) : FLog(log), FIndex(log.Lines.size()) {
    FLog.Lines.push_back("RDF");
  }
  void SetNumber_Cols_Per_Row(const std::string& value) override {
    FCount = value;
    Update();
  }
  // Columns count from 0 and may come in any order: the list grows as needed, gaps stay empty and
  // a repeated index replaces the earlier text.
  void SetColumn_Desc(int index, const std::string& name, const std::string& dataType,
                      const std::string& width) override {
    if (FColumns.size() <= static_cast<std::size_t>(index)) FColumns.resize(index + 1);
    FColumns[index] = name + "^" + dataType + "^" + width;
    Update();
  }

 private:
  // Rebuilds the whole line; a count of 2 with two columns gives "RDF|2|A^ST^10~B^NM^12".
  void Update() {
    std::string line = "RDF|" + FCount + "|";
    for (std::size_t i = 0; i < FColumns.size(); ++i) line += (i ? "~" : "") + FColumns[i];
    FLog.Lines[FIndex] = line;
  }
  TSegmentLog& FLog;
  std::size_t FIndex;
  std::string FCount;
  std::vector<std::string> FColumns;
};

class TTestRDT : public TebInterfacedObject, public virtual IThreadReportRDT {
 public:
  explicit TTestRDT(TSegmentLog& log) : FLog(log), FIndex(log.Lines.size()) {
    FLog.Lines.push_back("RDT");
  }
  // Fields count from 0 and skipped ones stay empty: setting only index 2 to x gives "RDT|||x".
  // The line is rebuilt at each call, so the setters need no closing step.
  void SetField_Value(int index, const std::string& value) override {
    if (FFields.size() <= static_cast<std::size_t>(index)) FFields.resize(index + 1);
    FFields[index] = value;
    std::string line = "RDT";
    for (const std::string& field : FFields) line += "|" + field;
    FLog.Lines[FIndex] = line;
  }

 private:
  TSegmentLog& FLog;
  std::size_t FIndex;
  std::vector<std::string> FFields;
};

// Owns the log that its RDF and RDT objects write to by reference, so the builder must stay alive
// while they are in use. Segments appear in the order in which they were added.
class TTestBuilder : public TebInterfacedObject, public virtual IThreadReportBuilder {
 public:
  // Must be called before the query setters: it adds the QAK line and remembers its position. The
  // line is placed ahead of RDF at once and filled in later, whichever of tag and status arrives
  // first.
  TRef<IThreadReportRDF> AddMessage(const std::string& code) override {
    FLog.Lines.push_back("MSA|" + code);
    FLog.Lines.push_back("QAK");
    FQak = FLog.Lines.size() - 1;
    return MakeRef<TTestRDF>(FLog);
  }
  void SetQuery_Tag(const std::string& value) override {
    FTag = value;
    UpdateQak();
  }
  void SetQuery_Response_Status(const std::string& value) override {
    FStatus = value;
    UpdateQak();
  }
  TRef<IThreadReportRDT> AddRDT() override { return MakeRef<TTestRDT>(FLog); }
  // Ends every segment, the last one included, with a carriage return, which SplitSegments depends
  // on.
  std::string Result() override {
    std::string text;
    for (const std::string& line : FLog.Lines) text += line + "\r";
    return text;
  }

 private:
  void UpdateQak() { FLog.Lines[FQak] = "QAK|" + FTag + "|" + FStatus; }
  TSegmentLog FLog;
  std::size_t FQak = 0;
  std::string FTag;
  std::string FStatus;
};

// Writes into a log owned by the test, so the table is appended to whatever the message already
// holds.
class TTestSegments : public TebInterfacedObject, public virtual IThreadReportSegments {
 public:
  explicit TTestSegments(TSegmentLog& log) : FLog(log) {}
  TRef<IThreadReportRDF> AddRDF() override { return MakeRef<TTestRDF>(FLog); }
  TRef<IThreadReportRDT> AddRDT() override { return MakeRef<TTestRDT>(FLog); }

 private:
  TSegmentLog& FLog;
};

// A piece counts only if a carriage return follows it: "A\rB\r" gives A and B, while "A\rB" gives
// A alone.
std::vector<std::string> SplitSegments(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\r', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The message the adapter doubles are given; they never look at it, and the HL7 libraries that
// define it are not linked here.
THL7Translator& AnyTranslator() {
  alignas(std::max_align_t) static char storage[64];
  return *reinterpret_cast<THL7Translator*>(storage);
}

// The order of the columns is the order of the fields in the RDT lines. Info is declared without a
// type, which leaves the two carets side by side.
const char* kColumnsSegment =
    "RDF|7|ThreadID^ST^10~Status^NM^12~Task^ST^40~Info^^40~Start Execution^TS^20~"
    "End Execution^TS^20~Execution Time^NM^6";

// A manager on a clock the test moves.
class ThreadRegistryTest : public ::testing::Test {
 protected:
  ThreadRegistryTest() : FManager(MakeRef<TThreadmanager>()) {
    // The manager asks this lambda for the time, so assigning FNow moves its clock and the
    // expected seconds are exact.
    FManager->SetClock([this] { return FNow; });
  }
  // The HL7 hooks outlive the manager, so they are cleared here; the test that expects reports to
  // fail without them depends on it.
  void TearDown() override { SetThreadReportHL7Support(nullptr, nullptr); }

  TDateTime FNow = EncodeDateTime(2024, 1, 2, 3, 4, 5, 0);
  TRef<TThreadmanager> FManager;
};

TEST_F(ThreadRegistryTest, RecordsFollowRegistrationUpdatesAndUnregistration) {
  TIdleThread fetch, send, stranger;
  FManager->RegisterThread(&fetch, "Fetch");
  FManager->RegisterThread(&send, "Send");
  ASSERT_EQ(FManager->GetThreadCount(), 2);
  // The manager hands out the record itself, so this one reference shows later updates and is the
  // same object that ends up in OldTasks.
  TRef<IThreadInfo> record = FManager->Threads()[0];
  EXPECT_EQ(record->GetThread(), &fetch);
  EXPECT_EQ(record->GetTask(), "Fetch");
  EXPECT_EQ(record->GetStatus(), TThreadStatus::tsActive);
  EXPECT_EQ(record->GetStartTime(), FNow);
  EXPECT_EQ(record->GetThreadID(), std::to_string(fetch.ThreadID()));

  FNow = IncSecond(FNow, 30);
  FManager->UpdateThreadStatus(&fetch, "Half way", TThreadStatus::tsWaiting);
  EXPECT_EQ(record->GetInfo(), "Half way");
  EXPECT_EQ(record->GetStatus(), TThreadStatus::tsWaiting);
  // A finish time of 0 marks a thread that has not finished.
  EXPECT_EQ(record->GetFinishTime(), 0.0);
  EXPECT_EQ(record->ExecutionTime(), 30) << "a waiting thread counts to the present";
  FManager->UpdateThreadStatus(&fetch, "Done early", TThreadStatus::tsSuccess);
  EXPECT_EQ(record->GetFinishTime(), FNow) << "a finished status stamps the finish time";
  EXPECT_EQ(FManager->GetThreadCount(), 2) << "an update never unregisters";

  FNow = IncSecond(FNow, 12);
  // Unregistering has the last word: it replaces the earlier success with a failure and stamps the
  // finish time again, so the run counts 30 + 12 = 42 seconds instead of 30.
  FManager->UnRegisterThread(&fetch, false, "Server gone");
  // A thread that was never registered is ignored by both calls and leaves no entry among the
  // running or the finished ones.
  FManager->UpdateThreadStatus(&stranger, "ignored", TThreadStatus::tsFailure);
  FManager->UnRegisterThread(&stranger, true, "ignored");
  EXPECT_EQ(FManager->GetThreadCount(), 1);
  ASSERT_EQ(FManager->OldTasks().size(), 1u);
  EXPECT_EQ(FManager->OldTasks()[0], record);
  EXPECT_EQ(record->GetStatus(), TThreadStatus::tsFailure);
  EXPECT_EQ(record->GetInfo(), "Server gone");
  EXPECT_EQ(record->GetFinishTime(), FNow);
  EXPECT_EQ(record->ExecutionTime(), 42);
  FManager->UnRegisterThread(&send, true, "Sent");
  EXPECT_EQ(FManager->OldTasks()[1]->GetStatus(), TThreadStatus::tsSuccess);
}

TEST_F(ThreadRegistryTest, TheTwentyFirstFinishedThreadPushesOutTheOldest) {
  // Keeps the finished threads alive, so a new one cannot get the address of an earlier one and be
  // taken for it.
  std::vector<std::unique_ptr<TIdleThread>> threads;
  for (int i = 1; i <= 21; ++i) {
    threads.push_back(std::make_unique<TIdleThread>());
    FManager->RegisterThread(threads.back().get(), "Task " + std::to_string(i));
    FManager->UnRegisterThread(threads.back().get(), true, "ok");
  }
  std::vector<TRef<IThreadInfo>> old = FManager->OldTasks();
  ASSERT_EQ(old.size(), 20u);
  EXPECT_EQ(old.front()->GetTask(), "Task 2");
  EXPECT_EQ(old.back()->GetTask(), "Task 21");
}

TEST_F(ThreadRegistryTest, RegistryAssertsThatAThreadIsGiven) {
  // The fixed clock is enough here, since the assertion comes before any time matters.
  auto info = MakeRef<TThreadInfo>([] { return 0.0; });
  try {
    info->SetThread(nullptr);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // The assertion text carries the source path of the check that failed.
    EXPECT_NE(e.Message().find("lib/ebobj/ebThread"), std::string::npos) << e.Message();
  }
}

// The manager treats the two kinds differently: a TebThread receives ForcedShutdown, a plain
// TThread is flagged through Terminate.
TEST_F(ThreadRegistryTest, TerminateAllAsksFrameworkThreadsToShutDownAndFlagsOthers) {
  TIdleThread framework;
  TPlainThread plain;
  FManager->RegisterThread(&framework, "Framework");
  FManager->RegisterThread(&plain, "Plain");
  FManager->TerminateAll();
  EXPECT_EQ(framework.Forced, 1);
  EXPECT_FALSE(framework.Terminated()) << "the override decides how to stop";
  EXPECT_TRUE(plain.Terminated());
  EXPECT_EQ(FManager->GetThreadCount(), 2) << "TerminateAll does not wait or unregister";
}

// Three threads start at 03:04:05 and the fourth at 03:04:10, when "Done one" finishes after 5
// seconds. The clock then moves 37 seconds to 03:04:47, which gives 42 seconds for "Done two" and
// "Fetch results" and 37 for "Send batch".
TEST_F(ThreadRegistryTest, TheReportListsRunningThreadsNewestFirstThenFinishedOnesNewestFirst) {
  SetThreadReportHL7Support([] { return MakeRef<TTestBuilder>(); }, nullptr);
  TIdleThread first, second, done1, done2;
  FManager->RegisterThread(&done1, "Done one");
  FManager->RegisterThread(&done2, "Done two");
  FManager->RegisterThread(&first, "Fetch results");
  FNow = IncSecond(FNow, 5);
  FManager->RegisterThread(&second, "Send batch");
  FManager->UnRegisterThread(&done1, true, "Task successful");
  FNow = IncSecond(FNow, 37);
  FManager->UnRegisterThread(&done2, false, "Unspecified Thread Error");
  FManager->UpdateThreadStatus(&first, "Waiting for server", TThreadStatus::tsWaiting);

  std::string id1 = std::to_string(first.ThreadID()), id2 = std::to_string(second.ThreadID());
  std::string idDone1 = std::to_string(done1.ThreadID()),
              idDone2 = std::to_string(done2.ThreadID());
  // The second field is the status as a number: 0 active, 1 waiting, 2 success, 3 failure. A
  // running thread has finish time 0, which prints as 18991230000000 because a TDateTime counts
  // its days from that date.
  std::vector<std::string> expected = {
      "MSA|AA",
      "QAK|Thread Status|OK",
      kColumnsSegment,
      "RDT|" + id2 + "|0|Send batch||20240102030410|18991230000000|37",
      "RDT|" + id1 + "|1|Fetch results|Waiting for server|20240102030405|18991230000000|42",
      "RDT|" + idDone2 + "|3|Done two|Unspecified Thread Error|20240102030405|20240102030447|42",
      "RDT|" + idDone1 + "|2|Done one|Task successful|20240102030405|20240102030410|5",
  };
  EXPECT_EQ(SplitSegments(FManager->CurrentThreadStatus()), expected);
}

TEST_F(ThreadRegistryTest, AddThreadStatusAppendsTheSameTableToAMessage) {
  TSegmentLog message;
  // The builder hook stays null, as this report needs only the adapter; the table goes into the
  // message without MSA or QAK lines.
  SetThreadReportHL7Support(
      nullptr, [&message](THL7Translator&) { return MakeRef<TTestSegments>(message); });
  TIdleThread thread;
  FManager->RegisterThread(&thread, "Fetch");
  FNow = IncSecond(FNow, 3);
  FManager->AddThreadStatus(AnyTranslator());
  EXPECT_EQ(message.Lines, (std::vector<std::string>{
                               kColumnsSegment, "RDT|" + std::to_string(thread.ThreadID()) +
                                                    "|0|Fetch||20240102030405|18991230000000|3"}));
}

// Both hooks are null here. The two reports fail in different ways, so a caller has to expect an
// EQDException from one and an assertion from the other.
TEST_F(ThreadRegistryTest, WithoutTheHL7LibrariesTheReportsFail) {
  EXPECT_THROW(FManager->CurrentThreadStatus(), EQDException);
  EXPECT_THROW(FManager->AddThreadStatus(AnyTranslator()), EAssertionFailed);
}

TEST_F(ThreadRegistryTest, WithNoThreadRegisteredShutDownIsAllowedAtOnceWithoutAWindow) {
  int windows = 0;
  // Returns no window at all; the factory exists here only to count calls.
  SetCloseThreadsWindowFactory([&] {
    ++windows;
    return std::unique_ptr<ICloseThreadsWindow>();
  });
  // CanShutDown is more than a question: once it has answered true, the manager is in its
  // shutting-down state, and Restart is needed to leave it.
  EXPECT_TRUE(FManager->CanShutDown());
  EXPECT_EQ(windows, 0);
  EXPECT_TRUE(FManager->ShuttingDown());
  SetCloseThreadsWindowFactory(nullptr);
}

TEST_F(ThreadRegistryTest, AfterAShutDownDecisionRegistrationAbortsSilentlyUntilRestart) {
  ASSERT_TRUE(FManager->CanShutDown());
  TIdleThread late;
  // The refused thread must appear neither among the running threads nor among the finished ones,
  // as the next two checks show.
  EXPECT_THROW(FManager->RegisterThread(&late, "Late"), EAbort);
  EXPECT_EQ(FManager->GetThreadCount(), 0);
  EXPECT_TRUE(FManager->OldTasks().empty());
  FManager->Restart();
  FManager->RegisterThread(&late, "Late");
  EXPECT_EQ(FManager->GetThreadCount(), 1);
  // Leaves the list empty, so the shutdown below has nothing to wait for.
  FManager->UnRegisterThread(&late, true, "");
  EXPECT_TRUE(FManager->ShutdownAllThreadsAndRestart());
  EXPECT_FALSE(FManager->ShuttingDown()) << "ShutdownAllThreadsAndRestart restarts";
}

// ---------------------------------------------------------------------------------------------
// Real framework threads and the shut-down waits

// A framework thread that runs until released; it either stops when asked to or ignores it.
class TWorker : public TebThread {
 public:
  // Created suspended, so it registers with the manager only after Start; the task name set here
  // is the one its record shows.
  explicit TWorker(bool stopsWhenAsked) : TebThread(true), FStopsWhenAsked(stopsWhenAsked) {
    SetTask("Worker");
  }
  // Releases first, so the wait is not held up by DoIt, and waits here because the thread still
  // uses FRelease and the overrides of this class, which are gone once this destructor is done.
  ~TWorker() override {
    Release();
    TerminateAndWait();
  }
  void Release() { FRelease.Signal(); }
  void ForcedShutdown() override {
    ++Forced;
    if (FStopsWhenAsked) Release();
  }
  std::atomic<int> Forced{0};

 protected:
  // The limit of ten seconds lets the thread end even if a test never releases it, yet is far
  // longer than the waits set for the manager.
  void DoIt() override { WaitForSingleObject(FRelease.Handle(), 10000); }

 private:
  bool FStopsWhenAsked;
  TPxaEvent FRelease{true, false};
};

// The close-threads window reduced to its waits: it records each and runs a hook before waiting.
class TWaitRecorder : public ICloseThreadsWindow {
 public:
  TWaitRecorder(std::vector<std::uint32_t>& waits, std::function<void()> hook)
      : FWaits(waits), FHook(std::move(hook)) {}
  // The wait is recorded before the hook runs, so inside the hook FWaits.size() is the number of
  // the current wait. A hook that releases a worker does so before the wait begins. The result is
  // true only if the event was signalled in time.
  bool WaitFor(const THandle& event, std::uint32_t milliseconds) override {
    FWaits.push_back(milliseconds);
    if (FHook) FHook();
    return WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0;
  }

 private:
  std::vector<std::uint32_t>& FWaits;
  std::function<void()> FHook;
};

class TRecordingConnections : public TStubConnectionManager {
 public:
  void DisconnectAll() override { ++Disconnects; }
  int Disconnects = 0;
};

// Keeps the glyph reports of the status manager.
class TGlyphClient : public TebInterfacedObject, public virtual IStatusClient {
 public:
  void SetStatusGlyph(const std::string&, int, int) override {}
  void SetStatusText(const std::string&, int) override {}
  void SetStatusEvent(int, const std::string&, int, TObject*) override {}
  void SetStatusEvent(int, const std::string&, const TArgs&, int, TObject*) override {}
  void SetStatusGlyph(const std::string& fmt, const TArgs& args, int target,
                      int glyphNumber) override {
    // Reports can arrive from a worker while the test reads the list, so both sides take the lock.
    std::lock_guard<std::mutex> guard(FLock);
    Glyphs.push_back(fmt + "|" + std::to_string(args.at(0).AsInt64()) + "|" +
                     std::to_string(target) + "|" + std::to_string(glyphNumber));
  }
  void SetStatusText(const std::string&, const TArgs&, int) override {}
  // Returns a copy made under the lock, which the caller can compare while further reports come
  // in.
  std::vector<std::string> Snapshot() {
    std::lock_guard<std::mutex> guard(FLock);
    return Glyphs;
  }

 private:
  std::mutex FLock;
  std::vector<std::string> Glyphs;
};

// Runs real threads against the manager of a started framework, with short waits, a connection
// manager that counts disconnects and a window that records its waits.
class ThreadShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FRoot = MakeTestFolder("threadmgr");
    SetCmdLineParams(std::vector<std::string>{"-target=" + (FRoot / "data").string() + "/"});
    RegisterStore();
    RegisterBootstrapLog();
    RegisterEbobj();
    RegisterStatusManagerClasses();
    StartFramework();
    // A borrowed pointer: the framework owns the manager, so it must not be used after TearDown
    // has stopped the framework.
    FManager = dynamic_cast<TThreadmanager*>(Framework()->ThreadManager().get());
    ASSERT_NE(FManager, nullptr);
    // Milliseconds for the first wait, the pause after the threads were asked to stop, and the
    // second wait. Only the two waits go through the window, hence the {40, 40} that the tests
    // expect.
    FManager->SetShutdownWaits({40, 1, 40});
    FConnections = MakeRef<TRecordingConnections>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(FConnections); });
    SetCloseThreadsWindowFactory([this] {
      // FOnWait is looked up when a wait happens, so a test may set it after the factory is
      // installed, or leave it unset.
      return std::make_unique<TWaitRecorder>(FWaits, [this] {
        if (FOnWait) FOnWait();
      });
    });
  }
  void TearDown() override {
    SetCloseThreadsWindowFactory(nullptr);
    SetConnectionManagerAccessor(nullptr);
    // Destroying the workers releases and joins their threads while the manager still exists,
    // since each of them unregisters from it as it ends. Stopping the framework first would take
    // the manager away from a running thread.
    FWorkers.clear();
    StopFramework();
    FinalizeFramework();
    fs::remove_all(FRoot);
  }

  TWorker& StartWorker(bool stopsWhenAsked) {
    FWorkers.push_back(std::make_unique<TWorker>(stopsWhenAsked));
    // Taken before Start, because the thread registers itself from its own side and might already
    // be counted afterwards. Waiting for the count to rise means the caller gets a worker that is
    // known to the manager.
    int before = FManager->GetThreadCount();
    FWorkers.back()->Start();
    EXPECT_TRUE(WaitUntil([&] { return FManager->GetThreadCount() == before + 1; }));
    return *FWorkers.back();
  }

  fs::path FRoot;
  TThreadmanager* FManager = nullptr;
  TRef<TRecordingConnections> FConnections;
  std::vector<std::uint32_t> FWaits;
  std::function<void()> FOnWait;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
};

TEST_F(ThreadShutdownTest, FrameworkThreadsRegisterWhileRunningAndShowTheCountOnTheStatusBar) {
  auto statusBar = MakeRef<TGlyphClient>();
  Framework()->StatusManager()->RegisterStatusClient(statusBar);
  TWorker& worker = StartWorker(false);
  // Held from here on, so it can still be read after the manager has dropped the thread from its
  // running list.
  TRef<IThreadInfo> record = FManager->Threads().at(0);
  EXPECT_EQ(record->GetTask(), "Worker");
  worker.Release();
  EXPECT_TRUE(WaitUntil([&] { return FManager->GetThreadCount() == 0; }));
  // The count may reach 0 while the thread is still in its last steps; joining it makes the record
  // and the glyph reports final before they are compared.
  worker.WaitFor();
  EXPECT_EQ(record->GetStatus(), TThreadStatus::tsSuccess);
  EXPECT_EQ(record->GetInfo(), "Task successful");
  EXPECT_EQ(statusBar->Snapshot(),
            (std::vector<std::string>{"%d Tasks Active|1|2|1", "%d Tasks Active|0|2|0"}));
}

TEST_F(ThreadShutdownTest, AThreadEndingWithinTheFirstWaitNeedsNoDisconnectOrTermination) {
  TWorker& worker = StartWorker(false);
  // Releases the worker in the first wait, so the later stages of the shutdown never begin.
  FOnWait = [&] { worker.Release(); };
  EXPECT_TRUE(FManager->CanShutDown());
  EXPECT_EQ(FWaits, std::vector<std::uint32_t>{40});
  EXPECT_EQ(FConnections->Disconnects, 0);
  EXPECT_EQ(worker.Forced.load(), 0);
}

TEST_F(ThreadShutdownTest, AThreadEndingInTheSecondWaitLetsTheProgramEnd) {
  TWorker& worker = StartWorker(false);
  FOnWait = [&] {
    // The recorder has already noted the current wait, so 2 means the second one. The worker sits
    // out the first wait and the request, and ends only now.
    if (FWaits.size() == 2) worker.Release();
  };
  EXPECT_TRUE(FManager->CanShutDown());
  EXPECT_EQ(FWaits, (std::vector<std::uint32_t>{40, 40}));
  EXPECT_EQ(FConnections->Disconnects, 1) << "connections are dropped before threads are asked";
  EXPECT_EQ(worker.Forced.load(), 1);
}

// The worker counts the request but goes on, so both waits run out and the answer is false. It is
// released later, when TearDown clears the workers.
TEST_F(ThreadShutdownTest, AThreadIgnoringTheRequestKeepsTheProgramFromEnding) {
  TWorker& worker = StartWorker(false);
  EXPECT_FALSE(FManager->CanShutDown());
  EXPECT_EQ(FWaits, (std::vector<std::uint32_t>{40, 40}));
  EXPECT_EQ(FConnections->Disconnects, 1);
  EXPECT_EQ(worker.Forced.load(), 1);
  EXPECT_EQ(FManager->GetThreadCount(), 1) << "the record stays registered";
}

TEST_F(ThreadShutdownTest, AThreadStartedAfterTheDecisionEndsWithoutBeingRecorded) {
  ASSERT_TRUE(FManager->CanShutDown());
  // Not made through StartWorker, which waits for the count to rise; here registration is refused
  // and the count stays at 0.
  auto late = std::make_unique<TWorker>(false);
  late->Release();
  late->Start();
  late->WaitFor();
  EXPECT_FALSE(late->Success());
  // The abort raised by the refused registration ends up as the thread's error message instead of
  // leaving the thread.
  EXPECT_EQ(late->ErrorMessage(), "Operation aborted");
  EXPECT_EQ(FManager->GetThreadCount(), 0);
  EXPECT_TRUE(FManager->OldTasks().empty());

  FManager->Restart();
  TWorker& again = StartWorker(false);
  again.Release();
  // Exactly one finished record: the new worker's, as the refused thread left none.
  EXPECT_TRUE(WaitUntil([&] { return FManager->OldTasks().size() == 1; }));
}

TEST_F(ThreadShutdownTest, AThreadThatStopsWhenAskedNeedsNoSecondWaitOnceGone) {
  SetConnectionManagerAccessor(nullptr);  // without a transport there is nothing to disconnect
  // This worker releases itself from within ForcedShutdown, so it is still running through the
  // first wait and can end only after it has been asked.
  TWorker& worker = StartWorker(true);
  EXPECT_TRUE(FManager->CanShutDown());
  EXPECT_EQ(worker.Forced.load(), 1);
  EXPECT_EQ(FConnections->Disconnects, 0);
  // It ends in the pause or in the second wait; either way the program may end.
  EXPECT_GE(FWaits.size(), 1u);
}

}  // namespace
}  // namespace halyard
