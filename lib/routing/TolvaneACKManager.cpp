// The acknowledgement manager, its checker pass and its thread.
#include "routing/TolvaneACKManager.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <typeinfo>

#include "collections/HDValue.h"
#include "collections/UHDStringPairList.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StoreNotices.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/Thread.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebKernelObjects.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaSync.h"
#include "core/ebStatusIntf.h"
#include "hl7/IMSAGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7server/HL7MessageModifier.h"
#include "platform/FolderWalk.h"
#include "platform/FolderWatch.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"
#include "routing/RoutingStatus.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"

namespace halyard {
namespace fs = std::filesystem;

namespace {

// Tracks delivered HL7 messages until their acknowledgement files appear. The manager keeps a
// store of message headers, saved to disk after changes, with the delivered file's path in the
// Security field and the start of tracking in the date field. A checker pass, run by the thread or
// by CheckACKSSync, walks the acknowledgement folders, matches files to entries by control ID and
// facility, hands matches to the AckForSender hook, then looks for delivered files that have
// vanished and drops old entries. PassLock keeps passes apart; FLock guards the store.
constexpr int kTrackDays = 30;
// 720 hours are 30 days, the same span for which messages are tracked: an older file could hardly
// answer an entry that still exists.
constexpr double kAckFileMaxAgeHours = 720;
constexpr const char* kInitPlace = "TTolvaneACKManager.Init";
constexpr const char* kLoadErrorText = "Error loading ack Manager! %s:%s";
constexpr const char* kStopTrackingText = "Attempting to stop tracking %s";
constexpr const char* kNoLongerTrackingText = "%s found no longer tracking";
constexpr const char* kCheckSyncPlace = "TTolvaneACKManager.CheckACKSSync";
constexpr const char* kCheckSyncErrorText = "Error while checking ACKS -> %s";
constexpr const char* kFoldersPlace = "TACKChecker.CheckACKFolders";
constexpr const char* kThreadErrorText = "Error in ACK thread \"%s\"";
constexpr const char* kScanPlace = "TACKChecker.ScanDirectory";
constexpr const char* kScanErrorText = "Ack folder \"%s\" error. %s";
constexpr const char* kFolderUnreadableText = "The folder %s cannot be read: %s";
constexpr const char* kCheckingFolderText = "Checking sub folder \"%s\" for ACKS";
constexpr const char* kFileCountText = "Check ACK Folder - %d Files";
constexpr const char* kFoundAckText = "Found ACK \"%s\" and returned it";
constexpr const char* kIsHL7Place = "TACKChecker.IsFileHL7";
constexpr const char* kVanishedPlace = "TACKChecker.CheckForFilesThatHaveVanished";
constexpr const char* kCheckingConsumedText = "Checking if files have been consumed";
constexpr const char* kConsumedText = "File %s \"%s\" has been consumed";
constexpr const char* kThreadPlace = "TTolvaneACKThread.Execute";
constexpr const char* kUnreadableDateText = "Tracked message %s has an unreadable MSH-7 \"%s\"";
constexpr const char* kNotRemovedText = "Acknowledgement file %s returned but not removed: %s";
constexpr const char* kOversizedText =
    "Acknowledgement file %s holds %s bytes, over the limit of %s; not read";
constexpr const char* kTooDeepText =
    "Acknowledgement folder %s lies more than %d folders deep; not scanned";
constexpr const char* kTooManyEntriesText =
    "Acknowledgement folders hold more than %d entries; the rest waits for a later pass";
// Acknowledgements are a few segments; anything this large is not one, and would be read whole.
constexpr std::uintmax_t kMaxAckFileBytes = 1 << 20;
constexpr const char* kVipNetNZ = "VIP.net NZ";
// Modifiers that change facility details in the header. With one of these in use, an
// acknowledgement may come back with a facility that differs from the tracked one, so
// ProcessACKFile also accepts a match on the name space alone.
constexpr const char* kHeaderChangingDecorators[] = {
    "TBlankMSHSendingFacilityUniversalID",
    "TOverrideOBRFillerOrderHDWithSourceExceptions",
    "TSetMSHIDUniversalIDToNameSpaceID",
    "TSetMSHIDSendingFacilityToOBRNameSpaceID",
    "TSetMSHSendingFacilityToOBRValue",
    "TSetMSHSendingFacilityToOBRValueNonClinical"};
// For these practice systems a vanished file is not taken as a sign of consumption, and
// CheckForFilesThatHaveVanished returns without marking anything.
constexpr TpmsApplication kNeverConsumed[] = {
    TpmsApplication::pmsGentu,      TpmsApplication::pmsXestro,
    TpmsApplication::pmsIndiciNZ,   TpmsApplication::pmsCareRight,
    TpmsApplication::pmsMediTrust,  TpmsApplication::pmsWorkLifeHealth,
    TpmsApplication::pmsCapstone,   TpmsApplication::pmsHalaxy};
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The callers here pass glyph 1 with a failure and 0 with an acknowledgement that was found.
void ShowStatusMessage(const std::string& format, const TArgs& args, int glyph) {
  TRef<IFramework> framework = Framework();
  if (!framework) return;
  if (TRef<IStatusManager> status = framework->StatusManager())
    status->SetStatusGylph(format, args, 10, glyph);
}

// Builds a new object, so a later change to the source does not reach the copy. A null source
// gives an empty HD, so the result is never null.
TRef<IHL7HD> CopyOfHD(const TRef<IHL7HD>& hd) {
  if (!hd) return MakeRef<TDefaultHD>();
  return MakeRef<TDefaultHD>(hd->GetNameSpaceID(), hd->GetUniversalID(),
                             hd->GetUniversalIDType());
}

TRef<IServerParameters> Parameters() { return FrameworkConfig()->ServerParameters(); }

void LogWarning(const std::string& format, const TArgs& args) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendFmtMsg(llError, mtWarning, format, args);
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// File pick-up

TAckFilePickup::TAckFilePickup(const TACKManagerHooks& hooks)
    : FHooks(hooks), FWatch(std::make_unique<TFolderWatch>()) {}

TAckFilePickup::~TAckFilePickup() = default;

// Decides whether a file is completely written and may be read. In a watched folder the watch's
// word counts: closed means ready, still open means not yet. Files the watch knows nothing about,
// such as those there before it began, must instead keep the same size and modification time for
// the settle time.
bool TAckFilePickup::Ready(const std::string& path) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FHooks.WatchFolders) {
    const std::string folder = fs::path(path).parent_path().string();
    if (FWatch->Watched(folder)) {
      FWatch->Poll();
      if (FWatch->IsClosed(path)) return fs::exists(path);
      if (FWatch->IsPending(path)) return false;  // created since the watch began, still open
    }
  }
  // A file that has gone is dropped from all three memories, so a new file of the same name starts
  // afresh.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    FSeen.erase(path);
    FOversized.erase(path);
    FWatch->Forget(path);
    return false;
  }
  const std::int64_t modifiedNs =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  const TDateTime now = FHooks.Clock ? FHooks.Clock() : Now();
  TSeen& seen = FSeen[path];
  // Any change restarts the wait from the moment it is noticed. With a settle time of 5 seconds, a
  // file first seen at 10:00:00 and found grown at 10:00:04 is ready from 10:00:09. Nanoseconds
  // are compared so that two writes within one second still differ.
  if (seen.Size != static_cast<std::int64_t>(info.st_size) || seen.ModifiedNs != modifiedNs) {
    seen = {static_cast<std::int64_t>(info.st_size), modifiedNs, now};
    // With no settle time the file is ready at first sight.
    return FHooks.SettleTime.count() <= 0;
  }
  return MilliSecondsBetween(now, seen.Since) >= FHooks.SettleTime.count();
}

void TAckFilePickup::Forget(const std::string& path) {
  std::lock_guard<std::mutex> guard(FLock);
  FSeen.erase(path);
  FOversized.erase(path);
  FWatch->Forget(path);
}

// Run once a pass for files that others removed, which Forget never hears of; without it the
// memories would grow for as long as the process runs.
void TAckFilePickup::ForgetGone() {
  std::lock_guard<std::mutex> guard(FLock);
  FWatch->Poll();
  std::erase_if(FSeen, [](const auto& seen) { return IsGoneFile(seen.first); });
  std::erase_if(FOversized, [](const auto& told) { return IsGoneFile(told.first); });
  FWatch->ForgetGone();
}

std::size_t TAckFilePickup::Remembered() {
  std::lock_guard<std::mutex> guard(FLock);
  return FSeen.size() + FOversized.size() + FWatch->Remembered();
}

// True the first time a path is seen oversized and again when its size has changed, so the warning
// is not repeated at every pass. A file left at 2 MB is told once; grown to 3 MB it is told again.
bool TAckFilePickup::NewlyOversized(const std::string& path, std::int64_t size) {
  std::lock_guard<std::mutex> guard(FLock);
  const auto [told, added] = FOversized.emplace(path, size);
  if (!added && told->second == size) return false;
  told->second = size;
  return true;
}

TFolderWatch& TAckFilePickup::Watch() { return *FWatch; }

// Expects the folder with its trailing slash: parent_path turns "/acks/in/" into "/acks/in", the
// same form Ready derives from a file path. Without the slash the folder above would be watched
// instead.
void TAckFilePickup::WatchFolder(const std::string& folder) {
  if (!FHooks.WatchFolders) return;
  std::lock_guard<std::mutex> guard(FLock);
  FWatch->Watch(fs::path(folder).parent_path().string());
}

// -----------------------------------------------------------------------------------------------
// The checker thread

class TTolvaneACKThread : public TThread {
 public:
  TTolvaneACKThread(TTolvaneACKManager& manager, std::uint32_t firstWaitMs,
                    std::uint32_t laterWaitMs)
      : TThread(true),
        FStopEvent(false, false),
        FProcessor(MakeRef<TACKChecker>(manager)),
        FHooks(manager.Hooks()),
        FFirstWaitMs(firstWaitMs),
        FLaterWaitMs(laterWaitMs) {}
  // Waits here because Execute uses the event and the checker, which are destroyed before the base
  // class.
  ~TTolvaneACKThread() override { TerminateAndWait(); }
  void SignalStop() { FStopEvent.Signal(); }

 private:
  // One pass; a failure of the data is logged and shown as the pass's own steps show theirs.
  void Pass() {
    try {
      FProcessor->Execute();
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      LogRoutingException(error, kThreadPlace);
      ShowStatusMessage(kThreadErrorText, {std::string(error.what())}, 1);
    }
  }

 protected:
  void Execute() override {
    NameThreadForDebugging("ACK checker");
    // A pass that fails ends only itself, whatever failed: the next one matches as usual, so
    // that one short moment never stops acknowledgements for the rest of the run.
    const std::function<bool()> pass = [this] {
      return RunServicePass(kThreadPlace, [this] { Pass(); });
    };
    // The first pass has its own wait; from then on the later one applies.
    std::uint32_t timeout = FFirstWaitMs;
    while (!Terminated()) {
      // Only a timeout leads to a pass; the stop signal, or a wait that fails, ends the thread.
      if (FStopEvent.Wait(timeout) != WAIT_TIMEOUT) break;
      timeout = FLaterWaitMs;
      // The hook is handed the pass as a function, so it can do work before and after it and sees
      // its result; the pass runs only if the hook calls it.
      if (FHooks.AroundPass)
        FHooks.AroundPass(pass);
      else
        pass();
    }
  }

 private:
  TPxaEvent FStopEvent;
  TRef<TACKChecker> FProcessor;
  const TACKManagerHooks& FHooks;
  std::uint32_t FFirstWaitMs;
  std::uint32_t FLaterWaitMs;
};

// -----------------------------------------------------------------------------------------------
// The manager

TTolvaneACKManager::TTolvaneACKManager(const std::string& baseDirectory, TACKManagerHooks hooks)
    : FCombo(std::make_unique<THL7ComboBase>()),
      FBaseDirectory(IncludeTrailingChar(baseDirectory, '/')),
      FHooks(std::move(hooks)) {
  Init();
}

// The thread holds references to this manager and its hooks, so it must be gone before the members
// are.
TTolvaneACKManager::~TTolvaneACKManager() { Stop(); }

TDateTime TTolvaneACKManager::CurrentTime() const { return FHooks.Clock ? FHooks.Clock() : Now(); }

// Loads the saved store at construction, before a thread can exist. A missing or empty file means
// an empty store. A file that cannot be parsed leaves the store empty, and one with some bad
// entries keeps the good ones; in both cases the file as found is set aside under a time-stamped
// name and the event is told.
void TTolvaneACKManager::Init() {
  const std::string folder = FBaseDirectory + kACKManagerFolder + "/";
  ForceDirectories(folder);
  FFilename = folder + kACKManagerFileName;
  std::error_code error;
  const auto size = fs::file_size(FFilename, error);
  if (error || size == 0) return;
  std::string problem;
  try {
    FCombo->LoadFromFile(FFilename);
    problem = DropUnreadableEntries();
  } catch (const EHL7ParserException& e) {
    LogRoutingException(e, kInitPlace);
    ShowRoutingStatus(kLoadErrorText, {e.ClassName(), e.Message()});
    // A parse that failed midway may have left some segments behind; the store starts empty
    // instead.
    FCombo->Clear();
    problem = e.Message();
  }
  if (problem.empty()) return;
  // Never over a copy set aside earlier in the same second; the person is told where it is.
  const std::string aside =
      folder + "ACKMANAGER." + FormatDateTime("yyyymmddhhnnss", CurrentTime());
  try {
    // The name returned is the one to tell, as it may differ from the one asked for when that is
    // taken.
    const std::string kept = SetAsideFileAs(FFilename, aside);
    TellStoreEvent(FFilename, kSetAsideTitle, Format(kSetAsideText, {FFilename, problem, kept}),
                   kInitPlace);
  } catch (const Exception& notKept) {
    // Left where it is, to be written over by the next save of what was taken.
    LogRoutingException(notKept, kInitPlace);
  }
}

// Returns an empty text when every entry reads, which tells Init that nothing needs setting aside;
// otherwise the count and the first reason found.
std::string TTolvaneACKManager::DropUnreadableEntries() {
  // Every entry is a tracked message's header whose values read: anything else would be written
  // back at every save and raise at every check that reads it. Taken out here, it stays in the
  // copy set aside.
  THL7MsgTranslator& decoder = FCombo->HL7Decoder();
  std::vector<std::int32_t> dropped;
  std::string first;
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    std::string reason;
    if (decoder.GetSegmentName(index) != "MSH")
      reason = "a segment that is no message header";
    else
      SegmentReadsWhole(FCombo->HL7Message().GetHL7SegmentString(index), "", reason);
    if (reason.empty()) continue;
    dropped.push_back(index);
    if (first.empty()) first = reason;
  }
  if (dropped.empty()) return {};
  // Deleted from the back, so the indexes still to come stay right: for entries 1 and 3, removing
  // 1 first would turn 3 into 2.
  for (auto index = dropped.rbegin(); index != dropped.rend(); ++index)
    FCombo->HL7Message().DeleteSegment(*index);
  // The segments were taken out of the message beneath the decoder, so it must read the message
  // again before its count and indexes are used.
  decoder.ReadData(THL7ChangeType::hl7DeleteSegment);
  return Format("%d entries that cannot be read left out (%s)",
                {static_cast<std::int32_t>(dropped.size()), first});
}

// Writes the whole store, not just the change. The callers here hold FLock.
void TTolvaneACKManager::Save() { FCombo->SaveToFile(FFilename); }

std::int32_t TTolvaneACKManager::EntryCount() { return FCombo->HL7Decoder().GetCount(); }

// Null when the segment cannot be retrieved as a message header, so callers check it before use.
// Fields set on an entry are kept once Save is called. An index holds only until the next
// deletion, so it must be used under the same lock that found it.
TRef<IMSH> TTolvaneACKManager::Entry(std::int32_t index) {
  TRef<IMSH> msh;
  FCombo->HL7Decoder().RetrieveSegment<IMSH>(index, msh);
  return msh;
}

// Adds a copy of the header to the store and reuses two of its fields for tracking. The original
// type and trigger event are passed separately because the header may carry others by the time it
// is delivered; AckForTheSender later types the acknowledgement after them.
void TTolvaneACKManager::AddMessageToMonitor(const TRef<IMSH>& msh, const std::string& fileName,
                                             const std::string& originalMessageType,
                                             const std::string& originalTriggerEvent) {
  HALYARD_ASSERT(msh, "Passed nil MSH to AddMessageToMonitor");
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TRef<IMSH> copy = Supports<IMSH>(
      FCombo->HL7Decoder().WriteSegment("MSH", msh, false, THL7Version::hl7v2_3_1));
  HALYARD_ASSERT(copy, "Assertion failure");
  // The Security field carries the path of the delivered file; the vanished-file check tests that
  // path and later replaces it with the consumed marker.
  copy->SetSecurity(fileName);
  TRef<IHL7MSG> type = copy->GetMessage_Type();
  const bool hadStructure = !Trim(type->GetMessageStructureID()).empty();
  type->SetMessageType(originalMessageType);
  type->SetTriggerEvent(originalTriggerEvent);
  // A structure ID is renewed only where there was one: "ORU" and "R01" give "ORU_R01". Left alone
  // it would contradict the type just set.
  if (hadStructure) type->SetMessageStructureID(originalMessageType + "_" + originalTriggerEvent);
  copy->SetMessage_Type(type);
  // The moment tracking began, not the message's own date: the age limit counts from here, so an
  // old message sent today still gets its full time.
  copy->SetDate_of_Message(DateTimeToHL7TS(CurrentTime(), 5, false));
  Save();
}

// A snapshot as text, which the vanished-file check parses and walks without holding the lock
// during its file tests.
std::string TTolvaneACKManager::CurrentMonitoredFiles() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FCombo->AsString();
}

void TTolvaneACKManager::MSH_ID_List(const TRef<IHDStringPairList>& list) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (std::int32_t index = 0; index < EntryCount(); ++index) {
    TRef<IMSH> entry = Entry(index);
    if (entry) list->Add(entry->GetSending_Facility(), entry->GetMessage_Control_ID());
  }
}

// Depending on the setting, a consumed entry is either removed or kept with the marker in place of
// its path. A marked entry can still be matched by an acknowledgement that arrives later, while
// the vanished-file check passes it over.
void TTolvaneACKManager::MarkMessagesAsConsumed(const TRef<IHDStringPairList>& controlIDList) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  const bool remove = Parameters()->GetRemoveFileFromTrackingAfterConsumed();
  bool changed = false;
  // Walked from the back, so deleting an entry does not shift those still to be visited.
  for (std::int32_t index = EntryCount() - 1; index >= 0; --index) {
    TRef<IMSH> entry = Entry(index);
    if (!entry ||
        controlIDList->IndexOf(entry->GetSending_Facility(), entry->GetMessage_Control_ID()) < 0)
      continue;
    if (remove)
      FCombo->HL7Decoder().DeleteSegment(index);
    else
      entry->SetSecurity(kConsumedMarker);
    changed = true;
  }
  if (changed) Save();
}

// Removes one entry, the latest whose control ID matches without regard to case and whose facility
// matches too; earlier duplicates stay. The store is saved even when nothing matched.
void TTolvaneACKManager::RemoveFromMonitoring(const TRef<IHL7HD>& hd,
                                              const std::string& messageControlID) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  ShowRoutingStatus(kStopTrackingText, {messageControlID});
  for (std::int32_t index = EntryCount() - 1; index >= 0; --index) {
    TRef<IMSH> entry = Entry(index);
    if (entry && SameText(entry->GetMessage_Control_ID(), messageControlID) &&
        SameHD(entry->GetSending_Facility(), hd)) {
      ShowRoutingStatus(kNoLongerTrackingText, {messageControlID});
      FCombo->HL7Decoder().DeleteSegment(index);
      break;
    }
  }
  Save();
}

// Matches on the path kept in the Security field, and unlike RemoveFromMonitoring removes every
// entry that matches.
void TTolvaneACKManager::RemoveFilesFromMonitoring(const TStringList& fileList) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (std::int32_t index = EntryCount() - 1; index >= 0; --index) {
    TRef<IMSH> entry = Entry(index);
    if (entry && fileList.IndexOf(entry->GetSecurity()) >= 0)
      FCombo->HL7Decoder().DeleteSegment(index);
  }
  Save();
}

// Corrects the latest entry with this control ID. The facility is not compared, since it is the
// very thing being put right. Later matching of acknowledgements uses the new values.
void TTolvaneACKManager::UpdateFileWithCorrectHDInfo(const TRef<IMSH>& msh) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (std::int32_t index = EntryCount() - 1; index >= 0; --index) {
    TRef<IMSH> entry = Entry(index);
    if (entry && entry->GetMessage_Control_ID() == msh->GetMessage_Control_ID()) {
      entry->SetSending_Facility(CopyOfHD(msh->GetSending_Facility()));
      entry->SetSending_Application(CopyOfHD(msh->GetSending_Application()));
      break;
    }
  }
  Save();
}

// Drops entries by the time tracking began. With a limit of 30, an entry 30 days old stays and one
// of 31 days goes.
void TTolvaneACKManager::DeleteMessagesOlderThanAgeinDays(int days) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  const TDateTime now = CurrentTime();
  bool deleted = false;
  for (std::int32_t index = EntryCount() - 1; index >= 0; --index) {
    TRef<IMSH> entry = Entry(index);
    if (!entry) continue;
    const std::string stamp = entry->GetDate_of_Message();
    TDateTime started = kHL7NullDate;
    // A stamp of three characters or fewer is not tried at all; it keeps the null date without a
    // warning.
    if (stamp.size() > 3 && !TryHL7TSToDateTime(stamp, started)) {
      // An unreadable stamp would otherwise stop every later pass; it reads as the null date.
      if (TRef<IebLog> log = FrameworkLog())
        log->SendFmtMsg(2, mtWarning, kUnreadableDateText, {entry->GetMessage_Control_ID(), stamp});
      started = kHL7NullDate;
    }
    if (DaysBetween(now, started) > days) {
      FCombo->HL7Decoder().DeleteSegment(index);
      deleted = true;
    }
  }
  if (deleted) Save();
}

// The acknowledgement as the tracked message's sender would receive it: addressed to the
// entry's sending application, typed after the message it answers (ORU and MDM "ACK", REF
// "RRI", with the entry's trigger event) unless acknowledgements go out generic, and without
// RF1, PID and PRD once it is a plain "ACK".
std::string TTolvaneACKManager::AckForTheSender(const std::string& ackMessage,
                                                const TRef<IMSH>& entry) {
  THL7ComboBase copy;
  copy.LoadFromString(ackMessage);
  THL7MsgTranslator& decoder = copy.HL7Decoder();
  TRef<IMSH> msh;
  // With no readable header there is nothing to adapt, so the text goes on as it came.
  if (!decoder.RetrieveSegment<IMSH>(0, msh)) return ackMessage;
  const TRef<IHL7HD> application = entry->GetSending_Application();
  if (IsHDAssigned(application, THL7Version::hl7v2_3_1) &&
      !SameHD(application, msh->GetReceiving_Application()))
    msh->SetReceiving_Application(CopyOfHD(application));
  if (!Parameters()->GetConvertPMSAcksToGenericAcks()) {
    const TRef<IHL7MSG> answered = entry->GetMessage_Type();
    const std::string type = answered->GetMessageType();
    std::string newType;
    if (type == "ORU" || type == "MDM") newType = "ACK";
    if (type == "REF") newType = "RRI";
    // Other answered types leave the acknowledgement's own type as the practice system wrote it.
    if (!newType.empty()) {
      TRef<IHL7MSG> messageType = msh->GetMessage_Type();
      messageType->SetMessageType(newType);
      messageType->SetTriggerEvent(answered->GetTriggerEvent());
      msh->SetMessage_Type(messageType);
      // Runs from the back so deletions do not disturb the count, and stops before index 0, the
      // header.
      if (newType == "ACK")
        for (std::int32_t index = decoder.GetCount() - 1; index > 0; --index) {
          const std::string name = decoder.GetSegmentName(index);
          if (name == "RF1" || name == "PID" || name == "PRD") decoder.DeleteSegment(index);
        }
    }
  }
  return copy.AsString();
}

// Finds the tracked message an acknowledgement answers, hands the acknowledgement to the hook and
// ends the tracking. `returnHD` receives the tracked sender's facility. The text must hold exactly
// one message, which ProcessACKFile ensures by passing one at a time. The hook is called after the
// lock is released, so it may take its time or call back without blocking the store.
bool TTolvaneACKManager::ReturnACKToSender(const std::string& msaID,
                                           const std::string& ackMessage,
                                           TRef<IHL7HD>& returnHD, bool allowPartialReturnHD,
                                           bool caseSensitiveHD) {
  THL7ComboBase ack;
  ack.LoadFromString(ackMessage);
  ack.HL7Decoder().SetIndividualMessages(true);
  HALYARD_ASSERT(ack.HL7Decoder().MessageCount() == 1, "Expecting single message");
  ack.HL7Decoder().SetMessageIndex(0);
  TRef<IMSH> ackMSH;
  ack.HL7Decoder().RetrieveSegment<IMSH>(0, ackMSH);
  HALYARD_ASSERT(ackMSH, "Expecting single message");
  const TRef<IHL7HD> ackFacility = ackMSH->GetReceiving_Facility();
  bool result = false;
  std::vector<std::pair<std::string, TRef<IHL7HD>>> forwarded;  // acknowledgement, sender
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    returnHD = MakeRef<TDefaultHD>();
    const std::int32_t count = EntryCount();
    for (std::int32_t index = 0; index < count && index < EntryCount(); ++index) {
      TRef<IMSH> entry = Entry(index);
      if (!entry || entry->GetMessage_Control_ID() != msaID) continue;
      const TRef<IHL7HD> tracked = entry->GetSending_Facility();
      // Three ways to match, from strict to loose. For a tracked "CLINIC^1.2.3^ISO", an
      // acknowledgement to "CLINIC" alone fails the full comparison but passes with partial
      // matching allowed; "Clinic" passes only when case does not matter. The last way looks at
      // the name space alone, whether or not partial matching is allowed.
      const bool matches =
          SameHD(tracked, ackFacility) ||
          (allowPartialReturnHD && tracked->GetNameSpaceID() == ackFacility->GetNameSpaceID()) ||
          (!caseSensitiveHD && SameText(tracked->GetNameSpaceID(), ackFacility->GetNameSpaceID()));
      if (!matches) continue;
      returnHD = CopyOfHD(tracked);
      result = true;
      if (FHooks.AckForSender)
        forwarded.emplace_back(AckForTheSender(ackMessage, entry), CopyOfHD(tracked));
      const TRef<IHL7HD> own = FHooks.OwnFacility ? FHooks.OwnFacility()
                                                  : HL7RegistrarServices()->MyAssigningFacility();
      // An acknowledgement addressed to this installation's own facility is handed on but leaves
      // the entry tracked, and the search goes on. That is why several senders can collect in the
      // list.
      if (SameHD(ackFacility, own)) continue;
      FCombo->HL7Decoder().DeleteSegment(index);
      Save();
      break;
    }
  }
  // Handed on only once the entry is gone from the saved store, so that a kill from here on
  // cannot hand the same acknowledgement on again at the next pass.
  for (const auto& [ack, sender] : forwarded) FHooks.AckForSender(ack, sender, false);
  // With no entry found, a valid receiving facility in the acknowledgement is itself returned as
  // the sender, so a true result does not prove that a tracked message was matched.
  if (!result && IsValidHD(ackFacility)) {
    returnHD = CopyOfHD(ackFacility);
    result = true;
  }
  return result;
}

// Runs one pass on the caller's thread with a checker of its own, waiting on PassLock if the
// thread is in the middle of one. Folder and vanished-file failures are caught and logged inside
// the pass, so true does not mean that every folder could be read.
bool TTolvaneACKManager::CheckACKSSync() {
  try {
    TRef<TACKChecker> checker = MakeRef<TACKChecker>(*this);
    checker->Execute();
    return true;
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogRoutingException(error, kCheckSyncPlace);
    ShowStatusMessage(kCheckSyncErrorText, {std::string(error.what())}, 1);
    return false;
  }
}

// The waits are handed over when the thread is made, so a thread already running keeps its old
// ones until it is stopped and started again.
void TTolvaneACKManager::SetThreadWaits(std::uint32_t firstMs, std::uint32_t laterMs) {
  std::lock_guard<std::mutex> guard(FThreadLock);
  FFirstWaitMs = firstMs;
  FLaterWaitMs = laterMs;
}

void TTolvaneACKManager::Start() {
  std::lock_guard<std::mutex> guard(FThreadLock);
  if (FActiveThread) return;
  FActiveThread = std::make_unique<TTolvaneACKThread>(*this, FFirstWaitMs, FLaterWaitMs);
  FActiveThread->Start();
}

// Waits for a pass in progress to finish, with FThreadLock held throughout, so a Start from
// elsewhere waits as well. Nothing called from within a pass, hooks included, may call Stop: the
// thread would wait for itself.
void TTolvaneACKManager::Stop() {
  std::lock_guard<std::mutex> guard(FThreadLock);
  if (!FActiveThread) return;
  FActiveThread->Terminate();
  FActiveThread->SignalStop();
  FActiveThread->WaitFor();
  FActiveThread.reset();
}

// -----------------------------------------------------------------------------------------------
// The checker pass

TACKChecker::TACKChecker(TTolvaneACKManager& manager)
    : FManager(manager),
      FCombo(std::make_unique<THL7ComboBase>()),
      FDefaultAckFolder(manager.BaseDirectory() + kDefaultAckFolderName + "/"),
      FKnownFiles(MakeRef<THDStringPairList>()) {
  ForceDirectories(FDefaultAckFolder);
}

TACKChecker::~TACKChecker() = default;

// One whole pass. The order matters: folders come first, so an entry answered now is already
// removed when vanished files are looked for, and its sender does not get a consumed-file
// acknowledgement on top of the real one. Ageing comes last, so an entry on its final day still
// gets its chance to match.
void TACKChecker::Execute() {
  std::lock_guard<std::mutex> guard(FManager.PassLock());
  CheckACKFolders();
  FManager.Pickup().ForgetGone();
  CheckForFilesThatHaveVanished();
  FManager.DeleteMessagesOlderThanAgeinDays(kTrackDays);
}

// Resets the state of one walk, collects the folders and scans them in turn. A failure here ends
// the folder part alone; the later steps of the pass still run.
void TACKChecker::CheckACKFolders() {
  try {
    FKnownFiles->Clear();
    FVisitedFolders.clear();
    FScannedEntries = 0;
    FToldDepth = false;
    FToldEntries = false;
    FStoppedAt = {};
    // A snapshot of facility and control ID pairs, used to recognise files without locking the
    // store for each. With nothing tracked no folder is read, and files there stay where they are.
    FManager.MSH_ID_List(FKnownFiles);
    if (FKnownFiles->GetCount() == 0) return;
    std::vector<std::string> roots;
    if (fs::is_directory(FDefaultAckFolder)) roots.push_back(FDefaultAckFolder);
    TStringList pieces;
    pieces.SetDelimiter(';');
    pieces.SetStrictDelimiter(true);
    pieces.SetDelimitedText(Parameters()->GetTolvaneACKFolder());
    for (const std::string& piece : pieces) {
      // The default folder is on the list already, with or without its trailing slash; empty
      // pieces come from doubled or trailing semicolons.
      if (piece.empty() || SameText(IncludeTrailingChar(piece, '/'), FDefaultAckFolder)) continue;
      roots.push_back(piece);
    }
    // A walk that stopped at its bound goes on where it stopped; one whose folder is no longer
    // configured starts again from the first.
    const TAckWalkResume& from = FManager.WalkResume();
    const auto resumed =
        from.Empty() ? roots.end() : std::find(roots.begin(), roots.end(), from.Root);
    // With folders A, B and C and a stop inside B, the next pass starts at B, goes on to C, and
    // the one after that starts at A again. Stopping at a bound therefore delays folders but does
    // not starve the later ones.
    for (auto root = resumed == roots.end() ? roots.begin() : resumed;
         root != roots.end() && FStoppedAt.Empty(); ++root) {
      FWalkRoot = *root;
      FWalkFolders.clear();
      // Only the folder the last walk stopped in gets the resume point; those after it are scanned
      // from their beginning.
      ScanDirectory(*root, true, 0, root == resumed ? &from : nullptr);
    }
    // Stored only now, because `from` refers to this same object and is read during the walk. An
    // empty value means the walk reached the end.
    FManager.WalkResume() = std::move(FStoppedAt);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogRoutingException(error, kFoldersPlace);
    ShowStatusMessage(kThreadErrorText, {std::string(error.what())}, 1);
  }
}

// Scans one folder in three steps: list the names, look at them in order up to the pass's bound,
// then process the files and walk the subfolders. `depth` is 0 for a configured folder. `from` is
// set only on the way down to the place where the last walk stopped. A failure is logged and ends
// this folder, while its neighbours are still scanned.
void TACKChecker::ScanDirectory(const std::string& folder, bool recursive, int depth,
                                const TAckWalkResume* from) {
  const std::string path = IncludeTrailingChar(folder, '/');
  const TACKManagerHooks& hooks = FManager.Hooks();
  // Links may lead back to a folder already walked (or above it): each folder once a pass.
  struct stat info {};
  // Device and inode identify a folder whatever path led to it. If stat fails the code goes on,
  // and the listing below reports the problem.
  if (::stat(path.c_str(), &info) == 0 &&
      !FVisitedFolders.emplace(info.st_dev, info.st_ino).second)
    return;
  ShowRoutingStatus(kCheckingFolderText, {folder});
  try {
    // A resumed walk looks at this folder's entries from the one it stopped at, or, when it
    // stopped below this folder, at none of them and walks the subfolders from that one on.
    const bool stoppedHere = from && from->Folders.size() == FWalkFolders.size();
    // After a stop in a/b at x.hl7, Folders is {a, b}. In the top folder no subfolder has been
    // entered, so this points to "a"; inside a it points to "b"; inside a/b the sizes are equal,
    // and x.hl7 is where the listing resumes.
    const std::string* stoppedBelow =
        from && !stoppedHere ? &from->Folders[FWalkFolders.size()] : nullptr;
    // What is left of the bound, which is shared by all folders of the pass, and never below 0.
    const std::int64_t room = std::max<std::int64_t>(hooks.MaxScanEntries - FScannedEntries, 0);
    // Files created from now on are taken when closed; those already here settle first.
    FManager.Pickup().WatchFolder(path);
    const std::time_t newest = std::time(nullptr);
    // The names to look at, in name order, no more than the walk may still look at and the one
    // after them; and the subfolders among the names looked at by an earlier pass.
    std::set<std::string> looking;
    std::vector<std::string> subfolders;
    {
      std::error_code error;
      TFolderReader listing(path, error);
      if (error) throw EOSError(Format(kFolderUnreadableText, {path, error.message()}));
      while (listing.Next()) {
        const char* name = listing.Name();
        const bool lookedAt = stoppedBelow || (stoppedHere && name < from->Entry);
        if (!lookedAt) {
          // Keeps the room + 1 smallest names, so a huge folder does not fill memory. With room
          // for 2 and the names d, a, c, b, the set ends as a, b, c: a and b are looked at, and c
          // is where the walk stops. The size test comes first, so the set is not empty when its
          // last name is read.
          if (static_cast<std::int64_t>(looking.size()) <= room || name < *looking.rbegin()) {
            looking.emplace(name);
            if (static_cast<std::int64_t>(looking.size()) > room + 1)
              looking.erase(std::prev(looking.end()));
          }
          continue;
        }
        // Of names dealt with earlier, only subfolders still matter. After a stop in this folder
        // none of them has been walked yet, as that happens last; after a stop below it, those
        // before the resume point are finished.
        if (!recursive || name[0] == '.' || (stoppedBelow && name < *stoppedBelow)) continue;
        struct stat entry {};
        // The listing often knows the kind already; a stat is made only for links and for file
        // systems that do not tell.
        const unsigned char kind = listing.Kind();
        if (kind == DT_DIR || ((kind == DT_LNK || kind == DT_UNKNOWN) &&
                               listing.Status(entry, true) && S_ISDIR(entry.st_mode)))
          subfolders.emplace_back(name);
      }
    }
    std::vector<std::string> files;
    for (const std::string& name : looking) {
      if (FScannedEntries >= hooks.MaxScanEntries) {
        if (!FToldEntries) LogWarning(kTooManyEntriesText, {hooks.MaxScanEntries});
        FToldEntries = true;
        // Records the first name not looked at, so the next pass begins with exactly this one.
        // Files already gathered are still processed below.
        FStoppedAt = {FWalkRoot, FWalkFolders, name};
        break;
      }
      // Counts every name looked at, folders and broken links too, since it is the looking that
      // the bound limits.
      ++FScannedEntries;
      // What a link leads to, as the walk has always taken it; a broken link is neither.
      struct stat entry {};
      if (::stat((path + name).c_str(), &entry) != 0) continue;
      if (S_ISDIR(entry.st_mode)) {
        if (name[0] == '.') continue;
        subfolders.push_back(name);
      } else if (S_ISREG(entry.st_mode)) {
        // Whole minutes against 720 × 60 = 43,200, so a file of exactly that age is still taken. A
        // time stamp in the future gives a negative age and passes.
        const std::time_t ageMinutes = (newest - entry.st_mtime) / 60;
        if (ageMinutes <= kAckFileMaxAgeHours * 60) files.push_back(name);
      }
    }
    ShowRoutingStatus(kFileCountText, {static_cast<int>(files.size())});
    for (const std::string& name : files) {
      const std::string file = path + name;
      // A file not ready is left for a later pass; nothing is remembered about it here beyond what
      // the pick-up keeps.
      if (!FManager.Pickup().Ready(file)) continue;
      // A file that is not recognised stays in the folder and is read again at the next pass, as
      // its message may be tracked by then.
      if (ProcessACKFile(file)) {
        // Its entry is gone already: a file left behind is not handed on again.
        std::error_code error;
        // A false result without an error means that someone else removed the file first, which
        // needs no warning.
        if (!fs::remove(file, error) && error) LogWarning(kNotRemovedText, {file, error.message()});
        FManager.Pickup().Forget(file);
        ShowStatusMessage(kFoundAckText, {name}, 0);
      }
    }
    // Subfolders wait until every name in this folder has been looked at, so a stop always has one
    // clear place to resume from.
    if (recursive && FStoppedAt.Empty()) {
      std::sort(subfolders.begin(), subfolders.end());
      for (const std::string& name : subfolders) {
        // With a limit of 2, the configured folder (0), its subfolders (1) and theirs (2) are
        // scanned, and nothing below. All the subfolders here lie equally deep, so the loop ends
        // at the first.
        if (depth >= hooks.MaxScanDepth) {
          if (!FToldDepth) LogWarning(kTooDeepText, {path + name, hooks.MaxScanDepth});
          FToldDepth = true;
          break;
        }
        // FWalkFolders must name the path down to the folder being scanned, as a stop deeper down
        // copies it; hence the push before and the pop after the call.
        FWalkFolders.push_back(name);
        // Once the subfolder with the resume point is done, the ones after it are scanned whole.
        ScanDirectory(path + name, true, depth + 1,
                      stoppedBelow && name == *stoppedBelow ? from : nullptr);
        FWalkFolders.pop_back();
        if (!FStoppedAt.Empty()) break;
      }
    }
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogRoutingException(error, kScanPlace);
    ShowStatusMessage(kScanErrorText, {folder, std::string(error.what())}, 1);
  }
}

// Does more than test: on success the file's messages are loaded in FCombo, where ProcessACKFile
// reads them. On false FCombo may still hold an earlier file.
bool TACKChecker::IsFileHL7(const std::string& fileName) {
  try {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(fileName, error);
    // The limit is 1,048,576 bytes, and a file of exactly that size is still read. If the size
    // cannot be had, the read below is left to fail and be logged.
    if (!error && size > kMaxAckFileBytes) {
      if (FManager.Pickup().NewlyOversized(fileName, static_cast<std::int64_t>(size)))
        LogWarning(kOversizedText,
                   {fileName, std::to_string(size), std::to_string(kMaxAckFileBytes)});
      return false;
    }
    const std::string bytes = ReadFileToString(fileName);
    std::size_t start = 0;
    // A leading UTF-8 byte order mark would hide the header from the test and from the parser, so
    // both start after it.
    if (bytes.compare(0, 3, kUtf8Bom) == 0) start = 3;
    const std::string head = bytes.substr(start, 3);
    // A file may begin with a message header or with a file header around several messages.
    if (head != "MSH" && head != "FHS") return false;
    FCombo->LoadFromString(bytes.substr(start));
    return true;
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogRoutingException(error, kIsHL7Place);
    return false;
  }
}

// Matches each acknowledgement in the file to the tracked messages and returns whether any was
// recognised. True makes ScanDirectory remove the whole file, including messages in it that
// matched nothing.
bool TACKChecker::ProcessACKFile(const std::string& fileName) {
  bool recognised = false;
  if (!IsFileHL7(fileName)) return false;
  THL7MsgTranslator& decoder = FCombo->HL7Decoder();
  decoder.SetIndividualMessages(true);
  const std::string modifier = Parameters()->GetTolvaneModifier();
  const bool convertToGeneric = Parameters()->GetConvertPMSAcksToGenericAcks();
  // The two flags decide whether a looser match is tried after the exact one fails. A known
  // modifier preset sets both by its own rules: a preset that leaves the header alone and respects
  // case allows exact matches only.
  bool headerChanged = true;
  bool caseSensitive = true;
  // Without a registered modifier factory no preset is known: both flags stay true.
  const TRef<IMessageModifierFactory> factory = RegisteredMessageModifierFactory();
  const std::vector<std::string>* decorators =
      factory ? factory->DecoratorListForName(modifier, false) : nullptr;
  if (decorators) {
    headerChanged = false;
    for (const std::string& name : *decorators)
      for (const char* changing : kHeaderChangingDecorators)
        if (name == changing) headerChanged = true;
    caseSensitive = modifier != kVipNetNZ;
  }
  const std::int32_t messages = decoder.MessageCount();
  for (std::int32_t message = 0; message < messages; ++message) {
    decoder.SetMessageIndex(message);
    HALYARD_ASSERT(decoder.GetCount() > 0 && decoder.GetSegmentName(0) == "MSH",
                   "Assertion failure");
    TRef<IMSH> msh;
    decoder.RetrieveSegment<IMSH>(0, msh);
    const std::string type = msh->GetMessage_Type()->GetMessageType();
    // Only an acknowledgement type with the MSA directly after the header counts; anything else in
    // the file is passed over.
    if ((type != "ACK" && type != "RRI" && type != "ORR") || decoder.GetCount() < 2 ||
        decoder.GetSegmentName(1) != "MSA")
      continue;
    TRef<IMSA> msa;
    decoder.RetrieveSegment<IMSA>(1, msa);
    const std::string msaID = msa->GetMessage_Control_ID();
    const TRef<IHL7HD> facility = msh->GetReceiving_Facility();
    std::string text = decoder.ExtractCurrentMessage();
    // The generic form carries just the header and the MSA: an "RRI" with its trigger event
    // becomes a plain "ACK" without one, and the other segments are left behind.
    if (convertToGeneric) {
      THL7ComboBase generic;
      TRef<IMSH> header = Supports<IMSH>(
          generic.HL7Decoder().WriteSegment("MSH", msh, false, THL7Version::hl7v2_3_1));
      TRef<IHL7MSG> genericType = header->GetMessage_Type();
      genericType->SetMessageType("ACK");
      genericType->SetTriggerEvent("");
      header->SetMessage_Type(genericType);
      generic.HL7Decoder().WriteSegment("MSA", msa, false, THL7Version::hl7v2_3_1);
      text = generic.AsString();
    }
    TRef<IHL7HD> returned;
    // Once one message has matched, those after it in the same file are returned without a check
    // against the known list; ReturnACKToSender still looks for an entry for each.
    if (recognised || FKnownFiles->IndexOf(facility, msaID) >= 0) {
      recognised = true;
      FManager.ReturnACKToSender(msaID, text, returned, false, true);
      continue;
    }
    if (!headerChanged && caseSensitive) continue;
    // Compares only the first component of the facility together with the control ID.
    // ReturnACKToSender is then told to be just as lenient, or it would not find the entry
    // recognised here.
    if (FKnownFiles->IndexOfFirstHDComponent(facility->GetNameSpaceID(), msaID, caseSensitive) >=
        0) {
      recognised = true;
      FManager.ReturnACKToSender(msaID, text, returned, true, caseSensitive);
    }
  }
  return recognised;
}

// Whether `hd` names this installation by its server details (practice ID, old or alternative
// practice IDs). Details that cannot be read count as no match, logged, so that composing the
// sender's acknowledgement never stops the consumed files being marked.
static bool IsMyServerHD(const TRef<IHL7HD>& hd) {
  try {
    const TRef<IZDL> details = HL7RegistrarCalls()->MyServerZDL();
    return details && HDMatchesZDL(hd, details->GetPractice_ID(),
                                   details->GetOld_Practice_IDs_List(),
                                   details->GetAlternative_Practice_IDs_List());
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogRoutingException(error, kVanishedPlace);
    return false;
  }
}

// The acknowledgement a consumed delivery gives its sender: "AA" for the entry's control ID from
// the application "File Consumed", typed after the delivered message, in its HL7 version.
static std::string ConsumedFileAck(const TRef<IMSH>& entry) {
  // An ORM gives "ORR" with "O02", an MDM gives "ACK" with its own trigger event, and anything
  // else gives "ACK" with none.
  const TRef<IHL7MSG> delivered = entry->GetMessage_Type();
  const std::string deliveredType = delivered->GetMessageType();
  std::string type = "ACK";
  std::string trigger;
  if (deliveredType == "ORM") {
    type = "ORR";
    trigger = "O02";
  } else if (deliveredType == "MDM") {
    trigger = delivered->GetTriggerEvent();
  }
  THL7ComboBase ack;
  TRef<IMSH> msh = ack.AddMSH(type, trigger);
  const std::string version = entry->GetVersionID()->GetVersionID();
  TRef<IHL7VID> versionID = msh->GetVersionID();
  versionID->SetVersionID(version);
  msh->SetVersionID(versionID);
  // The receiver's facility is used as the sender only where one of these checks recognises it;
  // otherwise the facility that AddMSH supplied stays.
  if (IsHPIOHD(entry->GetReceiving_Facility()) || IsMyServerHD(entry->GetReceiving_Facility()))
    msh->SetSending_Facility(CopyOfHD(entry->GetReceiving_Facility()));
  if (entry->GetSending_Application()->GetNameSpaceID() == "MEDREFER")
    msh->SetReceiving_Application(CopyOfHD(entry->GetSending_Application()));
  TRef<IHL7HD> application = CopyOfHD(msh->GetSending_Application());
  const THL7Version parsed = StrToHL7Version(version);
  const bool older = parsed == THL7Version::hl7v2_1 || parsed == THL7Version::hl7v2_2 ||
                     parsed == THL7Version::hl7v2_3;
  // For versions 2.1, 2.2 and 2.3 the text is added to the application's own name, so "X" becomes
  // "X File Consumed"; other versions carry "File Consumed" alone.
  application->SetNameSpaceID(older ? application->GetNameSpaceID() + " File Consumed"
                                    : std::string("File Consumed"));
  msh->SetSending_Application(application);
  TRef<IMSA> msa = Supports<IMSA>(ack.AddSegment("MSA"));
  msa->SetAcknowledgement_Code("AA");
  msa->SetMessage_Control_ID(entry->GetMessage_Control_ID());
  return ack.AsString();
}

// Treats a tracked file that is no longer on disk as taken in by the practice system. It works on
// a parsed snapshot, so the store may change meanwhile; marking goes by facility and control ID,
// not by index, and finds the right entries all the same.
void TACKChecker::CheckForFilesThatHaveVanished() {
  try {
    const std::string store = FManager.CurrentMonitoredFiles();
    ShowRoutingStatus(kCheckingConsumedText);
    if (store.empty()) return;
    THL7ComboBase copy;
    copy.LoadFromString(store);
    // Without a registered modifier factory the practice system is not known, and every
    // vanished file counts as consumed.
    if (const TRef<IMessageModifierFactory> factory = RegisteredMessageModifierFactory()) {
      const TpmsApplication application = factory->ConfiguredApplication();
      for (TpmsApplication never : kNeverConsumed)
        if (application == never) return;
    }
    TRef<IHDStringPairList> consumed = MakeRef<THDStringPairList>();
    std::vector<std::pair<std::string, TRef<IHL7HD>>> forwarded;  // acknowledgement, sender
    THL7MsgTranslator& decoder = copy.HL7Decoder();
    for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
      TRef<IMSH> entry;
      if (!decoder.RetrieveSegment<IMSH>(index, entry)) continue;
      const std::string file = entry->GetSecurity();
      // An entry already marked is skipped, so its sender is told once and not at every pass.
      if (file == kConsumedMarker || fs::exists(file)) continue;
      consumed->Add(entry->GetSending_Facility(), entry->GetMessage_Control_ID());
      ShowRoutingStatus(kConsumedText, {entry->GetMessage_Control_ID(), file});
      if (FManager.Hooks().AckForSender)
        forwarded.emplace_back(ConsumedFileAck(entry), CopyOfHD(entry->GetSending_Facility()));
    }
    // Marking saves the store before the hook is called, so a restart in between cannot send the
    // same acknowledgement twice.
    if (consumed->GetCount() > 0) FManager.MarkMessagesAsConsumed(consumed);
    // Handed on once the entries are marked (or gone) in the saved store, as matched ones are.
    for (const auto& [ack, sender] : forwarded) FManager.Hooks().AckForSender(ack, sender, true);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    LogRoutingException(error, kVanishedPlace);
  }
}

// -----------------------------------------------------------------------------------------------
// The process's manager

namespace {

// CreationLock lets one caller at a time make the manager; Lock guards just the pointer and is
// held briefly.
struct TManagerState {
  TebCreationLock CreationLock;
  std::mutex Lock;
  TRef<IACKManager> Published;
};

// Made on first use, so it is ready even for calls that come before the statics of this code are
// set up.
TManagerState& State() {
  static TManagerState state;
  return state;
}

}  // namespace

// Looks for the published manager, then again under the creation lock, as another caller may have
// made it while this one waited. Needs the framework for the base directory. The manager is built
// outside Lock, because loading the store can take time and ReleaseACKManager needs that lock.
TRef<IACKManager> GetACKManager() {
  TManagerState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Published) return state.Published;
  }
  TCreationLockGuard creation(state.CreationLock);
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Published) return state.Published;
  }
  TRef<IACKManager> made = MakeRef<TTolvaneACKManager>(Framework()->Base_Directory());
  std::lock_guard<std::mutex> guard(state.Lock);
  state.Published = made;
  return made;
}

void ReleaseACKManager() {
  TRef<IACKManager> released;
  {
    std::lock_guard<std::mutex> guard(State().Lock);
    // Taken out under the lock but stopped outside it, since Stop waits for a running pass, which
    // may itself ask for the manager. A later GetACKManager makes a new one; holders of the old
    // keep the object, with its thread stopped.
    released = std::move(State().Published);
  }
  if (released) released->Stop();
}

}  // namespace halyard
