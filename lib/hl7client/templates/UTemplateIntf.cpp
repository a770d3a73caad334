// The report template store: three messages in memory, the files under one lock, the built-in
// templates ensured on load, and the header/footer look-ups with their fall-backs.
#include "hl7client/templates/UTemplateIntf.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "config/ConfigExclusiveLock.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7ZHFMessageObjects.h"
#include "hl7/segments/HL7ZRSMessageObjects.h"
#include "hl7/segments/HL7ZRTMessageObjects.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/templates/ebCreateTemplates.h"
#include "platform/SetAsideFiles.h"
#include "util/ebGUIDText.h"
#include "util/ebString.h"

namespace halyard {

namespace fs = std::filesystem;

namespace {

// Keeps templates, header/footers and links as three ER7 messages in memory, each with an MSH as
// segment 0 and its items after it. Loading reads the three files under one file lock and adds
// missing built-in templates; edits then change the segments in memory, and Save merges them, item
// by item, into what the files hold by then. A link joins a provider key and a template key to a
// header/footer identifier, and the look-ups walk from the exact pair to the overall default.
// FindLink and GetProviderHeaderFooters load on demand, while access by index works on what is
// already in memory.
constexpr const char* kDamagedTemplateFileLog =
    "Report template file \"%s\" could not be read whole (%s); it was kept as \"%s\" and made "
    "anew from what could be read";
constexpr const char* kCannotKeepDamagedFile =
    "Report template file \"%s\" could not be read whole (%s) and could not be set aside";
constexpr const char* kProviderDefaultText = "Default Header/Footer for this Provider";
constexpr const char* kDefaultValueText = "Default Value for Header-Footer";
constexpr const char* kTemplateNotesDefault = "Default Template";
constexpr int kDamagedFileLogLevel = 1;

// The key of an item: what identifies it across processes (its identifier, or for a link its
// provider and template keys), upper-cased; the ER7 line when there is no identifier.
using TItemKey = std::string (*)(const TRef<IInterface>& segment, const std::string& line);

// The upper-casing makes identifiers that differ only in case one item, as HeaderFooterByID does
// with SameText. An item without an identifier is known by its whole line, so changing it changes
// its key: the merge then sees the old item deleted and a new one added.
std::string TemplateItemKey(const TRef<IInterface>& segment, const std::string& line) {
  std::string id;
  if (auto zrt = Supports<IZRT>(segment)) id = zrt->getTemplateID()->GetIdentifier();
  else if (auto zhf = Supports<IZHF>(segment)) id = zhf->getTemplateID()->GetIdentifier();
  return id.empty() ? "=" + line : UpperCase(id);
}

std::string LinkItemKey(const TRef<IInterface>& segment, const std::string& line) {
  auto zrs = Supports<IZRS>(segment);
  if (!zrs) return "=" + line;
  // Provider "p1" with template "t9" gives "P1|T9". The pair is the key because one provider can
  // have a link for each of several templates, and one template a link for each of several
  // providers.
  return UpperCase(zrs->getProvider_ID()->GetIDNumber()) + "|" +
         UpperCase(zrs->getReport_Template_ID()->GetIdentifier());
}

struct TItem {
  std::string Key;
  std::string Line;
};

// Empty stretches between CRs are skipped and the last line needs no CR: "MSH\r\rZRT" gives two
// lines. Items pairs these lines with the decoder's segments by index, so the two must count
// alike.
std::vector<std::string> SegmentLines(const std::string& message) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t end = message.find('\r', start);
    if (end == std::string::npos) end = message.size();
    if (end > start) lines.push_back(message.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// No provider stands for the default key, which is how a link that holds for providers in general
// is found. A provider whose ID number is empty gives an empty key, not the default one.
std::string ProviderKey(const TRef<IHL7XCN>& provider) {
  return provider ? provider->GetIDNumber() : kDefaultLinkKey;
}

std::string TemplateKey(const TRef<IHL7CE>& reportTemplate) {
  return reportTemplate ? reportTemplate->GetIdentifier() : kDefaultLinkKey;
}

void LogTemplateException(const Exception& e, const char* location) {
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, location, false);
  });
}

}  // namespace

struct TReportTemplates::TCollection {
  // The message has its MSH from the start, so Count() gives 0 and Append works before a file has
  // been read.
  TCollection(std::string file, TItemKey key) : FileName(std::move(file)), Key(key) { Reset(); }

  // A message with only a new MSH.
  void Reset() {
    Combo = std::make_unique<THL7Combo>();
    Combo->HL7Message().SetRewritable(true);
    Combo->AddSegment("MSH");
  }
  // Item numbers leave out the MSH: with an MSH and two items the decoder counts 3, Count() gives
  // 2, and item 0 is segment 1.
  std::int32_t Count() { return Combo->HL7Decoder().GetCount() - 1; }
  TRef<IInterface> Item(std::int32_t index) { return Combo->HL7Decoder().GetSegment(index + 1); }
  TRef<IInterface> Append(const char* segmentName) { return Combo->AddSegment(segmentName); }

  // The items of `combo` with their keys, in order; the MSH line in `header`.
  std::vector<TItem> Items(THL7Combo& combo, std::string* header) const {
    // The lines come from the message written out as text and the keys from the decoded segments;
    // both run in the same order, so one index serves for both. The loop starts at 1 to pass the
    // MSH and stops at the shorter of the two.
    std::vector<std::string> lines = SegmentLines(combo.AsString());
    std::vector<TItem> items;
    std::map<std::string, int> seen;
    const std::int32_t count = combo.HL7Decoder().GetCount();
    for (std::int32_t index = 1; index < count && index < static_cast<std::int32_t>(lines.size());
         ++index) {
      std::string key = Key(combo.HL7Decoder().GetSegment(index), lines[index]);
      // Repeated keys stay apart by their order.
      const int occurrence = seen[key]++;
      // Three items with the key "A" become "A", "A#1" and "A#2", so the maps in MergeAndWrite do
      // not fold them into one.
      if (occurrence > 0) key += "#" + std::to_string(occurrence);
      items.push_back({key, lines[index]});
    }
    if (header) *header = lines.empty() ? std::string() : lines.front();
    return items;
  }

  // Reads the file into a new message; false (with the reason) when it is no HL7 message. An
  // item that cannot be read (a value that does not decode, a key that does not read) is left
  // out, and `leftOut` says so: neither look-ups nor a later save could use it, and the file
  // with it is then kept beside.
  bool Read(std::unique_ptr<THL7Combo>& into, std::string& reason, std::string& leftOut) const {
    // The result goes into the caller's pointer and not into Combo, so a file that fails halfway
    // leaves the message in use untouched; the callers take it over only on true.
    into = std::make_unique<THL7Combo>();
    try {
      // Read once: the bytes compared with what a save would write are the bytes taken.
      const std::string bytes = ReadFileToString(FileName);
      TStringStream read(bytes);
      into->LoadFromStream(read);
      THL7MsgTranslator& decoder = into->HL7Decoder();
      if (decoder.GetCount() == 0 || decoder.GetSegmentName(0) != "MSH") {
        reason = "the first segment is no MSH";
        return false;
      }
      // The header is written back with every save: one that does not read is no header.
      if (!SegmentReadsWhole(into->HL7Message().GetHL7SegmentString(0), "", reason)) return false;
      std::vector<std::int32_t> unreadable;
      std::string firstReason;
      for (std::int32_t index = 1; index < decoder.GetCount(); ++index) {
        const std::string line = into->HL7Message().GetHL7SegmentString(index);
        std::string why;
        if (SegmentReadsWhole(line, "", why)) {
          // The key is built only to see whether it throws, and the result is dropped. An item
          // that fails here would otherwise make Items fail later, and with it the whole load or
          // save.
          try {
            (void)Key(decoder.GetSegment(index), line);
            continue;
          } catch (const Exception& e) {
            why = e.Message();
          }
        }
        unreadable.push_back(index);
        if (firstReason.empty()) firstReason = why;
      }
      if (!unreadable.empty()) {
        // Goes from the last index to the first, so that the indices still to come stay right:
        // with 2 and 5 unreadable, deleting 2 first would move the segment at 5 to 4.
        for (auto index = unreadable.rbegin(); index != unreadable.rend(); ++index)
          into->HL7Message().DeleteSegment(*index);
        // The segments were deleted in the message itself, so the decoder has to read it again
        // before Items below pairs decoded segments with lines.
        decoder.ReadData(THL7ChangeType::hl7DeleteSegment);
        leftOut = Format("%d items that cannot be read left out (%s)",
                         {static_cast<std::int32_t>(unreadable.size()), firstReason});
      }
      (void)Items(*into, nullptr);
      // A file a save would write otherwise than it stands (cut short, text that is no UTF-8,
      // other line ends) is kept as it was.
      if (leftOut.empty()) {
        // Writes the message to memory just as Write would to the file and compares byte by byte.
        // This is done only when nothing was left out, as that alone already has the file kept
        // beside.
        TStringStream probe;
        into->SaveToStream(probe);
        if (probe.DataString() != bytes)
          leftOut = "the file does not read back as it was written";
      }
      into->HL7Message().SetRewritable(true);
      return true;
    } catch (const Exception& e) {
      reason = e.Message();
      LogTemplateException(e, kLocalLoadLocation);
      return false;
    }
  }

  // A file that could not be read whole is kept under a name of its own beside itself.
  void KeepDamaged(const std::string& reason) {
    const std::string kept = SetAsideUnreadableFile(FileName, reason, kLocalLoadLocation);
    // Never made afresh over a file that could not be kept.
    if (kept.empty()) throw EInOutError(Format(kCannotKeepDamagedFile, {FileName, reason}));
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(kDamagedFileLogLevel, kLocalLoadLocation,
                        Format(kDamagedTemplateFileLog, {FileName, reason, kept}));
    });
  }

  // Reads the file when it exists; a damaged one is set aside. Whether it must be written anew.
  bool LoadFile() {
    std::error_code ignored;
    // A check that fails counts as no file. The message in memory then stays as it is and no
    // rewrite is asked for.
    if (!fs::exists(FileName, ignored)) return false;
    std::unique_ptr<THL7Combo> read;
    std::string reason;
    std::string leftOut;
    if (Read(read, reason, leftOut)) {
      Combo = std::move(read);
      // False means that file and memory agree; true makes LocalLoad write all three files again,
      // because this one has been set aside.
      if (leftOut.empty()) return false;
      KeepDamaged(leftOut);
      return true;
    }
    // Comes before the reset: KeepDamaged throws when no copy could be kept, and then neither the
    // message in memory is emptied nor a new file written over the damaged one.
    KeepDamaged(reason);
    Reset();
    return true;
  }

  void Write() {
    Combo->SaveToFile(FileName);
    // The baseline is taken anew from what was just saved, so the next merge counts only later
    // edits as changes of this object.
    Baseline = Items(*Combo, nullptr);
  }

  // Writes this object's changes since the baseline over what the file holds now: items it
  // deleted leave, items it added or changed replace theirs or are appended; the rest of the
  // file stays as another process left it.
  void MergeAndWrite() {
    // Starts as this object's own MSH. When the file can be read, its MSH replaces it, and a text
    // put together from merged items below then carries the header found on disk.
    std::string header;
    std::vector<TItem> mine = Items(*Combo, &header);
    std::vector<TItem> merged;
    std::error_code ignored;
    if (fs::exists(FileName, ignored)) {
      std::unique_ptr<THL7Combo> disk;
      std::string reason;
      std::string leftOut;
      if (Read(disk, reason, leftOut)) merged = Items(*disk, &header);
      if (!reason.empty())
        KeepDamaged(reason);
      else if (!leftOut.empty())
        KeepDamaged(leftOut);
    }
    // Three states meet here: the baseline, this object's items and the file's. With A and B in
    // the baseline, A changed, B deleted and C added here, and A, B and D in the file, B is
    // erased, A gets the new line and C is appended, giving A, D, C.
    std::map<std::string, std::string> before;
    for (const TItem& item : Baseline) before[item.Key] = item.Line;
    std::map<std::string, bool> kept;
    for (const TItem& item : mine) kept[item.Key] = true;
    std::erase_if(merged, [&](const TItem& item) {
      return before.count(item.Key) != 0 && kept.count(item.Key) == 0;
    });
    for (const TItem& item : mine) {
      auto was = before.find(item.Key);
      // An item not touched here is passed over, so another process's change to it stays, and so
      // does its deletion, since the item is not put back.
      if (was != before.end() && was->second == item.Line) continue;
      auto at = std::find_if(merged.begin(), merged.end(),
                             [&](const TItem& other) { return other.Key == item.Key; });
      if (at != merged.end()) at->Line = item.Line;
      else merged.push_back(item);
    }
    // Without edits of others the message stays, and with it the segments handed out.
    const bool same = std::equal(merged.begin(), merged.end(), mine.begin(), mine.end(),
                                 [](const TItem& a, const TItem& b) { return a.Line == b.Line; });
    // The comparison is by line and in order, so the same items in another order also lead to a
    // message built anew.
    if (same) {
      Write();
      return;
    }
    // From here on the file holds something this object does not. The new message is loaded
    // completely before it replaces Combo, so a failing load leaves the old one in place. Segments
    // fetched earlier belong to the replaced message: later changes to them are not saved, and
    // callers must fetch them again.
    std::string text = header + "\r";
    for (const TItem& item : merged) text += item.Line + "\r";
    auto result = std::make_unique<THL7Combo>();
    result->LoadFromString(text);
    result->HL7Message().SetRewritable(true);
    Combo = std::move(result);
    Write();
  }

  std::string FileName;
  TItemKey Key;
  std::unique_ptr<THL7Combo> Combo;
  // The items as last loaded or written, against which MergeAndWrite tells an edit made here from
  // one made elsewhere. While it is empty, each item in memory counts as added.
  std::vector<TItem> Baseline;
};

// ---------------------------------------------------------------------------------------------
// Store

TReportTemplates::TReportTemplates(const std::string& directory)
    : FDirectory(IncludeTrailingChar(directory, '/')),
      FTemplates(std::make_unique<TCollection>(FDirectory + kReportTemplatesFile,
                                               &TemplateItemKey)),
      FHeaderFooters(std::make_unique<TCollection>(FDirectory + kReportHeaderFooterFile,
                                                   &TemplateItemKey)),
      FLinks(std::make_unique<TCollection>(FDirectory + kReportLinkingFile, &LinkItemKey)) {}

// Defined here because the unique_ptr members can delete a TCollection only where the type is
// complete.
TReportTemplates::~TReportTemplates() = default;

// With `force` the files are read again even when loaded, and a file that exists replaces the
// message in memory together with its unsaved edits. FLoaded is set only after LocalLoad returns,
// so a load that throws is tried again at the next need.
void TReportTemplates::Load(bool force) {
  if (force || !FLoaded) LocalLoad();
  FLoaded = true;
}

void TReportTemplates::EnsureLoaded() {
  if (!FLoaded) Load(false);
}

void TReportTemplates::LocalLoad() {
  // One lock, named after the templates file, covers all three files and is held until the method
  // returns. LocalSave takes the same one, so a load never sees some files from before a save and
  // others from after it.
  TRef<IInterface> lock = FileExclusiveLock(FTemplates->FileName, kReportTemplatesLockSuffix);
  bool rewrite = false;
  for (TCollection* collection : {FTemplates.get(), FHeaderFooters.get(), FLinks.get()}) {
    // LoadFile stands on the left of || so that it runs for each collection; the other way round,
    // the first damaged file would keep the remaining ones from being read.
    rewrite = collection->LoadFile() || rewrite;
    collection->Baseline = collection->Items(*collection->Combo, nullptr);
  }
  // AddBuiltInTemplates comes first for the same reason: it must run even when a rewrite is
  // already due.
  if (AddBuiltInTemplates() || rewrite) {
    // Under the same lock as the read, so nothing can come between.
    for (TCollection* collection : {FTemplates.get(), FHeaderFooters.get(), FLinks.get()})
      collection->Write();
  }
}

// Works directly on FTemplates, as FLoaded is still false during a first load and EnsureLoaded
// would start the load over. A built-in template counts as missing when no ZRT has its identifier,
// so one that was deleted returns with the next load.
bool TReportTemplates::AddBuiltInTemplates() {
  TRef<ITemplates> maker = NewTemplateCreator();
  struct TBuiltIn {
    const char* ID;
    bool DefaultNote;
  };
  static constexpr TBuiltIn kBuiltIns[] = {
      {kSpecialistLetterTemplateID, true},  {kHistologyReportTemplateID, false},
      {kLetterWithPastHistoryTemplateID, false}, {kPatientLetterTemplateID, true},
      {kMedicalCertificateTemplateID, true},
  };
  bool added = false;
  for (const TBuiltIn& builtIn : kBuiltIns) {
    bool present = false;
    for (std::int32_t index = 0; index < FTemplates->Count() && !present; ++index) {
      auto zrt = Supports<IZRT>(FTemplates->Item(index));
      present = zrt && zrt->getTemplateID()->GetIdentifier() == builtIn.ID;
    }
    if (present) continue;
    std::string rtf;
    TRef<IHL7CE> id;
    // Of the calls below only the histology one takes this list; for the others it stays null and
    // the template types are not assigned.
    TRef<IHL7CEList> types;
    // As a string_view the identifier is compared by its text; comparing two char pointers would
    // compare addresses.
    const std::string_view which = builtIn.ID;
    if (which == kSpecialistLetterTemplateID) maker->CreateLetterTemplate(rtf, id, "", false);
    else if (which == kHistologyReportTemplateID) maker->CreateHistologyTemplate(rtf, id, types);
    else if (which == kLetterWithPastHistoryTemplateID)
      maker->CreateLetterWithPastHistoryTemplate(rtf, id);
    else if (which == kPatientLetterTemplateID)
      maker->CreatePatientLetterTemplate(rtf, id, "", false);
    else maker->CreateMedicalCertificateTemplate(rtf, id);
    auto zrt = Supports<IZRT>(FTemplates->Append("ZRT"));
    AssignCE(id, zrt->getTemplateID(), THL7Version::hl7v_unknown);
    // Base64 keeps the RTF's backslashes and line ends out of the ER7 text, where by default a
    // backslash opens an escape and a CR ends the segment.
    zrt->getRTF()->AddString(rtf, THL7ED_Type::edMachineReadableText, THL7ED_SubType::stRTF,
                             THL7ED_Encoding::enBase64);
    zrt->setActiveDate(NowAsHL7TS(5, true));
    if (builtIn.DefaultNote) zrt->setNotes(kTemplateNotesDefault);
    if (types) AssignCEList(types, zrt->GetTemplate_Types_List());
    added = true;
  }
  return added;
}

void TReportTemplates::LocalSave() {
  TRef<IInterface> lock = FileExclusiveLock(FTemplates->FileName, kReportTemplatesLockSuffix);
  // Links are written last, after the header/footers whose identifiers they hold.
  for (TCollection* collection : {FTemplates.get(), FHeaderFooters.get(), FLinks.get()})
    collection->MergeAndWrite();
}

void TReportTemplates::Save() { LocalSave(); }

// ---------------------------------------------------------------------------------------------
// Items

TRef<IZHF> TReportTemplates::GetHeaderFooter(std::int32_t index) {
  // Gives the segment inside the message and no copy: SetHeaderFooter writes through it, and
  // changes made to it go to the file with the next Save. A segment of another kind gives null.
  return Supports<IZHF>(FHeaderFooters->Item(index));
}

std::int32_t TReportTemplates::HeaderFooterCount() { return FHeaderFooters->Count(); }

TRef<IZRT> TReportTemplates::GetTemplate(std::int32_t index) {
  return Supports<IZRT>(FTemplates->Item(index));
}

std::int32_t TReportTemplates::TemplateCount() { return FTemplates->Count(); }

void TReportTemplates::SetHeaderFooter(std::int32_t index, const TRef<IZHF>& source) {
  CopyZHFFields(source, GetHeaderFooter(index));
}

void TReportTemplates::SetTemplate(std::int32_t index, const TRef<IZRT>& source) {
  CopyZRTFields(source, GetTemplate(index));
}

std::string TReportTemplates::NewTemplateID() { return NewGUIDText(); }

void TReportTemplates::DeleteSegmentByIndex(TCollection& collection, std::int32_t index) {
  // An index outside the items is ignored; without the check, -1 would become segment 0 and delete
  // the MSH.
  if (index < 0 || index >= collection.Count()) return;
  try {
    collection.Combo->HL7Decoder().DeleteSegment(index + 1);
  } catch (const Exception& e) {
    LogTemplateException(e, kDeleteSegmentLocation);
  }
}

void TReportTemplates::DeleteHeaderFooter(std::int32_t index) {
  // Links that name the deleted header/footer stay. HeaderFooterByID then finds nothing for them,
  // and FindHeaderFooter goes on to its next fall-back.
  DeleteSegmentByIndex(*FHeaderFooters, index);
}

void TReportTemplates::DeleteTemplate(std::int32_t index) {
  DeleteSegmentByIndex(*FTemplates, index);
}

TRef<IZHF> TReportTemplates::AddHeaderFooter(const TRef<IZHF>& source,
                                             const TRef<IHL7XCN>& provider,
                                             const TRef<IHL7CE>& reportTemplate) {
  auto zhf = Supports<IZHF>(FHeaderFooters->Append("ZHF"));
  CopyZHFFields(source, zhf);
  // With neither a provider nor a template the header/footer is only stored; the link look-ups
  // find it once one of the Set methods has linked it.
  if (provider || reportTemplate) {
    TRef<IZRS> link = AddLink();
    AssignCE(source->getTemplateID(), link->getHeader_Footer_ID(), THL7Version::hl7v_unknown);
    if (reportTemplate)
      AssignCE(reportTemplate, link->getReport_Template_ID(), THL7Version::hl7v_unknown);
    if (provider) AssignXCN(provider, link->getProvider_ID(), THL7Version::hl7v2_3_1);
  }
  return zhf;
}

TRef<IZRT> TReportTemplates::AddTemplate(const TRef<IZRT>& source) {
  auto zrt = Supports<IZRT>(FTemplates->Append("ZRT"));
  CopyZRTFields(source, zrt);
  return zrt;
}

TRef<IZHF> TReportTemplates::HeaderFooterByID(const TRef<IHL7CE>& id) {
  return HeaderFooterByID(id->GetIdentifier());
}

TRef<IZHF> TReportTemplates::HeaderFooterByID(const std::string& id) {
  // An empty identifier would match the first header/footer that has none. The link look-ups
  // therefore test for it beforehand and take it as no header/footer.
  HALYARD_ASSERT(!id.empty(), "HeaderFooterByID: empty identifier");
  for (std::int32_t index = 0; index < FHeaderFooters->Count(); ++index) {
    auto zhf = Supports<IZHF>(FHeaderFooters->Item(index));
    if (zhf && SameText(zhf->getTemplateID()->GetIdentifier(), id)) return zhf;
  }
  return nullptr;
}

bool TReportTemplates::ZRTByID(const TRef<IHL7CE>& templateID, TRef<IZRT>& matchingZRT) {
  // Cleared first, so that a false result never leaves the caller with a template from an earlier
  // search.
  matchingZRT = nullptr;
  for (std::int32_t index = 0; index < FTemplates->Count(); ++index) {
    if (FTemplates->Combo->HL7Decoder().GetSegmentName(index + 1) != "ZRT") continue;
    auto zrt = Supports<IZRT>(FTemplates->Item(index));
    if (zrt && SameCE(templateID, zrt->getTemplateID(), false)) {
      matchingZRT = zrt;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Links

std::int32_t TReportTemplates::FindLink(const std::string& providerKey,
                                        const std::string& templateKey) {
  // Each look-up, change or removal of a link by its keys passes through here, so the first of
  // them brings the files in.
  EnsureLoaded();
  for (std::int32_t index = 0; index < FLinks->Count(); ++index) {
    auto zrs = Supports<IZRS>(FLinks->Item(index));
    // Both keys are compared without regard to case, in line with the upper-cased keys of
    // LinkItemKey. The first link that fits wins.
    if (zrs && SameText(zrs->getProvider_ID()->GetIDNumber(), providerKey) &&
        SameText(zrs->getReport_Template_ID()->GetIdentifier(), templateKey))
      return index;
  }
  return -1;
}

TRef<IZRS> TReportTemplates::LinkFor(const std::string& providerKey,
                                     const std::string& templateKey) {
  const std::int32_t index = FindLink(providerKey, templateKey);
  return index < 0 ? nullptr : Supports<IZRS>(FLinks->Item(index));
}

TRef<IZRS> TReportTemplates::AddLink() { return Supports<IZRS>(FLinks->Append("ZRS")); }

void TReportTemplates::RemoveLink(const std::string& providerKey,
                                  const std::string& templateKey) {
  // Takes away the first link that fits and does nothing when there is none. The header/footer it
  // named stays in the store.
  const std::int32_t index = FindLink(providerKey, templateKey);
  if (index >= 0) DeleteSegmentByIndex(*FLinks, index);
}

TRef<IZHF> TReportTemplates::GetLinkedHeaderFooter(const TRef<IHL7XCN>& provider,
                                                   const TRef<IHL7CE>& reportTemplate) {
  TRef<IZRS> link = LinkFor(ProviderKey(provider), TemplateKey(reportTemplate));
  if (!link) return nullptr;
  const std::string id = link->getHeader_Footer_ID()->GetIdentifier();
  return id.empty() ? nullptr : HeaderFooterByID(id);
}

TRef<IZHF> TReportTemplates::GetProviderHeaderFooter(const TRef<IHL7XCN>& provider) {
  // No template becomes the default template key, so this finds the link that
  // SetProviderHeaderFooter writes. Without a provider as well, it is the overall default's link,
  // but here nothing is created when that is absent.
  return GetLinkedHeaderFooter(provider, nullptr);
}

TRef<IZHF> TReportTemplates::GetDefaultHeaderFooter() {
  if (TRef<IZRS> link = LinkFor(kDefaultLinkKey, kDefaultLinkKey)) {
    const std::string id = link->getHeader_Footer_ID()->GetIdentifier();
    // A link that is there but names nothing, or names a header/footer that is gone, gives null;
    // only a missing link leads to a new default below. FindHeaderFooter deals with that null.
    return id.empty() ? nullptr : HeaderFooterByID(id);
  }
  TRef<IZRS> link = AddLink();
  // Both keys must be set for LinkFor to find this link the next time; otherwise each call would
  // add another link and another header/footer. They reach the file only with a Save.
  link->getProvider_ID()->SetIDNumber(kDefaultLinkKey);
  link->getReport_Template_ID()->SetIdentifier(kDefaultLinkKey);
  return NewOverallDefault(link);
}

TRef<IZHF> TReportTemplates::NewOverallDefault(const TRef<IZRS>& link) {
  auto zhf = Supports<IZHF>(FHeaderFooters->Append("ZHF"));
  TRef<IHL7CE> id = zhf->getTemplateID();
  id->SetIdentifier(NewTemplateID());
  id->SetText(kOverallDefaultName);
  id->SetNameOfCodingSystem(kTemplateIDCodingSystem);
  link->setUpdate_Date(NowAsHL7TS(5, true));
  // Copies the identifier after it has been filled in, so the link, new or already there, now
  // points at the new header/footer. `link` must not be null.
  AssignCE(id, link->getHeader_Footer_ID(), THL7Version::hl7v_unknown);
  return zhf;
}

TRef<IZHF> TReportTemplates::FindHeaderFooter(const TRef<IHL7XCN>& provider,
                                              const TRef<IHL7CE>& reportTemplate) {
  // For provider P1 and template T9 the order is: the link P1 with T9, the link default with T9,
  // the link P1 with default, then default with default. The second is tried only when the first
  // link does not exist, not when it names a header/footer that is gone.
  const std::string templateKey = TemplateKey(reportTemplate);
  TRef<IZRS> link = LinkFor(ProviderKey(provider), templateKey);
  if (!link) link = LinkFor(kDefaultLinkKey, templateKey);
  TRef<IZHF> found;
  if (link) {
    const std::string id = link->getHeader_Footer_ID()->GetIdentifier();
    if (!id.empty()) found = HeaderFooterByID(id);
  }
  if (!found) found = GetProviderHeaderFooter(provider);
  if (!found) found = GetDefaultHeaderFooter();
  // The overall default's link names a header/footer that is gone: a new one takes its place,
  // as the look-up must always give one.
  if (!found) found = NewOverallDefault(LinkFor(kDefaultLinkKey, kDefaultLinkKey));
  return found;
}

bool TReportTemplates::GetProviderHeaderFooters(const TRef<IHL7XCN>& provider,
                                                std::vector<TRef<IZHF>>& list) {
  HALYARD_ASSERT(provider, "GetProviderHeaderFooters: no provider");
  EnsureLoaded();
  list.clear();
  for (std::int32_t index = 0; index < FLinks->Count(); ++index) {
    auto zrs = Supports<IZRS>(FLinks->Item(index));
    // Links of the provider for whatever template count here. A link without an identifier or with
    // one no longer found is passed over, and a header/footer named by two links is listed twice.
    if (!zrs || CompareXCN(zrs->getProvider_ID(), provider, false) != 0) continue;
    const std::string id = zrs->getHeader_Footer_ID()->GetIdentifier();
    if (id.empty()) continue;
    if (TRef<IZHF> zhf = HeaderFooterByID(id)) list.push_back(zhf);
  }
  return !list.empty();
}

void TReportTemplates::SetProviderHeaderFooter(const TRef<IHL7XCN>& provider,
                                               const TRef<IZHF>& headerFooter) {
  const std::string providerKey = ProviderKey(provider);
  if (!headerFooter) {
    RemoveLink(providerKey, kDefaultLinkKey);
    return;
  }
  // An existing link is changed in place, so the pair keeps a single link and FindLink cannot meet
  // an older one first.
  TRef<IZRS> link = LinkFor(providerKey, kDefaultLinkKey);
  if (!link) link = AddLink();
  AssignCE(headerFooter->getTemplateID(), link->getHeader_Footer_ID(), THL7Version::hl7v_unknown);
  TRef<IHL7CE> templateID = link->getReport_Template_ID();
  templateID->SetIdentifier(kDefaultLinkKey);
  templateID->SetText(kProviderDefaultText);
  templateID->SetNameOfCodingSystem("L");
  // Without a provider both keys are the default one, which makes this the overall default's link.
  if (provider) AssignXCN(provider, link->getProvider_ID(), THL7Version::hl7v2_3_1);
  else link->getProvider_ID()->SetIDNumber(kDefaultLinkKey);
}

void TReportTemplates::SetLinkedHeaderFooter(const TRef<IHL7XCN>& provider,
                                             const TRef<IHL7CE>& reportTemplate,
                                             const TRef<IZHF>& headerFooter) {
  const std::string providerKey = ProviderKey(provider);
  const std::string templateKey = TemplateKey(reportTemplate);
  if (!headerFooter) {
    RemoveLink(providerKey, templateKey);
    return;
  }
  TRef<IZRS> link = LinkFor(providerKey, templateKey);
  // The provider is written only into a new link, as one that was found already carries its key. A
  // new link needs both keys, or LinkFor would not find it again.
  if (!link) {
    link = AddLink();
    if (provider) AssignXCN(provider, link->getProvider_ID(), THL7Version::hl7v2_3_1);
    else link->getProvider_ID()->SetIDNumber(kDefaultLinkKey);
  }
  AssignCE(headerFooter->getTemplateID(), link->getHeader_Footer_ID(), THL7Version::hl7v_unknown);
  if (reportTemplate)
    AssignCE(reportTemplate, link->getReport_Template_ID(), THL7Version::hl7v_unknown);
  else link->getReport_Template_ID()->SetIdentifier(kDefaultLinkKey);
}

void TReportTemplates::SetDefaultHeaderFooter(const TRef<IZHF>& headerFooter) {
  if (!headerFooter) {
    // Only the link goes; the next GetDefaultHeaderFooter finds none and creates a new overall
    // default.
    RemoveLink(kDefaultLinkKey, kDefaultLinkKey);
    return;
  }
  TRef<IZRS> link = LinkFor(kDefaultLinkKey, kDefaultLinkKey);
  if (!link) {
    link = AddLink();
    link->getProvider_ID()->SetIDNumber(kDefaultLinkKey);
  }
  AssignCE(headerFooter->getTemplateID(), link->getHeader_Footer_ID(), THL7Version::hl7v_unknown);
  TRef<IHL7CE> templateID = link->getReport_Template_ID();
  templateID->SetIdentifier(kDefaultLinkKey);
  templateID->SetText(kDefaultValueText);
  templateID->SetNameOfCodingSystem("L");
}

// ---------------------------------------------------------------------------------------------
// The process-wide store

namespace {

// `Lock` guards the pointer and is held briefly; `CreationLock` lets one thread at a time build
// the store.
struct TReportTemplatesState {
  TebCreationLock CreationLock;
  std::mutex Lock;
  TRef<IReportTemplates> Instance;
};

TReportTemplatesState& ReportTemplatesState() {
  // Made on the first call, which C++ guarantees to happen once even with several threads, so it
  // is ready whenever other static objects need it.
  static TReportTemplatesState state;
  return state;
}

}  // namespace

TRef<IReportTemplates> ReportTemplates() {
  TReportTemplatesState& state = ReportTemplatesState();
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Instance) return state.Instance;
  }
  // Taken before `Lock`. Another thread may have built the store during the wait, hence the second
  // test of Instance below.
  TCreationLockGuard creation(state.CreationLock);
  std::lock_guard<std::mutex> guard(state.Lock);
  // The constructor only sets up empty messages and file names; no file is read until the first
  // load.
  if (!state.Instance) state.Instance = MakeRef<TReportTemplates>(Framework()->Base_Directory());
  return state.Instance;
}

void ReleaseReportTemplates() {
  // Declared before the guard and so destroyed after it: if this was the last reference, the store
  // is torn down with the mutex already released. Callers that still hold a reference keep the old
  // store, while the next ReportTemplates() builds another.
  TRef<IReportTemplates> dropped;
  std::lock_guard<std::mutex> guard(ReportTemplatesState().Lock);
  dropped = std::move(ReportTemplatesState().Instance);
}

}  // namespace halyard
