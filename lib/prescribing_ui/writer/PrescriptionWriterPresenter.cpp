// The writer's construction, its opening, its five modes and the loading of an existing script.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/calls/RxPackIntf.h"
#include "html/generators/UPatientBanner.h"
#include "medication/UMIMSMedicineInformationThreaded.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

// The list is built on the first call and shared by later ones, so callers get a reference that
// stays valid until the program ends. BaseConstruction offers these entries in edtFrequency in the
// order given here.
const std::vector<std::string>& WriterFrequencies() {
  static const std::vector<std::string> kList = {
      "AC",  "AM",  "BDS", "BID", "BD",  "BT",  "CC",  "EMP", "EOD",  "HS",  "MANE", "OD",
      "OM",  "ON",  "OPD", "PC",  "PM",  "PRN", "QAD", "QAM", "QDS",  "QH",  "QHS",  "QID",
      "QOD", "QQH", "Q1H", "Q2H", "Q4H", "Q6H", "QPM", "QWK", "STAT", "TID", "TDS",  "TIW"};
  return kList;
}

// Entries for edtTreatmentType, a control that BaseConstruction leaves disabled at first.
const std::vector<std::string>& WriterTreatmentTypes() {
  static const std::vector<std::string> kList = {"for dental treatment only",
                                                 "for midwifery use only",
                                                 "for optometry use only",
                                                 "for podiatric treatment only",
                                                 "for treatment of foot conditions only",
                                                 "for ocular treatment only"};
  return kList;
}

// The order is part of the contract. LoadOriginalScriptData picks an entry by position, 0 for
// "DosingPoint", 1 for "StagedSupply" and 2 for "RepeatOnFile", so moving an entry here means
// changing the indexes there.
const std::vector<std::string>& WriterSendToPharmacy() {
  static const std::vector<std::string> kList = {"Dosing Point", "Staged Supply", "Repeat On File"};
  return kList;
}

// Default for a view that offers no custom pack look-up: null stands for nothing chosen.
TRef<TRxPack> IPrescriptionWriterView::LookupCustomPack() {
  return nullptr;
}

// Null when there is no framework or no login. SelectPrescriptionPrescriber takes a null list as
// an empty one, which leaves the combo without entries and without a selection.
TRef<IHL7XCNList> DefaultWriterValidUsers() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->AllValidusers() : nullptr;
}

namespace {

// Sets the flag for the lifetime of the guard and clears it afterwards (a plain flag, not a
// counter: an inner guard leaves it cleared for the rest of an outer one).
class TWriterLoadingGuard {
 public:
  explicit TWriterLoadingGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TWriterLoadingGuard() { FFlag = false; }
  // A copy would clear the flag when it was destroyed, while the first guard was still meant to
  // hold it, so copying is ruled out.
  TWriterLoadingGuard(const TWriterLoadingGuard&) = delete;
  TWriterLoadingGuard& operator=(const TWriterLoadingGuard&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

// ---- Construction

TPrescriptionWriterPresenter::TPrescriptionWriterPresenter(IPrescriptionWriterView& view)
    : FView(view) {
  // This form leaves the prescription and its medication unset. FormShow dereferences both, so
  // they must be supplied through the setters before the form opens.
  BaseConstruction();
}

// Opens the writer on an existing prescription object. It needs a valid prescriber and at least
// one medication item; the two lists may be null.
TPrescriptionWriterPresenter::TPrescriptionWriterPresenter(
    IPrescriptionWriterView& view, const TRef<IRxPackList>& ACurrentMedications,
    const TRef<IQDAllergies>& Allergies, const TRef<IQDPrescriptionData>& prescriptionItem)
    : FView(view) {
  // Must come first: it sets the defaults, among them a hidden pnlInteractions, which the
  // visibility lines further down then override.
  BaseConstruction();
  HALYARD_ASSERT(prescriptionItem, kWriterNoPrescription);
  const TRef<IPrescriber> prescriber = prescriptionItem->GetPrescriber();
  HALYARD_ASSERT(prescriber && prescriber->IsValid(), kWriterNoPrescriber);
  FPrescriptionData = prescriptionItem;
  const TRef<IQDMedicationItemList> list = FPrescriptionData->GetMedicationList();
  // The writer works on the first item of the list. A missing or empty list gives null, which the
  // next assertion refuses.
  FPrescriptionMedication = list && list->GetCount() > 0 ? list->GetMedication(0) : nullptr;
  HALYARD_ASSERT(FPrescriptionMedication, kWriterNoMedication);
  // The item receives a bare pointer, not a counted reference, so it does not keep the
  // prescription alive through it. The destructor sets it back to null before letting the
  // prescription go.
  FPrescriptionMedication->SetPrescriptionData(FPrescriptionData.get());
  HookItemEvents();
  FCurrentMedications = ACurrentMedications;
  FAllergyList = Allergies;
  // Exactly one of the two areas is visible. With neither list there is nothing to check against
  // and UpdateInteractions returns at once, so pnlInteractions takes the place of the display. One
  // list, even an empty one, is enough to show the display.
  const bool noLists = !FCurrentMedications && !FAllergyList;
  FControls.pnlInteractions.SetVisible(noLists);
  FControls.InteractionsDisplay.SetVisible(!noLists);
  FillPatientBanner();
}

// The order matters. The background thread is stopped before the members are released, and the
// item, which others may still hold, loses its handlers and its bare pointer to the prescription
// before the prescription reference is dropped. Handlers left behind would call into a destroyed
// presenter.
TPrescriptionWriterPresenter::~TPrescriptionWriterPresenter() {
  FormDestroy();
  FPack = nullptr;
  FCurrentMedications = nullptr;
  FAllergyList = nullptr;
  FSelectedPrescribable = nullptr;
  FSeverityList = nullptr;
  if (FPrescriptionMedication) {
    UnhookItemEvents();
    FPrescriptionMedication->SetPrescriptionData(nullptr);
  }
  FPrescriptionMedication = nullptr;
  FPrescriptionData = nullptr;
}

// Common to both constructors and run before any prescription is attached, so nothing in here may
// rely on FPrescriptionData or FPrescriptionMedication.
void TPrescriptionWriterPresenter::BaseConstruction() {
  TWriterControls& c = FControls;
  // A replaceable function rather than a fixed call: SelectPrescriptionPrescriber asks it for the
  // users each time it fills the combo, and copes with it being empty.
  ValidUsers = DefaultWriterValidUsers;
  c.Form.SetCaption(kWriterCaption);
  c.lblPrescribingInfo.SetVisible(false);
  c.pnlInteractions.SetVisible(false);
  c.edtFrequency.SetItems(WriterFrequencies());
  c.edtTreatmentType.SetItems(WriterTreatmentTypes());
  c.edtSendToPharmacy.SetItems(WriterSendToPharmacy());
  c.memoAnnotation.SetEnabled(false);
  c.edtTreatmentType.SetEnabled(false);
  c.edtPharmacyName.SetEnabled(false);
  c.edtPharmacyName.SetHint("Name of the pharmacy the prescription is to be dispensed from (NSW)");
  c.rbbSnomedSearch.SetHint("Snomed Search");
  c.rbbHospital.SetHint("Hospital Search");
  c.edtHospital.SetText(kWriterHospitalPrompt);
  // The script types form group 1 and the electronic and paper buttons group 2, which keeps the
  // two choices independent. Each script type button carries its TPrescriptionType value as its
  // tag.
  for (TWriterControl* rb : {&c.rbPBS, &c.rbPrivate, &c.rbRPBS}) rb->SetGroupIndex(1);
  c.rbPBS.SetTag(static_cast<int>(TPrescriptionType::ptPBS));
  c.rbPrivate.SetTag(static_cast<int>(TPrescriptionType::ptPrivate));
  c.rbRPBS.SetTag(static_cast<int>(TPrescriptionType::ptRPBS));
  c.rbPBS.SetChecked(true);
  c.sbElectronic.SetGroupIndex(2);
  c.sbPaper.SetGroupIndex(2);
  for (TWriterControl* cb : {&c.cbEmergencySupply, &c.cbUnusualDosage, &c.cbExcludeASL,
                             &c.cbSendToPharmacy, &c.edtSendToPharmacy}) {
    cb->SetEnabled(false);
  }
  c.pnlAuthority.SetVisible(false);
  c.pnlReceivedAuthority.SetVisible(false);
  c.pnlARN.SetVisible(false);
  c.pnlEPrescribing.SetVisible(false);
  c.lblEPrescribing2.SetCaption(kWriterEPrescribingWarning);
  // The pages must stay in the order of TWriterPage, because a page is selected by casting its
  // enumerator to an index, as the next statement does.
  c.pcAuthority.SetItems({"tabAuthority", "tabStreamlinedAuthority", "tabRestrictedAuthority",
                          "tabHandwrittenAuthority", "tabSection100Authority"});
  c.pcAuthority.SetItemIndex(static_cast<int>(TWriterPage::tabAuthority));
  c.pcAuthorityInner.SetItems({"PBS Indications", "Patient's Clinical Justification"});
  c.pcAuthorityInner.SetItemIndex(0);
  c.actProductInformation.SetCaption("Product Information");
  c.actProductInformation.SetEnabled(false);
  c.actCMI.SetCaption("Consumer Medicines Information");
  c.actCancel.SetCaption("Cancel");
  c.actSaveAndPrint.SetCaption("&Save and Print");
  c.actPrintPreview.SetCaption("&Print Preview");
  c.actPrescriberEdit.SetHint("Edit Prescriber Details");
  c.actPrescriberEdit.SetEnabled(false);
  c.actAddItem.SetCaption("Add More Item");
  c.actPrescriptionSelectionElectronic.SetCaption("Electronic");
  c.actPrescriptionSelectionPaper.SetCaption("Paper");
  c.btnPrintPreview.SetCaption("&Print Preview");
  c.btnSaveAndPrint.SetCaption("&Save and Print");
  c.btnCancel.SetCaption("Cancel");
  // Bound after the defaults are in place, so that setting them, such as checking rbPBS, runs no
  // handler while the presenter is half built.
  BindControls();

  FIsCustomDrug = false;
  FAcknowledgeReceived = false;
  LoadMIMSBanner();
  FisLoading = false;
  FIsSchedule8Medicine = false;
  // Electronic prescribing starts switched off. It is turned on later by a favourable server
  // answer or by loading a script that is already electronic.
  SetEPrescribingEnabled(false);
  FPack = nullptr;
}

// Every control's events go to the handler that bears its name.
void TPrescriptionWriterPresenter::BindControls() {
  // The handlers capture this, which is sound because the controls belong to the presenter and go
  // with it.
  TWriterControls& c = FControls;
  c.dtStartDate.OnChange = [this] { dtStartDateChange(); };
  c.dtEndDate.OnChange = [this] { dtEndDateChange(); };
  c.edtQuantity.OnChange = [this] { edtQuantityChange(); };
  c.edtRepeats.OnChange = [this] { edtRepeatsChange(); };
  c.edtRepeatsInterval.OnChange = [this] { edtRepeatsIntervalChange(); };
  c.edtAuthorityNumber.OnChange = [this] { edtAuthorityNumberChange(); };
  c.edtARN.OnChange = [this] { edtARNChange(); };
  c.edtIndicationCustom.OnKeyUp = [this] { edtIndicationCustomKeyUp(); };
  c.memoInstructions.OnChange = [this] { memoInstructionsChange(); };
  c.memoInstructions.OnKeyUp = [this] { memoInstructionsKeyUp(); };
  c.mmoClinicalJustification.OnChange = [this] { mmoClinicalJustificationChange(); };
  c.memoAnnotation.OnChange = [this] { memoAnnotationChange(); };
  c.edtPharmacyName.OnChange = [this] { edtPharmacyNameChange(); };
  c.cbBrandSubstitutionNotPermitted.OnClick = [this] { cbBrandSubstitutionNotPermittedClick(); };
  c.cbRegulation24.OnClick = [this] { cbRegulation24Click(); };
  c.cbCTG.OnClick = [this] { cbCTGClick(); };
  c.chkReceivedAuthorityPreviously.OnClick = [this] { chkReceivedAuthorityPreviouslyClick(); };
  c.cbUnusualDosage.OnClick = [this] { cbUnusualDosageClick(); };
  c.cbEmergencySupply.OnClick = [this] { cbEmergencySupplyClick(); };
  c.cbExcludeASL.OnClick = [this] { cbExcludeASLClick(); };
  c.edtRoute.OnChange = [this] { edtRouteChange(); };
  c.edtDose.OnChange = [this] { edtDoseChange(); };
  c.edtFrequency.OnChange = [this] { edtFrequencyChange(); };
  c.cbOnGoing.OnClick = [this] { cbOnGoingClick(); };
  c.edtTreatmentType.OnChange = [this] { edtTreatmentTypeChange(); };
  c.cbSendToPharmacy.OnClick = [this] { cbSendToPharmacyClick(); };
  c.edtSendToPharmacy.OnChange = [this] { edtSendToPharmacyChange(); };
  c.cbPrintBrandName.OnClick = [this] { cbPrintBrandNameClick(); };
  // Both actions run the same handler, which is not told which of them was clicked.
  // DisableNewEPrescribing therefore checks sbPaper before it calls that handler itself.
  c.actPrescriptionSelectionElectronic.OnClick = [this] { actPrescriptionSelectionExecute(); };
  c.actPrescriptionSelectionPaper.OnClick = [this] { actPrescriptionSelectionExecute(); };
  // The clicked button is passed along so that one handler can serve all three script types.
  c.rbPBS.OnClick = [this] { rbScriptTypeClick(FControls.rbPBS); };
  c.rbPrivate.OnClick = [this] { rbScriptTypeClick(FControls.rbPrivate); };
  c.rbRPBS.OnClick = [this] { rbScriptTypeClick(FControls.rbRPBS); };
  c.grdStreamlinedAuthority.OnChange = [this] { grdStreamlinedAuthoritySelectionChanged(); };
  // SelectPrescriptionPrescriber takes this handler off while it fills the combo and then puts it
  // back, so a handler assigned here survives a refill.
  c.cbPrescribers.OnChange = [this] { cbPrescribersChange(); };
  c.actPrescriberEdit.OnClick = [this] { actPrescriberEditExecute(); };
  c.rbbHospital.OnClick = [this] { rbbHospitalClick(); };
  c.edtHospital.OnKeyDown = [this](int key) { edtHospitalKeyDown(key); };
  c.actProductInformation.OnClick = [this] { actProductInformationExecute(); };
  c.actCMI.OnClick = [this] { actCMIExecute(); };
  c.RzURLLabel1.OnClick = [this] { RzURLLabel1Click(); };
  c.cbSeverity.OnChange = [this] { cbSeverityChange(); };
  c.rbbSnomedSearch.OnClick = [this] { rbbSnomedSearchClick(); };
  c.actPrintPreview.OnClick = [this] { actPrintPreviewExecute(); };
  c.actSaveAndPrint.OnClick = [this] { actSaveAndPrintExecute(); };
  c.actCancel.OnClick = [this] { actCancelExecute(); };
  c.actAddItem.OnClick = [this] { actAddItemExecute(); };
  c.actEPrescribingTokenCommunication.OnClick = [this] {
    actEPrescribingTokenCommunicationExecute();
  };
  // The buttons forward to their actions instead of calling the handlers, so a button and its
  // action share one path.
  c.btnPrintPreview.OnClick = [this] { FControls.actPrintPreview.Click(); };
  c.btnSaveAndPrint.OnClick = [this] { FControls.actSaveAndPrint.Click(); };
  // The Cancel button closes with Cancel whatever its action does.
  c.btnCancel.OnClick = [this] {
    FControls.actCancel.Click();
    SetModalResult(TWriterModalResult::mrCancel);
  };
  c.btnPrescriberEdit.OnClick = [this] { FControls.actPrescriberEdit.Click(); };
  c.btnERXToken.OnClick = [this] { FControls.actEPrescribingTokenCommunication.Click(); };
}

// Fills the caption and banner from the first name and first address of the patient. Without a PID
// everything stays as BaseConstruction left it; a patient without a name gets an empty one.
void TPrescriptionWriterPresenter::FillPatientBanner() {
  const TRef<IPID> pid = FPrescriptionData->GetPID();
  if (!pid) return;
  TWriterControls& c = FControls;
  const std::string name =
      pid->GetPatient_Name_Count() > 0 ? XPNToDisplayText(pid->GetPatient_Name(0)) : std::string();
  // As the documents' banners show it, so that the writer and the letter previewed agree.
  const std::string dob = BirthDateWithAge(pid->GetDate_Of_Birth(), Now());
  c.Form.SetCaption(Format(kWriterPatientCaption, {name, dob}));
  c.lblPatientName.SetCaption(name);
  c.lblPatientDOBData.SetCaption(dob);
  if (pid->GetPatient_Address_Count() > 0) {
    c.lblPatientAddressData.SetCaption(XADToDisplayText(pid->GetPatient_Address(0), false));
  }
  const std::string medicare = FPrescriptionData->GetPatientMedicareNumber();
  // The Medicare panel is hidden when there is no number, so no empty field is shown.
  c.pnlPatientMedicare.SetVisible(!medicare.empty());
  c.lblPatientMedicareData.SetCaption(medicare);
}

// Each handler captures this, so every event hooked here must also be cleared in UnhookItemEvents.
// An event added to one of the two belongs in the other as well.
void TPrescriptionWriterPresenter::HookItemEvents() {
  if (!FPrescriptionMedication) return;
  IQDMedicationItem& item = *FPrescriptionMedication;
  item.SetOnAuthorityTypeChanged([this](IQDMedicationItem* s) { AuthorityTypeChanged(s); });
  item.SetOnPrescriptionTypeChanged([this](IQDMedicationItem* s) { PrescriptionTypeChanged(s); });
  item.SetOnQuantityChanged([this](IQDMedicationItem* s) { QuantityChanged(s); });
  item.SetOnRepeatsChanged([this](IQDMedicationItem* s) { RepeatsChanged(s); });
  item.SetOnRestrictionTypeChanged([this](IQDMedicationItem* s) { RestrictionTypeChanged(s); });
  item.SetOnStartDateChanged([this](IQDMedicationItem* s) { StartDateChanged(s); });
}

void TPrescriptionWriterPresenter::UnhookItemEvents() {
  if (!FPrescriptionMedication) return;
  IQDMedicationItem& item = *FPrescriptionMedication;
  // An empty function detaches the handler.
  item.SetOnAuthorityTypeChanged({});
  item.SetOnPrescriptionTypeChanged({});
  item.SetOnQuantityChanged({});
  item.SetOnRepeatsChanged({});
  item.SetOnRestrictionTypeChanged({});
  item.SetOnStartDateChanged({});
}

// ---- Properties

TRef<IRxPackList> TPrescriptionWriterPresenter::GetCurrentMedications() const {
  return FCurrentMedications;
}
// Just stores the list: the interactions on display stay as they are until UpdateInteractions runs
// again. The same holds for SetAllergyList.
void TPrescriptionWriterPresenter::SetCurrentMedications(const TRef<IRxPackList>& value) {
  FCurrentMedications = value;
}
void TPrescriptionWriterPresenter::SetAllergyList(const TRef<IQDAllergies>& value) {
  FAllergyList = value;
}
TRef<IQDPrescriptionData> TPrescriptionWriterPresenter::GetPrescriptionData() const {
  return FPrescriptionData;
}
void TPrescriptionWriterPresenter::SetPrescriptionData(const TRef<IQDPrescriptionData>& value) {
  FPrescriptionData = value;
}
TRef<IQDMedicationItem> TPrescriptionWriterPresenter::GetPrescriptionMedication() const {
  return FPrescriptionMedication;
}
void TPrescriptionWriterPresenter::SetPrescriptionMedication(const TRef<IQDMedicationItem>& value) {
  FPrescriptionMedication = value;
}
TRef<IPrescribableItem> TPrescriptionWriterPresenter::GetSelectedPrescribable() const {
  return FSelectedPrescribable;
}

// mrNone means "stay open" and is ignored. Any other result is recorded before the view is told to
// close, so it can already be read while the view is closing.
void TPrescriptionWriterPresenter::SetModalResult(TWriterModalResult value) {
  if (value == TWriterModalResult::mrNone) return;
  FModalResult = value;
  FView.CloseWithResult(value);
}

// The combo's index is used directly on FPrescriberList, which works because
// SelectPrescriptionPrescriber builds both in the same order. No list, no selection (-1) or an
// index past the end gives null, and cbPrescribersChange then has no staff record to load.
TRef<IHL7XCN> TPrescriptionWriterPresenter::SelectedPrescriber() const {
  const int index = FControls.cbPrescribers.ItemIndex();
  if (!FPrescriberList || index < 0 || index >= FPrescriberList->GetCount()) return nullptr;
  return FPrescriberList->GetItem(index);
}

// ---- Opening

void TPrescriptionWriterPresenter::FormShow() {
  TWriterControls& c = FControls;
  c.InteractionsDisplay.SetEnabled(FPrescriptionMedication && FPrescriptionMedication->GetPack());
  // The prescribers must be listed before UpdateEPrescribingStatus below, which starts from the
  // selected one, and the severity list is loaded before the checks that filter by it.
  try {
    c.dtStartDate.SetDate(Date());
    LoadSeverityList();
    SelectPrescriptionPrescriber();
    UpdateInteractions();
    FAcknowledgeReceived = true;
  } catch (...) {
    c.InteractionsDisplay.SetEnabled(true);
    throw;
  }
  c.InteractionsDisplay.SetEnabled(true);

  // Taken before the look-up selects the medicine, so that LoadOriginalScriptData still reads the
  // script's own values even if the selection or its handlers alter the live item.
  const TRef<IQDMedicationItem> copy = FPrescriptionMedication->ShallowCopy();
  bool stop = false;
  RestoreMedication(copy, stop);
  // The pack could not be looked up and the user has been warned. Opening ends here, with no
  // script data loaded and no mode applied.
  if (stop) return;

  // The server's answer comes back later through the main thread. Until then
  // LoadOriginalScriptData sets electronic or paper from the script itself.
  UpdateEPrescribingStatus();
  LoadOriginalScriptData(copy);
  UpdateQuantityFlags();
  // Comes after the loading because it locks the fields that have just been filled and settles the
  // final state of the buttons.
  ApplyMode();

  const TPrescriptionStatusType status = FPrescriptionData->GetPrescriptionStatusType();
  // Someone else's change matters when the script is about to be edited or cancelled; an empty
  // UpdatedBy means there is none to report.
  if ((status == TPrescriptionStatusType::pstEdit ||
       status == TPrescriptionStatusType::pstCancel) &&
      !FPrescriptionData->GetUpdatedBy().empty()) {
    FView.ShowWarning(Format(kWriterUpdatedSince, {FPrescriptionMedication->GetInstructions(),
                                                   FPrescriptionData->GetUpdatedBy(),
                                                   FPrescriptionData->GetUpdatedDate()}));
  }
  if (FPrescriptionMedication->GetIsOutdatedMedication()) {
    c.htmlInformation.SetText(kWriterOutdatedBanner);
    c.htmlAbbreviatedData.SetText(kWriterOutdatedBanner);
  }
}

// Puts the item's medicine back into the look-up. A drug ID leads to a pack, a name without an ID
// is selected as a custom drug, and an item with neither is left alone. Setting stop tells
// FormShow to give up.
void TPrescriptionWriterPresenter::RestoreMedication(const TRef<IQDMedicationItem>& copy,
                                                     bool& stop) {
  (void)copy;
  IQDMedicationItem& item = *FPrescriptionMedication;
  // An ID made up of blanks counts as none, so such an item falls through to the custom drug
  // branch.
  if (!Trim(item.GetDrugID()).empty()) {
    const TRef<TRxPack> current = item.GetPack();
    // A pack is kept if it has a prescribable ID, and an outdated medicine is not looked up at
    // all. For example, a current medicine whose pack has ID 0 is fetched again by drug ID, while
    // an outdated one with no pack stays without and nothing is selected.
    const bool keepPack =
        (current && current->GetPrescribableID() != 0) || item.GetIsOutdatedMedication();
    if (!keepPack) {
      try {
        item.SetPack(LookupPack(item.GetDrugID()));
      } catch (const std::exception& e) {
        // Running out of memory is not a look-up failure, so it is dealt with before the warning
        // is composed.
        PassOnOutOfMemory(e);
        FView.ShowWarning(Format(kWriterPackLookupFailed, {item.GetName(), e.what()}));
        stop = true;
        return;
      }
    }
    const TRef<TRxPack> pack = item.GetPack();
    if (pack) {
      {
        // The inner block ends the loading state as soon as the selection is made, before the
        // look-up text is examined.
        TWriterLoadingGuard loading(FisLoading);
        FView.LookupSelectMedication(pack);
      }
      // The look-up may have no entry for an outdated medicine and stay blank. The pack's
      // description is then shown as plain text, without filtering the list by it.
      if (FView.LookupText().empty() && item.GetIsOutdatedMedication()) {
        FView.LookupSetTextUnfiltered(pack->GetDescription());
      }
    }
  } else if (!item.GetName().empty()) {
    TWriterLoadingGuard loading(FisLoading);
    FView.LookupSelectCustomDrug(item.GetPack());
  }
}

void TPrescriptionWriterPresenter::SelectPrescriptionPrescriber() {
  TWriterControl& combo = FControls.cbPrescribers;
  // The handler is taken off while the combo is filled, because cbPrescribersChange would replace
  // the prescriber stored in the prescription. Both ways out put it back. A caller that does want
  // the replacement, such as UserChanged, calls the handler itself.
  auto onChange = std::move(combo.OnChange);
  // A moved-from std::function is valid but its content is unspecified, so it is emptied
  // explicitly.
  combo.OnChange = nullptr;
  try {
    // The entries sorted by their text (the name and the provider ID); the XCN list in the
    // same order.
    const TRef<IHL7XCNList> users = ValidUsers ? ValidUsers() : nullptr;
    std::vector<std::pair<std::string, TRef<IHL7XCN>>> entries;
    for (int i = 0; users && i < users->GetCount(); ++i) {
      const TRef<IHL7XCN> xcn = users->GetItem(i);
      if (xcn) entries.emplace_back(XCNToDisplayText(xcn, false, true, false, false, false), xcn);
    }
    // Users whose display texts are equal keep the order in which they were supplied.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const TRef<TDefaultXCNList> sorted = MakeRef<TDefaultXCNList>();
    std::vector<std::string> items;
    int selected = -1;
    const std::string provider = FPrescriptionData->GetProviderNumber();
    for (const auto& [text, xcn] : entries) {
      // Read before the Add, the count is the index this entry is about to get: a match on the
      // third entry finds two already added and selects 2. The first match wins.
      if (selected < 0 && xcn->GetIDNumber() == provider) selected = sorted->GetCount();
      sorted->Add(xcn);
      items.push_back(text);
    }
    FPrescriberList = sorted;
    combo.SetItems(std::move(items));
    // Stays -1 when the prescription's provider is not among the users, and SelectedPrescriber
    // then returns null.
    combo.SetItemIndex(selected);
  } catch (...) {
    combo.OnChange = std::move(onChange);
    throw;
  }
  combo.OnChange = std::move(onChange);
}

// ---- Modes

void TPrescriptionWriterPresenter::ApplyMode() {
  TWriterControls& c = FControls;
  const TPrescriptionStatusType status = FPrescriptionData->GetPrescriptionStatusType();
  switch (status) {
    case TPrescriptionStatusType::pstNew:
      FView.FocusLookup();
      break;
    case TPrescriptionStatusType::pstEdit:
      ApplyEditMode();
      break;
    case TPrescriptionStatusType::pstCancel:
    case TPrescriptionStatusType::pstCease:
    // These modes carry out one action on a finished script, so the content is locked and the save
    // button, made bold and wide, names the action.
    case TPrescriptionStatusType::pstReissue: {
      c.pnlMain.SetEnabled(false);
      c.pnlPrescribingType.SetEnabled(false);
      c.btnPrintPreview.SetEnabled(false);
      c.btnSaveAndPrint.SetBold(true);
      c.btnSaveAndPrint.SetWidth(-2);  // twice the layout's width
      const char* caption = status == TPrescriptionStatusType::pstCancel ? kWriterCancelPrescription
                            : status == TPrescriptionStatusType::pstCease
                                ? kWriterCeasePrescription
                                : kWriterReissuePrescription;
      c.btnSaveAndPrint.SetCaption(caption);
      // A reissue may be previewed, in line with the statuses ApplyPrescriberLoaded allows;
      // cancelling and ceasing may not.
      if (status == TPrescriptionStatusType::pstReissue) c.btnPrintPreview.SetEnabled(true);
      break;
    }
  }
}

// Editing is limited to the instructions. Whole panels are disabled, while the single fields
// become read-only.
void TPrescriptionWriterPresenter::ApplyEditMode() {
  TWriterControls& c = FControls;
  for (TWriterControl* panel : {&c.gbMedication, &c.InteractionsDisplay, &c.pnlAuthority,
                                &c.rbbSnomedSearch, &c.pnlPrescriber, &c.pnlPrescribingType}) {
    panel->SetEnabled(false);
  }
  for (TWriterControl* field : {&c.cbBrandSubstitutionNotPermitted,
                                &c.cbPrintBrandName,
                                &c.cbOnGoing,
                                &c.cbRegulation24,
                                &c.cbCTG,
                                &c.cbEmergencySupply,
                                &c.cbUnusualDosage,
                                &c.cbExcludeASL,
                                &c.cbSendToPharmacy,
                                &c.edtSendToPharmacy,
                                &c.edtIndicationCustom,
                                &c.edtFrequency,
                                &c.edtDose,
                                &c.edtRoute,
                                &c.dtStartDate,
                                &c.dtEndDate,
                                &c.edtRepeats,
                                &c.edtQuantity,
                                &c.edtRepeatsInterval,
                                &c.memoAnnotation,
                                &c.edtTreatmentType,
                                &c.edtPharmacyName,
                                &c.rbPBS,
                                &c.rbPrivate,
                                &c.rbRPBS,
                                &c.cbDoNotUploadPrescriptionToMyHealthRecord}) {
    field->SetReadOnly(true);
  }
  c.memoInstructions.SetReadOnly(false);
  c.memoInstructions.SetFocus();
}

// ---- Loading an existing script

void TPrescriptionWriterPresenter::SelectStreamlinedAuthorityRow(const std::string& code) {
  TWriterControl& grid = FControls.grdStreamlinedAuthority;
  // Cleared first, so that a code no longer in the grid leaves no row selected instead of an
  // earlier one.
  grid.SetItemIndex(-1);
  const auto& rows = grid.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The code is in the first column and is compared without regard to case. Rows without cells
    // are skipped.
    if (!rows[i].empty() && SameText(rows[i][0], code)) {
      grid.SetItemIndex(static_cast<int>(i));
      return;
    }
  }
}

// Copies the script into the controls, reading the item's values from the copy made in FormShow
// and the rest from the live prescription. FisLoading is set throughout, so that handlers can tell
// loading from typing.
void TPrescriptionWriterPresenter::LoadOriginalScriptData(
    const TRef<IQDMedicationItem>& medication) {
  TWriterLoadingGuard loading(FisLoading);
  TWriterControls& c = FControls;
  IQDPrescriptionData& rx = *FPrescriptionData;
  c.edtDose.SetText(medication->GetStrength());
  c.edtFrequency.SetText(medication->GetFrequency());
  c.edtRepeats.SetText(std::to_string(medication->GetRepeats()));
  c.edtQuantity.SetText(medication->GetQuantity());
  if (const TRef<IHL7CE> route = TextToCE(medication->GetRoute())) {
    c.edtRoute.SelectCode(route->GetIdentifier());
    // Called directly, so the route's handling runs whether or not SelectCode raises the change
    // event.
    edtRouteChange();
  }
  c.memoInstructions.SetText(medication->GetInstructions());
  // The stored indication is HTML and the memo shows plain text.
  c.mmoClinicalJustification.SetText(HTMLToPlainText(medication->GetAuthorityIndication()));
  mmoClinicalJustificationChange();
  c.cbRegulation24.SetChecked(medication->GetRegulation24());
  // The senses are opposite: the item stores that substitution is allowed, the box says that it is
  // not.
  c.cbBrandSubstitutionNotPermitted.SetChecked(!medication->GetAllowBrandSubstitution());
  c.chkReceivedAuthorityPreviously.SetChecked(medication->GetReceivedAuthorityPreviously());
  c.cbPrintBrandName.SetChecked(rx.GetActiveIngredientPrescribingType() !=
                                TActiveIngredientPrescribingType::aiptActiveIngredientOnly);

  // The copy's own prescription decides the status if it has one; otherwise the one being written
  // does.
  IQDPrescriptionData* itemRx = medication->GetPrescriptionData();
  const TPrescriptionStatusType status =
      itemRx ? itemRx->GetPrescriptionStatusType() : rx.GetPrescriptionStatusType();
  // A new script must not carry over authority numbers from the one it was based on, so they are
  // cleared on the live item. For any other status the numbers present are shown, and an empty one
  // leaves its field untouched.
  if (status == TPrescriptionStatusType::pstNew) {
    FPrescriptionMedication->SetAuthorityFormNumber({});
    FPrescriptionMedication->SetAuthorityApprovalNumber({});
    FPrescriptionMedication->SetAuthorisationReferenceNumber({});
  } else {
    if (!medication->GetAuthorityFormNumber().empty()) {
      FAuthorityScriptNumber = medication->GetAuthorityFormNumber();
    }
    if (!medication->GetAuthorityApprovalNumber().empty()) {
      c.edtAuthorityNumber.SetText(medication->GetAuthorityApprovalNumber());
    }
    if (!medication->GetAuthorisationReferenceNumber().empty()) {
      c.edtARN.SetText(medication->GetAuthorisationReferenceNumber());
    }
  }
  const std::string streamlined = medication->GetStreamlinedAuthorityCode();
  if (!streamlined.empty() && !c.grdStreamlinedAuthority.Rows().empty()) {
    SelectStreamlinedAuthorityRow(streamlined);
  }
  switch (medication->GetPrescriptionType()) {
    case TPrescriptionType::ptPBS:
      c.rbPBS.SetChecked(true);
      break;
    case TPrescriptionType::ptRPBS:
      c.rbRPBS.SetChecked(true);
      break;
    case TPrescriptionType::ptPrivate:
      c.rbPrivate.SetChecked(true);
      break;
  }
  c.cbCTG.SetChecked(medication->GetClosingTheGap());
  // An interval of 0 means none and shows as blank, while 28 shows as "28". Repeats above are
  // different: 0 is a real value there and appears as "0".
  c.edtRepeatsInterval.SetText(medication->GetRepeatsInterval() == 0
                                   ? std::string()
                                   : std::to_string(medication->GetRepeatsInterval()));
  c.cbUnusualDosage.SetChecked(medication->GetUnusualOfficalDose());
  c.cbEmergencySupply.SetChecked(rx.GetEmergencySupply());
  c.cbExcludeASL.SetChecked(rx.GetExcludeASL());
  const std::string sendTo = rx.GetSendToPharmacyString();
  if (!sendTo.empty()) {
    // The stored words have no spaces, unlike the entries shown, so they are mapped to positions
    // in WriterSendToPharmacy. Any other word leaves the selection alone, but the box is still
    // checked.
    if (sendTo == "DosingPoint") {
      c.edtSendToPharmacy.SetItemIndex(0);
    } else if (sendTo == "StagedSupply") {
      c.edtSendToPharmacy.SetItemIndex(1);
    } else if (sendTo == "RepeatOnFile") {
      c.edtSendToPharmacy.SetItemIndex(2);
    }
    c.cbSendToPharmacy.SetChecked(true);
  }
  c.edtPharmacyName.SetText(rx.GetNameOfPharmacy());
  const bool electronic =
      rx.GetPrescriptionSelection() == TPrescriptionSelectionType::psltElectronic;
  // For an existing electronic script this shows the type panel but keeps it disabled; for a paper
  // script it hides the panel.
  SetEPrescribingEnabled(electronic);
  (electronic ? c.sbElectronic : c.sbPaper).SetChecked(true);
  c.memoAnnotation.SetText(rx.GetAnnotation());
  const std::string indication = medication->GetIndication();
  FPrescriptionMedication->SetIndication(indication);
  const TRef<IHL7CE> indicationCE = TextToCE(indication);
  // A coded indication shows just its text part: "A1^Asthma^X" appears as "Asthma". Text that does
  // not convert to a CE is shown as it stands.
  c.edtIndicationCustom.SetText(indicationCE ? indicationCE->GetText() : indication);
  const TRef<IHL7XCN> hospital = rx.GetHospitalProvider();
  // Without a treatment site the prompt set in BaseConstruction stays in the field.
  if (!hospital) return;
  c.edtHospital.SetText(XCNToDisplayText(hospital, false, false, false, false, false));
}

// ---- Destruction

void TPrescriptionWriterPresenter::FormDestroy() {
  // Stops the background generation of the abbreviated information. The pointers are null
  // afterwards, so a second call, such as the destructor's after an earlier one, does nothing.
  FImageStream.reset();
  if (FGenerateMIMSAbbreviatedInformationHTMLThread) {
    FGenerateMIMSAbbreviatedInformationHTMLThread->Terminate();
    FGenerateMIMSAbbreviatedInformationHTMLThread.reset();
  }
}

}  // namespace halyard
