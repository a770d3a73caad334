// The start-up changeover: a start with "install=" puts its own executable in the installed one's
// place, starts it again with the old start parameters (or starts the "instservice" unit), retries
// once, then mails the administrators and hands itself to a display that retries every ten
// seconds.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ScopedFd.h"
#include "core/StringList.h"

namespace halyard {

class IServiceManager;

enum TUpgradeOnStartupState {
  ssStart,
  ssWaitForRetry,
  ssReadyForUpgrade,
  ssUpgrading,
  ssFinished,
  ssFailed,
};

inline constexpr const char* kStartupInstallParam = "install";
inline constexpr const char* kStartParamsParam = "startparams";
inline constexpr const char* kNameSpaceIDParam = "NameSpaceID";
inline constexpr const char* kInstServiceParam = "instservice";
inline constexpr const char* kUpgradedParam = "upgraded";
inline constexpr const char* kUpgradeIDNotFound = "**** Upgrade Identify file not found ***";
inline constexpr const char* kUnknownFacility = "<Unknown Facility>";
inline constexpr const char* kUpgradedInfix = ".UPGRADED.";
inline constexpr int kRetrySeconds = 10;

// What the changeover reads of its process and reaches outside it; tests give their own.
struct TUpgradeOnStartupEnvironment {
  std::vector<std::string> Params;  // default: CmdLineParams()
  std::string ExecutablePath;       // default: ExecutablePath()
  // The file read as the new program while SourceFileName is ExecutablePath: by default
  // "/proc/self/exe", the running image itself, whatever its name leads to now; empty: the path.
  std::string ExecutableImage;
  std::function<void(std::chrono::milliseconds)> Sleep;          // default: sleep_for
  std::function<std::unique_ptr<IServiceManager>()> ServiceManager;  // default: systemd
  static TUpgradeOnStartupEnvironment Process();
};

// One start-up check's changeover; its display binds the events. Main thread only.
class TUpgradeOnStartupLogic {
 public:
  using TLogicEvent = std::function<void(TUpgradeOnStartupLogic&)>;

  explicit TUpgradeOnStartupLogic(TUpgradeOnStartupEnvironment environment);

  // False at once without "install="; otherwise the changeover, `showModal` after two failed
  // attempts, and true. Anything raised inside gives false (the normal start goes on).
  static bool CheckUpgradeNow(const TLogicEvent& showModal,
                              TUpgradeOnStartupEnvironment environment);

  // One attempt: backup, replace, start. Raises EAssertionFailed unless ssReadyForUpgrade.
  void TryUpgrade();
  // The display's "Try again" and the countdown's end: only in ssWaitForRetry/ssReadyForUpgrade.
  void TryAgain();
  // One timer tick of a second.
  void HandleElapsedTime(int periodElapsed);
  // Whether the display may close: refused while upgrading; otherwise the installed program is
  // started as it stands (without "upgraded="), and closing is allowed once that succeeded.
  bool CloseQuery();
  bool CanTryAgain() const { return FState == ssWaitForRetry || FState == ssReadyForUpgrade; }

  bool BackupOldVersion();
  // Opens the new program's file once (ExecutableImage for the running program) and checks that
  // it is a plain file: every attempt copies the bytes of that one open file, whatever later
  // happens to any name. CheckUpgradeNow opens it at once; InstallNewVersion when nothing is open.
  // Raises EFOpenError when it cannot be opened or is no plain file.
  void OpenSourceFile();
  // Copies the open source file over TargetFileName and keeps the installed file open, so that
  // the start after it runs the file written, not whatever holds its name by then.
  bool InstallNewVersion();
  // With `upgraded`, after an install of this object, the installed file is started from its open
  // descriptor; otherwise TargetFileName as it stands.
  bool ExecuteApplication(bool upgraded);
  static void FileCopy(const std::string& sourceFile, const std::string& destFile);

  std::string UpgradeFacility() const;
  static std::string ReadUpgradeID(const std::string& folder);
  static void DeleteUpgradedLeftovers(const std::string& installTarget);
  bool StartServiceIfStopped(const std::string& serviceName);
  void SendFailureMail();
  void SendSuccessMail();

  bool DoBackup = true;
  bool DoExecute = true;
  bool DoInstall = true;
  TLogicEvent OnAfterUpgradeAttempt;
  TLogicEvent OnBeforeUpgradeAttempt;
  TLogicEvent OnClearLogEvent;
  std::function<void(TUpgradeOnStartupLogic&, const std::string&)> OnLogMessageEvent;
  std::function<void(TUpgradeOnStartupLogic&, const std::string&, const std::vector<std::string>&)>
      OnLogMessageFmtEvent;
  std::function<void(TUpgradeOnStartupLogic&, int)> OnNotifyRetrySoon;
  TLogicEvent OnProcessMessages;
  TLogicEvent OnTryAgainEvent;
  TLogicEvent OnUpgradeAttemptSuccessful;

  const TStringList& Problems() const { return FProblems; }
  int RetrySecondsRemaining() const { return FRetrySecondsRemaining; }
  TUpgradeOnStartupState State() const { return FState; }
  void SetState(TUpgradeOnStartupState state) { FState = state; }
  std::string SourceFileName;
  std::string TargetFileName;

 private:
  void ClearProblems();
  void LogProblem(const std::string& message);
  void LogProblemFmt(const std::string& format, const std::vector<std::string>& args);
  std::string ParamValue(const char* name) const;

  TUpgradeOnStartupEnvironment FEnvironment;
  TScopedFd FSourceFile;     // the new program, read on every attempt
  TScopedFd FInstalledFile;  // the file the last successful install wrote, read-only
  TStringList FProblems;
  int FRetrySecondsRemaining = kRetrySeconds;
  TUpgradeOnStartupState FState = ssStart;
};

}  // namespace halyard
