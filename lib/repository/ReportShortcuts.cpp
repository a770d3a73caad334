// Report shortcuts kept in the local shortcut file and in step with the server's table.
#include "repository/ReportShortcuts.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/HL7Identity.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/IZSCGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7ZSCMessageObjects.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7ServerVersionInfo.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7client/datasets/HL7ClientDataSet.h"
#include "platform/AtomicFile.h"
#include "platform/SetAsideFiles.h"
#include "repository/RepositoryExceptions.h"

namespace halyard {
namespace {

std::mutex& ShortcutsLock() {
  // A local static is built on first use, so the lock is ready even for a caller that runs during
  // static initialisation.
  static std::mutex lock;
  return lock;
}

// To be touched only with ShortcutsLock held. The lock guards this reference, not the work done on
// the shortcuts object itself.
TRef<IReportShortcuts>& ShortcutsInstance() {
  static TRef<IReportShortcuts> instance;
  return instance;
}

bool ShortcutValid(const TRef<IZSC>& zsc) {
  // Null is invalid, and blanks around the shortcut do not count: "ab " has two characters and
  // fails.
  return zsc && Trim(zsc->getShortcut()).size() >= 3 && !Trim(zsc->getShortcut_Text()).empty();
}

TRef<IHL7HD> OwnFacility() { return FrameworkConfig()->Identity()->GetMyAssigningFacility(); }

bool ShortcutOwn(const TRef<IZSC>& zsc) {
  // Reads the segment without a null test, so callers check it or call ShortcutValid first.
  return SameHDComponents(zsc->getAssigning_Facility(), OwnFacility());
}

std::string NowStamp() { return NowAsHL7TS(5, true); }

constexpr const char* kKeyField = "GUID_KEY";
constexpr const char* kShortcutField = "SHORTCUT";
constexpr const char* kSegmentField = "SEGMENT_STRING";
constexpr const char* kUpdateField = "UPDATE_DATE";
constexpr const char* kDeleteField = "DELETE_DATE";

// A ZSC date as the clock time written, its zone ignored; 0 when empty or unreadable.
TDateTime LocalShortcutDate(const std::string& text) {
  TDateTime value = 0;
  if (text.empty()) return 0;
  try {
    // Unreadable text can show as a false result or as an exception; both end as 0, the oldest
    // date, which loses against any dated server row.
    if (!TryHL7TSToDateTime(text, value, 0) || value <= 0) return 0;
  } catch (const Exception&) {
    return 0;
  }
  return value;
}

TDateTime RowDate(const TClientTable& table, std::int32_t record, std::int32_t field) {
  const TVariant& value = table.RowValue(record, field);
  // A row without a date counts as 0, like an unreadable local date, so the two compare as equal
  // and neither replaces the other.
  if (value.VType == varNull || value.VType == varEmpty) return 0;
  return value.Float;
}

std::string RowText(const TClientTable& table, std::int32_t record, std::int32_t field) {
  return VariantAsString(table.RowValue(record, field),
                         table.FieldDefs()[static_cast<std::size_t>(field)].DataType);
}

// The server's shortcut of a row as the index keys it; empty for a blank one.
std::string RowShortcut(const TClientTable& table, std::int32_t record) {
  // Trimmed and in upper case, the same form ServerRow gives the shortcut it looks for: " foo" and
  // "FOO" match.
  return UpperCase(Trim(RowText(table, record, table.FieldIndex(kShortcutField))));
}

// A server segment text is taken only when it is one ZSC segment.
bool UsableSegmentString(const std::string& text) {
  // At least one character must follow the bar. A line break is refused because the message is
  // parsed again from its text, where it could split the segment.
  return text.size() > 4 && text.compare(0, 4, "ZSC|") == 0 &&
         text.find_first_of("\r\n") == std::string::npos;
}

TVariant DateValue(TDateTime value) {
  TVariant date = TVariant::OfKind(varDate);
  date.Float = value;
  return date;
}

TVariant TextValue(const std::string& text) {
  TVariant value = TVariant::OfKind(varString);
  value.Text = text;
  return value;
}

}  // namespace

TRef<IReportShortcuts> ReportShortcuts() {
  std::lock_guard<std::mutex> guard(ShortcutsLock());
  // The constructor runs with the lock held, so nothing it calls may come back to ReportShortcuts:
  // the mutex is not recursive.
  if (!ShortcutsInstance()) ShortcutsInstance() = MakeRef<TReportShortcuts>();
  return ShortcutsInstance();
}

void FreeReportShortcuts() {
  std::lock_guard<std::mutex> guard(ShortcutsLock());
  // Drops only the shared reference; a later call of ReportShortcuts would make a new instance.
  ShortcutsInstance() = nullptr;
}

void RegisterReportShortcuts() {
  constexpr const char* kUnitName = "UReportShortcuts";
  // The unit name marks an earlier registration, so repeated calls add the shut-down procedure
  // once.
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kUnitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(100, kUnitName, nullptr, FreeReportShortcuts);
  } catch (const EFrameworkAlreadyRunning&) {
    // Too late for this run: the instance goes with the process.
  }
}

int ReportShortcutsServerVersion() {
  TRef<IHL7RegistrarCalls> registrar = Supports<IHL7RegistrarCalls>(HL7Registrar());
  TRef<IHL7HD> server = registrar ? registrar->MyServerSendingApplication() : nullptr;
  // -2 stands for an unknown server as well as for one that reports no "DBV" value.
  // PrepareServerDataSet compares the result with the version it needs.
  if (!server) return -2;
  return StrToInt(GetServerVersionInfoValue(server, "DBV", "-2"));
}

TReportShortcuts::TReportShortcuts()
    : FFilePath(Framework()->Base_Directory() + kReportShortcutsFile),
      FCombo(std::make_unique<THL7ComboBase>()) {
  if (TRef<IebStorage> storage = Framework()->GlobalStorage())
    FAutoSynch = storage->ReadBool(kReportShortcutsSection, kReportShortcutsAutoSynch, false);
  // Gives the message its MSH as segment 0; the shortcuts therefore start at segment 1, which the
  // loops in this class count on.
  NewMessage(*FCombo);
  if (FAutoSynch) {
    try {
      PrepareServerDataSet();
    } catch (const Exception& e) {
      // The local shortcuts stay usable; the next operation that needs the server tries again
      // and reports the fault to its caller.
      if (TRef<IebLog> log = FrameworkLog())
        log->SendException(e, "TReportShortcuts.Create", false);
    }
  }
}

TReportShortcuts::~TReportShortcuts() = default;

// Sets the table up without opening it and does nothing once it exists. With a server below the
// needed version FClientDataSet stays null, and callers take that as working with the local file
// alone.
void TReportShortcuts::PrepareServerDataSet() {
  if (FClientDataSet) return;
  if (ReportShortcutsServerVersion() < kReportShortcutsServerVersion) return;
  auto dataSet = std::make_unique<THL7ClientDataSet>();
  dataSet->SetTableName(kReportShortcutsTable);
  // An empty delete date selects the rows still in use; DropServerDeleted has to ask for the
  // deleted ones with a query of its own.
  dataSet->AddSelectionCriteria("Delete_Date", "EQ", "", "");
  dataSet->SetLoadSegmentStringOnDemand(true);
  // Assigned last, so an exception during the setup leaves the member null and the next call
  // starts over.
  FClientDataSet = std::move(dataSet);
}

std::int32_t TReportShortcuts::ServerRow(const std::string& shortCut) const {
  // A closed table gives -1, the same as a shortcut that is not there, so callers open it before
  // they draw conclusions from the result.
  if (!FClientDataSet || !FClientDataSet->Active()) return -1;
  const std::string wanted = UpperCase(Trim(shortCut));
  for (std::int32_t record = 0; record < FClientDataSet->RecordCount(); ++record)
    if (RowShortcut(*FClientDataSet, record) == wanted) return record;
  return -1;
}

void TReportShortcuts::Reparse() {
  // Writes the message out and parses it again after segments were added, replaced or deleted; the
  // index follows because its positions may have shifted.
  FCombo->LoadFromString(FCombo->AsString());
  RebuildIndex();
}

// Takes over server rows that are new here or newer than the local shortcut. The row's segment
// text must already be loaded: a row without it is passed over, which is why Synchronise calls
// FetchNeededSegmentStrings first.
bool TReportShortcuts::MergeServer() {
  THL7ClientDataSet& data = *FClientDataSet;
  const std::int32_t segmentField = data.FieldIndex(kSegmentField);
  const std::int32_t updateField = data.FieldIndex(kUpdateField);
  bool changed = false;
  for (std::int32_t record = 0; record < data.RecordCount(); ++record) {
    const std::string shortcut = RowShortcut(data, record);
    // The same minimum of three characters that ShortcutValid asks for.
    if (shortcut.size() <= 2) continue;
    const std::string text = RowText(data, record, segmentField);
    if (!UsableSegmentString(text)) continue;
    auto found = FIndex.find(shortcut);
    if (found == FIndex.end()) {
      if (FCombo->HL7Decoder().AddNewSegmentFromString("ZSC", text)) {
        // Known from now on: a second row of the same shortcut does not append it again.
        FIndex.emplace(shortcut, SegmentCount() - 2);
        changed = true;
      }
      continue;
    }
    TRef<IZSC> local = Segment(found->second + 1);
    // Only a later server date replaces the local text; with equal dates the local one stays.
    if (local && LocalShortcutDate(local->getUpdate_Date()) < RowDate(data, record, updateField)) {
      FCombo->HL7Message().SetHL7SegmentString(found->second + 1, text);
      changed = true;
    }
  }
  if (changed) {
    Reparse();
    FLocalCacheUpdated = true;
  }
  return changed;
}

// Loads the text for just those rows that MergeServer will use, as the table is read without it.
// The date test has to agree with the one there, or a newer row would be passed over for lack of
// text.
void TReportShortcuts::FetchNeededSegmentStrings() {
  THL7ClientDataSet& data = *FClientDataSet;
  const std::int32_t segmentField = data.FieldIndex(kSegmentField);
  const std::int32_t updateField = data.FieldIndex(kUpdateField);
  for (const auto& [key, position] : FIndex) {
    const std::int32_t record = ServerRow(key);
    if (record < 0 || !RowText(data, record, segmentField).empty()) continue;
    TRef<IZSC> local = Segment(position + 1);
    if (!local || LocalShortcutDate(local->getUpdate_Date()) >= RowDate(data, record, updateField))
      continue;
    // LoadSegmentString works on the current record, so the table is moved there first.
    data.SetRecNo(record);
    data.LoadSegmentString();
  }
  // Second pass: rows whose shortcut is not in the local index need their text to be appended.
  for (std::int32_t record = 0; record < data.RecordCount(); ++record) {
    const std::string shortcut = RowShortcut(data, record);
    if (shortcut.empty() || FIndex.count(shortcut)) continue;
    data.SetRecNo(record);
    data.LoadSegmentString();
  }
}

bool TReportShortcuts::DropServerDeleted() {
  bool deleted = false;
  // Counts down because DeleteSegment moves the later segments up by one; the numbers still to be
  // visited stay right.
  for (std::int32_t number = SegmentCount() - 1; number >= 1; --number) {
    TRef<IZSC> zsc = Segment(number);
    // An invalid shortcut skips the whole server check and is deleted below.
    if (ShortcutValid(zsc)) {
      if (ServerRow(zsc->getShortcut()) >= 0) continue;
      // Deleted on the server after its last change here: it goes here too; otherwise it is a
      // local shortcut the server has not seen yet (or saw before a later local change).
      THL7ClientDataSet deletions;
      // A table of its own, since the held one selects only rows without a delete date.
      deletions.SetTableName(kReportShortcutsTable);
      deletions.AddSelectionCriteria(kShortcutField, "EQ", Trim(zsc->getShortcut()), "");
      deletions.AddSelectionCriteria(kDeleteField, "NE", "", "AND");
      deletions.SetLoadSegmentStringOnDemand(true);
      deletions.Open();
      // A shortcut can have several deleted rows, and the latest deletion counts. With none found
      // this stays 0, and no local date is below 0, so the shortcut is kept.
      TDateTime latest = 0;
      const std::int32_t deleteField = deletions.FindField(kDeleteField);
      for (std::int32_t record = 0; deleteField >= 0 && record < deletions.RecordCount();
           ++record)
        latest = std::max(latest, RowDate(deletions, record, deleteField));
      // Changed here on the 10th and deleted there on the 12th: it goes. Changed again on the
      // 13th: it stays, and if it is this facility's own, Upload adds it as a new row.
      if (!(LocalShortcutDate(zsc->getUpdate_Date()) < latest)) continue;
    }
    FCombo->HL7Decoder().DeleteSegment(number);
    deleted = true;
  }
  if (deleted) {
    Reparse();
    FLocalCacheUpdated = true;
  }
  return deleted;
}

// Stages the facility's own shortcuts that are missing or older on the server. Nothing is sent
// from here; that is left to ApplyServerChanges.
void TReportShortcuts::Upload() {
  THL7ClientDataSet& data = *FClientDataSet;
  const std::int32_t keyField = data.FieldIndex(kKeyField);
  const std::int32_t shortcutField = data.FieldIndex(kShortcutField);
  const std::int32_t segmentField = data.FieldIndex(kSegmentField);
  const std::int32_t updateField = data.FieldIndex(kUpdateField);
  for (std::int32_t record = data.RecordCount() - 1; record >= 0; --record) {
    // Rows with a blank shortcut are staged for deletion, from the last one down so that the
    // remaining record numbers hold.
    if (!RowShortcut(data, record).empty()) continue;
    data.SetRecNo(record);
    data.Delete();
  }
  // New rows take keys below every key the table holds, staged ones included, so two uploads
  // before the changes are sent never give two rows one key.
  std::int64_t lowest = 0;
  for (std::int32_t record = 0; record < data.RecordCount(); ++record) {
    std::int64_t key = 0;
    // Keys 7, -1 and -3 give -3, so the next new row gets -4. If all keys are positive the start
    // is 0 and the first new key is -1. A key that is no number is ignored.
    if (TryStrToInt64(RowText(data, record, keyField), key)) lowest = std::min(lowest, key);
  }
  for (std::int32_t number = 1; number < SegmentCount(); ++number) {
    TRef<IZSC> zsc = Segment(number);
    if (!ShortcutValid(zsc) || !ShortcutOwn(zsc)) continue;
    const std::string segment = FCombo->HL7Message().GetHL7SegmentString(number);
    const std::string update = zsc->getUpdate_Date();
    const std::int32_t record = ServerRow(zsc->getShortcut());
    // The server row is overwritten only by a later local date; with equal dates there is nothing
    // to send, which keeps repeated synchronising from staging the same row again.
    if (record >= 0 && !(LocalShortcutDate(update) > RowDate(data, record, updateField)))
      continue;
    // Converted before the row is touched: a date that is no timestamp raises and stages nothing.
    const TDateTime date = HL7TSToDateTime(update, 0);
    if (record >= 0) {
      data.SetRecNo(record);
      data.Edit();
      data.SetValue(segmentField, TextValue(segment));
      data.SetValue(updateField, DateValue(date));
      data.Post();
      continue;
    }
    data.Append();
    data.SetAsString(keyField, IntToStr(--lowest));
    data.SetValue(shortcutField, TextValue(zsc->getShortcut()));
    data.SetValue(segmentField, TextValue(segment));
    data.SetValue(updateField, DateValue(date));
    data.Post();
  }
}

void TReportShortcuts::ApplyServerChanges() {
  // Synchronise and Delete only stage their changes; Load and Save send them with this call as
  // their last server step.
  if (FClientDataSet && FClientDataSet->ChangeCount() > 0) FClientDataSet->ApplyUpdates(0);
}

void TReportShortcuts::NewMessage(THL7ComboBase& message) {
  message.Clear();
  message.AddMSH();
}

std::int32_t TReportShortcuts::SegmentCount() { return FCombo->HL7Decoder().GetCount(); }

TRef<IZSC> TReportShortcuts::Segment(std::int32_t number) {
  // Number 0 is the MSH and is refused like a number past the end. Callers must expect null here,
  // and also for a segment that is no ZSC.
  if (number < 1 || number >= SegmentCount()) return nullptr;
  return Supports<IZSC>(FCombo->HL7Decoder().GetSegment(number));
}

// Returns false only when loading threw and an empty message took the place of the file's; Load
// then does not write it back. A file with other problems is set aside as well, but what could be
// read is used and the result is true.
bool TReportShortcuts::LocalLoad(bool keepWhatLoadsDrop) {
  std::error_code error;
  // A missing file is no failure, and the message in memory is left as it is.
  if (!std::filesystem::exists(FFilePath, error)) return true;
  // Why the file is not taken as it stands: it is then kept beside under a name of its own, so
  // that no save after this load writes fewer shortcuts than the file held.
  std::string problem;
  try {
    // Read once: the bytes compared with what a save would write are the bytes taken.
    const std::string bytes = ReadFileToString(FFilePath);
    TStringStream read(bytes);
    FCombo->LoadFromStream(read);
    THL7MsgTranslator& decoder = FCombo->HL7Decoder();
    std::vector<std::int32_t> unreadable;
    for (std::int32_t number = 1; number < decoder.GetCount(); ++number) {
      std::string reason;
      if (SegmentReadsWhole(FCombo->HL7Message().GetHL7SegmentString(number), "", reason)) continue;
      unreadable.push_back(number);
      if (problem.empty()) problem = reason;
    }
    // The numbers were collected in rising order; deleting from the highest down keeps the rest
    // valid.
    for (auto number = unreadable.rbegin(); number != unreadable.rend(); ++number)
      decoder.DeleteSegment(*number);
    if (!unreadable.empty())
      problem = Format("%d shortcuts that cannot be read left out (%s)",
                       {static_cast<std::int32_t>(unreadable.size()), problem});
    // Compares the file with what a save would write now. Any difference, even one that cost no
    // shortcut, puts the original aside.
    if (problem.empty() && FileBytes(*FCombo) != bytes)
      problem = "the file does not read back as it was written";
    if (problem.empty() && keepWhatLoadsDrop) problem = DroppedByTheLoad();
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, "TReportShortcuts.LocalLoad", false);
    NewMessage(*FCombo);
    // Writing the empty message back would lose every shortcut of the unreadable file.
    SetAsideUnreadableFile(FFilePath, e.Message(), "TReportShortcuts.LocalLoad");
    return false;
  }
  if (!problem.empty()) SetAsideUnreadableFile(FFilePath, problem, "TReportShortcuts.LocalLoad");
  return true;
}

std::string TReportShortcuts::DroppedByTheLoad() {
  // The full load leaves out the program's own shortcuts that are not valid and those repeated
  // (the saves then write only what it kept): the file keeps them beside.
  std::map<std::string, bool> seen;
  std::int32_t dropped = 0;
  for (std::int32_t number = SegmentCount() - 1; number >= 1; --number) {
    TRef<IZSC> zsc = Segment(number);
    if (!zsc) continue;
    // A shortcut without a valid facility counts as own, because Normalise will give it this
    // facility.
    const bool own = !IsValidHD(zsc->getAssigning_Facility()) || ShortcutOwn(zsc);
    if (own && !ShortcutValid(zsc))
      ++dropped;
    else if (!seen.emplace(UpperCase(zsc->getShortcut()), true).second)
      ++dropped;
  }
  return dropped == 0 ? std::string()
                      : Format("%d shortcuts that are not valid or repeated left out", {dropped});
}

void TReportShortcuts::RebuildIndex() {
  FIndex.clear();
  for (std::int32_t number = 1; number < SegmentCount(); ++number) {
    TRef<IZSC> zsc = Segment(number);
    if (!ShortcutValid(zsc)) continue;
    // `emplace` keeps the first of equal shortcuts. The stored position is the segment number less
    // one, the same index that GetZSC, SetZSC and Delete take.
    FIndex.emplace(UpperCase(zsc->getShortcut()), number - 1);
  }
}

void TReportShortcuts::PartialLoad() {
  // Enough for lookups: the file is read and indexed, but the server is not asked and nothing is
  // written back as a save.
  if (FPartiallyLoaded) return;
  LocalLoad(false);
  RebuildIndex();
  FPartiallyLoaded = true;
}

void TReportShortcuts::Normalise() {
  for (std::int32_t number = 1; number < SegmentCount(); ++number) {
    TRef<IZSC> zsc = Segment(number);
    if (!zsc) continue;
    TRef<IHL7HD> facility = zsc->getAssigning_Facility();
    if (!facility || !IsValidHD(facility)) {
      // The new facility makes the shortcut a changed one, so it gets the current time and can win
      // over an older server row.
      zsc->setAssigning_Facility(OwnFacility());
      zsc->setUpdate_Date(NowStamp());
      FLocalCacheUpdated = true;
    }
    if (zsc->getUpdate_Date().empty()) {
      // A date long past: the shortcut now has a readable date, yet any server version changed
      // later replaces it.
      zsc->setUpdate_Date("19000101");
      FLocalCacheUpdated = true;
    }
  }
  // Invalid segments are deleted only after the repairs above, and from the end so that the
  // numbers hold.
  for (std::int32_t number = SegmentCount() - 1; number >= 1; --number)
    if (!ShortcutValid(Segment(number))) FCombo->HL7Decoder().DeleteSegment(number);
}

void TReportShortcuts::RemoveForeignAndInvalid() {
  // Load calls this after writing the file, so other facilities' shortcuts leave the memory but
  // not the file.
  for (std::int32_t number = SegmentCount() - 1; number >= 1; --number) {
    TRef<IZSC> zsc = Segment(number);
    if (!ShortcutValid(zsc) || !ShortcutOwn(zsc)) FCombo->HL7Decoder().DeleteSegment(number);
  }
}

void TReportShortcuts::RemoveDuplicates() {
  std::map<std::string, bool> seen;
  for (std::int32_t number = SegmentCount() - 1; number >= 1; --number) {
    TRef<IZSC> zsc = Segment(number);
    const std::string key = zsc ? UpperCase(zsc->getShortcut()) : std::string();
    // The first one met, counting from the end, is kept, so the later of two equal shortcuts
    // survives. This has to run before RebuildIndex, which would otherwise index the earlier one.
    if (seen.emplace(key, true).second) continue;
    FCombo->HL7Decoder().DeleteSegment(number);
    FLocalCacheUpdated = true;
  }
}

std::string TReportShortcuts::FileBytes(THL7ComboBase& message) {
  // The message names no character set, which would write it as ASCII and turn every other
  // character into "?". A file of other characters is written in UTF-8 behind a byte-order
  // mark: the loader takes the mark at its word, where unmarked 8-bit text could be read back
  // in another code page. Ill-formed text read from a damaged file is written as U+FFFD.
  const std::string text = message.AsString();
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  // Pure ASCII goes out without a mark, byte for byte. LocalLoad compares against this same
  // result, so a change of format here makes it set existing files aside.
  return ascii ? text : "\xEF\xBB\xBF" + EncodeText(text, teUTF8);
}

void TReportShortcuts::WriteFile(THL7ComboBase& message) {
  WriteFileAtomically(FFilePath, FileBytes(message));
  // The file may now differ from what was partly loaded, so a Find before the full load reads it
  // again.
  FPartiallyLoaded = false;
}

// With a file: read, repair, write back, then reduce the memory to the facility's own shortcuts
// and synchronise. Without one: fill up from the server. FLocalCacheUpdated collects along the way
// whether the file has to be written again.
void TReportShortcuts::Load(bool forceLoad) {
  if (FLoaded && !forceLoad) return;
  std::error_code error;
  if (std::filesystem::exists(FFilePath, error)) {
    // Asks for the check of what this load is about to drop, so the original is set aside before
    // the write below replaces it.
    const bool readable = LocalLoad(true);
    Normalise();
    if (readable) WriteFile(*FCombo);
    RemoveForeignAndInvalid();
    RemoveDuplicates();
    RebuildIndex();
    // Must be set before Synchronise, which calls Load whenever the flag is false; the two would
    // otherwise call each other without end.
    FLoaded = true;
    Synchronise(false);
  } else {
    FLoaded = true;
    PrepareServerDataSet();
    if (FClientDataSet) {
      // A first start takes every shortcut with its text in one query.
      THL7ClientDataSet& data = *FClientDataSet;
      // Closed first, so that the query made by Open below runs with the changed setting.
      data.Close();
      data.SetLoadSegmentStringOnDemand(false);
      try {
        data.Open();
        MergeServer();
        data.Close();
      } catch (...) {
        // The on-demand setting is put back on failure too, as later synchronising fetches texts
        // row by row.
        data.SetLoadSegmentStringOnDemand(true);
        throw;
      }
      data.SetLoadSegmentStringOnDemand(true);
    }
  }
  bool any = false;
  for (std::int32_t number = 1; number < SegmentCount() && !any; ++number)
    any = static_cast<bool>(Segment(number));
  if (!any) {
    // An empty list gets one sample, which belongs to this facility and is stamped with the
    // current time, so it is handled like any other shortcut from here on.
    TRef<IZSC> sample = Supports<IZSC>(FCombo->AddSegment("ZSC"));
    sample->setShortcut("xxx");
    sample->setShortcut_Text("Hello World");
    sample->setAssigning_Facility(OwnFacility());
    sample->setUpdate_Date(NowStamp());
    RebuildIndex();
    FLoaded = true;
    Synchronise(false);
  }
  if (FLocalCacheUpdated) {
    // Merged as Save merges: the other facilities' shortcuts, dropped from memory above, stay
    // in the file.
    WriteMergedFile();
    FLocalCacheUpdated = false;
  }
  ApplyServerChanges();
  // Set at the end because writing the file above clears it.
  FPartiallyLoaded = true;
}

void TReportShortcuts::Synchronise(bool saveLocal) {
  if (!FLoaded) {
    Load(false);
    return;
  }
  PrepareServerDataSet();
  if (FClientDataSet) {
    THL7ClientDataSet& data = *FClientDataSet;
    // Refreshed only while nothing is staged, so changes not yet sent are not put at risk by a
    // fresh read.
    if (!data.Active())
      data.Open();
    else if (data.ChangeCount() == 0)
      data.Refresh();
    // The order matters: the texts must be there before merging, and the deletions must be applied
    // before uploading, or a shortcut deleted on the server would be sent back as a new row.
    FetchNeededSegmentStrings();
    MergeServer();
    DropServerDeleted();
    Upload();
  }
  // With automatic synchronising on, `saveLocal` has no effect here.
  if (saveLocal && !FAutoSynch) WriteMergedFile();
}

TRef<IZSC> TReportShortcuts::GetZSC(std::int32_t index) { return Segment(index + 1); }

std::int32_t TReportShortcuts::ZSC_Count() {
  Load(false);
  std::int32_t count = 0;
  for (std::int32_t number = 1; number < SegmentCount(); ++number)
    count += FCombo->HL7Decoder().GetSegmentName(number) == "ZSC";
  return count;
}

void TReportShortcuts::SetZSC(std::int32_t index, const TRef<IZSC>& value) {
  // Copies into the existing segment and ignores an index outside the list. The index by shortcut
  // is not rebuilt here.
  if (TRef<IZSC> target = Segment(index + 1)) CopyZSCFields(value, target);
}

TRef<IZSC> TReportShortcuts::Find(const std::string& shortCut) {
  // Automatic synchronising needs the full load with the server; otherwise the local file will do,
  // and a finished full load is used as it stands.
  if (FAutoSynch)
    Load(false);
  else if (!FLoaded)
    PartialLoad();
  auto found = FIndex.find(UpperCase(shortCut));
  return found == FIndex.end() ? nullptr : Segment(found->second + 1);
}

bool TReportShortcuts::ReplaceShortcutText(const std::string& shortCut,
                                           std::string& replaceWith) {
  // Cleared first, so the caller gets an empty text along with false.
  replaceWith.clear();
  TRef<IZSC> zsc = Find(shortCut);
  if (!zsc) return false;
  replaceWith = zsc->getShortcut_Text();
  return true;
}

bool TReportShortcuts::InheritParentFont(const std::string& shortCut) {
  TRef<IZSC> zsc = Find(shortCut);
  if (!zsc) return false;
  bool value = true;
  // An empty or unreadable setting counts as true; an unknown shortcut has already returned false
  // above.
  return TryStrToBool(zsc->getInherit_Parent_Font(), value) ? value : true;
}

void TReportShortcuts::Add(const TRef<IZSC>& zsc) {
  // Both checks come before the message is touched, so a refused shortcut leaves everything as it
  // was.
  if (!ShortcutValid(zsc))
    throw EReportShortcutException("Report shortcut sequence <%s> needs to have 3 characters",
                                   {zsc ? zsc->getShortcut() : std::string()});
  if (FIndex.count(UpperCase(zsc->getShortcut())))
    throw EReportShortcutException(
        "Report shortcut <%s> has already been added, please choose different shortcut name",
        {zsc->getShortcut()});
  CopyZSCFields(zsc, Supports<IZSC>(FCombo->AddSegment("ZSC")));
  RebuildIndex();
  // With a server table this stages the new shortcut; sending it and writing the file is left to
  // Save.
  Synchronise(false);
}

void TReportShortcuts::Delete(std::int32_t index) {
  TRef<IZSC> zsc = Segment(index + 1);
  if (!zsc) return;
  PrepareServerDataSet();
  if (FClientDataSet) {
    // ServerRow finds nothing in a closed table, and the server's row would then be left in place.
    if (!FClientDataSet->Active()) FClientDataSet->Open();
    const std::int32_t record = ServerRow(zsc->getShortcut());
    if (record >= 0) {
      FClientDataSet->SetRecNo(record);
      FClientDataSet->Delete();
    }
  }
  FCombo->HL7Decoder().DeleteSegment(index + 1);
  // The segments behind the deleted one have moved up by one, so the index must be built again.
  Reparse();
}

// Takes the file as it is now, replaces the facility's own shortcuts with those in memory and
// leaves the others in place. This is what lets Load drop foreign shortcuts from memory without
// losing them from the file.
void TReportShortcuts::WriteMergedFile() {
  THL7ComboBase merged;
  std::error_code error;
  bool loaded = false;
  if (std::filesystem::exists(FFilePath, error)) {
    try {
      merged.LoadFromFile(FFilePath);
      loaded = true;
    } catch (const Exception&) {
      loaded = false;
    }
  }
  if (!loaded) NewMessage(merged);
  THL7MsgTranslator& target = merged.HL7Decoder();
  // Own shortcuts go first, from the end down; those from memory are appended below, so one
  // deleted in memory also disappears from the file.
  for (std::int32_t number = target.GetCount() - 1; number >= 1; --number) {
    TRef<IZSC> zsc = Supports<IZSC>(target.GetSegment(number));
    if (zsc && ShortcutOwn(zsc)) target.DeleteSegment(number);
  }
  for (std::int32_t number = 1; number < SegmentCount(); ++number)
    if (TRef<IZSC> zsc = Segment(number))
      CopyZSCFields(zsc, Supports<IZSC>(merged.AddSegment("ZSC")));
  WriteFile(merged);
}

void TReportShortcuts::Save() {
  // The user's changes reach the file even when the server cannot be reached or its version
  // cannot be read; that failure is reported after the file is written.
  try {
    PrepareServerDataSet();
    if (FClientDataSet) Synchronise(false);
  } catch (...) {
    WriteMergedFile();
    // Cleared because the file now holds the memory's state, even though the server step failed.
    FLocalCacheUpdated = false;
    throw;
  }
  WriteMergedFile();
  FLocalCacheUpdated = false;
  // Sent only after the file is written, so a failure here reaches the caller with the local copy
  // already complete.
  ApplyServerChanges();
}

void TReportShortcuts::Sort() {
  auto sorted = std::make_unique<THL7ComboBase>();
  NewMessage(*sorted);
  // The new message follows the order of the index. Segments missing from it, the invalid and the
  // repeated ones, are not carried over.
  for (const auto& [key, position] : FIndex)
    if (TRef<IZSC> zsc = Segment(position + 1))
      CopyZSCFields(zsc, Supports<IZSC>(sorted->AddSegment("ZSC")));
  // Replaced only when the copy is complete, since Segment reads from the old message up to this
  // point; the positions are then indexed anew.
  FCombo = std::move(sorted);
  RebuildIndex();
}

}  // namespace halyard
