/*
 * Builds the Qt dialog for a pathology request and forwards what the user does to a presenter,
 * which holds the order and answers through the view methods near the end. Construction has a
 * fixed order: presenter, catalogue, widgets, binding to the model, signals, then opening values.
 * The slow loading waits until the form is first shown. FShowing is raised while the view methods
 * rewrite the list, the date or the tab, so that the signals this causes do not come back as user
 * actions. The static entry points run the form modally and give back an order message only after
 * an accepted close.
 */
#include "dialogs_ui/orders/FAusPathSelect.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "collections/HDValue.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebMarkupText.h"
#include "controls_ui/ebSelectionBox.h"
#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "core/ebException.h"
#include "core/ebFrame.h"
#include "core/ebPostCodeIntf.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/lookups/HL7PatientLookup.h"
#include "dialogs_ui/orders/FOrderPrompts.h"
#include "dialogs_ui/orders/HL7RequestSelector.h"
#include "dialogs_ui/providers/FraXCNListEdit.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "dialogs_ui/records/FraSmallPIDEditor.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/lookups/HL7Finders.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"
#include "security/HL7SecurityIntf.h"
#include "store/ebStorageBase.h"
#include "ui/PlainText.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kAusPathFormSection = "frmAusPathSelect";
constexpr const char* kAusPathCaption = "Select Items to Request";
constexpr int kAusPathFinancialClassTable = 64;
// A row dragged between the catalogue and the requested list names the list it left.
constexpr const char* kAusPathRowMime = "application/x-halyard-order-row";
// These two names are the whole payload of a drag. DragSourceName compares the received bytes with
// them, so the sending and the receiving side must use the same constants.
constexpr const char* kAusPathFromCatalogue = "HL7RequestSelector1";
constexpr const char* kAusPathFromSelected = "tlbSelected";

// The runner lives in a function-local static, created empty on first use and shared by the entry
// points. While it is empty they run the form with exec().
TfrmAusPathSelect::TFormRunner& AusPathFormRunner() {
  static TfrmAusPathSelect::TFormRunner runner;
  return runner;
}

QString AusPathText(const std::string& text) {
  return QString::fromStdString(text);
}

// The form lives on the stack for one call. The caller's orderMessage is written only on success,
// so a cancelled form leaves the old text in place.
bool AusPathShowOrderDialog(const TAusPathSelectSetup& setup, std::string& orderMessage) {
  TfrmAusPathSelect form;
  // The set-up has to come before the form runs, because the first show posts the deferred load,
  // which works on what the presenter already holds.
  form.SetUp(setup);
  const TfrmAusPathSelect::TFormRunner& runner = AusPathFormRunner();
  BelongToWindow(form, DialogOwnerWindow());
  const int result = runner ? runner(form) : form.exec();
  // An accepted form with an empty message counts as no order, so a true result comes with text in
  // orderMessage.
  if (result != QDialog::Accepted || form.OrderMessage().empty()) return false;
  orderMessage = form.OrderMessage();
  return true;
}

}  // namespace

TfrmAusPathSelect::TfrmAusPathSelect(QWidget* parent, TRef<IHL7RequestData> requestData)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmAusPathSelect"));
  setWindowTitle(QString::fromLatin1(kAusPathCaption));
  // The callbacks capture the form, so that each prompt opens as its child. The presenter that
  // keeps them is owned by the form.
  TAusPathSelectDialogs dialogs;
  dialogs.Urgent = [this](TOrderPromptValues& values) { return PromptUrgent(this, values); };
  dialogs.CervicalSmear = [this](TOrderPromptValues& values) {
    return PromptCervicalSmear(this, values);
  };
  dialogs.Pregnant = [this](TOrderPromptValues& values) { return PromptPregnant(this, values); };
  dialogs.Caution = [this](TOrderPromptValues& values) { return PromptCaution(this, values); };
  dialogs.Specimen = [this](TSpecimenPrompt& prompt) { return PromptSpecimen(this, prompt); };
  // Only Yes gives true. Escape counts as Cancel in a Qt message box that has such a button, so
  // dismissing the question means no.
  dialogs.ConfirmYesCancel = [this](const std::string& text) {
    return ShowPlainMessageBox(QMessageBox::Warning, this, windowTitle(), AusPathText(text),
                               QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
  };
  FPresenter = std::make_unique<TAusPathSelectPresenter>(*this, std::move(dialogs));
  // The catalogue must exist before BuildControls, which places it in a layout and ties the search
  // box to it.
  HL7RequestSelector1 = new THL7RequestSelector(this, std::move(requestData));
  BuildControls();
  BindControls();
  ConnectControls();
  FPresenter->Model().SetErrorHandler(&FPresenter->ErrorHandler());
  // The opening values are set once the widgets exist and are connected, because the presenter may
  // call the view methods, which use those widgets without a check.
  FPresenter->InitialiseNew();
  // The date new requests get, until a request is selected.
  dtpRequestdate->SetHL7DateTime(FPresenter->Selected().DefaultDate());
  ShowPromptBoxes();
  UpdateActions();

  // Restoring the stored placement comes after BuildControls, which gives the form its designed
  // size; the other way round that size would replace the restored one.
  FGeometry = std::make_unique<TQtFormGeometry>(*this, kAusPathFormSection);
  try {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->RestoreForm(*FGeometry);
  } catch (const Exception&) {
    // The form keeps its designed size.
  }
}

// Saves the placement and writes the user's storage inside one write on the store. The inner
// handler closes that write before passing the exception on, and the outer one swallows it, since
// an exception leaving a destructor would end the program.
TfrmAusPathSelect::~TfrmAusPathSelect() {
  try {
    TRef<IFramework> framework = Framework();
    TRef<IebStore> store = framework->Store();
    // Without a store the settings are saved all the same, just not between a BeginWrite and an
    // EndWrite.
    if (store) store->BeginWrite();
    try {
      if (TRef<IebSettings> settings = framework->Settings()) settings->SaveForm(*FGeometry);
      if (TRef<IebStorage> user = framework->UserStorage()) user->UpdateFile();
    } catch (...) {
      if (store) store->EndWrite();
      throw;
    }
    if (store) store->EndWrite();
  } catch (const std::exception&) {
    // Losing the placement never stops the form from closing.
  }
}

// Lays out three rows (patient and providers, catalogue and requested list, notes and details)
// inside a scrolling body, with the button row below it. The widgets have parents, so Qt deletes
// them with the form. No signal is connected to the presenter yet, so nothing done here reaches
// it.
void TfrmAusPathSelect::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  // The fields scroll where the screen is too low for them; the buttons stay at the form's foot.
  auto* body = new QWidget(this);
  // The rows hang under this layout, so widgets created with the form as parent are moved to the
  // body when the layouts take them in. That is what makes them scroll.
  auto* fields = new QVBoxLayout(body);
  fields->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  fields->addLayout(top);

  auto* patientBox = new QGroupBox(QStringLiteral("Patient"), this);
  auto* patientLayout = new QVBoxLayout(patientBox);
  fraSmallPIDEditor1 = new TfraSmallPIDEditor(patientBox);
  patientLayout->addWidget(fraSmallPIDEditor1);
  top->addWidget(patientBox, 3);

  auto* providerColumn = new QVBoxLayout;
  top->addLayout(providerColumn, 2);
  pnlProviders = new QGroupBox(QStringLiteral("Providers"), this);
  auto* providerGrid = new QGridLayout(pnlProviders);
  providerGrid->addWidget(NewPlainLabel(QStringLiteral("Requested by:"), pnlProviders), 0, 0);
  cbxRequesting = new THL7XCNComboBox(pnlProviders);
  providerGrid->addWidget(cbxRequesting, 0, 1);
  providerGrid->addWidget(NewPlainLabel(QStringLiteral("Copies to"), pnlProviders), 1, 0,
                          Qt::AlignTop);
  FraXCNList1 = new TFraXCNList(pnlProviders);
  FraXCNList1->setMinimumHeight(90);
  providerGrid->addWidget(FraXCNList1, 1, 1);
  providerColumn->addWidget(pnlProviders, 1);
  pnlSpecificPractitioner = new QWidget(this);
  auto* specific = new QHBoxLayout(pnlSpecificPractitioner);
  specific->setContentsMargins(0, 0, 0, 0);
  specific->addWidget(NewPlainLabel(QStringLiteral("Specific Practitioner:"), this));
  xcnResultInterpreter = new TEditXCN(pnlSpecificPractitioner);
  xcnResultInterpreter->setFixedHeight(28);
  specific->addWidget(xcnResultInterpreter, 1);
  XCNEditButton1 = new TXCNEditButton(pnlSpecificPractitioner);
  XCNEditButton1->SetHL7XCNEdit(xcnResultInterpreter);
  specific->addWidget(XCNEditButton1);
  providerColumn->addWidget(pnlSpecificPractitioner);

  auto* middle = new QHBoxLayout;
  fields->addLayout(middle, 1);
  auto* catalogue = new QVBoxLayout;
  middle->addLayout(catalogue, 3);
  tcSource = new QTabBar(this);
  // The position of a caption is the tab index the presenter receives: "All" is 0 and "X-Ray" is
  // 4. Reordering or inserting a caption needs the same change in RequestTypeTab and
  // TabRequestType. The first addTab emits currentChanged, which is harmless as nothing is
  // connected to it yet.
  for (const char* caption : {"All", "Path", "Common", "Clinical", "X-Ray"})
    tcSource->addTab(QString::fromLatin1(caption));
  catalogue->addWidget(tcSource);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(NewPlainLabel(QStringLiteral("Search"), this));
  ebSelectionEdit1 = new TebSelectionEdit(this);
  ebSelectionEdit1->SetSelectionBox(HL7RequestSelector1);
  searchRow->addWidget(ebSelectionEdit1, 1);
  catalogue->addLayout(searchRow);
  HL7RequestSelector1->setMinimumHeight(220);
  catalogue->addWidget(HL7RequestSelector1, 1);

  auto* moves = new QVBoxLayout;
  moves->addStretch(1);
  btnAdd = new QPushButton(QStringLiteral(">"), this);
  btnAdd->setToolTip(QStringLiteral("Add"));
  btnAddAllTests = new QPushButton(QStringLiteral(">>"), this);
  btnAddAllTests->setToolTip(QStringLiteral("Add all"));
  btnRemove = new QPushButton(QStringLiteral("<"), this);
  btnRemove->setToolTip(QStringLiteral("Remove"));
  for (QPushButton* button : {btnRemove, btnAdd, btnAddAllTests}) {
    button->setFixedWidth(40);
    moves->addWidget(button);
  }
  moves->addStretch(1);
  middle->addLayout(moves);

  auto* chosen = new QVBoxLayout;
  middle->addLayout(chosen, 3);
  chosen->addWidget(NewPlainLabel(QStringLiteral("Requested"), this));
  tlbSelected = new QListWidget(this);
  chosen->addWidget(tlbSelected, 1);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(NewPlainLabel(QStringLiteral("Request date"), this));
  dtpRequestdate = new THL7DateEdit(this);
  // The two masks bound the precision of the date: at least a whole day, 8 digits, and at most
  // hours and minutes, 12 digits.
  dtpRequestdate->SetHL7MinimumMask("YYYYMMDD");
  dtpRequestdate->SetHL7MaximumMask("YYYYMMDDHHMM");
  dateRow->addWidget(dtpRequestdate, 1);
  chosen->addLayout(dateRow);
  auto* specimenRow = new QHBoxLayout;
  // The box has no text of its own. The link label beside it does the same job, and
  // ConnectControls leads both to SpecimenClicked.
  cbSpecimenTaken = new QCheckBox(this);
  specimenRow->addWidget(cbSpecimenTaken);
  lbSpecimenTaken = new QLabel(QStringLiteral("<a href=\"#\">Specimen Taken ...</a>"), this);
  lbSpecimenTaken->setMouseTracking(true);
  specimenRow->addWidget(lbSpecimenTaken);
  specimenRow->addStretch(1);
  chosen->addLayout(specimenRow);

  auto* bottom = new QHBoxLayout;
  fields->addLayout(bottom);
  auto* notesBox = new QGroupBox(QStringLiteral("Clinical Notes"), this);
  auto* notesLayout = new QVBoxLayout(notesBox);
  HL7RichEdit1 = new THL7RichEdit(notesBox);
  HL7RichEdit1->setMinimumHeight(110);
  // The catalogue and the requested list take the height the form gains.
  notesBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  notesLayout->addWidget(HL7RichEdit1);
  bottom->addWidget(notesBox, 3);

  auto* details = new QGroupBox(QStringLiteral("Request details"), this);
  auto* grid = new QGridLayout(details);
  cbUrgent = new QCheckBox(QStringLiteral("Urgent ..."), details);
  cbCaution = new QCheckBox(QStringLiteral("Caution ..."), details);
  cbCervicalSmear = new QCheckBox(QStringLiteral("Cervical smear ..."), details);
  cbPregnant = new QCheckBox(QStringLiteral("Patient pregnant ..."), details);
  cbHormTherapy = new QCheckBox(QStringLiteral("Hormone therapy"), details);
  cbFasting = new QCheckBox(QStringLiteral("Fasting"), details);
  cbRadioTherapy = new QCheckBox(QStringLiteral("Radiotherapy"), details);
  HL7CheckBox1 = new THL7CheckBox(details);
  HL7CheckBox1->setText(QStringLiteral("Confidential"));
  HL7CheckBox2 = new THL7CheckBox(details);
  HL7CheckBox2->setText(QStringLiteral("Inpatient..."));
  // The boxes fill the grid downwards, five to a column: cbRadioTherapy is at 6, which gives row 6
  // % 5 = 1 and column 6 / 5 = 1. The nine boxes stay within rows 0 to 4, which is why the
  // financial class starts at row 5. A tenth box would still fit the second column; an eleventh
  // would open a third.
  const QCheckBox* boxes[] = {cbUrgent,       cbCaution,     cbCervicalSmear,
                              cbPregnant,     cbHormTherapy, cbFasting,
                              cbRadioTherapy, HL7CheckBox1,  HL7CheckBox2};
  int at = 0;
  for (const QCheckBox* box : boxes) {
    grid->addWidget(const_cast<QCheckBox*>(box), at % 5, at / 5);
    ++at;
  }
  grid->addWidget(NewPlainLabel(QStringLiteral("Financial class"), details), 5, 0);
  cbxFinancialClass = new THL7LookupComboBox(details);
  grid->addWidget(cbxFinancialClass, 5, 1);
  grid->addWidget(NewPlainLabel(QStringLiteral("Lab to fill request"), details), 6, 0);
  cbxFiller = new THL7HDComboBox(details);
  // Sorting is off so that the entries keep the order the presenter gives them, with "Add New
  // Recipient..." closing the list.
  cbxFiller->SetSorted(false);
  cbxFiller->setMinimumWidth(180);
  grid->addWidget(cbxFiller, 6, 1);
  cbPCEHRWithdrawConsent =
      new QCheckBox(QStringLiteral("Do not send reports to My Health Record"), details);
  grid->addWidget(cbPCEHRWithdrawConsent, 7, 0, 1, 2);
  cbUploadOrderHubWithdrawConsent =
      new QCheckBox(QStringLiteral("Do not upload this Order to the Order Hub"), details);
  grid->addWidget(cbUploadOrderHubWithdrawConsent, 8, 0, 1, 2);
  bottom->addWidget(details, 2);

  auto* buttonRow = new QHBoxLayout;
  btnSuggestedOrders = new QPushButton(QStringLiteral("Suggested Orders"), this);
  // Nothing in the program offers suggestions to this form.
  btnSuggestedOrders->setEnabled(false);
  buttonRow->addWidget(btnSuggestedOrders);
  buttonRow->addStretch(1);
  ebButtons1 = new TebButtons(this);
  ebButtons1->SetOKButton(true);
  ebButtons1->SetCancelButton(true);
  ebButtons1->SetOK_Caption(QStringLiteral("&OK"));
  ebButtons1->setMinimumHeight(41);
  buttonRow->addWidget(ebButtons1, 1);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the body grow with the form; otherwise it would keep its own preferred size and the
  // stretching lists would gain nothing.
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  outer->addLayout(buttonRow);

  auto* menu = new QMenu(this);
  actPopupAddToCommon = menu->addAction(QStringLiteral("Add to Common"));
  actPopupRemove = menu->addAction(QStringLiteral("Remove"));
  HL7RequestSelector1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The two actions are enabled anew each time the menu opens. Both need a current row; adding is
  // off on the tab that belongs to rtMRU and removing is on only there. The signal gives the
  // position in the catalogue's coordinates, hence the mapping to the screen.
  connect(HL7RequestSelector1, &QWidget::customContextMenuRequested, this, [this, menu](QPoint at) {
    const bool current = HL7RequestSelector1->ItemIndex() >= 0;
    const bool common = tcSource->currentIndex() == RequestTypeTab(THL7OrderRequestType::rtMRU);
    actPopupAddToCommon->setEnabled(current && !common);
    actPopupRemove->setEnabled(current && common);
    menu->exec(HL7RequestSelector1->mapToGlobal(at));
  });
  ResizeWithinScreen(*this, QSize(1180, 860));
}

// Ties the input controls to fields of the presenter's model, so their values need no copying code
// here. The field names are plain text that the compiler does not check: a changed spelling still
// builds, so they have to be kept as the model has them.
void TfrmAusPathSelect::BindControls() {
  THL7EditingModel* model = &FPresenter->Model();
  BoundToField(cbxRequesting, model, THL7SegmentType::sORC, "Ordering_Provider");
  BoundToField(FraXCNList1, model, THL7SegmentType::sOBR, "Result_Copies_To_List");
  BoundToField(xcnResultInterpreter, model, THL7SegmentType::sOBR,
               "Principle_Result_Interpeter_Name");
  BoundToField(HL7RichEdit1, model, THL7SegmentType::sOBX, "Freetext_value");
  BoundToField(HL7CheckBox1, model, THL7SegmentType::sPV1, "VIP_Indicator");
  // These two boxes stand for coded fields and not for booleans: "V1" is the checked value of the
  // first and "I" that of the second, and for both the unchecked value may be empty.
  HL7CheckBox1->SetHL7CheckedValue("V1");
  HL7CheckBox1->SetHL7UncheckedValueCanBeEmpty(true);
  BoundToField(HL7CheckBox2, model, THL7SegmentType::sPV1, "Patient_Class");
  HL7CheckBox2->SetHL7CheckedValue("I");
  HL7CheckBox2->SetHL7UncheckedValueCanBeEmpty(true);
  // This is the field LabChanged reads back, so the lab box and the presenter's laboratory are one
  // value and not two.
  BoundToField(cbxFiller, model, THL7SegmentType::sMSH, "Receiving_Facility");
  fraSmallPIDEditor1->SetHL7Model(model);
  // The financial class only gets its table here and is not bound to a model field.
  // ShowPromptBoxes fills it from the form values and actOKExecute copies it back.
  cbxFinancialClass->SetHL7Table(kAusPathFinancialClassTable);
  // Registrar services that do not offer the directory interface are passed over, and the
  // requester box then gets no doctors from here.
  if (TRef<IHL7RegistrarDirectory> directory =
          Supports<IHL7RegistrarDirectory>(HL7RegistrarServices()))
    cbxRequesting->SetXCNItems(directory->PracticeDoctors());
}

// Connects the user's actions to the presenter. The check boxes use clicked and the lab box
// activated, which Qt emits for user actions but not for setChecked or a selection made by code,
// so the view methods can set these widgets without starting a loop.
void TfrmAusPathSelect::ConnectControls() {
  HL7RequestSelector1->OnRequestMade = [this](QObject*, THL7OrderRequestType type,
                                              const TRef<TRequestItem>& request) {
    FPresenter->RequestMade(type, request);
    UpdateActions();
  };
  HL7RequestSelector1->OnRequestsMade = [this](THL7OrderRequestType type,
                                               const TRef<TRequestList>& requests) {
    // A null list is skipped, but the buttons are still refreshed.
    if (requests) FPresenter->RequestsMade(type, *requests);
    UpdateActions();
  };
  HL7RequestSelector1->OnFilterChanged = [this](QObject*) { UpdateActions(); };
  // The connection belongs to the selection model in place now. Giving the view another item model
  // would replace it, and this connection would have to be made again.
  connect(HL7RequestSelector1->VST()->selectionModel(), &QItemSelectionModel::selectionChanged,
          this, [this] { UpdateActions(); });
  connect(tcSource, &QTabBar::currentChanged, this, [this](int index) { tcSourceChange(index); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { actAddExecute(); });
  connect(btnAddAllTests, &QPushButton::clicked, this, [this] { actAddAllTestsExecute(); });
  connect(btnRemove, &QPushButton::clicked, this, [this] { actRemoveExecute(); });
  connect(tlbSelected, &QListWidget::itemDoubleClicked, this, [this] { actRemoveExecute(); });
  // Rebuilding the list changes its current row several times. The guard keeps those steps, such
  // as the -1 after clear(), from changing the presenter's selected test.
  connect(tlbSelected, &QListWidget::currentRowChanged, this, [this](int row) {
    if (FShowing) return;
    FPresenter->SelectItem(row);
    UpdateActions();
  });
  // editingFinished comes with Enter or the loss of focus, so the presenter gets a finished date
  // and not one for each keystroke.
  connect(dtpRequestdate, &QLineEdit::editingFinished, this, [this] {
    if (!FShowing) FPresenter->RequestDateChanged(dtpRequestdate->HL7DateTime());
  });
  PromptBoxClicked(cbUrgent, &TAusPathSelectPresenter::UrgentClicked);
  PromptBoxClicked(cbCervicalSmear, &TAusPathSelectPresenter::CervicalSmearClicked);
  PromptBoxClicked(cbPregnant, &TAusPathSelectPresenter::PregnantClicked);
  PromptBoxClicked(cbCaution, &TAusPathSelectPresenter::CautionClicked);
  PromptBoxClicked(cbSpecimenTaken, &TAusPathSelectPresenter::SpecimenClicked);
  // A click on the link does not change the box, so the opposite of its state is passed on: an
  // unchecked box calls SpecimenClicked(true), and if that returns false it stays unchecked.
  // setChecked does not emit clicked, so the presenter is asked once.
  connect(lbSpecimenTaken, &QLabel::linkActivated, this, [this] {
    cbSpecimenTaken->setChecked(FPresenter->SpecimenClicked(!cbSpecimenTaken->isChecked()));
  });
  FSpecimenFilter.Install(lbSpecimenTaken, this);
  // Item views receive mouse and drag events on their viewport, so both the drop setting and the
  // event filters go there and not on the view itself.
  for (QWidget* list : {HL7RequestSelector1->VST()->viewport(), tlbSelected->viewport()})
    list->setAcceptDrops(true);
  FRequestsFilter.Install(HL7RequestSelector1->VST()->viewport(), this);
  FSelectedFilter.Install(tlbSelected->viewport(), this);
  // Fasting and the two therapies have no dialog to confirm them, so the boxes write their values
  // straight into the prompts.
  connect(cbFasting, &QCheckBox::clicked, this,
          [this](bool checked) { FPresenter->Prompts().Fasting = checked; });
  connect(cbHormTherapy, &QCheckBox::clicked, this,
          [this](bool checked) { FPresenter->Prompts().HormonalTherapy = checked; });
  connect(cbRadioTherapy, &QCheckBox::clicked, this,
          [this](bool checked) { FPresenter->Prompts().RadioTherapy = checked; });
  connect(cbPCEHRWithdrawConsent, &QCheckBox::clicked, this,
          [this](bool checked) { FPresenter->PCEHRWithdrawConsentClicked(checked); });
  connect(cbUploadOrderHubWithdrawConsent, &QCheckBox::clicked, this,
          [this](bool checked) { FPresenter->Form().UploadOrderHubWithdrawConsent = checked; });
  connect(cbxFiller, &QComboBox::activated, this, [this] { LabChosen(); });
  FFillerFilter.Install(cbxFiller, this);
  connect(actPopupAddToCommon, &QAction::triggered, this,
          [this] { HL7RequestSelector1->RequestItemAdd(); });
  connect(actPopupRemove, &QAction::triggered, this,
          [this] { HL7RequestSelector1->RequestItemRemove(); });
  ebButtons1->SetOnOKButtonClick([this](TebButtons*) { actOKExecute(); });
  ebButtons1->SetOnCancelButtonClick([this](TebButtons*) { reject(); });
  // Whether OK is enabled depends on the text of the patient fields, so an edit in one of them
  // refreshes the buttons. Line edits added to the frame after this point would not be connected.
  // The cast holds because findChildren returned line edits only.
  for (QWidget* field : fraSmallPIDEditor1->findChildren<QLineEdit*>())
    connect(static_cast<QLineEdit*>(field), &QLineEdit::textChanged, this,
            [this] { UpdateActions(); });
}

// Qt has already flipped the box when clicked arrives, and the presenter's answer then decides:
// ticking sends true, and if the method returns false the tick is taken off again. The member
// pointer lets five boxes share this code.
void TfrmAusPathSelect::PromptBoxClicked(QCheckBox* box,
                                         bool (TAusPathSelectPresenter::*click)(bool)) {
  connect(box, &QCheckBox::clicked, this, [this, box, click](bool checked) {
    const bool kept = ((*FPresenter).*click)(checked);
    box->setChecked(kept);
  });
}

// Gathers what only the form can supply, the logged-in user and the rights, passes it to the
// presenter and then brings the widgets in line. The presenter comes first, since the consent hint
// and the boxes are read from it afterwards.
void TfrmAusPathSelect::SetUp(const TAusPathSelectSetup& setup) {
  TRef<IHL7XCN> user;
  bool nonMedical = false;
  if (TRef<IebLogin> security = Framework()->Security()) {
    // The logged-in user is looked up only when the caller named none; the rights are read in both
    // cases.
    if (!setup.UserXCN) user = security->UserXCN();
    if (TRef<IHL7Security> rights = security->UserRights()) nonMedical = rights->isNonMedicalUser();
  }
  FPresenter->SetUp(setup, user, nonMedical);
  cbPCEHRWithdrawConsent->setToolTip(AsPlainText(AusPathText(FPresenter->PCEHRConsentHint())));
  // The patient frame uses the connection in three places, its model, the patient finder and the
  // lookup, so they have to be given the same one. Without a connection they stay as they were
  // created.
  if (setup.Connection) {
    fraSmallPIDEditor1->PIDFrameModel().SetConnection(setup.Connection);
    fraSmallPIDEditor1->PIDFrameModel().HL7PatientFinder().SetServerConnection(setup.Connection);
    fraSmallPIDEditor1->SetLookupConnection(setup.Connection);
  }
  // For a bulk order the patient, the providers and the laboratory are shown but cannot be
  // changed, while the catalogue and the requested list stay usable.
  if (setup.IsBulk) {
    for (QWidget* panel : {static_cast<QWidget*>(fraSmallPIDEditor1), pnlSpecificPractitioner,
                           pnlProviders, static_cast<QWidget*>(cbxFiller)})
      SetControlTreeEnabled(panel, false);
  }
  ShowPromptBoxes();
  UpdateActions();
}

// Qt sends this event on each show, so the flag limits the load to the first one. The zero timer
// returns to the event loop before the load starts, and with the form as its context it is dropped
// if the form is destroyed first.
void TfrmAusPathSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FraXCNList1->SetEditorButtons(TEditorButtons::ebSimple);
  if (FDeferredLoadPosted) return;
  FDeferredLoadPosted = true;
  QTimer::singleShot(0, this, [this] { DeferredLoad(); });
}

// Runs from a timer, so exceptions are handled here and not left to Qt's event loop. An EAbort
// ends the load without a message and other errors are shown. In both cases the form stays open,
// FDeferredLoadDone is set and the buttons are refreshed.
void TfrmAusPathSelect::DeferredLoad() {
  try {
    // The class name as the log has always shown it, without the namespace.
    std::string formClass = metaObject()->className();
    // Keeps what follows the last colon: in "halyard::TfrmAusPathSelect" that colon is at 8, so
    // the text from 9 on, "TfrmAusPathSelect", remains. A name without a colon is kept whole.
    formClass =
        formClass.substr(formClass.rfind(':') == std::string::npos ? 0 : formClass.rfind(':') + 1);
    FPresenter->DeferredLoad(formClass, [this] {
      HL7RequestSelector1->SetClearFilterOnSelect(false);
      HL7RequestSelector1->Retrievedata();
    });
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
  FDeferredLoadDone = true;
  UpdateActions();
}

// Takes the texts as they stand in the widgets at this moment, so the OK button and the validation
// judge what is typed now. The result is a copy and has to be read again after further edits.
TAusPathPatientEntry TfrmAusPathSelect::PatientEntry() const {
  TAusPathPatientEntry entry;
  entry.Surname = fraSmallPIDEditor1->edSurname->text().toStdString();
  entry.FirstName = fraSmallPIDEditor1->edFirstname->text().toStdString();
  entry.EMail = fraSmallPIDEditor1->edEmail->text().toStdString();
  entry.Mobile = fraSmallPIDEditor1->edMobilePhone->text().toStdString();
  return entry;
}

bool TfrmAusPathSelect::HavePatient() const {
  return FPresenter->HavePatient(PatientEntry());
}

// Works out the button states afresh from the widgets and the presenter, so it may be called at
// any time and as often as needed. Handlers that change a selection, a filter or the requested
// list have to end with it, or the buttons would show the earlier state.
void TfrmAusPathSelect::UpdateActions() {
  btnAdd->setEnabled(HL7RequestSelector1->ItemIndex() >= 0);
  btnAddAllTests->setEnabled(!HL7RequestSelector1->Filter().empty() ||
                             HL7RequestSelector1->Count() > 1);
  btnRemove->setEnabled(tlbSelected->currentRow() >= 0);
  ebButtons1->btnOKButton()->setEnabled(FPresenter->OKEnabled(PatientEntry()));
}

// A tab set by ShowTab is ignored, as the presenter already knows of it. An error from the
// presenter, such as the one for an unknown tab index, is shown as a message and does not leave
// the slot.
void TfrmAusPathSelect::tcSourceChange(int index) {
  if (FShowing) return;
  try {
    FPresenter->TabChanged(index);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
  UpdateActions();
}

// Dropping a catalogue row on the requested list also ends here, so the current row is checked
// again and not taken for granted from the state of the button.
void TfrmAusPathSelect::actAddExecute() {
  if (HL7RequestSelector1->ItemIndex() < 0) return;
  HL7RequestSelector1->SelectCurrentItem();
  UpdateActions();
}

// With a filter and at most one row selected, the filtered rows are all selected first; a
// selection of several rows is respected. If a filter leaves 20 rows and one is selected, 20 are
// offered and the question is asked, as it starts at 16; with 3 of them selected, only those 3 are
// added. Without a filter the existing selection counts, never the whole catalogue.
void TfrmAusPathSelect::actAddAllTestsExecute() {
  QItemSelectionModel* selection = HL7RequestSelector1->VST()->selectionModel();
  if (!HL7RequestSelector1->Filter().empty() && HL7RequestSelector1->SelectedCount() <= 1)
    HL7RequestSelector1->VST()->selectAll();
  const int count = static_cast<int>(selection->selectedRows().size());
  // A single row is not handled here, and AddSelected runs only after the presenter has agreed to
  // the number.
  if (count > 1 && FPresenter->ConfirmAddAll(count)) HL7RequestSelector1->AddSelected();
  UpdateActions();
}

// The presenter knows which test is selected, so no row is passed. The shown list follows when
// SelectedListChanged rebuilds it.
void TfrmAusPathSelect::actRemoveExecute() {
  FPresenter->RemoveSelected();
  UpdateActions();
}

// Repeats the check behind the button, so a call that comes by another way does nothing while the
// order is incomplete.
void TfrmAusPathSelect::actOKExecute() {
  if (!FPresenter->OKEnabled(PatientEntry())) return;
  // Has to come before OK, which builds the order from the form values; a later copy would miss
  // the message.
  FPresenter->Form().FinancialClass = cbxFinancialClass->HL7Code();
  // Stays false unless OK returns true. A validation that ends in the silent abort therefore
  // leaves the form open with its entries, and the user can correct them.
  bool close = false;
  const bool ran = RunsToTheEnd([&] { close = FPresenter->OK(PatientEntry(), this); });
  if (ran && close) accept();
}

// An ordinary laboratory needs nothing more here, since the box is bound to the model. For "Add
// New Recipient..." the lab is emptied in the box and in the presenter before the page opens, so
// that this caption does not remain as the receiving facility.
void TfrmAusPathSelect::LabChosen() {
  if (cbxFiller->currentText() != QString::fromLatin1(kAddNewRecipient)) return;
  cbxFiller->SetHD(nullptr);
  FPresenter->SetLab(nullptr);
  try {
    FPresenter->AddNewRecipient();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

// The button bar is offered the key first. What it does not take goes to QDialog, which closes the
// form on Escape.
void TfrmAusPathSelect::keyPressEvent(QKeyEvent* event) {
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

// Returns one of the two constants and never a pointer into the dragged data, so the result stays
// valid once the drag is over. Null means that the row did not come from one of this form's lists.
const char* TfrmAusPathSelect::DragSourceName(const QMimeData* data) const {
  if (!data || !data->hasFormat(QString::fromLatin1(kAusPathRowMime))) return nullptr;
  const QByteArray from = data->data(QString::fromLatin1(kAusPathRowMime));
  if (from == kAusPathFromCatalogue) return kAusPathFromCatalogue;
  if (from == kAusPathFromSelected) return kAusPathFromSelected;
  return nullptr;
}

// Handles dragging for both lists: a press arms, a move past the threshold starts the drag, enter
// and move events decide whether the target takes it, and the drop acts. True keeps the event from
// the list; false lets the list treat it as usual.
bool TfrmAusPathSelect::ListDragEvent(QWidget* list, QEvent* event) {
  const bool ontoSelected = list == tlbSelected->viewport();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A press on a row already selected may start a drag; elsewhere the press selects, and
      // a move extends the selection as usual.
      QAbstractItemView* view =
          ontoSelected ? static_cast<QAbstractItemView*>(tlbSelected) : HL7RequestSelector1->VST();
      const QModelIndex row = view->indexAt(mouse->position().toPoint());
      // The filter sees the press before the list does, so isSelected tells the state before this
      // click. Pressing an unselected row therefore selects it, and it takes a second press to
      // drag it.
      FDragArmed = mouse->button() == Qt::LeftButton && row.isValid() &&
                   view->selectionModel()->isSelected(row);
      FDragStart = mouse->position().toPoint();
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A small slip of the mouse remains a click: with a start distance of 10, a move of 6 across
      // and 3 down counts as 9 and starts nothing.
      if (!FDragArmed || !(mouse->buttons() & Qt::LeftButton) ||
          (mouse->position().toPoint() - FDragStart).manhattanLength() <
              QApplication::startDragDistance())
        return false;
      const bool fromSelected = ontoSelected;
      // A drag stands for the current row of its list, as the buttons do, so without a current row
      // there is nothing to drag.
      if (fromSelected ? tlbSelected->currentRow() < 0 : HL7RequestSelector1->ItemIndex() < 0)
        return false;
      // The drag object takes over the data, and Qt deletes the drag object itself, so neither is
      // freed here.
      auto* data = new QMimeData;
      data->setData(QString::fromLatin1(kAusPathRowMime),
                    fromSelected ? kAusPathFromSelected : kAusPathFromCatalogue);
      auto* drag = new QDrag(list);
      drag->setMimeData(data);
      // Disarmed before exec, which returns only when the drag is over, so that further moves need
      // a new press to start another drag.
      FDragArmed = false;
      drag->exec(Qt::MoveAction);
      // A list that refused the row hears no leave: the caption comes back when the drag ends.
      EndDragFeedback();
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // One cast serves both cases, because QDragEnterEvent derives from QDragMoveEvent.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const char* from = DragSourceName(drag->mimeData());
      // Only the form's own rows are taken, and only they change the caption.
      if (!from) {
        drag->ignore();
        return true;
      }
      // Each list takes rows of the other one only.
      const bool accept = ontoSelected ? std::string(from) == kAusPathFromCatalogue
                                       : std::string(from) == kAusPathFromSelected;
      // The caption is kept only once per drag. Further move events find it already stored;
      // otherwise they would save the diagnostic text in its place.
      if (FCaptionBeforeDrag.isNull()) FCaptionBeforeDrag = windowTitle();
      setWindowTitle(AusPathText(DragFeedbackCaption(ontoSelected, accept, from)));
      if (accept) {
        drag->setDropAction(Qt::MoveAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::DragLeave:
      EndDragFeedback();
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const char* from = DragSourceName(drop->mimeData());
      // The caption is put back before the row is moved, and also when the drop turns out to be
      // foreign.
      EndDragFeedback();
      if (!from) return true;
      // The drop names a list and not a row: adding takes the catalogue's current row and removing
      // takes the presenter's selected test, the same as the buttons.
      if (ontoSelected && std::string(from) == kAusPathFromCatalogue) actAddExecute();
      if (!ontoSelected && std::string(from) == kAusPathFromSelected) actRemoveExecute();
      drop->acceptProposedAction();
      return true;
    }
    default:
      return false;
  }
}

// Builds the diagnostic line shown as the caption during a drag. A catalogue row over the
// requested list gives "HL7RequestSelector1.Accept = True!  Source.ClassName =
// THL7RequestSelector"; without a source the class reads "nil".
std::string TfrmAusPathSelect::DragFeedbackCaption(bool ontoSelected, bool accept,
                                                   const char* source) const {
  // The source by its class, as the list widgets are named in the form.
  std::string sourceClass = "nil";
  if (source)
    sourceClass =
        std::string(source) == kAusPathFromCatalogue ? "THL7RequestSelector" : "TRzTabbedListBox";
  return std::string(ontoSelected ? "HL7RequestSelector1.Accept = "
                                  : "HL7RequestSelector1DragOver.Accept = ") +
         (accept ? "True" : "False") + "!  Source.ClassName = " + sourceClass;
}

// A null string marks that no caption is stored. A drop and the end of exec both call this, so the
// second call must find nothing left to do.
void TfrmAusPathSelect::EndDragFeedback() {
  // The diagnostic line goes when the drag does; the form's own caption comes back.
  if (FCaptionBeforeDrag.isNull()) return;
  setWindowTitle(FCaptionBeforeDrag);
  FCaptionBeforeDrag = QString();
}

// Serves the two list viewports, the specimen label and the lab box. Events that are not used up
// here go on to QDialog.
bool TfrmAusPathSelect::eventFilter(QObject* watched, QEvent* event) {
  if (FRequestsFilter.Watches(watched) || FSelectedFilter.Watches(watched))
    if (ListDragEvent(static_cast<QWidget*>(watched), event)) return true;
  // The hint is asked for when the mouse enters the label, so it describes the test selected at
  // that moment. Carriage returns become line feeds to give line breaks in the tool tip.
  if (FSpecimenFilter.Watches(watched) && event->type() == QEvent::Enter)
    lbSpecimenTaken->setToolTip(
        AsPlainText(AusPathText(FPresenter->SpecimenHint()).replace('\r', '\n')));
  if (FFillerFilter.Watches(watched) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Delete and Backspace empty the lab as a whole, in the box and in the presenter. The key is
    // consumed so that the box does not also edit its text.
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
      cbxFiller->SetHD(nullptr);
      FPresenter->SetLab(nullptr);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The view

void TfrmAusPathSelect::SelectedListChanged(int count, int selected) {
  // The list is rebuilt from the presenter's items under the guard, because clear() and
  // setCurrentRow() both report row changes. A selected value of -1 leaves no current row, and
  // UpdateActions then disables the remove button.
  FShowing = true;
  tlbSelected->clear();
  for (int index = 0; index < count; ++index)
    tlbSelected->addItem(AusPathText(FPresenter->ItemText(index)));
  tlbSelected->setCurrentRow(selected);
  FShowing = false;
  UpdateActions();
}

// The guard keeps a value that is only being shown from being reported back to the presenter as an
// edit of the request date.
void TfrmAusPathSelect::ShowSelectedItem(const std::string& requestDate, bool specimenTaken) {
  FShowing = true;
  dtpRequestdate->SetHL7DateTime(requestDate);
  cbSpecimenTaken->setChecked(specimenTaken);
  FShowing = false;
}

// Only shows values: the boxes react to clicked, which setChecked does not emit, so no prompt
// dialog opens here. It has to be called after the prompts or form values were changed by other
// code.
void TfrmAusPathSelect::ShowPromptBoxes() {
  const TOrderPromptValues& prompts = FPresenter->Prompts();
  cbUrgent->setChecked(prompts.Urgent);
  cbCervicalSmear->setChecked(prompts.CervicalSmearChecked);
  cbPregnant->setChecked(prompts.PregnantChecked);
  cbCaution->setChecked(prompts.CautionChecked);
  cbFasting->setChecked(prompts.Fasting);
  cbHormTherapy->setChecked(prompts.HormonalTherapy);
  cbRadioTherapy->setChecked(prompts.RadioTherapy);
  cbPCEHRWithdrawConsent->setChecked(FPresenter->Form().PCEHRWithdrawConsent);
  cbUploadOrderHubWithdrawConsent->setChecked(FPresenter->Form().UploadOrderHubWithdrawConsent);
  // An empty value leaves the box alone. The user's choice reaches the form values only at OK, so
  // clearing the box here would lose a choice made before that.
  if (!FPresenter->Form().FinancialClass.empty())
    cbxFinancialClass->SetHL7Code(FPresenter->Form().FinancialClass);
}

// A facility the presenter regards as empty is shown as null, so the box has no entry selected and
// not a blank one.
void TfrmAusPathSelect::LabChanged() {
  const TRef<IHL7HD> lab = FPresenter->Model().MSH()->GetReceiving_Facility();
  cbxFiller->SetHD(FPresenter->LabEmpty() ? nullptr : lab);
}

void TfrmAusPathSelect::ShowRecipients(const std::vector<std::string>& entries) {
  const TRef<IHL7HDList> items = NewHDList(nullptr);
  for (const std::string& entry : entries) {
    // "Add New Recipient..." is an entry of its own, shown by its namespace.
    if (entry.empty() || entry == kAddNewRecipient)
      items->Add(MakeRef<TDefaultHD>(entry, "", ""));
    else
      items->Add(TextToHD(entry));
  }
  // The laboratory is shown again after the items are replaced, so that the box still matches the
  // model when the list is reloaded.
  cbxFiller->SetHDItems(items);
  LabChanged();
}

// setCurrentIndex emits currentChanged when the tab changes; without the guard the presenter's own
// tab change would return to it as a new one.
void TfrmAusPathSelect::ShowTab(int tab) {
  FShowing = true;
  tcSource->setCurrentIndex(tab);
  FShowing = false;
}

void TfrmAusPathSelect::SetDisplayedType(THL7OrderRequestType type) {
  HL7RequestSelector1->SetDisplayedType(type);
}

void TfrmAusPathSelect::ApplyAllFilter(const TRef<TRequestItem>& item) {
  HL7RequestSelector1->ApplyCurrentAllFilterToNewRequestType(item);
}

// Stops at the last row: of 5 rows, row 3 moves to 4 and row 4 stays. With no current row, -1,
// nothing is selected.
void TfrmAusPathSelect::MoveCatalogueRowDown() {
  const int row = HL7RequestSelector1->ItemIndex();
  if (row >= 0 && row < HL7RequestSelector1->Count() - 1)
    HL7RequestSelector1->SetItemIndex(row + 1);
}

void TfrmAusPathSelect::ClearSearchFilter() {
  ebSelectionEdit1->ClearFilter();
}

void TfrmAusPathSelect::ClearCatalogueSelection() {
  HL7RequestSelector1->VST()->clearSelection();
}

// The list was changed in the model and not through this frame, so the frame is told to show it
// anew.
void TfrmAusPathSelect::CopiesToChanged() {
  FraXCNList1->RefreshContent();
}

// ---------------------------------------------------------------------------------------------
// Entry points

void TfrmAusPathSelect::SetFormRunner(TFormRunner runner) {
  // Applies to the forms opened after this call. An empty runner brings back exec(), so code that
  // installs one for a while has to reset it when done.
  AusPathFormRunner() = std::move(runner);
}

// Opens the form for a known patient. No user is named, so SetUp falls back on the logged-in one.
// The result is false after a cancel, and orderMessage then keeps its content.
bool TfrmAusPathSelect::ConstructOrder(const TRef<IPID>& pid, const TRef<IOBR>& obr,
                                       std::string& orderMessage, const std::string& pcehrExist,
                                       const TRef<IHL7CEList>& defaultCodes,
                                       const TRef<IHL7Connect>& serverConnection,
                                       TExtendedBoolean pcehrPatientConsent) {
  TAusPathSelectSetup setup;
  setup.PID = pid;
  setup.OBR = obr;
  setup.PCEHRExists = pcehrExist;
  setup.DefaultCodes = defaultCodes;
  setup.Connection = serverConnection;
  setup.PCEHRPatientConsent = pcehrPatientConsent;
  return AusPathShowOrderDialog(setup, orderMessage);
}

// The bulk flag locks the patient, provider and laboratory parts of the form, and the order skips
// validation on OK. No connection is passed, so SetUp gives the patient frame none.
bool TfrmAusPathSelect::ConstructRCPABulkOrder(const TRef<IPID>& pid, const TRef<IOBR>& obr,
                                               std::string& orderMessage,
                                               const TRef<IHL7XCN>& rcpaProvider) {
  TAusPathSelectSetup setup;
  setup.PID = pid;
  setup.OBR = obr;
  setup.IsBulk = true;
  setup.RCPAProvider = rcpaProvider;
  return AusPathShowOrderDialog(setup, orderMessage);
}

// Starts without a patient or an earlier request. The user given here takes precedence over the
// logged-in one, who is looked up only if this one is null.
bool TfrmAusPathSelect::ConstructOrderHalyard(const TRef<IHL7XCN>& userXCN,
                                              std::string& orderMessage,
                                              const TRef<IHL7Connect>& serverConnection) {
  TAusPathSelectSetup setup;
  setup.UserXCN = userXCN;
  setup.Connection = serverConnection;
  return AusPathShowOrderDialog(setup, orderMessage);
}

// Loads an existing order into the presenter in place of SetUp. The boxes are therefore refreshed
// here by a separate call, which SetUp otherwise makes itself. Running the form and judging the
// result follow the same rule as for a new order.
bool TfrmAusPathSelect::EditOrder(const TRef<IMESSAGE_ORM>& orm, std::string& orderMessage) {
  TfrmAusPathSelect form;
  form.Presenter().EditOrder(orm);
  form.ShowPromptBoxes();
  const TFormRunner& runner = AusPathFormRunner();
  BelongToWindow(form, DialogOwnerWindow());
  const int result = runner ? runner(form) : form.exec();
  // The caller's text is replaced only by an accepted, non-empty order, so cancelling an edit
  // leaves orderMessage as it was.
  if (result != QDialog::Accepted || form.OrderMessage().empty()) return false;
  orderMessage = form.OrderMessage();
  return true;
}

}  // namespace halyard
