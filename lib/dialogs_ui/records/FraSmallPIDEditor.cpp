/*
 * Shows and edits one patient's details in a compact form whose controls are bound to a private
 * editing model, FPIDFrameModel, while FHL7Model, set from outside, is the wider message that the
 * full patient editor works on. A search by surname copies the chosen patient into the private
 * model, loads the controls and locks them; typing a different surname unlocks and empties them
 * again. FFieldsEnabled, FLastSurname and FCityChanged carry this state from one event to the
 * next. Corrections and look-ups that belong to leaving a field run from eventFilter, so a control
 * takes part in them only if BindControls installs the filter on it.
 */
#include "dialogs_ui/records/FraSmallPIDEditor.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <map>
#include <vector>

#include "config/EditingModelConfig.h"
#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebPostCodeIntf.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FAddCXDVACard.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "dialogs_ui/datatypes/FraXADEdit.h"
#include "dialogs_ui/lookups/HL7PatientLookup.h"
#include "dialogs_ui/records/PIDEditRules.h"
#include "dialogs_ui/records/PatientAlertsUI.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7MobileNumbers.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilSegments.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kGeneralSection = "GENERAL";
constexpr const char* kMedicalRecordType = "MR";
// Control characters as QKeyEvent::text() gives them, not Qt key codes; MobileKey compares them
// with the first character of that text.
constexpr int kCtrlV = 22;
constexpr int kBackspace = 8;

// Without global storage, or when reading the setting throws, the answer is false, so a settings
// problem hides the record number but does not stop the form from being built.
bool ShowMedicalRecordNumber() {
  try {
    if (TRef<IebStorage> global = Framework()->GlobalStorage())
      return global->ReadBool(kGeneralSection, kShowMedicalRecordNoSetting, false);
  } catch (const Exception&) {
  }
  return false;
}

// Sorted without repeats.
std::vector<std::string> SortedUnique(const TStringList& list) {
  // Sorting is switched on before the first Add because the duplicate rule of a string list works
  // only on a sorted one. For example 3001, 3000, 3001 comes out as 3000, 3001.
  TStringList sorted;
  sorted.SetSorted(true);
  sorted.SetDuplicates(TDuplicates::dupIgnore);
  for (int index = 0; index < list.Count(); ++index) sorted.Add(list[index]);
  std::vector<std::string> items;
  for (int index = 0; index < sorted.Count(); ++index) items.push_back(sorted[index]);
  return items;
}

// A single item is selected at once, while none or several leave the combo without a selection so
// that the user has to choose.
void FillCombo(THL7STComboBox* combo, const std::vector<std::string>& items) {
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
  // Qt makes the first item added to an empty combo current by itself, so the index has to be put
  // back to -1 when there are several.
  combo->setCurrentIndex(items.size() == 1 ? 0 : -1);
  if (items.size() != 1) combo->setEditText(QString());
}

}  // namespace

// The controls are created first, then laid out, then bound: BindControls uses nearly every one of
// them, so a new control has to exist before that call.
TfraSmallPIDEditor::TfraSmallPIDEditor(QWidget* parent)
    : QWidget(parent),
      FPIDFrameModel(std::make_unique<THL7EditingModel>()),
      FLookup(std::make_unique<THL7PatientLookup>()) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto label = [this](const char* text) { return NewPlainLabel(QString::fromUtf8(text), this); };

  edSurname = new THL7ButtonEdit(this);
  edSurname->Button()->setText(QStringLiteral("Search"));
  edSurname->Button()->setToolTip(QStringLiteral("Look up the patient"));
  // The patient's details (their address among them) once the patient is chosen: a labelled
  // button beside the surname, as the search is a labelled button inside it.
  actSurnameAlternative = new QAction(QStringLiteral("Details"), this);
  // The button takes its text and tooltip from this action, and EnableFields shows and hides the
  // two together.
  actSurnameAlternative->setToolTip(QStringLiteral("Patient details"));
  actSurnameAlternative->setVisible(false);
  btnSurnameAlternative = new QToolButton(this);
  btnSurnameAlternative->setDefaultAction(actSurnameAlternative);
  btnSurnameAlternative->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnSurnameAlternative->setVisible(false);
  UpperCaseTyping(edSurname);
  edFirstname = new THL7Edit(this);
  edMiddlename = new THL7Edit(this);
  lblAlert = label("Alert!");
  lblAlert->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
  lblAlert->hide();
  edStreet = new THL7Edit(this);
  edEmail = new THL7Edit(this);
  edMobilePhone = new THL7Edit(this);
  pnlPracticeID = new QWidget(this);
  auto* practice = new QHBoxLayout(pnlPracticeID);
  practice->setContentsMargins(0, 0, 0, 0);
  practice->addWidget(NewPlainLabel(QStringLiteral("Record No"), pnlPracticeID));
  edPracticeID = new QLineEdit(pnlPracticeID);
  practice->addWidget(edPracticeID, 1);
  edMedicare = new THL7Edit(this);
  edSex = new THL7LookupComboBox(this);
  edDOB = new THL7DateEdit(this);
  // Two-digit years can be read as a date still to come, which DOBExit and the model's before-save
  // hook deal with.
  edDOB->SetAllowTwoDigitYears(true);
  pnlHealthFund = new QWidget(this);
  auto* fund = new QHBoxLayout(pnlHealthFund);
  fund->setContentsMargins(0, 0, 0, 0);
  fund->addWidget(NewPlainLabel(QStringLiteral("Health Fund"), pnlHealthFund));
  edHealthFund = new THL7ButtonEdit(pnlHealthFund);
  fund->addWidget(edHealthFund, 1);
  edDVA = new THL7ButtonEdit(this);
  // Read-only for good: EnableFields changes only its focus policy, and EditDVA sets the text.
  edDVA->setReadOnly(true);
  edCity = new THL7ButtonEdit(this);
  UpperCaseTyping(edCity);
  edPostcode = new THL7STComboBox(this);
  edPostcode->setEditable(true);
  edState = new THL7STComboBox(this);
  edState->SetSorted(true);
  edState->SetFirstisDefault(true);
  edCountry = new THL7LookupComboBox(this);

  // Counts the grid lines; the last widget of a line carries the row++, so a field added to a line
  // must go before that one.
  int row = 0;
  grid->addWidget(label("Surname"), row, 0);
  auto* surname = new QHBoxLayout;
  surname->setContentsMargins(0, 0, 0, 0);
  surname->addWidget(edSurname, 1);
  surname->addWidget(btnSurnameAlternative);
  grid->addLayout(surname, row, 1);
  grid->addWidget(lblAlert, row, 2);
  grid->addWidget(label("First Name"), row, 3);
  grid->addWidget(edFirstname, row++, 4);
  grid->addWidget(label("Middle Name"), row, 0);
  grid->addWidget(edMiddlename, row, 1);
  grid->addWidget(label("Sex"), row, 3);
  grid->addWidget(edSex, row++, 4);
  grid->addWidget(label("Street"), row, 0);
  grid->addWidget(edStreet, row, 1);
  grid->addWidget(label("DOB"), row, 3);
  grid->addWidget(edDOB, row++, 4);
  grid->addWidget(label("City"), row, 0);
  grid->addWidget(edCity, row, 1);
  grid->addWidget(label("State"), row, 3);
  grid->addWidget(edState, row++, 4);
  grid->addWidget(label("Postcode"), row, 0);
  grid->addWidget(edPostcode, row, 1);
  grid->addWidget(label("Country"), row, 3);
  grid->addWidget(edCountry, row++, 4);
  grid->addWidget(label("Email"), row, 0);
  grid->addWidget(edEmail, row, 1);
  grid->addWidget(label("Mobile"), row, 3);
  grid->addWidget(edMobilePhone, row++, 4);
  grid->addWidget(label("Medicare"), row, 0);
  grid->addWidget(edMedicare, row, 1);
  grid->addWidget(label("DVA"), row, 3);
  grid->addWidget(edDVA, row++, 4);
  grid->addWidget(pnlHealthFund, row, 0, 1, 2);
  grid->addWidget(pnlPracticeID, row++, 3, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);

  // Tab follows the rows as they read, left to right and down, not the order the fields were
  // made in (which went from the mobile number to Medicare and left the address for last).
  const std::vector<QWidget*> readingOrder = {
      edSurname,  btnSurnameAlternative, edFirstname, edMiddlename,  edSex,      edStreet,
      edDOB,      edCity,                edState,     edPostcode,    edCountry,  edEmail,
      edMobilePhone, edMedicare,         edDVA,       edHealthFund,  edPracticeID};
  // Each call places one widget after its predecessor, so the pairs have to be linked in list
  // order; the loop starts at 1 because the first widget has none before it.
  for (std::size_t at = 1; at < readingOrder.size(); ++at)
    QWidget::setTabOrder(readingOrder[at - 1], readingOrder[at]);

  BindControls();
  // The hidden state of this panel is also the switch that ReadRecordNumber and WriteRecordNumber
  // test: when it is hidden, the identifier in the PID is neither read nor changed.
  pnlPracticeID->setVisible(ShowMedicalRecordNumber());
  if (Trim(ReadPrivateHealthFunds()).empty()) {
    pnlHealthFund->hide();
    // The DVA number then fills its row.
    grid->removeWidget(edDVA);
    grid->addWidget(edDVA, row - 2, 4);
  }
  setFocusProxy(edSurname);
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
TfraSmallPIDEditor::~TfraSmallPIDEditor() = default;

// Ties each control to a path in the PID segment of the private model, then adds the hooks and
// signals that the plain binding does not cover. The record number is not bound to a path, so the
// load and save hooks carry it.
void TfraSmallPIDEditor::BindControls() {
  THL7EditingModel* model = FPIDFrameModel.get();
  BoundToField(edSurname, model, THL7SegmentType::sPID, "Patients_Legal_Name.FamilyName")
      ->SetHL7Validate([](QObject*, TRzErrorHandler* handler, const std::string& text) {
        AddSurnameErrors(*handler, text, kMustSupplySurname);
      });
  BoundToField(edFirstname, model, THL7SegmentType::sPID, "Patients_Legal_Name.GivenName");
  BoundToField(edMiddlename, model, THL7SegmentType::sPID, "Patients_Legal_Name.MiddleName");
  BoundToField(edStreet, model, THL7SegmentType::sPID, "Home_Address.StreetAddress");
  BoundToField(edEmail, model, THL7SegmentType::sPID, "Email_Address");
  BoundToField(edMobilePhone, model, THL7SegmentType::sPID, "Phone_Mobile_Combined");
  BoundToField(edMedicare, model, THL7SegmentType::sPID, "Medicare_Number")
      ->SetHL7Validate([](QObject*, TRzErrorHandler* handler, const std::string& text) {
        // A blank number is accepted here, so only a number that was entered can be reported as
        // invalid.
        if (!Trim(text).empty() && !IsValidMedicareNumber(Trim(text)))
          handler->Add(kMedicareNumberIsInvalid, etValidation);
      });
  BoundToField(edSex, model, THL7SegmentType::sPID, "Sex");
  edSex->SetAllowBlankItem(true);
  edSex->SetDisplayHL7Code(false);
  edSex->SetHL7Table(1);
  BoundToField(edDOB, model, THL7SegmentType::sPID, "Date_Of_Birth")
      ->SetHL7Validate([this](QObject*, TRzErrorHandler* handler, const std::string& dob) {
        // The text on screen is tested and not the HL7 value, because a half-typed date may have
        // text but no value. Blank text goes to the missing-date rule, which depends on the
        // editing configuration.
        if (Trim(edDOB->text().toStdString()).empty()) {
          AddMissingDateOfBirthEntry(*handler, FPIDFrameModel->EditingConfig());
          return;
        }
        // There is text but no date value to compare, so this check adds nothing.
        if (dob.empty()) return;
        // YYYYMMDD strings sort in date order, so a plain string comparison is enough: if today is
        // 20240630, then 20240701 is reported. The first eight characters leave out any time part.
        if (AddDateOfBirthEntries(*handler, dob) && dob.substr(0, 8) > TodayYYYYMMDD())
          handler->Add(kDOBIsIncorrect, etValidation);
      });
  BoundToField(edHealthFund, model, THL7SegmentType::sPID, "Titled_Private_Health_Fund");
  BoundToField(edDVA, model, THL7SegmentType::sPID, "Veterans_DVA_Number");
  BoundToField(edCity, model, THL7SegmentType::sPID, "Home_Address.City");
  BoundToField(edPostcode, model, THL7SegmentType::sPID, "Home_Address.PostCode");
  // textEdited fires for typing only. Code that sets the postcode itself, as CityExit and
  // StateExit do, has to call DoHL7Save afterwards.
  connect(edPostcode->lineEdit(), &QLineEdit::textEdited, this,
          [this] { edPostcode->DoHL7Save(); });
  BoundToField(edState, model, THL7SegmentType::sPID, "Home_Address.State");
  // The starting choices; CityExit replaces them with the states found for the city.
  for (const char* state : {"ACT", "NSW", "NT", "QLD", "SA", "TAS", "VIC", "WA"})
    edState->addItem(QString::fromLatin1(state));
  BoundToField(edCountry, model, THL7SegmentType::sPID, "Home_Address.Country");
  edCountry->SetAllowBlankItem(true);
  edCountry->SetDisplayHL7Code(false);
  edCountry->SetHL7Table(399);

  model->SetBeforeLoad([this](TObject&) { ReadRecordNumber(); });
  // Runs after the controls have been filled. A PID without a surname leaves the form open for
  // typing, and one with a surname locks it. FLastSurname is brought into line here so that the
  // next change is compared with the loaded name.
  model->SetAfterLoad([this](TObject&) {
    EnableFields(Trim(edSurname->text().toStdString()).empty());
    FLastSurname = Trim(edSurname->text().toStdString());
    lblAlert->setVisible(FCheckPatientAlerts && PatientHasAlerts(FPIDFrameModel->PID()));
  });
  // Repeats the correction made by DOBExit, since a save can come while the focus is still in the
  // date field and its exit has not run.
  model->SetBeforeSave([this](TObject&) {
    const TRef<IPID> pid = FPIDFrameModel->PID();
    pid->SetDate_Of_Birth(MoveFutureDateBackACentury(pid->GetDate_Of_Birth(), TodayYYYYMMDD()));
  });
  model->SetAfterSave([this](TObject&) { WriteRecordNumber(); });

  connect(edSurname->Button(), &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { LookupPatient(); }); });
  connect(actSurnameAlternative, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { OpenPatientEditor(); }); });
  // textChanged, unlike textEdited, also reports text set by code, so a surname filled in by a
  // load passes through SurnameChanged as well.
  connect(edSurname, &QLineEdit::textChanged, this, [this] { SurnameChanged(); });
  connect(edCity->Button(), &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { ChooseCity(); }); });
  // Only typing marks the city as changed. A city filled in by a load does not, so tabbing through
  // it later leaves the stored state and postcode alone.
  connect(edCity, &QLineEdit::textEdited, this, [this] { FCityChanged = true; });
  connect(edHealthFund->Button(), &QAction::triggered, this, [this] { EditHealthFund(); });
  connect(edDVA->Button(), &QAction::triggered, this, [this] { EditDVA(); });
  // These are the controls that eventFilter acts on. A new exit rule or key rule needs its control
  // in this list as well as a branch there.
  for (QWidget* watched :
       std::initializer_list<QWidget*>{edCity, edState, edStreet, edFirstname, edDOB, edMedicare,
                                       edDVA, edMobilePhone, edHealthFund})
    watched->installEventFilter(this);
}

void TfraSmallPIDEditor::SetLookupConnection(const TRef<IHL7Connect>& connection) {
  FLookup->SetConnection(connection);
}

// Until this is called with a model, FHL7Model may be null, and OpenPatientEditor and CityExit
// test for that before using it.
void TfraSmallPIDEditor::SetHL7Model(THL7EditingModel* model) {
  FHL7Model = model;
  FPIDFrameModel->AcceptModel(model);
}

// ---------------------------------------------------------------------------------------------
// Look-up and the patient editor

void TfraSmallPIDEditor::LookupPatient() {
  // The surname typed so far is the search text. When no patient comes back the fields are opened,
  // so that the details can be entered by hand.
  if (!FLookup->Execute(edSurname->text().toStdString(), "Partial")) {
    EnableFields(true);
    return;
  }
  AssignPatient(FLookup->PIDResult());
}

// Copies the found patient into the private model and shows it; the alert and contact checks come
// last because they may open dialogs over the form, which by then is filled.
void TfraSmallPIDEditor::AssignPatient(const TRef<IPID>& pid) {
  // Dropping the old PID first makes AssignPID write into the one PID() gives afterwards, not over
  // the previous patient's values.
  FPIDFrameModel->SetPID(nullptr);
  AssignPID(pid, FPIDFrameModel->PID(), false, THL7Version::hl7v2_3_1);
  // Load has to follow the copy: it fills the controls and runs the hooks for the record number,
  // the last surname and the alert label.
  FPIDFrameModel->Load();
  // Comes after Load because the after-load hook decides by the surname alone and would leave a
  // patient without one open; a patient that was looked up is locked in either case.
  EnableFields(false);
  Notify(OnPatientAssigned);
  if (FCheckPatientAlerts && PatientHasAlerts(pid))
    if (TRef<IPatientAlertsUI> alerts = PatientAlertsUI()) alerts->ShowAlertsForPID(this, pid);
  const TRef<IHL7EditingConfig>& config = FPIDFrameModel->EditingConfig();
  if (config && config->GetCheckPatientContactValidity()) CheckContactValidity(pid);
}

// Tells the user about repeated addresses or phone entries and opens the patient editor to sort
// them out. Repeated addresses end the check, so the phones are then not looked at.
void TfraSmallPIDEditor::CheckContactValidity(const TRef<IPID>& pid) {
  // Empty address entries are not counted: three entries of which one is filled in give 1 and
  // raise no message.
  int addresses = 0;
  for (std::int32_t index = 0; index < pid->GetPatient_Address_Count(); ++index)
    if (IsXADAssigned(pid->GetPatient_Address(index))) ++addresses;
  if (addresses >= 2) {
    ShowMessageBox(TMsgDlgType::mtInformation, kMoreThanOneAddress);
    OpenPatientEditor();
    return;
  }
  // Home numbers decide if there are any; business numbers count only when there is no home entry.
  // One home and three business numbers therefore leave list null and end the check.
  const TRef<IHL7XTNList> home = pid->GetPhone_Number_Home_List();
  const TRef<IHL7XTNList> business = pid->GetPhone_Number_Business_List();
  TRef<IHL7XTNList> list;
  if (home->GetCount() >= 2)
    list = home;
  else if (home->GetCount() == 0 && business->GetCount() >= 2)
    list = business;
  if (!list) return;
  // Each pair once, in the order it first occurs.
  std::vector<std::pair<std::string, std::string>> order;
  std::map<std::pair<std::string, std::string>, int> counts;
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    const TRef<IHL7XTN> xtn = list->GetItem(index);
    const auto pair = std::make_pair(xtn->GetTelecommunicationUseCode(),
                                     xtn->GetTelecommunicationEquipmentType());
    // A new map entry starts at 0 and the increment comes after the comparison, so a pair goes
    // into order only at its first occurrence.
    if (counts[pair]++ == 0) order.push_back(pair);
  }
  // Only a use and equipment pair that occurs twice or more is reported. With the pairs A, B, A
  // the order is A, B and the counts are 2 and 1, so there is one message, for A. Two repeated
  // pairs would give two messages and open the editor twice.
  for (const auto& pair : order) {
    if (counts[pair] < 2) continue;
    ShowMessageBox(TMsgDlgType::mtInformation,
                   Format(kMoreThanOneContact, {ContactKindText(pair.first, pair.second)}));
    OpenPatientEditor();
  }
}

void TfraSmallPIDEditor::OpenPatientEditor() {
  const std::string surname = Trim(edSurname->text().toStdString());
  // NOTES and HOLD, in upper or lower case, are surnames for which the patient editor is not
  // opened.
  if (SameText(surname, "NOTES") || SameText(surname, "HOLD") || !FHL7Model) return;
  // When EditPID returns false, nothing is sent to the server or reloaded.
  if (!FHL7Model->EditPID(false)) return;
  // Kept in a local variable so that the reference lasts through the save and the load below.
  TRef<IInterface> wait = AutoWaitCursor();
  FHL7Model->SaveCurrentPIDToServer(true, false);
  FHL7Model->Load();
}

bool TfraSmallPIDEditor::PatientHasAlerts(const TRef<IPID>& pid) const {
  const TRef<IPatientAlertsUI> alerts = PatientAlertsUI();
  // Without an alerts service or a PID the answer is no, so callers need not test for either.
  return alerts && pid && alerts->PatientHasAlerts(pid);
}

// ---------------------------------------------------------------------------------------------
// Field states

void TfraSmallPIDEditor::EnableFields(bool enabled) {
  // SurnameChanged reads this to tell a locked patient from one being typed, and eventFilter reads
  // it before F2 opens the DVA or health fund dialog.
  FFieldsEnabled = enabled;
  for (QLineEdit* edit : std::initializer_list<QLineEdit*>{
           edFirstname, edMiddlename, edStreet, edEmail, edMobilePhone, edPracticeID, edMedicare,
           edDOB, edHealthFund, edCity}) {
    // Line edits become read-only and not disabled, so their text stays selectable; taking away
    // the focus policy keeps Tab and the mouse from entering them.
    edit->setReadOnly(!enabled);
    edit->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
  }
  // The DVA number is only ever chosen through its dialog.
  edDVA->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
  for (QWidget* combo : std::initializer_list<QWidget*>{edSex, edPostcode, edState, edCountry}) {
    // A combo box has no read-only mode in Qt, so these are disabled instead.
    combo->setEnabled(enabled);
    combo->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
  }
  // With alert checking on, the surname is locked like the rest. Otherwise it stays open, and
  // typing another name there is the way back to an unlocked form.
  if (FCheckPatientAlerts) edSurname->setReadOnly(!enabled);
  // Search and Details take turns: the first is offered while the fields are open, the second
  // while a patient is locked in.
  edSurname->Button()->setVisible(enabled);
  actSurnameAlternative->setVisible(!enabled);
  btnSurnameAlternative->setVisible(!enabled);
  Notify(enabled ? OnFieldsEnabled : OnFieldsDisabled);
}

// Leaves the surname alone, because SurnameChanged calls this while the user is typing a new one.
void TfraSmallPIDEditor::ClearFields() {
  for (QLineEdit* edit : std::initializer_list<QLineEdit*>{
           edFirstname, edMiddlename, edDOB, edMedicare, edDVA, edHealthFund, edStreet, edCity,
           edPracticeID, edEmail, edMobilePhone})
    edit->clear();
  // Only the selection is removed; the list of states stays.
  edState->setCurrentIndex(-1);
  edPostcode->setCurrentIndex(-1);
  edPostcode->setEditText(QString());
  edSex->setCurrentIndex(-1);
  edCountry->SetHL7Code("");
  // Emptying the controls is not enough: the model would still hold the former patient's PID,
  // including parts that have no field here.
  FPIDFrameModel->SetPID(nullptr);
  Notify(OnFieldsCleared);
}

void TfraSmallPIDEditor::SurnameChanged() {
  const std::string surname = Trim(edSurname->text().toStdString());
  // Trimmed and compared without regard to case, so going from SMITH to "Smith " changes nothing,
  // while SMITHE on a locked form opens and clears it.
  if (!SameText(surname, FLastSurname)) {
    // Only the first differing keystroke finds the fields locked. Later ones find them open, so
    // details typed in the meantime are not wiped.
    if (!FFieldsEnabled) {
      EnableFields(true);
      ClearFields();
    }
    Notify(surname.empty() ? OnFieldsCleared : OnPatientAssigned);
  }
  FLastSurname = surname;
}

// ---------------------------------------------------------------------------------------------
// City, state and postcode

TRef<IPostCode> TfraSmallPIDEditor::PostCodeService() const {
  // A service set in FPostCode comes before the framework's. A framework that throws yields null,
  // which ChooseCity, CityExit and StateExit take to mean that no look-up can be made.
  if (FPostCode) return FPostCode;
  try {
    return Framework()->PostCode();
  } catch (const Exception&) {
    return nullptr;
  }
}

// The chosen country, or the address editor's default when none is chosen, so a look-up can run
// with the field blank.
std::string TfraSmallPIDEditor::CountryCode() const {
  const std::string code = edCountry->HL7Code();
  if (!code.empty()) return code;
  return TfrXADEdit::DefaultCountry();
}

void TfraSmallPIDEditor::ChooseCity() {
  const std::string city = Trim(edCity->text().toStdString());
  const TRef<IPostCode> service = PostCodeService();
  if (city.empty() || !service) return;
  const std::string country = CountryCode();
  // Shared by the query and the result step, so the list outlives this method for as long as
  // either of them still exists.
  auto cities = std::make_shared<TStringList>();
  RunDataTypeLookup(
      this,
      [service, country, city, cities] { service->GetMatchingCities(country, "", city, *cities); },
      [this, cities, country] {
        const std::vector<std::string> items = SortedUnique(*cities);
        const int chosen = PickFromList(kChooseCity, items);
        // A negative index means that nothing was picked, and the city stays as typed.
        if (chosen < 0) return;
        edCity->setText(QString::fromStdString(items[static_cast<std::size_t>(chosen)]));
        edCity->repaint();
        // setText does not fire textEdited, so the flag has to be set by hand; otherwise CityExit
        // would return at once.
        FCityChanged = true;
        {
          TRef<IInterface> wait = AutoWaitCursor();
          CityExit();
        }
        // Shows the country that was searched, which matters when the field was blank and the
        // default was used.
        edCountry->SetHL7Code(country);
      });
}

// Looks up the states and postcodes of a changed city and fills both combos. FCityChanged is left
// set on purpose of the next step: StateExit needs it to fetch the postcode once the user has
// picked a state.
void TfraSmallPIDEditor::CityExit() {
  const std::string city = Trim(edCity->text().toStdString());
  const TRef<IPostCode> service = PostCodeService();
  if (city.empty() || !FCityChanged || !service) return;
  const std::string country = CountryCode();
  auto postcodes = std::make_shared<TStringList>();
  auto states = std::make_shared<TStringList>();
  RunDataTypeLookup(
      this,
      [service, country, city, postcodes, states] {
        service->GetPostcodesforCity(country, city, *postcodes, *states);
      },
      [this, postcodes, states] {
        const std::vector<std::string> stateItems = SortedUnique(*states);
        const std::vector<std::string> postcodeItems = SortedUnique(*postcodes);
        if (stateItems.empty() && postcodeItems.empty()) {
          // A city the service does not know (or a service that cannot answer) leaves the
          // state with its choices and the postcode as typed, and the focus where the user
          // went: emptied, the state could not be chosen at all.
          if (FHL7Model) FHL7Model->Save();
          return;
        }
        FillCombo(edState, stateItems);
        FillCombo(edPostcode, postcodeItems);
        // The combos were filled by code, so their values are written to the model here, before
        // the outer model is saved below.
        edState->DoHL7Save();
        edPostcode->DoHL7Save();
        // One state and one postcode are both already selected, so the focus just moves on. One
        // state with several postcodes drops down the postcode list; in the remaining cases the
        // state list is dropped down first.
        if (stateItems.size() == 1 && postcodeItems.size() == 1) {
          edPostcode->setFocus();
        } else if (stateItems.size() == 1) {
          edPostcode->setFocus();
          edPostcode->showPopup();
        } else {
          edState->setFocus();
          edState->showPopup();
        }
        if (FHL7Model) FHL7Model->Save();
      });
}

void TfraSmallPIDEditor::StateExit() {
  const std::string state = Trim(edState->currentText().toStdString());
  const std::string city = Trim(edCity->text().toStdString());
  const TRef<IPostCode> service = PostCodeService();
  // Without a change of city in this visit, leaving the state field does not touch the postcode.
  if (state.empty() || city.empty() || !FCityChanged || !service) return;
  const std::string postcode = service->GetPostCode(CountryCode(), state, city);
  // No single answer from the service leaves the postcode as it is.
  if (postcode.empty()) return;
  edPostcode->setEditText(QString::fromStdString(postcode));
  edPostcode->DoHL7Save();
  edPostcode->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Other fields

void TfraSmallPIDEditor::StreetExit() {
  // A street the user has not altered keeps the form in which it was loaded.
  if (!edStreet->ValueAltered()) return;
  edStreet->setText(QString::fromStdString(FormatAddressLine(edStreet->text().toStdString())));
  edStreet->DoHL7Save();
}

void TfraSmallPIDEditor::FirstNameExit() {
  const std::string name = Trim(edFirstname->text().toStdString());
  // Only a name that starts with a plain lower-case letter is recased: mary is, while McKenzie and
  // JEAN stay as typed.
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return;
  edFirstname->setText(QString::fromStdString(ProperCase(name)));
  edFirstname->DoHL7Save();
}

void TfraSmallPIDEditor::DOBExit() {
  const std::string entered = edDOB->HL7DateTime();
  const std::string moved = MoveFutureDateBackACentury(entered, TodayYYYYMMDD());
  // An unchanged result, an empty date included, writes nothing back.
  if (moved == entered) return;
  edDOB->SetHL7DateTime(moved);
  // SetHL7DateTime changes the control, and the PID is given the same value directly so that the
  // two agree.
  FPIDFrameModel->PID()->SetDate_Of_Birth(moved);
}

void TfraSmallPIDEditor::MedicareExit() {
  const std::string number = Trim(edMedicare->text().toStdString());
  // Only a message: the number stays and the focus is not brought back. The validator set in
  // BindControls reports the same error when the model is validated.
  if (!number.empty() && !IsValidMedicareNumber(number))
    ShowMessageBox(TMsgDlgType::mtInformation, kMedicareNumberIsInvalid);
}

void TfraSmallPIDEditor::DVAExit() {
  const std::string number = Trim(edDVA->text().toStdString());
  // The DVA binding has no validator of its own, so this message is where the form checks the
  // number.
  if (!number.empty() && !IsValidDVANumber(number))
    ShowMessageBox(TMsgDlgType::mtInformation, kDVANumberIsInvalid);
}

void TfraSmallPIDEditor::EditHealthFund() {
  const TRef<IHL7CXList> ids = FPIDFrameModel->PID()->GetInternal_ID_List();
  TRef<IHL7CX> cx = ids->FindCompatibleItem(TCXType::cxHealthFund);
  // An entry without a number counts as missing; the dialog then starts from a new identifier that
  // carries the text now in the field.
  if (!cx || cx->GetIDNumber().empty()) {
    cx = MakeRef<TSpecificCX>(TCXType::cxHealthFund);
    cx->SetIDNumber(edHealthFund->text().toStdString());
  }
  if (!TfrmAddCXHealthFund::EditCX(cx)) return;
  // The field shows fund and member number together: a universal ID of ABC and the number 123 give
  // "ABC (123)".
  edHealthFund->setText(QString::fromStdString(cx->GetAssigningAuthority()->GetUniversalID() +
                                               " (" + cx->GetIDNumber() + ")"));
  ids->SetSpecificItem(TCXType::cxHealthFund, cx);
}

void TfraSmallPIDEditor::EditDVA() {
  const TRef<IPID> pid = FPIDFrameModel->PID();
  TRef<IHL7CX> card = FindPIDDVAIdentifier(pid);
  const bool isNew = !card;
  if (isNew) card = MakeRef<TSpecificCX>(TCXType::cxDVAWhite);
  // A card issued under another authority is left alone, and the dialog does not open.
  if (!SameText(card->GetAssigningAuthority()->GetNameSpaceID(), kDVAAuthority)) return;
  // The dialog works on a copy, so cancelling it leaves the card in the PID untouched.
  TRef<IHL7CX> copy = MakeRef<TSpecificCX>(TCXType::cxDVAWhite);
  AssignCX(card, copy);
  if (!TfrmAddCXDVACard::EditCX(copy, this)) return;
  // A new card joins the list only once it is confirmed. An existing one is overwritten in place
  // by copying back in the other direction, so it keeps its position.
  if (isNew)
    pid->GetInternal_ID_List()->Add(copy);
  else
    AssignCX(copy, card);
  edDVA->setText(QString::fromStdString(copy->GetIDNumber()));
}

// The result goes straight back from eventFilter: true swallows the key, false lets the field have
// it.
bool TfraSmallPIDEditor::MobileKey(QKeyEvent& key) {
  if (key.type() == QEvent::KeyRelease) {
    // Ctrl+V passes the digit check below, so the text is normalised and saved when Ctrl is
    // released, after the paste has arrived.
    if (key.key() == Qt::Key_Control) {
      edMobilePhone->setText(
          QString::fromStdString(NormaliseMobileNumber(edMobilePhone->text().toStdString())));
      edMobilePhone->DoHL7Save();
    }
    return false;
  }
  const QString text = key.text();
  if (text.isEmpty()) return false;  // cursor and editing keys
  const ushort character = text.at(0).unicode();
  // Only printable characters can put other than digits into the number: the control keys
  // (Tab and Backtab to the next field, Return, Escape, Backspace, Ctrl+V) keep their meaning.
  if (!text.at(0).isPrint()) return false;
  // The limit of 128 comes before the cast because a wider character would lose its high bits and
  // could pass for a digit. So 7 gets through, while a letter, a space or a plus sign is
  // swallowed.
  const bool allowed = (character < 128 && IsAsciiDigit(static_cast<char>(character))) ||
                       character == kBackspace || character == kCtrlV;
  return !allowed;
}

// ---------------------------------------------------------------------------------------------
// Record number

void TfraSmallPIDEditor::ReadRecordNumber() {
  if (pnlPracticeID->isHidden()) return;
  // Cleared first, so that a patient without a record number does not show the previous one's.
  edPracticeID->clear();
  const TRef<IHL7CXList> ids = FPIDFrameModel->PID()->GetInternal_ID_List();
  for (std::int32_t index = 0; index < ids->GetCount(); ++index)
    if (IsHomeMedicalRecordNumber(ids->GetItem(index))) {
      edPracticeID->setText(QString::fromStdString(ids->GetItem(index)->GetIDNumber()));
      return;
    }
}

void TfraSmallPIDEditor::WriteRecordNumber() {
  // isHidden and not isVisible: the latter is also false while the surrounding window is not
  // shown, and the number would then be skipped.
  if (pnlPracticeID->isHidden()) return;
  const std::string number = edPracticeID->text().toStdString();
  const TRef<IHL7CXList> ids = FPIDFrameModel->PID()->GetInternal_ID_List();
  for (std::int32_t index = 0; index < ids->GetCount(); ++index)
    if (IsHomeMedicalRecordNumber(ids->GetItem(index))) {
      // The first matching identifier is the one that ReadRecordNumber showed, so the edit goes
      // back to where it came from.
      ids->GetItem(index)->SetIDNumber(number);
      return;
    }
  TRef<IHL7CX> cx = MakeRef<TSpecificCX>(TCXType::cxHomeMedicalRecordNumber);
  cx->SetIDNumber(number);
  cx->SetIdentifierTypeCode(kMedicalRecordType);
  // A new number is stamped with the registrar's own authority and facility; without a registrar
  // it is added without them.
  if (TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices()) {
    AssignHD(registrar->MyAssigningAuthority(), cx->GetAssigningAuthority(),
             THL7Version::hl7v2_3_1);
    AssignHD(registrar->MyAssigningFacility(), cx->GetAssigningFacility(), THL7Version::hl7v2_3_1);
  }
  ids->Add(cx);
}

// ---------------------------------------------------------------------------------------------
// Events

bool TfraSmallPIDEditor::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == edMobilePhone && (type == QEvent::KeyPress || type == QEvent::KeyRelease))
    return MobileKey(*static_cast<QKeyEvent*>(event));
  // Each visit to the city starts as unchanged, and only typing or a pick from the list sets the
  // flag again.
  if (type == QEvent::FocusIn && watched == edCity) FCityChanged = false;
  // F2 does what the field's button does, so that the keyboard alone fills these fields too
  // (the DVA number takes no typing: only its dialog gives it).
  if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    if (watched == edCity) {
      ReportedDialogAction([this] { ChooseCity(); });
      return true;
    }
    // The signal of a button is not involved here, so the locked state has to be tested before a
    // dialog may change the PID.
    if ((watched == edDVA || watched == edHealthFund) && FFieldsEnabled) {
      ReportedDialogAction([this, watched] {
        if (watched == edDVA)
          EditDVA();
        else
          EditHealthFund();
      });
      return true;
    }
  }
  if (type == QEvent::FocusOut) {
    // Runs the exit step of the field being left. The event then goes on to the base class and is
    // not consumed, so the control still does its own work on losing the focus.
    ReportedDialogAction([this, watched] {
      if (watched == edCity)
        CityExit();
      else if (watched == edState)
        StateExit();
      else if (watched == edStreet)
        StreetExit();
      else if (watched == edFirstname)
        FirstNameExit();
      else if (watched == edDOB)
        DOBExit();
      else if (watched == edMedicare)
        MedicareExit();
      else if (watched == edDVA)
        DVAExit();
    });
  }
  return QWidget::eventFilter(watched, event);
}

void TfraSmallPIDEditor::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The frame has no input of its own, so focus that reaches it goes on to the surname, where
  // entry starts.
  edSurname->setFocus();
}

}  // namespace halyard
