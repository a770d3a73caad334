// The background upgrade client: version check and download threads, the download's end on the
// main thread, and the changeover.
#include "upgrade/UAutoUpgrade.h"

#include <filesystem>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "logging/ebStatusManager.h"
#include "platform/AtomicFile.h"
#include "platform/ModuleVersion.h"
#include "platform/WinVer.h"
#include "platform/ebSystemInfo.h"
#include "upgrade/ProcessWalk.h"
#include "upgrade/UUpgradeDownloader.h"
#include "upgrade/UUpgradeableClients.h"
#include "upgrade/UpgradeStatus.h"
#include "upgrade/UpgradeVersionCheck.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

TDateTime ReleaseTime(const std::string& fileTS) {
  std::string stamp = fileTS;
  stamp.erase(std::min(stamp.find_first_of("+-"), stamp.size()));
  return HL7TSToDateTime(stamp, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The client

TAutoUpgradeClient::TAutoUpgradeClient(const std::string& targetFilename)
    : FLocalUpgradeTarget(targetFilename),
      FClientName(MakeUpgradeClientName(std::filesystem::path(targetFilename).filename().string(),
                                        UpgradeBuildPlatform(), targetFilename)),
      FLocalUpgradeTempFile(TUpgradeDownloader::LocalUpgradeIntermediateTargetFilename(
          targetFilename, FClientName, false, false)),
      FServerVersion(std::make_unique<TUpgradeableClient>()) {}

TAutoUpgradeClient::~TAutoUpgradeClient() = default;

THL7MessageType TAutoUpgradeClient::UseServerType() {
  return FServerVersion->UseServerType();
}

void TAutoUpgradeClient::SetUseServerType(THL7MessageType value) {
  FServerVersion->SetUseServerType(value);
}

std::optional<TVerifiedRelease> TAutoUpgradeClient::FetchNewerRelease(
    TUpgradeableClient& release, TDateTime& remoteDateTime) {
  release.Clear();
  UpgradeStatusText("Checking for Updates", kUpgradeProgressGlyph);
  if (!release.LoadFromServer(FClientName, kDefaultUpgradeServer)) return std::nullopt;
  // Only a record whose signed description verified is a release; a server's version 0.0.0.0
  // means it offers none.
  if (!ValidateUpgradeCandidate(FClientName, release, UpgradeBuildPlatform(), FLocalUpgradeTarget))
    return std::nullopt;
  const std::optional<TVerifiedRelease> verified = release.VerifiedRelease();
  if (!verified) return std::nullopt;
  TModuleVersion local(FLocalUpgradeTarget);
  local.SetTargetPlatform(UpgradeBuildPlatform());
  TModuleVersion remote;
  remote.SetTargetPlatform(UpgradeBuildPlatform());
  remote.SetRawVersionString(verified->RawVersionString());
  remoteDateTime = ReleaseTime(release.FileTS());
  UpgradeLogText(3, "Version of remote file", verified->RawVersionString());
  UpgradeLogText(3, "DateTime of remote file", DateTimeToStr(remoteDateTime));
  if (!remote.IsNewerThan(local)) return std::nullopt;
  return verified;
}

bool TAutoUpgradeClient::IsNewVersionAvailable() {
  TDateTime remoteDateTime = 0;
  std::lock_guard<std::mutex> guard(FReleaseLock);
  // A check that fails leaves no release from an earlier one behind.
  FCheckedRelease.reset();
  FCheckedRelease = FetchNewerRelease(*FServerVersion, remoteDateTime);
  return FCheckedRelease.has_value();
}

std::string TAutoUpgradeClient::LastCheckFailure() {
  std::lock_guard<std::mutex> guard(FFailureLock);
  return FLastCheckFailure;
}

void TAutoUpgradeClient::SetLastCheckFailure(const std::string& value) {
  std::lock_guard<std::mutex> guard(FFailureLock);
  FLastCheckFailure = value;
}

void TAutoUpgradeClient::StartBackgroundVersionCheck() {
  auto* thread = new TVersionCheckThread(TRef<IAutoUpgradeClient>(this));
  thread->Start();
  UpgradeLogText(4, "Check for Updates", "version check thread started");
}

void TAutoUpgradeClient::DownloadAsynch() {
  std::lock_guard<std::mutex> guard(FReleaseLock);
  FDownloadRelease.reset();
  // The server is asked again, and its answer must again be a verified release newer than the
  // running program: the same release the check found, when there was a check.
  TDateTime remoteDateTime = 0;
  const std::optional<TVerifiedRelease> offered =
      FetchNewerRelease(*FServerVersion, remoteDateTime);
  if (!offered || (FCheckedRelease && FCheckedRelease->SHA256() != offered->SHA256()))
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                      kNotTheVerifiedRelease);
  FDownloadRelease = offered;
  auto downloader = std::make_unique<TUpgradeDownloader>(
      FClientName, *offered, FServerVersion->URLs(),
      TRef<IInterface>(static_cast<IAutoUpgradeClient*>(this)), remoteDateTime,
      FServerVersion->TryServerConnection(), FServerVersion->PreferServerConnection(),
      FLocalUpgradeTarget, "", false, FServerVersion->UseServerType());
  // The changeover starts the file of this name, so the download goes to it and nowhere else.
  downloader->SetTempFilename(FLocalUpgradeTempFile);
  if (!FDispatcher) FDispatcher = CreateMainThreadDispatcher();
  IMainThreadDispatcher* dispatcher = FDispatcher.get();
  TRef<TAutoUpgradeClient> self(this);
  auto* thread = new TDownloadThread(
      [dispatcher, self](const std::string& result) {
        dispatcher->Post([self, result] { self->DownloadComplete(result); });
      },
      std::move(downloader));
  thread->Start();
}

void TAutoUpgradeClient::DownloadComplete(const std::string& result) {
  try {
    if (!FOnDownloadComplete || result != "OK")
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(), result);
    FOnDownloadComplete(*this);
  } catch (const Exception& error) {
    UpgradeLogError(error, "TAutoUpgradeClient.DownloadComplete");
    UpgradeStatusEvent(kUpgradeFailedText, kUpgradeFailed);
    UpgradeStatusText(error.Message(), kUpgradeErrorGlyph);
  }
}

void TAutoUpgradeClient::InitiateChangeoverAndTerminateApplication() {
  std::string expected;
  {
    std::lock_guard<std::mutex> guard(FReleaseLock);
    if (FDownloadRelease) expected = FDownloadRelease->SHA256();
  }
  // Only the file of a verified download is started, and only while it still has its digest.
  if (expected.empty())
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                      kNotTheVerifiedRelease);
  WriteUpgradeID();
  const std::string parent = ParentProcessExeName();
  LaunchUpgradeInstaller(FLocalUpgradeTempFile, FLocalUpgradeTarget, GetStartParams(), expected);
  const TUpgradeProcessHooks hooks = UpgradeProcessHooks();
  // Run by the service manager there is no session to end through: halt at once.
  if (IsServiceManagerParent(parent)) {
    if (hooks.Halt)
      hooks.Halt();
    else
      std::_Exit(0);
  } else if (hooks.Terminate) {
    hooks.Terminate();
  } else if (hooks.Halt) {
    hooks.Halt();
  } else {
    std::_Exit(0);
  }
}

// ---------------------------------------------------------------------------------------------
// The threads

TVersionCheckThread::TVersionCheckThread(TRef<IAutoUpgradeClient> owner)
    : TebThread(true), FOwner(std::move(owner)) {
  SetTask("Check for new Client Version");
  SetFreeOnTerminate(true);
}

void TVersionCheckThread::DoIt() {
  try {
    FThreadResult = "OK";
    FOwner->SetLastCheckFailure("");
    UpgradeLogText(3, "About to check for new client version", "");
    if (FOwner->IsNewVersionAvailable())
      UpgradeStatusEvent(kUpgradeIsAvailable, kUpgradeAvailable);
    else
      UpgradeStatusEvent(kNoUpgradesAvailable, kUpgradeNone);
    UpgradeLogText(3, "Upgrade version Check complete", "");
    SetCompletionMessage("Upgrade Version check successful");
  } catch (const Exception& error) {
    // The cause first: the manager reads it when the event arrives.
    FOwner->SetLastCheckFailure(error.Message());
    UpgradeStatusEvent(kUpgradeCheckFailed, kUpgradeFailed);
    // The process status lists the check as failed, with its cause.
    SetFailed("Error: " + error.Message());
    FThreadResult = error.Message();
    UpgradeLogError(error, "TVersionCheckThread.DoIt");
  }
}

TDownloadThread::TDownloadThread(TComplete complete,
                                 std::unique_ptr<TUpgradeDownloader> downloader)
    : TebThread(true), FComplete(std::move(complete)), FDownloader(std::move(downloader)) {
  SetTask("Download New Version of Application");
  SetFreeOnTerminate(true);
}

TDownloadThread::~TDownloadThread() {
  TerminateAndWait();
}

void TDownloadThread::DoIt() {
  try {
    FDownloader->Download();
    FThreadResult = "OK";
  } catch (const Exception& error) {
    SetCompletionMessage("Error: " + error.Message());
    FThreadResult = error.Message();
    UpgradeLogError(error, "TUpgradeDownloader.Download");
    throw;
  }
}

void TDownloadThread::DoTerminate() {
  TComplete complete;
  {
    std::lock_guard<std::mutex> guard(FCompleteLock);
    complete = std::move(FComplete);
  }
  if (complete) complete(FThreadResult);
  TebThread::DoTerminate();
}

void TDownloadThread::ForcedShutdown() {
  TebThread::ForcedShutdown();
  FDownloader->ForcedShutdown();
  std::lock_guard<std::mutex> guard(FCompleteLock);
  FComplete = nullptr;
}

// ---------------------------------------------------------------------------------------------

bool IsServiceManagerParent(const std::string& parentExeName) {
  return parentExeName == kServiceManagerProcess;
}

void WriteUpgradeID() {
  TRef<IFramework> framework = Framework();
  std::string base = framework ? framework->Base_Directory() : std::string();
  if (!base.empty() && base.back() != '/') base += '/';
  const std::string text =
      "Date & Time:      " + DateTimeToStr(Now()) + "\r\n" +
      "Computer name:    " + GetLocalComputerName() + "\r\n" +
      "Base Directory:   " + base + "\r\n" +
      "Removable Device: " + (IsOnRemovableDrive(base) ? "True" : "False") + "\r\n" +
      "Operating System: " + GetWindowsVersionName(true) + "\r\n";
  WriteFileAtomically(base + kUpgradeIDFileName, text);
}

}  // namespace halyard
