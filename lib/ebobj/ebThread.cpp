// The thread manager and its thread records.
#include "ebobj/ebThread.h"

#include <mutex>

#include "core/DateUtils.h"
#include "core/FailureKit.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "core/ebStackTrace.h"
#include "core/ebStatusIntf.h"
#include "ebobj/ebTransportServices.h"

namespace halyard {

namespace {

// Keeps a locked list of running threads and a short queue of finished ones, and builds both the
// status report and the shut-down decision from them. A thread enters through RegisterThread, may
// change its record through UpdateThreadStatus and moves to the finished queue through
// UnRegisterThread. CanShutDown sets a flag that bars new registrations, then waits on an event
// that the last leaving thread signals. The list's lock also guards that flag and the finished
// queue. A separate mutex guards the installed report and window functions, which are copied out
// and called with that mutex released.
constexpr const char* kThreadStatusQueryTag = "Thread Status";
constexpr const char* kUnRegisterWhere = "TThreadmanager.UnRegisterThread";
constexpr const char* kThreadStatusQueryOK = "OK";
constexpr const char* kAcknowledgementAccept = "AA";

struct THL7Support {
  std::mutex Lock;
  TThreadReportBuilderFactory Builder;
  TThreadReportSegmentsAdapter Segments;
  TCloseThreadsWindowFactory Window;
};

THL7Support& Support() {
  static THL7Support support;
  return support;
}

bool IsFinished(TThreadStatus status) {
  return status == TThreadStatus::tsSuccess || status == TThreadStatus::tsFailure;
}

// Holds the list lock for a scope.
class TListLock {
 public:
  explicit TListLock(TThreadIntf& list) : FList(list), FItems(list.LockList()) {}
  ~TListLock() { FList.UnLockList(); }
  TListLock(const TListLock&) = delete;
  TListLock& operator=(const TListLock&) = delete;
  TThreadIntf::TList& Items() { return FItems; }

 private:
  TThreadIntf& FList;
  TThreadIntf::TList& FItems;
};

// The caller must hold the list lock for as long as it uses the iterator. If a thread was
// registered twice, the earlier record is found.
TThreadIntf::TList::iterator FindThread(TThreadIntf::TList& items, TThread* thread) {
  for (auto item = items.begin(); item != items.end(); ++item)
    if ((*item)->GetThread() == thread) return item;
  return items.end();
}

// The framework's status manager, or null when the framework has none.
TRef<IStatusManager> FrameworkStatusManager() {
  try {
    return Framework()->StatusManager();
  } catch (const Exception&) {
    return nullptr;
  }
}

void DescribeColumns(IThreadReportRDF& rdf) {
  // The count comes from the table itself, now 7; a column added there also needs its field filled
  // in AddRows.
  rdf.SetNumber_Cols_Per_Row(std::to_string(std::size(kThreadReportColumns)));
  int index = 0;
  for (const TThreadReportColumn& column : kThreadReportColumns)
    rdf.SetColumn_Desc(index++, column.Name, column.DataType, column.Width);
}

}  // namespace

// Here mm is the month and nn the minutes, so a time of 14:07:09 ends in 140709.
std::string ThreadTimeToHL7TS(TDateTime value) {
  return FormatDateTime("yyyymmddhhnnss", value);
}

void SetThreadReportHL7Support(TThreadReportBuilderFactory builder,
                               TThreadReportSegmentsAdapter segments) {
  std::lock_guard<std::mutex> guard(Support().Lock);
  Support().Builder = std::move(builder);
  Support().Segments = std::move(segments);
}

void SetCloseThreadsWindowFactory(TCloseThreadsWindowFactory factory) {
  std::lock_guard<std::mutex> guard(Support().Lock);
  Support().Window = std::move(factory);
}

// ---------------------------------------------------------------------------------------------

TThreadInfo::TThreadInfo(TThreadClock clock) : FClock(std::move(clock)) {}

void TThreadInfo::SetThread(TThread* thread) {
  HALYARD_ASSERT(thread != nullptr, "A thread must be given");
  FThread = thread;
  std::uint32_t id =
      thread->ThreadID() == CurrentThreadId() ? SystemThreadId() : thread->ThreadID();
  // The id is kept as text, so the report reads no thread object, which may be gone once the
  // thread has unregistered.
  FThreadID = std::to_string(id);
}

std::int64_t TThreadInfo::ExecutionTime() {
  // A finished record has a fixed end: started at 10:00:00 and finished at 10:01:30, it stays at
  // 90. A running one is measured against the clock and grows.
  TDateTime end = IsFinished(FStatus) ? FFinishTime : FClock();
  return SecondsBetween(end, FStartTime);
}

// ---------------------------------------------------------------------------------------------

TThreadIntf::TList& TThreadIntf::LockList() {
  FCS.Enter();
  return FIL;
}

void TThreadIntf::UnLockList() {
  FCS.Leave();
}

int TThreadIntf::Count() {
  std::lock_guard<TCriticalSection> guard(FCS);
  return static_cast<int>(FIL.size());
}

void TThreadIntf::Add(TRef<IThreadInfo> item) {
  std::lock_guard<TCriticalSection> guard(FCS);
  FIL.push_back(std::move(item));
}

// ---------------------------------------------------------------------------------------------

TThreadmanager::TThreadmanager() : FClock([] { return Now(); }) {}

TThreadmanager::~TThreadmanager() = default;

int TThreadmanager::GetThreadCount() {
  return FThreadList.Count();
}

bool TThreadmanager::ShuttingDown() {
  TListLock lock(FThreadList);
  return FShuttingDown;
}

// The copied references keep the records alive after the lock is released, but the records are
// shared and may still change.
std::vector<TRef<IThreadInfo>> TThreadmanager::Threads() {
  TListLock lock(FThreadList);
  return lock.Items();
}

std::vector<TRef<IThreadInfo>> TThreadmanager::OldTasks() {
  TListLock lock(FThreadList);
  return {FOldTasks.begin(), FOldTasks.end()};
}

void TThreadmanager::ShowCount() {
  int count = GetThreadCount();
  if (TRef<IStatusManager> statusManager = FrameworkStatusManager())
    statusManager->SetStatusGylph(kTasksActiveFormat, {count}, kTasksActiveTarget, count);
}

void TThreadmanager::RegisterThread(TThread* thread, const std::string& task) {
  {
    TListLock lock(FThreadList);
    // Tested under the lock that CanShutDown holds when it sets the flag, so a thread is either in
    // the list it inspects or refused.
    if (FShuttingDown) throw EAbort(kOperationAborted);
    auto info = MakeRef<TThreadInfo>(FClock);
    info->SetThread(thread);
    info->SetTask(task);
    info->SetStatus(TThreadStatus::tsActive);
    info->SetStartTime(FClock());
    lock.Items().push_back(info);
  }
  ShowCount();
}

void TThreadmanager::UnRegisterThread(TThread* thread, bool success, const std::string& info) {
  bool signalClose = false;
  {
    TListLock lock(FThreadList);
    auto found = FindThread(lock.Items(), thread);
    if (found != lock.Items().end()) {
      // The thread leaves the list first, which asks for no memory; the record of how it ended
      // may be lost while memory is short, the thread is not kept.
      TRef<IThreadInfo> record = *found;
      lock.Items().erase(found);
      record->SetStatus(success ? TThreadStatus::tsSuccess : TThreadStatus::tsFailure);
      RunWithoutRaising(kUnRegisterWhere, [&] {
        record->SetInfo(info);
        record->SetFinishTime(FClock());
        FOldTasks.push_back(record);
        // The 21st finished record pushes out the oldest, leaving 20.
        if (FOldTasks.size() > kMaxOldTasks) FOldTasks.pop_front();
      });
    }
    // Decided under the lock but signalled after it is released, so a woken waiter can take the
    // lock at once to count the threads.
    signalClose = lock.Items().empty() && FShuttingDown;
  }
  if (signalClose) FCloseEvent.Signal();
  RunWithoutRaising(kUnRegisterWhere, [&] { ShowCount(); });
}

void TThreadmanager::UpdateThreadStatus(TThread* thread, const std::string& info,
                                        TThreadStatus status) {
  TListLock lock(FThreadList);
  auto found = FindThread(lock.Items(), thread);
  if (found == lock.Items().end()) return;
  (*found)->SetInfo(info);
  (*found)->SetStatus(status);
  if (IsFinished(status)) (*found)->SetFinishTime(FClock());
}

void TThreadmanager::TerminateAll() {
  // A thread needs this lock to unregister, so a listed thread cannot leave the list while it is
  // being asked to stop.
  TListLock lock(FThreadList);
  for (const TRef<IThreadInfo>& record : lock.Items()) {
    TThread* thread = record->GetThread();
    if (auto* frameworkThread = dynamic_cast<TebThread*>(thread))
      frameworkThread->ForcedShutdown();
    else if (thread)
      thread->Terminate();
  }
}

bool TThreadmanager::WaitForClose(ICloseThreadsWindow* window, std::uint32_t milliseconds) {
  if (window) return window->WaitFor(FCloseEvent.Handle(), milliseconds);
  return WaitForSingleObject(FCloseEvent.Handle(), milliseconds) == WAIT_OBJECT_0;
}

bool TThreadmanager::CanShutDown() {
  {
    TListLock lock(FThreadList);
    FShuttingDown = true;
    if (lock.Items().empty()) return true;
    // Reset while the lock is held: the last thread cannot leave and signal before this, so its
    // signal is not wiped out.
    FCloseEvent.Reset();
  }
  TCloseThreadsWindowFactory makeWindow;
  {
    std::lock_guard<std::mutex> guard(Support().Lock);
    makeWindow = Support().Window;
  }
  std::unique_ptr<ICloseThreadsWindow> window = makeWindow ? makeWindow() : nullptr;
  bool answer = true;
  // With the default values the waits add up to at most 10000 + 200 + 10000 ms, about 20 seconds,
  // besides the time that disconnecting and stopping take.
  if (GetThreadCount() > 0 && !WaitForClose(window.get(), FWaits.FirstWaitMs)) {
    FCloseEvent.Reset();
    if (TRef<IConnectionManager> connections = GetConnectionManager()) connections->DisconnectAll();
    TerminateAll();
    TThread::Sleep(static_cast<int>(FWaits.PauseAfterTerminateMs));
    // A signal sent before the second reset is not missed: a thread leaves the list before it
    // signals, so the count is then 0 and no wait starts.
    if (GetThreadCount() > 0 && !WaitForClose(window.get(), FWaits.SecondWaitMs)) answer = false;
  }
  return answer;
}

bool TThreadmanager::ShutdownAllThreadsAndRestart() {
  bool answer = CanShutDown();
  // Runs whatever the answer, so new threads may register again even when old ones remain.
  Restart();
  return answer;
}

void TThreadmanager::Restart() {
  TListLock lock(FThreadList);
  FShuttingDown = false;
}

// Rows run newest first, running threads before finished ones: with A then B finished and C then D
// registered, the rows are D, C, B, A. Field numbers must follow the order of
// kThreadReportColumns. The list lock is held while addRow runs, so addRow must not wait for a
// thread that needs the list.
void TThreadmanager::AddRows(const std::function<TRef<IThreadReportRDT>()>& addRow) {
  auto addRecord = [&](IThreadInfo& record) {
    TRef<IThreadReportRDT> row = addRow();
    row->SetField_Value(0, record.GetThreadID());
    row->SetField_Value(1, std::to_string(static_cast<int>(record.GetStatus())));
    row->SetField_Value(2, record.GetTask());
    row->SetField_Value(3, record.GetInfo());
    row->SetField_Value(4, ThreadTimeToHL7TS(record.GetStartTime()));
    row->SetField_Value(5, ThreadTimeToHL7TS(record.GetFinishTime()));
    row->SetField_Value(6, std::to_string(record.ExecutionTime()));
  };
  TListLock lock(FThreadList);
  for (auto record = lock.Items().rbegin(); record != lock.Items().rend(); ++record)
    addRecord(**record);
  for (auto record = FOldTasks.rbegin(); record != FOldTasks.rend(); ++record) addRecord(**record);
}

std::string TThreadmanager::CurrentThreadStatus() {
  TThreadReportBuilderFactory makeBuilder;
  {
    std::lock_guard<std::mutex> guard(Support().Lock);
    makeBuilder = Support().Builder;
  }
  if (!makeBuilder) throw EQDException("No HL7 table-response builder is installed");
  TRef<IThreadReportBuilder> builder = makeBuilder();
  // The message must exist before the tag and status are set, because those go to the last
  // message; the column descriptions go ahead of the rows.
  TRef<IThreadReportRDF> rdf = builder->AddMessage(kAcknowledgementAccept);
  builder->SetQuery_Tag(kThreadStatusQueryTag);
  builder->SetQuery_Response_Status(kThreadStatusQueryOK);
  DescribeColumns(*rdf);
  AddRows([&] { return builder->AddRDT(); });
  return builder->Result();
}

void TThreadmanager::AddThreadStatus(THL7Translator& translator) {
  TThreadReportSegmentsAdapter adapt;
  {
    std::lock_guard<std::mutex> guard(Support().Lock);
    adapt = Support().Segments;
  }
  TRef<IThreadReportSegments> segments = adapt ? adapt(translator) : nullptr;
  // Fails alike when no adapter is installed and when the adapter gives null for this translator.
  HALYARD_ASSERT(static_cast<bool>(segments), "A message must be given");
  TRef<IThreadReportRDF> rdf = segments->AddRDF();
  DescribeColumns(*rdf);
  AddRows([&] { return segments->AddRDT(); });
}

void RegisterThreadManagerClasses() {
  RegisterCreatableObject<TThreadmanager>("TThreadManager");
  Registrar().RegisterObject("IThreadManager", "TThreadManager", "ANY", TBaseClass::bcebObject);
}

void UnregisterThreadManagerClasses() {
  // Undone in reverse order of registration, so the interface entry goes before the class it
  // names.
  Registrar().UnRegisterObject("IThreadManager", "TThreadManager", "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass("TThreadManager");
}

}  // namespace halyard
