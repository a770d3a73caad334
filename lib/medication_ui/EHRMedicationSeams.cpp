// The medication seams of the EHR edit form over the medication list frame.
#include "medication_ui/EHRMedicationSeams.h"

#include "core/StringList.h"
#include "hl7/model/MedicationsIntf.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication_ui/fraMedication.h"
#include "medication_ui/fraMedicationList.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

// Lets the edit form work with medications and their list through interfaces, without knowing the
// frame behind them. TEHRMedicationItem wraps one medication, and TEHRMedicationListFrame forwards
// calls to a TfrMedicationList, unwrapping items on the way in and wrapping them on the way out.
// The form addresses medications by row, a position that can change when panels are deleted or
// sorted. When the frame pointer is null, calls do nothing or return a neutral value.
// InstallEHRMedicationSeams registers the factory that joins the two and has to run before a list
// frame is requested from it.
TEHRMedicationItem::TEHRMedicationItem(TRef<IQDMedicationItem> item) : FItem(std::move(item)) {}

// Null stays null, so a wrapper made here has an item and the methods below use FItem unchecked.
// Each call makes a new wrapper; to tell whether two stand for the same medication, compare the
// unwrapped items.
TRef<IEHRMedicationItem> TEHRMedicationItem::Wrap(const TRef<IQDMedicationItem>& item) {
  if (!item) return nullptr;
  return MakeRef<TEHRMedicationItem>(item);
}

// Gives null for a null item and also for any other implementation of the interface, so callers
// pass null on to the frame in both cases.
TRef<IQDMedicationItem> TEHRMedicationItem::Unwrap(const TRef<IEHRMedicationItem>& item) {
  const auto* adapter = dynamic_cast<const TEHRMedicationItem*>(item.get());
  return adapter ? adapter->Item() : nullptr;
}

std::string TEHRMedicationItem::Text() { return FItem->GetAsString(); }
TDateTime TEHRMedicationItem::StartDate() { return FItem->GetStartDate(); }
bool TEHRMedicationItem::IsOutdatedMedication() { return FItem->GetIsOutdatedMedication(); }
bool TEHRMedicationItem::IsElectronic() {
  IQDPrescriptionData* data = FItem->GetPrescriptionData();
  // An item without prescription data counts as not electronic.
  return data && data->GetPrescriptionSelection() == TPrescriptionSelectionType::psltElectronic;
}
bool TEHRMedicationItem::HasPrescriptionData() { return FItem->GetPrescriptionData() != nullptr; }
std::string TEHRMedicationItem::PrescriptionKey() {
  IQDPrescriptionData* data = FItem->GetPrescriptionData();
  return data ? data->GetInternalID() : std::string();
}
std::string TEHRMedicationItem::DrugID() { return FItem->GetDrugID(); }
std::int32_t TEHRMedicationItem::DrugSourceID() { return FItem->GetDrugSourceID(); }
std::string TEHRMedicationItem::Name() { return FItem->GetName(); }
std::string TEHRMedicationItem::Instructions() { return FItem->GetInstructions(); }
std::string TEHRMedicationItem::Indication() { return FItem->GetIndication(); }
// Adds to the notes rather than replacing them: "A" followed by "B" becomes two lines, and the
// first note gets no leading line break. Without prescription data there is nowhere to keep the
// note, and it is dropped.
void TEHRMedicationItem::AppendPrescriptionNote(const std::string& note) {
  IQDPrescriptionData* data = FItem->GetPrescriptionData();
  if (!data) return;
  const std::string notes = data->GetNotes();
  data->SetNotes(notes.empty() ? note : notes + "\r\n" + note);
}

// ---- The list

TEHRMedicationListFrame::TEHRMedicationListFrame(TfrMedicationList* frame) : FFrame(frame) {}

// The guard for the row methods: with three panels, rows 0 to 2 pass and -1 or 3 fail. The frame
// is tested first because Count needs it.
bool TEHRMedicationListFrame::HasRow(int row) const {
  return FFrame && row >= 0 && row < FFrame->Count();
}

QWidget* TEHRMedicationListFrame::Widget() { return FFrame.data(); }

void TEHRMedicationListFrame::SetPastMedications(bool value) {
  if (FFrame) FFrame->SetContainsPastMedications(value);
}

// Replaces the whole set of handlers, so a callback left empty also removes the one set earlier.
void TEHRMedicationListFrame::SetCallbacks(const TEHRMedicationListCallbacks& callbacks) {
  if (!FFrame) return;
  TfrMedicationList& frame = *FFrame;
  // Cleared first and wrapped only if given: a lambda around an empty callback would itself count
  // as set, and the frame could no longer tell that there is no handler. The other wrapped
  // callbacks follow the same pattern.
  frame.WritePrescriptionCallBack = nullptr;
  if (callbacks.WritePrescription)
    frame.WritePrescriptionCallBack = [write = callbacks.WritePrescription](
                                          const TRef<IQDMedicationItem>& item,
                                          TPrescriptionStatusType status) {
      write(TEHRMedicationItem::Wrap(item), status);
    };
  frame.frmEHREditHideCallBack = callbacks.HideForm;
  frame.AllergyListCallBack = callbacks.AllergyList;
  frame.ExcludedDrugAndAllergyListCallBack = nullptr;
  // The form fills a list it is lent, while the frame expects one it owns; the lambda creates the
  // list, has it filled and hands it over.
  if (callbacks.ExcludedDrugsAndAllergies)
    frame.ExcludedDrugAndAllergyListCallBack = [fill = callbacks.ExcludedDrugsAndAllergies] {
      auto list = std::make_unique<TStringList>();
      fill(*list);
      return list;
    };
  frame.MIMSDrugInfoCallback = callbacks.DrugInformation;
  frame.OnMoveToPastMedication = nullptr;
  if (callbacks.MoveToPastMedication)
    // The frame may outlive this adapter: the handler holds the frame, not the adapter.
    frame.OnMoveToPastMedication = [list = FFrame, move = callbacks.MoveToPastMedication](
                                       TfrMedication* moved) {
      // The captured frame pointer is tested when the event arrives, not when the handler is set.
      if (!list) return;
      // The frame reports a panel's frame, but the form wants a row. It is looked up at the time
      // of the move, since earlier rows may have gone by then. If no panel matches, the form isn't
      // told.
      for (int row = 0; row < list->Count(); ++row)
        if (list->Panel(row)->Frame() == moved) return move(row);
    };
  // Comes last, when all handlers are in place.
  frame.UpdateActions();
}

void TEHRMedicationListFrame::SetPID(const TRef<IPID>& pid) {
  if (FFrame) FFrame->SetPID(pid);
}
void TEHRMedicationListFrame::AddItem() {
  if (FFrame) FFrame->AddItem();
}
void TEHRMedicationListFrame::AddPanel(const TRef<IEHRMedicationItem>& item,
                                       const std::string& barcode) {
  // A null or foreign item reaches the frame as null, together with the barcode.
  if (FFrame) FFrame->AddPanel(TEHRMedicationItem::Unwrap(item), barcode);
}
void TEHRMedicationListFrame::AddReferralPanel(const TRef<IMESSAGE_REF>& referral) {
  if (FFrame) FFrame->AddPanel(referral);
}
void TEHRMedicationListFrame::AddMedicationToPanel(const TRef<IEHRMedicationItem>& item) {
  if (FFrame) FFrame->AddMedicationToPanel(TEHRMedicationItem::Unwrap(item));
}
void TEHRMedicationListFrame::BeginUpdate() {
  if (FFrame) FFrame->BeginUpdate();
}
void TEHRMedicationListFrame::EndUpdate() {
  if (FFrame) FFrame->EndUpdate();
}
void TEHRMedicationListFrame::SetSortType(int sortType) {
  // Only 1 means sorting by date; every other value, such as 0 or 2, sorts by generic.
  if (FFrame) FFrame->SetSortType(sortType == 1 ? TSortType::stDate : TSortType::stGeneric);
}
void TEHRMedicationListFrame::DoSort() {
  if (FFrame) FFrame->DoSort();
}
int TEHRMedicationListFrame::Count() { return FFrame ? FFrame->Count() : 0; }

// Returns null for a row outside the list, and also when the row's frame holds no medication,
// because Wrap passes null through.
TRef<IEHRMedicationItem> TEHRMedicationListFrame::MedicationItem(int row) {
  if (!HasRow(row)) return nullptr;
  return TEHRMedicationItem::Wrap(FFrame->Panel(row)->Frame()->GetMedicationItem());
}
std::string TEHRMedicationListFrame::ERXBarcode(int row) {
  // An empty string can mean either no such row or a row without a barcode.
  return HasRow(row) ? FFrame->Panel(row)->Frame()->ERXBarcode() : std::string();
}
void TEHRMedicationListFrame::SetEndDate(int row, const std::string& hl7Date) {
  if (HasRow(row)) FFrame->Panel(row)->Frame()->SetEndDate(hl7Date);
}
void TEHRMedicationListFrame::DeletePanel(int row) {
  if (HasRow(row)) FFrame->DeletePanel(row);
}

namespace {
// Translates a frame into its current row by comparing pointers, or gives -1. Null is ruled out
// first, so a search that found nothing can't match a panel by accident.
int RowOfFrame(TfrMedicationList& list, const TfrMedication* frame) {
  if (!frame) return -1;
  for (int row = 0; row < list.Count(); ++row)
    if (list.Panel(row)->Frame() == frame) return row;
  return -1;
}
}  // namespace

// The frame answers with a medication frame, which RowOfFrame turns into a row. The result is -1
// when there is no list or no match, so it must be tested before use as a row.
int TEHRMedicationListFrame::ExistingFrameWithSameMedication(const TRef<IEHRMedicationItem>& item) {
  if (!FFrame) return -1;
  return RowOfFrame(*FFrame,
                    FFrame->ExistingFrameWithSameMedication(TEHRMedicationItem::Unwrap(item)));
}
int TEHRMedicationListFrame::ExistingFrameWithSimilarMedication(
    const TRef<IEHRMedicationItem>& item) {
  if (!FFrame) return -1;
  return RowOfFrame(*FFrame,
                    FFrame->ExistingFrameWithSimilarMedication(TEHRMedicationItem::Unwrap(item)));
}
TRef<IInterface> TEHRMedicationListFrame::DrugList() {
  // The explicit conversion gives both branches one type and shows the caller only the base
  // interface.
  return FFrame ? TRef<IInterface>(FFrame->DrugList()) : nullptr;
}
TRef<IInterface> TEHRMedicationListFrame::ValidDrugs() {
  return FFrame ? TRef<IInterface>(FFrame->ValidDrugs()) : nullptr;
}
void TEHRMedicationListFrame::GetExcludedDrugs(TStringList& list) {
  if (FFrame) FFrame->GetExcludedDrugs(list);
}
void TEHRMedicationListFrame::WriteToMedicationList(const TRef<IQDMedications>& medications) {
  if (FFrame) FFrame->WriteToMedicationList(medications);
}
void TEHRMedicationListFrame::WriteHeldMedications(const TRef<IQDMedications>& written,
                                                   const TRef<IQDMedications>& notWritten) {
  if (FFrame) FFrame->WriteHeldMedications(written, notWritten);
}
bool TEHRMedicationListFrame::IsValidated(std::vector<std::string>& errors) {
  // Without a frame there is nothing to validate, so the answer is true and `errors` is left as it
  // was.
  return FFrame ? FFrame->IsValidated(errors) : true;
}

std::vector<std::string> TEHRMedicationListFrame::UnchosenIndications() {
  return FFrame ? FFrame->UnchosenIndications() : std::vector<std::string>();
}
void TEHRMedicationListFrame::PopulateSeverityList() {
  if (FFrame) FFrame->PopulateSeverityList();
}
void TEHRMedicationListFrame::EnsureFocus() {
  if (FFrame) FFrame->EnsureFocus();
}
void TEHRMedicationListFrame::HideInteractionsPopUp() {
  if (FFrame) FFrame->HideInteractionsPopUp();
}
void TEHRMedicationListFrame::EnableInteractionsTimer() {
  if (FFrame) FFrame->EnableInteractionTimer();
}
void TEHRMedicationListFrame::UserChanged() {
  // A change of user reaches the frame as a fresh reading of the user's rights.
  if (FFrame) FFrame->ReadUserRights();
}

void InstallEHRMedicationSeams() {
  // Each request creates a new list frame under the given parent and a new adapter around it.
  SetEHRMedicationListFrameFactory([](QWidget* parent) -> TRef<IEHRMedicationListFrame> {
    return MakeRef<TEHRMedicationListFrame>(new TfrMedicationList(parent));
  });
}

}  // namespace halyard
