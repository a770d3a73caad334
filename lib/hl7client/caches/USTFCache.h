// The provider cache: staff records fetched from the messaging server, kept in memory as one
// message with an index by provider number and maker identifier, saved whole to a cache file
// after every change (by a saver thread of its own, so that no look-up waits on the disk) and
// refreshed in the background at most once an hour.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebPxaThread.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/caches/STFCacheForwarder.h"

namespace halyard {

class THL7Combo;
class THL7ComboBase;

inline constexpr const char* kSTFCacheUnitName = "USTFCache";
inline constexpr std::int32_t kSTFCachePriority = 580;
inline constexpr const char* kSTFCacheShutdownText = "STF Cache is in shutdown state";
inline constexpr const char* kSTFFileExtension = ".STF";
inline constexpr const char* kRoutableCodingSystem = "QD_ROUTABLE";
inline constexpr std::int32_t kRefreshBatchSize = 500;
inline constexpr std::int32_t kRefreshMinutes = 60;
inline constexpr std::int64_t kUnroutableMinutes = 29;  // remembered while no older than this
inline constexpr const char* kSTFRecordsSection = "STF_RECORDS";
inline constexpr const char* kSTFPostcodesKey = "STF_POSTCODES";
inline constexpr const char* kLoadFailed =
    "TSTFCache.LoadFromFile(%s) failed. Starting again with fresh STF Cache.";
// A save that did not reach the file (told once per kind of failure, until one does): the file
// and the failure.
inline constexpr const char* kSTFSaveFailedTitle = "The provider cache cannot be saved";
inline constexpr const char* kSTFSaveFailedText =
    "The provider cache cannot be written to %s (%s). Its records are kept in memory and saved "
    "again at the next change and when the program closes.";
// The records held before an addition failed, kept beside the file before the cache is emptied:
// the file, the failure and the copy.
inline constexpr const char* kSTFRecordsKeptText =
    "A provider record could not be added to the cache of %s (%s). The records held until then "
    "are kept as %s, and the cache starts empty.";
// A record from the server the cache's load would not take back (a value that does not decode,
// an identifier that does not index), refused at its addition: the file, why, and the record.
inline constexpr const char* kSTFRecordRefusedTitle = "A provider record was not cached";
inline constexpr const char* kSTFRecordRefusedText =
    "A provider record could not be kept in the cache of %s, as it would not read back (%s). It "
    "is used as received and not saved: %s";
// Refused records told already, forgotten all at once past this many.
inline constexpr std::size_t kRefusedRecordsRemembered = 1000;
// Logged by CloseSTFCache when the save at close failed as well: the file and the failure.
inline constexpr const char* kSTFLastSaveLost =
    "The last save of the provider cache did not reach %s (%s); the changes since its last save "
    "are lost";
inline constexpr const char* kErrorFixingXCN = "Error Fixing XCN - %s:%s";
inline constexpr const char* kErrorCheckingRoutable = "Error checking for routable ID";

// Brackets many additions so that the cache file is written once, at the last EndUpdate.
class ISTFCacheBatchUpdate : public virtual IInterface {
 public:
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

// True when the first STF-9 repetition of coding system "QD_ROUTABLE" (any case) has an
// identifier that is a number other than 0 or "True" in any case.
bool STFIsRoutable(const TRef<ISTF>& stf);

class TSTFCache : public TebInterfacedObject,
                  public virtual ISTFCacheBatchUpdate,
                  public virtual IPxaThreadHandler,
                  public virtual ISTFCache {
 public:
  TSTFCache();
  ~TSTFCache() override;

  // ---- ISTFCache
  TRef<ISTF> GetSTF(std::int32_t index) override;
  void AddSTF(const TRef<ISTF>& stf) override;
  void Clear() override;
  void CompletePRD(const TRef<IPRD>& prd) override;
  bool CompleteXCN(const TRef<IHL7XCN>& xcn, bool persistInputID) override;
  bool RetrieveXCN(const std::string& providerIDNumber, TRef<IHL7XCN>& xcn) override;
  std::int32_t Count() override;
  bool HaveProviderinCache(const std::string& idNumber) override;
  std::int32_t RetrieveSTF(const TStringList& providerNumbers) override;
  std::int32_t RetrieveSTF(const TRef<IZDL>& zdl) override;
  TRef<IInterface> STFFromProviderNo(const std::string& providerNumber,
                                     const std::string& identifierTypeCode, bool useMaster,
                                     bool returnNilOnUpstreamException) override;
  bool Initialise() override;
  void RefreshAllRecords() override;
  void RefreshIfNeeded(std::int32_t refreshMinutes) override;
  std::int32_t RetrieveSTFifAbsent(const TStringList& providerNumbers) override;
  void STFList(TStringList& list) override;
  bool UserOnline(const std::string& idNumber) override;
  bool UserOnline(const TRef<ISTF>& stf) override;
  TisOnline UserOnlineEx(const std::string& idNumber) override;
  TRef<ISTF> RetrieveRefreshedSTF(const std::string& providerNumber,
                                  THL7MessageType hl7MessageType) override;

  // ---- Batches and the background refresh
  void BeginUpdate() override;
  void EndUpdate() override;
  // The refresh on a pool thread: RefreshAllRecords, then a save; never raises.
  void ExecuteInThread(TPxaThread& thread) override;
  void RunBackgroundRefresh();
  std::string MyClassname() override { return TebInterfacedObject::MyClassname(); }
  bool RefreshActive();

  // ---- The cache file
  // The program's file name with ".STF", in the data folder.
  std::string STFFileName();
  void LoadFromFile(const std::string& fileName);
  // Writes the cache now, on the caller's thread (replaced whole: a crash keeps the old file).
  void SaveToFile(const std::string& fileName);
  // Returns once every change made before the call has been saved: true when the last save
  // reached the file.
  bool WaitForSaves();
  // The close's save: waits for the saves asked for, tries once more on the caller's thread
  // when the last one failed, and logs (kSTFLastSaveLost) when that fails too; true when the
  // file holds every change.
  bool SaveAtClose();
  // Adds the providers of the postcodes in setting "STF_RECORDS" "STF_POSTCODES".
  void RefreshSTFFromServer();

  // Loads `bytes`, a cache file, into `combo` and leaves out what DropUnreadableSegments does;
  // why the file is not taken whole (a record left out, or a save that would write otherwise),
  // empty when it is. Raises EHL7ParserException for a file that is no cache file.
  static std::string TakeCacheText(THL7ComboBase& combo, const std::string& bytes);

 private:
  struct TIndexEntry {
    std::string Name;       // the identifier
    std::string Namespace;  // CX-4.1 of its repetition
    std::int32_t Segment;
  };
  // The record of `providerNumber` as a detached copy: from the cache, else from the server.
  TRef<ISTF> FindSTF(const std::string& providerNumber, bool returnNilOnUpstreamException);
  TRef<ISTF> CachedCopy(const std::string& name);
  // The ER7 line of a record, and whether a copy may be made from the line kept as text (a copy
  // parsed from it assembles to the same line, so both read alike).
  struct TRecordText {
    std::string Text;
    bool AsLine = false;
  };
  // The record in `segment`; call under the lock.
  const TRecordText& RecordText(std::int32_t segment);
  void InternalAddSTF(const TRef<ISTF>& stf);
  // Whether a record held as `line` is one the load takes: every value reads, as held and as
  // its copies read it, and its identifiers index (read through `held`, the record itself).
  static bool RecordLoads(const std::string& line, const std::function<TRef<ISTF>()>& held,
                          std::string& reason);
  // The same for `stf` written as an addition writes it (`line`, its text), and its file taken
  // as the load takes a file: false for a record the next load would leave out or set aside.
  bool AdditionLoads(const TRef<ISTF>& stf, std::string& line, std::string& reason);
  // Tells, once for each record, that `line` was not taken into the cache and why.
  void RefuseRecord(const std::string& line, const std::string& reason);
  // Adds a record new to the cache at the end of the message and indexes it.
  void AppendRecord(const TRef<ISTF>& stf);
  void ReplaceAndDeduplicate(std::int32_t segment, const TRef<ISTF>& stf, const std::string& key);
  std::int32_t FindCachedIndex(const TRef<ISTF>& stf, std::string& key);
  // The index entries of the record in `segment`, in its order.
  void CollectEntries(std::int32_t segment, std::vector<TIndexEntry>& entries);
  // The same, read through `stf`, the record in `segment`.
  static void CollectEntries(const TRef<ISTF>& stf, std::int32_t segment,
                             std::vector<TIndexEntry>& entries);
  // Appends the entries of the record in `segment` (made by CollectEntries) as its run.
  void AppendEntries(std::int32_t segment, std::vector<TIndexEntry>& entries);
  void IndexRecord(std::int32_t segment);
  // Gives the entries of `segment` the namespaces of `fresh` when both hold the same names in
  // the same order and no other record holds one of them; false (nothing changed) otherwise.
  bool UpdateEntriesInPlace(std::int32_t segment, const std::vector<TIndexEntry>& fresh);
  void RebuildIndex();
  // The name map and the records' runs, after entries were taken out.
  void RebuildNameMap();
  // The first entry of another record than `segment` whose "<name>=<namespace>" begins with
  // `key` (case ignored), or null.
  const TIndexEntry* StaleEntry(std::int32_t segment, const std::string& key);
  std::int32_t FindName(const std::string& name);
  void ResetMessage();
  // Removes every segment after the header that is no STF or cannot be read (a value that does
  // not decode, an identifier that does not index); why, or empty when none was.
  static std::string DropUnreadableSegments(THL7ComboBase& combo);
  // Before a failed addition empties the cache: its records kept beside the file.
  void KeepRecordsAside(const std::string& reason);
  // Sets aside the file the load could not take and could not move then; false while it stays.
  bool SetAsideUnkeptFile(const std::string& fileName);
  // Asks the saver thread for a save of the cache file. Changes that come while a save is under
  // way are coalesced into one more save: at most one is pending.
  void SaveCache();
  void SaverLoop();
  // The cache's text under the lock, then the file written outside it; failures are logged.
  void SaveNow();
  void StartBackgroundRefresh();
  bool RememberedUnroutable(const std::string& key);
  void RememberUnroutable(const std::string& key);
  // The routable check of UserOnline; raises what the look-up raises.
  TisOnline CheckOnline(const std::string& idNumber);

  std::unique_ptr<THL7Combo> Fcombo;
  std::vector<TIndexEntry> FProviderNumbers;
  // Upper-case name -> position of its first entry in FProviderNumbers, for the look-ups, and
  // how many entries carry it.
  struct TNameSlot {
    std::size_t First = 0;
    std::int32_t Count = 0;
  };
  std::unordered_map<std::string, TNameSlot> FNames;
  void AddName(const std::string& name, std::size_t position);
  // Where the entries of each record lie in FProviderNumbers, by segment: a record's entries are
  // always added together and taken out together, so they stay next to each other.
  struct TRecordRun {
    std::size_t First = 0;
    std::size_t Count = 0;
  };
  std::vector<TRecordRun> FRuns;
  void SetRun(std::int32_t segment, std::size_t first, std::size_t count);
  std::atomic<TDateTime> FLastRefresh{0};
  bool FInitialised = false;
  bool FIdx_Built = false;
  std::recursive_mutex Flock;
  bool FThreadActive = false;
  // The ER7 text of records already handed out, by segment, from which the next look-ups make
  // their copies instead of reading the large cache message; emptied at every change of it.
  std::vector<TRecordText> FCopies;
  // Key -> when it was found unroutable ("yyyymmddhhnn").
  std::unordered_map<std::string, std::string> FUnroutableIds;
  // The lines of the records refused and told (under Flock).
  std::unordered_set<std::string> FRefusedRecords;
  std::int32_t FUpdateCount = 0;
  // The saver thread, started by the first save and ended (after the last save asked for) by the
  // destructor.
  std::mutex FSaveLock;
  // One writer of a cache file at a time, each writing what the cache held when it began: a save
  // that read the cache earlier never lands after one that read it later (taken before Flock).
  std::mutex FFileLock;
  // The last save's outcome (its failure under FFileLock).
  std::atomic<bool> FSaveFailed{false};
  std::string FSaveFailure;
  // Why the file the load could not take whole is still in place (it could not be moved): no
  // save writes over it until it is set aside (under Flock).
  std::string FUnkeptFile;
  std::condition_variable FSaveWake;
  bool FSaveWanted = false;
  bool FSaving = false;
  bool FSaverStop = false;
  std::thread FSaver;
};

// The process's cache, made on first use (published, then initialised from the cache file).
// Raises ESTFCacheShutdown "STF Cache is in shutdown state" before OpenSTFCache and after
// CloseSTFCache.
TRef<ISTFCache> GetSTFCache();
// The start-up and shut-down procedures (580 "USTFCache"): open allows the cache, close forbids
// it and releases the published one.
void OpenSTFCache();
void CloseSTFCache();
// Registers them with the framework; RegisterHL7Client() calls it. A late call (the framework
// already running) is ignored.
void RegisterSTFCache();

// The clock of the hourly refresh and the unroutable memory; null restores Now.
void SetSTFCacheClock(std::function<TDateTime()> clock);
// Where background refreshes go; null restores DispatchToGlobalThreadPool.
void SetSTFCacheDispatcher(std::function<bool(const TRef<IPxaThreadHandler>&)> dispatcher);

}  // namespace halyard
