// The provider cache.
#include "hl7client/caches/USTFCache.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "collections/ebPxaPool.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StoreNotices.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/caches/ebSTFList.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

namespace {

std::mutex& HooksLock() {
  static std::mutex lock;
  return lock;
}
std::function<TDateTime()>& ClockHook() {
  static std::function<TDateTime()> clock;
  return clock;
}
std::function<bool(const TRef<IPxaThreadHandler>&)>& STFCacheDispatcherHook() {
  static std::function<bool(const TRef<IPxaThreadHandler>&)> dispatcher;
  return dispatcher;
}

// Whether a clock is injected: every look-up asks the time, and without a clock it need not
// take the hooks' lock.
std::atomic<bool>& ClockHookSet() {
  static std::atomic<bool> set{false};
  return set;
}

TDateTime STFCacheNow() {
  if (!ClockHookSet().load(std::memory_order_acquire)) return Now();
  std::function<TDateTime()> clock;
  {
    std::lock_guard<std::mutex> guard(HooksLock());
    clock = ClockHook();
  }
  return clock ? clock() : Now();
}

bool DispatchRefresh(const TRef<IPxaThreadHandler>& handler) {
  std::function<bool(const TRef<IPxaThreadHandler>&)> dispatcher;
  {
    std::lock_guard<std::mutex> guard(HooksLock());
    dispatcher = STFCacheDispatcherHook();
  }
  return dispatcher ? dispatcher(handler) : DispatchToGlobalThreadPool(handler);
}

void Log(int level, const std::string& msg, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(level, msg, value);
}

void LogCacheException(const Exception& e, const std::string& location) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, location, true);
}

void Status(const std::string& text) {
  if (TRef<IStatusManager> status = Framework()->StatusManager()) status->SetStatusText(text, 0);
}

// The cache's own placeholder text for "no provider number".
bool IsNoProvider(const std::string& idNumber) {
  return idNumber.empty() || idNumber == kPlaceholderProviderNumber;
}

std::string NormalisedNumber(const std::string& idNumber) {
  bool valid = false;
  return FixProviderNumber(idNumber, valid, false);
}

// The process's cache and its life.
struct TCacheState {
  TebCreationLock CreationLock;
  std::mutex Lock;  // guards the two below
  bool Shutdown = true;
  TRef<ISTFCache> Published;
};
constexpr const char* kStandardHeaderStart = "MSH|^~\\&";

TCacheState& STFCacheState() {
  static TCacheState state;
  return state;
}

}  // namespace

bool STFIsRoutable(const TRef<ISTF>& stf) {
  const std::int32_t count = stf->Service_count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CE> service = stf->getService(index);
    if (!SameText(service->GetNameOfCodingSystem(), kRoutableCodingSystem)) continue;
    const std::string flag = service->GetIdentifier();
    int number = 0;
    if (TryStrToInt(flag, number)) return number != 0;
    return SameText(flag, "True");
  }
  return false;
}

// =============================================================================================
// Life

TSTFCache::TSTFCache() : Fcombo(std::make_unique<THL7Combo>()) { Fcombo->AddMSH(); }

TSTFCache::~TSTFCache() {
  {
    std::lock_guard<std::mutex> guard(FSaveLock);
    FSaverStop = true;
  }
  FSaveWake.notify_all();
  if (FSaver.joinable()) FSaver.join();
}

std::string TSTFCache::STFFileName() {
  return IncludeTrailingPathDelimiter(Framework()->Base_Directory()) +
         ChangeFileExt(ExecutableName(), kSTFFileExtension);
}

void TSTFCache::ResetMessage() {
  FCopies.clear();
  Fcombo->Clear();
  Fcombo->AddMSH();  // MSH-7: now, to the second, with the zone
  FProviderNumbers.clear();
  FNames.clear();
  FRuns.clear();
}

void TSTFCache::Clear() {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  ResetMessage();
  FInitialised = false;
  FIdx_Built = false;
}

bool TSTFCache::Initialise() {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  if (FInitialised) return true;
  Clear();
  const std::string fileName = STFFileName();
  const bool exists = FileExists(fileName);
  if (exists) LoadFromFile(fileName);
  FInitialised = true;
  return exists;
}

void TSTFCache::LoadFromFile(const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  Clear();
  // Why the file is not taken whole: then it is kept beside, and the cache goes on from what it
  // took (nothing, for a file that is no cache file).
  std::string problem;
  bool fresh = false;
  try {
    // Read once: the bytes compared with what a save would write are the bytes taken.
    problem = TakeCacheText(*Fcombo, ReadFileToString(fileName));
    RebuildIndex();
  } catch (const Exception& e) {
    Clear();
    problem = e.Message();
    fresh = true;
  }
  if (!FIdx_Built) RebuildIndex();
  if (problem.empty()) return;
  const std::string kept = SetAsideUnreadableFile(fileName, problem, "TSTFCache.LoadFromFile");
  // A file that could not be moved is never written over: the cache lives in memory until it can.
  FUnkeptFile = kept.empty() ? problem : std::string();
  const std::string where = kept.empty() ? "The file could not be set aside and is left as it is"
                                         : "The file is kept as " + kept;
  if (fresh)
    Log(2, Format(kLoadFailed, {fileName}), Format("Reason: %s. %s", {problem, where}));
  else
    Log(2, Format("TSTFCache.LoadFromFile(%s)", {fileName}), Format("%s. %s", {problem, where}));
}

std::string TSTFCache::TakeCacheText(THL7ComboBase& combo, const std::string& bytes) {
  TStringStream read(bytes);
  combo.LoadFromStream(read);
  // Record i is segment i+1: a file without its header is no cache file.
  if (combo.HL7Decoder().GetCount() == 0 || combo.HL7Decoder().GetSegmentName(0) != "MSH")
    throw EHL7ParserException("The file does not begin with an MSH segment");
  // The cache writes its header with the standard delimiters; a file with others was not
  // written by it, and would not read back the same once saved.
  const std::string header = combo.HL7Message().GetHL7SegmentString(0);
  if (header.compare(0, 8, kStandardHeaderStart) != 0 || (header.size() > 8 && header[8] != '|'))
    throw EHL7ParserException("The file's MSH does not use the standard delimiters");
  // What is taken must write back: a header that reads but will not write (a character set
  // named with an escape) would make every later save fail.
  TStringStream probe;
  combo.SaveToStream(probe);
  const std::string problem = DropUnreadableSegments(combo);
  // A file that would not be written back as it stands (cut short, text that is no UTF-8,
  // other line ends) holds what the next save would change: it is kept as it was.
  if (problem.empty() && probe.DataString() != bytes)
    return "the file does not read back as it was written";
  return problem;
}

namespace {

// Whether a record reads as the cache holds it and as the copies it hands out read it: a copy is
// parsed from the record's line alone, which reads bytes that are no UTF-8 in the system's code
// page and drops trailing blanks, so its values may decode where the held ones did not.
bool RecordReads(const std::string& line, std::string& reason) {
  if (!SegmentReadsWhole(line, "", reason)) return false;
  try {
    const TRef<IHL7Segment> copy =
        Supports<IHL7Segment>(THL7ComboBase::SegmentFromString("STF", line));
    return !copy || SegmentReadsWhole(copy->GetSegmentString(), "", reason);
  } catch (const Exception& e) {
    reason = e.Message();
    return false;
  }
}

}  // namespace

bool TSTFCache::RecordLoads(const std::string& line, const std::function<TRef<ISTF>()>& held,
                            std::string& reason) {
  if (!RecordReads(line, reason)) return false;
  try {
    std::vector<TIndexEntry> entries;
    CollectEntries(held(), 0, entries);
    return true;
  } catch (const Exception& e) {
    reason = e.Message();
    return false;
  }
}

std::string TSTFCache::DropUnreadableSegments(THL7ComboBase& combo) {
  // The cache writes nothing but staff records after its header, each of whose values reads;
  // anything else in the file would be counted as a record that no look-up can hand out, or
  // raise at whichever reader meets it first. Taken out here, it stays in the copy kept beside.
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  THL7Message& message = combo.HL7Message();
  std::int32_t foreign = 0;
  std::int32_t unreadable = 0;
  std::string firstReason;
  std::vector<std::int32_t> dropped;
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t segment = 1; segment < count; ++segment) {
    std::string reason;
    if (decoder.GetSegmentName(segment) != "STF") {
      ++foreign;
    } else if (RecordLoads(
                   message.GetHL7SegmentString(segment),
                   [&] { return Supports<ISTF>(decoder.GetSegment(segment)); }, reason)) {
      continue;
    } else {
      ++unreadable;
      if (firstReason.empty()) firstReason = reason;
    }
    dropped.push_back(segment);
  }
  for (auto segment = dropped.rbegin(); segment != dropped.rend(); ++segment)
    message.DeleteSegment(*segment);
  if (foreign == 0 && unreadable == 0) return {};
  decoder.ReadData(THL7ChangeType::hl7DeleteSegment);
  std::string problem;
  if (foreign > 0) problem = Format("%d segments that are no staff records left out", {foreign});
  if (unreadable > 0)
    problem += Format("%s%d staff records that cannot be read left out (%s)",
                      {problem.empty() ? "" : "; ", unreadable, firstReason});
  return problem;
}

void TSTFCache::SaveToFile(const std::string& fileName) {
  std::lock_guard<std::mutex> writing(FFileLock);
  std::lock_guard<std::recursive_mutex> guard(Flock);
  Fcombo->SaveToFile(fileName);
}

void TSTFCache::SaveCache() {
  {
    std::lock_guard<std::mutex> guard(FSaveLock);
    FSaveWanted = true;
    if (!FSaver.joinable()) FSaver = std::thread([this] { SaverLoop(); });
  }
  FSaveWake.notify_all();
}

void TSTFCache::SaverLoop() {
  std::unique_lock<std::mutex> guard(FSaveLock);
  for (;;) {
    FSaveWake.wait(guard, [this] { return FSaveWanted || FSaverStop; });
    // A save asked for before the stop is still made: the destructor leaves the file current.
    if (!FSaveWanted) return;
    FSaveWanted = false;
    FSaving = true;
    guard.unlock();
    SaveNow();
    guard.lock();
    FSaving = false;
    FSaveWake.notify_all();
  }
}

void TSTFCache::SaveNow() {
  std::lock_guard<std::mutex> writing(FFileLock);
  std::string fileName;
  try {
    TStringStream text;
    {
      std::lock_guard<std::recursive_mutex> guard(Flock);
      fileName = STFFileName();
      if (!FUnkeptFile.empty() && !SetAsideUnkeptFile(fileName)) {
        FSaveFailed = true;
        return;
      }
      Fcombo->SaveToStream(text);
    }
    WriteFileAtomically(fileName, text.DataString());
    FSaveFailed = false;
    FSaveFailure.clear();
    StoreTroubleEnded(fileName);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // Kept in memory, saved again at the next change and at close; a full disk fails every save
    // after the first, so each kind of failure is told once until a save goes through.
    const auto* own = dynamic_cast<const Exception*>(&e);
    FSaveFailure = own ? own->ClassName() + ": " + own->Message() : std::string(e.what());
    FSaveFailed = true;
    TellStoreTrouble(fileName, FSaveFailure, kSTFSaveFailedTitle,
                     Format(kSTFSaveFailedText, {fileName, FSaveFailure}), "TSTFCache.SaveCache");
  }
}

bool TSTFCache::SetAsideUnkeptFile(const std::string& fileName) {
  // Under Flock: the file the load could not take, kept from the saves until it can be moved.
  if (!FileExists(fileName) ||
      !SetAsideUnreadableFile(fileName, FUnkeptFile, "TSTFCache.SaveCache").empty()) {
    FUnkeptFile.clear();
    return true;
  }
  return false;
}

void TSTFCache::KeepRecordsAside(const std::string& reason) {
  // Under Flock, before the cache is emptied: what it held goes beside the file, from memory
  // (which holds every record the file has and those not saved yet), else the file itself.
  if (Fcombo->HL7Decoder().GetCount() <= 1) return;
  const std::string fileName = STFFileName();
  try {
    TStringStream text;
    Fcombo->SaveToStream(text);
    const std::string kept = KeepCopyBeside(fileName, text.DataString());
    TellStoreEvent(fileName, kSetAsideTitle, Format(kSTFRecordsKeptText, {fileName, reason, kept}),
                   "TSTFCache.InternalAddSTF");
    return;
  } catch (const Exception&) {
    // The records cannot be written from memory: the file keeps what was saved of them.
  }
  if (FileExists(fileName) &&
      SetAsideUnreadableFile(fileName, reason, "TSTFCache.InternalAddSTF").empty())
    FUnkeptFile = reason;
}

bool TSTFCache::WaitForSaves() {
  {
    std::unique_lock<std::mutex> guard(FSaveLock);
    FSaveWake.wait(guard, [this] { return !FSaveWanted && !FSaving; });
  }
  return !FSaveFailed;
}

bool TSTFCache::SaveAtClose() {
  if (WaitForSaves()) return true;
  SaveNow();
  if (!FSaveFailed) return true;
  std::string failure;
  {
    std::lock_guard<std::mutex> writing(FFileLock);
    failure = FSaveFailure;
  }
  Log(2, "CloseSTFCache", Format(kSTFLastSaveLost, {STFFileName(), failure}));
  return false;
}

void TSTFCache::BeginUpdate() { ++FUpdateCount; }

void TSTFCache::EndUpdate() {
  if (--FUpdateCount <= 0) SaveCache();
}

// =============================================================================================
// The index

void TSTFCache::CollectEntries(std::int32_t segment, std::vector<TIndexEntry>& entries) {
  CollectEntries(Supports<ISTF>(Fcombo->HL7Decoder().GetSegment(segment)), segment, entries);
}

void TSTFCache::CollectEntries(const TRef<ISTF>& stf, std::int32_t segment,
                               std::vector<TIndexEntry>& entries) {
  if (!stf) return;
  const std::int32_t count = stf->Staff_ID_Code_count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CX> cx = stf->getStaff_ID_Code(index);
    const TCXType kind = GetCXType(cx);
    if (kind != TCXType::cxQuandrel && kind != TCXType::cxProviderNumber) continue;
    const std::string id = cx->GetIDNumber();
    std::string name;
    if (IsValidProviderNumber(Trim(id))) {
      name = NormalisedNumber(id);
    } else if (IsValidQuandrelID(Trim(id), false)) {
      // Trimmed, as every look-up trims: a record sent with blanks around its identifier must
      // be found again rather than appended at each fetch.
      name = Trim(id);
    } else {
      continue;
    }
    entries.push_back({std::move(name), cx->GetAssigningAuthority()->GetNameSpaceID(), segment});
  }
}

void TSTFCache::AddName(const std::string& name, std::size_t position) {
  ++FNames.try_emplace(UpperCase(name), TNameSlot{position, 0}).first->second.Count;
}

void TSTFCache::SetRun(std::int32_t segment, std::size_t first, std::size_t count) {
  const auto slot = static_cast<std::size_t>(segment);
  if (slot >= FRuns.size()) FRuns.resize(slot + 1);
  FRuns[slot] = {first, count};
}

void TSTFCache::AppendEntries(std::int32_t segment, std::vector<TIndexEntry>& entries) {
  SetRun(segment, FProviderNumbers.size(), entries.size());
  for (TIndexEntry& entry : entries) {
    AddName(entry.Name, FProviderNumbers.size());
    FProviderNumbers.push_back(std::move(entry));
  }
}

void TSTFCache::IndexRecord(std::int32_t segment) {
  std::vector<TIndexEntry> entries;
  CollectEntries(segment, entries);
  AppendEntries(segment, entries);
}

bool TSTFCache::UpdateEntriesInPlace(std::int32_t segment, const std::vector<TIndexEntry>& fresh) {
  const auto slot = static_cast<std::size_t>(segment);
  const TRecordRun own = slot < FRuns.size() ? FRuns[slot] : TRecordRun{};
  if (own.Count != fresh.size()) return false;
  for (std::size_t index = 0; index < own.Count; ++index)
    if (FProviderNumbers[own.First + index].Name != fresh[index].Name) return false;
  // A name another record shares decides which record a look-up finds: the full rebuild orders
  // that.
  for (const TIndexEntry& entry : fresh) {
    const auto name = FNames.find(UpperCase(entry.Name));
    if (name == FNames.end()) return false;
    const auto here = std::count_if(fresh.begin(), fresh.end(), [&](const TIndexEntry& other) {
      return CompareText(other.Name, entry.Name) == 0;
    });
    if (name->second.Count != here) return false;
  }
  for (std::size_t index = 0; index < own.Count; ++index)
    FProviderNumbers[own.First + index].Namespace = fresh[index].Namespace;
  return true;
}

void TSTFCache::RebuildNameMap() {
  FNames.clear();
  FRuns.clear();
  for (std::size_t position = 0; position < FProviderNumbers.size(); ++position) {
    const TIndexEntry& entry = FProviderNumbers[position];
    AddName(entry.Name, position);
    const auto slot = static_cast<std::size_t>(entry.Segment);
    if (slot < FRuns.size() && FRuns[slot].Count > 0)
      ++FRuns[slot].Count;
    else
      SetRun(entry.Segment, position, 1);
  }
}

void TSTFCache::RebuildIndex() {
  FProviderNumbers.clear();
  FNames.clear();
  FRuns.clear();
  THL7MsgTranslator& decoder = Fcombo->HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t segment = 0; segment < count; ++segment)
    if (decoder.GetSegmentName(segment) == "STF") IndexRecord(segment);
  FIdx_Built = true;
}

std::int32_t TSTFCache::FindName(const std::string& name) {
  auto found = FNames.find(UpperCase(name));
  return found == FNames.end() ? -1 : FProviderNumbers[found->second.First].Segment;
}

std::int32_t TSTFCache::FindCachedIndex(const TRef<ISTF>& stf, std::string& key) {
  if (!FIdx_Built) RebuildIndex();
  std::int32_t result = -1;
  key.clear();
  bool keyChosen = false;
  const std::int32_t count = stf->Staff_ID_Code_count();
  for (std::int32_t index = 0; index < count; ++index) {
    // Trimmed, as the index holds it.
    const std::string id = Trim(stf->getStaff_ID_Code(index)->GetIDNumber());
    std::uint8_t kind = 0;
    if (!ClassifyProviderIdentifier(id, kind) && !IsProviderNumberOrQuandrelID(id)) continue;
    bool valid = false;
    const std::string thisKey = FixProviderNumber(id, valid, true);
    if (!(kind == 1 && keyChosen)) key = thisKey;
    keyChosen = true;
    const std::int32_t segment = FindName(thisKey);
    if (segment >= 0) {
      result = segment;
      if (kind == 1) break;
    }
  }
  return result;
}

// =============================================================================================
// Adding records

void TSTFCache::InternalAddSTF(const TRef<ISTF>& stf) {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  try {
    // A record the next load would leave out never goes in: saved, it would set the whole file
    // aside at the next start, each time a look-up brought it again.
    std::string line;
    std::string reason;
    if (!AdditionLoads(stf, line, reason)) {
      RefuseRecord(line, reason);
      return;
    }
    FCopies.clear();
    std::string key;
    const std::int32_t segment = FindCachedIndex(stf, key);
    if (segment < 0) {
      AppendRecord(stf);
    } else {
      ReplaceAndDeduplicate(segment, stf, key);
    }
  } catch (const Exception& e) {
    LogCacheException(e, "TSTFCache.InternalAddSTF");
    KeepRecordsAside(e.Message());
    Clear();
    SaveCache();
  }
}

namespace {

// Why the cache file of `header` and `line` (none when empty) would not be taken whole.
std::string CacheTextProblem(const std::string& header, const std::string& line) {
  THL7ComboBase taken;
  try {
    const std::string problem =
        TSTFCache::TakeCacheText(taken, header + "\r" + (line.empty() ? "" : line + "\r"));
    if (!problem.empty()) return problem;
  } catch (const Exception& e) {
    return e.Message();
  }
  return taken.HL7Decoder().GetCount() == (line.empty() ? 1 : 2) ? std::string()
                                                                 : "the record is not taken";
}

}  // namespace

bool TSTFCache::AdditionLoads(const TRef<ISTF>& stf, std::string& line, std::string& reason) {
  // Under Flock. Written as an addition writes it, and taken back as the load takes a file: the
  // cache's own header, the record, and the same check.
  THL7ComboBase written;
  const TRef<ISTF> added = Supports<ISTF>(written.AddSegment("STF"));
  if (!added) throw EInvalidCast("Interface not supported");
  AssignSTF(stf, added, false, THL7Version::hl7v2_3_1);
  line = written.HL7Message().GetHL7SegmentString(0);
  const std::string header = Fcombo->HL7Message().GetHL7SegmentString(0);
  reason = CacheTextProblem(header, line);
  // A header that does not read back itself (taken from a damaged file) is no fault of the
  // record's: the record is judged under a header the cache makes.
  if (!reason.empty() && !CacheTextProblem(header, "").empty()) {
    THL7ComboBase fresh;
    fresh.AddMSH();
    reason = CacheTextProblem(fresh.HL7Message().GetHL7SegmentString(0), line);
  }
  return reason.empty();
}

void TSTFCache::RefuseRecord(const std::string& line, const std::string& reason) {
  // Under Flock. Each record is told once: a look-up that brings it again asks the server again,
  // as for a provider the cache does not hold.
  if (FRefusedRecords.size() >= kRefusedRecordsRemembered) FRefusedRecords.clear();
  if (!FRefusedRecords.insert(line).second) return;
  const std::string fileName = STFFileName();
  TellStoreEvent(fileName, kSTFRecordRefusedTitle,
                 Format(kSTFRecordRefusedText, {fileName, reason, line}),
                 "TSTFCache.InternalAddSTF");
}

void TSTFCache::AppendRecord(const TRef<ISTF>& stf) {
  THL7MsgTranslator& decoder = Fcombo->HL7Decoder();
  if (decoder.IndividualMessages()) {
    TRef<ISTF> added = Supports<ISTF>(Fcombo->AddSegment("STF"));
    if (!added) throw EInvalidCast("Interface not supported");
    AssignSTF(stf, added, false, THL7Version::hl7v2_3_1);
    IndexRecord(decoder.GetCount() - 1);
    return;
  }
  // Added, written and indexed through a segment object of its own rather than through the
  // translator: writing a new segment's first text counts as a change of the message, after
  // which the translator reads every segment name again, so a batch of new records would cost
  // time in the square of the cache's size. The translator catches up once, when next used.
  const TRef<IHL7Message> message = Fcombo->HL7Message().HeldHL7Message();
  const std::int32_t segment = message->AddSegment("STF");
  const TRef<THL7MessageSegment> object = CreateHL7Segment("THL7STF", message);
  object->SetSegmentIndex(segment);
  const TRef<ISTF> added = Supports<ISTF>(TRef<IInterface>(static_cast<IHL7Segment*>(object.get())));
  if (!added) throw EInvalidCast("Interface not supported");
  AssignSTF(stf, added, false, THL7Version::hl7v2_3_1);
  std::vector<TIndexEntry> entries;
  CollectEntries(added, segment, entries);
  AppendEntries(segment, entries);
}

namespace {

// Whether "<name>=<namespace>" of `entry` begins with `key`, case ignored. Compared from the
// end of the key: the cache's identifiers differ mostly in their last characters.
template <class TEntry>
bool EntryTextStartsWith(const TEntry& entry, std::string_view key) {
  const std::string_view name = entry.Name;
  const std::string_view space = entry.Namespace;
  if (name.size() + 1 + space.size() < key.size()) return false;
  for (std::size_t index = key.size(); index-- > 0;) {
    const char c = index < name.size()    ? name[index]
                   : index == name.size() ? '='
                                          : space[index - name.size() - 1];
    if (AsciiToUpper(c) != AsciiToUpper(key[index])) return false;
  }
  return true;
}

}  // namespace

void TSTFCache::ReplaceAndDeduplicate(std::int32_t segment, const TRef<ISTF>& stf,
                                      const std::string& key) {
  THL7Message& message = Fcombo->HL7Message();
  message.SetHL7SegmentString(segment, "STF");
  TRef<ISTF> target = Supports<ISTF>(Fcombo->HL7Decoder().GetSegment(segment));
  if (!target) throw EInvalidCast("Interface not supported");
  AssignSTF(stf, target, false, THL7Version::hl7v2_3_1);
  // A record that comes back with the same identifiers (a look-up's answer refreshing the
  // cache) keeps its index entries; otherwise they are made again at the end.
  std::vector<TIndexEntry> fresh;
  CollectEntries(segment, fresh);
  if (!UpdateEntriesInPlace(segment, fresh)) {
    std::erase_if(FProviderNumbers, [segment](const TIndexEntry& entry) {
      return entry.Segment == segment;
    });
    RebuildNameMap();
    AppendEntries(segment, fresh);
  }
  if (key.empty()) return;
  // One stale copy of the same provider elsewhere in the cache goes.
  if (const TIndexEntry* stale = StaleEntry(segment, key)) {
    message.DeleteSegment(stale->Segment);
    Fcombo->HL7Decoder().ReadData(THL7ChangeType::hl7DeleteSegment);
    RebuildIndex();
  }
}

const TSTFCache::TIndexEntry* TSTFCache::StaleEntry(std::int32_t segment, const std::string& key) {
  // The index holds provider numbers as eight characters beginning with six digits, maker
  // identifiers as eleven beginning with two letters, and empty names. Such a key begins the
  // text of an entry only when it is the entry's whole name, so the name map finds the first
  // entry of that name; any other key is compared with every entry.
  const bool indexForm = (key.size() == 8 && IsValidProviderNumber(key)) ||
                         (key.size() == 11 && IsValidQuandrelID(key, false));
  std::size_t from = 0;
  if (indexForm) {
    const auto name = FNames.find(UpperCase(key));
    if (name == FNames.end()) return nullptr;
    const TIndexEntry& first = FProviderNumbers[name->second.First];
    if (first.Segment != segment) return &first;
    if (name->second.Count == 1) return nullptr;
    from = name->second.First + 1;
  }
  for (std::size_t position = from; position < FProviderNumbers.size(); ++position) {
    const TIndexEntry& entry = FProviderNumbers[position];
    if (entry.Segment != segment && EntryTextStartsWith(entry, key)) return &entry;
  }
  return nullptr;
}

void TSTFCache::AddSTF(const TRef<ISTF>& stf) {
  InternalAddSTF(stf);
  if (FUpdateCount <= 0) SaveCache();
}

// =============================================================================================
// Look-ups

const TSTFCache::TRecordText& TSTFCache::RecordText(std::int32_t segment) {
  const auto slot = static_cast<std::size_t>(segment);
  if (slot >= FCopies.size()) FCopies.resize(slot + 1);
  TRecordText& record = FCopies[slot];
  // A record's line holds at least its name, so an empty text is a line not read yet.
  if (record.Text.empty()) {
    std::string text = Fcombo->HL7Message().GetHL7SegmentString(segment);
    // A line with trailing empty places, blanks at its ends or a header's would not come back
    // from a parsed copy as it stands; its copies are parsed, as they always were.
    const TRef<IHL7Segment> parsed =
        Supports<IHL7Segment>(THL7ComboBase::SegmentFromString("STF", text));
    record.AsLine = parsed && parsed->GetSegmentString() == text;
    record.Text = std::move(text);
  }
  return record;
}

namespace {

// A record of its own, made from the text outside the cache's lock: over the line itself where
// that reads as the parsed copy does (no container, no parse, field objects made when used).
TRef<ISTF> RecordFromText(const std::string& text, bool asLine) {
  TRef<ISTF> copy = Supports<ISTF>(asLine ? THL7ComboBase::SegmentFromLine(text)
                                          : THL7ComboBase::SegmentFromString("STF", text));
  if (!copy) throw EInvalidCast("Interface not supported");
  return copy;
}

}  // namespace

TRef<ISTF> TSTFCache::GetSTF(std::int32_t index) {
  TRecordText record;
  {
    std::lock_guard<std::recursive_mutex> guard(Flock);
    if (index < 0 || index + 1 >= Fcombo->HL7Decoder().GetCount())
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    record = RecordText(index + 1);
  }
  return RecordFromText(record.Text, record.AsLine);
}

std::int32_t TSTFCache::Count() {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  return Fcombo->HL7Decoder().GetCount() - 1;
}

bool TSTFCache::HaveProviderinCache(const std::string& idNumber) {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  return FindName(idNumber) >= 0;
}

TRef<ISTF> TSTFCache::CachedCopy(const std::string& name) {
  TRecordText record;
  {
    std::lock_guard<std::recursive_mutex> guard(Flock);
    if (!FIdx_Built) RebuildIndex();
    const std::int32_t segment = FindName(name);
    if (segment < 0) return nullptr;
    record = RecordText(segment);
  }
  return RecordFromText(record.Text, record.AsLine);
}

TRef<ISTF> TSTFCache::FindSTF(const std::string& providerNumber,
                              bool returnNilOnUpstreamException) {
  if (providerNumber.empty()) return nullptr;
  RefreshIfNeeded(kRefreshMinutes);
  if (TRef<ISTF> cached = CachedCopy(providerNumber)) return cached;
  TRef<ISTF> result;
  try {
    TMFQCreate query;
    const std::int32_t index = query.GetSTFByProviderNumber(
        providerNumber, THL7MessageType::mtSTF, kDefaultServerName, -1, "");
    if (index != -1) {
      result = Supports<ISTF>(THL7ComboBase::SegmentHolder("STF", query.GetSTF(index)));
      InternalAddSTF(result);
      SaveCache();
    }
  } catch (const Exception& e) {
    Log(2, Format("TSTFCache.STFFromProviderNo(%s)", {providerNumber}),
        Format("%s: %s", {e.ClassName(), e.Message()}));
    if (!returnNilOnUpstreamException) throw;
  }
  return result;
}

TRef<IInterface> TSTFCache::STFFromProviderNo(const std::string& providerNumber,
                                              const std::string& identifierTypeCode,
                                              bool useMaster, bool returnNilOnUpstreamException) {
  (void)identifierTypeCode;
  (void)useMaster;
  return FindSTF(providerNumber, returnNilOnUpstreamException);
}

TRef<ISTF> TSTFCache::RetrieveRefreshedSTF(const std::string& providerNumber,
                                           THL7MessageType hl7MessageType) {
  if (providerNumber.empty()) return nullptr;
  TMFQCreate query;
  const std::int32_t index = query.GetSTFByProviderNumber(providerNumber, hl7MessageType,
                                                          kDefaultServerName, -1, "");
  if (index == -1) return nullptr;
  TRef<ISTF> result = Supports<ISTF>(THL7ComboBase::SegmentHolder("STF", query.GetSTF(index)));
  InternalAddSTF(result);
  SaveCache();
  return result;
}

std::int32_t TSTFCache::RetrieveSTF(const TStringList& providerNumbers) {
  if (providerNumbers.Count() == 0) return 0;
  TMFQCreate query;
  TRef<ISTFList> received = query.GetSTFByProviderNumberList(
      providerNumbers, THL7MessageType::mtSTF, kDefaultServerName, "");
  const std::int32_t count = received->Count();
  for (std::int32_t index = 0; index < count; ++index) InternalAddSTF(received->GetSTF(index));
  SaveCache();
  return count;
}

std::int32_t TSTFCache::RetrieveSTF(const TRef<IZDL>& zdl) {
  TStringList providerNumbers;
  TRef<IHL7XCNList> doctors = zdl->GetDoctors_List();
  const std::int32_t count = doctors->GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    providerNumbers.Add(doctors->GetItem(index)->GetIDNumber() + "=UPIN");
  return RetrieveSTF(providerNumbers);
}

std::int32_t TSTFCache::RetrieveSTFifAbsent(const TStringList& providerNumbers) {
  std::int32_t present = 0;
  TStringList fetch;
  {
    std::lock_guard<std::recursive_mutex> guard(Flock);
    if (!FIdx_Built) RebuildIndex();
    for (int index = 0; index < providerNumbers.Count(); ++index) {
      const std::string& entry = providerNumbers[index];
      if (IsNoProvider(entry)) continue;
      if (FindName(NormalisedNumber(entry)) >= 0)
        ++present;
      else
        fetch.Add(entry);
    }
  }
  return present + (fetch.Count() > 0 ? RetrieveSTF(fetch) : 0);
}

void TSTFCache::STFList(TStringList& list) {
  RefreshIfNeeded(kRefreshMinutes);
  std::lock_guard<std::recursive_mutex> guard(Flock);
  THL7MsgTranslator& decoder = Fcombo->HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t segment = 1; segment < count; ++segment) {
    TRef<ISTF> stf = Supports<ISTF>(decoder.GetSegment(segment));
    if (!stf) continue;
    TRef<IHL7XPN> name = stf->GetStaff_Name();
    std::string text;
    if (!name->GetPrefix().empty()) text += name->GetPrefix() + " ";
    if (!name->GetGivenName().empty()) text += name->GetGivenName() + " ";
    list.Add(text + name->GetFamilyName());
  }
}

// =============================================================================================
// Completing XCN and PRD fields

bool TSTFCache::CompleteXCN(const TRef<IHL7XCN>& xcn, bool persistInputID) {
  HALYARD_ASSERT(xcn, "Nil XCN passed to Complete XCN");
  try {
    const std::string id = xcn->GetIDNumber();
    if (!IsValidProviderIdentifier(id)) return false;
    TRef<ISTF> stf = FindSTF(id, true);
    if (!stf) return false;
    TRef<IHL7XCN> source = persistInputID ? stf->CompleteXCNSameIDNumber(Trim(id))
                                          : stf->GetAsXCN();
    AssignXCN(source, xcn, THL7Version::hl7v2_3_1);
    return true;
  } catch (const Exception& e) {
    Status(Format(kErrorFixingXCN, {e.ClassName(), e.Message()}));
    LogCacheException(e, "TSTFCache.CompleteXCN");
    return false;
  }
}

bool TSTFCache::RetrieveXCN(const std::string& providerIDNumber, TRef<IHL7XCN>& xcn) {
  TRef<IHL7XCN> made = MakeRef<TDefaultXCN>();
  made->SetIDNumber(providerIDNumber);
  if (!CompleteXCN(made, false)) return false;
  xcn = made;
  return true;
}

void TSTFCache::CompletePRD(const TRef<IPRD>& prd) {
  try {
    std::string id;
    const std::int32_t count = prd->Provider_Identifiers_count();
    for (std::int32_t index = 0; index < count && id.empty(); ++index) {
      const std::string candidate = prd->GetProvider_Identifiers(index)->GetIDNumber();
      if (IsValidProviderIdentifier(candidate)) id = candidate;
    }
    if (id.empty()) return;
    // Asked without the cache lock, as every other look-up is: a slow server must not hold up
    // the threads that only read the cache.
    TRef<ISTF> stf = FindSTF(id, true);
    if (!stf) return;
    AssignXCN(stf->GetAsXCN(), Supports<IHL7XCN>(prd), THL7Version::hl7v2_3_1);
    const std::int32_t phones = stf->Phone_count();
    for (std::int32_t index = 0; index < phones; ++index)
      AssignXTN(stf->getPhone(index), prd->getProvider_Communication_Information(
                                          prd->Provider_Communication_Information_count()));
    const std::int32_t addresses = stf->Office_Home_Address_count();
    for (std::int32_t index = 0; index < addresses; ++index)
      AssignXAD(stf->getOffice_Home_Address(index),
                prd->getProvider_Address(prd->Provider_Address_count()), THL7Version::hl7v2_3_1);
  } catch (const Exception& e) {
    Status(Format(kErrorFixingXCN, {e.ClassName(), e.Message()}));
  }
}

// =============================================================================================
// Routable checks

bool TSTFCache::RememberedUnroutable(const std::string& key) {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  auto found = FUnroutableIds.find(key);
  if (found == FUnroutableIds.end()) return false;
  if (MinutesBetween(STFCacheNow(), HL7TSToDateTime(found->second, 0)) > kUnroutableMinutes) {
    FUnroutableIds.erase(found);
    return false;
  }
  return true;
}

void TSTFCache::RememberUnroutable(const std::string& key) {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  FUnroutableIds[key] = DateTimeToHL7TS(STFCacheNow(), 4, false);
}

TisOnline TSTFCache::CheckOnline(const std::string& idNumber) {
  if (IsNoProvider(idNumber)) return TisOnline::onFalse;
  const std::string key = NormalisedNumber(idNumber);
  if (RememberedUnroutable(key)) return TisOnline::onFalse;
  TRef<ISTF> stf = FindSTF(key, true);
  if (stf && STFIsRoutable(stf)) return TisOnline::onTrue;
  RememberUnroutable(key);
  return TisOnline::onFalse;
}

bool TSTFCache::UserOnline(const std::string& idNumber) {
  try {
    return CheckOnline(idNumber) == TisOnline::onTrue;
  } catch (const Exception&) {
    Status(kErrorCheckingRoutable);
    return false;
  }
}

bool TSTFCache::UserOnline(const TRef<ISTF>& stf) { return STFIsRoutable(stf); }

TisOnline TSTFCache::UserOnlineEx(const std::string& idNumber) {
  try {
    return CheckOnline(idNumber);
  } catch (const Exception&) {
    Status(kErrorCheckingRoutable);
    return TisOnline::onUnknown;
  }
}

// =============================================================================================
// Refreshing

void TSTFCache::RefreshIfNeeded(std::int32_t refreshMinutes) {
  if (MinutesBetween(STFCacheNow(), FLastRefresh.load()) > refreshMinutes) StartBackgroundRefresh();
}

void TSTFCache::StartBackgroundRefresh() {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  if (FThreadActive) return;
  if (DispatchRefresh(TRef<IPxaThreadHandler>(this))) FThreadActive = true;
}

bool TSTFCache::RefreshActive() {
  std::lock_guard<std::recursive_mutex> guard(Flock);
  return FThreadActive;
}

void TSTFCache::RunBackgroundRefresh() {
  try {
    RefreshAllRecords();
    SaveCache();
  } catch (const Exception& e) {
    LogCacheException(e, "TSTFCache.ExecuteInThread");
  }
  std::lock_guard<std::recursive_mutex> guard(Flock);
  FThreadActive = false;
}

void TSTFCache::ExecuteInThread(TPxaThread& thread) {
  (void)thread;
  RunBackgroundRefresh();
}

void TSTFCache::RefreshAllRecords() {
  std::size_t size = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(Flock);
    if (!FIdx_Built) RebuildIndex();
    size = FProviderNumbers.size();
  }
  const std::size_t batches = size / kRefreshBatchSize + 1;
  for (std::size_t batch = 0; batch < batches; ++batch) {
    TStringList names;
    {
      std::lock_guard<std::recursive_mutex> guard(Flock);
      const std::size_t end =
          std::min(batch * kRefreshBatchSize + kRefreshBatchSize, FProviderNumbers.size());
      for (std::size_t position = batch * kRefreshBatchSize; position < end; ++position)
        names.Add(FProviderNumbers[position].Name);
    }
    RetrieveSTF(names);
  }
  std::lock_guard<std::recursive_mutex> guard(Flock);
  FLastRefresh = STFCacheNow();
  SaveCache();
  Log(2, "TSTFCache.RefreshAllRecords", "TSTFCache.RefreshAllRecords - Completed");
}

void TSTFCache::RefreshSTFFromServer() {
  std::string postcodes;
  TRef<ISync> sync = Framework()->StorageSync();
  if (sync) sync->BeginRead();
  try {
    if (TRef<IebStorage> storage = Framework()->GlobalStorage())
      postcodes = storage->ReadString(kSTFRecordsSection, kSTFPostcodesKey, "");
  } catch (...) {
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
  if (!postcodes.empty()) {
    TStringList list;
    list.SetCommaText(postcodes);
    TMFQCreate query;
    const std::int32_t first = query.GetBulk_STF_by_PostCode(
        0, list, THL7MessageType::mtORU_W, kDefaultServerName, -1, "");
    THL7MsgTranslator& decoder = query.HL7Decoder();
    if (first >= 0)
      for (std::int32_t index = first;
           index < decoder.GetCount() && decoder.GetSegmentName(index) == "STF"; ++index)
        InternalAddSTF(query.GetSTF(index));
  }
  std::lock_guard<std::recursive_mutex> guard(Flock);
  SaveCache();
}

// =============================================================================================
// The process's cache

TRef<ISTFCache> GetSTFCache() {
  TCacheState& state = STFCacheState();
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Published) return state.Published;
  }
  TCreationLockGuard creation(state.CreationLock);
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Published) return state.Published;
    if (state.Shutdown) throw ESTFCacheShutdown(kSTFCacheShutdownText);
  }
  // Published once its file is read: no other thread adds to, or saves, a cache whose load has
  // not ended (its saves would write what the load had taken so far).
  TRef<TSTFCache> made = MakeRef<TSTFCache>();
  made->Initialise();
  std::lock_guard<std::mutex> guard(state.Lock);
  if (state.Shutdown) throw ESTFCacheShutdown(kSTFCacheShutdownText);
  state.Published = made;
  return made;
}

void OpenSTFCache() {
  std::lock_guard<std::mutex> guard(STFCacheState().Lock);
  STFCacheState().Shutdown = false;
}

void CloseSTFCache() {
  TRef<ISTFCache> released;
  {
    std::lock_guard<std::mutex> guard(STFCacheState().Lock);
    STFCacheState().Shutdown = true;
    released = std::move(STFCacheState().Published);
    STFCacheState().Published = nullptr;
  }
  // The file is current when the program shuts down, whoever else still holds the cache: a save
  // that failed is tried once more, and a last one that fails too is logged.
  if (auto* cache = dynamic_cast<TSTFCache*>(released.get())) cache->SaveAtClose();
}

void RegisterSTFCache() {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kSTFCacheUnitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kSTFCachePriority, kSTFCacheUnitName,
                                                    OpenSTFCache, CloseSTFCache);
  } catch (const EFrameworkAlreadyRunning&) {
    // Too late for this run: the cache stays closed until the next start.
  }
}

void SetSTFCacheClock(std::function<TDateTime()> clock) {
  std::lock_guard<std::mutex> guard(HooksLock());
  ClockHookSet().store(static_cast<bool>(clock), std::memory_order_release);
  ClockHook() = std::move(clock);
}

void SetSTFCacheDispatcher(std::function<bool(const TRef<IPxaThreadHandler>&)> dispatcher) {
  std::lock_guard<std::mutex> guard(HooksLock());
  STFCacheDispatcherHook() = std::move(dispatcher);
}

// =============================================================================================
// The registrar's face of the cache

TRef<ISTF> TSTFCacheForwarder::GetSTF(std::int32_t index) { return GetSTFCache()->GetSTF(index); }
void TSTFCacheForwarder::AddSTF(const TRef<ISTF>& stf) { GetSTFCache()->AddSTF(stf); }
void TSTFCacheForwarder::Clear() { GetSTFCache()->Clear(); }
void TSTFCacheForwarder::CompletePRD(const TRef<IPRD>& prd) { GetSTFCache()->CompletePRD(prd); }
bool TSTFCacheForwarder::CompleteXCN(const TRef<IHL7XCN>& xcn, bool persistInputID) {
  return GetSTFCache()->CompleteXCN(xcn, persistInputID);
}
bool TSTFCacheForwarder::RetrieveXCN(const std::string& providerIDNumber, TRef<IHL7XCN>& xcn) {
  return GetSTFCache()->RetrieveXCN(providerIDNumber, xcn);
}
std::int32_t TSTFCacheForwarder::Count() { return GetSTFCache()->Count(); }
bool TSTFCacheForwarder::HaveProviderinCache(const std::string& idNumber) {
  return GetSTFCache()->HaveProviderinCache(idNumber);
}
std::int32_t TSTFCacheForwarder::RetrieveSTF(const TStringList& providerNumbers) {
  return GetSTFCache()->RetrieveSTF(providerNumbers);
}
std::int32_t TSTFCacheForwarder::RetrieveSTF(const TRef<IZDL>& zdl) {
  return GetSTFCache()->RetrieveSTF(zdl);
}
TRef<IInterface> TSTFCacheForwarder::STFFromProviderNo(const std::string& providerNumber,
                                                       const std::string& identifierTypeCode,
                                                       bool useMaster,
                                                       bool returnNilOnUpstreamException) {
  return GetSTFCache()->STFFromProviderNo(providerNumber, identifierTypeCode, useMaster,
                                          returnNilOnUpstreamException);
}
bool TSTFCacheForwarder::Initialise() { return GetSTFCache()->Initialise(); }
void TSTFCacheForwarder::RefreshAllRecords() { GetSTFCache()->RefreshAllRecords(); }
void TSTFCacheForwarder::RefreshIfNeeded(std::int32_t refreshMinutes) {
  GetSTFCache()->RefreshIfNeeded(refreshMinutes);
}
std::int32_t TSTFCacheForwarder::RetrieveSTFifAbsent(const TStringList& providerNumbers) {
  return GetSTFCache()->RetrieveSTFifAbsent(providerNumbers);
}
void TSTFCacheForwarder::STFList(TStringList& list) { GetSTFCache()->STFList(list); }
bool TSTFCacheForwarder::UserOnline(const std::string& idNumber) {
  return GetSTFCache()->UserOnline(idNumber);
}
bool TSTFCacheForwarder::UserOnline(const TRef<ISTF>& stf) {
  return GetSTFCache()->UserOnline(stf);
}
TisOnline TSTFCacheForwarder::UserOnlineEx(const std::string& idNumber) {
  return GetSTFCache()->UserOnlineEx(idNumber);
}
TRef<ISTF> TSTFCacheForwarder::RetrieveRefreshedSTF(const std::string& providerNumber,
                                                    THL7MessageType hl7MessageType) {
  return GetSTFCache()->RetrieveRefreshedSTF(providerNumber, hl7MessageType);
}

}  // namespace halyard
