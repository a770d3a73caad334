// The message-source exception rules and their process-wide accessor.
#include "hl7client/registrar/HL7MessageSourceExceptions.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7ZMEMessageObjects.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "platform/SetAsideFiles.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr const char* kZME = "ZME";
constexpr const char* kUnitName = "HL7MessageSourceExceptions";
constexpr std::int32_t kShutdownPriority = 2530;

// The update number of a rule: empty or non-numeric text counts as 1.
std::int32_t UpdateNumber(const TRef<IZME>& rule) {
  // Two rules with "" and "1" therefore carry the same number and do not conflict in UpdateRule.
  return StrToIntDef(rule->GetUpdate_No(), 1);
}

// A stored value is one ZME segment line; anything else (another segment, several lines) would
// put foreign segments into the rules' message.
bool IsZMELine(const std::string& value) {
  std::string reason;
  // The size test guards value[3]: "ZME" alone fails it, "ZMEX|1" fails on its fourth character,
  // and "ZME|1" goes on to the line-break and whole-segment tests.
  return value.size() > 3 && value.compare(0, 3, kZME) == 0 && value[3] == '|' &&
         value.find_first_of("\r\n") == std::string::npos && SegmentReadsWhole(value, "", reason);
}

// Whether every field of the rule reads: a rule with a broken escape sequence would make every
// later look-up, which reads the sources of all rules, raise.
bool RuleIsReadable(const TRef<IZME>& rule) {
  // The values read are thrown away; the getters are called only to see whether one raises. A
  // field added to the rule needs its getter here as well, or a broken value in it goes unnoticed
  // until someone reads it.
  try {
    rule->GetInstance_ID();
    rule->GetUpdate_No();
    for (const TRef<IHL7HD>& hd : {rule->GetSource_ID(), rule->GetTarget_ID()}) {
      hd->GetNameSpaceID();
      hd->GetUniversalID();
      hd->GetUniversalIDType();
    }
    rule->GetSave_Path();
    rule->GetComment();
    rule->GetUpdate_date();
    rule->GetSave_Filename_Prefix();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void LogIgnored(const TRef<IFramework>& framework, const std::string& key,
                const std::string& value) {
  // Without a log the bad rule is passed over silently; loading goes on either way.
  if (TRef<IebLog> log = framework->Log())
    log->SendString(2, "Message source exception rule is not a readable ZME segment: " + key,
                    value);
}

}  // namespace

TMessageSourceExceptions::TMessageSourceExceptions(TRef<IFramework> framework)
    : FFramework(std::move(framework)), Fcombo(std::make_unique<THL7ComboBase>()) {
  // The header segment is made first and takes index 0, so rules start at index 1. Count and
  // HeldRule both rely on this.
  Fcombo->AddMSH(kZME, "");
  Fcombo->HL7Message().SetRewritable(true);
}

TMessageSourceExceptions::~TMessageSourceExceptions() = default;

std::string TMessageSourceExceptions::FrameworkID() {
  return FFramework->ID();
}

TRef<IInterface> TMessageSourceExceptions::Trace(const std::string& method) {
  TRef<IebLog> log = FFramework->Log();
  // Callers keep the returned object in a local, which ties the log entry to the scope of the
  // method. It is null when the framework has no log.
  return log ? log->EnterMethodAutoExit(this, method) : nullptr;
}

TRef<IInterface> TMessageSourceExceptions::Trace(const std::string& format,
                                                 const TRef<IHL7HD>& hd) {
  TRef<IebLog> log = FFramework->Log();
  return log ? log->EnterMethodAutoExit(this, format, {HDToText(hd)}) : nullptr;
}

void TMessageSourceExceptions::StoreRule(const TRef<IZME>& rule, const std::string& segmentText) {
  // The bracket is opened for writing and covers just the one write. Callers already hold FLock,
  // except for the import's caller-held lock taken in LoadFromFramework, so the order is FLock
  // first, then the storage lock.
  TSyncBracket bracket(FFramework->StorageSync(), true);
  // The key is the text of the source, so storing a second rule with the same source text
  // overwrites the first one's entry.
  FFramework->GlobalStorage()->WriteString(kMsgSrcExceptionsSection,
                                           HDToText(rule->GetSource_ID()), segmentText);
}

void TMessageSourceExceptions::AddRule(const TRef<IHL7HD>& msgSrcHD,
                                       const TRef<IHL7HD>& msgTargetHD,
                                       const std::string& savePath, const std::string& comment,
                                       const std::string& saveFilenamePrefix) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TRef<IInterface> trace = Trace("AddRule(MsgSrcHD,...");
  // The rule is a view of the segment just appended to the shared message, so the setters below
  // fill that segment directly.
  TRef<IZME> rule = Supports<IZME>(Fcombo->AddSegment(kZME));
  AssignHD(msgSrcHD, rule->GetSource_ID(), THL7Version::hl7v_unknown);
  AssignHD(msgTargetHD, rule->GetTarget_ID(), THL7Version::hl7v_unknown);
  rule->SetUpdate_date(NowAsHL7TS(5, true));
  rule->SetComment(comment);
  rule->SetSave_Path(savePath);
  rule->SetSave_Filename_Prefix(saveFilenamePrefix);
  THL7Message& message = Fcombo->HL7Message();
  // The new segment is the last one, hence SegmentCount() - 1. Its text is taken after all fields
  // are set, as the store gets this text and not the object.
  StoreRule(rule, message.GetHL7SegmentString(message.SegmentCount() - 1));
}

void TMessageSourceExceptions::AddRule(const TRef<IZME>& zme) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TRef<IInterface> trace = Trace("AddRule(IZME)");
  TRef<IZME> rule = Supports<IZME>(Fcombo->AddSegment(kZME));
  // Copies the fields into the list's own segment, so the caller's object is not kept and may
  // change afterwards.
  AssignZME(zme, rule, false, THL7Version::hl7v_unknown);
  THL7Message& message = Fcombo->HL7Message();
  StoreRule(rule, message.GetHL7SegmentString(message.SegmentCount() - 1));
}

std::int32_t TMessageSourceExceptions::Count() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // The header is not a rule: a message with the header and three rules gives 2 + 1 = 3, and a
  // freshly made one gives 0.
  return Fcombo->HL7Decoder().GetCount() - 1;
}

void TMessageSourceExceptions::DeleteRule(const TRef<IHL7HD>& sourceHD) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TRef<IInterface> trace = Trace("DeleteRule");
  // Compared as text because the same text is the storage key; one value serves both for finding
  // the rule and for deleting its entry.
  const std::string key = HDToText(sourceHD);
  THL7MsgTranslator& decoder = Fcombo->HL7Decoder();
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    TRef<IZME> rule = HeldRule(index);
    if (!rule || HDToText(rule->GetSource_ID()) != key) continue;
    {
      // The stored entry goes first: if the store raises, the held rule is still there and the
      // call can be repeated. The bracket closes before the message is touched.
      TSyncBracket bracket(FFramework->StorageSync(), true);
      FFramework->GlobalStorage()->DeleteKey(kMsgSrcExceptionsSection, key);
    }
    decoder.DeleteSegment(index);
    // Leaving at once also matters for the loop, since the deletion has shifted the indexes of the
    // segments behind this one.
    return;
  }
}

void TMessageSourceExceptions::ImportRuleFile() {
  const std::string path = FFramework->Base_Directory() + kMsgSrcImportFile;
  std::error_code error;
  // The error-code form does not throw for a missing or unreachable path; either one simply means
  // there is nothing to import.
  if (!std::filesystem::is_regular_file(path, error)) return;
  {
    THL7ComboBase file;
    try {
      file.LoadFromFile(path);
    } catch (const Exception& e) {
      // A file that is no message imports nothing and is kept beside, so that neither this load
      // nor any after it stops at it.
      SetAsideUnreadableFile(path, e.Message(), "TMessageSourceExceptions.ImportRuleFile");
      return;
    }
    THL7MsgTranslator& decoder = file.HL7Decoder();
    for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
      // Header and foreign segments in the file are skipped without a log entry; only ZME segments
      // that fail the checks are logged.
      if (!SameText(decoder.GetSegmentName(index), kZME)) continue;
      TRef<IZME> rule = Supports<IZME>(decoder.GetSegment(index));
      const std::string text = file.HL7Message().GetHL7SegmentString(index);
      // The null test must stay first, because RuleIsReadable dereferences the rule.
      if (rule && IsZMELine(text) && RuleIsReadable(rule))
        StoreRule(rule, text);
      else
        LogIgnored(FFramework, path, text);
    }
  }
  // A file that cannot be renamed is imported again at the next load, over the same keys.
  std::filesystem::rename(path, path + kMsgSrcImportedSuffix, error);
}

void TMessageSourceExceptions::LoadFromFramework() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TRef<IInterface> trace = Trace("LoadFromFramework");
  // Must precede the read of the section: the import writes only to the store, and its rules reach
  // the message through the values read below.
  ImportRuleFile();
  THL7Message& message = Fcombo->HL7Message();
  message.SetRewritable(true);
  TStringList values;
  {
    // Opened for reading and closed as soon as the lines are copied, so the store is not locked
    // during parsing.
    TSyncBracket bracket(FFramework->StorageSync(), false);
    FFramework->GlobalStorage()->ReadSectionValues(kMsgSrcExceptionsSection, values);
  }
  // Segment index and key of each value taken.
  std::vector<std::pair<std::int32_t, std::string>> added;
  for (std::int32_t line = 0; line < values.Count(); ++line) {
    const std::string value = TextAfterEquals(values[line]);
    if (!IsZMELine(value)) {
      LogIgnored(FFramework, TextBeforeEquals(values[line]), value);
      continue;
    }
    // Works on the raw message text; the decoder learns of the new segments only from the single
    // ReadData after the loop, so no rule may be fetched before that.
    const std::int32_t index = message.AddSegment(kZME);
    message.SetHL7SegmentString(index, value);
    added.emplace_back(index, TextBeforeEquals(values[line]));
  }
  THL7MsgTranslator& decoder = Fcombo->HL7Decoder();
  decoder.ReadData(THL7ChangeType::hl7AddSegment);
  // Checked where they are held, from the last: a rule whose fields do not read here is dropped.
  for (auto entry = added.rbegin(); entry != added.rend(); ++entry) {
    TRef<IZME> rule = HeldRule(entry->first);
    if (rule && RuleIsReadable(rule)) continue;
    // Logged before the deletion, while the index still leads to the bad segment's text.
    LogIgnored(FFramework, entry->second, message.GetHL7SegmentString(entry->first));
    decoder.DeleteSegment(entry->first);
  }
}

TRef<IZME> TMessageSourceExceptions::HeldRule(std::int32_t index) {
  THL7MsgTranslator& decoder = Fcombo->HL7Decoder();
  // The name is checked before the segment is fetched, which is how loops starting at index 0 get
  // null for the header and pass over it.
  if (!SameText(decoder.GetSegmentName(index), kZME)) return nullptr;
  return Supports<IZME>(decoder.GetSegment(index));
}

TRef<IZME> TMessageSourceExceptions::FindRule(const TRef<IHL7HD>& sourceHD) {
  HALYARD_ASSERT(sourceHD, kRuleSourceHDNil);
  const std::int32_t count = Fcombo->HL7Decoder().GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IZME> rule = HeldRule(index);
    // Returns the live segment and not a copy, so the result may be used only while FLock is held.
    // With several rules for one source the lowest index wins.
    if (rule && SameHDComponents(rule->GetSource_ID(), sourceHD)) return rule;
  }
  return nullptr;
}

TRef<IZME> TMessageSourceExceptions::Rule(const TRef<IHL7HD>& sourceHD) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TRef<IInterface> trace = Trace("Rule(%s)", sourceHD);
  TRef<IZME> rule = FindRule(sourceHD);
  if (!rule) return nullptr;
  // A copy in a message of its own: callers read it without the lock while other threads
  // change the rules' message.
  return Supports<IZME>(THL7ComboBase::SegmentHolder(kZME, rule));
}

bool TMessageSourceExceptions::RuleExists(const TRef<IHL7HD>& sourceHD) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TRef<IInterface> trace = Trace("RuleExists(%s)", sourceHD);
  return static_cast<bool>(FindRule(sourceHD));
}

std::int32_t TMessageSourceExceptions::RuleList(THL7Translator& translator) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  TRef<IInterface> trace = Trace("RuleList");
  std::int32_t listed = 0;
  const std::int32_t count = Fcombo->HL7Decoder().GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (TRef<IZME> rule = HeldRule(index)) {
      // Only rules are written, never the header, so the translator's message must bring its own.
      // The count rises with each write and matches what was appended.
      translator.WriteSegment(kZME, rule, false, THL7Version::hl7v2_3_1);
      ++listed;
    }
  }
  return listed;
}

void TMessageSourceExceptions::UpdateRule(const TRef<IZME>& rule) {
  // Read before the lock is taken, since they come from the caller's object and not from the
  // shared message.
  const std::string instanceID = rule->GetInstance_ID();
  const std::int32_t updateNo = UpdateNumber(rule);
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    TRef<IInterface> trace = Trace("UpdateRule");
    const std::int32_t count = Fcombo->HL7Decoder().GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      TRef<IZME> held = HeldRule(index);
      if (!held || !SameText(held->GetInstance_ID(), instanceID)) continue;
      // Guards against overwriting someone else's change: if the held rule has number 4 and the
      // caller's copy still says 3, the call raises and both the held rule and its stored entry
      // stay as they were.
      if (UpdateNumber(held) != updateNo)
        ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                          kMultiuserConflict);
      AssignZME(rule, held, false, THL7Version::hl7v_unknown);
      // The text is read again after the assignment, so the store receives the updated segment.
      StoreRule(held, Fcombo->HL7Message().GetHL7SegmentString(index));
      return;
    }
  }
  // Reached only when no held rule has the instance ID; by then the inner block has released
  // FLock.
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(), kRuleNotFound);
}

// ---------------------------------------------------------------------------------------------
// The process-wide rules

namespace {

// Guards the slot pointer alone and is held just for reading or swapping it, never while rules are
// loaded. As a local static it is made on first use, whatever the order in which other statics are
// set up.
std::mutex& SlotLock() {
  static std::mutex lock;
  return lock;
}

TRef<TMessageSourceExceptions>& Slot() {
  static TRef<TMessageSourceExceptions> slot;
  return slot;
}

// Lets one thread at a time make an instance. It is separate from SlotLock so that SlotFor is not
// held up by a load in progress.
TebCreationLock& CreationLock() {
  static TebCreationLock lock;
  return lock;
}

TRef<TMessageSourceExceptions> SlotFor(const std::string& frameworkID) {
  std::lock_guard<std::mutex> guard(SlotLock());
  TRef<TMessageSourceExceptions>& slot = Slot();
  // Returns a counted reference taken under the lock, so the instance outlives a swap of the slot
  // by another thread. One made for another framework counts as not found.
  return slot && slot->FrameworkID() == frameworkID ? slot : nullptr;
}

}  // namespace

TRef<IMessageSourceExceptions> MsgSrcExceptionsForFramework(const TRef<IFramework>& framework) {
  HALYARD_ASSERT(framework, kNoFrameworkForMsgSrc);
  const std::string id = framework->ID();
  if (TRef<TMessageSourceExceptions> found = SlotFor(id)) return found;
  TCreationLockGuard creation(CreationLock());
  // Asked again under the creation lock: another thread may have filled the slot while this one
  // waited, and a second instance would replace it.
  if (TRef<TMessageSourceExceptions> found = SlotFor(id)) return found;
  auto made = MakeRef<TMessageSourceExceptions>(framework);
  TRef<TMessageSourceExceptions> previous;
  {
    std::lock_guard<std::mutex> guard(SlotLock());
    // The old instance is moved to a local so that its last reference is not dropped inside
    // SlotLock; it goes just after the block. Callers still holding it keep it alive.
    previous = Slot();
    Slot() = made;
  }
  previous = nullptr;
  // A load that raises leaves the instance in the slot with what it loaded.
  made->LoadFromFramework();
  return made;
}

TRef<IMessageSourceExceptions> MsgSrcExceptions() {
  return MsgSrcExceptionsForFramework(Framework());
}

void ReleaseMsgSrcExceptions() {
  // Declared before the guard on purpose: locals are destroyed in reverse order, so the mutex is
  // released first and the rules are freed after it.
  TRef<TMessageSourceExceptions> previous;
  std::lock_guard<std::mutex> guard(SlotLock());
  previous = std::move(Slot());
  Slot() = nullptr;
}

void RegisterMsgSrcExceptions() {
  // Makes repeated calls harmless: a procedure already listed under this unit name ends the call,
  // so the release is not registered twice.
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kUnitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kShutdownPriority, kUnitName, nullptr,
                                                    ReleaseMsgSrcExceptions);
  } catch (const EFrameworkAlreadyRunning&) {
    // Too late for this run: the rules then live until ReleaseMsgSrcExceptions.
  }
}

}  // namespace halyard
