// "Select Items to Request": the pathology, radiology and clinical request form. The tests come
// from the request catalogue, the patient from the compact patient frame, the providers from
// the provider controls, the request details from the prompt boxes; OK validates, builds the
// order and hands it to the order preview. The entry points open it for a new order, a bulk
// order or an existing order.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "core/ExtendedBoolean.h"
#include "core/ebInterface.h"
#include "dialogs_ui/orders/AusPathSelectPresenter.h"
#include "orders/UHL7RequestData.h"
#include "ui/ScopedEventFilter.h"

class QAction;
class QCheckBox;
class QLabel;
class QMimeData;
class QListWidget;
class QPushButton;
class QTabBar;
class QToolButton;

namespace halyard {

class IHL7CEList;
class IHL7Connect;
class IHL7XCN;
class IMESSAGE_ORM;
class IOBR;
class IPID;
class TEditXCN;
class TFraXCNList;
class THL7CheckBox;
class THL7DateEdit;
class THL7HDComboBox;
class THL7LookupComboBox;
class THL7RequestSelector;
class THL7RichEdit;
class THL7XCNComboBox;
class TQtFormGeometry;
class TXCNEditButton;
class TebButtons;
class TebSelectionEdit;
class TfraSmallPIDEditor;

class TfrmAusPathSelect : public QDialog, public IAusPathSelectView {
  Q_OBJECT
 public:
  // Null `requestData` takes the process's request catalogues.
  explicit TfrmAusPathSelect(QWidget* parent = nullptr,
                             TRef<IHL7RequestData> requestData = nullptr);
  ~TfrmAusPathSelect() override;

  // Each opens the form modally and is true, with the order in `orderMessage`, only when the
  // form closed with OK holding an order.
  static bool ConstructOrder(const TRef<IPID>& pid, const TRef<IOBR>& obr,
                             std::string& orderMessage, const std::string& pcehrExist,
                             const TRef<IHL7CEList>& defaultCodes,
                             const TRef<IHL7Connect>& serverConnection,
                             TExtendedBoolean pcehrPatientConsent);
  static bool ConstructRCPABulkOrder(const TRef<IPID>& pid, const TRef<IOBR>& obr,
                                     std::string& orderMessage, const TRef<IHL7XCN>& rcpaProvider);
  static bool ConstructOrderHalyard(const TRef<IHL7XCN>& userXCN, std::string& orderMessage,
                                    const TRef<IHL7Connect>& serverConnection);
  static bool EditOrder(const TRef<IMESSAGE_ORM>& orm, std::string& orderMessage);

  // How the entry points run the form; unset, modally. Tests drive the form in its place.
  using TFormRunner = std::function<int(TfrmAusPathSelect& form)>;
  static void SetFormRunner(TFormRunner runner);

  TAusPathSelectPresenter& Presenter() { return *FPresenter; }
  // The entry points' set-up: the presenter's, then the patient frame's connection and the
  // panels a bulk order locks.
  void SetUp(const TAusPathSelectSetup& setup);
  // The load after the first show (run queued from the show).
  void DeferredLoad();
  bool DeferredLoadDone() const { return FDeferredLoadDone; }
  TAusPathPatientEntry PatientEntry() const;
  bool HavePatient() const;
  const std::string& OrderMessage() const { return FPresenter->OrderMessage(); }
  void UpdateActions();
  // The caption shown while a row is dragged over a list.
  std::string DragFeedbackCaption(bool ontoSelected, bool accept, const char* source) const;

  // Actions.
  void actAddExecute();
  void actAddAllTestsExecute();
  void actRemoveExecute();
  void actOKExecute();
  void tcSourceChange(int index);

  // The view.
  void SelectedListChanged(int count, int selected) override;
  void ShowSelectedItem(const std::string& requestDate, bool specimenTaken) override;
  void ShowPromptBoxes() override;
  void LabChanged() override;
  void ShowRecipients(const std::vector<std::string>& entries) override;
  void ShowTab(int tab) override;
  void SetDisplayedType(THL7OrderRequestType type) override;
  void ApplyAllFilter(const TRef<TRequestItem>& item) override;
  void MoveCatalogueRowDown() override;
  void ClearSearchFilter() override;
  void ClearCatalogueSelection() override;
  void CopiesToChanged() override;

  QTabBar* tcSource = nullptr;
  TebSelectionEdit* ebSelectionEdit1 = nullptr;
  THL7RequestSelector* HL7RequestSelector1 = nullptr;
  QPushButton* btnRemove = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnAddAllTests = nullptr;
  QListWidget* tlbSelected = nullptr;
  THL7DateEdit* dtpRequestdate = nullptr;
  QCheckBox* cbSpecimenTaken = nullptr;
  QLabel* lbSpecimenTaken = nullptr;
  THL7RichEdit* HL7RichEdit1 = nullptr;
  TfraSmallPIDEditor* fraSmallPIDEditor1 = nullptr;
  QWidget* pnlProviders = nullptr;
  QWidget* pnlSpecificPractitioner = nullptr;
  THL7XCNComboBox* cbxRequesting = nullptr;
  TFraXCNList* FraXCNList1 = nullptr;
  TEditXCN* xcnResultInterpreter = nullptr;
  TXCNEditButton* XCNEditButton1 = nullptr;
  QCheckBox* cbUrgent = nullptr;
  QCheckBox* cbCaution = nullptr;
  QCheckBox* cbCervicalSmear = nullptr;
  QCheckBox* cbPregnant = nullptr;
  QCheckBox* cbHormTherapy = nullptr;
  QCheckBox* cbFasting = nullptr;
  QCheckBox* cbRadioTherapy = nullptr;
  THL7CheckBox* HL7CheckBox1 = nullptr;
  THL7CheckBox* HL7CheckBox2 = nullptr;
  THL7LookupComboBox* cbxFinancialClass = nullptr;
  THL7HDComboBox* cbxFiller = nullptr;
  QCheckBox* cbPCEHRWithdrawConsent = nullptr;
  QCheckBox* cbUploadOrderHubWithdrawConsent = nullptr;
  QPushButton* btnSuggestedOrders = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction* actPopupAddToCommon = nullptr;
  QAction* actPopupRemove = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BindControls();
  void ConnectControls();
  void LabChosen();
  void PromptBoxClicked(QCheckBox* box, bool (TAusPathSelectPresenter::*click)(bool));
  // Rows dragged between the catalogue and the requested list; true when the event was used.
  bool ListDragEvent(QWidget* list, QEvent* event);
  const char* DragSourceName(const QMimeData* data) const;
  void EndDragFeedback();

  std::unique_ptr<TAusPathSelectPresenter> FPresenter;
  std::unique_ptr<TQtFormGeometry> FGeometry;
  bool FDeferredLoadPosted = false;
  bool FDeferredLoadDone = false;
  bool FShowing = false;  // the form itself writes into its controls
  QPoint FDragStart;
  bool FDragArmed = false;
  QString FCaptionBeforeDrag;
  // The filters on the child widgets, removed as the form's own destructor ends, before the
  // children go; `watched` is compared with them, never with the widgets' own classes.
  TScopedEventFilter FSpecimenFilter, FRequestsFilter, FSelectedFilter, FFillerFilter;
};

}  // namespace halyard
