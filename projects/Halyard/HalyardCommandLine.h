// The program block: what Halyard's command line asks for, in the order it is served. One start
// either serves one-shot commands and ends without a window, or becomes the tray application.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Halyard/HalyardSingleInstance.h"
#include "core/Exception.h"

namespace halyard {

// The application object's title.
inline constexpr const char* kHalyardApplicationTitle = "Quandrel Referral Client";

// Switches of the command line.
inline constexpr const char* kUpgradeTaskSwitch = "upgrade_task";
inline constexpr const char* kAddExplorerVerbSwitch = "AddExplorerContextMenuOptions";
inline constexpr const char* kRemoveExplorerVerbSwitch = "RemoveExplorerContextMenuOptions";
inline constexpr const char* kUninstallSwitch = "uninstall";
inline constexpr const char* kKillRunningParam = "-killrunning";
inline constexpr const char* kUninstallParam = "-uninstall";
inline constexpr const char* kCapShortcutParam = "-cap_shortcut";

// The scheduled-task switches, in the order they are served.
enum class THalyardTaskSwitch {
  InstallStartInAllSessions,
  StartInAllSessions,
  InstallUpdate,
  UninstallStartInAllSessions,
  UninstallUpdate,
};
struct THalyardTaskSwitchName {
  THalyardTaskSwitch Task;
  const char* Name;
};
inline constexpr THalyardTaskSwitchName kHalyardTaskSwitches[] = {
    {THalyardTaskSwitch::InstallStartInAllSessions, "InstallTask_StartHalyardInAllUserSessions"},
    {THalyardTaskSwitch::StartInAllSessions, "StartHalyardInAllUserSessions"},
    {THalyardTaskSwitch::InstallUpdate, "InstallTask_Update"},
    {THalyardTaskSwitch::UninstallStartInAllSessions,
     "UnInstallTask_StartHalyardInAllUserSessions"},
    {THalyardTaskSwitch::UninstallUpdate, "UnInstallTask_Update"},
};

// A parameter equals "-" or "/" and `name`, without regard to case; unlike HasCmdLineSwitch a
// "=value" suffix stops the match.
bool HasPlainSwitch(const std::vector<std::string>& params, std::string_view name);
// The first parameter equals `literal` (which carries its own leading "-"), without regard to
// case.
bool FirstParamIs(const std::vector<std::string>& params, std::string_view literal);
// The first parameter, lower-cased, contains ".pdf" anywhere.
bool FirstParamIsPDF(const std::vector<std::string>& params);

// What the program block has served. Each action is one step of the start; tests and the
// command-line fuzzer record them in place of running them.
class IHalyardStartActions {
 public:
  virtual ~IHalyardStartActions() = default;
  virtual void RunUpgradeTask() = 0;
  virtual void AddExplorerVerb() = 0;
  virtual void RemoveExplorerVerb() = 0;
  // Hands the PDF to the running copy; true when it took it. May raise.
  virtual bool ForwardPDFToRunningInstance(const std::string& path) = 0;
  // A failure of forwarding, other than an abort, for the log.
  virtual void LogForwardingFailure(const Exception& e) = 0;
  virtual void InitialiseApplication(const std::string& title) = 0;
  virtual void RunTaskSwitch(THalyardTaskSwitch task) = 0;
  // Asks a running copy to end and waits for its answer (its user may be asked about a changed
  // record first), not for its end.
  virtual THalyardStopAnswer PostShutdownToRunningInstance() = 0;
  virtual void RunUninstallCleanup() = 0;
  virtual void DeleteShortcuts() = 0;
  virtual void ProcessCapShortcut(const std::string& code) = 0;
  // True when an upgrade takes over from this start.
  virtual bool CheckUpgradeNow() = 0;
  // Asks a running copy to end and waits until its name is free; false when it still runs.
  virtual bool TakeOverFromRunningInstance() = 0;
  // Tells the user that another copy still runs (a box: the person started this copy).
  virtual void ReportStillRunning() = 0;
  // Tells whoever ran a one-shot command why it failed: on standard error and in the log, with
  // no window (a script may have run it, and nobody would answer a box).
  virtual void ReportCommandFailed(const std::string& text) = 0;
  // Runs the tray application until it ends; `pdf` is the document to open, or empty. Answers
  // the process's exit code.
  virtual int RunTrayApplication(const std::string& pdf) = 0;
};

// Serves the shortcut switches: "-cap_shortcut <code>" opens the report of the code's server;
// "-killrunning" and "-uninstall" delete the delivery-report shortcuts.
void ProcessShortcutSwitches(const std::vector<std::string>& params,
                             IHalyardStartActions& actions);

// Serves the command line `params` (the parameters after the program name) and answers the
// process's exit code: 0 after one-shot commands, 1 when another copy could not be replaced or
// stopped ("-killrunning", "-uninstall": reported without a window, nothing removed), else what
// the tray application answers.
int RunHalyardProgramBlock(const std::vector<std::string>& params, IHalyardStartActions& actions);

}  // namespace halyard
