// What the prescription writer does besides drawing: it holds the prescription and its one
// medication item, the state of every control (`TWriterControls`), the loading flag, the opening
// steps, the five modes and every handler of the window. The window (`TfrmPrescriptionWriter`)
// only binds widgets to the control state and supplies what needs real widgets through
// `IPrescriptionWriterView`.
//
// The handlers' bodies live in one file per area:
//   PrescriptionWriterPresenter.cpp     construction, opening, modes, loading an existing script
//   PrescriptionWriterFields.cpp        item fields and script options
//   PrescriptionWriterAuthority.cpp     authority, script type and authority pages
//   PrescriptionWriterSelection.cpp     medication selection
//   PrescriptionWriterDrugInfo.cpp      drug information panels
//   PrescriptionWriterInteractions.cpp  interaction checking and the SNOMED CT indication
//   PrescriptionWriterPrescriber.cpp    prescriber choice and e-prescribing availability
//   PrescriptionWriterValidation.cpp    validation
//   PrescriptionWriterSaving.cpp        print preview, save and print, cancel
//   PrescriptionWriterToken.cpp         the writer's side of token delivery
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterface.h"
#include "prescribing/PrescribingEnumsGen.h"
#include "prescribing_ui/PrescriptionWriterControls.h"
// h237b: the desktop and server services of saving, preview and token delivery
#include "prescribing_ui/PrescriptionWriterDesktop.h"

namespace halyard {

class IHL7XCN;
class IHL7XCNList;
class IMIMSSeverity;
class IMIMSSeverityList;
class IPID;
class IPrescribableItem;
class IQDAllergies;
class IQDMedicationItem;
class IQDPrescriptionData;
class IRxPackList;
class TGenerateMIMSAbbreviatedInformationHTMLThread;
class TRxPack;
class TRzErrorHandler;

// ---- Texts of the window
inline constexpr const char* kWriterCaption = "Prescription Writer";
inline constexpr const char* kWriterPatientCaption = "Prescription for [PATIENT: %s] [DOB: %s]";
inline constexpr const char* kWriterNoPrescription = "PrescriptionItem is not assigned.";
inline constexpr const char* kWriterNoPrescriber = "Prescriber demographics must be assigned.";
inline constexpr const char* kWriterNoMedication = "MedicationItem is not assigned.";
inline constexpr const char* kWriterPackLookupFailed = "[%s] %s";
inline constexpr const char* kWriterUpdatedSince =
    "Please note current prescription has been updated since it was originally created\r\n"
    " - Instructions: %s, Updated by: %s, Updated date: %s";
inline constexpr const char* kWriterOutdatedBanner =
    "<font-color=clRed><B>NOT AVAILABLE IN CURRENT MIMS VERSION</B></font-color>";
inline constexpr const char* kWriterCancelPrescription = "Cancel Prescription";
inline constexpr const char* kWriterCeasePrescription = "Cease Prescription";
inline constexpr const char* kWriterReissuePrescription = "Reissue Prescription";
inline constexpr const char* kWriterInteractionsWarning =
    "Please be aware that drug-drug and drug-allergy interaction checking has not been "
    "performed.";
inline constexpr const char* kWriterEPrescribingWarning =
    "Please be aware that E-Prescribing functionality has been disabled as Provider does not "
    "have HPI-I";
inline constexpr const char* kWriterHospitalPrompt = "Lookup Treatment Site";

// The fixed lists of the item fields.
const std::vector<std::string>& WriterFrequencies();      // 36 abbreviations
const std::vector<std::string>& WriterTreatmentTypes();   // six
const std::vector<std::string>& WriterSendToPharmacy();   // "Dosing Point", ... (index 0 to 2)

// Called by the save path; raising means the save failed.
using TSavePrescriptionProc = std::function<void()>;

// Why electronic prescribing is not offered.
enum class TPrescribingErrorState : std::uint8_t {
  dsUnknown,
  dsNoIHI,
  dsNoHPII,
  dsInactiveIHI,
  dsEPrescribingServiceUnavailablel,
  dsUnableToRetrieveProviderDetails
};
using TPrescribingErrorStates = std::set<TPrescribingErrorState>;

enum class TWriterModalResult : std::uint8_t { mrNone, mrOK, mrCancel };

// What the presenter needs of real widgets. Every operation has a harmless default, so that
// fakes override only what a test looks at.
class IPrescriptionWriterView {
 public:
  virtual ~IPrescriptionWriterView() = default;

  // A warning box with only an OK button.
  virtual void ShowWarning(const std::string& text) { (void)text; }
  // Closes the modal window with `result`.
  virtual void CloseWithResult(TWriterModalResult result) { (void)result; }

  // ---- The medication look-up frame
  virtual void LookupSelectMedication(const TRef<TRxPack>& pack) { (void)pack; }
  virtual void LookupSelectCustomDrug(const TRef<TRxPack>& pack) { (void)pack; }
  virtual std::string LookupText() { return {}; }
  // Sets the search text without starting a search.
  virtual void LookupSetTextUnfiltered(const std::string& text) { (void)text; }
  virtual TRef<TRxPack> LookupCustomPack();
  virtual void LookupSetKeepAIP(bool value) { (void)value; }
  virtual void LookupEquivalentPacks() {}
  virtual void FocusLookup() {}

  // The window's error collector; null in tests that need none.
  virtual TRzErrorHandler* ErrorHandler() { return nullptr; }

  // h237b: the interaction display asks for its summary to be acknowledged.
  virtual bool InteractionsAcknowledgeRequired() { return false; }
};

class TPrescriptionWriterPresenter {
 public:
  // Base construction: the controls' fixed lists and initial states, the banner.
  explicit TPrescriptionWriterPresenter(IPrescriptionWriterView& view);
  // Construction with a prescription; raises EAssertionFailed with kWriterNoPrescription,
  // kWriterNoPrescriber or kWriterNoMedication. Either list may be null.
  TPrescriptionWriterPresenter(IPrescriptionWriterView& view,
                               const TRef<IRxPackList>& ACurrentMedications,
                               const TRef<IQDAllergies>& Allergies,
                               const TRef<IQDPrescriptionData>& prescriptionItem);
  // FormDestroy, then the item's link to the prescription is cut.
  ~TPrescriptionWriterPresenter();
  TPrescriptionWriterPresenter(const TPrescriptionWriterPresenter&) = delete;
  TPrescriptionWriterPresenter& operator=(const TPrescriptionWriterPresenter&) = delete;

  TWriterControls& Controls() { return FControls; }
  IPrescriptionWriterView& View() { return FView; }

  // ---- Properties
  const TSavePrescriptionProc& GetOnSavePrescription() const { return FOnSavePrescription; }
  void SetOnSavePrescription(TSavePrescriptionProc value) { FOnSavePrescription = std::move(value); }
  TRef<IRxPackList> GetCurrentMedications() const;
  void SetCurrentMedications(const TRef<IRxPackList>& value);
  void SetAllergyList(const TRef<IQDAllergies>& value);
  TRef<IQDPrescriptionData> GetPrescriptionData() const;
  void SetPrescriptionData(const TRef<IQDPrescriptionData>& value);
  TRef<IQDMedicationItem> GetPrescriptionMedication() const;
  void SetPrescriptionMedication(const TRef<IQDMedicationItem>& value);
  const std::string& GetProdCode() const { return FProdCode; }
  const std::string& GetFormCode() const { return FFormCode; }
  TRef<IPrescribableItem> GetSelectedPrescribable() const;
  bool IsLoading() const { return FisLoading; }
  TWriterModalResult ModalResult() const { return FModalResult; }
  // Sets the result and asks the view to close (mrNone does neither).
  void SetModalResult(TWriterModalResult value);

  // ==== Part: the form (PrescriptionWriterPresenter.cpp)
  // The window was shown: the opening steps, the mode, the notices.
  void FormShow();
  // The window goes: frees the image buffer, tells a running information worker to stop.
  void FormDestroy();
  // Fills the controls from `medication` (a copy of the item), the loading flag set throughout.
  void LoadOriginalScriptData(const TRef<IQDMedicationItem>& medication);
  // Applies the mode of the prescription's status.
  void ApplyMode();
  // Only the instructions stay editable.
  void ApplyEditMode();
  // Selects the prescription's prescriber among the valid users, or nothing.
  void SelectPrescriptionPrescriber();
  // Binds the item's six change events to the handlers below; UnhookItemEvents clears them.
  void HookItemEvents();
  void UnhookItemEvents();
  // Selects the first grid row whose code equals `code` (ASCII case ignored), else none.
  void SelectStreamlinedAuthorityRow(const std::string& code);
  // The valid users as XCNs, in the order of cbPrescribers' entries.
  const TRef<IHL7XCNList>& PrescriberList() const { return FPrescriberList; }
  // The XCN of cbPrescribers' selected entry; null without one.
  TRef<IHL7XCN> SelectedPrescriber() const;
  // The valid users of the security service (replaceable for tests).
  std::function<TRef<IHL7XCNList>()> ValidUsers;

  // ==== Part: authority, script type and authority display (PrescriptionWriterAuthority.cpp)
  void AuthorityTypeChanged(IQDMedicationItem* Sender);
  void PrescriptionTypeChanged(IQDMedicationItem* Sender);
  void QuantityChanged(IQDMedicationItem* Sender);
  void RepeatsChanged(IQDMedicationItem* Sender);
  void RestrictionTypeChanged(IQDMedicationItem* Sender);
  // The shared click of rbPBS, rbPrivate and rbRPBS.
  void rbScriptTypeClick(TWriterControl& Sender);
  void SetScriptID(const std::string& value);
  std::string GetAuthorityScriptNumber();
  std::string RestrictedIndicationHTML(const TRef<TRxPack>& APack, bool IncludeNote);
  std::string Section100IndicationHTML(const TRef<TRxPack>& APack, bool IncludeNote);
  std::string AuthorityIndicationHTML(const TRef<TRxPack>& APack, bool IncludeNote);
  std::string NonScheduledRPBSNote();
  static std::string HTMLToPlainText(const std::string& HTML);
  // Sets the viewer's page (cleaned of scripts and outside references first).
  void LoadBrowserHTML(TWriterControl& browser, const std::string& HTML);
  void ApplyStreamlinedAuthoritySelection();
  void grdStreamlinedAuthoritySelectionChanged();
  void grdStreamlinedAuthorityResize();

  // ==== Part: item fields and script options (PrescriptionWriterFields.cpp)
  void StartDateChanged(IQDMedicationItem* Sender);
  void dtStartDateChange();
  void dtEndDateChange();
  void edtQuantityChange();
  void edtRepeatsChange();
  void edtRepeatsIntervalChange();
  void edtAuthorityNumberChange();
  void edtARNChange();
  void edtIndicationCustomKeyUp();
  void memoInstructionsChange();
  void memoInstructionsKeyUp();
  void mmoClinicalJustificationChange();
  void memoAnnotationChange();
  void edtPharmacyNameChange();
  void cbBrandSubstitutionNotPermittedClick();
  void cbRegulation24Click();
  void cbCTGClick();
  void chkReceivedAuthorityPreviouslyClick();
  void cbUnusualDosageClick();
  void cbEmergencySupplyClick();
  void cbExcludeASLClick();
  void edtRouteChange();
  void edtDoseChange();
  void edtFrequencyChange();
  void RebuildInstructions();
  void cbOnGoingClick();
  void edtTreatmentTypeChange();
  void cbSendToPharmacyClick();
  void edtSendToPharmacyChange();
  void UpdateSendToPharmacy();
  void cbPrintBrandNameClick();
  // The one execute handler of actPrescriptionSelectionElectronic and ...Paper.
  void actPrescriptionSelectionExecute();
  void SetFormCode(const std::string& Value);

  // ==== Part: prescriber choice and e-prescribing availability (PrescriptionWriterPrescriber.cpp)
  void cbPrescribersChange();
  void UpdateEPrescribingStatus();
  void ShowEPrescribingStatus(const TPrescribingErrorStates& states);
  void SetEPrescribingEnabled(bool AEnabled);
  void actPrescriberEditExecute();
  void actPrescriberEditUpdate();
  void rbbHospitalClick();
  void edtHospitalKeyDown(int key);
  // Sets the prescription's PID.
  void SetPID(const TRef<IPID>& value);

  // ==== Part: medication selection (PrescriptionWriterSelection.cpp)
  void frMedicationLookupPrescribableSelected(const TRef<IPrescribableItem>& APrescribable);
  void frMedicationLookupNewSelected(const TRef<TRxPack>& APack);
  void frMedicationLookupCustomDrugEntered();
  void SetSelectedPrescribable(const TRef<IPrescribableItem>& Value);
  void SetPack(const TRef<TRxPack>& APack);
  void ApplyPack();
  void ClearMedication();
  void UpdateQuantityFlags();
  void LoadMedicinalTradeProducts();
  void LoadStreamlinedAuthorities(const TRef<TRxPack>& APack);
  static std::string GetPackProdCode(const TRef<TRxPack>& APack);
  static std::string GetPackFormCode(const TRef<TRxPack>& APack);
  static std::string GetPackPackCode(const TRef<TRxPack>& APack);

  // ==== Part: drug information panels (PrescriptionWriterDrugInfo.cpp)
  void LoadMIMSBanner();
  void ClearInformation(const std::string& Caption);
  void ShowAdditionalInformation();
  void SetProdCode(const std::string& Value);
  void StartAbbreviatedInformation(const std::string& ProdCode);
  void AbbreviatedInformationCompleted(const std::string& ProdCode, const std::string& HTML);
  void AbbreviatedInformationTerminated();
  void ShowProductImages(const std::string& prodCode, const std::string& formCode,
                         const std::string& packCode);
  // Image requests of htmlAbbreviatedData: true with the picture's bytes in `Stream`.
  bool HTMLViewerImageRequest(const std::string& source, std::string& Stream);
  // Hover hints; the hint to show ("" for none).
  std::string HTMLViewerHotSpotCovered(const std::string& source);
  std::string HTMLViewerAddInfoHotSpotCovered(const std::string& SRC);
  void actProductInformationExecute();
  void actProductInformationUpdate();
  void actCMIExecute();
  void actCMIUpdate();
  void RzURLLabel1Click();
  void RzPanel2Resize();

  // ==== Part: interaction checking and indication look-up (PrescriptionWriterInteractions.cpp)
  void LoadSeverityList();
  TRef<IMIMSSeverityList> GetSeverityList();
  TRef<IMIMSSeverity> GetSelectedSeverity();
  void SaveSeverityLevel();
  void UpdateInteractions();
  TRef<IQDAllergies> GetAllergyList() const;
  void cbSeverityChange();
  void InteractionsDisplayShowFullDrugInteractionDetails();
  void InteractionsDisplayShowFullAllergyInteractionDetails();
  void InteractionsDisplaySummaryDisplayed();
  void InteractionsDisplaySummaryAcknowledge();
  void rbbSnomedSearchClick();

  // ==== Part: validation (PrescriptionWriterValidation.cpp)
  bool ValidatePrescription();

  // ==== Part: saving, printing and previewing (PrescriptionWriterSaving.cpp)
  void actPrintPreviewExecute();
  void actSaveAndPrintExecute();
  void actCancelExecute();
  void actAddItemExecute();
  void actAddItemUpdate();
  std::string RetrieveETPBarcode();
  void UpdateActiveIngredientPrescribingType();

  // ==== Part: token delivery (PrescriptionWriterToken.cpp)
  bool ConfirmTokenDelivery();
  void actEPrescribingTokenCommunicationExecute();
  void actEPrescribingTokenCommunicationUpdate();

  // ==== The form's fields, in the order of the desktop form (read by every area and by tests)
  bool FisLoading = false;                        // controls filled by code: handlers return
  TRef<TRxPack> FPack;                            // the catalogue pack applied to the item
  TRef<TRxPack> FCustomPack;                      // a custom medication's pack
  bool FIsCustomDrug = false;                     // a custom medication is being written
  TRef<IRxPackList> FCurrentMedications;          // the patient's medicines (interactions)
  TRef<IQDAllergies> FAllergyList;                // the patient's allergies
  std::string FAuthorityScriptNumber;             // the item's authority script number
  std::string FFormCode;                          // form code of the applied pack
  TRef<IQDMedicationItem> FPrescriptionMedication;  // the item being written
  TRef<IQDPrescriptionData> FPrescriptionData;    // the prescription
  std::string FProdCode;                          // product code of the applied pack
  TRef<IPrescribableItem> FSelectedPrescribable;  // the prescribable chosen in the look-up
  TRef<IMIMSSeverityList> FSeverityList;          // severity levels, loaded on first use
  std::unique_ptr<std::string> FImageStream;      // image buffer owned by the form
  std::string FAllergyInteractionHTML;            // full report of the last allergy check
  std::string FDrugInteractionHTML;               // full report of the last drug check
  bool FAcknowledgeReceived = false;              // the interaction summary is acknowledged
  // The running abbreviated-information worker (it frees itself), or none.
  std::shared_ptr<TGenerateMIMSAbbreviatedInformationHTMLThread>
      FGenerateMIMSAbbreviatedInformationHTMLThread;
  bool FIsSchedule8Medicine = false;              // controlled in the prescriber's state
  bool FEPrescribingEnabled = false;              // electronic prescribing is available
  bool FIsMinIntervalRequired = false;            // a minimum repeat interval is required
  TSavePrescriptionProc FOnSavePrescription;      // the caller's save
  bool FPrintPrescription = false;                // the save prints the script

  // h237b: the dialogs, printers, barcode query and clock of saving and token delivery
  TPrescriptionWriterDesktop Desktop = PrescriptionWriterDesktopServices();

 private:
  void BaseConstruction();
  void BindControls();
  void FillPatientBanner();
  void RestoreMedication(const TRef<IQDMedicationItem>& copy, bool& stop);

  IPrescriptionWriterView& FView;
  TWriterControls FControls;
  TRef<IHL7XCNList> FPrescriberList;
  TWriterModalResult FModalResult = TWriterModalResult::mrNone;
};

}  // namespace halyard
