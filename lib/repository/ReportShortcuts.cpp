// Report shortcuts kept in the local shortcut file.
#include "repository/ReportShortcuts.h"

#include <filesystem>
#include <mutex>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/HL7Identity.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebLogIntf.h"
#include "hl7/IZSCGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7ZSCMessageObjects.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7ServerVersionInfo.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "repository/RepositoryExceptions.h"

namespace halyard {
namespace {

std::mutex& ShortcutsLock() {
  static std::mutex lock;
  return lock;
}

TRef<IReportShortcuts>& ShortcutsInstance() {
  static TRef<IReportShortcuts> instance;
  return instance;
}

bool ShortcutValid(const TRef<IZSC>& zsc) {
  return zsc && Trim(zsc->getShortcut()).size() >= 3 && !Trim(zsc->getShortcut_Text()).empty();
}

TRef<IHL7HD> OwnFacility() { return FrameworkConfig()->Identity()->GetMyAssigningFacility(); }

bool ShortcutOwn(const TRef<IZSC>& zsc) {
  return SameHDComponents(zsc->getAssigning_Facility(), OwnFacility());
}

std::string NowStamp() { return NowAsHL7TS(5, true); }

}  // namespace

TRef<IReportShortcuts> ReportShortcuts() {
  std::lock_guard<std::mutex> guard(ShortcutsLock());
  if (!ShortcutsInstance()) ShortcutsInstance() = MakeRef<TReportShortcuts>();
  return ShortcutsInstance();
}

void FreeReportShortcuts() {
  std::lock_guard<std::mutex> guard(ShortcutsLock());
  ShortcutsInstance() = nullptr;
}

void RegisterReportShortcuts() {
  constexpr const char* kUnitName = "UReportShortcuts";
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
  if (!server) return -2;
  return StrToInt(GetServerVersionInfoValue(server, "DBV", "-2"));
}

TReportShortcuts::TReportShortcuts()
    : FFilePath(Framework()->Base_Directory() + kReportShortcutsFile),
      FCombo(std::make_unique<THL7ComboBase>()) {
  NewMessage(*FCombo);
}

TReportShortcuts::~TReportShortcuts() = default;

void TReportShortcuts::NewMessage(THL7ComboBase& message) {
  message.Clear();
  message.AddMSH();
}

std::int32_t TReportShortcuts::SegmentCount() { return FCombo->HL7Decoder().GetCount(); }

TRef<IZSC> TReportShortcuts::Segment(std::int32_t number) {
  if (number < 1 || number >= SegmentCount()) return nullptr;
  return Supports<IZSC>(FCombo->HL7Decoder().GetSegment(number));
}

bool TReportShortcuts::LocalLoad() {
  std::error_code error;
  if (!std::filesystem::exists(FFilePath, error)) return true;
  try {
    FCombo->LoadFromFile(FFilePath);
    return true;
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, "TReportShortcuts.LocalLoad", false);
  }
  NewMessage(*FCombo);
  // Writing the empty message back would lose every shortcut of the unreadable file: it is
  // kept aside under a name of its own.
  const std::string aside =
      FFilePath + ".unreadable-" + DateTimeToHL7TS(Now(), 5, false);
  std::filesystem::rename(FFilePath, aside, error);
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(2, "TReportShortcuts.LocalLoad: unreadable shortcut file kept as", aside);
  return false;
}

void TReportShortcuts::RebuildIndex() {
  FIndex.clear();
  for (std::int32_t number = 1; number < SegmentCount(); ++number) {
    TRef<IZSC> zsc = Segment(number);
    if (!ShortcutValid(zsc)) continue;
    FIndex.emplace(UpperCase(zsc->getShortcut()), number - 1);
  }
}

void TReportShortcuts::PartialLoad() {
  if (FPartiallyLoaded) return;
  LocalLoad();
  RebuildIndex();
  FPartiallyLoaded = true;
}

void TReportShortcuts::Normalise() {
  for (std::int32_t number = 1; number < SegmentCount(); ++number) {
    TRef<IZSC> zsc = Segment(number);
    if (!zsc) continue;
    TRef<IHL7HD> facility = zsc->getAssigning_Facility();
    if (!facility || !IsValidHD(facility)) {
      zsc->setAssigning_Facility(OwnFacility());
      zsc->setUpdate_Date(NowStamp());
      FLocalCacheUpdated = true;
    }
    if (zsc->getUpdate_Date().empty()) {
      zsc->setUpdate_Date("19000101");
      FLocalCacheUpdated = true;
    }
  }
  for (std::int32_t number = SegmentCount() - 1; number >= 1; --number)
    if (!ShortcutValid(Segment(number))) FCombo->HL7Decoder().DeleteSegment(number);
}

void TReportShortcuts::RemoveForeignAndInvalid() {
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
    if (seen.emplace(key, true).second) continue;
    FCombo->HL7Decoder().DeleteSegment(number);
    FLocalCacheUpdated = true;
  }
}

void TReportShortcuts::WriteFile(THL7ComboBase& message) {
  message.SaveToFile(FFilePath);
  FPartiallyLoaded = false;
}

void TReportShortcuts::Load(bool forceLoad) {
  if (FLoaded && !forceLoad) return;
  std::error_code error;
  if (std::filesystem::exists(FFilePath, error)) {
    const bool readable = LocalLoad();
    Normalise();
    if (readable) WriteFile(*FCombo);
    RemoveForeignAndInvalid();
    RemoveDuplicates();
    RebuildIndex();
    FLoaded = true;
  } else {
    FLoaded = true;
  }
  bool any = false;
  for (std::int32_t number = 1; number < SegmentCount() && !any; ++number)
    any = static_cast<bool>(Segment(number));
  if (!any) {
    TRef<IZSC> sample = Supports<IZSC>(FCombo->AddSegment("ZSC"));
    sample->setShortcut("xxx");
    sample->setShortcut_Text("Hello World");
    sample->setAssigning_Facility(OwnFacility());
    sample->setUpdate_Date(NowStamp());
    RebuildIndex();
  }
  if (FLocalCacheUpdated) {
    // Merged as Save merges: the other facilities' shortcuts, dropped from memory above, stay
    // in the file.
    Save();
  }
  FPartiallyLoaded = true;
}

void TReportShortcuts::Synchronise(bool saveLocal) {
  if (!FLoaded) {
    Load(false);
    return;
  }
  // The server's table is reached only from its database version 52 on; a version that is no
  // integer raises here.
  (void)ReportShortcutsServerVersion();
  if (saveLocal && !FAutoSynch) WriteFile(*FCombo);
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
  if (TRef<IZSC> target = Segment(index + 1)) CopyZSCFields(value, target);
}

TRef<IZSC> TReportShortcuts::Find(const std::string& shortCut) {
  if (FAutoSynch)
    Load(false);
  else if (!FLoaded)
    PartialLoad();
  auto found = FIndex.find(UpperCase(shortCut));
  return found == FIndex.end() ? nullptr : Segment(found->second + 1);
}

bool TReportShortcuts::ReplaceShortcutText(const std::string& shortCut,
                                           std::string& replaceWith) {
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
  return TryStrToBool(zsc->getInherit_Parent_Font(), value) ? value : true;
}

void TReportShortcuts::Add(const TRef<IZSC>& zsc) {
  if (!ShortcutValid(zsc))
    throw EReportShortcutException("Report shortcut sequence <%s> needs to have 3 characters",
                                   {zsc ? zsc->getShortcut() : std::string()});
  if (FIndex.count(UpperCase(zsc->getShortcut())))
    throw EReportShortcutException(
        "Report shortcut <%s> has already been added, please choose different shortcut name",
        {zsc->getShortcut()});
  CopyZSCFields(zsc, Supports<IZSC>(FCombo->AddSegment("ZSC")));
  RebuildIndex();
  Synchronise(false);
}

void TReportShortcuts::Delete(std::int32_t index) {
  if (!Segment(index + 1)) return;
  FCombo->HL7Decoder().DeleteSegment(index + 1);
  RebuildIndex();
}

void TReportShortcuts::Save() {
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
  for (std::int32_t number = target.GetCount() - 1; number >= 1; --number) {
    TRef<IZSC> zsc = Supports<IZSC>(target.GetSegment(number));
    if (zsc && ShortcutOwn(zsc)) target.DeleteSegment(number);
  }
  for (std::int32_t number = 1; number < SegmentCount(); ++number)
    if (TRef<IZSC> zsc = Segment(number))
      CopyZSCFields(zsc, Supports<IZSC>(merged.AddSegment("ZSC")));
  WriteFile(merged);
  FLocalCacheUpdated = false;
}

void TReportShortcuts::Sort() {
  auto sorted = std::make_unique<THL7ComboBase>();
  NewMessage(*sorted);
  for (const auto& [key, position] : FIndex)
    if (TRef<IZSC> zsc = Segment(position + 1))
      CopyZSCFields(zsc, Supports<IZSC>(sorted->AddSegment("ZSC")));
  FCombo = std::move(sorted);
  RebuildIndex();
}

}  // namespace halyard
