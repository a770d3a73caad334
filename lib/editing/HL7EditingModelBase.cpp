/*
 * Keeps the segments of one clinical document in two forms: one of each skeleton segment in
 * FCombo, found by name through FSegmentLocations, and the repeating OBX, PRD and NK1 in
 * containers of their own, found by index. A model given a real model by AcceptModel becomes a
 * proxy, and the segment and text calls that check FRealModel or RootModel then work on the real
 * model's data. Load and Save run the hooks, signal this model's listeners and then call the real
 * model. SignalReceived relays signals between the two signal servers, and running flags stop the
 * calls that come back round.
 */
#include "editing/HL7EditingModelBase.h"

#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "editing/MedicationsIntf.h"
#include "editing/ModelORXAdapter.h"
#include "editing/SegmentFinder.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/metadata/HL7EditingModelIntf.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentCopy.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/segments/HL7RXDMessageObjects.h"
#include "hl7client/orders/OrderNumbers.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "images/HL7ImageList.h"
#include "util/ebFormattedStringList.h"

namespace halyard {

namespace {

// The subscriber is registered under this one key and SignalReceived sorts the signals by name
// afterwards. Registering and unregistering have to use the same key.
constexpr const char* kAllKeys = "*";
constexpr const char* kProxyLoadTrace = "Proxy load";
constexpr const char* kSegmentTextLocation = "THL7EditingModelBase.SetSegmentText";
constexpr const char* kSegmentTextSetWhole =
    "%s text without its segment name and field separator, set whole";

// The three characters of a segment name: a capital letter, then capitals or digits.
bool IsSegmentName(std::string_view text) {
  // The length is tested first so that the three index reads stay inside the text. "OBX" and "PV1"
  // pass; "Obx", "1BX" and "PV" do not.
  if (text.size() != 3 || !IsAsciiUpper(text[0])) return false;
  return (IsAsciiUpper(text[1]) || IsAsciiDigit(text[1])) &&
         (IsAsciiUpper(text[2]) || IsAsciiDigit(text[2]));
}

// Gives CopyRXDFields the four-parameter shape WriteSkeleton expects of a copy function; the last
// two arguments have no use here.
void AssignRXDSegment(const TRef<IRXD>& source, const TRef<IRXD>& dest, bool, THL7Version) {
  CopyRXDFields(source, dest);
}

// Clears a running flag however the guarded call ends.
class TRunningFlag {
 public:
  // Holds a reference, so the flag must outlive the guard. Clearing it in the destructor means
  // that a hook or listener that throws does not leave Load or Save blocked for good.
  explicit TRunningFlag(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TRunningFlag() { FFlag = false; }
  TRunningFlag(const TRunningFlag&) = delete;
  TRunningFlag& operator=(const TRunningFlag&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

// The constructor adds the segments in exactly this order, so it is also their order in the
// model's own container. A name missing here makes SegmentIndex raise for that container.
const char* const THL7EditingModelBase::kSkeleton[16] = {
    kMSH, kZDL, kORC, kOBR, kPID, kPV1, kPV2, kSTF, kRXO, kRXD, kQRD, kOBX, kARQ, kSCH, kRF1, kZPP};

// ---------------------------------------------------------------------------------------------
// Life

THL7EditingModelBase::THL7EditingModelBase(TComponent* owner) : TSigServer(owner) {
  // The callback captures this model, which is why the destructor ends by removing the event from
  // the subscriber.
  FSubscriber = TSubscriber::CreateForEvent(
      [this](const std::string& key, ISignalServer& server) { SignalReceived(key, server); });
  // Without a framework configuration the model is still built; FEditingConfig is then simply not
  // assigned.
  if (TRef<IFrameworkConfig> config = FrameworkConfig()) FEditingConfig = config->EditingConfig();
  FHL7ImageList = MakeRef<THL7ImageList>();
  FOwnCombo = new THL7ComboBase(this);
  // FCombo is the container in use and starts as the model's own; EditCombo can point it at
  // another one.
  FCombo = FOwnCombo;
  FOBXCombo = new THL7ComboBase(this);
  FPRDCombo = new THL7ComboBase(this);
  FNK1Combo = new THL7ComboBase(this);
  for (THL7ComboBase* combo : {FCombo, FOBXCombo, FPRDCombo, FNK1Combo})
    combo->HL7Message().SetRewritable(true);
  FSegmentLocations = std::make_unique<TSegmentFinder>();
  for (const char* name : kSkeleton) {
    TRef<IInterface> segment = FCombo->AddSegment(name);
    // The skeleton's OBX starts as formatted text, the same type SetSimpleOBXString writes.
    if (std::string_view(name) == kOBX)
      if (TRef<IOBX> obx = Supports<IOBX>(segment)) obx->SetValue_Type("FT");
  }
  // The skeleton already holds a PV2 segment at this point, so its presence says nothing about
  // use; this flag records that separately.
  FHasPV2 = false;
  // Has to follow the loop: the finder records positions, and SegmentIndex can only answer for
  // segments that were there when it parsed.
  FSegmentLocations->ParseCombo(*FCombo);
  FOrderNumberManager = MakeRef<TOrderNumberList>();
}

THL7EditingModelBase::~THL7EditingModelBase() {
  FHL7ImageList = nullptr;
  // The subscriber may be registered on two servers, its own and the real model's, and has to
  // leave both.
  Getsignalserver()->UnRegisterforKey(kAllKeys, FSubscriber);
  if (FRealSignalServer) FRealSignalServer->UnRegisterforKey(kAllKeys, FSubscriber);
  if (FRealModel) FRealModel->RemoveFreeNotification(this);
  // A delivery already under way on another server must not reach a destroyed model.
  FSubscriber->RemoveEvent();
}

void THL7EditingModelBase::Notification(TComponent* component, TOperation operation) {
  TSigServer::Notification(component, operation);
  // When the real model is destroyed, the proxy lets go of it and becomes a model of its own.
  // AcceptModel also reloads, so the listeners no longer show the lost model's data.
  if (operation == TOperation::opRemove && component != nullptr && component == FRealModel)
    AcceptModel(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Skeleton segments

std::int32_t THL7EditingModelBase::SegmentIndex(const std::string& segmentName) {
  // A proxy's positions describe its own container, not the real model's, so callers must forward
  // to the real model before asking for an index.
  HALYARD_ASSERT(!isProxy(), kProxyMisuse);
  const std::int32_t index = FSegmentLocations->SegmentIndex(segmentName);
  // A negative index means the finder does not know the name. Raising here keeps such an index
  // from reaching the message or decoder.
  if (index < 0) RaiseSegmentNotPresent(segmentName);
  return index;
}

void THL7EditingModelBase::EditCombo(THL7ComboBase* combo) {
  HALYARD_ASSERT(!isProxy(), kProxyMisuse);
  HALYARD_ASSERT(combo != nullptr, kAssertionFailure);
  FCombo = combo;
  // Positions found in the previous container do not apply to the new one, so they are parsed
  // again before Load lets listeners read segments. Only the pointer is kept: the container must
  // stay alive while the model uses it.
  FSegmentLocations->ParseCombo(*FCombo);
  Load();
}

TRef<IInterface> THL7EditingModelBase::SkeletonSegment(const std::string& segmentName) {
  // Each proxy passes the request one step up, so a chain of proxies ends at the model that holds
  // the segments.
  if (FRealModel) return FRealModel->SkeletonSegment(segmentName);
  return FCombo->HL7Decoder().GetSegment(SegmentIndex(segmentName));
}

template <class I>
void THL7EditingModelBase::WriteSkeleton(const char* segmentName, const TRef<I>& value,
                                         void (*assign)(const TRef<I>&, const TRef<I>&, bool,
                                                        THL7Version)) {
  if (FRealModel) return FRealModel->WriteSkeleton(segmentName, value, assign);
  TRef<I> target = Skeleton<I>(segmentName);
  // The segment written onto itself keeps its fields: clearing first would lose them.
  if (value && target && HL7SameSegment(value.get(), target.get())) return;
  // Clearing first means that fields absent from the source do not survive from the old content.
  // The segment is then looked up again for the copy. A null value stops after the clearing, which
  // is how a setter empties a segment.
  ClearSegment(segmentName);
  if (value) assign(value, Skeleton<I>(segmentName), false, kSegmentCopyVersion);
}

// The setters below differ only in the segment name and copy function. The interface type is
// deduced from both the value and the function, so pairing a PV1 value with the PV2 copy function
// does not compile; a wrong name constant would.
void THL7EditingModelBase::SetMSH(const TRef<IMSH>& value) {
  WriteSkeleton(kMSH, value, AssignMSH);
}
void THL7EditingModelBase::SetZDL(const TRef<IZDL>& value) {
  WriteSkeleton(kZDL, value, AssignZDL);
}
void THL7EditingModelBase::SetORC(const TRef<IORC>& value) {
  WriteSkeleton(kORC, value, AssignORC);
}
void THL7EditingModelBase::SetOBR(const TRef<IOBR>& value) {
  WriteSkeleton(kOBR, value, AssignOBR);
}
void THL7EditingModelBase::SetPID(const TRef<IPID>& value) {
  WriteSkeleton(kPID, value, AssignPID);
}
void THL7EditingModelBase::SetPV1(const TRef<IPV1>& value) {
  WriteSkeleton(kPV1, value, AssignPV1);
}
void THL7EditingModelBase::SetSTF(const TRef<ISTF>& value) {
  WriteSkeleton(kSTF, value, AssignSTF);
}
void THL7EditingModelBase::SetRXO(const TRef<IRXO>& value) {
  WriteSkeleton(kRXO, value, AssignRXO);
}
void THL7EditingModelBase::SetRXD(const TRef<IRXD>& value) {
  WriteSkeleton(kRXD, value, AssignRXDSegment);
}
void THL7EditingModelBase::SetQRD(const TRef<IQRD>& value) {
  WriteSkeleton(kQRD, value, AssignQRD);
}
// Writes the single OBX of the skeleton, not an entry of the OBX list, which SetOBX handles.
void THL7EditingModelBase::SetOBX_Simple(const TRef<IOBX>& value) {
  WriteSkeleton(kOBX, value, AssignOBX);
}
void THL7EditingModelBase::SetARQ(const TRef<IARQ>& value) {
  WriteSkeleton(kARQ, value, AssignARQ);
}
void THL7EditingModelBase::SetSCH(const TRef<ISCH>& value) {
  WriteSkeleton(kSCH, value, AssignSCH);
}
void THL7EditingModelBase::SetRF1(const TRef<IRF1>& value) {
  WriteSkeleton(kRF1, value, AssignRF1);
}
void THL7EditingModelBase::SetZPP(const TRef<IZPP>& value) {
  WriteSkeleton(kZPP, value, AssignZPP);
}

TRef<IPV2> THL7EditingModelBase::PV2() {
  TRef<IPV2> pv2 = FRealModel ? FRealModel->PV2() : Skeleton<IPV2>(kPV2);
  // Merely asking for PV2 sets the flag, just as setting one does. Code that only wants to know
  // whether PV2 is in use should read the flag rather than call this.
  FHasPV2 = static_cast<bool>(pv2);
  return pv2;
}

void THL7EditingModelBase::SetPV2(const TRef<IPV2>& value) {
  // The flag is each model's own; through a proxy the real model's is set as well.
  FHasPV2 = static_cast<bool>(value);
  if (FRealModel) return FRealModel->SetPV2(value);
  // Writes by segment name and not through PV2(), which would turn the flag on again after a null
  // value has just switched it off.
  WriteSkeleton(kPV2, value, AssignPV2);
}

void THL7EditingModelBase::ClearSegment(const std::string& segmentName) {
  if (segmentName.size() == 3 && AsciiToUpper(segmentName[0]) == 'M' &&
      AsciiToUpper(segmentName[1]) == 'S' && AsciiToUpper(segmentName[2]) == 'H') {
    // A blank header as a new container makes it: separators and encoding characters only.
    THL7ComboBase scratch;
    TRef<IMSH> blank = Supports<IMSH>(scratch.AddSegment(kMSH));
    AssignMSH(blank, MSH(), false, kSegmentCopyVersion);
    return;
  }
  // The segment is emptied but keeps its place, so the positions held by FSegmentLocations stay
  // right.
  FCombo->HL7Message().SetHL7SegmentString(SegmentIndex(segmentName), {});
}

std::string THL7EditingModelBase::SegmentText(const std::string& segmentName) {
  if (FRealModel) return FRealModel->SegmentText(segmentName);
  return FCombo->HL7Message().GetHL7SegmentString(SegmentIndex(segmentName));
}

void THL7EditingModelBase::SetSegmentText(const std::string& segmentName,
                                          const std::string& value) {
  if (FRealModel) return FRealModel->SetSegmentText(segmentName, value);
  const std::int32_t index = SegmentIndex(segmentName);
  THL7Message& message = FCombo->HL7Message();
  // The separator is taken from the message itself, since HL7 lets the header define it. With "|",
  // the text "PID|1||123" is stored as "1||123", while "1||123" is stored unchanged and logged.
  const std::string separator = message.Field_Sep();
  // Only a leading segment name and field separator are dropped; a text of fields alone is set
  // whole rather than losing its first four characters.
  if (value.size() >= 4 && IsSegmentName(std::string_view(value).substr(0, 3)) &&
      value.compare(3, separator.size(), separator) == 0) {
    message.SetHL7SegmentString(index, value.substr(3 + separator.size()));
    return;
  }
  // An empty text is the ordinary way to empty a segment, so it is not logged. The log entry names
  // the segment but leaves out its text, which may hold patient data.
  if (!value.empty())
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, kSegmentTextLocation, kSegmentTextSetWhole, TArgs{segmentName});
  message.SetHL7SegmentString(index, value);
}

std::string THL7EditingModelBase::SimpleOBXString() {
  TRef<IOBX> obx = OBX_Simple();
  if (!obx) return {};
  // Only the first observation value is read, as the index counts from zero. A value that is not a
  // simple type gives an empty string.
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

void THL7EditingModelBase::SetSimpleOBXString(const std::string& value) {
  TFormatStringList lines;
  lines.LoadFromText(value);
  TRef<IOBX> obx = OBX_Simple();
  // The type is set before the value is fetched because in HL7 the value type field of an OBX
  // decides how its observation value is read.
  obx->SetValue_Type("FT");
  TRef<IHL7SimpleTypes> first = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  // By now the value type has already been changed to FT; the exception does not restore the
  // earlier one.
  if (!first) throw EInvalidCast("Interface not supported");
  first->SetSimpleTypeValue(lines.FreeText());
}

// ---------------------------------------------------------------------------------------------
// Lists

void THL7EditingModelBase::EnsureCount(THL7ComboBase& list, const char* segmentName,
                                       std::int32_t count) {
  while (list.HL7Decoder().GetCount() < count) list.AddSegment(segmentName);
}

TRef<IInterface> THL7EditingModelBase::ListItem(THL7ComboBase& list, const char* segmentName,
                                                std::int32_t index, bool grow) {
  // Growing fills the list up to and including the index: with two segments present, index 4 asks
  // for a count of 5 and adds three empty ones. Without growing, the index goes to the decoder as
  // it is.
  if (grow) EnsureCount(list, segmentName, index + 1);
  return list.HL7Decoder().GetSegment(index);
}

namespace {

// The real model at the end of a chain of proxies.
THL7EditingModelBase& RootModel(THL7EditingModelBase& model) {
  // Follows the real models upwards until one has none. A model that is no proxy is its own root.
  THL7EditingModelBase* root = &model;
  while (root->RealModelBase()) root = root->RealModelBase();
  return *root;
}

}  // namespace

TRef<IOBX> THL7EditingModelBase::OBX(std::int32_t index) {
  THL7EditingModelBase& root = RootModel(*this);
  // On a model that is no proxy, reading past the end lengthens the list, so loops should be
  // bounded by OBX_Count. Through a proxy, reading leaves the root's list as long as it was.
  return Supports<IOBX>(ListItem(*root.FOBXCombo, kOBX, index, !isProxy()));
}

void THL7EditingModelBase::SetOBX(std::int32_t index, const TRef<IOBX>& value) {
  if (FRealModel) return FRealModel->SetOBX(index, value);
  TRef<IOBX> target = Supports<IOBX>(ListItem(*FOBXCombo, kOBX, index, true));
  if (!value) {
    // A null value empties the entry but does not remove it. SetOBX(3, null) on an empty list
    // therefore leaves four empty segments; DeleteOBX is the call that shortens the list.
    FOBXCombo->HL7Message().SetHL7SegmentString(index, {});
    return;
  }
  AssignOBX(value, target, false, kSegmentCopyVersion);
}

TRef<IPRD> THL7EditingModelBase::PRD(std::int32_t index) {
  THL7EditingModelBase& root = RootModel(*this);
  return Supports<IPRD>(ListItem(*root.FPRDCombo, "PRD", index, !isProxy()));
}

void THL7EditingModelBase::SetPRD(std::int32_t index, const TRef<IPRD>& value) {
  // The target comes from PRD(), so a model that is no proxy grows its list as needed, while
  // through a proxy the entry must already exist in the root's list.
  AssignPRD(value, PRD(index), false, kSegmentCopyVersion);
}

TRef<INK1> THL7EditingModelBase::NK1(std::int32_t index) {
  THL7EditingModelBase& root = RootModel(*this);
  return Supports<INK1>(ListItem(*root.FNK1Combo, "NK1", index, !isProxy()));
}

void THL7EditingModelBase::SetNK1(std::int32_t index, const TRef<INK1>& value) {
  AssignNK1(value, NK1(index), false, kSegmentCopyVersion);
}

std::int32_t THL7EditingModelBase::OBX_Count() {
  return RootModel(*this).FOBXCombo->HL7Decoder().GetCount();
}

void THL7EditingModelBase::SetOBX_Count(std::int32_t value) {
  if (FRealModel) return FRealModel->SetOBX_Count(value);
  THL7MsgTranslator& translator = FOBXCombo->HL7Decoder();
  // Only shortens: a value at or above the current count changes nothing. Going from 5 to 2
  // deletes indexes 4, 3 and 2, from the end so that the remaining entries keep their indexes. The
  // second test ends the loop at an empty list when the value is negative.
  while (translator.GetCount() > value && translator.GetCount() > 0)
    DeleteOBX(translator.GetCount() - 1);
}

std::int32_t THL7EditingModelBase::PRD_Count() {
  return RootModel(*this).FPRDCombo->HL7Decoder().GetCount();
}

std::int32_t THL7EditingModelBase::NK1_Count() {
  return RootModel(*this).FNK1Combo->HL7Decoder().GetCount();
}

TRef<IOBX> THL7EditingModelBase::AddOBX() {
  return Supports<IOBX>(FOBXCombo->AddSegment(kOBX));
}

TRef<IPRD> THL7EditingModelBase::AddPRD() {
  return Supports<IPRD>(FPRDCombo->AddSegment("PRD"));
}

TRef<INK1> THL7EditingModelBase::AddNK1() {
  return Supports<INK1>(FNK1Combo->AddSegment("NK1"));
}

void THL7EditingModelBase::DeleteOBX(std::int32_t index) {
  if (FRealModel) return FRealModel->DeleteOBX(index);
  FOBXCombo->HL7Message().DeleteSegment(index);
  // The decoder must read the message again after the deletion; the count and the segments are
  // taken from it, and SetOBX_Count relies on the new count to end its loop.
  FOBXCombo->HL7Decoder().ReadData(THL7ChangeType::hl7DeleteSegment);
}

void THL7EditingModelBase::ClearOBXList() {
  if (FRealModel) return FRealModel->ClearOBXList();
  FOBXCombo->Clear();
}

// ---------------------------------------------------------------------------------------------
// Loading, saving and proxies

void THL7EditingModelBase::DoBeforeSave() {
  if (FBeforeSave) FBeforeSave(*this);
}
void THL7EditingModelBase::DoBeforeLoad() {
  if (FBeforeLoad) FBeforeLoad(*this);
}
void THL7EditingModelBase::DoAfterSave() {
  if (FAfterSave) FAfterSave(*this);
}
void THL7EditingModelBase::DoAfterLoad() {
  if (FAfterLoad) FAfterLoad(*this);
}

void THL7EditingModelBase::RunSignalled(bool& running, void (THL7EditingModelBase::*before)(),
                                        void (THL7EditingModelBase::*after)(), const char* key,
                                        void (THL7EditingModelBase::*onReal)()) {
  // Stops the round trip: a proxy's Load calls the real model's Load, whose signal reaches the
  // proxy and asks for Load once more. That nested call, or one made from a hook or listener,
  // returns here. Load and Save have separate flags, so one may run inside the other.
  if (running) return;
  TRunningFlag flag(running);
  (this->*before)();
  // This model's listeners are signalled before the real model is called, so on Save what they
  // write is in place before the real model saves. The after hook runs last, and not at all if an
  // earlier step throws.
  Getsignalserver()->TriggerEvent(key, FSubscriber);
  if (FRealModel) (FRealModel->*onReal)();
  (this->*after)();
}

void THL7EditingModelBase::Load() {
  RunSignalled(FLoading, &THL7EditingModelBase::DoBeforeLoad, &THL7EditingModelBase::DoAfterLoad,
               kLoadSignal, &THL7EditingModelBase::Load);
}

void THL7EditingModelBase::Save() {
  RunSignalled(FSaving, &THL7EditingModelBase::DoBeforeSave, &THL7EditingModelBase::DoAfterSave,
               kSaveSignal, &THL7EditingModelBase::Save);
}

void THL7EditingModelBase::DetachFromRealModel() {
  // May only be called while attached. The server and the model are both used below before their
  // references are dropped.
  HALYARD_ASSERT(FRealSignalServer, kAssertionFailure);
  FRealSignalServer->UnRegisterforKey(kAllKeys, FSubscriber);
  FRealModel->RemoveFreeNotification(this);
  // The registration on this model's own server is left alone here; AcceptModel removes it when no
  // new model follows.
  FRealSignalServer = nullptr;
  FRealModel = nullptr;
}

void THL7EditingModelBase::AcceptModel(THL7EditingModelBase* model) {
  // A model attached to a second real model leaves the first: its signals would otherwise
  // still reach this model's controls.
  if (FRealModel) DetachFromRealModel();
  if (model) {
    // A model attached to itself would make RootModel loop without end and the forwarding methods
    // call themselves.
    HALYARD_ASSERT(model != this, kAssertionFailure);
    // A proxy listens on two servers: its own, to pass its controls' signals up, and the real
    // model's, to pass signals down.
    Getsignalserver()->RegisterforKey(kAllKeys, FSubscriber);
    FRealSignalServer = model->Getsignalserver();
    FRealSignalServer->RegisterforKey(kAllKeys, FSubscriber);
    // Asks to be told when the real model is destroyed; Notification then detaches this proxy
    // before the pointer goes stale.
    model->FreeNotification(this);
    FRealModel = model;
  } else {
    Getsignalserver()->UnRegisterforKey(kAllKeys, FSubscriber);
  }
  // Runs after attaching and after detaching alike, so listeners reread their values from
  // whichever model now supplies them.
  Load();
}

void THL7EditingModelBase::SignalReceived(const std::string& key, ISignalServer& sender) {
  // Relaying needs a real model; a signal that arrives after detaching is dropped.
  if (!isProxy()) return;
  // The sender decides the direction: any server other than the real model's sends the signal up,
  // and the real model's server sends it down through the branches below.
  if (FRealSignalServer && &sender != FRealSignalServer.get()) {
    // This model's controls spoke: the real model's listeners hear it too.
    FRealSignalServer->TriggerEvent(key, FSubscriber);
    return;
  }
  if (key == kLoadSignal) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, kProxyLoadTrace, std::string());
    // Calling Load rather than passing the key on also runs this proxy's own hooks. If the real
    // model's Load sent the signal, its flag is still set, so the call back to it returns at once.
    Load();
  } else if (key == kSaveSignal) {
    Save();
  } else {
    // Other keys, such as "VALIDATE", have no method here and go to this model's listeners
    // unchanged.
    Getsignalserver()->TriggerEvent(key, FSubscriber);
  }
}

// ---------------------------------------------------------------------------------------------
// Clearing

void THL7EditingModelBase::ClearAll() {
  if (FRealModel) return FRealModel->ClearAll();
  THL7MsgTranslator& translator = FCombo->HL7Decoder();
  // Goes through what the container holds now rather than the skeleton's names, so repeated or
  // additional segments in a container set by EditCombo are emptied too. Nothing is removed, so
  // the positions stay valid.
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    // The header cannot be set to an empty text like the others: it carries the separators and
    // encoding characters the message is read with. ClearSegment leaves it blank but for those.
    if (translator.GetSegmentName(index) == kMSH)
      ClearSegment(kMSH);
    else
      FCombo->HL7Message().SetHL7SegmentString(index, {});
  }
  FHasPV2 = false;
  // The lists, unlike the skeleton, lose their segments altogether instead of keeping empty ones.
  FOBXCombo->Clear();
  FPRDCombo->Clear();
  FNK1Combo->Clear();
  if (FHL7ImageList) FHL7ImageList->Clear();
  // Dropping the specification is enough, as CumulativeCodesForPIT makes a new one at the next
  // request.
  FCumulativeCodesForPIT = nullptr;
  if (FOrderNumberManager) FOrderNumberManager->Clear();
}

// ---------------------------------------------------------------------------------------------
// Content

std::string THL7EditingModelBase::RTF() {
  return RTFText();
}

const std::string& THL7EditingModelBase::RTFText() const {
  // Returns a reference into the model at the end of the chain, so nothing is copied; a caller
  // that needs the text beyond the next SetRTF must copy it.
  return FRealModel ? FRealModel->RTFText() : FRTF;
}

void THL7EditingModelBase::SetRTF(const std::string& value) {
  if (FRealModel) return FRealModel->SetRTF(value);
  FRTF = value;
}

std::string THL7EditingModelBase::HTML() {
  return FRealModel ? FRealModel->HTML() : FHTML;
}

void THL7EditingModelBase::SetHTML(const std::string& value) {
  if (FRealModel) return FRealModel->SetHTML(value);
  FHTML = value;
}

TRef<IQDMedications> THL7EditingModelBase::Medication() {
  return FMedication;
}

void THL7EditingModelBase::SetMedication(const TRef<IQDMedications>& value) {
  FMedication = value;
}

TRef<ICumulativeSpecification> THL7EditingModelBase::CumulativeCodesForPIT() {
  // Made on first use, so callers need not test for null, even after ClearAll or after a null was
  // set.
  if (!FCumulativeCodesForPIT) FCumulativeCodesForPIT = MakeRef<TCumulativeSpecification>();
  return FCumulativeCodesForPIT;
}

void THL7EditingModelBase::SetCumulativeCodesForPIT(const TRef<ICumulativeSpecification>& value) {
  FCumulativeCodesForPIT = value;
}

TRef<IOrderNumberList> THL7EditingModelBase::OrderNumberManager() {
  return FRealModel ? FRealModel->OrderNumberManager() : FOrderNumberManager;
}

void THL7EditingModelBase::SetOrderNumberManager(const TRef<IOrderNumberList>& value) {
  FOrderNumberManager = value;
}

TRef<IOBROrders> THL7EditingModelBase::Order_Interface() {
  TRef<IOBR> obr = OBR();
  // The orders hang on the OBR segment, so without one the answer is null and callers have to
  // allow for that.
  return obr ? obr->GetOBR_Orders() : nullptr;
}

TRef<IMESSAGE_ORX> THL7EditingModelBase::asORX() {
  return TModelORXAdapter::CreateForModel(this);
}

}  // namespace halyard
