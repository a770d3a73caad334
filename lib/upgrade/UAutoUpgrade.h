// The background upgrade client of the main window: the version check and the download run on
// threads of their own, results travel as the upgrade status event, the end of a download comes
// back on the main thread, and the changeover records "UpgradeID.txt" and starts the new version.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/DateUtils.h"
#include "core/ebFrame.h"
#include "core/ebInterface.h"
#include "ebobj/HL7MessageType.h"
#include "upgrade/UUpgradeableClients.h"

namespace halyard {

class IMainThreadDispatcher;
class TUpgradeDownloader;

inline constexpr const char* kUpgradeIsAvailable = "Upgrade is available";
inline constexpr const char* kNoUpgradesAvailable = "No upgrades are available at this time";
inline constexpr const char* kUpgradeCheckFailed = "Upgrade check failed";
inline constexpr const char* kUpgradeFailedText = "Upgrade Failed";
inline constexpr const char* kNotTheVerifiedRelease =
    "The upgrade offered is not the newer signed release that was checked";
inline constexpr const char* kUpgradeIDFileName = "UpgradeID.txt";
// The parent that marks a program run by the service manager.
inline constexpr const char* kServiceManagerProcess = "systemd";

class IAutoUpgradeClient;
using TUpgradeNotify = std::function<void(IAutoUpgradeClient& sender)>;

class IAutoUpgradeClient : public virtual IInterface {
 public:
  virtual std::string LocalUpgradeTarget() = 0;
  // Queries the server once more and downloads on a thread; the server's refusals raise here, and
  // so does an answer that is not a signed release newer than the running program (or not the
  // release the check found).
  virtual void DownloadAsynch() = 0;
  virtual std::string LocalUpgradeTempFile() = 0;
  virtual TUpgradeNotify OnDownloadComplete() = 0;
  virtual THL7MessageType UseServerType() = 0;
  // Writes "UpgradeID.txt", starts the downloaded version as the installer of this one and ends
  // the program; without a verified download, or when the file no longer has the release's
  // digest, it raises and nothing starts or ends.
  virtual void InitiateChangeoverAndTerminateApplication() = 0;
  virtual bool IsNewVersionAvailable() = 0;
  virtual void SetLocalUpgradeTarget(const std::string& value) = 0;
  virtual void SetLocalUpgradeTempFile(const std::string& value) = 0;
  virtual void SetOnDownloadComplete(TUpgradeNotify value) = 0;
  virtual void SetUseServerType(THL7MessageType value) = 0;
  virtual void StartBackgroundVersionCheck() = 0;
  // Why the last version check failed (the error's message); empty after one that did not. The
  // check's thread sets it before it sends the failure's status event.
  virtual std::string LastCheckFailure() = 0;
  virtual void SetLastCheckFailure(const std::string& value) = 0;
};

class TAutoUpgradeClient : public TebInterfacedObject, public virtual IAutoUpgradeClient {
 public:
  // The executable to upgrade: the running program's full path.
  explicit TAutoUpgradeClient(const std::string& targetFilename);
  ~TAutoUpgradeClient() override;

  std::string LocalUpgradeTarget() override { return FLocalUpgradeTarget; }
  void DownloadAsynch() override;
  std::string LocalUpgradeTempFile() override { return FLocalUpgradeTempFile; }
  TUpgradeNotify OnDownloadComplete() override { return FOnDownloadComplete; }
  THL7MessageType UseServerType() override;
  void InitiateChangeoverAndTerminateApplication() override;
  bool IsNewVersionAvailable() override;
  void SetLocalUpgradeTarget(const std::string& value) override { FLocalUpgradeTarget = value; }
  void SetLocalUpgradeTempFile(const std::string& value) override {
    FLocalUpgradeTempFile = value;
  }
  void SetOnDownloadComplete(TUpgradeNotify value) override {
    FOnDownloadComplete = std::move(value);
  }
  void SetUseServerType(THL7MessageType value) override;
  void StartBackgroundVersionCheck() override;
  std::string LastCheckFailure() override;
  void SetLastCheckFailure(const std::string& value) override;

  const std::string& ClientName() const { return FClientName; }
  // Called on the main thread when a download thread has ended; `result` is "OK" or the error.
  void DownloadComplete(const std::string& result);

 private:
  // Asks the server; the verified release it offers when that is newer than the running program.
  std::optional<TVerifiedRelease> FetchNewerRelease(TUpgradeableClient& release,
                                                    TDateTime& remoteDateTime);

  TUpgradeNotify FOnDownloadComplete;
  std::string FLocalUpgradeTarget;
  std::string FClientName;
  std::string FLocalUpgradeTempFile;
  std::unique_ptr<TUpgradeableClient> FServerVersion;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
  std::mutex FFailureLock;
  std::string FLastCheckFailure;
  // The check's thread and the main thread share the server record and the two releases.
  std::mutex FReleaseLock;
  std::optional<TVerifiedRelease> FCheckedRelease;   // what the last check found
  std::optional<TVerifiedRelease> FDownloadRelease;  // what the download was started for
};

// The version check on its own thread; it frees itself when it ends.
class TVersionCheckThread : public TebThread {
 public:
  explicit TVersionCheckThread(TRef<IAutoUpgradeClient> owner);
  const std::string& ThreadResult() const { return FThreadResult; }

 protected:
  void DoIt() override;

 private:
  TRef<IAutoUpgradeClient> FOwner;
  std::string FThreadResult;
};

// One download on its own thread; it frees itself and its downloader when it ends, and hands its
// result to `complete` (null after a forced shut-down, so an aborted download reports nothing).
class TDownloadThread : public TebThread {
 public:
  using TComplete = std::function<void(const std::string& result)>;
  TDownloadThread(TComplete complete, std::unique_ptr<TUpgradeDownloader> downloader);
  ~TDownloadThread() override;
  void ForcedShutdown() override;

 protected:
  void DoIt() override;
  void DoTerminate() override;

 private:
  std::mutex FCompleteLock;
  TComplete FComplete;
  std::unique_ptr<TUpgradeDownloader> FDownloader;
  std::string FThreadResult;
};

// True for the parent process of a program run by the service manager: exactly "systemd".
bool IsServiceManagerParent(const std::string& parentExeName);

// "UpgradeID.txt" in the framework's base folder: five CR LF lines of 18-character labels.
void WriteUpgradeID();

}  // namespace halyard
