// Maintenance tasks: the registry, the settings of each task, the runs and the hourly thread.
#include "routing/ServerMaintenanceTasks.h"

#include <random>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/Thread.h"
#include "core/ebFrame.h"
#include "core/ebKernelObjects.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaSync.h"
#include "core/ebStorageIntf.h"
#include "ebobj/ebTransportServices.h"
#include "routing/RoutingStatus.h"

namespace halyard {
namespace {

// Keeps a registry of task classes, reads from the global storage which tasks are on and at which
// hours, and runs them on a thread that wakes at a random moment of the coming hour, or at once on
// request. A run works from freshly loaded settings: it makes a new task object, copies the
// settings in and executes it. FLock guards the registry and is held during runs, so runs take
// turns; FThreadLock guards the thread pointer and the timing. Start takes FLock before
// FThreadLock, while Stop joins the thread with neither held.
constexpr const char* kSettingsPrefix = "ServerMaintenance_";
constexpr const char* kTimesSuffix = "_Times";
constexpr const char* kScheduledValue = "1";
constexpr const char* kUnitName = "ServerMaintenanceTasks";
constexpr std::int32_t kShutdownPriority = 500;
constexpr const char* kFailedMailBody = "Server Maintenance task failed: ";
constexpr const char* kExecuteTasksPlace = "TServerMaintenanceTaskManager.ExecuteTasks";
constexpr const char* kExecuteNowPlace = "TServerMaintenanceTaskManager.ExecuteTaskNow";
constexpr const char* kMaintenanceThreadPlace = "TServerMaintenanceTaskThread.DoIt";
// How long the thread waits when the next hour could not be reckoned.
constexpr std::chrono::milliseconds kDelayAfterFailedReckoning{60000};
constexpr const char* kStartingText = "Starting Task %s";
constexpr const char* kCompletedText = "Task %s completed";
constexpr const char* kActiveText = "Servermaintenance task: %s is active";
constexpr const char* kFinishedText = "Servermaintenance task: %s has Finished";
constexpr const char* kInheritedFinishedText = "Servermaintenance task: %s inherited has Finished";
constexpr int kLastHourOfDay = 23;

std::string TaskMessageName(const TServerMaintenanceTaskClass& taskClass) {
  return taskClass.ClassName + ":" + taskClass.GetFriendlyName();
}

void LogTaskLine(const char* format, const std::string& className, const char* value) {
  ShowRoutingStatus(format, {className});
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, Format(format, {className}), value);
}

// Called from the catch blocks of the runs. Without a mail sender the failure stays in the log
// alone.
void MailTaskFailure(const std::string& taskName, const std::exception& error) {
  TRef<IEMailSender> mailer = EMailSender();
  if (!mailer) return;
  // A mail that fails is logged; the task's failure stays the one told.
  RunHandingFailureOn(
      kExecuteTasksPlace,
      [&] {
        mailer->SendAdminMessage(std::string(kFailedMailBody) + "\r\n" + taskName + "\r\n" +
                                     ExceptionClassAndMessage(error, "\r\n"),
                                 "", "", nullptr, false, "");
      },
      [](const Exception& mailError) { LogRoutingException(mailError, kExecuteTasksPlace); });
}

// Adds up the rest of the hour, a random 0 to 2,999,999 ms and one second. At 14:20:00 that is
// 2,400,000 ms to 15:00 plus the spread, so the thread wakes between 15:00:01 and just after
// 15:50. The wake-up always falls inside the next hour, which the thread relies on when it reads
// the hour after the wait.
std::chrono::milliseconds DefaultDelayToNextRun(TDateTime now) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliSecond = 0;
  DecodeTime(now, hour, minute, second, milliSecond);
  // Built from the date plus the hour, so 23:20 rolls over to midnight of the next day.
  const TDateTime nextHour = IncHour(DateOf(now) + EncodeTime(hour, 0, 0, 0), 1);
  // One generator per thread, seeded at its first use, so no lock is needed around it.
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> spread(0, 2'999'999);
  return std::chrono::milliseconds(MilliSecondsBetween(nextHour, now) + spread(random) + 1000);
}

}  // namespace

// Hours 0 and 12 both leave a remainder of 0 and are shown as 12: 0 gives "12 am", 12 gives "12
// pm", 13 gives "1 pm". These names are keys in the stored settings, so changing the format would
// orphan saved schedules.
std::string ExecuteTimeName(int hour) {
  const int shown = hour % 12 == 0 ? 12 : hour % 12;
  return std::to_string(shown) + (hour < 12 ? " am" : " pm");
}

// -----------------------------------------------------------------------------------------------
// The task base

TServerMaintenanceTask::TServerMaintenanceTask(std::string className)
    : FClassName(std::move(className)) {
  LogTaskLine(kActiveText, FClassName, "START");
}

TServerMaintenanceTask::~TServerMaintenanceTask() {
  try {
    LogTaskLine(kFinishedText, FClassName, "FINISH");
    LogTaskLine(kInheritedFinishedText, FClassName, "FINISH");
  } catch (...) {
    // A failing log or status display never ends a task's clean-up.
  }
}

// -----------------------------------------------------------------------------------------------
// The hourly thread

class TServerMaintenanceTaskThread : public TThread {
 public:
  explicit TServerMaintenanceTaskThread(TServerMaintenanceTaskManager& manager)
      : TThread(true), FManager(manager), FCloseEvent(false, false) {}
  // Waits here, in the derived destructor, because Execute uses FCloseEvent, which is destroyed
  // before the base class.
  ~TServerMaintenanceTaskThread() override { TerminateAndWait(); }

  // With the default timing a wait can last nearly two hours, so the terminate flag alone would be
  // noticed far too late; the event cuts the wait short.
  void ForcedShutdown() {
    Terminate();
    FCloseEvent.Signal();
  }

 protected:
  void Execute() override {
    NameThreadForDebugging("Server Maintenance Tasks");
    // Neither a failed reckoning of the next hour nor a failed run ends the thread, memory that
    // ran out included: each is told, and the hours go on.
    while (!Terminated()) {
      // Copied afresh in each round, so SetTiming takes effect from the next round on, and the
      // same clock serves both the delay and the hour.
      TServerMaintenanceTaskManager::TTiming timing;
      std::chrono::milliseconds delay = kDelayAfterFailedReckoning;
      const bool reckoned = RunServicePass(kMaintenanceThreadPlace, [&] {
        timing = FManager.Timing();
        delay = timing.DelayToNextRun(timing.Clock());
      });
      // Anything but a timeout ends the thread, a failed wait included; otherwise a broken event
      // would turn the loop into a spin.
      if (FCloseEvent.Wait(static_cast<std::uint32_t>(delay.count())) != WAIT_TIMEOUT) break;
      // After a failed reckoning the thread only waited a minute and may still be in an hour
      // already served, so it runs nothing and reckons again.
      if (!reckoned) continue;
      RunServicePass(kMaintenanceThreadPlace, [&] {
        try {
          // The hour is read after the wait, so it is the one in which the thread woke that
          // decides which tasks are due.
          const int hour = HourOf(timing.Clock());
          if (!Terminated()) FManager.ExecuteTasks(hour);
        } catch (const std::exception& error) {
          PassOnOutOfMemory(error);
          LogRoutingException(error, kMaintenanceThreadPlace);
        }
      });
    }
  }

 private:
  TServerMaintenanceTaskManager& FManager;
  TPxaEvent FCloseEvent;
};

// -----------------------------------------------------------------------------------------------
// The manager

TServerMaintenanceTaskManager::TServerMaintenanceTaskManager()
    : FTiming{[] { return Now(); }, DefaultDelayToNextRun} {}

TServerMaintenanceTaskManager::~TServerMaintenanceTaskManager() { Stop(); }

// Keeps the address of the class description, not a copy, so it must outlive the manager; the
// objects from MaintenanceTaskClass do, being static. The lock is recursive because FindClass
// takes it again.
void TServerMaintenanceTaskManager::RegisterServerMaintenanceTaskClass(
    const TServerMaintenanceTaskClass& taskClass) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (FindClass(taskClass.ClassName)) return;
  auto item = std::make_unique<TServerMaintenanceTaskItem>();
  item->TaskClass = &taskClass;
  FItems.push_back(std::move(item));
}

// Refreshes the items in place from the storage. The caller holds FLock, and the framework must
// exist, as its storage is used without a check.
void TServerMaintenanceTaskManager::LoadSettings() {
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> storage = framework->GlobalStorage();
  TSyncBracket reading(framework->StorageSync(), false);
  for (const std::unique_ptr<TServerMaintenanceTaskItem>& item : FItems) {
    const std::string& className = item->TaskClass->ClassName;
    item->Execute = storage->ReadInteger(kMaintenanceSection, className, 0) == 1;
    // Cleared first so that lines deleted from the storage do not linger from the previous load.
    item->Settings.Clear();
    storage->ReadSectionValues(kSettingsPrefix + className, item->Settings);
    TStringList times;
    storage->ReadSectionValues(kSettingsPrefix + className + kTimesSuffix, times);
    // The mask is rebuilt from nothing: "1 am" and "1 pm" set to 1 give bits 1 and 13, that is
    // 0x2002.
    item->TimesToExecute = 0;
    for (int hour = 0; hour <= kLastHourOfDay; ++hour) {
      const std::string name = ExecuteTimeName(hour);
      // The second lookup accepts a line typed as "1 pm =1", whose name keeps the space before the
      // equals sign.
      if (times.Values(name) == kScheduledValue || times.Values(name + " ") == kScheduledValue)
        item->TimesToExecute |= ExecuteTimeBit(hour);
    }
  }
}

// Fills in only what the storage lacks, in three separate parts: the switch, the settings and the
// hours. What an administrator has set is never overwritten.
void TServerMaintenanceTaskManager::WriteDefaults() {
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> storage = framework->GlobalStorage();
  TSyncBracket writing(framework->StorageSync(), true);
  for (const std::unique_ptr<TServerMaintenanceTaskItem>& item : FItems) {
    const TServerMaintenanceTaskClass& taskClass = *item->TaskClass;
    const std::string& className = taskClass.ClassName;
    // Read as text, because an integer read could not tell a missing switch from a stored 0, and a
    // task switched off by hand would come on again.
    if (taskClass.DefaultOn() && storage->ReadString(kMaintenanceSection, className, "").empty())
      storage->WriteInteger(kMaintenanceSection, className, 1);
    TStringList lines;
    storage->ReadSectionValues(kSettingsPrefix + className, lines);
    TStringList defaults;
    // One existing line is enough to hold back the whole set of defaults; they are not merged line
    // by line.
    if (lines.Count() == 0 && taskClass.InitializeDefaultSettings(defaults))
      for (int index = 0; index < defaults.Count(); ++index)
        storage->WriteString(kSettingsPrefix + className, defaults.Names(index),
                             defaults.ValueFromIndex(index));
    lines.Clear();
    storage->ReadSectionValues(kSettingsPrefix + className + kTimesSuffix, lines);
    TServerMaintenanceTaskExecuteTimes times = 0;
    if (lines.Count() == 0 && taskClass.InitializeDefaultTimes(times))
      for (int hour = 0; hour <= kLastHourOfDay; ++hour)
        if (times & ExecuteTimeBit(hour))
          storage->WriteInteger(kSettingsPrefix + className + kTimesSuffix,
                                ExecuteTimeName(hour), 1);
  }
}

// The task lives only for this call. If Execute throws, the object is destroyed during unwinding,
// so its finish lines are logged before the caller's catch block logs the failure.
void TServerMaintenanceTaskManager::RunTask(TServerMaintenanceTaskItem& item) {
  std::unique_ptr<TServerMaintenanceTask> task = item.TaskClass->Create();
  task->Strings().Assign(item.Settings);
  task->Execute();
}

// Holds FLock for the whole round, so other calls to the manager wait until the last task is done;
// a task may itself call the manager on the same thread, as the lock is recursive. Settings are
// reloaded first, so a change in the storage counts from the next round without a restart.
void TServerMaintenanceTaskManager::ExecuteTasks(int hour) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  LoadSettings();
  for (const std::unique_ptr<TServerMaintenanceTaskItem>& item : FItems) {
    // For hour 13 the bit is 0x2000; a task whose mask is 0 is never run by the thread, even when
    // switched on.
    if (!item->Execute || !(item->TimesToExecute & ExecuteTimeBit(hour))) continue;
    try {
      RunTask(*item);
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      LogRoutingException(error, kExecuteTasksPlace);
      MailTaskFailure(TaskMessageName(*item->TaskClass), error);
    }
  }
}

// Goes from friendly name to class name to class. An unknown name gives an empty class name, which
// finds no class, so the result is false with an empty message. Where two classes share a friendly
// name, the one registered first is run.
bool TServerMaintenanceTaskManager::ExecuteTaskNow(const std::string& taskFriendlyName,
                                                   std::string& errorMessage) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  errorMessage.clear();
  const TServerMaintenanceTaskClass* taskClass = FindClass(FindClassName(taskFriendlyName));
  return taskClass && ExecuteTaskNow(*taskClass, errorMessage);
}

bool TServerMaintenanceTaskManager::ExecuteTaskNow(const TServerMaintenanceTaskClass& taskClass,
                                                   std::string& errorMessage) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  errorMessage.clear();
  LoadSettings();
  // Compared by address, so a second description with the same class name does not count as
  // registered.
  TServerMaintenanceTaskItem* item = FindItem(taskClass);
  if (!item) return false;
  const std::string friendlyName = taskClass.GetFriendlyName();
  ShowRoutingStatus(kStartingText, {friendlyName});
  try {
    RunTask(*item);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogRoutingException(error, kExecuteNowPlace);
    errorMessage = ExceptionClassAndMessage(error, ":");
    MailTaskFailure(TaskMessageName(taskClass), error);
    // The caller gets the failure as text as well as the log and the mail; nothing is rethrown
    // except what PassOnOutOfMemory lets through.
    return false;
  }
  ShowRoutingStatus(kCompletedText, {friendlyName});
  return true;
}

void TServerMaintenanceTaskManager::FillFriendlyNames(TStringList& names, bool onlyAutomatable) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  names.Clear();
  for (const std::unique_ptr<TServerMaintenanceTaskItem>& item : FItems)
    if (!onlyAutomatable || item->TaskClass->CanBeScheduled())
      names.Add(item->TaskClass->GetFriendlyName());
  names.Sort();
}

const TServerMaintenanceTaskClass* TServerMaintenanceTaskManager::FindClass(
    const std::string& className) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (const std::unique_ptr<TServerMaintenanceTaskItem>& item : FItems)
    if (item->TaskClass->ClassName == className) return item->TaskClass;
  return nullptr;
}

std::string TServerMaintenanceTaskManager::FindClassName(const std::string& friendlyName) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (const std::unique_ptr<TServerMaintenanceTaskItem>& item : FItems)
    if (item->TaskClass->GetFriendlyName() == friendlyName) return item->TaskClass->ClassName;
  return {};
}

std::string TServerMaintenanceTaskManager::FindFriendlyName(const std::string& className) {
  const TServerMaintenanceTaskClass* taskClass = FindClass(className);
  return taskClass ? taskClass->GetFriendlyName() : std::string();
}

TServerMaintenanceTaskItem* TServerMaintenanceTaskManager::FindItem(
    const TServerMaintenanceTaskClass& taskClass) {
  for (const std::unique_ptr<TServerMaintenanceTaskItem>& item : FItems)
    if (item->TaskClass == &taskClass) return item.get();
  return nullptr;
}

// Defaults are written on every call, even when the thread already runs, and before the thread
// starts, so that its first round finds them.
void TServerMaintenanceTaskManager::Start() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  WriteDefaults();
  std::lock_guard<std::mutex> threadGuard(FThreadLock);
  if (FWorkerThread) return;
  FWorkerThread = std::make_unique<TServerMaintenanceTaskThread>(*this);
  FWorkerThread->Start();
}

// Takes the thread out of the manager first, so a second Stop finds nothing to do and ThreadActive
// is false at once, even while a last task is still finishing.
void TServerMaintenanceTaskManager::Stop() {
  std::unique_ptr<TServerMaintenanceTaskThread> thread;
  {
    std::lock_guard<std::mutex> threadGuard(FThreadLock);
    thread = std::move(FWorkerThread);
  }
  // Joined without the manager's lock: the thread may be waiting for it to run its tasks.
  if (thread) {
    thread->ForcedShutdown();
    thread->WaitFor();
  }
}

bool TServerMaintenanceTaskManager::ThreadActive() {
  std::lock_guard<std::mutex> threadGuard(FThreadLock);
  return FWorkerThread != nullptr;
}

void TServerMaintenanceTaskManager::SetTiming(TTiming timing) {
  std::lock_guard<std::mutex> threadGuard(FThreadLock);
  FTiming = std::move(timing);
}

TServerMaintenanceTaskManager::TTiming TServerMaintenanceTaskManager::Timing() {
  std::lock_guard<std::mutex> threadGuard(FThreadLock);
  return FTiming;
}

// Reloads the settings, then returns copies, which the caller can read without the lock while
// later loads change the originals.
std::vector<TServerMaintenanceTaskItem> TServerMaintenanceTaskManager::Items() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  LoadSettings();
  std::vector<TServerMaintenanceTaskItem> items;
  for (const std::unique_ptr<TServerMaintenanceTaskItem>& item : FItems) {
    TServerMaintenanceTaskItem& copy = items.emplace_back();
    copy.TaskClass = item->TaskClass;
    copy.Execute = item->Execute;
    copy.TimesToExecute = item->TimesToExecute;
    copy.Settings.Assign(item->Settings);
  }
  return items;
}

TServerMaintenanceTaskManager& GetServerMaintenanceTaskManager() {
  static TServerMaintenanceTaskManager manager;
  return manager;
}

// Checks the name itself so that repeated calls add one procedure. The shut-down procedure goes
// through the accessor, which makes the manager if nobody has used it yet; Stop then has no thread
// to end.
void RegisterServerMaintenanceTasks() {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kUnitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(
        kShutdownPriority, kUnitName, nullptr, [] { GetServerMaintenanceTaskManager().Stop(); });
  } catch (const EFrameworkAlreadyRunning&) {
    // Too late for this run: the thread is stopped when the manager goes at exit.
  }
}

}  // namespace halyard
