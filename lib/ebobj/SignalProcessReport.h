// The process state report on request: every running copy of the program listens, on a background
// thread, for requests from other local processes of the same user and answers each by writing a
// report of its threads and their stacks to its log folder. A copy started with
// "-signalprocessreport_pid=<pid>" only sends that request to the process <pid> and ends.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Thread.h"

namespace halyard {

class TLocalRequestListener;
using TDateTime = double;

inline constexpr const char* kSignalProcessReportSwitch = "signalprocessreport_pid";
inline constexpr const char* kSignalProcessReportEventPrefix = "signalprocessreport_pid=";
// The listener of process <pid> is the abstract socket "halyard/" + EventName(pid).
inline constexpr const char* kSignalProcessReportListenerPrefix = "halyard/";
// How long the requesting copy waits for the running copy's answer.
inline constexpr int kSignalProcessReportAnswerMs = 10000;
inline constexpr const char* kSignalProcessReportNoListener =
    "Process state reports are not available: ";
inline constexpr const char* kSignalProcessReportUsage =
    "Signalled PID to generate process state report usage:\n"
    "  -signalprocessreport_pid=PID\n";

// The text of a process state report.
using TProcessStateReportBuilder = std::function<std::string()>;

// The report of the running process: a header (time, process id, executable, memory) and, for
// each thread the kernel lists, its id, name, state and call stack.
std::string ProcessStateReport();

// What the switch asked for and what the program prints before it ends.
struct TSignalSwitchOutcome {
  bool Requested = false;  // the switch was given: the program ends with ExitCode
  int ExitCode = 0;
  std::string Output;       // for standard output
  std::string ErrorOutput;  // for standard error
};

// The thread that waits for report requests and writes the reports.
class TSignalProcessReport : public TThread {
 public:
  // Starts listening at once; the thread runs from Start (or at once unless createSuspended,
  // through NewThread). The report is a diagnostic extra: when the listener cannot be made (its
  // name may be taken by another local user), the object is made all the same, does not listen,
  // and ListenError says why.
  explicit TSignalProcessReport(bool createSuspended);
  // Stops listening and waits for the thread.
  ~TSignalProcessReport() override;

  // "signalprocessreport_pid=" and the process id.
  static std::string EventName(int processID);
  static std::string EventName();
  // Asks process `processID` for a report; raises EOSError when it does not listen, is not a
  // process of this user that may be asked, or does not answer.
  static void Signal(int processID);
  // The outcome of the switch among `params`; signalling happens here.
  static TSignalSwitchOutcome RunSignalSwitch(const std::vector<std::string>& params);
  // With the switch on the command line: prints the outcome and ends the process with its exit
  // code (non-zero when signalling failed). Without it: returns.
  static void SignalEventAndExit();

  // The report folder, ending in "/": the folder part of the "target" switch's value, otherwise
  // the program's data folder; its sub-folder "Log" (in any letter case) when that exists.
  static std::string LogPath();
  // EventName() + "-" + the local time as "yyyymmddhhnnsszzz" + ".txt".
  static std::string LogFileName(TDateTime now);
  static std::string LogFileName();

  // Writes one report now and returns the path of the file.
  std::string WriteReport();
  // Replaces the report text (for tests); empty restores the process report.
  void SetReportBuilder(TProcessStateReportBuilder builder);
  int ReportsWritten() const { return FReportsWritten.load(); }
  bool Listening() const { return FEvent != nullptr; }
  // Why the listener could not be made; empty while listening.
  const std::string& ListenError() const { return FListenError; }

 protected:
  void Execute() override;
  void TerminatedSet() override;

 private:
  std::unique_ptr<TLocalRequestListener> FEvent;  // null when it could not be made
  std::string FListenError;
  std::mutex FBuilderLock;
  TProcessStateReportBuilder FBuilder;
  std::string FLastFileName;
  std::atomic<int> FReportsWritten{0};
};

// The program's start: handles the switch (which may end the process), then starts the report
// thread. A listener that cannot be made is logged at level 2 (llError) through the framework's
// log (standard error while no framework runs) and the program goes on without state reports.
// FinalizeSignalProcessReport stops and frees it.
void InitializeSignalProcessReport();
void FinalizeSignalProcessReport();

}  // namespace halyard
