/*
 * Edits one patient's PID in a tabbed dialog that works on an editing model of its own. Controls
 * are bound to named PID fields: Load fills them from the model and saving puts edits back, so
 * handlers that write to the PID directly, such as DOBExit, reload afterwards. Leaving a name
 * field, changing page and pressing OK all run Apply. OK then removes invalid entries, cleans and
 * validates, after which a modal form hands its PID to the caller and a modeless one saves it to
 * the server. Modeless forms are kept in a static list, so that a patient already open is brought
 * forward instead of opened twice.
 */
#include "dialogs_ui/records/FPIDEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

#include "config/ConfigTextRoutines.h"
#include "config/EditingModelConfig.h"
#include "controls_ui/DImages.h"
#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebFormManager.h"
#include "convert/ebPIDCleaner.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebSubNotify.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FAddCXDVACard.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "dialogs_ui/datatypes/FDLNEdit.h"
#include "dialogs_ui/datatypes/FXPNEdit.h"
#include "dialogs_ui/datatypes/FraCXListEdit.h"
#include "dialogs_ui/datatypes/FraXADListEdit.h"
#include "dialogs_ui/datatypes/FraXPNListEdit.h"
#include "dialogs_ui/datatypes/FraXTNListEdit.h"
#include "dialogs_ui/datatypes/HL7EditXPN.h"
#include "dialogs_ui/lookups/ThreadedExchange.h"
#include "dialogs_ui/records/FHTMLList.h"
#include "dialogs_ui/records/PIDEditRules.h"
#include "dialogs_ui/records/PatientAlertsUI.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"
#include "util/LevenshteinDistance.h"
#include "util/ebError.h"

namespace halyard {

namespace {

// Pixels at 96 DPI; BuildButtons scales it to the screen.
constexpr int kButtonPanelHeight = 32;
// Position in the shared image list of the icon that the Addresses tab shows while similar
// addresses exist.
constexpr int kDuplicateAddressImage = 31;
// The warning label's link must carry exactly this target, because BuildOtherPages ignores every
// other link.
constexpr const char* kDuplicatesLink = "viewDuplicates";

// The list is created on first use and does not own its entries: EditPIDNonModal adds a form and
// the form's destructor takes it out.
std::vector<TFrmPIDEdit*>& OpenEditors() {
  static std::vector<TFrmPIDEdit*> editors;
  return editors;
}

QLabel* Caption(const char* text, QWidget* parent) {
  return NewPlainLabel(QString::fromUtf8(text), parent);
}

// The legal name as the form edits it: the first name, typed or not. The list's legal slot of a
// patient whose first name has no type would only be an empty name appended for it.
TRef<IHL7XPN> LegalName(const TRef<IPID>& pid) {
  const TRef<IHL7XPN> first = pid->GetPatient_Name(0);
  return IsXPNAssigned(first) ? first
                              : pid->GetPatient_Name_List()->GetSpecificItem(TXPNType::xpnLegal);
}

// Gives null for a null PID or one without names, so callers must test the result before building
// a caption or message.
TRef<IHL7XPN> FirstName(const TRef<IPID>& pid) {
  return pid && pid->GetPatient_Name_Count() > 0 ? pid->GetPatient_Name(0) : nullptr;
}

// The health-identifier calls sent through the threaded look-up instead of on this thread.
class TThreadedSPRCreate : public THL7SPRCreate {
 public:
  // The exchange is held by reference and must outlive this object; ValidateIHI declares it first
  // for that reason.
  explicit TThreadedSPRCreate(TThreadedExchange& exchange) : FExchange(exchange) {}
  // Replaces the way the base class sends a message. The control IDs have to be marked before
  // Exchange, since that is the call that sends the message.
  std::string Execute(THL7MessageType messageType, const std::string& serverName) override {
    if (ForceSync()) ForceMSHControlIDsToForceSync(HL7Decoder());
    FExchange.Exchange(*this, messageType, "RDT", serverName);
    return AsString();
  }

 private:
  TThreadedExchange& FExchange;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TFrmPIDEdit::TFrmPIDEdit(QWidget* parent)
    : QDialog(parent), HL7EditingModel1(std::make_unique<THL7EditingModel>()) {
  setWindowTitle(QString::fromUtf8(kPatientDetailsCaption));
  // UpdateCaption compares the window title with this text to tell whether the patient's name has
  // already been added.
  FOrigFormCaption = kPatientDetailsCaption;
  setMinimumSize(602, 439);
  resize(616, 452);
  CentreWithinScreen(*this);

  ErrorHandler = new TRzErrorHandler(this);
  ErrorHandler->SetOKCaption(QStringLiteral("OK"));
  ErrorHandler->SetCancelCaption(QStringLiteral("Cancel"));
  ErrorHandler->SetProceedCaption(QStringLiteral("Proceed"));
  HL7EditingModel1->SetErrorHandler(ErrorHandler);
  // While this flag is set, changes to the controls come from the model and not from the user;
  // MedicareChanged relies on it to avoid writing a loaded number back.
  HL7EditingModel1->SetBeforeLoad([this](TObject&) { ModelLoading = true; });
  HL7EditingModel1->SetAfterLoad([this](TObject&) { ModelLoading = false; });

  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  layout->addWidget(PageControl1, 1);
  // The order of these calls sets the tab indexes, and eventFilter opens the Addresses page by its
  // index. BindControls has to come last, as it uses controls from all the pages.
  BuildSummaryPage();
  BuildNamesPage();
  BuildOtherPages();
  BuildButtons();
  layout->addWidget(btnOK->parentWidget());
  BindControls();

  // The checks that see the PID as a whole: they hear the model's validation themselves.
  FDateChecks = std::make_unique<TSigClient>();
  // The client listens to the model's validation signal, so the two date checks run as part of
  // Validate and add their entries to the same error handler.
  FDateChecks->SetServerComponent(HL7EditingModel1.get());
  FDateChecks->RegisterKey(kValidateSignal);
  FDateChecks->SetOnSignalFired([this](TObject*, const std::string&, ISignalServer&) {
    // Only ValidateForOK sets this flag, so validation on a page change leaves the date checks
    // out.
    if (!FChecksAttached) return;
    CheckDOB(ErrorHandler);
    CheckDeathDate(ErrorHandler);
  });

  PageControl1->setCurrentIndex(0);
  // The signal arrives when the new page is already showing, so a refused change has to be undone
  // by switching back. It is connected after the pages are added, which keeps their creation from
  // counting as a page change.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (FRevertingPage) return;
    // Starts as false, so the new page stays only if PageChanging ran to its end and returned
    // true.
    bool allowed = false;
    ReportedDialogAction([&] { allowed = PageChanging(); });
    if (!allowed) {
      // Switching back fires the same signal again; the flag makes that nested call return at once
      // instead of validating a second time.
      FRevertingPage = true;
      PageControl1->setCurrentIndex(FPreviousPage);
      FRevertingPage = false;
      return;
    }
    // Moves on only after an accepted change, so it names the page to return to: a refused move
    // from page 0 to page 2 goes back to 0.
    FPreviousPage = index;
    PageChanged();
  });

  // A starting value; both ways of opening the form set the mode again.
  EditMode = TPIDEditMode::emA28;
  FFrmClient = std::make_unique<TFrmClient>(this);
  FFrmClient->SetDisplayName(kPatientDetailsDisplayName);
  FFrmClient->OnCloseRequested = [this](TFrmClient*) { CloseRequested(); };
  FFrmClient->Loaded();

  // Edits arrive from every control and list; the buttons that depend on them follow.
  auto* refresh = new QTimer(this);
  // Polls four times a second, so the Apply and Auto Fix buttons can lag an edit by up to a
  // quarter of a second.
  refresh->setInterval(250);
  connect(refresh, &QTimer::timeout, this, [this] {
    UpdateApply();
    UpdateAutoFixVisibility();
  });
  refresh->start();
}

TFrmPIDEdit::~TFrmPIDEdit() {
  auto& editors = OpenEditors();
  // A modal form was never in the list; the removal then finds nothing and erases an empty range.
  editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
  // Released while the model it listens to still exists, and before the error handler its callback
  // uses is destroyed.
  FDateChecks.reset();
  FOriginalPID = nullptr;
  FAddressMatcher = nullptr;
}

void TFrmPIDEdit::BuildSummaryPage() {
  auto* page = new QWidget(PageControl1);
  auto* grid = new QGridLayout(page);
  edTitle = new THL7STComboBox(page);
  edTitle->setEditable(true);
  TStringList prefixes;
  AddNamePrefixes(prefixes);
  for (int index = 0; index < prefixes.Count(); ++index)
    edTitle->addItem(QString::fromStdString(prefixes[index]));
  FirstNameEdit = new THL7Edit(page);
  MiddleNameEdit = new THL7Edit(page);
  SurnameEdit = new THL7Edit(page);
  UpperCaseTyping(SurnameEdit);
  HL7Edit1 = new THL7Edit(page);
  SexLookupComboBox = new THL7LookupComboBox(page);
  MaritalStatLookup = new THL7LookupComboBox(page);
  edDOB = new THL7DateEdit(page);
  edDOB->SetAllowTwoDigitYears(true);
  AddressEdit = new THL7Edit(page);
  CityEdit = new THL7Edit(page);
  StateComboBox = new THL7Edit(page);
  PostcodeEdit = new THL7Edit(page);
  PostcodeEdit->setMaxLength(4);
  // A read-only edit still receives mouse events, which is what lets eventFilter react to a click
  // on it.
  for (THL7Edit* edit : {AddressEdit, CityEdit, StateComboBox, PostcodeEdit}) {
    edit->setReadOnly(true);
    edit->installEventFilter(this);
  }
  HomePhoneAreaCodeDBEdit = new THL7Edit(page);
  HomePhoneDBEdit = new THL7Edit(page);
  HomePhoneDBEdit->setMaxLength(9);
  WorkPhoneAreaCodeDBEdit = new THL7Edit(page);
  WorkPhoneDBEdit = new THL7Edit(page);
  WorkPhoneDBEdit->setMaxLength(9);
  MobilePhoneAreaCodeDBEdit = new THL7Edit(page);
  MobileDBEdit = new THL7Edit(page);
  MobileDBEdit->setMaxLength(12);
  EmailEdit = new THL7Edit(page);
  EmailEdit->setMaxLength(100);
  MedicareEdit = new THL7Edit(page);
  lblMedicareInvalid = Caption("Invalid", page);
  lblMedicareInvalid->setStyleSheet(QStringLiteral("color: red"));
  lblMedicareInvalid->hide();
  edtDVACard = new THL7ButtonEdit(page);
  edtDVACard->setReadOnly(true);
  lblDVAColor = NewPlainLabel(page);
  // A plain label has no click signal, so the event filter watches for the mouse release that
  // opens the DVA card.
  lblDVAColor->installEventFilter(this);
  lblHealthFund = Caption("Health Fund", page);
  HealthFundEdit = new THL7ButtonEdit(page);
  HealthFundEdit->setReadOnly(true);
  edAU_IHI = new THL7Edit(page);
  edAU_IHI->setReadOnly(true);
  edAU_IHI->setToolTip(QStringLiteral("Individual Healthcare Identifier"));

  for (QLineEdit* edit :
       {HomePhoneAreaCodeDBEdit, WorkPhoneAreaCodeDBEdit, MobilePhoneAreaCodeDBEdit})
    edit->setMaximumWidth(48);
  // Puts two widgets into one grid cell: the first keeps its natural width and the second takes
  // the rest.
  auto pair = [page](QWidget* first, QWidget* second) {
    auto* holder = new QWidget(page);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(first);
    row->addWidget(second, 1);
    return holder;
  };
  int row = 0;
  // A caption with a mnemonic moves the focus to its field.
  auto captionFor = [page](const char* text, QWidget* field) {
    QLabel* label = Caption(text, page);
    label->setBuddy(field);
    return label;
  };
  // Adds one grid row with up to two captioned fields. It captures row by reference, so each call
  // moves the next one down a line; the rows added by hand below must advance row themselves.
  auto add = [&](const char* caption, QWidget* left, const char* caption2, QWidget* right) {
    grid->addWidget(captionFor(caption, left), row, 0);
    grid->addWidget(left, row, 1);
    if (right) {
      grid->addWidget(captionFor(caption2, right), row, 2);
      grid->addWidget(right, row, 3);
    }
    ++row;
  };
  add("Title", edTitle, "&Known As", HL7Edit1);
  add("First Name", FirstNameEdit, "Middle Name", MiddleNameEdit);
  add("Surname", SurnameEdit, "Sex", SexLookupComboBox);
  add("Date of Birth", edDOB, "Marital Status", MaritalStatLookup);
  grid->addWidget(Caption("Address", page), row, 0);
  grid->addWidget(AddressEdit, row++, 1, 1, 3);
  add("City", CityEdit, "State", pair(StateComboBox, PostcodeEdit));
  add("Home Phone", pair(HomePhoneAreaCodeDBEdit, HomePhoneDBEdit), "Work Phone",
      pair(WorkPhoneAreaCodeDBEdit, WorkPhoneDBEdit));
  add("Mobile", pair(MobilePhoneAreaCodeDBEdit, MobileDBEdit), "Email", EmailEdit);
  add("Medicare", pair(MedicareEdit, lblMedicareInvalid), "DVA", pair(edtDVACard, lblDVAColor));
  grid->addWidget(lblHealthFund, row, 0);
  grid->addWidget(HealthFundEdit, row, 1);
  grid->addWidget(Caption("IHI", page), row, 2);
  grid->addWidget(edAU_IHI, row++, 3);
  // By now row is one past the last row used, so this empty row takes the spare height and the
  // fields stay together at the top.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  PageControl1->addTab(page, QStringLiteral("Summary"));
  // Tab follows the page as it reads, row by row and left to right, not the order the fields
  // were made in.
  const std::vector<QWidget*> readingOrder = {
      edTitle,       HL7Edit1,        FirstNameEdit,           MiddleNameEdit,
      SurnameEdit,   SexLookupComboBox, edDOB,                 MaritalStatLookup,
      AddressEdit,   CityEdit,        StateComboBox,           PostcodeEdit,
      HomePhoneAreaCodeDBEdit, HomePhoneDBEdit, WorkPhoneAreaCodeDBEdit, WorkPhoneDBEdit,
      MobilePhoneAreaCodeDBEdit, MobileDBEdit, EmailEdit,      MedicareEdit,
      edtDVACard,    HealthFundEdit,  edAU_IHI};
  // Links each field to the one before it, so 23 fields need 22 links. A field added to the page
  // must also go into the list above to be reached in reading order.
  for (std::size_t at = 1; at < readingOrder.size(); ++at)
    QWidget::setTabOrder(readingOrder[at - 1], readingOrder[at]);
}

void TFrmPIDEdit::BuildNamesPage() {
  auto* page = new QWidget(PageControl1);
  auto* layout = new QVBoxLayout(page);
  auto* legal = new QHBoxLayout;
  legal->addWidget(Caption("Legal Name", page));
  LegalNameRzButtonEdit = new THL7ButtonEdit(page);
  LegalNameRzButtonEdit->setReadOnly(true);
  legal->addWidget(LegalNameRzButtonEdit, 1);
  layout->addLayout(legal);
  layout->addWidget(Caption("Aliases", page));
  FraXPNList1 = new TFraXPNList(page);
  layout->addWidget(FraXPNList1, 1);
  auto* mother = new QHBoxLayout;
  mother->addWidget(Caption("Mother's Maiden Name", page));
  edMother = new TEditXPN(page);
  edMother->setReadOnly(true);
  edMother->setToolTip(AsPlainText(QString::fromUtf8(kUseAlterButton)));
  // Room for two lines of text plus 8 pixels for the frame: a font 16 pixels high gives 40.
  edMother->setMaximumHeight(edMother->fontMetrics().height() * 2 + 8);
  XPNEditButton1 = new TXPNEditButton(page);
  // Links the button to the field, which is read-only and so takes no typing itself.
  XPNEditButton1->SetHL7XPNEdit(edMother);
  mother->addWidget(edMother, 1);
  mother->addWidget(XPNEditButton1);
  layout->addLayout(mother);
  PageControl1->addTab(page, QStringLiteral("Names"));
}

void TFrmPIDEdit::BuildOtherPages() {
  auto* addresses = new QWidget(PageControl1);
  auto* addressLayout = new QVBoxLayout(addresses);
  FraXADList = new TFraXADList(addresses);
  addressLayout->addWidget(FraXADList, 1);
  pnlDuplicateAddresses = new QLabel(QString::fromUtf8(kDuplicateAddressesWarning), addresses);
  pnlDuplicateAddresses->setTextFormat(Qt::RichText);
  pnlDuplicateAddresses->hide();
  // The matcher behind the list is refreshed by UpdateDuplicateAddresses, so the link shows the
  // addresses as they were at the last update.
  connect(pnlDuplicateAddresses, &QLabel::linkActivated, this, [this](const QString& link) {
    if (link == QLatin1String(kDuplicatesLink)) ShowDuplicateAddresses();
  });
  addressLayout->addWidget(pnlDuplicateAddresses);
  // This is the third tab, index 2, the number eventFilter uses for a click on a summary address
  // field. A page inserted before it would break that jump.
  PageControl1->addTab(addresses, QStringLiteral("Addresses"));

  auto* identifiers = new QWidget(PageControl1);
  auto* identifierLayout = new QVBoxLayout(identifiers);
  FraInternalCXList = new TFraCXList(identifiers);
  identifierLayout->addWidget(FraInternalCXList);
  PageControl1->addTab(identifiers, QStringLiteral("Identifiers"));

  auto* contact = new QWidget(PageControl1);
  auto* contactLayout = new QVBoxLayout(contact);
  contactLayout->addWidget(Caption("Home", contact));
  FraHomeXTNList = new TFraXTNList(contact);
  contactLayout->addWidget(FraHomeXTNList, 1);
  contactLayout->addWidget(Caption("Business", contact));
  FraBusinessXTNList = new TFraXTNList(contact);
  contactLayout->addWidget(FraBusinessXTNList, 1);
  PageControl1->addTab(contact, QStringLiteral("Contact"));

  auto* demographics = new QWidget(PageControl1);
  auto* form = new QFormLayout(demographics);
  PrimaryLanguageHL7LookupComboBox = new THL7LookupComboBox(demographics);
  NationalityHL7LookupComboBox = new THL7LookupComboBox(demographics);
  ReligionHL7LookupComboBox = new THL7LookupComboBox(demographics);
  ReligionHL7LookupComboBox->hide();
  EthnicGroupHL7LookupComboBox = new THL7LookupComboBox(demographics);
  EthnicGroupHL7LookupComboBox->hide();
  BirthPlaceRzDBButtonEdit = new THL7Edit(demographics);
  DriversLicenseButtonEdit = new THL7ButtonEdit(demographics);
  DriversLicenseButtonEdit->setReadOnly(true);
  MultipleBirthRzDBCheckBox = new THL7CheckBox(demographics);
  MultipleBirthRzDBCheckBox->setText(QStringLiteral("&Multiple Birth"));
  lblBirthOrder = Caption("Birth Order", demographics);
  BirthOrderRzSpinEdit = new THL7SpinEdit(demographics);
  DeceasedRzDBCheckBox = new THL7CheckBox(demographics);
  DeceasedRzDBCheckBox->setText(QStringLiteral("Decea&sed"));
  lblDateOfDeath = Caption("Date of Death", demographics);
  hl7dfDateofDeath = new THL7DateEdit(demographics);
  // With the same shortest and longest mask the date must be complete: a year alone, or a year and
  // month, does not fit.
  hl7dfDateofDeath->SetHL7MinimumMask("YYYYMMDD");
  hl7dfDateofDeath->SetHL7MaximumMask("YYYYMMDD");
  form->addRow(Caption("Primary Language", demographics), PrimaryLanguageHL7LookupComboBox);
  form->addRow(Caption("Nationality", demographics), NationalityHL7LookupComboBox);
  form->addRow(Caption("Birth Place", demographics), BirthPlaceRzDBButtonEdit);
  form->addRow(Caption("Driver's License", demographics), DriversLicenseButtonEdit);
  form->addRow(MultipleBirthRzDBCheckBox);
  form->addRow(lblBirthOrder, BirthOrderRzSpinEdit);
  form->addRow(DeceasedRzDBCheckBox);
  form->addRow(lblDateOfDeath, hl7dfDateofDeath);
  // Both rows start hidden; LoadForOpener shows them if the loaded check boxes are ticked.
  ShowBirthOrder(false);
  ShowDeathDate(false);
  PageControl1->addTab(demographics, QStringLiteral("Demographics"));

  auto* alerts = new QWidget(PageControl1);
  auto* alertsLayout = new QVBoxLayout(alerts);
  // The alerts page is optional: its frame comes from whatever alerts interface is installed and
  // is given this form's model.
  if (TRef<IPatientAlertsUI> installed = PatientAlertsUI())
    frmeAlerts1 = installed->CreateAlertsFrame(alerts, *HL7EditingModel1);
  // Covers both cases, no interface installed and an interface that returned no frame, so the
  // layout below always gets a widget.
  if (!frmeAlerts1) frmeAlerts1 = Caption(kPatientAlertsNotAvailable, alerts);
  alertsLayout->addWidget(frmeAlerts1, 1);
  PageControl1->addTab(alerts, QStringLiteral("Alerts"));
}

void TFrmPIDEdit::BuildButtons() {
  auto* panel = new QWidget(this);
  // Falls back to 1.0 if no DPI is reported. At 96 DPI the panel is 32 + 8 = 40 pixels high; at
  // 144 DPI the scale is 1.5, giving 48 + 8 = 56.
  const qreal scale = logicalDpiY() > 0 ? logicalDpiY() / 96.0 : 1.0;
  panel->setFixedHeight(static_cast<int>(kButtonPanelHeight * scale + 0.5) + 8);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  btnAutoFix = new QPushButton(QStringLiteral("Auto Fix"), panel);
  btnAutoFix->hide();
  btnTestView = new QPushButton(QStringLiteral("Test View"), panel);
  btnTestView->hide();
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), panel);
  btnOK = new QPushButton(QStringLiteral("&OK"), panel);
  btnOK->setDefault(true);
  btnApply = new QPushButton(QStringLiteral("&Apply"), panel);
  // Stays disabled until UpdateApply finds an edit made since the form was loaded.
  btnApply->setEnabled(false);
  row->addWidget(btnAutoFix);
  row->addWidget(btnTestView);
  row->addStretch(1);
  row->addWidget(btnCancel);
  row->addWidget(btnOK);
  row->addWidget(btnApply);
  connect(btnAutoFix, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { AutoFix(); }); });
  connect(btnTestView, &QPushButton::clicked, this,
          [this] { ShowMessageBox(TMsgDlgType::mtInformation, TestViewText()); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(btnOK, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { OKClick(); }); });
  connect(btnApply, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { Apply(); }); });
}

void TFrmPIDEdit::BindControls() {
  THL7EditingModel* model = HL7EditingModel1.get();
  // The string is a path to the field within the PID segment. BoundToField returns the control,
  // which is why a check can be attached directly to some of the calls below.
  BoundToField(edTitle, model, THL7SegmentType::sPID, "Patients_Legal_Name.Prefix");
  // A typed title counts as much as a picked one.
  connect(edTitle->lineEdit(), &QLineEdit::textEdited, this, [this] { edTitle->DoHL7Save(); });
  BoundToField(FirstNameEdit, model, THL7SegmentType::sPID, "Patients_Legal_Name.GivenName")
      ->SetHL7Validate([this](QObject*, TRzErrorHandler* handler, const std::string& text) {
        CheckFirstName(handler, text);
      });
  BoundToField(MiddleNameEdit, model, THL7SegmentType::sPID, "Patients_Legal_Name.MiddleName");
  BoundToField(SurnameEdit, model, THL7SegmentType::sPID, "Patients_Legal_Name.FamilyName")
      ->SetHL7Validate([this](QObject*, TRzErrorHandler* handler, const std::string& text) {
        CheckSurname(handler, text);
      });
  BoundToField(HL7Edit1, model, THL7SegmentType::sPID, "Primary_Alias.GivenName");
  BoundToField(SexLookupComboBox, model, THL7SegmentType::sPID, "Sex");
  SexLookupComboBox->SetAllowBlankItem(true);
  SexLookupComboBox->SetDisplayHL7Code(false);
  SexLookupComboBox->SetHL7Table(1);
  BoundToField(MaritalStatLookup, model, THL7SegmentType::sPID, "Marital_Status");
  MaritalStatLookup->SetAllowBlankItem(true);
  MaritalStatLookup->SetDisplayHL7Code(false);
  MaritalStatLookup->SetHL7Table(2);
  BoundToField(edDOB, model, THL7SegmentType::sPID, "Date_Of_Birth");
  BoundToField(AddressEdit, model, THL7SegmentType::sPID, "Home_Address.StreetAddress");
  BoundToField(CityEdit, model, THL7SegmentType::sPID, "Home_Address.City");
  BoundToField(StateComboBox, model, THL7SegmentType::sPID, "Home_Address.State");
  BoundToField(PostcodeEdit, model, THL7SegmentType::sPID, "Home_Address.PostCode");
  BoundToField(HomePhoneAreaCodeDBEdit, model, THL7SegmentType::sPID, "Phone_Home_AreaCode");
  BoundToField(HomePhoneDBEdit, model, THL7SegmentType::sPID, "Phone_Home");
  BoundToField(WorkPhoneAreaCodeDBEdit, model, THL7SegmentType::sPID, "Phone_Work_AreaCode");
  BoundToField(WorkPhoneDBEdit, model, THL7SegmentType::sPID, "Phone_Work");
  BoundToField(MobilePhoneAreaCodeDBEdit, model, THL7SegmentType::sPID, "Phone_Mobile_AreaCode");
  BoundToField(MobileDBEdit, model, THL7SegmentType::sPID, "Phone_Mobile");
  BoundToField(EmailEdit, model, THL7SegmentType::sPID, "Email_Address")
      ->SetHL7Validate([this](QObject*, TRzErrorHandler* handler, const std::string& text) {
        CheckEmail(handler, text);
      });
  BoundToField(MedicareEdit, model, THL7SegmentType::sPID, "Medicare_Number");
  BoundToField(edtDVACard, model, THL7SegmentType::sPID, "Veterans_DVA_Number");
  BoundToField(HealthFundEdit, model, THL7SegmentType::sPID, "Titled_Private_Health_Fund");
  BoundToField(edAU_IHI, model, THL7SegmentType::sPID, "AU_IHI");
  // This path is for showing the name only; changes go through the button, which opens
  // EditLegalName.
  BoundToField(LegalNameRzButtonEdit, model, THL7SegmentType::sPID,
               "Patients_Legal_Name.DisplayOnly");
  BoundToField(FraXPNList1, model, THL7SegmentType::sPID, "Patient_Alias_List");
  BoundToField(edMother, model, THL7SegmentType::sPID, "Mothers_Maiden_Name");
  BoundToField(FraXADList, model, THL7SegmentType::sPID, "Patient_Address_List");
  // Keeps the warning and the tab icon in step with the list as addresses are added, changed or
  // removed.
  FraXADList->SetOnChange([this](QObject*) { UpdateDuplicateAddresses(); });
  BoundToField(FraInternalCXList, model, THL7SegmentType::sPID, "Internal_ID_List");
  FraInternalCXList->SetAvailableCXTypes(
      {TCXType::cxMedicare, TCXType::cxProviderNumber, TCXType::cxDVA, TCXType::cxDVAGold,
       TCXType::cxDVAOrange, TCXType::cxDVAWhite, TCXType::cxPension, TCXType::cxHCCard,
       TCXType::cxSafetyNet, TCXType::cxUnitRecord, TCXType::cxWorkersComp, TCXType::cxNATA,
       TCXType::cxHealthFund, TCXType::cxHomeMedicalRecordNumber,
       TCXType::cxOtherMedicalRecordNumber, TCXType::cxAUNationalUniqueIndividualIdentifier});
  FraInternalCXList->SetValidateIHI([this](QObject*) { ValidateIHI(); });
  BoundToField(FraHomeXTNList, model, THL7SegmentType::sPID, "Phone_Number_Home_List");
  BoundToField(FraBusinessXTNList, model, THL7SegmentType::sPID, "Phone_Number_Business_List");
  BoundToField(PrimaryLanguageHL7LookupComboBox, model, THL7SegmentType::sPID,
               "Primary_Language.Identifier");
  PrimaryLanguageHL7LookupComboBox->SetHL7Table(296);
  BoundToField(NationalityHL7LookupComboBox, model, THL7SegmentType::sPID,
               "Nationality.Identifier");
  NationalityHL7LookupComboBox->SetHL7Table(212);
  ReligionHL7LookupComboBox->SetHL7Table(6);
  EthnicGroupHL7LookupComboBox->SetHL7Table(189);
  BoundToField(BirthPlaceRzDBButtonEdit, model, THL7SegmentType::sPID, "Birth_Place");
  BoundToField(DriversLicenseButtonEdit, model, THL7SegmentType::sPID,
               "Drivers_License_Number.LicenseNumber");
  BoundToField(MultipleBirthRzDBCheckBox, model, THL7SegmentType::sPID, "Multiple_Birth_Indicator");
  BoundToField(BirthOrderRzSpinEdit, model, THL7SegmentType::sPID, "Birth_Order");
  BoundToField(DeceasedRzDBCheckBox, model, THL7SegmentType::sPID, "Patient_Death_Indicator");
  BoundToField(hl7dfDateofDeath, model, THL7SegmentType::sPID, "Patient_Death_Date");

  // Apply on leaving a name field makes its effects visible at once, such as the surname copied to
  // a new alias.
  for (THL7Edit* edit : {FirstNameEdit, MiddleNameEdit, SurnameEdit, HL7Edit1})
    OnLeave(edit, [this] { Apply(); });
  OnLeave(edDOB, [this] { DOBExit(); });
  OnLeave(MedicareEdit, [this] { MedicareExit(); });
  // textChanged also fires when Load sets the text, not just on typing, so the handler needs its
  // ModelLoading test.
  connect(MedicareEdit, &QLineEdit::textChanged, this, [this] { MedicareChanged(); });
  // clicked fires for the user's clicks but not for setChecked. With toggled, a Load that changes
  // the box would run the handler, which calls Load itself.
  connect(DeceasedRzDBCheckBox, &QCheckBox::clicked, this, [this] { DeceasedClicked(); });
  connect(MultipleBirthRzDBCheckBox, &QCheckBox::clicked, this, [this] { MultipleBirthClicked(); });
  connect(edtDVACard->Button(), &QAction::triggered, this, [this] { EditDVACard(); });
  connect(HealthFundEdit->Button(), &QAction::triggered, this, [this] { EditHealthFund(); });
  connect(LegalNameRzButtonEdit->Button(), &QAction::triggered, this, [this] { EditLegalName(); });
  connect(DriversLicenseButtonEdit->Button(), &QAction::triggered, this,
          [this] { EditDriversLicense(); });
  // Lets eventFilter offer Ctrl+Enter as the keyboard way to press the button inside these fields.
  for (THL7ButtonEdit* edit :
       {edtDVACard, HealthFundEdit, LegalNameRzButtonEdit, DriversLicenseButtonEdit})
    edit->installEventFilter(this);

  // With no health funds configured there is nothing to choose from, so the caption and field are
  // hidden. The field stays bound to the model.
  if (Trim(ReadPrivateHealthFunds()).empty()) {
    lblHealthFund->hide();
    HealthFundEdit->hide();
  }
}

// Only records the action; eventFilter runs it when the control loses focus. Registering one
// control twice would run both actions, in the order they were added.
void TFrmPIDEdit::OnLeave(QWidget* control, std::function<void()> action) {
  control->installEventFilter(this);
  FLeaveActions.emplace_back(control, std::move(action));
}

bool TFrmPIDEdit::eventFilter(QObject* watched, QEvent* event) {
  // Focus is also lost when another window is activated, so a leave action can run although the
  // user has not moved to another field, and it must bear being repeated. The filter runs before
  // the control handles the event itself.
  if (event->type() == QEvent::FocusOut) {
    for (auto& [control, action] : FLeaveActions)
      if (control == watched) ReportedDialogAction(action);
  } else if (event->type() == QEvent::MouseButtonRelease) {
    // The summary's address fields are shown here and edited on their own page.
    if (watched == AddressEdit || watched == CityEdit || watched == StateComboBox ||
        watched == PostcodeEdit)
      PageControl1->setCurrentIndex(2);
    else if (watched == lblDVAColor)
      EditDVACard();
  } else if (event->type() == QEvent::KeyPress) {
    // The cast is allowed because a KeyPress event is a QKeyEvent. Ctrl+Enter on any other watched
    // control falls through to the normal handling.
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ControlModifier))
      if (auto* edit = dynamic_cast<THL7ButtonEdit*>(watched)) {
        edit->Button()->trigger();
        // Swallows the key, so it reaches neither the field nor the dialog, where Enter could
        // press the default OK button.
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

void TFrmPIDEdit::keyPressEvent(QKeyEvent* event) {
  // F6 works as OK. Using click() runs the same handler as the mouse, including its error
  // reporting, and a disabled button keeps the key from doing anything here.
  if (event->key() == Qt::Key_F6 && btnOK->isEnabled()) {
    btnOK->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFrmPIDEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs each time the form is shown. Both calls can be repeated: the colour is worked out afresh
  // and UpdateCaption stops once the name is in the title.
  UpdateDVAColour();
  UpdateCaption();
}

// ---------------------------------------------------------------------------------------------
// Opening

void TFrmPIDEdit::LoadForOpener() {
  // Load must come first, because the check boxes read below and the lists behind the warnings get
  // their values from it.
  HL7EditingModel1->Load();
  ShowDeathDate(DeceasedRzDBCheckBox->isChecked());
  ShowBirthOrder(MultipleBirthRzDBCheckBox->isChecked());
  // Taken after loading, so changes counted up to here are not taken for the user's edits and
  // Apply starts disabled.
  FEditCounterBase = HL7EditingModel1->EditCounter();
  UpdateDuplicateAddresses();
  UpdateAutoFixVisibility();
  UpdateApply();
  UpdateDVAColour();
}

// Counts edits since LoadForOpener: with a base of 3 and a model counter of 5 the result is 2.
int TFrmPIDEdit::EditCounter() const {
  return HL7EditingModel1->EditCounter() - FEditCounterBase;
}

bool TFrmPIDEdit::EditPID(QWidget* owner, THL7EditingModel& model, bool newRecord,
                          bool callReactivateOnDestroy) {
  std::unique_ptr<TFrmPIDEdit> form;
  {
    // The wait cursor lasts for this block only, so it is gone before the dialog starts to take
    // input.
    TRef<IInterface> wait = AutoWaitCursor();
    form = std::make_unique<TFrmPIDEdit>(owner);
    form->FFrmClient->SetCallReactivateOnDestroy(callReactivateOnDestroy);
    form->FNewRecord = newRecord;
    form->EditMode = TPIDEditMode::emModal;
    form->HL7EditingModel1->SetPID(model.PID());
    form->LoadForOpener();
  }
  BelongToWindow(*form, ShownOwnerWindow(owner));
  const bool ok = form->exec() == QDialog::Accepted;
  // The caller's model is given the form's PID only on OK; after Cancel this call is skipped and
  // the result is false.
  if (ok) model.SetPID(form->HL7EditingModel1->PID());
  return ok;
}

// Wraps the PID in a temporary model for the overload above. On OK the result is assigned into the
// caller's own object, so other holders of that PID see the new values too.
bool TFrmPIDEdit::EditPID(QWidget* owner, const TRef<IPID>& pid, bool newRecord,
                          bool callReactivateOnDestroy) {
  HALYARD_ASSERT(pid != nullptr, "EditPID needs a PID");
  THL7EditingModel model;
  model.SetPID(pid);
  if (!EditPID(owner, model, newRecord, callReactivateOnDestroy)) return false;
  AssignPID(model.PID(), pid, false, THL7Version::hl7v2_3_1);
  return true;
}

// For callers that have a model but no window at hand: the active window becomes the owner.
bool EditPIDOfModel(THL7EditingModel& model, bool newRecord, bool callReactivateOnDestroy) {
  return TFrmPIDEdit::EditPID(QApplication::activeWindow(), model, newRecord,
                              callReactivateOnDestroy);
}

TFrmPIDEdit* TFrmPIDEdit::EditPIDNonModal(const TRef<IPID>& pid) {
  // Compares with the PID each editor was opened with. An editor opened without one has a null
  // original here.
  for (TFrmPIDEdit* editor : OpenEditors())
    if (SamePatient(editor->FOriginalPID, pid)) {
      const TRef<IHL7XPN> name = FirstName(pid);
      // A patient without a name still gets the message, with both name parts empty.
      ShowMessageBox(TMsgDlgType::mtInformation,
                     Format(kEditorAlreadyOpen, {name ? name->GetFamilyName() : std::string(),
                                                 name ? name->GetGivenName() : std::string()}));
      BringForward(*editor);
      // The open editor is returned as it is: the PID passed in is not loaded, so edits in
      // progress there are kept.
      return editor;
    }
  auto* form = new TFrmPIDEdit(nullptr);
  // The form has no parent and deletes itself when closed, so a caller must not delete it or use
  // the pointer after that.
  form->setAttribute(Qt::WA_DeleteOnClose);
  OpenEditors().push_back(form);
  form->FModeless = true;
  form->EditMode = TPIDEditMode::emA28;
  // Identifies the patient for later calls, supplies the name for the caption, and is the object
  // SaveCurrentPID writes the edits back to.
  form->FOriginalPID = pid;
  form->HL7EditingModel1->SetPID(pid);
  form->LoadForOpener();
  form->btnApply->hide();
  form->show();
  return form;
}

// Counts modeless editors only, since modal forms are never put in the list.
int TFrmPIDEdit::OpenEditorCount() {
  return static_cast<int>(OpenEditors().size());
}

void TFrmPIDEdit::SaveCurrentPID() {
  // The PID the form was opened with is updated before the server call, so it already holds the
  // edits if that call fails.
  if (FOriginalPID) AssignPID(HL7EditingModel1->PID(), FOriginalPID, false, THL7Version::hl7v2_3_1);
  HL7EditingModel1->SaveCurrentPIDToServer(true, false);
}

void TFrmPIDEdit::AcceptModel(THL7EditingModel* model) {
  // The controls do not follow a change of model by themselves; the Load after it shows the new
  // values.
  HL7EditingModel1->AcceptModel(model);
  HL7EditingModel1->Load();
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFrmPIDEdit::Apply() {
  // Has to be first: the Load at the end refills the controls, and text not yet saved would be
  // lost.
  SavePendingEdits();
  const TRef<IPID> pid = HL7EditingModel1->PID();
  const TRef<IHL7XPN> alias = pid->GetPatient_Alias_List()->GetSpecificItem(TXPNType::xpnAlias);
  const TRef<IHL7XPN> legal = LegalName(pid);
  // An alias without a given name loses its family name too, so no half-filled alias remains. One
  // with a given name but no family name borrows the legal one: with the legal surname SMITH and
  // "Annie" typed in Known As, the alias becomes Annie SMITH. A family name already there is kept.
  if (Trim(alias->GetGivenName()).empty())
    alias->SetFamilyName("");
  else if (Trim(alias->GetFamilyName()).empty())
    alias->SetFamilyName(legal->GetFamilyName());
  // Fixups work on the PID, so they run before Load, which brings their results to the controls.
  HL7EditingModel1->ApplyFixups();
  HL7EditingModel1->Load();
  UpdateApply();
}

void TFrmPIDEdit::SavePendingEdits() {
  // Searches every level below the form, so controls inside list frames and on hidden pages are
  // found as well. The cast picks those with a model binding, and unchanged ones are skipped so
  // that they do not write old values over newer ones in the PID.
  for (QWidget* child : findChildren<QWidget*>())
    if (auto* control = dynamic_cast<THL7ControlBinding*>(child); control && control->Changed())
      control->DoHL7Save();
}

void TFrmPIDEdit::RemoveInvalidEntries() {
  // Changes only the PID. Callers must Load afterwards, as CleanPID and PageChanged do, or the
  // lists would still show the removed entries.
  const TRef<IPID> pid = HL7EditingModel1->PID();
  pid->GetPatient_Name_List()->Delete_Invalid_Items();
  pid->GetPatient_Alias_List()->Delete_Invalid_Items();
  pid->GetPhone_Number_Home_List()->Delete_Invalid_Items();
  pid->GetPhone_Number_Business_List()->Delete_Invalid_Items();
  pid->GetInternal_ID_List()->Delete_Invalid_Items();
  pid->GetAlternate_ID_List()->Delete_Invalid_Items();
  pid->GetPatient_Address_List()->Delete_Invalid_Items();
}

void TFrmPIDEdit::CleanPID() {
  // The cleaner sees the PID and not the controls, and the Load after it overwrites what they
  // show. Pending edits must be saved before this call: OKClick does it through Apply and AutoFix
  // through Save.
  CreatePIDCleaner()->CleanPID(HL7EditingModel1->PID(), nullptr);
  HL7EditingModel1->Load();
}

void TFrmPIDEdit::OKClick() {
  // The order matters: typed text must reach the PID before invalid entries are removed and the
  // rest cleaned, and validation comes last so that it judges the final values.
  Apply();
  RemoveInvalidEntries();
  CleanPID();
  // Failure arrives as an exception, which skips the rest: the form stays open and nothing is
  // accepted or saved.
  ValidateForOK();
  if (!FModeless) {
    // Ends exec() in EditPID, which then takes the PID from this form's model.
    accept();
    return;
  }
  SaveCurrentPID();
  // Comes after the save, because closing a modeless form also leads to its deletion.
  close();
}

void TFrmPIDEdit::ValidateForOK() {
  // Switches on the checks kept for OK: the two date checks and the e-mail check. The flag is
  // cleared on both ways out, or a failed OK would make later page changes run them too.
  FChecksAttached = true;
  try {
    HL7EditingModel1->Validate(true);
  } catch (...) {
    FChecksAttached = false;
    throw;
  }
  FChecksAttached = false;
}

void TFrmPIDEdit::CancelClick() {
  // A modal form has to end exec() with a result, and reject() makes EditPID return false; a
  // modeless form has nobody waiting and is simply closed.
  if (FModeless)
    close();
  else
    reject();
}

void TFrmPIDEdit::CloseRequested() {
  BringForward(*this);
  const TRef<IHL7XPN> name = FirstName(HL7EditingModel1->PID());
  // Puts the name in brackets, as in "(Ann SMITH)"; without a name the question gets an empty
  // string instead of empty brackets.
  const std::string who =
      name ? "(" + name->GetGivenName() + " " + name->GetFamilyName() + ")" : std::string();
  if (AskYesNoCancel(Format(kSavePatientDetails, {who})) == TYesNoCancel::Yes)
    ReportedDialogAction([this] { OKClick(); });
  else
    CancelClick();
}

void TFrmPIDEdit::AutoFix() {
  TRef<IInterface> wait = AutoWaitCursor();
  // Saves what the controls hold first, because CleanPID works on the PID and then reloads the
  // controls.
  HL7EditingModel1->Save();
  CleanPID();
  UpdateDuplicateAddresses();
  UpdateAutoFixVisibility();
}

bool TFrmPIDEdit::PageChanging() {
  // Leaves out the date and e-mail checks, so a user can look at other pages before those fields
  // are right.
  FChecksAttached = false;
  try {
    // Validation comes before the steps that tidy the PID, so a refused change never reaches Apply
    // or the removal of entries.
    HL7EditingModel1->Validate(true);
  } catch (const EAbort&) {
    // An abort means that the user stays on the page. Other exceptions are not caught here and go
    // on to the caller's ReportedDialogAction.
    return false;
  }
  UpdateDVAColour();
  Apply();
  RemoveInvalidEntries();
  HL7EditingModel1->Save();
  return true;
}

void TFrmPIDEdit::PageChanged() {
  // Loads twice on purpose: reading single-value fields can make empty slots in the lists, so
  // these are removed after the first Load and the second shows the lists without them.
  HL7EditingModel1->Load();
  RemoveInvalidEntries();
  HL7EditingModel1->Load();
}

std::string TFrmPIDEdit::TestViewText() {
  return HL7EditingModel1->PID_Text();
}

// ---------------------------------------------------------------------------------------------
// Shown state

void TFrmPIDEdit::UpdateDuplicateAddresses() {
  const TRef<IHL7XADList> addresses = HL7EditingModel1->PID()->GetPatient_Address_List();
  TStringList lines;
  // Unassigned entries are left out, so that empty slots are not reported as similar to each
  // other.
  for (std::int32_t index = 0; index < addresses->GetCount(); ++index)
    if (IsXADAssigned(addresses->GetItem(index)))
      lines.Add(DuplicateAddressLine(addresses->GetItem(index)));
  // Kept in a member so that the link in the warning can list the matches without working them out
  // again.
  FAddressMatcher = MakeRef<TListMatcher>(lines);
  const bool similar = FAddressMatcher->GetHasSimilarItems();
  pnlDuplicateAddresses->setVisible(similar);
  // Looks up the tab from the list's parent, so the icon stays on the right page if the tab order
  // changes.
  const int page = PageControl1->indexOf(FraXADList->parentWidget());
  PageControl1->setTabIcon(
      page, similar ? ImageListIcon(ImagesDM().Images(), kDuplicateAddressImage) : QIcon());
}

void TFrmPIDEdit::ShowDuplicateAddresses() {
  // Null until UpdateDuplicateAddresses has run for the first time.
  if (!FAddressMatcher) return;
  TfrmHTMLList::ShowHTMLList(this, kDuplicateAddressesCaption,
                             DuplicateAddressHTMLLines(*FAddressMatcher));
}

void TFrmPIDEdit::UpdateAutoFixVisibility() {
  // Reading a single-number field makes its empty slot in the list; only real entries count.
  const TRef<IPID> pid = HL7EditingModel1->PID();
  auto assignedXTNs = [](const TRef<IHL7XTNList>& list) {
    int count = 0;
    for (std::int32_t index = 0; index < list->GetCount(); ++index)
      if (IsXTNAssigned(list->GetItem(index))) ++count;
    return count;
  };
  int addresses = 0;
  const TRef<IHL7XADList> addressList = pid->GetPatient_Address_List();
  for (std::int32_t index = 0; index < addressList->GetCount(); ++index)
    if (IsXADAssigned(addressList->GetItem(index))) ++addresses;
  // Each list is judged by itself: one home and one business number leave the button hidden, while
  // two home numbers, or two addresses, show it.
  btnAutoFix->setVisible(addresses > 1 || assignedXTNs(pid->GetPhone_Number_Home_List()) > 1 ||
                         assignedXTNs(pid->GetPhone_Number_Business_List()) > 1);
}

void TFrmPIDEdit::UpdateApply() {
  btnApply->setEnabled(EditCounter() > 0);
}

void TFrmPIDEdit::UpdateDVAColour() {
  switch (PIDDVAIdentifierType(HL7EditingModel1->PID())) {
    case TCXType::cxDVAGold:
      lblDVAColor->setText(QStringLiteral("(Gold)"));
      break;
    case TCXType::cxDVAOrange:
      lblDVAColor->setText(QStringLiteral("(Orange)"));
      break;
    case TCXType::cxDVAWhite:
      lblDVAColor->setText(QStringLiteral("(White)"));
      break;
    // Types without a colour, cxDVA among them, leave the label empty.
    default:
      lblDVAColor->clear();
      break;
  }
}

void TFrmPIDEdit::UpdateCaption() {
  const TRef<IHL7XPN> name = FirstName(FOriginalPID);
  // A form opened modally has no original PID, so it stops here with its plain title. The title
  // test stops a second call, which matters because the display name below is built from its own
  // current value and would gain the name again.
  if (!name || !SameText(windowTitle().toStdString(), FOrigFormCaption)) return;
  const std::string given = name->GetGivenName();
  // For Ann SMITH the title gains " - SMITH, Ann" and the display name gains " - SMITH A."
  setWindowTitle(QString::fromStdString(
      Format("%s - %s, %s", {FOrigFormCaption, name->GetFamilyName(), given})));
  FFrmClient->SetDisplayName(Format(
      "%s - %s %s.", {FFrmClient->DisplayName(), name->GetFamilyName(), given.substr(0, 1)}));
}

void TFrmPIDEdit::ShowDeathDate(bool shown) {
  lblDateOfDeath->setVisible(shown);
  hl7dfDateofDeath->setVisible(shown);
}

void TFrmPIDEdit::ShowBirthOrder(bool shown) {
  lblBirthOrder->setVisible(shown);
  BirthOrderRzSpinEdit->setVisible(shown);
}

// ---------------------------------------------------------------------------------------------
// Field rules

void TFrmPIDEdit::DOBExit() {
  const std::string entered = edDOB->HL7DateTime();
  // A two-digit year can be read as a date still to come. If today is 20250301, an entry read as
  // 20450301 becomes 19450301.
  const std::string moved = MoveFutureDateBackACentury(entered, TodayYYYYMMDD());
  // An unchanged date needs no reload, so ordinary entries end here.
  if (moved == entered) return;
  edDOB->SetHL7DateTime(moved);
  // The PID must get the date as well as the control, since the Load below refills the control
  // from the PID.
  HL7EditingModel1->PID()->SetDate_Of_Birth(moved);
  HL7EditingModel1->Load();
}

void TFrmPIDEdit::MedicareExit() {
  // Entries left from an earlier check would otherwise still count in CanProceed below.
  ErrorHandler->Clear();
  const std::string number = MedicareEdit->text().toStdString();
  if (!number.empty() && !IsValidMedicareNumber(number))
    ErrorHandler->AddFmt(kMedicareNumberInvalid, {number}, etValidation);
  // An empty number passes, so clearing the field is applied too; a number reported as invalid
  // skips Apply unless the handler lets the user proceed.
  if (ErrorHandler->CanProceed()) Apply();
}

void TFrmPIDEdit::MedicareChanged() {
  const std::string number = MedicareEdit->text().toStdString();
  const bool valid = IsValidMedicareNumber(number);
  // An empty field is not marked as invalid, though it fails the validity test.
  lblMedicareInvalid->setVisible(!number.empty() && !valid);
  // Goes on only for a complete, valid number typed by the user; partly typed numbers never reach
  // the identifier list from here.
  if (!valid || ModelLoading) return;
  const TRef<IHL7CX> current =
      HL7EditingModel1->PID()->GetInternal_ID_List()->FindCompatibleItem(TCXType::cxMedicare);
  // The number is already held, so the list is not edited again for the same value.
  if (current && current->GetIDNumber() == number) return;
  TRef<IHL7CX> cx = MakeRef<TSpecificCX>(TCXType::cxMedicare);
  cx->SetIDNumber(number);
  // Goes through the Identifiers page's list frame instead of the PID, so that the list shown
  // there and the summary field agree.
  FraInternalCXList->ApplySummaryCXEdit(cx, TCXType::cxMedicare);
}

void TFrmPIDEdit::DeceasedClicked() {
  const bool deceased = DeceasedRzDBCheckBox->isChecked();
  ShowDeathDate(deceased);
  if (deceased) return;
  // Unticking removes the date from both control and PID; otherwise the hidden field would keep a
  // date of death for a living patient.
  hl7dfDateofDeath->clear();
  HL7EditingModel1->PID()->SetPatient_Death_Date("");
  HL7EditingModel1->Load();
}

void TFrmPIDEdit::MultipleBirthClicked() {
  const bool multiple = MultipleBirthRzDBCheckBox->isChecked();
  ShowBirthOrder(multiple);
  const TRef<IPID> pid = HL7EditingModel1->PID();
  if (multiple) {
    // Fills in 1 only if no order is recorded, so an existing "2" survives a click.
    if (Trim(pid->GetBirth_Order()).empty()) pid->SetBirth_Order("1");
  } else {
    // The row is now hidden, so a number left here would stay in the PID unseen.
    pid->SetBirth_Order("");
  }
  HL7EditingModel1->Load();
}

void TFrmPIDEdit::EditHealthFund() {
  const TRef<IHL7CXList> ids = HL7EditingModel1->PID()->GetInternal_ID_List();
  TRef<IHL7CX> cx = ids->FindCompatibleItem(TCXType::cxHealthFund);
  // With no fund recorded, or one without a number, the dialog starts from a new, empty identifier
  // that joins the list only after OK.
  if (!cx || cx->GetIDNumber().empty()) cx = MakeRef<TSpecificCX>(TCXType::cxHealthFund);
  if (!TfrmAddCXHealthFund::EditCX(cx)) return;
  FraInternalCXList->ApplySummaryCXEdit(cx, TCXType::cxHealthFund);
  // Writes the list to the PID now instead of waiting for a later Apply.
  FraInternalCXList->SaveToModel();
  // Sets the shown text directly, as the fund's ID followed by the member number in brackets, such
  // as "ABC (12345)", with no reload of the form.
  HealthFundEdit->setText(QString::fromStdString(cx->GetAssigningAuthority()->GetUniversalID() +
                                                 " (" + cx->GetIDNumber() + ")"));
}

void TFrmPIDEdit::EditDVACard() {
  TfrmAddCXDVACard::EditDVACard(*HL7EditingModel1, this);
  UpdateDVAColour();
}

void TFrmPIDEdit::EditLegalName() {
  // The dialog is given the PID's own name object, so an accepted edit is already in the PID and
  // needs only a Load to show everywhere.
  if (TFrmXPNEdit::EditXPN(LegalName(HL7EditingModel1->PID()), true)) HL7EditingModel1->Load();
}

void TFrmPIDEdit::EditDriversLicense() {
  if (TFrmDLNEdit::EditDLN(this, HL7EditingModel1->PID()->GetDrivers_License_Number()))
    HL7EditingModel1->Load();
}

void TFrmPIDEdit::ValidateIHI() {
  // Declared before the call that refers to it, so it is also destroyed after it.
  TThreadedExchange exchange;
  TThreadedSPRCreate call(exchange);
  ReportedDialogAction([&] {
    // The form waits for the answer; the call runs on the threaded look-up.
    TRef<IInterface> wait = AutoWaitCursor();
    // Keeps the user from editing or pressing buttons while the answer is awaited. Both ways out
    // enable the form again, or a failed call would leave it unusable.
    setEnabled(false);
    TValidateIHIResponse response;
    try {
      response = call.ValidateIHI(HL7EditingModel1->PID()->GetExternal_PID()->GetIDNumber());
    } catch (...) {
      setEnabled(true);
      throw;
    }
    // Enabled before the message box, so the form is ready as soon as the box is closed.
    setEnabled(true);
    ShowMessageBox(response.Success ? TMsgDlgType::mtInformation : TMsgDlgType::mtWarning,
                   response.DisplayMessage);
  });
}

// ---------------------------------------------------------------------------------------------
// Checks

void TFrmPIDEdit::CheckFirstName(TRzErrorHandler* handler, const std::string& text) {
  // Only a warning, unlike the validation entries for dates and e-mail. A name made of spaces
  // counts as blank.
  if (Trim(text).empty()) handler->Add(kFirstNameBlank, etWarning);
}

void TFrmPIDEdit::CheckSurname(TRzErrorHandler* handler, const std::string& text) {
  AddSurnameErrors(*handler, text, kMustEnterSurname);
}

void TFrmPIDEdit::CheckDOB(TRzErrorHandler* handler) {
  const std::string entered = Trim(edDOB->text().toStdString());
  const std::string dob = edDOB->HL7DateTime();
  // Dates in YYYYMMDD form sort as text in date order, so a string comparison is enough; substr
  // drops any time part. Today itself is allowed. Text that could not be read gives an empty date,
  // which is never later than today and so goes on to the next test.
  if (!entered.empty() && dob.substr(0, 8) > TodayYYYYMMDD()) {
    handler->Add(kDOBInFuture, etValidation);
    return;
  }
  if (!entered.empty()) {
    // Text the date grammar cannot read is reported by the date edit itself.
    if (!dob.empty()) AddDateOfBirthEntries(*handler, dob);
    return;
  }
  // Reached only with an empty field; the editing configuration is passed along to decide what a
  // missing date means.
  AddMissingDateOfBirthEntry(*handler, HL7EditingModel1->EditingConfig());
}

void TFrmPIDEdit::CheckEmail(TRzErrorHandler* handler, const std::string& text) {
  // Reports a bad address only during OK, when FChecksAttached is set; an empty address is
  // accepted.
  if (FChecksAttached && !text.empty() && !IsValidEmailAddress(text))
    handler->Add(kInvalidEmail, etValidation);
}

void TFrmPIDEdit::CheckDeathDate(TRzErrorHandler* handler) {
  // The field is optional, so without a date there is nothing to compare.
  if (Trim(hl7dfDateofDeath->text().toStdString()).empty()) return;
  const TRef<IPID> pid = HL7EditingModel1->PID();
  // Also compared as text: a death on 19991231 sorts before a birth on 20000101 and is reported.
  // An unknown date of birth is an empty string, which sorts before every date, so it raises no
  // error.
  if (pid->GetPatient_Death_Date() < pid->GetDate_Of_Birth())
    handler->Add(kDeathBeforeBirth, etValidation);
  // Not an alternative to the test above: a date can fail both, and both entries are then added.
  if (hl7dfDateofDeath->HL7DateTime().substr(0, 8) > TodayYYYYMMDD())
    handler->Add(kDeathInFuture, etValidation);
}

}  // namespace halyard
