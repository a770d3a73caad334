// The program block over a parameter list and the actions it serves.
#include "Halyard/HalyardCommandLine.h"

#include <filesystem>
#include <system_error>

#include "core/StrCase.h"
#include "util/ebCmdLine.h"

namespace halyard {

bool HasPlainSwitch(const std::vector<std::string>& params, std::string_view name) {
  for (const std::string& param : params) {
    if (param.size() == name.size() + 1 && (param[0] == '-' || param[0] == '/') &&
        SameText(std::string_view(param).substr(1), name))
      return true;
  }
  return false;
}

bool FirstParamIs(const std::vector<std::string>& params, std::string_view literal) {
  return !params.empty() && SameText(params[0], literal);
}

bool FirstParamIsPDF(const std::vector<std::string>& params) {
  return !params.empty() && LowerCase(params[0]).find(".pdf") != std::string::npos;
}

void ProcessShortcutSwitches(const std::vector<std::string>& params,
                             IHalyardStartActions& actions) {
  if (params.empty()) return;
  if (FirstParamIs(params, kCapShortcutParam)) {
    if (params.size() >= 2) actions.ProcessCapShortcut(params[1]);
  } else if (FirstParamIs(params, kKillRunningParam) || FirstParamIs(params, kUninstallParam)) {
    actions.DeleteShortcuts();
  }
}

namespace {

// Either Explorer switch given and served.
bool HandleExplorerVerbSwitches(const std::vector<std::string>& params,
                                IHalyardStartActions& actions) {
  if (HasPlainSwitch(params, kAddExplorerVerbSwitch)) {
    actions.AddExplorerVerb();
    return true;
  }
  if (HasPlainSwitch(params, kRemoveExplorerVerbSwitch)) {
    actions.RemoveExplorerVerb();
    return true;
  }
  return false;
}

// A relative path names a file of this process's folder; a running copy started elsewhere would
// look for it in its own. Kept as typed when the folder cannot be read.
std::string AbsolutePDFPath(const std::string& path) {
  std::error_code failure;
  const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
  return failure ? path : absolute.lexically_normal().string();
}

// A PDF as first parameter that the running copy took, or whose forwarding failed.
bool IsPDFCommandSwitchHandled(const std::vector<std::string>& params,
                               IHalyardStartActions& actions) {
  if (!FirstParamIsPDF(params)) return false;
  try {
    return actions.ForwardPDFToRunningInstance(AbsolutePDFPath(params[0]));
  } catch (const EAbort&) {
    return true;
  } catch (const Exception& e) {
    actions.LogForwardingFailure(e);
    return true;
  }
}

}  // namespace

int RunHalyardProgramBlock(const std::vector<std::string>& params, IHalyardStartActions& actions) {
  bool handled = false;
  if (HasCmdLineSwitch(params, kUpgradeTaskSwitch)) {
    actions.RunUpgradeTask();
    return 0;
  }
  if (HandleExplorerVerbSwitches(params, actions)) return 0;
  if (IsPDFCommandSwitchHandled(params, actions)) return 0;
  actions.InitialiseApplication(kHalyardApplicationTitle);
  for (const THalyardTaskSwitchName& task : kHalyardTaskSwitches) {
    if (HasCmdLineSwitch(params, task.Name)) {
      actions.RunTaskSwitch(task.Task);
      handled = true;
    }
  }
  if (FirstParamIs(params, kKillRunningParam) || FirstParamIs(params, kUninstallParam)) {
    handled = true;
    // A copy whose user keeps it (a changed record), or that does not answer, stays, and
    // nothing of it is removed.
    const THalyardStopAnswer answer = actions.PostShutdownToRunningInstance();
    if (!HalyardCopyGoes(answer)) {
      actions.ReportCommandFailed(answer == THalyardStopAnswer::NotAnswering
                                      ? kHalyardNotAnsweringText
                                      : kHalyardStillRunningText);
      return 1;
    }
    if (HasCmdLineSwitch(params, kUninstallSwitch)) actions.RunUninstallCleanup();
    ProcessShortcutSwitches(params, actions);
  }
  if (FirstParamIs(params, kCapShortcutParam)) {
    ProcessShortcutSwitches(params, actions);
    handled = true;
  }
  if (handled || actions.CheckUpgradeNow()) return 0;
  if (!actions.TakeOverFromRunningInstance()) {
    actions.ReportStillRunning();
    return 1;
  }
  return actions.RunTrayApplication(FirstParamIsPDF(params) ? AbsolutePDFPath(params[0])
                                                             : std::string());
}

}  // namespace halyard
