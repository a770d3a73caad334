// The crash reporter, its process-wide hooks and the bridge that connects it to the program.
#include "ebobj/ebMadExceptLogger.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <typeinfo>

#include "core/DateUtils.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHaltHandler.h"
#include "core/ebLogIntf.h"
#include "core/ebStackTrace.h"
#include "ebobj/ebTransportServices.h"
#include "platform/FatalSignals.h"
#include "platform/ProcessInfo.h"
#include "platform/ProcessTasks.h"
#include "util/ebCommon.h"

namespace halyard {

namespace fs = std::filesystem;

namespace {

// Turns an exception into a text report and passes it through registered handlers, then to a file,
// standard error and a report window as the outcome requires. Exceptions arrive from
// RunWithCrashReport or the terminate handler and meet in HandleException. The bridge object plugs
// the program's own handlers into the reporter for as long as it lives: one logs and classifies
// reports, the other mails them. Handler lists and the box procedure are copied under their locks
// and called after release, so a callback may register, unregister or block without a deadlock.
constexpr const char* kForeignAbortClassName = "EAbort";
// Counts the plain name too: the names tried end in no counter, then "-1" up to "-9".
constexpr int kMaxReportNameAttempts = 10;

std::mutex gBoxLock;
TInformationBoxProc gInformationBox;

std::mutex gBridgeLock;
std::unique_ptr<TMadExceptLogger> gBridge;

// The procedure is copied so that gBoxLock is not held while a box waits for the user; otherwise
// SetInformationBoxProc would block until the box closed.
void ShowInformation(const std::string& text) {
  TInformationBoxProc box;
  {
    std::lock_guard<std::mutex> guard(gBoxLock);
    box = gInformationBox;
  }
  if (box) {
    box(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
}

// Labels are padded on the right to 19 characters so that the colons line up. A longer label, such
// as "inner exception message" with 23, is not cut and pushes its colon to the right.
std::string MadReportLine(const std::string& label, const std::string& value) {
  return Format("%-19s: %s", {label, value}) + "\r\n";
}

std::string CurrentUserName() {
  return ExceptionFactory().Username();
}

// A terminate handler must not return, so each path ends in _Exit, which runs no static
// destructors or exit handlers. The flag lets only the first entry report; a failure inside
// reporting that terminates again goes straight to the exit.
[[noreturn]] void OnTerminate() {
  static std::atomic<bool> entered{false};
  if (!entered.exchange(true)) {
    std::exception_ptr current = std::current_exception();
    // Terminate can be called with no exception in flight; a made-up one gives the report a class
    // and message.
    if (!current)
      current = std::make_exception_ptr(Exception("Terminated without an active exception"));
    CrashReporter().HandleException(current, true);
  }
  std::_Exit(kFatalExitCode);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TCrashReport::TCrashReport(std::exception_ptr exception, std::string bugReport, bool onMainThread)
    : FException(std::move(exception)),
      FBugReport(std::move(bugReport)),
      FOnMainThread(onMainThread) {
  // Rethrowing a null exception_ptr is undefined, so the null case leaves here with FError null.
  if (!FException) return;
  try {
    // Rethrowing is how the type behind an exception_ptr is found. Only the program's own
    // Exception is cloned; any other kind leaves FError null, and handlers must allow for that.
    std::rethrow_exception(FException);
  } catch (const Exception& e) {
    FError = e.Clone();
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------

int TCrashReporter::RegisterExceptionHandler(TCrashExceptionHandler handler) {
  std::lock_guard<std::mutex> guard(FLock);
  FExceptionHandlers.emplace_back(FNextId, std::move(handler));
  // Both handler lists draw on the same counter, so an id is unique across them. Unregistering an
  // id that is not in the list does nothing.
  return FNextId++;
}

void TCrashReporter::UnregisterExceptionHandler(int id) {
  std::lock_guard<std::mutex> guard(FLock);
  std::erase_if(FExceptionHandlers, [id](const auto& entry) { return entry.first == id; });
}

int TCrashReporter::RegisterActionHandler(TCrashActionHandler handler) {
  std::lock_guard<std::mutex> guard(FLock);
  FActionHandlers.emplace_back(FNextId, std::move(handler));
  return FNextId++;
}

void TCrashReporter::UnregisterActionHandler(int id) {
  std::lock_guard<std::mutex> guard(FLock);
  std::erase_if(FActionHandlers, [id](const auto& entry) { return entry.first == id; });
}

void TCrashReporter::SetReportWindow(TCrashReportWindow window) {
  std::lock_guard<std::mutex> guard(FLock);
  FWindow = std::move(window);
}

// A handled, non-fatal report is neither written nor shown; an unhandled one is written and then
// shown; a fatal one is written even when handled. The outer catch keeps any failure inside, and
// the result is then the value of handled reached so far.
bool TCrashReporter::HandleException(std::exception_ptr exception, bool fatal) {
  bool handled = false;
  try {
    TCrashReport report(exception, BuildReport(exception), IsProcessMainThread());
    std::vector<std::pair<int, TCrashExceptionHandler>> handlers;
    TCrashReportWindow window;
    {
      std::lock_guard<std::mutex> guard(FLock);
      handlers = FExceptionHandlers;
      window = FWindow;
    }
    // The handlers share one flag and one report, so a later handler sees and may overwrite what
    // an earlier one set. If one raises, its changes up to that point stay.
    for (auto& [id, handler] : handlers) {
      try {
        handler(report, handled);
      } catch (...) {
        // A handler's failure must not hide the report.
      }
    }
    if (!handled || fatal) {
      // Written after the handlers have run, so the file holds any text they put in with
      // SetBugReport, and before the window opens, so the file does not depend on the window.
      WriteReportFile(report.BugReport());
      std::fprintf(stderr, "%s\n", report.BugReport().c_str());
      std::fflush(stderr);
    }
    if (!handled && !fatal && window) window(report);
  } catch (...) {
  }
  return handled;
}

bool TCrashReporter::PerformAction(int action, TCrashReport& report) {
  std::vector<std::pair<int, TCrashActionHandler>> handlers;
  {
    std::lock_guard<std::mutex> guard(FLock);
    handlers = FActionHandlers;
  }
  bool handled = false;
  for (auto& [id, handler] : handlers) {
    try {
      handler(action, report, handled);
    } catch (...) {
    }
  }
  return handled;
}

std::string TCrashReporter::BuildReport(const std::exception_ptr& exception) {
  std::string report = "Unhandled exception\r\n";
  report += MadReportLine("date/time", FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()));
  report += MadReportLine("process id", std::to_string(CurrentProcessId()));
  std::string thread = std::to_string(SystemThreadId());
  if (IsProcessMainThread()) thread += " (main thread)";
  report += MadReportLine("thread id", thread);
  try {
    if (exception) std::rethrow_exception(exception);
    report += MadReportLine("exception class", "(none)");
  } catch (const Exception& e) {
    int depth = 0;
    // Walks the chain from the outermost exception inwards. The first pair of lines has no prefix,
    // and every deeper level gets the same "inner " prefix.
    for (const Exception* current = &e; current; current = current->InnerException(), ++depth) {
      std::string prefix = depth == 0 ? "" : "inner ";
      report += MadReportLine(prefix + "exception class", current->ClassName());
      report += MadReportLine(prefix + "exception message", current->Message());
    }
  } catch (const std::exception& e) {
    report += MadReportLine("exception class", ClassNameOf(typeid(e)));
    report += MadReportLine("exception message", e.what());
  } catch (...) {
    report += MadReportLine("exception class", "Unknown exception");
  }
  std::string stack = StackTraceReport(false);
  if (!stack.empty()) report += "\r\n" + stack;
  return report;
}

std::string TCrashReporter::WriteReportFile(const std::string& text) {
  auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::string stem = FatalReportFolder() + "/exception-" + std::to_string(CurrentProcessId()) +
                     "-" + std::to_string(stamp);
  // Reports of two threads within one millisecond get a counter after the stamp.
  for (int attempt = 0; attempt < kMaxReportNameAttempts; ++attempt) {
    std::string path = stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".txt";
    if (WriteOwnerOnlyFile(path, text)) return path;
    // If the write failed and nothing exists at the path, another name would not help, so it gives
    // up. symlink_status does not follow links, so a dangling link still counts as a taken name.
    if (!fs::exists(fs::symlink_status(path))) return std::string();  // not a name clash
  }
  return std::string();
}

// Never destroyed: the bridge, a terminate or a crash on another thread may reach it while the
// process's statics are going, whatever the order in which they go.
TCrashReporter& CrashReporter() {
  static TCrashReporter* reporter = new TCrashReporter;
  return *reporter;
}

void InstallCrashReportHandlers() {
  std::set_terminate(OnTerminate);
  InstallFatalSignalHandlers(FatalReportFolder());
}

// The result tells only whether an exception escaped: it is false even when a handler dealt with
// it. The report is not fatal, so the window may be shown and the caller goes on afterwards.
bool RunWithCrashReport(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    CrashReporter().HandleException(std::current_exception());
    return false;
  }
}

void SetInformationBoxProc(TInformationBoxProc proc) {
  std::lock_guard<std::mutex> guard(gBoxLock);
  gInformationBox = std::move(proc);
}

// ---------------------------------------------------------------------------------------------

TMadExceptLogger::TMadExceptLogger()
    : FExceptionHandlerId(CrashReporter().RegisterExceptionHandler(ExceptionHandler)),
      FActionHandlerId(CrashReporter().RegisterActionHandler(ActionHandler)) {}

// Both handlers are static and use no bridge members, so a copy that HandleException took earlier
// can still run after the bridge is gone.
TMadExceptLogger::~TMadExceptLogger() {
  CrashReporter().UnregisterActionHandler(FActionHandlerId);
  CrashReporter().UnregisterExceptionHandler(FExceptionHandlerId);
}

// The log entry is made first and so holds the text without the user's name. For exceptions
// outside the program's class Error() is null, every cast below gives null, and the report only
// gets its heading.
void TMadExceptLogger::ExceptionHandler(TCrashReport& report, bool& handled) {
  // The log is best effort here; the report goes on regardless.
  LogWithoutRaising([&] {
    if (!IsFrameworkStopped())
      Framework()->Log()->SendString(llError, kUnhandledExceptionLogText, report.BugReport());
  });
  try {
    const Exception* error = report.Error();
    bool onMainThread = report.OnMainThread();
    // These reports leave before the user-name heading and the message boxes, on any thread.
    if (const auto* hl7 = dynamic_cast<const EHL7Exception*>(error)) {
      if (onMainThread && !SameText(hl7->ForeignClassName(), kForeignAbortClassName))
        handled = false;
      return;
    }
    // Boxes are shown from the main thread only; the same kinds on another thread go on as
    // ordinary reports. Where handled becomes true it is set before the box, so it stands even if
    // showing the box raises.
    if (onMainThread) {
      if (dynamic_cast<const EPrinter*>(error)) {
        handled = true;
        ShowInformation(error->Message());
        return;
      }
      if (dynamic_cast<const EOutOfResources*>(error)) {
        handled = true;
        ShowInformation(kOutOfResourcesText);
        return;
      }
      if (dynamic_cast<const EPKIException*>(error)) {
        // Unlike the other kinds here, the plain message does not replace the report: with handled
        // false it is still written and shown.
        handled = false;
        ShowInformation(error->Message());
        return;
      }
      if (dynamic_cast<const EwltException*>(error)) {
        handled = true;
        // The silent kind is marked handled without a box, which leaves the log entry as its only
        // trace unless the report is fatal.
        if (!dynamic_cast<const EidSilentException*>(error))
          ShowInformation(kServerConnectionProblem + error->Message());
        return;
      }
    }
    report.SetBugReport(CurrentUserName() + "\r\n" + report.BugReport());
  } catch (...) {
    // Nothing escapes to the crash reporter.
  }
}

// Other actions and EHL7Exception reports return with handled untouched, so another handler may
// still answer them.
void TMadExceptLogger::ActionHandler(int action, TCrashReport& report, bool& handled) {
  if (action != kCrashActionSendReport || dynamic_cast<const EHL7Exception*>(report.Error()))
    return;
  if (IsFrameworkStopped()) {
    handled = false;
    return;
  }
  try {
    TRef<IEMailSender> sender = EMailSender();
    // Raised only to reach the catch below, so a missing sender ends like a failed send, with
    // handled false.
    if (!sender) throw EQDException("No e-mail sender is installed");
    sender->SendAdminMessage(report.BugReport(), std::string(), CurrentUserName(), nullptr, false,
                             std::string());
    handled = true;
  } catch (...) {
    handled = false;
  }
}

void StartMadExceptLogger() {
  std::lock_guard<std::mutex> guard(gBridgeLock);
  // A second call keeps the existing bridge; a second one would register the handlers again and
  // log each report twice. The constructor takes the reporter's lock while gBridgeLock is held, so
  // code holding the reporter's lock must not call in here.
  if (!gBridge) gBridge = std::make_unique<TMadExceptLogger>();
}

void StopMadExceptLogger() {
  std::lock_guard<std::mutex> guard(gBridgeLock);
  gBridge.reset();
}

}  // namespace halyard
