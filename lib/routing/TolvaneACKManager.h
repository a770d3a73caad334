// The acknowledgement manager: messages delivered as files into a practice system's inbox are
// tracked in "ACKMANAGER/ACKMANAGER.hl7" until the system's acknowledgement file is matched by
// facility and control ID, the delivered file is consumed, or 30 days pass.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class IHL7HD;
class IMSH;
class IHDStringPairList;
class THL7ComboBase;
class TTolvaneACKThread;
class TFolderWatch;

inline constexpr const char* kACKManagerFolder = "ACKMANAGER";
inline constexpr const char* kACKManagerFileName = "ACKMANAGER.hl7";
inline constexpr const char* kDefaultAckFolderName = "APPLICATION_ACKS";
inline constexpr const char* kConsumedMarker = "CONSUMED";

class IACKManager : public virtual IInterface {
 public:
  virtual bool CheckACKSSync() = 0;
  // Starts tracking a delivered message: a copy of its header whose MSH-8 is the delivered
  // file, MSH-9 the type as it reached the system and MSH-7 the moment tracking began.
  virtual void AddMessageToMonitor(const TRef<IMSH>& msh, const std::string& fileName,
                                   const std::string& originalMessageType,
                                   const std::string& originalTriggerEvent) = 0;
  virtual std::string CurrentMonitoredFiles() = 0;
  virtual void DeleteMessagesOlderThanAgeinDays(int days) = 0;
  virtual void MarkMessagesAsConsumed(const TRef<IHDStringPairList>& controlIDList) = 0;
  virtual void MSH_ID_List(const TRef<IHDStringPairList>& list) = 0;
  virtual void RemoveFilesFromMonitoring(const TStringList& fileList) = 0;
  virtual void RemoveFromMonitoring(const TRef<IHL7HD>& hd, const std::string& messageControlID) = 0;
  virtual bool ReturnACKToSender(const std::string& msaID, const std::string& ackMessage,
                                 TRef<IHL7HD>& returnHD, bool allowPartialReturnHD,
                                 bool caseSensitiveHD) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void UpdateFileWithCorrectHDInfo(const TRef<IMSH>& msh) = 0;
};

class IACKChecker : public virtual IInterface {
 public:
  virtual std::string GetDefaultAckFolder() = 0;
  // One pass: acknowledgement folders, consumed files, entries older than 30 days.
  virtual void Execute() = 0;
  virtual void SetDefaultAckFolder(const std::string& value) = 0;
};

// What the manager asks of the rest of the program; tests replace it. Every member may be
// empty, which gives the default named beside it.
struct TACKManagerHooks {
  // Now (default: the system clock).
  std::function<TDateTime()> Clock;
  // The system's own assigning facility (default: the HL7 registrar's).
  std::function<TRef<IHL7HD>()> OwnFacility;
  // Receives each acknowledgement prepared for a message's sender: the acknowledgement text,
  // the sender's facility and whether it was made for a consumed file; called outside the
  // store's lock once the saved store no longer holds the entry, or holds it as consumed (an
  // entry of the system's own facility stays). Nothing installs one in this program.
  std::function<void(const std::string& ack, const TRef<IHL7HD>& sender, bool consumed)>
      AckForSender;
  // Whether acknowledgement folders are watched for closed files (tests switch it off to force
  // the settle rule).
  bool WatchFolders = true;
  // How long a file must keep its size and modification time before it is read.
  std::chrono::milliseconds SettleTime{2000};
  // The bounds of one pass's walk of the acknowledgement folders: how many folders below a
  // configured one it descends, and how many folder entries it looks at in all.
  int MaxScanDepth = 16;
  int MaxScanEntries = 100000;
  // Runs each pass of the checker thread, given as a call that never raises (default: the call
  // itself); tests fail a pass's allocations through it, on the checker thread.
  std::function<void(const std::function<bool()>& pass)> AroundPass;
};

// Files of acknowledgement folders that may be taken, since a writer cannot be locked out of a
// file here: a file created in a watched folder once its writer closed it after writing; any
// other (present when the watch began, moved in, or in a folder that cannot be watched) once
// its size and modification time stayed unchanged for the settle time.
class TAckFilePickup {
 public:
  explicit TAckFilePickup(const TACKManagerHooks& hooks);
  ~TAckFilePickup();
  TAckFilePickup(const TAckFilePickup&) = delete;
  TAckFilePickup& operator=(const TAckFilePickup&) = delete;

  // Whether the file may be taken now.
  bool Ready(const std::string& path);
  // Forgets a file that was taken or has gone.
  void Forget(const std::string& path);
  // Forgets every file that has gone since it was seen, also one no pass reached again.
  void ForgetGone();
  // How many files it holds anything for.
  std::size_t Remembered();
  // Whether a file too large to read has this size for the first time (it is told of then).
  bool NewlyOversized(const std::string& path, std::int64_t size);
  // Starts watching a folder ("…/" form) for closed files, unless watches are off.
  void WatchFolder(const std::string& folder);
  // The folder watch (tests force its failure).
  TFolderWatch& Watch();

 private:
  struct TSeen {
    std::int64_t Size = -1;
    std::int64_t ModifiedNs = 0;
    TDateTime Since = 0;
  };
  const TACKManagerHooks& FHooks;
  std::mutex FLock;  // the checker thread and CheckACKSSync may ask at once
  std::unique_ptr<TFolderWatch> FWatch;
  std::map<std::string, TSeen> FSeen;
  std::map<std::string, std::int64_t> FOversized;
};

// Where the last pass's walk of the acknowledgement folders stopped at its entry bound: the folder
// it began from (as configured), the folders below it, and the first entry it did not look at.
// The next pass looks from there on, in the same name order; empty once a walk reached its end.
struct TAckWalkResume {
  std::string Root;
  std::vector<std::string> Folders;
  std::string Entry;
  bool Empty() const { return Root.empty(); }
};

// The process-wide manager.
class TTolvaneACKManager : public TebInterfacedObject, public virtual IACKManager {
 public:
  // The store lies in `baseDirectory`'s "ACKMANAGER" folder.
  TTolvaneACKManager(const std::string& baseDirectory, TACKManagerHooks hooks = {});
  ~TTolvaneACKManager() override;

  bool CheckACKSSync() override;
  void AddMessageToMonitor(const TRef<IMSH>& msh, const std::string& fileName,
                           const std::string& originalMessageType,
                           const std::string& originalTriggerEvent) override;
  std::string CurrentMonitoredFiles() override;
  void DeleteMessagesOlderThanAgeinDays(int days) override;
  void MarkMessagesAsConsumed(const TRef<IHDStringPairList>& controlIDList) override;
  void MSH_ID_List(const TRef<IHDStringPairList>& list) override;
  void RemoveFilesFromMonitoring(const TStringList& fileList) override;
  void RemoveFromMonitoring(const TRef<IHL7HD>& hd, const std::string& messageControlID) override;
  bool ReturnACKToSender(const std::string& msaID, const std::string& ackMessage,
                         TRef<IHL7HD>& returnHD, bool allowPartialReturnHD,
                         bool caseSensitiveHD) override;
  void Start() override;
  void Stop() override;
  void UpdateFileWithCorrectHDInfo(const TRef<IMSH>& msh) override;

  const std::string& FileName() const { return FFilename; }
  const std::string& BaseDirectory() const { return FBaseDirectory; }
  const TACKManagerHooks& Hooks() const { return FHooks; }
  TDateTime CurrentTime() const;
  // What the passes know of files that may still be written; kept across passes.
  TAckFilePickup& Pickup() { return FPickup; }
  // Where the next pass's walk begins; read and set under PassLock.
  TAckWalkResume& WalkResume() { return FWalkResume; }
  // Replaces the wait of the checker thread (first 5 s, then 30 s) for tests.
  void SetThreadWaits(std::uint32_t firstMs, std::uint32_t laterMs);
  // Held for a whole pass, so that the thread's passes and CheckACKSSync take turns; the store's
  // own lock is taken only by each operation a pass calls.
  std::mutex& PassLock() { return FPassLock; }

 private:
  void Init();
  // Takes out the entries that are no message header or whose values do not read; why, or
  // empty when none was.
  std::string DropUnreadableEntries();
  void Save();
  std::string AckForTheSender(const std::string& ackMessage, const TRef<IMSH>& entry);
  std::int32_t EntryCount();
  TRef<IMSH> Entry(std::int32_t index);

  std::unique_ptr<THL7ComboBase> FCombo;
  std::string FBaseDirectory;
  std::string FFilename;
  std::mutex FThreadLock;
  std::mutex FPassLock;
  std::recursive_mutex FLock;
  TACKManagerHooks FHooks;
  TAckFilePickup FPickup{FHooks};
  TAckWalkResume FWalkResume;
  std::unique_ptr<TTolvaneACKThread> FActiveThread;
  std::uint32_t FFirstWaitMs = 5000;
  std::uint32_t FLaterWaitMs = 30000;
};

// One pass over the acknowledgement folders and the tracked files, on a manager.
class TACKChecker : public TebInterfacedObject, public virtual IACKChecker {
 public:
  explicit TACKChecker(TTolvaneACKManager& manager);
  ~TACKChecker() override;

  std::string GetDefaultAckFolder() override { return FDefaultAckFolder; }
  void Execute() override;
  void SetDefaultAckFolder(const std::string& value) override { FDefaultAckFolder = value; }

  // Whether the file held acknowledgements of tracked messages (the caller deletes it then).
  bool ProcessACKFile(const std::string& fileName);

 private:
  void CheckACKFolders();
  // Walks `folder` (the subfolders too when `recursive`); `from`, when given, is where the walk
  // resumes, below this folder or in it.
  void ScanDirectory(const std::string& folder, bool recursive, int depth = 0,
                     const TAckWalkResume* from = nullptr);
  void CheckForFilesThatHaveVanished();
  bool IsFileHL7(const std::string& fileName);

  TTolvaneACKManager& FManager;
  std::unique_ptr<THL7ComboBase> FCombo;
  std::string FDefaultAckFolder;
  TRef<IHDStringPairList> FKnownFiles;
  // The walk of one pass: the folders seen (device and inode, so that links back to a folder
  // are not followed round), the entries looked at, and whether a bound has been told of; the
  // root and the folders down to the one being walked; where it stopped at its entry bound.
  std::set<std::pair<std::uint64_t, std::uint64_t>> FVisitedFolders;
  std::string FWalkRoot;
  std::vector<std::string> FWalkFolders;
  TAckWalkResume FStoppedAt;
  std::int64_t FScannedEntries = 0;
  bool FToldDepth = false;
  bool FToldEntries = false;
};

// The process's manager over the framework's base directory, made on first use.
TRef<IACKManager> GetACKManager();
// Drops the process's manager (shut-down, tests).
void ReleaseACKManager();

}  // namespace halyard
