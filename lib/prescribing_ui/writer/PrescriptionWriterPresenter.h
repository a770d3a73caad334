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
#include "medication_ui/MedicationListPresenter.h"
#include "prescribing/PrescribingEnumsGen.h"
#include "prescribing_ui/writer/PrescriptionWriterControls.h"
#include "prescribing_ui/writer/PrescriptionWriterDesktop.h"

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
class THelpFormPresenter;
class IPrescriber;
class ISMConcept;
class ISTF;
class TStringList;
struct TEPrescribingStatus;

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

// Texts of the medication choice and the drug information panels
inline constexpr const char* kWriterInfoNotSelected = " Specific medication not selected ";
inline constexpr const char* kWriterInfoCustom = " Custom medication - information not available ";
inline constexpr const char* kWriterInfoGeneric =
    " Generic prescribing - information not available ";
inline constexpr const char* kWriterInfoAdditional = " Additional Information ";
inline constexpr const char* kWriterNeitherLEMINorLMBC =
    "This product is neither flagged as a LEMI or LMBC item";
inline constexpr const char* kWriterStreamlinedAuthorityHeader = "Authority";
inline constexpr const char* kWriterStreamlinedIndicationHeader = "Indication";
inline constexpr const char* kWriterMTPLookupFailed =
    "Unable to perform lookup. REST \"%s\" returned %d.";
inline constexpr const char* kWriterUnableToLoad = "Unable to load.";
inline constexpr const char* kWriterNoImageAvailable = "No Image Available";
inline constexpr const char* kWriterProductInformationTitle = "Product Information";
inline constexpr const char* kWriterNoProductInformation = "No product information available.";
inline constexpr int kWriterProductInformationHeight = 600;
inline constexpr int kWriterProductInformationWidth = 800;
// The tallest a pack picture is shown beside the information panel, in pixels.
inline constexpr int kWriterProductImageMaxHeight = 100;

// One pack picture for the images box: its bytes (any format Qt reads), its caption and
// the height of its panel (the picture's own height, at most kWriterProductImageMaxHeight).
struct TWriterProductImage {
  std::string Bytes;
  std::string Description;
  int PanelHeight = 0;
};

// "PBSRepeats" as the repeats edit takes it: "NIL" in any letter case is "0".
std::string WriterRepeatsText(const std::string& pbsRepeats);
// The hover hint of the information panel's link: its "hint" parameter with every "#13#10" (any
// letter case) a line break.
std::string WriterInformationHint(const std::string& link);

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

inline constexpr const char* kEPrescribingDisabledPrefix = "E-Prescribing Disabled: ";
inline constexpr const char* kBothPrescribingAvailable =
    "Both Paper/Electronic Prescribing are available.";
inline constexpr const char* kOnlyPaperPrescribing = "Only Paper Prescribing is available.";
// imgStatusEPrescribing's ItemIndex: the icon of the shared status image list.
inline constexpr int kEPrescribingDisabledIcon = 0;
inline constexpr int kEPrescribingEnabledIcon = 1;
// The title of the help window with a full interaction report.
inline constexpr const char* kInteractionsReportCaption = "MIMS Interactions";
// The text a reason is shown with.
const char* PrescribingErrorStateText(TPrescribingErrorState state);
// kEPrescribingDisabledPrefix, then each reason's text in brackets, in the enumeration's order.
std::string EPrescribingDisabledText(const TPrescribingErrorStates& states);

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

  // The drug information panels
  // The pack pictures in `sbImages`, first to last; none: the label kWriterNoImageAvailable.
  virtual void ShowProductImages(const std::vector<TWriterProductImage>& images) { (void)images; }
  // A picture asked for by htmlAbbreviatedData that came later than its page.
  virtual void AbbreviatedImageArrived(const std::string& name, const std::string& bytes) {
    (void)name;
    (void)bytes;
  }
  // The hourglass cursor on or off.
  virtual void ShowBusyCursor(bool busy) { (void)busy; }
  // The help window, modal, `height` by `width` pixels.
  virtual void ShowHTMLWindow(const std::string& html, const std::string& title, int height,
                              int width) {
    (void)html;
    (void)title;
    (void)height;
    (void)width;
  }
  // An information box with only an OK button.
  virtual void ShowMessage(const std::string& text) { (void)text; }
  // The consumer medicines information of a product and form, over the window.
  virtual void ShowCMI(const std::string& prodCode, const std::string& formCode) {
    (void)prodCode;
    (void)formCode;
  }
  // The text selected in webAuthority.
  virtual std::string AuthoritySelection() { return {}; }
  // ---- The interaction display: the lists of a check, or the not-checked state of a failed one
  virtual void InteractionsUpdateDrugList(const TStringList& interactions,
                                          std::int32_t maxInteractionCount) {
    (void)interactions;
    (void)maxInteractionCount;
  }
  virtual void InteractionsUpdateExcludedList(const TStringList& excluded) { (void)excluded; }
  virtual void InteractionsUpdateAllergyList(const TStringList& interactions) {
    (void)interactions;
  }
  virtual void InteractionsDrugNotChecked(const std::string& warning) { (void)warning; }
  virtual void InteractionsAllergyNotChecked(const std::string& warning) { (void)warning; }
  // A full interaction report in the help window (modal, 800 by 600, with background).
  virtual void ShowInteractionsReport(const std::string& caption, const std::string& html) {
    (void)caption;
    (void)html;
  }
  // The SNOMED CT search with the top-level concepts shown; false when cancelled or nothing
  // was picked.
  virtual bool SearchForSnomed(TRef<ISMConcept>& concept_);
  // The prescriber details editor; true when confirmed.
  virtual bool ShowPrescriberEdit(const TRef<IPrescriber>& prescriber) {
    (void)prescriber;
    return false;
  }
  // The staff look-up limited to sites; true with the chosen site.
  virtual bool LookupTreatmentSite(TRef<IHL7XCN>& site);

  // The interaction display asks for its summary to be acknowledged.
  virtual bool InteractionsAcknowledgeRequired() { return false; }
};

// The writer's end of its e-prescribing status queries. A query runs on the global thread pool
// and its answer comes back through the main-thread dispatcher; it is applied only while this
// end exists and only when no later query has started since. Destroying the end drops every
// answer still on its way.
class TEPrescribingQueries {
 public:
  using TQuery = std::function<TEPrescribingStatus()>;
  // On the main thread: the answer, or `failed` with the error's message.
  using TApply =
      std::function<void(const TEPrescribingStatus& status, bool failed, const std::string& error)>;
  // Hands a job to a worker; false when it could not (the default is the global thread pool).
  using TRunner = std::function<bool(std::function<void()> job)>;

  TEPrescribingQueries();
  ~TEPrescribingQueries();
  TEPrescribingQueries(const TEPrescribingQueries&) = delete;
  TEPrescribingQueries& operator=(const TEPrescribingQueries&) = delete;

  // Makes every answer of the queries started so far stale.
  void Forget();
  // Starts a query; false (nothing started, nothing will be applied) when no worker or no
  // main-thread dispatcher is available.
  bool Start(TQuery query, TApply apply);
  // How many queries were started, for tests.
  std::uint64_t Started() const { return FNumber; }

  TRunner Runner;

 private:
  class TLink;
  TRef<TLink> FLink;
  std::uint64_t FNumber = 0;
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
  // A user logged in or out while the writer is open: the prescriber list is that of the users
  // valid now and the prescriber chosen before goes with the user who logged out (no name left
  // on the script, Save and Print refused, nothing asked of the server for a prescriber).
  void UserChanged();
  // Save and Print, and Print Preview where the mode allows it, only with a loaded prescriber.
  void ApplyPrescriberLoaded(bool loaded);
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

  // The pack the authority area was last built for, so that a rebuild for the same pack
  // (the item announces its type, twice, on every quantity check) keeps the clinical
  // justification the prescriber typed.
  bool FAuthorityAreaBuilt = false;
  TRef<TRxPack> FAuthorityAreaPack;
  std::string FJustificationSet;     // the justification text the area put in the memo
  bool FJustificationTyped = false;  // the memo holds what the prescriber wrote there

  // The abbreviated-information worker's way back to the window
  // The end of a worker, on the main thread: forgets the reference when `Sender` is the worker
  // the form still refers to.
  void AbbreviatedInformationTerminated(const TGenerateMIMSAbbreviatedInformationHTMLThread* Sender);
  // A worker whose page could not be built: kProductInformationUnavailable for the current code.
  void AbbreviatedInformationFailed(const std::string& ProdCode, const std::string& Message);
  // What the workers hold of the form: cleared, on the main thread, when the presenter goes, so
  // that no result and no end of a worker reaches it afterwards.
  struct TAbbreviatedInformationChannel;
  class TAbbreviatedInformationLink {
   public:
    TAbbreviatedInformationLink() = default;
    ~TAbbreviatedInformationLink();
    TAbbreviatedInformationLink(const TAbbreviatedInformationLink&) = delete;
    TAbbreviatedInformationLink& operator=(const TAbbreviatedInformationLink&) = delete;
    std::shared_ptr<TAbbreviatedInformationChannel> Channel;
  };
  TAbbreviatedInformationLink FAbbreviatedLink;
  // The pictures of htmlAbbreviatedData: the "GLOBAL" image cache and its late arrivals, made
  // on the first request.
  std::shared_ptr<THelpFormPresenter> FDrugImages;
  // The severity levels and the user's stored level (the sources are replaceable for tests).
  TMedicationSeverityChoice FSeverityChoice;
  // The running e-prescribing status queries.
  TEPrescribingQueries FEPrescribingQueries;
  // The provider cache's staff record of the selected prescriber; null when there is none.
  TRef<ISTF> SelectedPrescriberSTF();
  // The server's answer (or its failure), on the main thread, for the latest check only.
  void ApplyEPrescribingAnswer(const TEPrescribingStatus& status, bool failed,
                               const std::string& error);
  // A new prescription goes back to paper: electronic prescribing off, "Paper" chosen.
  void DisableNewEPrescribing();
  // The dialogs, printers, barcode query and clock of saving and token delivery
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
