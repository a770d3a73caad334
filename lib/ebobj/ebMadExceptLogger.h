// The crash reporter and its bridge to the program: exceptions that nothing handled (escaping a
// thread, reaching std::terminate, or fatal signals) are reported; the bridge logs each one,
// answers well-known kinds with a plain message, heads other reports with the user's name and
// mails a report the user chooses to send to the administrator.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Exception.h"

namespace halyard {

inline constexpr const char* kUnhandledExceptionLogText = "Unhandled exception";
inline constexpr const char* kOutOfResourcesText =
    "Your PC does not have enough resources to display this";
inline constexpr const char* kServerConnectionProblem = "Server connection problem\r\n";
// The report window's action that sends the report.
inline constexpr int kCrashActionSendReport = 0;

// One report: the exception, the report text (which handlers may replace) and where it was met.
class TCrashReport {
 public:
  TCrashReport(std::exception_ptr exception, std::string bugReport, bool onMainThread);

  const std::exception_ptr& ExceptionPtr() const { return FException; }
  // The exception as the program's exception class, or null for any other kind.
  const Exception* Error() const { return FError.get(); }
  const std::string& BugReport() const { return FBugReport; }
  void SetBugReport(std::string text) { FBugReport = std::move(text); }
  bool OnMainThread() const { return FOnMainThread; }

 private:
  std::exception_ptr FException;
  std::shared_ptr<const Exception> FError;
  std::string FBugReport;
  bool FOnMainThread;
};

// Called for every reported exception; sets handled when the program has dealt with it.
using TCrashExceptionHandler = std::function<void(TCrashReport& report, bool& handled)>;
// Called when the user picks an action in the report window.
using TCrashActionHandler = std::function<void(int action, TCrashReport& report, bool& handled)>;
// Shows a report the program did not handle and lets the user pick actions (PerformAction).
using TCrashReportWindow = std::function<void(TCrashReport& report)>;

// The process-wide crash reporter.
class TCrashReporter {
 public:
  int RegisterExceptionHandler(TCrashExceptionHandler handler);
  void UnregisterExceptionHandler(int id);
  int RegisterActionHandler(TCrashActionHandler handler);
  void UnregisterActionHandler(int id);
  void SetReportWindow(TCrashReportWindow window);

  // Reports an exception nothing handled: passes the report to the exception handlers in
  // registration order and, unless one handled it, writes it to the report folder and standard
  // error and shows it in the report window. A fatal report (the process is about to end) is
  // always written and never shown. Returns whether the program handled it. Never raises.
  bool HandleException(std::exception_ptr exception, bool fatal = false);
  // Passes the user's action to the action handlers; returns whether one handled it.
  bool PerformAction(int action, TCrashReport& report);

  // The report text of an exception: time, process and thread, the exception chain and the
  // calling thread's stack.
  static std::string BuildReport(const std::exception_ptr& exception);
  // Writes the report to a new owner-only file "<FatalReportFolder>/exception-<pid>-<ms>.txt"
  // ("-<n>" after the stamp when that name is taken); returns the path, or empty text when it
  // could not be written.
  static std::string WriteReportFile(const std::string& text);

 private:
  std::mutex FLock;
  int FNextId = 1;
  std::vector<std::pair<int, TCrashExceptionHandler>> FExceptionHandlers;
  std::vector<std::pair<int, TCrashActionHandler>> FActionHandlers;
  TCrashReportWindow FWindow;
};

TCrashReporter& CrashReporter();

// Installs std::set_terminate (an exception escaping to it is reported, then the process ends
// with exit code 255) and the fatal-signal handlers, which write to the current report folder.
// Call again when the report folder changes.
void InstallCrashReportHandlers();

// Runs `work` as the top-level catch of a thread: an exception escaping it is reported. Returns
// false when one escaped.
bool RunWithCrashReport(const std::function<void()>& work);

// Shows text in an information box with an OK button; the user interface installs it. Without one
// the text goes to standard error.
using TInformationBoxProc = std::function<void(const std::string& text)>;
void SetInformationBoxProc(TInformationBoxProc proc);

// Connects the crash reporter to the program: the exception handler logs every report and answers
// by class, the action handler mails reports the user sends. Keeps no state of its own.
class TMadExceptLogger {
 public:
  // Registers both handlers with the crash reporter.
  TMadExceptLogger();
  // Unregisters them in the reverse order.
  ~TMadExceptLogger();
  TMadExceptLogger(const TMadExceptLogger&) = delete;
  TMadExceptLogger& operator=(const TMadExceptLogger&) = delete;

  static void ExceptionHandler(TCrashReport& report, bool& handled);
  static void ActionHandler(int action, TCrashReport& report, bool& handled);

 private:
  int FExceptionHandlerId;
  int FActionHandlerId;
};

// The program's start makes the one bridge; its end frees it.
void StartMadExceptLogger();
void StopMadExceptLogger();

}  // namespace halyard
