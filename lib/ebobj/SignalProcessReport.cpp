// The state-report thread, its report and the switch that asks another copy for one.
#include "ebobj/SignalProcessReport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/DateUtils.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStackTrace.h"
#include "ebobj/ebFrameUtil.h"
#include "platform/AtomicFile.h"
#include "platform/FolderWalk.h"
#include "platform/LocalRequestChannel.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"
#include "platform/ProcessTasks.h"
#include "util/ebCmdLine.h"
#include "util/ebString.h"

namespace halyard {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogFolderName = "Log";
constexpr const char* kReportStampFormat = "yyyymmddhhnnsszzz";

std::mutex gInstanceLock;
std::unique_ptr<TSignalProcessReport> gInstance;

std::string ListenerName(int processID) {
  return std::string(kSignalProcessReportListenerPrefix) +
         TSignalProcessReport::EventName(processID);
}

// The debugger-output line of the platform: standard error, one write per line.
void DebugOutput(const std::string& text) {
  std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string ReportLine(const std::string& label, const std::string& value) {
  return Format("%-19s: %s", {label, value}) + "\r\n";
}

// The folder of the program's data when no "target" is given.
std::string DataFolder() {
  return IncludeTrailingPathDelimiter(DataHome()) + "Quandrel/" +
         ExtractFileNameWithoutExt(ExecutableName()) + "/";
}

// The program runs on without state reports; the log says why.
void LogNoListener(const std::string& reason) {
  if (!IsFrameworkStopped() && LogWithoutRaising([&] {
        Framework()->Log()->SendString(llError, kSignalProcessReportNoListener, reason);
      }))
    return;
  DebugOutput(kSignalProcessReportNoListener + reason);
}

}  // namespace

std::string ProcessStateReport() {
  std::vector<TProcessTask> tasks = ProcessTasks();
  TSystemMemoryStatus memory = SystemMemoryStatus();
  THeapMemoryStatus heap = HeapMemoryStatus();
  std::string report = "Process state report\r\n";
  report += ReportLine("date/time", FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()));
  report += ReportLine("process id", std::to_string(CurrentProcessId()));
  report += ReportLine("executable", ExecutablePath());
  report += ReportLine("memory load", std::to_string(memory.MemoryLoad) + "%");
  report += ReportLine("heap in use", std::to_string(heap.Allocated) + " bytes");
  report += ReportLine("threads", std::to_string(tasks.size()));
  std::uint32_t self = SystemThreadId();
  std::uint32_t mainThread = MainThreadSystemId();
  for (const TProcessTask& task : tasks) {
    report += "\r\n";
    std::string title = "thread " + std::to_string(task.Tid) + " \"" + task.Name + "\" state " +
                        std::string(1, task.State);
    if (task.Tid == mainThread) title += " (main thread)";
    if (task.Tid == self) title += " (reporting thread)";
    report += title + "\r\n";
    std::string stack = ThreadStackReport(false, task.Tid == self ? 0 : task.Tid);
    report += stack.empty() ? "(no stack)\r\n" : stack;
  }
  return report;
}

// ---------------------------------------------------------------------------------------------

TSignalProcessReport::TSignalProcessReport(bool createSuspended) : TThread(createSuspended) {
  try {
    FEvent = std::make_unique<TLocalRequestListener>(ListenerName(CurrentProcessId()));
  } catch (const Exception& e) {
    FListenError = e.Message();
  }
  NameThreadForDebugging("StateReport", ThreadID());
}

TSignalProcessReport::~TSignalProcessReport() {
  TerminateAndWait();
}

std::string TSignalProcessReport::EventName(int processID) {
  return kSignalProcessReportEventPrefix + std::to_string(processID);
}

std::string TSignalProcessReport::EventName() {
  return EventName(static_cast<int>(CurrentProcessId()));
}

void TSignalProcessReport::Signal(int processID) {
  if (processID <= 0) throw EOSError("Invalid process id " + std::to_string(processID));
  SendLocalRequest(ListenerName(processID), processID, kSignalProcessReportAnswerMs);
}

TSignalSwitchOutcome TSignalProcessReport::RunSignalSwitch(const std::vector<std::string>& params) {
  TSignalSwitchOutcome outcome;
  std::string value;
  if (!FindSwitchValue(params, kSignalProcessReportSwitch, value)) return outcome;
  outcome.Requested = true;
  int processID = StrToIntDef(Trim(value), 0);
  if (processID == 0) {
    outcome.Output = kSignalProcessReportUsage;
    return outcome;
  }
  try {
    Signal(processID);
    outcome.Output =
        "Signalled event " + EventName(processID) + " to generate process state report\n";
  } catch (const Exception& e) {
    outcome.ErrorOutput =
        "Could not signal event " + EventName(processID) + ": " + e.Message() + "\n";
    outcome.ExitCode = 1;
  }
  return outcome;
}

void TSignalProcessReport::SignalEventAndExit() {
  TSignalSwitchOutcome outcome = RunSignalSwitch(CmdLineParams());
  if (!outcome.Requested) return;
  std::fputs(outcome.Output.c_str(), stdout);
  std::fputs(outcome.ErrorOutput.c_str(), stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(outcome.ExitCode);
}

std::string TSignalProcessReport::LogPath() {
  std::string target;
  std::string base;
  if (GetTargetSwitch(target) && !target.empty()) {
    base = ExtractFilePath(target);
    if (base.empty()) base = "./";
  } else {
    base = DataFolder();
  }
  // The log folder is "Log" wherever letter case does not matter; here any case is accepted,
  // the exact spelling first.
  std::error_code error;
  if (fs::is_directory(base + kLogFolderName, error)) return base + kLogFolderName + "/";
  for (const fs::directory_entry& entry : FolderEntries(base, error)) {
    std::string name = entry.path().filename().string();
    if (SameText(name, kLogFolderName) && entry.is_directory(error)) return base + name + "/";
  }
  return base;
}

std::string TSignalProcessReport::LogFileName(TDateTime now) {
  return EventName() + "-" + FormatDateTime(kReportStampFormat, now) + ".txt";
}

std::string TSignalProcessReport::LogFileName() {
  return LogFileName(Now());
}

void TSignalProcessReport::SetReportBuilder(TProcessStateReportBuilder builder) {
  std::lock_guard<std::mutex> guard(FBuilderLock);
  FBuilder = std::move(builder);
}

std::string TSignalProcessReport::WriteReport() {
  TProcessStateReportBuilder builder;
  {
    std::lock_guard<std::mutex> guard(FBuilderLock);
    builder = FBuilder;
  }
  std::string text = builder ? builder() : ProcessStateReport();
  std::string folder = LogPath();
  std::string name = LogFileName();
  // Two reports within one millisecond would share a name; the later one waits for the next.
  while (name == FLastFileName) {
    Sleep(1);
    name = LogFileName();
  }
  std::string path = folder + name;
  // Readers never see a half-written report, and a file of the same name is replaced whole.
  WriteFileAtomically(path, text);
  FLastFileName = name;
  ++FReportsWritten;
  return path;
}

void TSignalProcessReport::Execute() {
  if (!FEvent) return;
  while (!Terminated() && FEvent->WaitForRequests()) {
    // A report that fails is told on the debug output, and the next signal is served.
    const std::shared_ptr<const Exception> failure = RunKeepingFailure([&] { WriteReport(); });
    if (failure)
      LogWithoutRaising([&] {
        DebugOutput("Failed to output " + EventName() + ": " + failure->ClassName() + " : " +
                    failure->Message());
      });
  }
}

void TSignalProcessReport::TerminatedSet() {
  if (FEvent) FEvent->Wake();
}

void InitializeSignalProcessReport() {
  TSignalProcessReport::SignalEventAndExit();
  std::lock_guard<std::mutex> guard(gInstanceLock);
  if (gInstance) return;
  gInstance.reset(new TSignalProcessReport(true));
  if (!gInstance->Listening()) LogNoListener(gInstance->ListenError());
  gInstance->Start();
}

void FinalizeSignalProcessReport() {
  std::unique_ptr<TSignalProcessReport> instance;
  {
    std::lock_guard<std::mutex> guard(gInstanceLock);
    instance = std::move(gInstance);
  }
}

}  // namespace halyard
