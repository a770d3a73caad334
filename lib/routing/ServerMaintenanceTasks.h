// Maintenance tasks: task classes registered at start-up, switched on and scheduled by hour in
// the global settings, run by a thread once an hour or at once by name.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/StringList.h"

namespace halyard {

inline constexpr const char* kMaintenanceSection = "ServerMaintenance";

// The hours of the day as a mask, bit h for hour h (0: midnight to 1 am, 23: 11 pm to midnight).
using TServerMaintenanceTaskExecuteTimes = std::uint32_t;
inline constexpr TServerMaintenanceTaskExecuteTimes ExecuteTimeBit(int hour) {
  return TServerMaintenanceTaskExecuteTimes{1} << hour;
}
// The settings name of an hour: "12 am", "1 am", … "11 am", "12 pm", "1 pm", … "11 pm".
std::string ExecuteTimeName(int hour);

// The base of maintenance tasks. The static members are what the manager asks of a task class
// without making one; a task class hides those it answers differently and gives its own name as
// kClassName.
class TServerMaintenanceTask {
 public:
  explicit TServerMaintenanceTask(std::string className);
  virtual ~TServerMaintenanceTask();
  TServerMaintenanceTask(const TServerMaintenanceTask&) = delete;
  TServerMaintenanceTask& operator=(const TServerMaintenanceTask&) = delete;

  virtual void Execute() {}
  // The task's settings as name=value lines, filled before Execute.
  TStringList& Strings() { return FStrings; }

  static std::string GetFriendlyName() { return "Unnamed!"; }
  static void GetConfigNames(TStringList& names) { names.Clear(); }
  static bool ValidateEntry(const std::string&, const std::string&) { return true; }
  static std::string ValidateError(const std::string&, const std::string&) {
    return "Value must be a number.";
  }
  static void GetEntryOptions(const std::string&, TStringList& options) { options.Clear(); }
  static bool CanBeScheduled() { return true; }
  static bool DefaultOn() { return false; }
  static bool InitializeDefaultSettings(TStringList&) { return false; }
  static bool InitializeDefaultTimes(TServerMaintenanceTaskExecuteTimes& times) {
    times = 0;
    return false;
  }

 private:
  std::string FClassName;
  TStringList FStrings;
};

// A task class: its name and what the manager asks of it. One object per class
// (MaintenanceTaskClass<T>()), compared by address.
struct TServerMaintenanceTaskClass {
  std::string ClassName;
  std::function<std::unique_ptr<TServerMaintenanceTask>()> Create;
  std::function<std::string()> GetFriendlyName;
  std::function<bool()> CanBeScheduled;
  std::function<bool()> DefaultOn;
  std::function<bool(TStringList&)> InitializeDefaultSettings;
  std::function<bool(TServerMaintenanceTaskExecuteTimes&)> InitializeDefaultTimes;
  std::function<void(TStringList&)> GetConfigNames;
  std::function<bool(const std::string&, const std::string&)> ValidateEntry;
  std::function<std::string(const std::string&, const std::string&)> ValidateError;
};

template <class T>
const TServerMaintenanceTaskClass& MaintenanceTaskClass() {
  static const TServerMaintenanceTaskClass taskClass{
      T::kClassName,
      [] { return std::unique_ptr<TServerMaintenanceTask>(new T()); },
      &T::GetFriendlyName,
      &T::CanBeScheduled,
      &T::DefaultOn,
      &T::InitializeDefaultSettings,
      &T::InitializeDefaultTimes,
      &T::GetConfigNames,
      &T::ValidateEntry,
      &T::ValidateError};
  return taskClass;
}

// One registered task class with the settings last loaded for it.
struct TServerMaintenanceTaskItem {
  const TServerMaintenanceTaskClass* TaskClass = nullptr;
  bool Execute = false;
  TServerMaintenanceTaskExecuteTimes TimesToExecute = 0;
  TStringList Settings;
};

class TServerMaintenanceTaskThread;

// The registry of task classes, their runs and the hourly thread. Every operation holds the
// manager's one lock, so runs never overlap.
class TServerMaintenanceTaskManager {
 public:
  // What tests replace: the clock, and the wait from a moment to the next hourly run (by
  // default the rest of the hour, a random part of the next 50 minutes and one second).
  struct TTiming {
    std::function<TDateTime()> Clock;
    std::function<std::chrono::milliseconds(TDateTime now)> DelayToNextRun;
  };

  TServerMaintenanceTaskManager();
  ~TServerMaintenanceTaskManager();
  TServerMaintenanceTaskManager(const TServerMaintenanceTaskManager&) = delete;
  TServerMaintenanceTaskManager& operator=(const TServerMaintenanceTaskManager&) = delete;

  // Adds a class once; a class whose name is registered already is ignored.
  void RegisterServerMaintenanceTaskClass(const TServerMaintenanceTaskClass& taskClass);
  // Runs the switched-on tasks scheduled for the hour (0-23); a task's failure is logged and
  // mailed to the administrators and the next task runs.
  void ExecuteTasks(int hour);
  // Runs one task at once, switched on or not; false with the failure in `errorMessage`, or
  // false and empty for a task that is not registered.
  bool ExecuteTaskNow(const std::string& taskFriendlyName, std::string& errorMessage);
  bool ExecuteTaskNow(const TServerMaintenanceTaskClass& taskClass, std::string& errorMessage);
  // The friendly names, sorted; with `onlyAutomatable` only those of tasks that can be scheduled.
  void FillFriendlyNames(TStringList& names, bool onlyAutomatable);
  const TServerMaintenanceTaskClass* FindClass(const std::string& className);
  std::string FindClassName(const std::string& friendlyName);
  std::string FindFriendlyName(const std::string& className);
  // Writes the defaults of every task not yet set, then starts the thread unless it runs.
  void Start();
  // Ends the thread; a task it is running finishes first.
  void Stop();
  bool ThreadActive();

  void SetTiming(TTiming timing);
  // The items as last loaded (for tests and an editor).
  std::vector<TServerMaintenanceTaskItem> Items();

 private:
  friend class TServerMaintenanceTaskThread;
  void LoadSettings();
  void WriteDefaults();
  void RunTask(TServerMaintenanceTaskItem& item);
  TServerMaintenanceTaskItem* FindItem(const TServerMaintenanceTaskClass& taskClass);
  TTiming Timing();

  std::recursive_mutex FLock;
  std::vector<std::unique_ptr<TServerMaintenanceTaskItem>> FItems;
  std::mutex FThreadLock;  // guards FWorkerThread and FTiming
  std::unique_ptr<TServerMaintenanceTaskThread> FWorkerThread;
  TTiming FTiming;
};

// The process's manager, made on first use.
TServerMaintenanceTaskManager& GetServerMaintenanceTaskManager();
// Registers the "ServerMaintenanceTasks" shut-down procedure (priority 500), which stops the
// thread.
void RegisterServerMaintenanceTasks();

}  // namespace halyard
