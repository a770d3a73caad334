/*
 * Lets a newly fetched program put itself in the place of the installed one: it backs up the old
 * file, installs its own image under the target name and starts the result. Control follows
 * FState, from ready through upgrading to finished or failed, and a failure turns into waiting for
 * a retry. CheckUpgradeNow makes two attempts by itself, then sends a mail and hands the object to
 * a dialog, whose timer and buttons drive HandleElapsedTime and TryAgain. FProblems gathers the
 * messages of the current attempt and is what the failure mail reports.
 */
#include "upgrade/UpgradeOnStartupLogic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysError.h"
#include "ebobj/ebTransportServices.h"
#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/ServiceManager.h"
#include "upgrade/InstallBookkeeping.h"
#include "upgrade/ReleaseFile.h"
#include "upgrade/UAutoUpgrade.h"
#include "upgrade/UpgradeStatus.h"
#include "upgrade/UpgradeVersionCheck.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace {

constexpr const char* kAttemptingNow = "Attempting to update now...";
constexpr const char* kCannotCreateBackup = "Cannot create backup file '%s' : %s";
constexpr const char* kInstallFailed = "Error trying to install new version: \r\n%s";
constexpr const char* kUnableToExecute = "Unable to execute file : %s - %s";
constexpr const char* kUnableToStartService = "Unable to to start service";
constexpr const char* kUnableToStartServiceFmt = "Unable to to start service \"%s\"";
constexpr const char* kFailureSubject = "Upgrade problems - Target=%s, Source=%s";
constexpr const char* kSuccessSubject = "Upgrade success - Target=%s, Source=%s";
constexpr const char* kSuccessNote =
    "Ignore the previous warning, the upgrade has since been successful";
constexpr const char* kBackupExtension = ".bak";
constexpr const char* kCrLf = "\r\n";
constexpr std::chrono::milliseconds kAutomaticRetryPause{5000};
constexpr std::size_t kCopyBlock = 1048576;
constexpr const char* kRunningImage = "/proc/self/exe";
constexpr const char* kNotAPlainFile = "not a plain file";

void GiveModificationTime(const struct stat& from, const std::string& to) {
  // UTIME_OMIT leaves the access time alone; only the modification time is carried over.
  const timespec times[2] = {{0, UTIME_OMIT}, from.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, 0);
}

// The modification time of `from` given to `to`; failures are of no consequence.
void CopyModificationTime(const std::string& from, const std::string& to) {
  struct stat info {};
  if (::stat(from.c_str(), &info) == 0) GiveModificationTime(info, to);
}

// A read-only file is made writable for its owner, as clearing its attributes does.
void ClearReadOnly(const std::string& path) {
  // lstat and the regular-file test keep symbolic links out, since chmod would change the file
  // behind the link. Mode 0444 becomes 0644 and the other bits stay; a missing file is simply
  // passed over.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    ::chmod(path.c_str(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

TUpgradeOnStartupEnvironment TUpgradeOnStartupEnvironment::Process() {
  TUpgradeOnStartupEnvironment environment;
  environment.Params = CmdLineParams();
  // The qualifier is needed: inside this struct the plain name means the member, not the function.
  environment.ExecutablePath = halyard::ExecutablePath();
  environment.ExecutableImage = kRunningImage;
  environment.Sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
  environment.ServiceManager = [] { return CreateSystemdServiceManager(); };
  return environment;
}

TUpgradeOnStartupLogic::TUpgradeOnStartupLogic(TUpgradeOnStartupEnvironment environment)
    : FEnvironment(std::move(environment)) {}

std::string TUpgradeOnStartupLogic::ParamValue(const char* name) const {
  std::string value;
  // The lookup's answer is dropped, so callers see only the text; UpgradeFacility does its own
  // lookup because it has to tell a missing parameter apart.
  GetCmdLineValue(FEnvironment.Params, name, value);
  return value;
}

bool TUpgradeOnStartupLogic::CheckUpgradeNow(const TLogicEvent& showModal,
                                             TUpgradeOnStartupEnvironment environment) {
  std::string target;
  // Without the install parameter this is an ordinary start, and false is returned before anything
  // is touched. True means that the upgrade was dealt with, even if it failed; false is also the
  // answer when an exception escapes the steps below.
  if (!GetCmdLineValue(environment.Params, kStartupInstallParam, target)) return false;
  try {
    DeleteUpgradedLeftovers(target);
    TUpgradeOnStartupLogic logic(std::move(environment));
    logic.TargetFileName = target;
    logic.SourceFileName = logic.FEnvironment.ExecutablePath;
    try {
      logic.OpenSourceFile();
    } catch (const Exception&) {
      // The attempts report it: each tries to open the file again and says why it cannot.
    }
    logic.FState = ssReadyForUpgrade;
    logic.TryUpgrade();
    if (logic.FState == ssFailed) {
      logic.FState = ssWaitForRetry;
      if (logic.FEnvironment.Sleep) logic.FEnvironment.Sleep(kAutomaticRetryPause);
      // TryUpgrade asserts this state on entry, so it has to be set again before each attempt.
      logic.FState = ssReadyForUpgrade;
      logic.TryUpgrade();
    }
    if (logic.FState == ssFailed) {
      // Sent only after the second failure, while FProblems still holds that attempt's messages;
      // those of the first were cleared when the second began.
      logic.SendFailureMail();
      // Set before the dialog opens, because HandleElapsedTime counts down only in this state.
      logic.FState = ssWaitForRetry;
      if (showModal) showModal(logic);
    }
    return true;
  } catch (...) {
    PassOnOutOfMemory();
    return false;
  }
}

void TUpgradeOnStartupLogic::TryUpgrade() {
  HALYARD_ASSERT(FState == ssReadyForUpgrade, "Assertion failure");
  FState = ssUpgrading;
  try {
    ClearProblems();
    // Shown while the attempt starts. The event call gives the handler a chance to display it, and
    // the second clearing keeps it out of the problems that a mail would list.
    LogProblem(kAttemptingNow);
    if (OnProcessMessages) OnProcessMessages(*this);
    ClearProblems();
    // The order and the short circuit matter: without a backup nothing is installed, and without
    // an installed file nothing is started. A step that answers false has logged its own reason,
    // which is why the problems are not cleared here, unlike after an exception.
    if ((DoBackup && !BackupOldVersion()) || (DoInstall && !InstallNewVersion()) ||
        (DoExecute && !ExecuteApplication(true))) {
      FState = ssFailed;
      return;
    }
    FState = ssFinished;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    FState = ssFailed;
    ClearProblems();
    const auto* own = dynamic_cast<const Exception*>(&e);
    LogProblem(own != nullptr ? own->Message() : e.what());
  }
}

void TUpgradeOnStartupLogic::TryAgain() {
  if (!CanTryAgain()) return;
  // A destructor reports the end of the attempt on every way out, a raising handler included. It
  // is declared before the first event call so that this one is covered as well. The handler it
  // calls must not raise, as destructors are noexcept by default.
  struct TAfter {
    TUpgradeOnStartupLogic& Logic;
    ~TAfter() {
      if (Logic.OnAfterUpgradeAttempt) Logic.OnAfterUpgradeAttempt(Logic);
    }
  } after{*this};
  if (OnBeforeUpgradeAttempt) OnBeforeUpgradeAttempt(*this);
  FState = ssReadyForUpgrade;
  TryUpgrade();
  if (FState == ssFinished) {
    if (OnUpgradeAttemptSuccessful) OnUpgradeAttemptSuccessful(*this);
    // Only this path sends the success mail; a success within the two automatic attempts sends
    // none, as no failure mail has gone out by then.
    SendSuccessMail();
  } else if (FState == ssFailed) {
    // Back to waiting with a full countdown, so that the timer leads to the next attempt.
    FState = ssWaitForRetry;
    FRetrySecondsRemaining = kRetrySeconds;
  }
}

void TUpgradeOnStartupLogic::HandleElapsedTime(int) {
  // Each call takes one off the count, and the handler sees the value before that. With 2
  // remaining, the calls report 2, 1 and 0, and the third makes the state ready and resets the
  // count for the next round.
  if (FState == ssWaitForRetry) {
    if (OnNotifyRetrySoon) OnNotifyRetrySoon(*this, FRetrySecondsRemaining);
    if (FRetrySecondsRemaining < 1) {
      FRetrySecondsRemaining = kRetrySeconds;
      FState = ssReadyForUpgrade;
    } else {
      --FRetrySecondsRemaining;
    }
  }
  // Not an else branch: the call that ends the countdown also fires the event. It fires again on
  // each later call for as long as the state stays ready.
  if (FState == ssReadyForUpgrade && OnTryAgainEvent) OnTryAgainEvent(*this);
}

bool TUpgradeOnStartupLogic::CloseQuery() {
  // Closing before the upgrade is finished starts the installed program as it is, so that the user
  // is not left without it. A successful spawn sets ssFinished and thereby allows the close. While
  // an attempt is running nothing is started and the close is refused.
  if (FState != ssFinished && FState != ssUpgrading) {
    ExecuteApplication(false);
  }
  return FState == ssFinished;
}

bool TUpgradeOnStartupLogic::BackupOldVersion() {
  // With no installed file there is nothing to lose, so a first installation counts as backed up.
  if (!std::filesystem::exists(TargetFileName)) return true;
  const std::string folder = FolderOfFile(SourceFileName);
  // The backup lies beside the new program, not the old one: source "/tmp/new/app" and target
  // "/opt/h/app" give "/tmp/new/app.bak". A source name without a folder puts it beside the
  // target.
  const std::string backup =
      SourceFileName.find('/') != std::string::npos
          ? IncludeTrailingPathDelimiter(folder) + FileNameOf(TargetFileName) + kBackupExtension
          : TargetFileName + kBackupExtension;
  // A read-only backup from an earlier upgrade would otherwise refuse to be overwritten.
  ClearReadOnly(backup);
  bool copied = true;
  try {
    FileCopy(TargetFileName, backup);
  } catch (const Exception& e) {
    LogProblem(FormatUpgradeText(kCannotCreateBackup, {backup, e.Message()}));
    copied = false;
  }
  CopyModificationTime(TargetFileName, backup);
  ClearReadOnly(backup);
  return copied;
}

void TUpgradeOnStartupLogic::FileCopy(const std::string& sourceFile, const std::string& destFile) {
  TFileStream source(sourceFile, fmOpenRead | fmShareDenyWrite);
  struct stat info {};
  // Only the permission bits are taken over, with write access for the owner added: 0555 becomes
  // 0755. Set-user-ID and similar bits are not copied.
  const unsigned mode = ::fstat(source.Handle(), &info) == 0 ? (info.st_mode & 0777) | S_IWUSR
                                                             : 0644;
  TFileStream dest(destFile, fmCreate | fmShareExclusive, mode);
  std::vector<char> buffer(kCopyBlock);
  for (;;) {
    const std::int64_t count = source.Read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
    if (count <= 0) break;
    dest.WriteBuffer(buffer.data(), count);
  }
}

void TUpgradeOnStartupLogic::OpenSourceFile() {
  // The running program's own image rather than its name: the name may lead elsewhere by now
  // (a folder above it changed, the file replaced), the image is what was checked and started.
  const std::string path =
      !FEnvironment.ExecutableImage.empty() && SourceFileName == FEnvironment.ExecutablePath
          ? FEnvironment.ExecutableImage
          : SourceFileName;
  TScopedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) throw EFOpenError("Cannot open file \"" + SourceFileName + "\". " + ErrnoText(errno));
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
    throw EFOpenError("Cannot open file \"" + SourceFileName + "\". " + kNotAPlainFile);
  // Assigned only after both checks, so FSourceFile is either empty or an open regular file. When
  // a check fails, the local handle closes the file.
  FSourceFile = std::move(file);
}

bool TUpgradeOnStartupLogic::InstallNewVersion() {
  bool installed = true;
  // Dropped first, so that a failed attempt cannot leave the handle of an earlier one for
  // ExecuteApplication to start.
  FInstalledFile.Reset();
  struct stat source {};
  try {
    // The file opened at startup is used again by later attempts; it is opened here only if that
    // did not succeed.
    if (!FSourceFile) OpenSourceFile();
    ::fstat(FSourceFile.Get(), &source);
    // A descriptor of its own for the stream; the open file, and so the bytes, are the same.
    TDescriptorStream content(TScopedFd(::fcntl(FSourceFile.Get(), F_DUPFD_CLOEXEC, 0)),
                              SourceFileName);
    // The new file is complete on disk before it takes the installed name, and the old one keeps
    // a name of its own until then: a crash at any point leaves a program to start.
    const std::string displaced =
        ReplaceFileKeepingOld(content, TargetFileName, kUpgradedInfix, &FInstalledFile);
    // The old file goes only once the new one has the name. If it cannot be removed,
    // DeleteUpgradedLeftovers looks for it at the next upgrade by the same infix.
    if (!displaced.empty()) ::unlink(displaced.c_str());
  } catch (const Exception& e) {
    LogProblemFmt(kInstallFailed, {e.Message()});
    FInstalledFile.Reset();
    installed = false;
  }
  if (FSourceFile) GiveModificationTime(source, TargetFileName);
  return installed;
}

bool TUpgradeOnStartupLogic::ExecuteApplication(bool upgraded) {
  std::string service = ParamValue(kInstServiceParam);
  const std::string startParams = ParamValue(kStartParamsParam);
  try {
    // Without a service name the program is spawned directly; otherwise the service manager is
    // asked to start it.
    if (service.empty()) {
      TSpawnRequest request;
      request.Arguments.push_back(TargetFileName);
      // Passes on the descriptor of the file just installed, not only its name, which could lead
      // to another file by now. The first argument remains the target path.
      if (upgraded && FInstalledFile) request.ProgramFile = FInstalledFile.Get();
      for (std::string& argument : SplitStartParams(startParams))
        request.Arguments.push_back(std::move(argument));
      // Tells the started program which file it was upgraded from; a start from CloseQuery leaves
      // this out, as nothing was replaced.
      if (upgraded)
        request.Arguments.push_back(std::string(kUpgradedParam) + "=" +
                                    FEnvironment.ExecutablePath);
      TUpgradeProcessHooks hooks = UpgradeProcessHooks();
      if (hooks.Spawn)
        hooks.Spawn(request);
      else
        SpawnDetached(request);
      FState = ssFinished;
      return true;
    }
    // Service "Halyard Server" is looked up as "Halyard_Server".
    std::replace(service.begin(), service.end(), ' ', '_');
    if (!StartServiceIfStopped(service)) {
      UpgradeLogText(2, kUnableToStartService, service);
      LogProblemFmt(kUnableToStartServiceFmt, {service});
    }
    // The files are in place by now, so a service that did not start leaves a message but does not
    // fail the attempt.
    return true;
  } catch (const Exception& e) {
    LogProblemFmt(kUnableToExecute, {TargetFileName, e.Message()});
    return false;
  }
}

bool TUpgradeOnStartupLogic::StartServiceIfStopped(const std::string& serviceName) {
  std::unique_ptr<IServiceManager> manager =
      FEnvironment.ServiceManager ? FEnvironment.ServiceManager() : CreateSystemdServiceManager();
  // False covers a manager that cannot be reached, a service that cannot be opened and one that is
  // already running; the caller cannot tell them apart.
  if (!manager->Connect() || !manager->OpenServiceConnection(serviceName)) return false;
  if (manager->ServiceRunning()) return false;
  return manager->StartService();
}

void TUpgradeOnStartupLogic::DeleteUpgradedLeftovers(const std::string& installTarget) {
  // Only the installed file's own leftovers: its folder may be shared with other programs.
  DeleteReplacementLeftovers(installTarget, kUpgradedInfix);
}

std::string TUpgradeOnStartupLogic::UpgradeFacility() const {
  std::string value;
  return GetCmdLineValue(FEnvironment.Params, kNameSpaceIDParam, value) ? value : kUnknownFacility;
}

std::string TUpgradeOnStartupLogic::ReadUpgradeID(const std::string& folder) {
  // Nothing but what PassOnOutOfMemory lets through leaves this method: the ID is only an addition
  // to a mail, and an unreadable file must not keep the mail from being sent.
  try {
    std::ifstream file(IncludeTrailingPathDelimiter(folder) + kUpgradeIDFileName, std::ios::binary);
    if (!file) return kUpgradeIDNotFound;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return kUpgradeIDNotFound;
    return DecodeText(bytes, teWindows1252);
  } catch (...) {
    PassOnOutOfMemory();
    return kUpgradeIDNotFound;
  }
}

void TUpgradeOnStartupLogic::SendFailureMail() {
  TRef<IEMailSender> sender = EMailSender();
  // Without a mail sender the failure stays in the dialog and the problem list.
  if (!sender) return;
  std::string body = "Facility: " + UpgradeFacility() + kCrLf;
  for (int index = 0; index < FProblems.Count(); ++index) body += FProblems[index] + kCrLf;
  body += kCrLf + ReadUpgradeID(FolderOfFile(ParamValue(kStartupInstallParam)));
  sender->SendAdminMessage(body, "",
                           FormatUpgradeText(kFailureSubject, {TargetFileName, UpgradeFacility()}),
                           nullptr, false, "");
}

void TUpgradeOnStartupLogic::SendSuccessMail() {
  TRef<IEMailSender> sender = EMailSender();
  if (!sender) return;
  const std::string body = "Facility:" + UpgradeFacility() + kCrLf + kSuccessNote + kCrLf +
                           ReadUpgradeID(FolderOfFile(TargetFileName));
  sender->SendAdminMessage(body, "",
                           FormatUpgradeText(kSuccessSubject, {TargetFileName, UpgradeFacility()}),
                           nullptr, false, "");
}

void TUpgradeOnStartupLogic::ClearProblems() {
  // The list and the display behind the event are cleared together, so both show the same attempt.
  FProblems.Clear();
  if (OnClearLogEvent) OnClearLogEvent(*this);
}

void TUpgradeOnStartupLogic::LogProblem(const std::string& message) {
  FProblems.Add(message);
  if (OnLogMessageEvent) OnLogMessageEvent(*this, message);
}

void TUpgradeOnStartupLogic::LogProblemFmt(const std::string& format,
                                           const std::vector<std::string>& args) {
  // A handler for formatted messages takes over entirely: the message is then not added to
  // FProblems here, and a handler that wants it there has to log it itself.
  if (OnLogMessageFmtEvent) {
    OnLogMessageFmtEvent(*this, format, args);
    return;
  }
  LogProblem(FormatUpgradeText(format, args));
}

}  // namespace halyard
