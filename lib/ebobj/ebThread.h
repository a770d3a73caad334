// The thread manager: the registry of the program's framework threads, what each does and how the
// finished ones ended, the thread report as an HL7 table response, and the shut-down decision that
// waits for the threads while the "Closing Background Processes" window shows.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebPxaSync.h"
#include "core/ebThreadManagerIntf.h"

namespace halyard {

using TDateTime = double;

inline constexpr const char* kOperationAborted = "Operation aborted";
inline constexpr const char* kTasksActiveFormat = "%d Tasks Active";
// The status-bar target of the task count.
inline constexpr int kTasksActiveTarget = 2;
// Finished threads kept for the report.
inline constexpr std::size_t kMaxOldTasks = 20;

using TThreadClock = std::function<TDateTime()>;

// One framework thread: what it does, its last message, status and times.
class IThreadInfo : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{FC9859D3-3016-4D32-9572-CAE7407E2AC0}";
  virtual TThread* GetThread() = 0;
  virtual void SetThread(TThread* thread) = 0;
  virtual std::string GetTask() = 0;
  virtual void SetTask(const std::string& task) = 0;
  virtual std::string GetInfo() = 0;
  virtual void SetInfo(const std::string& info) = 0;
  virtual TThreadStatus GetStatus() = 0;
  virtual void SetStatus(TThreadStatus status) = 0;
  virtual std::string GetThreadID() = 0;
  virtual TDateTime GetFinishTime() = 0;
  virtual TDateTime GetStartTime() = 0;
  virtual void SetFinishTime(TDateTime value) = 0;
  virtual void SetStartTime(TDateTime value) = 0;
  // Whole seconds from the start to the finish, or to now while the thread has not ended.
  virtual std::int64_t ExecutionTime() = 0;
};

// The record of one thread. The thread object is neither counted nor owned.
class TThreadInfo : public TebInterfacedObject, public virtual IThreadInfo {
 public:
  explicit TThreadInfo(TThreadClock clock);

  TThread* GetThread() override { return FThread; }
  // Asserts that a thread is given; also takes its id: the system thread id when called on that
  // thread (as registration is), otherwise the thread object's own id.
  void SetThread(TThread* thread) override;
  std::string GetTask() override { return FTask; }
  void SetTask(const std::string& task) override { FTask = task; }
  std::string GetInfo() override { return FInfo; }
  void SetInfo(const std::string& info) override { FInfo = info; }
  TThreadStatus GetStatus() override { return FStatus; }
  void SetStatus(TThreadStatus status) override { FStatus = status; }
  std::string GetThreadID() override { return FThreadID; }
  TDateTime GetFinishTime() override { return FFinishTime; }
  TDateTime GetStartTime() override { return FStartTime; }
  void SetFinishTime(TDateTime value) override { FFinishTime = value; }
  void SetStartTime(TDateTime value) override { FStartTime = value; }
  std::int64_t ExecutionTime() override;

 private:
  TThreadClock FClock;
  std::string FInfo;
  TThreadStatus FStatus = TThreadStatus::tsActive;
  TThread* FThread = nullptr;
  std::string FTask;
  std::string FThreadID;
  TDateTime FStartTime = 0;
  TDateTime FFinishTime = 0;
};

// A list of thread records under its own lock.
class TThreadIntf : public TObject {
 public:
  using TList = std::vector<TRef<IThreadInfo>>;

  // Enters the lock and returns the list; UnLockList leaves it.
  TList& LockList();
  void UnLockList();
  int Count();
  void Add(TRef<IThreadInfo> item);

 private:
  TCriticalSection FCS;
  TList FIL;
};

// ---------------------------------------------------------------------------------------------
// The HL7 form of the thread report
// The HL7 libraries sit above this one; they install adapters of their table-response builder
// and of a message under construction.

// An RDF segment: the number of columns and their descriptions.
class IThreadReportRDF : public virtual IInterface {
 public:
  virtual void SetNumber_Cols_Per_Row(const std::string& value) = 0;
  // Writes repetition index + 1 of the column descriptions.
  virtual void SetColumn_Desc(int index, const std::string& name, const std::string& dataType,
                              const std::string& maximumWidth) = 0;
};

// An RDT segment: one row of the table.
class IThreadReportRDT : public virtual IInterface {
 public:
  // Sets field index + 1.
  virtual void SetField_Value(int index, const std::string& value) = 0;
};

// Builds a table-response batch of one message.
class IThreadReportBuilder : public virtual IInterface {
 public:
  // Adds a message with the acknowledgement code, no query and no error; returns its RDF.
  virtual TRef<IThreadReportRDF> AddMessage(const std::string& acknowledgementCode) = 0;
  // QAK-1 and QAK-2 of the last message.
  virtual void SetQuery_Tag(const std::string& value) = 0;
  virtual void SetQuery_Response_Status(const std::string& value) = 0;
  virtual TRef<IThreadReportRDT> AddRDT() = 0;
  // The batch, closed with its trailer segments, as ER7 text.
  virtual std::string Result() = 0;
};

// Appends RDF and RDT segments to a message under construction.
class IThreadReportSegments : public virtual IInterface {
 public:
  virtual TRef<IThreadReportRDF> AddRDF() = 0;
  virtual TRef<IThreadReportRDT> AddRDT() = 0;
};

using TThreadReportBuilderFactory = std::function<TRef<IThreadReportBuilder>()>;
using TThreadReportSegmentsAdapter =
    std::function<TRef<IThreadReportSegments>(THL7Translator& translator)>;
// Installs the HL7 side of the report; empty functions remove it.
void SetThreadReportHL7Support(TThreadReportBuilderFactory builder,
                               TThreadReportSegmentsAdapter segments);

// One column of the report: name, HL7 data type and maximum width.
struct TThreadReportColumn {
  const char* Name;
  const char* DataType;
  const char* Width;
};
inline constexpr TThreadReportColumn kThreadReportColumns[] = {
    {"ThreadID", "ST", "10"},
    {"Status", "NM", "12"},
    {"Task", "ST", "40"},
    {"Info", "", "40"},
    {"Start Execution", "TS", "20"},
    {"End Execution", "TS", "20"},
    {"Execution Time", "NM", "6"},
};

// A date-time as HL7 TS to the second, without time zone ("yyyymmddhhnnss").
std::string ThreadTimeToHL7TS(TDateTime value);

// ---------------------------------------------------------------------------------------------
// The close-threads window

// The window shown while the thread manager waits for threads at shut-down; destroying it closes
// it.
class ICloseThreadsWindow {
 public:
  virtual ~ICloseThreadsWindow() = default;
  // Waits up to `milliseconds` for the event while the window stays painted; true when the event
  // was signalled.
  virtual bool WaitFor(const THandle& event, std::uint32_t milliseconds) = 0;
};
using TCloseThreadsWindowFactory = std::function<std::unique_ptr<ICloseThreadsWindow>()>;
// The user interface installs its window; without one the thread manager waits without a window.
void SetCloseThreadsWindowFactory(TCloseThreadsWindowFactory factory);

// The waits of the shut-down decision.
struct TShutdownWaits {
  std::uint32_t FirstWaitMs = 10000;
  std::uint32_t PauseAfterTerminateMs = 200;
  std::uint32_t SecondWaitMs = 10000;
};

// ---------------------------------------------------------------------------------------------
// The thread manager

// The registry of running framework threads and the last finished ones. Threads register and
// unregister themselves; the main thread asks them to stop and decides whether the program may
// end. Status-bar updates and the close event happen after the list lock is released.
class TThreadmanager : public TebInterfacedObject, public virtual IThreadManager {
 public:
  TThreadmanager();
  ~TThreadmanager() override;

  int GetThreadCount() override;
  // Asks every registered thread to stop (ForcedShutdown for framework threads, otherwise the
  // termination flag); does not wait.
  void TerminateAll() override;
  // Waits for the registered threads: first for FirstWaitMs; then drops the server connections,
  // asks the threads to stop, pauses and waits SecondWaitMs more. False when threads remain. No
  // thread may register afterwards until Restart.
  bool CanShutDown() override;
  // Raises EAbort while shutting down.
  void RegisterThread(TThread* thread, const std::string& task) override;
  // A thread that is not registered is ignored.
  void UnRegisterThread(TThread* thread, bool success, const std::string& info) override;
  void UpdateThreadStatus(TThread* thread, const std::string& info, TThreadStatus status) override;
  // Raises EQDException when no HL7 table-response builder is installed.
  std::string CurrentThreadStatus() override;
  void AddThreadStatus(THL7Translator& translator) override;
  bool ShutdownAllThreadsAndRestart() override;
  void Restart() override;

  int ThreadCount() { return GetThreadCount(); }
  bool ShuttingDown();
  // Registered records (in registration order) and finished ones (oldest first).
  std::vector<TRef<IThreadInfo>> Threads();
  std::vector<TRef<IThreadInfo>> OldTasks();

  void SetShutdownWaits(const TShutdownWaits& waits) { FWaits = waits; }
  void SetClock(TThreadClock clock) { FClock = std::move(clock); }

 private:
  // Shows the number of registered threads on the status bar.
  void ShowCount();
  bool WaitForClose(ICloseThreadsWindow* window, std::uint32_t milliseconds);
  void AddRows(const std::function<TRef<IThreadReportRDT>()>& addRow);

  TThreadIntf FThreadList;
  TPxaEvent FCloseEvent{false, true};
  bool FShuttingDown = false;
  std::deque<TRef<IThreadInfo>> FOldTasks;
  TShutdownWaits FWaits;
  TThreadClock FClock;
};

// Registers TThreadmanager as "IThreadManager" (class "TThreadManager") under "ANY".
void RegisterThreadManagerClasses();
void UnregisterThreadManagerClasses();

}  // namespace halyard
