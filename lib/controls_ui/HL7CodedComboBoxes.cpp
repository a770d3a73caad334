/*
 * Fills two combo boxes, one with coded elements and one with providers, from local sources or
 * server answers, and stores the selection in the HL7 model. Each keeps a holder list beside its
 * Qt items, and an item's index is also the index of its holder entry, so the items are rebuilt
 * after the holder changes. A server source sends its query through FRequest and shows an empty
 * list meanwhile; the arrival method then replaces the holder, refreshes the items and writes the
 * parked value again. Segments behind server entries sit in parallel lists read by the same index,
 * so those sources turn sorting off.
 */
#include "controls_ui/HL7CodedComboBoxes.h"

#include <QKeyEvent>
#include <utility>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "core/ebSubNotify.h"
#include "controls_ui/XCNDialogs.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAIGGen.h"
#include "hl7/IAIPGen.h"
#include "hl7/IAISGen.h"
#include "hl7/IOM1Gen.h"
#include "hl7/metadata/ProductIdentity.h"
#include "hl7/model/HL7AIXLists.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"
#include "hl7client/datasets/SortIntf.h"
#include "hl7client/masterfiles/ebValueSet.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {
namespace {

TRef<IHL7CEList> NewCodedComboCEList() {
  return TRef<IHL7CEList>(MakeRef<TCEDecoder>().get());
}

TRef<IHL7XCNList> NewCodedComboXCNList() {
  return TRef<IHL7XCNList>(MakeRef<TXCNDecoder>().get());
}

// The answer as a message; empty when there is none.
std::unique_ptr<THL7ComboBase> CodedComboReply(const std::string& reply) {
  auto message = std::make_unique<THL7ComboBase>();
  if (!reply.empty()) message->LoadFromString(reply);
  return message;
}

// The segments of the answer named `name`, in order.
std::vector<TRef<IInterface>> CodedComboSegments(THL7ComboBase& message, const char* name) {
  std::vector<TRef<IInterface>> segments;
  THL7MsgTranslator& rows = message.HL7Decoder();
  for (std::int32_t index = 0; index < rows.GetCount(); ++index)
    if (rows.GetSegmentName(index) == name) segments.push_back(rows.GetSegment(index));
  return segments;
}

// Throws instead of returning null, so callers use the result unchecked. FillSource calls it
// inside the try block of SetHL7XCNSource.
TRef<IebLogin> CodedComboLogin() {
  TRef<IebLogin> login = Framework()->Security();
  if (!login) throw EQDException("No log-in service");
  return login;
}

}  // namespace

// ----------------------------------------------------------------------------
// THL7CEComboBox

THL7CEComboBox::THL7CEComboBox(QWidget* parent)
    : THL7ComboBox(parent, {THL7DataType::dtHL7CE}), FCEHolder(NewCodedComboCEList()) {
  // Qt emits activated only when the user picks an item, so the setCurrentIndex calls in this
  // class do not reach UserChanged.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { UserChanged(); });
}

THL7CEComboBox::~THL7CEComboBox() = default;

void THL7CEComboBox::AddCE(const TRef<IHL7CE>& ce) {
  // Asking the holder for the item at GetCount(), one past its last entry, is how entries are
  // appended here: with 3 entries, GetItem(3) gives the new one for AssignCE to fill.
  AssignCE(ce, FCEHolder->GetItem(FCEHolder->GetCount()), THL7Version::hl7v_unknown);
  UpdateItems();
}

void THL7CEComboBox::DeleteCE(int index) {
  FCEHolder->Delete(index);
  UpdateItems();
}

void THL7CEComboBox::SetCEItems(const TRef<IHL7CEList>& items) {
  // Read before the holder is replaced, because CE() copies the element out of the current holder.
  TRef<IHL7CE> selected = currentIndex() >= 0 ? CE() : nullptr;
  FCEHolder = NewCodedComboCEList();
  if (items) AssignCEList(items, FCEHolder);
  UpdateItems();
  if (selected) SetCE(selected);
}

TRef<IHL7CE> THL7CEComboBox::CE() {
  TRef<IHL7CE> result = MakeRef<TDefaultCE>();
  const int index = currentIndex();
  // While the user types in an editable combo, Qt keeps the current index, so the text is compared
  // too. Once edited, it no longer stands for the item and is returned as text alone.
  if (index >= 0 && index < FCEHolder->GetCount() && itemText(index) == currentText()) {
    AssignCE(FCEHolder->GetItem(index), result, THL7Version::hl7v_unknown);
    // For identifier A1, text Glucose and alternate text GLU, the caller gets A1 with text GLU and
    // an empty alternate text. Only the copy is altered; the holder entry keeps both names.
    if (FUseAlternateName && !result->GetAlternateText().empty()) {
      result->SetText(result->GetAlternateText());
      result->SetAlternateText("");
    }
  } else if (AllowTextValue()) {
    result->SetText(currentText().toStdString());
  }
  return result;
}

int THL7CEComboBox::IndexOfSameCE(const TRef<IHL7CE>& value) {
  for (int index = 0; index < FCEHolder->GetCount(); ++index)
    if (SameCE(value, FCEHolder->GetItem(index), FSameCEFullCheck)) return index;
  return -1;
}

void THL7CEComboBox::SetCE(const TRef<IHL7CE>& value) {
  if (!value || !IsCEAssigned(value)) {
    FPendingCE = nullptr;
    setCurrentIndex(-1);
    return;
  }
  if (Waiting()) {
    // The list on its way replaces the holder; the value is written again then.
    FPendingCE = MakeRef<TDefaultCE>();
    // A copy is parked, so later changes to the caller's object do not alter it. The code then
    // goes on, so that the value also shows while the answer is awaited.
    AssignCE(value, FPendingCE, THL7Version::hl7v_unknown);
  }
  int index = IndexOfSameCE(value);
  if (index < 0) {
    AssignCE(value, FCEHolder->GetItem(FCEHolder->GetCount()), THL7Version::hl7v_unknown);
    RefreshItems();
    // A text-only element is offered but not chosen for the user.
    if (value->GetIdentifier().empty()) return;
    // Searched for again because RefreshItems may have sorted the holder, so the new entry need
    // not be the last one.
    index = IndexOfSameCE(value);
  }
  setCurrentIndex(index);
}

void THL7CEComboBox::ApplyPendingCE() {
  // Moved to a local first, so the member is already empty when SetCE runs and the value is
  // written only once. The request has stopped waiting by then, so SetCE does not park it again.
  TRef<IHL7CE> pending = std::move(FPendingCE);
  FPendingCE = nullptr;
  if (pending) SetCE(pending);
}

// Releasing the request comes first: an answer still on its way for the former source would
// otherwise fill the list of the new one. A value parked for that answer goes with it.
void THL7CEComboBox::EmptyHolder() {
  FRequest.Release();
  FPendingCE = nullptr;
  if (FCEHolder->GetCount() > 0) FCEHolder = NewCodedComboCEList();
}

void THL7CEComboBox::SetCESource(THL7CEComboBoxSource value) {
  // The same source is run again when the holder is empty, for instance while its answer is still
  // awaited; EmptyHolder then drops the earlier request.
  if (value == FCESource && FCEHolder->GetCount() != 0) return;
  FCESource = value;
  switch (value) {
    case THL7CEComboBoxSource::cecbxNone:
      FRequest.Release();
      FCEHolder = NewCodedComboCEList();
      RefreshItems();
      return;
    case THL7CEComboBoxSource::cecbxQDCode:
      EmptyHolder();
      if (TRef<IHL7RegistrarCodeSets> codes = Supports<IHL7RegistrarCodeSets>(HL7Registrar()))
        codes->AddDefaultProcedureCodes(FCEHolder);
      RefreshItems();
      return;
    case THL7CEComboBoxSource::cecbxHL7Table:
      EmptyHolder();
      RefreshItems();
      return;
    case THL7CEComboBoxSource::cecbxAIS:
      // Sorting would reorder the holder but not FAISList, and SelectedAIS would then return the
      // segment of another item.
      SetSorted(false);
      EmptyHolder();
      // A fresh, empty list lets SelectedAIS return null while the answer is awaited, where a null
      // list would fail its assertion.
      FAISList = MakeRef<TAISList>();
      RefreshItems();
      AskValueSet(kProceduresValueSet);
      return;
    case THL7CEComboBoxSource::cecbxAIG:
      SetSorted(false);
      EmptyHolder();
      FAIGList = MakeRef<TAIGList>();
      RefreshItems();
      // FValueSet and FScheduleID are read at this moment, so both have to be set before the
      // source is.
      AskValueSet(FValueSet);
      return;
    case THL7CEComboBoxSource::cecbxOM1Battery:
    case THL7CEComboBoxSource::cecbxOM1All:
      SetSorted(false);
      EmptyHolder();
      RefreshItems();
      AskMasterFile(value == THL7CEComboBoxSource::cecbxOM1Battery);
      return;
  }
}

void THL7CEComboBox::AskValueSet(const std::string& valueSet) {
  // This type is what goes out unless the builder executes its query; CapturedMFQText then
  // overwrites it with the type the builder chose.
  THL7MessageType messageType = THL7MessageType::mtORU_R;
  const std::string request = CapturedMFQText(
      [&](TMFQCreate& query) { query.ValueSet(valueSet, FScheduleID); }, &messageType);
  FRequest.Send(request, messageType, [this](const std::string& reply) { ValueSetArrived(reply); });
}

void THL7CEComboBox::AskMasterFile(bool batteriesOnly) {
  THL7MessageType messageType = THL7MessageType::mtORU_W;
  const std::string request = CapturedMFQText(
      [batteriesOnly](TMFQCreate& query) {
        if (batteriesOnly)
          query.OMX_AllBatteries(kDefaultServerName);
        else
          query.OMX_AllOM1(kDefaultServerName);
      },
      &messageType);
  FRequest.Send(request, messageType,
                [this](const std::string& reply) { MasterFileArrived(reply); });
}

void THL7CEComboBox::ValueSetArrived(const std::string& reply) {
  std::unique_ptr<THL7ComboBase> message = CodedComboReply(reply);
  // Both appointment sources share this handler, and the source in force decides which segment
  // list is filled.
  const bool services = FCESource == THL7CEComboBoxSource::cecbxAIS;
  if (services) FAISList = MakeRef<TAISList>();
  else FAIGList = MakeRef<TAIGList>();
  FCEHolder = NewCodedComboCEList();
  // Each row adds one entry to the segment list and one to the holder, which keeps their indexes
  // equal: the third RDT row becomes segment 2, holder entry 2 and item 2.
  for (const TRef<IInterface>& row : CodedComboSegments(*message, "RDT")) {
    TRef<IebValueSet> entry = TebValueSet::CreateForRDT(Supports<IRDT>(row));
    const TRef<IHL7CE> code = entry->asCE();
    if (services) {
      TRef<IAIS> ais = FAISList->GetAIS(FAISList->Add(nullptr));
      AssignCE(code, ais->GetUniversal_Service_Identifier(), THL7Version::hl7v_unknown);
      ais->SetDuration(entry->GetValue1());
    } else {
      TRef<IAIG> aig = FAIGList->GetAIG(FAIGList->Add(nullptr));
      AssignCE(code, aig->GetResource_ID(), THL7Version::hl7v_unknown);
    }
    AssignCE(code, FCEHolder->GetItem(FCEHolder->GetCount()), THL7Version::hl7v_unknown);
  }
  // The message is kept after the new lists have replaced the old ones, so the former answer is
  // let go only when its entries are no longer in use here.
  FReply = std::move(message);
  RefreshItems();
  ApplyPendingCE();
}

void THL7CEComboBox::MasterFileArrived(const std::string& reply) {
  std::unique_ptr<THL7ComboBase> message = CodedComboReply(reply);
  FOMXList.clear();
  // Set even when the answer holds no records, so GetOM1 then reports an index out of bounds and
  // not that nothing was retrieved.
  FOMXLoaded = true;
  FCEHolder = NewCodedComboCEList();
  for (const TRef<IInterface>& segment : CodedComboSegments(*message, "OM1")) {
    TRef<IOM1> om1 = Supports<IOM1>(segment);
    // A skipped segment goes into neither FOMXList nor the holder, so the two still match by
    // index.
    if (!om1) continue;
    FOMXList.push_back(om1);
    TRef<IHL7CE> code = MakeRef<TDefaultCE>();
    AssignCE(om1->getOther_Test_Observation_IDs_for_the_Observation(0), code,
             THL7Version::hl7v_unknown);
    // The fallback text is set on a local copy, which leaves the code inside the OM1 segment as
    // the server sent it.
    if (code->GetText().empty()) code->SetText(om1->getPreferred_Long_Name_for_the_Observation());
    AssignCE(code, FCEHolder->GetItem(FCEHolder->GetCount()), THL7Version::hl7v_unknown);
  }
  FReply = std::move(message);
  RefreshItems();
  ApplyPendingCE();
}

void THL7CEComboBox::SetHL7Table(std::int32_t value) {
  FHL7Table = value;
  // Zero does not use up the single load: writing 0, then 7, then 9 starts a load for 7 only, and
  // 9 is just stored.
  if (value == 0 || FLoadedLookup) return;
  FLoadedLookup = true;
  // Empties the list and drops any request under way before the table is read or asked for.
  SetCESource(THL7CEComboBoxSource::cecbxHL7Table);
  // Only a table the look-up tables already hold is read here; any other would wait for the
  // server on the user-interface thread.
  if (GetHL7TableLookup()->TableAtHand(std::to_string(value))) {
    FillFromTable();
    return;
  }
  FRequest.LoadTable(value, [this](const std::string&) { TableArrived(); });
}

void THL7CEComboBox::TableArrived() {
  // A table answer is used only while the table is still the source, so it cannot overwrite a list
  // filled from elsewhere.
  if (FCESource != THL7CEComboBoxSource::cecbxHL7Table) return;
  FillFromTable();
  ApplyPendingCE();
}

void THL7CEComboBox::FillFromTable() {
  FCEHolder = NewCodedComboCEList();
  // The table's entries are copied into a new holder, so adding or deleting items here changes the
  // combo's own list and not the look-up table.
  AssignCEList(GetHL7TableLookup()->HL7Table(std::to_string(FHL7Table), false), FCEHolder);
  RefreshItems();
}

TRef<IAIS> THL7CEComboBox::SelectedAIS() {
  HALYARD_ASSERT(FAISList != nullptr, "Assertion failure");
  const int index = currentIndex();
  // SetCE can append an element that has no segment. With 4 segments, such an element is item 4,
  // and the result is null.
  if (index < 0 || index >= FAISList->Count()) return nullptr;
  return FAISList->GetAIS(index);
}

TRef<IAIG> THL7CEComboBox::SelectedAIG() {
  HALYARD_ASSERT(FAIGList != nullptr, "Assertion failure");
  const int index = currentIndex();
  if (index < 0 || index >= FAIGList->Count()) return nullptr;
  return FAIGList->GetAIG(index);
}

TRef<IOM1> THL7CEComboBox::GetOM1(int index) {
  // The assertion covers a call made before any master-file answer came; a wrong index afterwards
  // raises EListError.
  HALYARD_ASSERT(FOMXLoaded, kNoOM1ValuesRetrieved);
  if (index < 0 || index >= static_cast<int>(FOMXList.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FOMXList[static_cast<std::size_t>(index)];
}

bool THL7CEComboBox::IsValidData() {
  return IsCEAssigned(CE());
}

void THL7CEComboBox::RefreshItems() {
  // Sorts the holder itself and not the shown items, so item and entry indexes stay equal.
  if (Sorted() && FCEHolder->GetCount() > 1) SortHL7SortableList(FCEHolder, 0);
  // Saved now because clear() also wipes the edit text; it is put back below only when no item
  // ends up selected.
  const QString typed = AllowTextValue() ? currentText() : QString();
  clear();
  for (int index = 0; index < FCEHolder->GetCount(); ++index)
    addItem(QString::fromStdString(CEToDisplayText(FCEHolder->GetItem(index), false, false)));
  // Qt selects the first item added to an empty combo box, so the selection has to be reset to -1
  // unless the first item is the default. The former selection is not restored; callers that need
  // one set it afterwards.
  setCurrentIndex(FirstisDefault() && count() > 0 ? 0 : -1);
  if (AllowTextValue() && currentIndex() < 0) setEditText(typed);
}

void THL7CEComboBox::DoHL7Load() {
  LoadValue(FLoading, [this](const TRef<IInterface>& value) {
    TRef<IHL7CE> typed = Supports<IHL7CE>(value);
    // Returning false tells LoadValue that the field's value is no coded element and was not
    // taken.
    if (!typed) return false;
    SetCE(typed);
    if (AllowTextValue())
      setEditText(QString::fromStdString(CEToDisplayText(CE(), false, false)));
    return true;
  });
}

void THL7CEComboBox::DoHL7Save() {
  // Without the FLoading check, a value being read from the model could be written straight back
  // to it.
  if (!GetHL7Model() || FLoading) return;
  StoreValue(CE(), currentText().toStdString());
}

// ----------------------------------------------------------------------------
// THL7XCNComboBox

THL7XCNComboBox::THL7XCNComboBox(QWidget* parent)
    : THL7ComboBox(parent, {THL7DataType::dtHL7XCN}), FXCNHolder(NewCodedComboXCNList()) {
  // The combo is the menu's Qt parent and deletes it, so the destructor has nothing to do for it.
  FPopupMenu = new QMenu(this);
  FPopupMenu->addAction(QString::fromLatin1(kXCNClearCaption), this, [this] { ClearXCN(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives the position relative to the widget, while popup() expects screen
  // coordinates.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FPopupMenu->popup(mapToGlobal(at)); });
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { UserChanged(); });
}

THL7XCNComboBox::~THL7XCNComboBox() = default;

void THL7XCNComboBox::AddXCN(const TRef<IHL7XCN>& xcn) {
  AssignXCN(xcn, FXCNHolder->GetItem(FXCNHolder->GetCount()), THL7Version::hl7v2_3_1);
  UpdateItems();
}

void THL7XCNComboBox::DeleteXCN(int index) {
  FXCNHolder->Delete(index);
  UpdateItems();
}

void THL7XCNComboBox::SetXCNItems(const TRef<IHL7XCNList>& items) {
  FXCNHolder = NewCodedComboXCNList();
  CopyIntoHolder(items);
  UpdateItems();
}

// Appends without emptying, so each caller starts with an empty holder. A null list adds nothing.
void THL7XCNComboBox::CopyIntoHolder(const TRef<IHL7XCNList>& list) {
  if (!list) return;
  for (int index = 0; index < list->GetCount(); ++index)
    AssignXCN(list->GetItem(index), FXCNHolder->GetItem(FXCNHolder->GetCount()),
              THL7Version::hl7v2_3_1);
}

// Typed text plays no part here, unlike in THL7CEComboBox::CE(): without a selected entry the
// result is an empty provider.
TRef<IHL7XCN> THL7XCNComboBox::XCN() {
  TRef<IHL7XCN> result = MakeRef<TDefaultXCN>();
  const int index = currentIndex();
  if (index >= 0 && index < FXCNHolder->GetCount())
    AssignXCN(FXCNHolder->GetItem(index), result, THL7Version::hl7v2_3_1);
  return result;
}

void THL7XCNComboBox::SetXCN(const TRef<IHL7XCN>& value) {
  const bool none = !value || value->GetIDNumber().empty() ||
                    SameText(value->GetFamilyName(), "USER");
  if (none) {
    FPendingXCN = nullptr;
    setCurrentIndex(-1);
    if (isEditable()) setEditText(QString());
    // Marked as changed before saving, even for a value set by code. During a load DoHL7Save
    // returns at once, and DoHL7Load resets the mark at its end.
    FChanged = true;
    DoHL7Save();
    return;
  }
  if (Waiting()) {
    FPendingXCN = MakeRef<TDefaultXCN>();
    AssignXCN(value, FPendingXCN, THL7Version::hl7v2_3_1);
  }
  // The first pass looks for the ID number; when it is missing, the provider is appended and the
  // second pass finds it. With IDs 10 and 20 in the list, 15 is added on pass 0 and selected on
  // pass 1, wherever sorting has put it.
  for (int pass = 0; pass < 2; ++pass) {
    for (int index = 0; index < FXCNHolder->GetCount(); ++index) {
      if (SameText(FXCNHolder->GetItem(index)->GetIDNumber(), value->GetIDNumber())) {
        setCurrentIndex(index);
        FChanged = true;
        DoHL7Save();
        return;
      }
    }
    AssignXCN(value, FXCNHolder->GetItem(FXCNHolder->GetCount()), THL7Version::hl7v2_3_1);
    RefreshItems();
  }
}

void THL7XCNComboBox::SetHL7XCNSource(TXCNComboBoxOption value) {
  if (value == FHL7XCNSource) return;
  // Recorded before filling because PersonnelArrived checks it. Writing the same source again
  // therefore returns at once, even after a failed fill.
  FHL7XCNSource = value;
  try {
    FillSource(value);
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(2, kXCNSourceFailed,
                      Format(kXCNSourceFailedDetail, {e.ClassName(), e.Message()}));
      log->SendException(e, kXCNSourceLocation, false);
    }
    // The items show what the list holds so far, so that an item's index stays its entry's.
    RefreshItems();
  }
}

void THL7XCNComboBox::FillSource(TXCNComboBoxOption value) {
  // Done for every source, so that a late personnel answer cannot replace the new list and a
  // provider parked for it is not selected in that list.
  FRequest.Release();
  FPendingXCN = nullptr;
  switch (value) {
    case TXCNComboBoxOption::xcncbxNone:
      if (FXCNHolder->GetCount() > 0) FXCNHolder = NewCodedComboXCNList();
      RefreshItems();
      return;
    case TXCNComboBoxOption::xcncbxPractice: {
      FXCNHolder = NewCodedComboXCNList();
      TRef<IebLogin> login = CodedComboLogin();
      TRef<IHL7Security> rights = login->UserRights();
      // Decides between the practice's doctors and the login's valid users. Without rights it is
      // false, which gives the valid users.
      bool doctors;
      if (ConfiguredProductKind() == qdApp_TOLVANE)
        doctors = rights && rights->isNonMedicalUser();
      else
        doctors = rights && (rights->CanView_All_Results() ||
                             rights->CanView_All_Unrestricted_Results());
      // Stays null when the registrar offers no directory; CopyIntoHolder then adds nothing and
      // the combo is left empty.
      TRef<IHL7XCNList> chosen;
      if (doctors) {
        if (TRef<IHL7RegistrarDirectory> directory =
                Supports<IHL7RegistrarDirectory>(HL7Registrar()))
          chosen = directory->PracticeDoctorsAbbreviated();
      } else {
        chosen = login->AllValidusers();
      }
      CopyIntoHolder(chosen);
      RefreshItems();
      return;
    }
    case TXCNComboBoxOption::xcncbxAIP: {
      // FAIPList keeps the order of the answer, so the holder must not be sorted away from it.
      SetSorted(false);
      if (FXCNHolder->GetCount() > 0) FXCNHolder = NewCodedComboXCNList();
      FAIPList = MakeRef<TAIPList>();
      THL7MessageType messageType = THL7MessageType::mtORU_R;
      std::string request;
      {
        TMFQCreate query;
        request = query.BuildAIXQuery("AIP");
      }
      FRequest.Send(request, messageType,
                    [this](const std::string& reply) { PersonnelArrived(reply); });
      RefreshItems();
      return;
    }
    case TXCNComboBoxOption::xcncbxKey: {
      if (FXCNHolder->GetCount() > 0) FXCNHolder = NewCodedComboXCNList();
      TRef<IebLogin> login = CodedComboLogin();
      CopyIntoHolder(login->AllValidusers());
      // The items must exist before SetXCN runs, since it finds the user's index in the holder and
      // selects the item at that index. It also saves the user as the field's value, unless a load
      // is under way.
      RefreshItems();
      SetXCN(login->UserXCN());
      return;
    }
    case TXCNComboBoxOption::xcncbxPrescribers:
      FXCNHolder = NewCodedComboXCNList();
      CopyIntoHolder(CodedComboLogin()->AllValidusers());
      RefreshItems();
      return;
  }
}

void THL7XCNComboBox::PersonnelArrived(const std::string& reply) {
  if (FHL7XCNSource != TXCNComboBoxOption::xcncbxAIP) return;
  HALYARD_ASSERT(FAIPList != nullptr, "Assertion failure");
  std::unique_ptr<THL7ComboBase> message = CodedComboReply(reply);
  // The list is the answer's; a provider written meanwhile is written again below.
  FXCNHolder = NewCodedComboXCNList();
  FAIPList = MakeRef<TAIPList>();
  for (const TRef<IInterface>& segment : CodedComboSegments(*message, "AIP")) {
    // The segment itself goes into FAIPList while the holder gets a copy of its personnel ID, one
    // of each per segment, so SelectedAIP can use the item index.
    const std::int32_t index = FAIPList->Add(segment);
    AssignXCN(FAIPList->GetAIP(index)->GetPersonnel_Resource_ID(),
              FXCNHolder->GetItem(FXCNHolder->GetCount()), THL7Version::hl7v2_3_1);
  }
  FReply = std::move(message);
  RefreshItems();
  // Taken out of the member before SetXCN is called. A parked provider the server did not list is
  // appended after the personnel entries and saved.
  TRef<IHL7XCN> pending = std::move(FPendingXCN);
  FPendingXCN = nullptr;
  if (pending) SetXCN(pending);
}

void THL7XCNComboBox::AddNewXCN() {
  TXCNCreator creator = XCNCreator();
  // Without a registered dialog nothing happens, and when the dialog returns false the present
  // selection stays.
  if (!creator) return;
  TRef<IHL7XCN> created = MakeRef<TDefaultXCN>();
  if (creator(created, true)) SetXCN(created);
}

void THL7XCNComboBox::ClearXCN() {
  SetXCN(nullptr);
  // Changes made by code do not emit activated, so the user's choice of the menu item is reported
  // here.
  UserChanged();
}

TRef<IAIP> THL7XCNComboBox::SelectedAIP() {
  const int index = currentIndex();
  // A provider appended by SetXCN has no segment behind it: with 3 personnel entries, item 3 gives
  // null.
  if (!FAIPList || index < 0 || index >= FAIPList->Count()) return nullptr;
  return FAIPList->GetAIP(index);
}

bool THL7XCNComboBox::SetPreferredIDNumberIfAvailable(const std::string& idNumber) {
  for (int index = 0; index < FXCNHolder->GetCount(); ++index) {
    if (!SameText(FXCNHolder->GetItem(index)->GetIDNumber(), idNumber)) continue;
    TRef<IHL7XCN> copy = MakeRef<TDefaultXCN>();
    AssignXCN(FXCNHolder->GetItem(index), copy, THL7Version::hl7v2_3_1);
    SetXCN(copy);
    return true;
  }
  // When no entry matches, neither the selection nor the model is touched.
  return false;
}

bool THL7XCNComboBox::IsValidData() {
  return IsValidXCN(XCN());
}

void THL7XCNComboBox::RefreshItems() {
  if (Sorted()) SortHL7SortableList(FXCNHolder, 0);
  clear();
  for (int index = 0; index < FXCNHolder->GetCount(); ++index)
    addItem(QString::fromStdString(XCNToDisplayText(FXCNHolder->GetItem(index), false,
                                                    FShowProviderID, FShowOtherDesignation,
                                                    false, false)));
  // Here too the former selection is lost, so SetXCN and FillSource select a provider only after
  // the refresh.
  setCurrentIndex(FirstisDefault() && count() > 0 ? 0 : -1);
}

void THL7XCNComboBox::DoHL7Load() {
  // SetXCN saves whatever it selects; this flag makes DoHL7Save return, so loading does not write
  // to the model.
  FLoading = true;
  try {
    // Leaves the combo without a selection when the field holds no provider.
    setCurrentIndex(-1);
    const TRef<IInterface> value = FHL7FieldLink->GetModelValue();
    TRef<IHL7XCN> typed = Supports<IHL7XCN>(value);
    // A repeating field shows its first provider.
    if (!typed)
      if (TRef<IHL7XCNList> list = Supports<IHL7XCNList>(value))
        if (list->GetCount() > 0) typed = list->GetItem(0);
    if (typed) SetXCN(typed);
  } catch (...) {
    // Were the flag left set after an exception, later saves would be silently ignored.
    FLoading = false;
    throw;
  }
  FLoading = false;
  // SetXCN marks the combo as changed, but a value just read from the model is not an edit.
  FChanged = false;
}

void THL7XCNComboBox::DoHL7Save() {
  if (!GetHL7Model() || FLoading) return;
  StoreValue(XCN(), currentText().toStdString());
}

void THL7XCNComboBox::keyPressEvent(QKeyEvent* event) {
  // The base class handles the key first. Delete then clears the whole provider, also in an
  // editable combo, and accepting the event keeps Qt from passing it on to the parent widget.
  THL7ComboBox::keyPressEvent(event);
  if (event->key() != Qt::Key_Delete) return;
  SetXCN(nullptr);
  event->accept();
}

}  // namespace halyard
