// The prescription writer: the modal window in which a prescriber writes one prescription item
// for one patient, or reopens an existing script to change its instructions, cancel, cease or
// reissue it. Its behaviour is `TPrescriptionWriterPresenter`; the window lays the widgets out,
// mirrors the presenter's control state into them and reports the user's input back.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>

// The catalogue headers go before the prescription model's, which undefines their property macro.
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

class QScrollArea;
class QSplitter;
class QWidget;

namespace halyard {

class THL7LookupComboBox;
class THTMLView;
class TInteractionsDisplay;
class TfrMedicationLookup;
class TRzErrorHandler;
class TStatusClient;

// The framework's status event of a log-in or log-out (the security level).
inline constexpr int kWriterLoginStatusEvent = 3;

class TfrmPrescriptionWriter : public QDialog, public IPrescriptionWriterView {
  Q_OBJECT

 public:
  // The base window, without a prescription.
  explicit TfrmPrescriptionWriter(QWidget* AOwner = nullptr);
  // The window for a prescription holding a patient, a valid prescriber and one medication item;
  // raises EAssertionFailed (the presenter's texts) otherwise. Either list may be null.
  TfrmPrescriptionWriter(QWidget* AOwner, const TRef<IRxPackList>& ACurrentMedications,
                         const TRef<IQDAllergies>& Allergies,
                         const TRef<IQDPrescriptionData>& prescriptionItem);
  ~TfrmPrescriptionWriter() override;

  TPrescriptionWriterPresenter& Presenter() { return *FPresenter; }
  void SetOnSavePrescription(TSavePrescriptionProc value) {
    FPresenter->SetOnSavePrescription(std::move(value));
  }
  TRef<IQDPrescriptionData> GetPrescriptionData() const {
    return FPresenter->GetPrescriptionData();
  }
  TRef<IQDMedicationItem> GetPrescriptionMedication() const {
    return FPresenter->GetPrescriptionMedication();
  }
  // The widget standing for a control of the presenter; null when the window has none.
  QWidget* Widget(const std::string& controlName) const;
  TfrMedicationLookup* frMedicationLookup() const { return FLookup; }
  TInteractionsDisplay* InteractionsDisplay() const { return FInteractions; }
  THTMLView* htmlInformation() const { return FHtmlInformation; }
  THTMLView* htmlAbbreviatedData() const { return FHtmlAbbreviated; }
  QScrollArea* sbImages() const { return FImages; }
  THL7LookupComboBox* edtRoute() const { return FRoute; }
  QSplitter* Splitter() const { return FSplitter; }

  // ---- IPrescriptionWriterView
  void ShowWarning(const std::string& text) override;
  void CloseWithResult(TWriterModalResult result) override;
  void LookupSelectMedication(const TRef<TRxPack>& pack) override;
  void LookupSelectCustomDrug(const TRef<TRxPack>& pack) override;
  std::string LookupText() override;
  void LookupSetTextUnfiltered(const std::string& text) override;
  TRef<TRxPack> LookupCustomPack() override;
  void LookupSetKeepAIP(bool value) override;
  void LookupEquivalentPacks() override;
  void FocusLookup() override;
  TRzErrorHandler* ErrorHandler() override { return FErrorHandler; }
  // The interaction checks' and prescriber's side (FPrescriptionWriterChecks.cpp).
  void InteractionsUpdateDrugList(const TStringList& interactions,
                                  std::int32_t maxInteractionCount) override;
  void InteractionsUpdateExcludedList(const TStringList& excluded) override;
  void InteractionsUpdateAllergyList(const TStringList& interactions) override;
  void InteractionsDrugNotChecked(const std::string& warning) override;
  void InteractionsAllergyNotChecked(const std::string& warning) override;
  void ShowInteractionsReport(const std::string& caption, const std::string& html) override;
  bool SearchForSnomed(TRef<ISMConcept>& concept_) override;
  bool ShowPrescriberEdit(const TRef<IPrescriber>& prescriber) override;
  bool LookupTreatmentSite(TRef<IHL7XCN>& site) override;

  // The drug information panels (FPrescriptionWriterDrugInfo.cpp)
  // Shows the drug database's logo and routes the picture requests and hover hints of
  // htmlAbbreviatedData and htmlInformation to the presenter; called once the widgets exist.
  void BindDrugInformationViews();
  void ShowProductImages(const std::vector<TWriterProductImage>& images) override;
  void AbbreviatedImageArrived(const std::string& name, const std::string& bytes) override;
  void ShowBusyCursor(bool busy) override;
  void ShowHTMLWindow(const std::string& html, const std::string& title, int height,
                      int width) override;
  void ShowMessage(const std::string& text) override;
  void ShowCMI(const std::string& prodCode, const std::string& formCode) override;
  std::string AuthoritySelection() override;
  // Runs a handler for a widget's signal; a failure is shown as a warning, never passed on to
  // the event loop.
  void Run(const std::function<void()>& call);
  // The interaction display asks for its summary to be acknowledged.
  bool InteractionsAcknowledgeRequired() override;
  // Asks the self-updating actions for their state once (the timer does it while open).
  void UpdateActions();
  static constexpr int kActionUpdateIntervalMs = 250;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildLayout();
  QWidget* BuildLeftPane();
  QWidget* BuildRightPane();
  QWidget* BuildButtonStrip();
  QWidget* BuildItemFields();
  QWidget* BuildScriptOptions();
  QWidget* BuildAuthority();
  // Registers the widget of a control; its input goes to the control's setters.
  template <class W>
  W* Bind(TWriterControl& control, W* widget);
  void Connect(TWriterControl& control, QWidget* widget);
  // Mirrors one aspect of a control's state into its widget, the widget's signals blocked.
  void ApplyState(TWriterControl& control, TWriterAspect aspect);
  void ApplyAll();
  void StartActionUpdates();
  // The interaction display's events and the e-prescribing status picture.
  void BindCheckEvents();
  void ShowEPrescribingPicture();
  // Follows the framework's log-ins and log-outs while the window is open.
  void WatchLogins();
  // The route table came: its entries become the control's items.
  void RouteTableLoaded();

  std::unique_ptr<TPrescriptionWriterPresenter> FPresenter;
  bool FActionUpdateFailed = false;
  std::map<const TWriterControl*, QWidget*> FWidgets;
  TfrMedicationLookup* FLookup = nullptr;
  TInteractionsDisplay* FInteractions = nullptr;
  THTMLView* FHtmlInformation = nullptr;
  THTMLView* FHtmlAbbreviated = nullptr;
  QScrollArea* FImages = nullptr;
  THL7LookupComboBox* FRoute = nullptr;
  QSplitter* FSplitter = nullptr;
  int FSaveButtonWidth = 0;
  TRzErrorHandler* FErrorHandler = nullptr;
  bool FApplying = false;
  bool FShown = false;
  // The framework's log-in and log-out while the window is open.
  std::unique_ptr<TStatusClient> FStatusClient;
};

}  // namespace halyard
