/*
 * Edits or views one provider record, an HL7 STF segment, in a tabbed dialog. EditSTF copies the
 * caller's record into the dialog's own model, whose named fields the controls load from and save
 * to, and copies it back after an accepted OK. LoadModel refreshes the controls with FInCheck
 * raised, so that handlers can tell a load from a user's edit, while EditCounter and the surname
 * decide whether OK is enabled. Leaving certain fields starts format checks, duplicate look-ups or
 * address completion. OK saves the list frames, validates, repeats outstanding duplicate checks,
 * sends the record to the server and takes over the copy the server stored; an aborted check or a
 * failed send leaves the dialog open.
 */
#include "dialogs_ui/records/FSTFEdit.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/MessageOptionsConfig.h"
#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/SnomedFragmentChooser.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebPostCodeIntf.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FDLNEdit.h"
#include "dialogs_ui/datatypes/FraCXListEdit.h"
#include "dialogs_ui/datatypes/FraXTNListEdit.h"
#include "dialogs_ui/lookups/FLookupHPIIFromHI.h"
#include "dialogs_ui/lookups/HL7HDLookup.h"
#include "dialogs_ui/lookups/HL7StaffLookup.h"
#include "dialogs_ui/lookups/StaffLookupQuery.h"
#include "dialogs_ui/lookups/ThreadedExchange.h"
#include "dialogs_ui/lookups/fraDynamicButtons.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "ebobj/ebFrameUtil.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMFIGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/types/NehtaIdentifiers.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"
#include "util/Geocode.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// The name rules compare with > on std::string::size(), so 48 passes and 49 is rejected. The size
// counts bytes, so in UTF-8 an accented letter uses up more than one.
constexpr std::size_t kSTFMaxNameLength = 48;
constexpr const char* kFreeEditingSection = "GENERAL";
constexpr const char* kFreeEditingKey = "AllowFreeSTFEditing";

// Holds the replacement for the message box in a function-local static, which exists from the
// first call on whatever the start-up order. The returned reference lets the setter write to it;
// it stays empty, and Ask shows a real box, until something is set.
TSTFEditQuestion& QuestionHook() {
  static TSTFEditQuestion hook;
  return hook;
}

// Same pattern as QuestionHook: while a runner is set, EditSTF and ViewSTF call it with the
// prepared dialog instead of exec(), and its return value counts as the dialog result.
TFrmSTFEdit::TDialogRunner& DialogRunner() {
  static TFrmSTFEdit::TDialogRunner runner;
  return runner;
}

// Puts a question and returns the button chosen. A hook that is set gets the question unchanged
// and its answer is returned directly, so no window appears.
TSTFEditAnswer Ask(TMsgDlgType kind, const std::string& text,
                   const std::vector<TSTFEditAnswer>& buttons) {
  if (QuestionHook()) return QuestionHook()(kind, text, buttons);
  QMessageBox::StandardButtons shown;
  for (TSTFEditAnswer button : buttons) {
    switch (button) {
      case TSTFEditAnswer::Yes:
        shown |= QMessageBox::Yes;
        break;
      case TSTFEditAnswer::No:
        shown |= QMessageBox::No;
        break;
      case TSTFEditAnswer::OK:
        shown |= QMessageBox::Ok;
        break;
      case TSTFEditAnswer::Ignore:
        shown |= QMessageBox::Ignore;
        break;
      // Closed is an answer and not a button, so listing it among the buttons adds nothing to the
      // box.
      case TSTFEditAnswer::Closed:
        break;
    }
  }
  // Errors and warnings get their own icon; the remaining kinds are shown as information.
  const QMessageBox::Icon icon = kind == TMsgDlgType::mtError     ? QMessageBox::Critical
                                 : kind == TMsgDlgType::mtWarning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
  TPlainMessageBox box(icon, kSTFEditorCaption, QString::fromStdString(text), shown,
                       QApplication::activeWindow());
  BelongToWindow(box, DialogOwnerWindow());
  switch (box.exec()) {
    case QMessageBox::Yes:
      return TSTFEditAnswer::Yes;
    case QMessageBox::No:
      return TSTFEditAnswer::No;
    case QMessageBox::Ok:
      return TSTFEditAnswer::OK;
    case QMessageBox::Ignore:
      return TSTFEditAnswer::Ignore;
    // A result that is none of the four buttons becomes Closed. The callers here test for the one
    // answer they act on, so Closed counts neither as Yes nor as OK.
    default:
      return TSTFEditAnswer::Closed;
  }
}

std::string STFText(const QLineEdit* edit) {
  return edit->text().toStdString();
}

void STFSetText(QLineEdit* edit, const std::string& value) {
  edit->setText(QString::fromStdString(value));
}

// Ties a control to one STF field of the model and returns it with its own type, so a control can
// be created, bound and stored in one expression. Dotted names such as "Staff_Name.Prefix" reach a
// component inside a field.
template <class Control>
Control* Bound(Control* control, THL7EditingModel* model, const char* field) {
  control->SetHL7Model(model);
  control->SetHL7Segment(THL7SegmentType::sSTF);
  control->SetHL7Fieldname(field);
  return control;
}

// Creates a date field that takes whole dates: the shortest and the longest accepted form are the
// same mask, so a year alone does not fit. With a null field name the edit is left unbound and
// takes no part in loading or saving.
THL7DateEdit* NewDateEdit(QWidget* parent, THL7EditingModel* model, const char* field) {
  auto* edit = new THL7DateEdit(parent);
  edit->SetHL7MaximumMask("YYYYMMDD");
  edit->SetHL7MinimumMask("YYYYMMDD");
  if (field) Bound(edit, model, field);
  return edit;
}

// Creates the caption for a control. The buddy link makes the letter after the ampersand in the
// caption move the focus to that control.
QLabel* Buddy(const char* caption, QWidget* buddy, QWidget* parent) {
  auto* label = NewPlainLabel(QString::fromUtf8(caption), parent);
  label->setBuddy(buddy);
  return label;
}

// Returns the number of the record's identifier of the given kind, or an empty string when the
// record is null or has no such identifier, so callers need no null checks of their own.
std::string CXOfKind(const TRef<ISTF>& stf, TCXType kind) {
  TRef<IHL7CX> cx;
  if (!stf || !stf->GetStaff_ID_Code_List()->FindCompatibleItem(kind, cx) || !cx) return {};
  return cx->GetIDNumber();
}

// A country's first address filled in: "AU" becomes "AUS"; an empty one becomes "AUS" for an
// Australian state or a record carrying a Medicare provider number.
void DefaultCountryToAUS(const TRef<ISTF>& stf) {
  if (!stf) return;
  TRef<IHL7XADList> addresses = stf->GetOffice_Home_Address_List();
  // A record without an address is left without one; nothing is added just to carry a country.
  if (addresses->GetCount() == 0) return;
  TRef<IHL7XAD> first = addresses->GetItem(0);
  const std::string country = first->GetCountry();
  if (country == "AU") {
    first->SetCountry("AUS");
    return;
  }
  // A country other than "AU" that is already given stays as it is; the guess below is for blank
  // ones.
  if (!country.empty()) return;
  // SameText ignores case, so a blank country with state "qld" becomes "AUS". With a blank state
  // the provider number alone decides, and without that the country stays blank.
  const std::string state = first->GetState();
  bool australian = false;
  for (const char* known : {"QLD", "NSW", "ACT", "VIC", "TAS", "NT", "SA", "WA"})
    australian = australian || SameText(state, known);
  if (australian || stf->GetStaff_ID_Code_List()->ItemExists(TCXType::cxProviderNumber))
    first->SetCountry("AUS");
}

// Turns text into a number, with -1 for text that is not one: " 42 " gives 42, "A7" gives -1.
// SendUpdate reads -1 as "no key came back".
std::int32_t NumberOrMinusOne(const std::string& text) {
  std::int32_t value = -1;
  return TryStrToInt(Trim(text), value) ? value : -1;
}

}  // namespace

// Replaces the message box used by Ask for the whole process; an empty function brings the box
// back.
void SetSTFEditQuestionHook(TSTFEditQuestion hook) {
  QuestionHook() = std::move(hook);
}

namespace {

// The provider look-up's "Add": a new record through the editor.
TRef<ISTF> AddStaffRecordThroughEditor() {
  THL7EditingModel model;
  if (!model.AddSTF()) return nullptr;
  // The model is local and goes away on return, so the record is copied into a segment of its own
  // before it is handed out. A null return tells the look-up that nothing was added.
  TRef<ISTF> added = Supports<ISTF>(THL7ComboBase::NewSegment("STF"));
  AssignSTF(model.STF(), added, false, THL7EditingModelBase::kSegmentCopyVersion);
  return added;
}

}  // namespace

// Hooks the editor into the shared dialog entries and the provider look-up. The owner window is
// worked out at each call, so the dialog opens over whichever window is active then and not the
// one active at registration.
void RegisterSTFEditor() {
  EditingModelDialogEntries().editSTF = [](THL7EditingModel& model, bool newRecord,
                                           THL7MessageType saveKind) {
    return TFrmSTFEdit::EditSTF(QApplication::activeWindow(), model, newRecord, saveKind);
  };
  EditingModelDialogEntries().viewSTF = [](THL7EditingModel& model) {
    return TFrmSTFEdit::ViewSTF(QApplication::activeWindow(), model);
  };
  SetAddStaffRecordHandler(&AddStaffRecordThroughEditor);
}

void UnregisterSTFEditor() {
  SetAddStaffRecordHandler(nullptr);
}

void TFrmSTFEdit::SetDialogRunner(TDialogRunner runner) {
  DialogRunner() = std::move(runner);
}

// ---------------------------------------------------------------------------------------------
// Creation

TFrmSTFEdit::TFrmSTFEdit(QWidget* parent)
    : QDialog(parent), HL7EditingModel1(std::make_unique<THL7EditingModel>()) {
  setObjectName("FrmSTFEdit");
  setWindowTitle(kSTFEditorCaption);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(500, 450);
  RzErrorHandler = new TRzErrorHandler(this);
  RzErrorHandler->SetOKCaption("OK");
  RzErrorHandler->SetCancelCaption("Cancel");
  RzErrorHandler->SetProceedCaption("Proceed");
  // The handler and the load and save events are attached before the pages are built and before
  // the first Load, which relies on BeforeLoad and AfterLoad to fill in what is not bound to a
  // field.
  HL7EditingModel1->SetErrorHandler(RzErrorHandler);
  HL7EditingModel1->SetBeforeLoad([this](auto&&...) { BeforeLoad(); });
  HL7EditingModel1->SetAfterLoad([this](auto&&...) { AfterLoad(); });
  HL7EditingModel1->SetAfterSave([this](auto&&...) { AfterSave(); });

  // The preview and the look-up are created without a parent, so Qt does not delete them with the
  // dialog; the destructor does.
  HL7StaffPreview = new THL7StaffPreview(nullptr);
  HL7StaffPreview->SetFormCaption(kStaffConflictCaption);
  // Yes comes back as mrYes, which DuplicateCheck and NameCheck take as "this is the same person".
  // Other results keep the record being edited.
  TMsgDlgButtons yesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
  HL7StaffPreview->SetVisibleButtons(yesNo);
  HL7StaffPreview->SetDefaultButton(TMsgDlgBtn::mbYes);
  HL7StaffPreview->SetCancelButton(TMsgDlgBtn::mbNo);
  TStringList lines;
  lines.Add("The Staff Identifier entered is already in use by the entry shown below.");
  lines.Add("");
  lines.Add("Does the entry below match the person for which you are entering data?");
  HL7StaffPreview->SetFormText(lines);
  HL7StaffLookup = new THL7StaffLookup(nullptr);

  try {
    if (TRef<IebStorage> settings = Framework()->GlobalStorage())
      FAllowFreeSTFEditing =
          IsTrueText(settings->ReadString(kFreeEditingSection, kFreeEditingKey, "False"));
  } catch (const Exception&) {
    // When the setting cannot be read, the strict mode applies: the postcode rule and the city and
    // state look-ups stay in force.
    FAllowFreeSTFEditing = false;
  }

  pcMain = new QTabWidget(this);
  auto* summary = new QWidget(pcMain);
  BuildSummaryPage(summary);
  pcMain->addTab(summary, "Summary");
  BuildOtherPages();

  // The button panel is created after the pages. Until then ebButtons1 is null, which
  // UpdateOKEnabled allows for because control changes can reach it earlier.
  ebButtons1 = NewOKCancelPanel(this, [this] { ReportedDialogAction([this] { actOKExecute(); }); });
  btnLoadDemographics = new QPushButton("Load Demographics", this);
  btnLoadDemographics->setToolTip("Load demographics from existing user");
  btnLookupHPII = new QPushButton("Lookup HPI-I", this);
  btnLookupHPII->setToolTip("Lookup HPI-I (Individual) Using AHPRA Registration Number");
  connect(btnLoadDemographics, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { LoadDemographicsClick(); }); });
  connect(btnLookupHPII, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { LookupHPIIClick(); }); });
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnLoadDemographics);
  bottom->addWidget(btnLookupHPII);
  bottom->addStretch(1);
  bottom->addWidget(ebButtons1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcMain, 1);
  layout->addLayout(bottom);

  // The rules are attached to controls by pointer, so both page builders must have run before
  // this.
  BindValidations();
  // Text typed into an editable list box is written at once, as every other bound control does,
  // so that a reload (a page change, a fix-up) cannot drop it.
  for (THL7STComboBox* combo : {edTitle, edState, edPostCode}) {
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [combo] { combo->DoHL7Save(); });
  }
  // OK follows the edits: each control saves first (its own connection), then this runs.
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOKEnabled(); });
  // findChildren returns the controls that exist at this moment. A control added after these loops
  // would not refresh the OK button by itself.
  for (QComboBox* combo : findChildren<QComboBox*>())
    connect(combo, &QComboBox::currentTextChanged, this, [this] { UpdateOKEnabled(); });
  for (QCheckBox* box : findChildren<QCheckBox*>())
    connect(box, &QCheckBox::toggled, this, [this] { UpdateOKEnabled(); });
  // Connected after the tabs were added, because QTabWidget already reports a page change when the
  // first tab goes in, and that would start a save and reload on a half-built dialog.
  connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) {
    ReportedDialogAction([this, index] {
      // The order matters: the list frames are written to the record first, then half-filled
      // entries are removed, then everything is loaded again. Loading first would replace unsaved
      // list entries with the old ones. The reload also makes each page show what was changed on
      // another.
      FraXTNList1->SaveToModel();
      FraCXList1->SaveToModel();
      if (TRef<ISTF> stf = STF()) {
        stf->GetPhone_List()->Delete_Invalid_Items();
        stf->GetStaff_ID_Code_List()->Delete_Invalid_Items();
      }
      LoadModel();
      (void)index;
    });
  });
  for (QWidget* watched : std::initializer_list<QWidget*>{
           edProviderNumber, edAUHPII, edAUHPIO, edNZ_CPN, edNZ_FacilityId, edNZ_OrgId, edCity,
           edState, edStreet, edFirstName, edMiddleName, edFamilyName, edDegree})
    watched->installEventFilter(this);
  // Lets eventFilter see a click on a tab before the page changes, so it can hold the click back
  // while the provider number is checked.
  pcMain->tabBar()->installEventFilter(this);
}

// Frees the two helpers that were created without a parent; the child widgets belong to Qt.
TFrmSTFEdit::~TFrmSTFEdit() {
  delete HL7StaffPreview;
  delete HL7StaffLookup;
}

void TFrmSTFEdit::BuildSummaryPage(QWidget* page) {
  THL7EditingModel* model = HL7EditingModel1.get();
  auto* grid = new QGridLayout(page);
  auto* person = new QFormLayout;
  // This box and cbActiveLifetime on the Lifetime page are bound to the same field, and the reload
  // on a page change brings them into step.
  cbActive = Bound(new THL7CheckBox(page), model, "Active_Inactive_Flag");
  cbActive->setText("&Active");
  cbActive->SetHL7CheckedValue("A");
  cbActive->SetHL7UncheckedValue("I");
  edTitle = Bound(new THL7STComboBox(page), model, "Staff_Name.Prefix");
  edTitle->setEditable(true);
  TStringList prefixes;
  AddNamePrefixes(prefixes);
  // The blank first entry lets the user choose "no title" from the list.
  edTitle->addItem(QString());
  for (const std::string& prefix : prefixes) edTitle->addItem(QString::fromStdString(prefix));
  edFirstName = Bound(new THL7Edit(page), model, "Staff_Name.GivenName");
  edMiddleName = Bound(new THL7Edit(page), model, "Staff_Name.MiddleName");
  edFamilyName = Bound(new THL7Edit(page), model, "Staff_Name.FamilyName");
  edDegree = Bound(new THL7Edit(page), model, "Staff_Name.Degree");
  DateOfBirthHL7DateEdit = NewDateEdit(page, model, "Date_Time_of_Birth");
  // Makes an editable box whose choices come from a numbered HL7 table. What CountryCode reads
  // from the country box is the table's code and not the text shown.
  const auto tableCombo = [&](std::int32_t table, const char* field) {
    auto* combo = Bound(new THL7LookupComboBox(page), model, field);
    combo->setEditable(true);
    combo->SetHL7Table(table);
    return combo;
  };
  edSex = tableCombo(1, "Sex");
  edmaritalStatus = tableCombo(2, "Marital_Status");
  // The job title chooser is not bound to a model field: AfterLoad fills it and AfterSave writes
  // it back. Its edits are therefore missing from the model's own counter and are counted in
  // FJobTitleEdits.
  edJobTitle = CreateSnomedFragmentChooser("Providers", page);
  edJobTitle->SetOnChange([this] {
    // AfterLoad sets the title with FInCheck raised. Without this test each load would count as an
    // edit and enable OK on an untouched record.
    if (FInCheck) return;
    ++FJobTitleEdits;
    UpdateOKEnabled();
  });
  edJobClass = tableCombo(328, "Job_Code_Class.JobClass");
  edJobCode = tableCombo(327, "Job_Code_Class.JobCode");
  edEmployStatus = tableCombo(66, "Employment_Status");
  edContactMethod = tableCombo(185, "Preferred_Method_of_Contact");
  QLabel* titleLabel = Buddy("&Title", edTitle, page);
  QLabel* middleLabel = Buddy("&Middle Name", edMiddleName, page);
  QLabel* degreeLabel = Buddy("Degree", edDegree, page);
  QLabel* birthLabel = Buddy("Date of &Birth", DateOfBirthHL7DateEdit, page);
  QLabel* sexLabel = Buddy("Se&x", edSex, page);
  QLabel* maritalLabel = Buddy("Ma&rital Status", edmaritalStatus, page);
  person->addRow(QString(), cbActive);
  person->addRow(titleLabel, edTitle);
  person->addRow(Buddy("&First Name", edFirstName, page), edFirstName);
  person->addRow(middleLabel, edMiddleName);
  person->addRow(Buddy("S&urname", edFamilyName, page), edFamilyName);
  person->addRow(degreeLabel, edDegree);
  person->addRow(birthLabel, DateOfBirthHL7DateEdit);
  person->addRow(sexLabel, edSex);
  person->addRow(maritalLabel, edmaritalStatus);
  person->addRow(Buddy("&Job Title", edJobTitle->Widget(), page), edJobTitle->Widget());
  person->addRow(Buddy("Job Class", edJobClass, page), edJobClass);
  person->addRow(Buddy("J&ob Code", edJobCode, page), edJobCode);
  person->addRow(Buddy("Emplo&yment", edEmployStatus, page), edEmployStatus);
  // The personal rows a site record hides, label and control together.
  for (QLabel* label : {titleLabel, middleLabel, degreeLabel, birthLabel, sexLabel, maritalLabel})
    label->setProperty("personal", true);

  auto* contact = new QFormLayout;
  edContactMethod->setParent(page);
  edWorkPhoneCountryCode = Bound(new THL7Edit(page), model, "Phone_Work_Country_Code");
  edAreaCode = Bound(new THL7Edit(page), model, "Phone_Work_Area_Code");
  edWorkPhone = Bound(new THL7Edit(page), model, "Phone_Work");
  HL7Edit2 = Bound(new THL7Edit(page), model, "Phone_Mobile_Country_Code");
  edMobile = Bound(new THL7Edit(page), model, "Phone_Mobile");
  HL7Edit3 = Bound(new THL7Edit(page), model, "Fax_Number_Country_Code");
  edFaxAreaCode = Bound(new THL7Edit(page), model, "Fax_Number_Area_Code");
  edFax = Bound(new THL7Edit(page), model, "Fax_Number");
  edEMail = Bound(new THL7Edit(page), model, "Email_Address");
  edPracticename = Bound(new THL7Edit(page), model, "Practice_Address.OtherDesignation");
  edStreet = Bound(new THL7Edit(page), model, "Practice_Address.StreetAddress");
  edCity = Bound(new THL7ButtonEdit(page), model, "Practice_Address.City");
  edState = Bound(new THL7STComboBox(page), model, "Practice_Address.State");
  // Keeps the entries in the order they are added below, with the blank one first. CityExit later
  // replaces this list with the states in which the typed city exists.
  edState->SetSorted(false);
  edState->setEditable(true);
  for (const char* state : {"", "ACT", "VIC", "NSW", "QLD", "TAS", "NT", "WA", "SA"})
    edState->addItem(state);
  edPostCode = Bound(new THL7STComboBox(page), model, "Practice_Address.PostCode");
  edPostCode->setEditable(true);
  edCountry = tableCombo(399, "Practice_Address.Country");
  pnlGeocode = new QWidget(page);
  edtGeocode =
      Bound(new THL7Edit(pnlGeocode), model, "Practice_Address.OtherGeographicDesignation");
  lblGeocode = Buddy("Geocode", edtGeocode, pnlGeocode);
  // A double-click on this caption opens the geocode hint; eventFilter picks it up. FormShow hides
  // the whole row unless developer mode is on.
  lblGeocode->installEventFilter(this);
  auto* geocodeRow = new QHBoxLayout(pnlGeocode);
  geocodeRow->setContentsMargins(0, 0, 0, 0);
  geocodeRow->addWidget(lblGeocode);
  geocodeRow->addWidget(edtGeocode, 1);
  // Puts several controls side by side in one form row, for the phone and fax numbers that are
  // split into country code, area code and number.
  const auto row = [&](std::initializer_list<QWidget*> widgets) {
    auto* line = new QHBoxLayout;
    for (QWidget* widget : widgets) line->addWidget(widget);
    return line;
  };
  contact->addRow(Buddy("&Contact", edContactMethod, page), edContactMethod);
  contact->addRow(Buddy("Wor&k", edWorkPhoneCountryCode, page),
                  row({edWorkPhoneCountryCode, edAreaCode, edWorkPhone}));
  contact->addRow(Buddy("Mobil&e", HL7Edit2, page), row({HL7Edit2, edMobile}));
  contact->addRow(Buddy("Fa&x", HL7Edit3, page), row({HL7Edit3, edFaxAreaCode, edFax}));
  contact->addRow(Buddy("E-ma&il", edEMail, page), edEMail);
  contact->addRow(Buddy("P&ractice", edPracticename, page), edPracticename);
  contact->addRow(Buddy("A&ddress", edStreet, page), edStreet);
  contact->addRow(Buddy("Cit&y", edCity, page), edCity);
  lblState = Buddy("&State", edState, page);
  contact->addRow(lblState, edState);
  contact->addRow(Buddy("Post&code", edPostCode, page), edPostCode);
  contact->addRow(Buddy("Country", edCountry, page), edCountry);
  contact->addRow(pnlGeocode);
  for (QLineEdit* small : {edWorkPhoneCountryCode, edAreaCode, HL7Edit2, HL7Edit3, edFaxAreaCode})
    small->setMaximumWidth(50);

  auto* service = new QHBoxLayout;
  HL7CheckBox1 = Bound(new THL7CheckBox(page), model, "Service_List.OnlineRoutableStatus");
  HL7CheckBox1->setText("Routable ");
  HL7CheckBox1->SetHL7CheckedValue("True");
  HL7CheckBox1->SetHL7UncheckedValue("N");
  chkSite = Bound(new THL7CheckBox(page), model, "Service_List.IsSite");
  chkSite->setText("&Site");
  edPriority = Bound(new THL7STComboBox(page), model, "Service_List.StfRecordsPriority");
  edPriority->SetSorted(false);
  edPriority->addItem(QString());
  // Priorities run from 1 to 10, after a blank entry for "none". They are added in number order
  // with sorting off, since sorting as text would put 10 straight after 1.
  for (int priority = 1; priority <= 10; ++priority) edPriority->addItem(QString::number(priority));
  service->addWidget(HL7CheckBox1);
  service->addWidget(chkSite);
  service->addWidget(NewPlainLabel("Priority", page));
  service->addWidget(edPriority);
  service->addStretch(1);

  // Of the Australian and New Zealand groups at most one shows at a time, chosen by
  // UpdateCountryPanels. AfterLoad decides separately about pnlQDIdentifiers.
  pnlAusIdentifiers = new QGroupBox("Australian Identifiers", page);
  edProviderNumber = Bound(new THL7Edit(pnlAusIdentifiers), model, "Australian_Provider_No");
  edAUHPII = Bound(new THL7Edit(pnlAusIdentifiers), model, "AU_HPI-I");
  edAUHPIO = Bound(new THL7Edit(pnlAusIdentifiers), model, "AU_HPI-O");
  auto* aus = new QFormLayout(pnlAusIdentifiers);
  aus->addRow(Buddy("&Medicare Provider Number", edProviderNumber, pnlAusIdentifiers),
              edProviderNumber);
  aus->addRow(Buddy("HPI-&I (Individual)", edAUHPII, pnlAusIdentifiers), edAUHPII);
  aus->addRow(Buddy("HPI-&O (Organisation)", edAUHPIO, pnlAusIdentifiers), edAUHPIO);
  pnlQDIdentifiers = new QGroupBox("Quandrel Identifiers", page);
  edQDNumber = Bound(new THL7Edit(pnlQDIdentifiers), model, "Quandrel_ID");
  // The primary key also steers OK: when it is filled in, the record is taken as already known and
  // actOKExecute skips the search by name.
  edPrimaryKey = Bound(new THL7Edit(pnlQDIdentifiers), model, "Primary_Key_Value_STF.Identifier");
  auto* qd = new QFormLayout(pnlQDIdentifiers);
  qd->addRow(Buddy("Quandrel Number", edQDNumber, pnlQDIdentifiers), edQDNumber);
  qd->addRow(Buddy("Primary Key Value", edPrimaryKey, pnlQDIdentifiers), edPrimaryKey);
  pnlNZIdentifiers = new QGroupBox("New Zealand Ministry of Health IDs", page);
  edNZ_CPN = Bound(new THL7Edit(pnlNZIdentifiers), model, "NZ_HPI_CPN");
  edNZ_FacilityId = Bound(new THL7Edit(pnlNZIdentifiers), model, "NZ_HPI_FACILITY_ID");
  edNZ_OrgId = Bound(new THL7Edit(pnlNZIdentifiers), model, "NZ_HPI_ORGANISATION_ID");
  auto* nz = new QFormLayout(pnlNZIdentifiers);
  nz->addRow(Buddy("Common Person Number", edNZ_CPN, pnlNZIdentifiers), edNZ_CPN);
  nz->addRow(Buddy("HPI Facility Identifier", edNZ_FacilityId, pnlNZIdentifiers), edNZ_FacilityId);
  nz->addRow(Buddy("HPI Organisation Identifier", edNZ_OrgId, pnlNZIdentifiers), edNZ_OrgId);

  auto* identifiers = new QVBoxLayout;
  identifiers->addWidget(pnlAusIdentifiers);
  identifiers->addWidget(pnlNZIdentifiers);
  identifiers->addWidget(pnlQDIdentifiers);
  identifiers->addStretch(1);
  grid->addLayout(person, 0, 0);
  grid->addLayout(contact, 0, 1);
  grid->addLayout(identifiers, 0, 2);
  // The service row spans all three columns under the others, and the empty row 2 takes up spare
  // height so that the fields stay at the top.
  grid->addLayout(service, 1, 0, 1, 3);
  grid->setRowStretch(2, 1);
  // The identifiers show whole: an HPI-I is sixteen digits.
  const int identifierWidth = fontMetrics().horizontalAdvance(QStringLiteral("8003610000000000")) +
                              fontMetrics().averageCharWidth() * 3;
  for (THL7Edit* edit : {edProviderNumber, edAUHPII, edAUHPIO, edQDNumber, edPrimaryKey, edNZ_CPN,
                         edNZ_FacilityId, edNZ_OrgId})
    edit->setMinimumWidth(identifierWidth);
  edPriority->setMinimumWidth(fontMetrics().averageCharWidth() * 8);

  // Uses clicked and not toggled: a load that ticks the box sends no clicked signal, so the
  // personal fields are emptied when the user ticks it and not when a site record is opened.
  connect(chkSite, &QCheckBox::clicked, this, [this] { SiteChanged(); });
  // A load passes through other countries on its way; the panels follow once it is done.
  connect(edCountry, &QComboBox::currentIndexChanged, this, [this] {
    if (!FInCheck) UpdateCountryPanels();
  });
  connect(edCountry, &QComboBox::editTextChanged, this, [this] {
    if (!FInCheck) UpdateCountryPanels();
  });
  // textEdited fires for typing but not for setText, so loading a city does not mark it as changed
  // and does not start a postcode look-up.
  connect(edCity, &QLineEdit::textEdited, this, [this] { FCityChanged = true; });
  connect(edCity->Button(), &QAction::triggered, this, [this] {
    ReportedDialogAction([this] {
      // The picker belongs to the strict mode and needs at least the start of a name to match
      // against.
      if (FAllowFreeSTFEditing || Trim(STFText(edCity)).empty()) return;
      const std::string chosen = PickMatchingCity(CountryCode(), STFText(edCity), "Choose city");
      if (chosen.empty()) return;
      STFSetText(edCity, chosen);
      edCity->DoHL7Save();
      update();
      // Setting the text from code sends no textEdited, so the flag is raised by hand; without it
      // CityExit would return at once and the state and postcode would still be those of the
      // former city.
      FCityChanged = true;
      CityExit();
    });
  });
  // Typing makes the earlier check void, so leaving the field or pressing OK checks the number
  // again, even if the same number is typed back.
  connect(edProviderNumber, &QLineEdit::textEdited, this,
          [this] { FProviderNumberChecked = false; });
  // Keeps the combined identifier in step with its two halves at each keystroke. Halves "A" and
  // "B" are joined as "A@B"; while the joined text is not valid, the combined number is stored as
  // empty.
  const auto auTyped = [this] {
    FAU_NPIOChecked = false;
    const std::string combined = Trim(STFText(edAUHPII)) + "@" + Trim(STFText(edAUHPIO));
    RewriteCombined(TCXType::cxAUNationalProviderOrganisationIdentifier, combined,
                    IsValidHPIIAtHPIO(combined));
  };
  connect(edAUHPII, &QLineEdit::textEdited, this, auTyped);
  connect(edAUHPIO, &QLineEdit::textEdited, this, auTyped);
  // Same scheme for New Zealand: the person number and the facility are joined with "@". The
  // organisation field starts it too but is not part of the joined text.
  const auto nzTyped = [this] {
    FNZRoutingIDChecked = false;
    const std::string combined = Trim(STFText(edNZ_CPN)) + "@" + Trim(STFText(edNZ_FacilityId));
    RewriteCombined(TCXType::cxNewZealandHPIForRoutingIndividualAtOrgOrFacility, combined,
                    IsValidNZCPNAtFacility(combined));
  };
  for (QLineEdit* edit :
       {static_cast<QLineEdit*>(edNZ_CPN), static_cast<QLineEdit*>(edNZ_FacilityId),
        static_cast<QLineEdit*>(edNZ_OrgId)})
    connect(edit, &QLineEdit::textEdited, this, nzTyped);
  const auto trackSurname = [this] { UpdateOKEnabled(); };
  connect(edFamilyName, &QLineEdit::textChanged, this, trackSurname);

  // Load events: the identifiers as loaded.
  edProviderNumber->SetHL7Load(
      [this](QObject*, THL7EditingModel*, std::string& text) { FOriginalProviderNumber = text; });
  edAUHPII->SetHL7Load(
      [this](QObject*, THL7EditingModel*, std::string& text) { FAUOriginalHPII = text; });
  edAUHPIO->SetHL7Load(
      [this](QObject*, THL7EditingModel*, std::string& text) { FAUOriginalHPIO = text; });
  edNZ_CPN->SetHL7Load(
      [this](QObject*, THL7EditingModel*, std::string& text) { FNZOriginalCPN = text; });
  edNZ_FacilityId->SetHL7Load(
      [this](QObject*, THL7EditingModel*, std::string& text) { FNZOriginalFacilityID = text; });
}

void TFrmSTFEdit::BuildOtherPages() {
  THL7EditingModel* model = HL7EditingModel1.get();
  auto* contact = new QWidget(pcMain);
  FraXTNList1 = new TFraXTNList(contact);
  FraXTNList1->SetHL7Model(model);
  FraXTNList1->SetHL7Segment(THL7SegmentType::sSTF);
  FraXTNList1->SetHL7Fieldname("Phone_List");
  (new QVBoxLayout(contact))->addWidget(FraXTNList1);
  pcMain->addTab(contact, "Contact");

  auto* identifiers = new QWidget(pcMain);
  FraCXList1 = new TFraCXList(identifiers);
  // Sets the identifier kinds offered in this list. The same record list also feeds the identifier
  // fields on the Summary page, so a change made here shows there after the reload on a page
  // change.
  FraCXList1->SetAvailableCXTypes(
      {TCXType::cxQuandrel, TCXType::cxProviderNumber, TCXType::cxExternal, TCXType::cxPKIKeyName,
       TCXType::cxPKIFacilityKey, TCXType::cxPrescriber, TCXType::cxPharmacist,
       TCXType::cxAUNationalProviderIdentifier, TCXType::cxAUNationalOrganisationIdentifier,
       TCXType::cxAUNationalProviderOrganisationIdentifier,
       TCXType::cxNewZealandHPIForCommonPersonNumber, TCXType::cxNewZealandHPIForOrganisation,
       TCXType::cxNewZealandHPIForFacility,
       TCXType::cxNewZealandHPIForRoutingIndividualAtOrgOrFacility,
       TCXType::cxAHPRARegistrationNumber});
  FraCXList1->SetHL7Model(model);
  FraCXList1->SetHL7Segment(THL7SegmentType::sSTF);
  FraCXList1->SetHL7Fieldname("Staff_ID_Code_List");
  (new QVBoxLayout(identifiers))->addWidget(FraCXList1);
  pcMain->addTab(identifiers, "Identifiers");
  // Edits of the lists count as edits of the record.
  FraXTNList1->SetOnChange([this](QObject*) { UpdateOKEnabled(); });
  // The frames write to the record on a page change or on OK. Their change events refresh the
  // button before that, while the edit is still in the frame.
  FraCXList1->SetOnChange([this](QObject*) { UpdateOKEnabled(); });

  auto* other = new QWidget(pcMain);
  DriversLicenseButtonEdit =
      Bound(new THL7ButtonEdit(other), model, "Drivers_License_Staff.LicenseNumber");
  cbCopyOfAutoInsuranceHeldOnFile = Bound(new THL7CheckBox(other), model, "Copy_Auto_Ins");
  cbCopyOfAutoInsuranceHeldOnFile->setText("Copy of Auto Insurance held on file");
  cbPracticeNamedAsAdditionalInsuredOnStaffMembersInsurance =
      Bound(new THL7CheckBox(other), model, "Additional_Insured_on_Auto");
  cbPracticeNamedAsAdditionalInsuredOnStaffMembersInsurance->setText(
      "Practice named as additional insured on staff member's insurance");
  // Unbound and read-only: the text is set by AfterLoad from the first entry of the backup person
  // list, and the button is the way to change it.
  edBackupPerson = new THL7ButtonEdit(other);
  edBackupPerson->setReadOnly(true);
  edNextLicenseReview = NewDateEdit(other, model, "Drivers_License_Staff.ExpirationDate");
  auto* otherLayout = new QFormLayout(other);
  otherLayout->addRow(Buddy("Driver's &License", DriversLicenseButtonEdit, other),
                      DriversLicenseButtonEdit);
  otherLayout->addRow(cbCopyOfAutoInsuranceHeldOnFile);
  otherLayout->addRow(cbPracticeNamedAsAdditionalInsuredOnStaffMembersInsurance);
  otherLayout->addRow("Insurance Expires", NewDateEdit(other, model, nullptr));
  otherLayout->addRow("Last License Review", NewDateEdit(other, model, nullptr));
  otherLayout->addRow(Buddy("Next License Review", edNextLicenseReview, other),
                      edNextLicenseReview);
  otherLayout->addRow(Buddy("Backup Person", edBackupPerson, other), edBackupPerson);
  pcMain->addTab(other, "Other");
  connect(DriversLicenseButtonEdit->Button(), &QAction::triggered, this, [this] {
    ReportedDialogAction([this] {
      // The licence editor works directly on the record's licence object, so after an accepted
      // edit it is enough to load this one control again.
      if (TFrmDLNEdit::EditDLN(this, STF()->GetDrivers_License_Staff()))
        DriversLicenseButtonEdit->DoHL7Load();
    });
  });
  connect(edBackupPerson->Button(), &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { BackupPersonClick(); }); });

  auto* lifetime = new QWidget(pcMain);
  auto* record = new QGroupBox("Provider Record", lifetime);
  edActivationDate = NewDateEdit(record, model, "STF-ActivationDate");
  edInactivationDate = NewDateEdit(record, model, "STF-InactivationDate");
  cbActiveLifetime = Bound(new THL7CheckBox(record), model, "Active_Inactive_Flag");
  cbActiveLifetime->setText("&Active");
  cbActiveLifetime->SetHL7CheckedValue("A");
  cbActiveLifetime->SetHL7UncheckedValue("I");
  auto* recordLayout = new QFormLayout(record);
  recordLayout->addRow("Activation Date", edActivationDate);
  recordLayout->addRow("Inactivation Date", edInactivationDate);
  recordLayout->addRow(cbActiveLifetime);
  auto* recordNote = NewPlainLabel(
      "Active status affects visibility in provider directory searches.\nThis provider record "
      "will be marked as active or inactive on the nominated date. (Note that this does not "
      "affect routability)",
      record);
  recordNote->setWordWrap(true);
  recordLayout->addRow(recordNote);
  auto* routing = new QGroupBox("Associated Existing Routing Record", lifetime);
  // The dates in this group go with the HD beside them: BindValidations rejects a date whose HD is
  // missing.
  edZDLActivationDate = NewDateEdit(routing, model, "ZDL-Activation.Date");
  edZDLActivationHD = Bound(new THL7HDButtonEdit(routing), model, "ZDL-Activation.HD");
  edZDLInactivationDate = NewDateEdit(routing, model, "ZDL-Inactivation.Date");
  edZDLInactivationHD = Bound(new THL7HDButtonEdit(routing), model, "ZDL-Inactivation.HD");
  auto* routingLayout = new QFormLayout(routing);
  routingLayout->addRow("Activation Date", edZDLActivationDate);
  routingLayout->addRow("Activation HD", edZDLActivationHD);
  routingLayout->addRow("Inactivation Date", edZDLInactivationDate);
  routingLayout->addRow("Inactivation HD", edZDLInactivationHD);
  auto* routingNote = NewPlainLabel(
      "All routable identifiers on this provider record will be added or removed from the "
      "nominated routing record on the activation or inactivation date.",
      routing);
  routingNote->setWordWrap(true);
  routingLayout->addRow(routingNote);
  auto* relationship = new QGroupBox("Provider Relationship with Practice", lifetime);
  edRelationshipStart =
      NewDateEdit(relationship, model, "Institution_Relationship_Period.RangeStartDate");
  edRelationshipEnd =
      NewDateEdit(relationship, model, "Institution_Relationship_Period.RangeEndDate");
  auto* relationshipLayout = new QFormLayout(relationship);
  relationshipLayout->addRow("Date relationship start", edRelationshipStart);
  relationshipLayout->addRow("Date relationship ended", edRelationshipEnd);
  auto* relationshipNote = NewPlainLabel(
      "If the current date is outside the period then the provider will still be found in "
      "searches but will appear greyed out in search results.",
      relationship);
  relationshipNote->setWordWrap(true);
  relationshipLayout->addRow(relationshipNote);
  auto* lifetimeLayout = new QVBoxLayout(lifetime);
  lifetimeLayout->addWidget(record);
  lifetimeLayout->addWidget(routing);
  lifetimeLayout->addWidget(relationship);
  lifetimeLayout->addStretch(1);
  pcMain->addTab(lifetime, "Lifetime");
  connect(edInactivationDate, &QLineEdit::textEdited, this, [this] { FCityChanged = true; });
  // The routing HDs are looked up on the server rather than typed.
  for (THL7HDButtonEdit* hdEdit : {edZDLActivationHD, edZDLInactivationHD}) {
    // Removes the button's built-in action first; otherwise one click would run both that action
    // and the server look-up connected next.
    QObject::disconnect(hdEdit->Button(), &QAction::triggered, hdEdit, nullptr);
    connect(hdEdit->Button(), &QAction::triggered, this, [this, hdEdit] {
      ReportedDialogAction([this, hdEdit] {
        THL7HDLookup lookup(this);
        // The look-up starts from the current text, and the field changes when it ends with a
        // result; cancelling leaves the old value.
        if (lookup.Execute(STFText(hdEdit), "DEFAULT") && lookup.Result())
          hdEdit->SetHD(lookup.Result());
      });
    });
  }
  // editingFinished fires on Return or when the field is left, not at each keystroke, which
  // matters because the handler asks the server.
  connect(edZDLInactivationDate, &QLineEdit::editingFinished, this,
          [this] { ReportedDialogAction([this] { InactivationDateChanged(); }); });
}

// Attaches the checks that run when the model is validated. Messages added as etWarning point
// something out, such as a missing number, while etValidation marks a value that is wrong or a
// required one that is missing.
void TFrmSTFEdit::BindValidations() {
  using TRule = std::function<void(TRzErrorHandler*, const std::string&)>;
  // Stores a rule on a control and skips it when no error handler is passed, so the rules can use
  // the handler without testing for null.
  const auto on = [](THL7ControlBinding* control, TRule rule) {
    control->SetHL7Validate(
        [rule = std::move(rule)](QObject*, TRzErrorHandler* handler, const std::string& text) {
          if (handler) rule(handler, text);
        });
  };
  // The country is read each time a rule runs and not when it is attached, so after a change from
  // Australia to New Zealand the rules of the new country apply.
  const auto au = [this] { return CountryCode() == "AUS"; };
  const auto nzl = [this] { return CountryCode() == "NZL"; };
  const auto identifier = [&](THL7Edit* edit, std::function<bool()> applies, const char* empty,
                              bool (*valid)(std::string_view), const char* invalid) {
    // Captures by value because the stored rule outlives this method and its parameters. The
    // messages are kept as plain pointers, so they must be constants that last as long as the
    // dialog.
    on(edit, [applies, empty, valid, invalid](TRzErrorHandler* h, const std::string& text) {
      // Identifiers of another country are not judged at all, neither for being empty nor for
      // their form.
      if (!applies()) return;
      if (Trim(text).empty())
        h->Add(empty, etWarning);
      else if (!valid(Trim(text)))
        h->Add(invalid, etValidation);
    });
  };
  identifier(edProviderNumber, au, kNoProviderNumber, &IsValidProviderNumber,
             kProviderNumberInvalid);
  identifier(edAUHPII, au, kNoHPII, &IsValidHPII, kHPIIInvalid);
  identifier(edAUHPIO, au, kNoHPIO, &IsValidHPIO, kHPIOInvalid);
  identifier(edNZ_CPN, nzl, kNoNZCPN, &IsValidNZHPICPN, kNZCPNInvalid);
  identifier(edNZ_FacilityId, nzl, kNoNZFacility, &IsValidNZHPIFacility, kNZFacilityInvalid);
  identifier(edNZ_OrgId, nzl, kNoNZOrganisation, &IsValidNZHPIOrganisation, kNZOrganisationInvalid);
  // The postcode must be all digits once outer spaces are removed: " 4000 " passes, "40A0" and an
  // empty field do not. Free editing switches the rule off.
  on(edPostCode, [this](TRzErrorHandler* h, const std::string& text) {
    if (FAllowFreeSTFEditing) return;
    if (Trim(text).empty() || !IsAllDigits(Trim(text))) h->Add(kMustEnterPostcode, etValidation);
  });
  on(edFirstName, [](TRzErrorHandler* h, const std::string& text) {
    if (text.empty()) h->Add(kFirstNameBlank, etWarning);
    if (text.size() > kSTFMaxNameLength) h->Add(kFirstNameTooLong, etValidation);
  });
  // The surname is required and spaces alone do not count, whereas a missing first name just gives
  // a warning.
  on(edFamilyName, [](TRzErrorHandler* h, const std::string& text) {
    if (Trim(text).empty()) h->Add(kMustEnterSurname, etValidation);
    if (text.size() > kSTFMaxNameLength) h->Add(kSurnameTooLong, etValidation);
  });
  on(edMiddleName, [](TRzErrorHandler* h, const std::string& text) {
    if (text.size() > kSTFMaxNameLength) h->Add(kMiddleNameTooLong, etValidation);
  });
  // The work phone is required for one kind of save connection and optional for the others, so the
  // rule reads FSaveConnectionType when it runs.
  on(edWorkPhone, [this](TRzErrorHandler* h, const std::string& text) {
    if (FSaveConnectionType == THL7MessageType::mtPKISTF && Trim(text).empty())
      h->Add(kMustEnterPhone, etValidation);
  });
  // Both active boxes show one field: the warning is given once.
  on(cbActive, [this](TRzErrorHandler* h, const std::string&) {
    if (!cbActive->isChecked()) h->Add(kEntryInactive, etWarning);
  });
  on(edCountry, [this](TRzErrorHandler* h, const std::string&) {
    if (CountryCode().empty()) h->Add(kNoCountry, etWarning);
  });
  on(edtGeocode, [](TRzErrorHandler* h, const std::string& text) {
    // A geocode that is too long is reported for its length alone; the return avoids a second
    // message about its format. An empty one is accepted.
    if (static_cast<int>(text.size()) > kMaxGeocodeLength) {
      h->AddFmt(kGeocodeTooLong, {kMaxGeocodeLength}, etValidation);
      return;
    }
    if (!text.empty() && !TGeocode().LoadFromString(text)) h->Add(kGeocodeNotValid, etWarning);
  });
  // Builds a rule that sits on the HD field but also reads the date beside it when it runs. A date
  // without an HD is an error, since nothing would say which routing record it applies to; an HD
  // without a date passes.
  const auto zdl = [](THL7DateEdit* date, THL7HDButtonEdit* hd, const char* message) {
    return [date, hd, message](TRzErrorHandler* h, const std::string&) {
      if (!Trim(date->text().toStdString()).empty() &&
          !IsHDAssigned(hd->HD(), THL7Version::hl7v_unknown))
        h->Add(message, etValidation);
    };
  };
  on(edZDLActivationHD, zdl(edZDLActivationDate, edZDLActivationHD, kZDLActivationWithoutHD));
  on(edZDLInactivationHD,
     zdl(edZDLInactivationDate, edZDLInactivationHD, kZDLInactivationWithoutHD));
}

// ---------------------------------------------------------------------------------------------
// Entry points

bool TFrmSTFEdit::EditSTF(QWidget* owner, THL7EditingModel& model, bool newRecord,
                          THL7MessageType saveConnectionType) {
  // The dialog works on a copy, so cancelling leaves the caller's record untouched. The model is
  // written to after acceptance, further down.
  std::unique_ptr<TFrmSTFEdit> editor;
  {
    // The wait cursor lives as long as this block and is gone before the dialog is run for the
    // user.
    const TRef<IInterface> wait = AutoWaitCursor();
    editor = std::make_unique<TFrmSTFEdit>(owner);
    // Must be set before LoadModel, because BeforeLoad treats a new record differently.
    editor->FNewRecord = newRecord;
    AssignSTF(model.STF(), editor->STF(), false, THL7EditingModelBase::kSegmentCopyVersion);
    editor->SetSaveConnectionType(saveConnectionType);
    editor->LoadModel();
    // Loading may move the counter, so it is set to zero afterwards. OK then stays disabled until
    // the user changes something.
    editor->SetEditCounter(0);
    editor->FormShow();
  }
  BelongToWindow(*editor, ShownOwnerWindow(owner));
  const int result = DialogRunner() ? DialogRunner()(*editor) : editor->exec();
  if (result != QDialog::Accepted) return false;
  // By now SendUpdate has replaced the editor's record with the one the server stored, so the
  // caller gets that version, including what the server filled in.
  AssignSTF(editor->STF(), model.STF(), false, THL7EditingModelBase::kSegmentCopyVersion);
  try {
    if (TRef<ISTFCache> cache = GetSTFCache()) cache->AddSTF(editor->STF());
  } catch (const Exception&) {
    // The cache is a convenience; the record itself is saved.
  }
  return true;
}

// Shows a record without changing it. The dialog is given the caller's model, and with FReadOnly
// set OK just closes it, so nothing is saved or sent.
bool TFrmSTFEdit::ViewSTF(QWidget* owner, THL7EditingModel& model) {
  auto editor = std::make_unique<TFrmSTFEdit>(owner);
  editor->FNewRecord = false;
  editor->AcceptModel(model);
  // Has to come before FormShow, which locks the controls according to this flag.
  editor->FReadOnly = true;
  editor->FormShow();
  BelongToWindow(*editor, ShownOwnerWindow(owner));
  return (DialogRunner() ? DialogRunner()(*editor) : editor->exec()) == QDialog::Accepted;
}

void TFrmSTFEdit::AcceptModel(THL7EditingModel& model) {
  HL7EditingModel1->AcceptModel(&model);
  LoadModel();
}

TRef<ISTF> TFrmSTFEdit::STF() const {
  return HL7EditingModel1->STF();
}

// Counts the edits since the last reset. The model's counter and the job title counter are added
// and the baseline taken off: with 7 and 2 and a baseline of 8 the result is 1.
int TFrmSTFEdit::EditCounter() const {
  return HL7EditingModel1->EditCounter() + FJobTitleEdits - FEditBaseline;
}

// Moves the baseline instead of the counters, so that EditCounter returns the given value: with
// counts of 7 and 2 and a value of 1, the baseline becomes 8.
void TFrmSTFEdit::SetEditCounter(int value) {
  FEditBaseline = HL7EditingModel1->EditCounter() + FJobTitleEdits - value;
  UpdateOKEnabled();
}

void TFrmSTFEdit::LoadModel() {
  // The former value is kept and put back, because a load can run inside another step that has
  // already raised the flag; simply clearing it would end that step's protection too early.
  const bool inCheck = FInCheck;
  FInCheck = true;
  HL7EditingModel1->Load();
  FInCheck = inCheck;
  UpdateOKEnabled();
}

// Prepares the dialog for showing. EditSTF and ViewSTF call it themselves before the dialog is
// run, so it must not rely on widgets being visible yet.
void TFrmSTFEdit::FormShow() {
  if (FNewRecord) {
    pnlQDIdentifiers->hide();
    TRef<ISTF> stf = STF();
    stf->SetActive_Inactive_Flag("A");
    TRef<IHL7XAD> first = stf->getOffice_Home_Address(0);
    // A new record starts with the configured default country. If the configuration is absent or
    // cannot be read, the country stays blank and validation later warns about it.
    if (first->GetCountry().empty()) {
      try {
        if (TRef<IFrameworkConfig> config = FrameworkConfig())
          first->SetCountry(config->EditingDefaults()->GetCountry());
      } catch (const Exception&) {
      }
    }
    // The count is taken before the reload and put back after it, so that filling in defaults does
    // not look like an edit by the user.
    const int counter = EditCounter();
    LoadModel();
    SetEditCounter(counter);
    cbActive->DoHL7Load();
  }
  if (FReadOnly) {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setReadOnly(true);
    for (QComboBox* combo : findChildren<QComboBox*>()) combo->setEnabled(false);
    for (QCheckBox* box : findChildren<QCheckBox*>()) box->setEnabled(false);
    btnLoadDemographics->hide();
  }
  pcMain->setCurrentIndex(0);
  pnlGeocode->setVisible(IsDeveloperMode());
  // Tests isHidden and not isVisible: the dialog itself is not shown yet, so isVisible would be
  // false for all the panels and the focus would end up on the Active box each time.
  if (!pnlNZIdentifiers->isHidden())
    edNZ_CPN->setFocus();
  else if (!pnlAusIdentifiers->isHidden())
    edProviderNumber->setFocus();
  else if (!pnlQDIdentifiers->isHidden())
    edQDNumber->setFocus();
  else
    cbActive->setFocus();
  UpdateOKEnabled();
}

// ---------------------------------------------------------------------------------------------
// Model events

void TFrmSTFEdit::BeforeLoad() {
  TRef<ISTF> stf = STF();
  DefaultCountryToAUS(stf);
  if (FNewRecord) stf->SetActive_Inactive_Flag("A");
  FWasActive = stf->GetActive_Inactive_Flag() == "A";
}

// Fills what the model does not load by itself: the job title, the backup person and the
// visibility of panels and personal fields.
void TFrmSTFEdit::AfterLoad() {
  TRef<ISTF> stf = STF();
  const bool inCheck = FInCheck;
  FInCheck = true;
  const std::string jobTitle = stf->GetJob_Title();
  if (!jobTitle.empty()) {
    // A title that matches a coded concept is shown as that concept; other text is kept as free
    // text, so older or unusual titles are not lost.
    if (TRef<IHL7CE> match = edJobTitle->ResultSetValueMatchingText(jobTitle))
      edJobTitle->SetNewCE(match);
    else
      edJobTitle->SetText(jobTitle);
  } else {
    edJobTitle->SetText({});
  }
  FInCheck = inCheck;
  // The panel shows when the loaded record has a number of this kind, whatever the country is.
  pnlQDIdentifiers->setVisible(!edQDNumber->text().isEmpty());
  TRef<IHL7CE> backup;
  if (stf->GetBackup_Person_ID_List()->GetCount() > 0)
    backup = stf->GetBackup_Person_ID_List()->GetItem(0);
  STFSetText(edBackupPerson, backup ? backup->GetText() : std::string());
  // Called here directly because the country box's own handlers are muted while FInCheck is
  // raised.
  UpdateCountryPanels();
  UpdateSiteFields();
}

// Completes a save with the unbound job title. The text of a chosen concept goes before the typed
// text.
void TFrmSTFEdit::AfterSave() {
  TRef<IHL7CE> selected = edJobTitle->GetSelectedConcept();
  STF()->SetJob_Title(selected ? selected->GetText() : edJobTitle->Text());
}

std::string TFrmSTFEdit::CountryCode() const {
  return Trim(edCountry->HL7Code());
}

// Shows the identifier group for the country and empties fields that no longer apply. This changes
// the record as well as the display: going from AUS to NZL clears the provider number in the model
// too.
void TFrmSTFEdit::UpdateCountryPanels() {
  const std::string country = CountryCode();
  const bool australian = country == "AUS";
  pnlAusIdentifiers->setVisible(australian);
  // An empty field is skipped, so a country change that clears nothing causes no extra save.
  if (!australian && !edProviderNumber->text().isEmpty()) {
    edProviderNumber->clear();
    edProviderNumber->DoHL7Save();
  }
  const bool newZealand = country == "NZL";
  // New Zealand addresses have no state, so the row goes away. CityExit asks the hidden control
  // whether it should look for a state.
  lblState->setVisible(!newZealand);
  edState->setVisible(!newZealand);
  pnlNZIdentifiers->setVisible(newZealand);
  if (!newZealand) {
    for (THL7Edit* edit : {edNZ_CPN, edNZ_FacilityId, edNZ_OrgId}) {
      if (edit->text().isEmpty()) continue;
      edit->clear();
      edit->DoHL7Save();
    }
  }
}

void TFrmSTFEdit::SiteChanged() {
  UpdateSiteFields();
  if (!chkSite->isChecked()) return;
  // A site is no person: the personal fields are emptied in the record, then shown again.
  HL7EditingModel1->Save();
  // The save just before this is needed because the fields are emptied in the record and then
  // loaded back; values typed but not yet saved would otherwise be lost in that reload.
  TRef<ISTF> stf = STF();
  TRef<IHL7XPN> name = stf->GetStaff_Name();
  name->SetMiddleName({});
  name->SetPrefix({});
  name->SetDegree({});
  stf->SetDate_Time_of_Birth({});
  stf->SetSex({});
  stf->SetMarital_Status({});
  // The fields were emptied behind the controls' backs, so the change is counted by hand: a count
  // of 3 before the reload becomes 4 after it, and OK is available.
  const int counter = EditCounter();
  LoadModel();
  SetEditCounter(counter + 1);
}

// Hides or shows the controls that describe a person, and finds their captions by the "personal"
// property set when the page was built. A new personal field needs both the list entry here and
// the marked caption.
void TFrmSTFEdit::UpdateSiteFields() {
  const bool personal = !chkSite->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{
           edMiddleName, edTitle, edDegree, DateOfBirthHL7DateEdit, edSex, edmaritalStatus})
    control->setVisible(personal);
  for (QLabel* label : findChildren<QLabel*>())
    if (label->property("personal").toBool()) label->setVisible(personal);
}

// A view can always be closed with OK. An edit needs at least one change and a surname: no change
// with a surname gives false, and so does one change without a surname.
bool TFrmSTFEdit::OKEnabled() const {
  return FReadOnly || (EditCounter() >= 1 && !edFamilyName->text().isEmpty());
}

void TFrmSTFEdit::UpdateOKEnabled() {
  if (ebButtons1) ebButtons1->btnOKButton()->setEnabled(OKEnabled());
}

void TFrmSTFEdit::keyPressEvent(QKeyEvent* event) {
  // F2 in the city field works like its button. Other keys go to the button panel first and reach
  // the dialog when the panel does not use them.
  if (event->key() == Qt::Key_F2 && edCity->hasFocus()) {
    edCity->Button()->trigger();
    return;
  }
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

bool TFrmSTFEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && watched == lblGeocode) {
    ShowMessageBox(TMsgDlgType::mtInformation, kGeocodeHint);
    return true;
  }
  // A page change asked for while the provider number is unchecked runs the check first.
  if (event->type() == QEvent::MouseButtonPress && watched == pcMain->tabBar() &&
      edProviderNumber->hasFocus() && !FProviderNumberChecked) {
    // RunsToTheEnd tells whether the check finished. If it was aborted, true is returned, the tab
    // bar does not get the click and the page stays, with the number still in view.
    return !RunsToTheEnd([this] { ProviderNumberExit(); });
  }
  // Each visit to the city field starts as unchanged. Once the user types, the flag stays up after
  // the field is left, which is what StateExit relies on.
  if (event->type() == QEvent::FocusIn && watched == edCity) FCityChanged = false;
  // A focus change made during a load must not start the checks, because they could load again or
  // open a message.
  if (event->type() != QEvent::FocusOut || FInCheck) return QDialog::eventFilter(watched, event);
  // Only leaving a field for another of the form counts: not another window or a menu taking
  // the focus for a while, nor the form closing.
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible())
    return QDialog::eventFilter(watched, event);
  ReportedDialogAction([this, watched] {
    if (watched == edProviderNumber) {
      ProviderNumberExit();
    } else if (watched == edAUHPII || watched == edAUHPIO) {
      AUIdentifiersExit();
    } else if (watched == edNZ_CPN || watched == edNZ_FacilityId || watched == edNZ_OrgId) {
      NZIdentifiersExit();
    } else if (watched == edCity) {
      CityExit();
    } else if (watched == edState) {
      StateExit();
    } else if (watched == edStreet) {
      StreetExit();
    } else if (watched == edFirstName || watched == edMiddleName || watched == edFamilyName ||
               watched == edDegree) {
      // The fix-ups change the names in the model, so the reload is what makes the result visible
      // in the fields.
      HL7EditingModel1->ApplyFixups();
      LoadModel();
    }
  });
  return QDialog::eventFilter(watched, event);
}

// When the focus-out event arrives, Qt already reports the widget that gains the focus. The checks
// use this to stay quiet when the user is on the way to Cancel; otherwise a wrong number would
// bring up an error before the dialog could be left.
bool TFrmSTFEdit::FocusGoesToCancel() const {
  return QApplication::focusWidget() == ebButtons1->btnCancel();
}

// ---------------------------------------------------------------------------------------------
// Identifier checks

void TFrmSTFEdit::TakeOver(const TRef<ISTF>& stf, bool newRecord) {
  // Replaces the whole edited record with the entry found; what had been typed so far is given up.
  AssignSTF(stf, STF(), false, THL7EditingModelBase::kSegmentCopyVersion);
  LoadModel();
  // A count of one makes OK available at once, since taking over the entry counts as a change.
  SetEditCounter(1);
  FNewRecord = newRecord;
}

// Looks the identifier up and shows the entry that uses it. group lists the fields that make up
// the identifier, and the first of them gets the focus if they have to be emptied.
void TFrmSTFEdit::DuplicateCheck(const std::string& value, const std::vector<QLineEdit*>& group) {
  int result = 0;
  if (!HL7StaffPreview->ExecuteLookup(value, result)) return;
  if (result == mrYes) {
    TakeOver(HL7StaffPreview->STF(), true);
    return;
  }
  // No, or the preview closed without an answer: the edited record stays as it is.
  const TSTFEditAnswer answer = Ask(TMsgDlgType::mtWarning, kEnterDifferentIdentifier,
                                    {TSTFEditAnswer::OK, TSTFEditAnswer::Ignore});
  // Ignore, or closing the question, keeps the identifier although another entry has it, and the
  // calling action goes on.
  if (answer != TSTFEditAnswer::OK) return;
  // Each field is also saved after clearing, so that the rejected identifier is gone from the
  // record and not just from the screen.
  for (QLineEdit* edit : group) {
    edit->clear();
    if (auto* bound = dynamic_cast<THL7Edit*>(edit)) bound->DoHL7Save();
  }
  if (!group.empty()) group.front()->setFocus();
  FNewRecord = false;
  // Ends the action that asked for the check. When that was OK, the record is not sent and the
  // dialog stays open for another number.
  SilentAbort();
}

void TFrmSTFEdit::RewriteCombined(TCXType kind, const std::string& combined, bool valid) {
  TRef<ISTF> stf = STF();
  if (!stf) return;
  TRef<IHL7CXList> list = stf->GetStaff_ID_Code_List();
  TRef<IHL7CX> cx = list->GetSpecificItem(kind);
  // An invalid pair empties the number instead of leaving the former pair in place, which would no
  // longer agree with the two fields.
  if (cx) cx->SetIDNumber(valid ? combined : std::string());
}

// Checks the provider number when the field is left, on a tab click and from OK: first its form,
// then whether another entry uses it.
void TFrmSTFEdit::ProviderNumberExit() {
  const std::string number = Trim(STFText(edProviderNumber));
  if (number.empty() || FocusGoesToCancel()) return;
  if (!IsValidProviderNumber(number)) {
    // Earlier messages are dropped so that the user sees just this one. CanProceed presents it,
    // and the abort that follows does not depend on the answer.
    RzErrorHandler->Clear();
    RzErrorHandler->Add(kProviderNumberInvalid, etCritical);
    edProviderNumber->setFocus();
    edProviderNumber->selectAll();
    RzErrorHandler->CanProceed();
    SilentAbort();
  }
  // The number loaded with the record is its own, so it is not searched for.
  if (number == FOriginalProviderNumber) return;
  // Set before the look-up, so that a user who answers Ignore is not asked again by OK. Typing in
  // the field resets it.
  FProviderNumberChecked = true;
  DuplicateCheck(number, {edProviderNumber});
}

void TFrmSTFEdit::AUIdentifiersExit() {
  const std::string hpii = Trim(STFText(edAUHPII));
  const std::string hpio = Trim(STFText(edAUHPIO));
  // The pair is judged as a whole, so nothing happens until both halves are filled in; a single
  // one is covered by the rules in BindValidations.
  if (hpii.empty() || hpio.empty() || FocusGoesToCancel()) return;
  const std::string combined = hpii + "@" + hpio;
  if (!IsValidHPIIAtHPIO(combined)) {
    RzErrorHandler->Clear();
    const bool hpiiValid = IsValidHPII(hpii);
    const bool hpioValid = IsValidHPIO(hpio);
    if (!hpiiValid) RzErrorHandler->AddFmt(kAUHPIIInvalidFmt, {hpii}, etCritical);
    if (!hpioValid) RzErrorHandler->AddFmt(kAUHPIOInvalidFmt, {hpio}, etCritical);
    // Each passes alone, the pair does not: said, so OK never ends without a word.
    if (hpiiValid && hpioValid) RzErrorHandler->Add(kHPIINotValidAtHPIO, etCritical);
    // The focus goes to the half at fault: to the HPI-O when it alone is wrong, and otherwise to
    // the HPI-I, also when both are wrong or the pair does not fit together.
    THL7Edit* focus = hpiiValid && !hpioValid ? edAUHPIO : edAUHPII;
    focus->setFocus();
    focus->selectAll();
    RzErrorHandler->CanProceed();
    SilentAbort();
  }
  if (hpii == FAUOriginalHPII && hpio == FAUOriginalHPIO) return;
  FAU_NPIOChecked = true;
  DuplicateCheck(combined, {edAUHPII, edAUHPIO});
}

void TFrmSTFEdit::NZIdentifiersExit() {
  const std::string cpn = Trim(STFText(edNZ_CPN));
  const std::string facility = Trim(STFText(edNZ_FacilityId));
  // As with the Australian pair, a person number without a facility, or the reverse, is not looked
  // up here.
  if (cpn.empty() || facility.empty() || FocusGoesToCancel()) return;
  const std::string combined = cpn + "@" + facility;
  if (!IsValidNZCPNAtFacility(combined)) {
    RzErrorHandler->Clear();
    const bool cpnValid = IsValidNZHPICPN(cpn);
    const bool facilityValid = IsValidNZHPIFacility(facility);
    if (!cpnValid) RzErrorHandler->AddFmt(kNZCPNInvalidFmt, {cpn}, etCritical);
    if (!facilityValid) RzErrorHandler->AddFmt(kNZFacilityInvalidFmt, {facility}, etCritical);
    THL7Edit* focus = cpnValid && !facilityValid ? edNZ_FacilityId : edNZ_CPN;
    focus->setFocus();
    focus->selectAll();
    RzErrorHandler->CanProceed();
    SilentAbort();
  }
  // An unchanged pair belongs to this record; searching for it would find the record itself.
  if (cpn == FNZOriginalCPN && facility == FNZOriginalFacilityID) return;
  FNZRoutingIDChecked = true;
  DuplicateCheck(combined, {edNZ_CPN, edNZ_FacilityId});
}

void TFrmSTFEdit::NameCheck() {
  // Set before the search and not reset, so the user is asked about a matching name at most once
  // per dialog; after a No, the next OK goes straight on.
  FProviderNameChecked = true;
  int result = 0;
  if (!HL7StaffPreview->ExecuteLookupByNameAndPostCode(
          Trim(STFText(edFamilyName)), Trim(STFText(edFirstName)),
          Trim(edPostCode->currentText().toStdString()), result))
    return;
  if (result != mrYes) return;
  // The entry exists on the server, so the record is no longer new and SendUpdate will send a
  // change instead of an addition.
  TakeOver(HL7StaffPreview->STF(), false);
  pnlQDIdentifiers->show();
  // Stops OK here, so the user can look over the entry taken over before it is sent.
  SilentAbort();
}

// ---------------------------------------------------------------------------------------------
// City, state, street

void TFrmSTFEdit::CityExit() {
  // Nothing is looked up in free editing mode or when the city was not typed or picked since the
  // field was entered, so merely passing through it keeps the present state and postcode.
  if (FAllowFreeSTFEditing || !FCityChanged) return;
  const std::string city = Trim(STFText(edCity));
  if (city.empty()) return;
  TStringList postCodes;
  TStringList states;
  // If the postcode service cannot be used, the method ends here and the state and postcode stay
  // as typed.
  if (!WithPostCodeService([&](IPostCode& service) {
        service.GetPostcodesforCity(CountryCode(), city, postCodes, states);
      }))
    return;
  // Offers all values found but enters one just when it is the single match: one postcode is
  // filled in, while two or none leave the field blank. The result is saved, so a blank replaces
  // the old value in the record too.
  const auto fill = [](THL7STComboBox* combo, const TStringList& values) {
    combo->clear();
    for (const std::string& value : values) combo->addItem(QString::fromStdString(value));
    combo->setEditText(values.Count() == 1 ? QString::fromStdString(values[0]) : QString());
    combo->DoHL7Save();
  };
  fill(edPostCode, postCodes);
  const bool stateHidden = edState->isHidden();
  if (!stateHidden) fill(edState, states);
  // The focus moves to what is still open. With state and postcode both known it goes on to the
  // phone; with just the postcode open its list drops down; otherwise it goes to the state, and
  // leaving that field lets StateExit find the postcode.
  if (!edState->currentText().isEmpty() && !edPostCode->currentText().isEmpty()) {
    edWorkPhoneCountryCode->setFocus();
  } else if (!edState->currentText().isEmpty() || stateHidden) {
    edPostCode->setFocus();
    edPostCode->showPopup();
  } else {
    edState->setFocus();
  }
}

void TFrmSTFEdit::StateExit() {
  // Continues where CityExit left off, so it needs the same changed city; picking another state
  // for an unchanged city looks nothing up.
  if (FAllowFreeSTFEditing || !FCityChanged) return;
  const std::string state = Trim(edState->currentText().toStdString());
  const std::string city = Trim(STFText(edCity));
  if (state.empty() || city.empty()) return;
  std::string postCode;
  if (!WithPostCodeService(
          [&](IPostCode& service) { postCode = service.GetPostCode(CountryCode(), state, city); }))
    return;
  // The answer is entered even when it is empty, so a postcode from another state does not stay
  // behind. The focus moves on when a postcode was found.
  edPostCode->setEditText(QString::fromStdString(postCode));
  edPostCode->DoHL7Save();
  if (!postCode.empty()) edWorkPhoneCountryCode->setFocus();
}

void TFrmSTFEdit::StreetExit() {
  // An untouched street is not reformatted, so just visiting the field does not change the record.
  if (!edStreet->ValueAltered()) return;
  STFSetText(edStreet, FormatAddressLine(STFText(edStreet)));
  edStreet->DoHL7Save();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TFrmSTFEdit::LookupHPIIClick() {
  // Saved first because the birth date, the sex and the identifier are read from the record, while
  // the names and the address come straight from the fields.
  HL7EditingModel1->Save();
  TRef<ISTF> stf = STF();
  TfrmLookupHPIIFromHI dialog(this);
  dialog.SetQuandrelID(CXOfKind(stf, TCXType::cxQuandrel));
  dialog.SetHPII(STFText(edAUHPII));
  if (!stf->GetDate_Time_of_Birth().empty())
    dialog.SetDateOfBirth(HL7DTToDateTime(stf->GetDate_Time_of_Birth()));
  dialog.SetFamilyName(STFText(edFamilyName));
  dialog.SetGivenName(STFText(edFirstName));
  dialog.SetSex(stf->GetSex());
  dialog.SetCity(STFText(edCity));
  dialog.SetState(edState->currentText().toStdString());
  dialog.SetPostCode(edPostCode->currentText().toStdString());
  dialog.SetUnstructuredAddress(STFText(edStreet));
  // A handler that is set runs the look-up in place of the dialog's own Execute; either way false
  // leaves the record as it was.
  const bool chosen = OnRunHPIILookup ? OnRunHPIILookup(dialog) : dialog.Execute();
  if (!chosen) return;
  STFSetText(edAUHPII, dialog.HPII());
  edAUHPII->DoHL7Save();
  UpdateOKEnabled();
}

// Copies address, phones and missing job details from another provider, for instance a colleague
// at the same practice. Names and identifiers are not copied, since they belong to the person.
void TFrmSTFEdit::LoadDemographicsClick() {
  if (!HL7StaffLookup->Execute("", stName)) return;
  TRef<ISTF> found = HL7StaffLookup->SelectedSTF();
  if (!found) return;
  // Writes pending edits to the record before anything is copied, because the reload at the end
  // would otherwise bring back their older values.
  HL7EditingModel1->Save();
  DefaultCountryToAUS(found);
  TRef<ISTF> stf = STF();
  // The address and phone lists are assigned as a whole, whereas the job code and class below are
  // filled in only where the record has none.
  AssignXADList(found->GetOffice_Home_Address_List(), stf->GetOffice_Home_Address_List());
  AssignXTNList(found->GetPhone_List(), stf->GetPhone_List());
  TRef<IHL7JCC> job = stf->GetJob_Code_Class();
  TRef<IHL7JCC> foundJob = found->GetJob_Code_Class();
  if (job->GetJobCode().empty()) job->SetJobCode(foundJob->GetJobCode());
  if (job->GetJobClass().empty()) job->SetJobClass(foundJob->GetJobClass());
  // The geocode belongs to the other provider's practice.
  if (stf->GetOffice_Home_Address_List()->GetCount() > 0)
    stf->GetOffice_Home_Address_List()->GetItem(0)->SetOtherGeographicDesignation({});
  // The copying bypassed the controls, so one edit is added by hand and OK becomes available.
  const int counter = EditCounter();
  LoadModel();
  SetEditCounter(counter + 1);
}

void TFrmSTFEdit::BackupPersonClick() {
  TRef<IHL7CEList> backups = STF()->GetBackup_Person_ID_List();
  if (HL7StaffLookup->Execute("", stName)) {
    TRef<IHL7XCN> chosen = HL7StaffLookup->SelectedXCN();
    TRef<IHL7CE> first = STF()->getBackup_Person_ID(0);
    first->SetIdentifier(chosen->GetIDNumber());
    first->SetText(XCNToDisplayText(chosen, false, false, false, false, false));
  } else if (backups->GetCount() > 0) {
    // Leaving the look-up without a choice takes the first backup person off the record. The field
    // is read-only, so this is how it is emptied.
    backups->Delete(0);
  }
  const int counter = EditCounter();
  LoadModel();
  SetEditCounter(counter + 2);
}

// Finds the routing record for the nominated inactivation date: all identifiers of the provider
// are sent in one query, and the practice in the reply goes into the HD field.
void TFrmSTFEdit::InactivationDateChanged() {
  FCityChanged = true;
  TStringList ids;
  TRef<IHL7CXList> list = STF()->GetStaff_ID_Code_List();
  for (std::int32_t index = 0; index < list->GetCount(); ++index)
    ids.Add(list->GetItem(index)->GetIDNumber());
  TMFQCreate query;
  TThreadedExchange exchange(true);
  exchange.Attach(query, "ZDL");
  // Without an answer the HD field keeps its value.
  if (!query.GetNewServers(ids, "DEFAULT")) return;
  THL7MsgTranslator& reply = query.HL7Decoder();
  for (std::int32_t index = 0; index < reply.GetCount(); ++index) {
    // Other segments of the reply are passed over. If several ZDL segments come back, each one
    // overwrites the field and the last one stays.
    if (reply.GetSegmentName(index) != "ZDL") continue;
    if (TRef<IZDL> zdl = Supports<IZDL>(reply.GetSegment(index)))
      edZDLInactivationHD->SetHD(zdl->GetPractice_ID());
  }
}

void TFrmSTFEdit::OKButtonClick() {
  HL7EditingModel1->Save();
  ShowMessageBox(TMsgDlgType::mtInformation, Supports<IHL7Segment>(STF())->GetSegmentString());
}

bool TFrmSTFEdit::ValidateHPIIWithHI() {
  TRef<ISTF> stf = STF();
  const std::string hpii = CXOfKind(stf, TCXType::cxAUNationalProviderIdentifier);
  // A record without an HPI-I has nothing to confirm and passes without a request.
  if (hpii.empty()) return true;
  THL7SPRCreate request;
  std::string status;
  std::string message;
  const bool success = request.ValidateHPII(
      CXOfKind(stf, TCXType::cxQuandrel), hpii, stf->GetStaff_Name()->GetFamilyName(),
      stf->GetStaff_Name()->GetGivenName(), stf->GetDate_Time_of_Birth(), status, message);
  // A failed request is reported with the message it returned and counts as not valid; the user is
  // not offered a way to continue.
  if (!success) {
    Ask(TMsgDlgType::mtError, Format(kUnableToValidateHPII, {message}), {TSTFEditAnswer::OK});
    return false;
  }
  // Puts the number into the text and asks Yes or No. Closing the box is not Yes, so it counts as
  // No.
  const auto question = [&](TMsgDlgType kind, const char* text) {
    return Ask(kind, Format(text, {hpii}), {TSTFEditAnswer::Yes, TSTFEditAnswer::No}) ==
           TSTFEditAnswer::Yes;
  };
  if (SameText(status, "Retired"))
    return question(TMsgDlgType::mtInformation, kHPIIRetiredQuestion);
  if (SameText(status, "Deactivated"))
    return question(TMsgDlgType::mtInformation, kHPIIDeactivatedQuestion);
  if (SameText(status, "Resolved")) return question(TMsgDlgType::mtWarning, kHPIIResolvedQuestion);
  // A status other than the three above passes without a question.
  return true;
}

// ---------------------------------------------------------------------------------------------
// OK

void TFrmSTFEdit::actOKExecute() {
  if (FReadOnly) {
    accept();
    return;
  }
  if (!OKEnabled()) return;
  // The list frames hold their edits until told to save, so this has to come before validation, or
  // phone numbers and identifiers entered last would not be checked.
  FraXTNList1->SaveToModel();
  FraCXList1->SaveToModel();
  HL7EditingModel1->Validate(true);
  // Tells an entry without a primary key from one already known; the search for a person of the
  // same name is made for the former.
  const bool noPrimaryKey = Trim(STFText(edPrimaryKey)).empty();
  // The visible panel decides which checks apply. An Australian record with a number not yet
  // checked goes through ProviderNumberExit; one with neither number nor primary key is searched
  // by name instead, as are records of other countries without a key.
  if (!pnlAusIdentifiers->isHidden()) {
    const std::string number = Trim(STFText(edProviderNumber));
    if (!number.empty() && !FProviderNumberChecked) ProviderNumberExit();
    if (number.empty() && !FProviderNameChecked && noPrimaryKey) NameCheck();
  } else if (!pnlNZIdentifiers->isHidden()) {
    if (!Trim(STFText(edNZ_CPN)).empty() || !Trim(STFText(edNZ_FacilityId)).empty())
      NZIdentifiersExit();
    if (Trim(STFText(edNZ_CPN)).empty() && !FProviderNameChecked && noPrimaryKey) NameCheck();
  } else if (!FProviderNameChecked && noPrimaryKey) {
    NameCheck();
  }
  // Reached when none of the checks aborted. If sending raises an exception, accept is not called
  // and the dialog stays open with the data still in it.
  SendUpdate();
  accept();
}

void TFrmSTFEdit::FixUpForSending(const TRef<ISTF>& stf) {
  TRef<IHL7XADList> addresses = stf->GetOffice_Home_Address_List();
  // "O" and "L" are the HL7 codes for an office address and a legal name. They are set on each
  // send, whatever the record held before.
  if (addresses->GetCount() > 0) addresses->GetItem(0)->SetAddressType("O");
  stf->GetStaff_Name()->SetNameTypeCode("L");
  stf->GetStaff_ID_Code_List()->Delete_Invalid_Items();
  TRef<IHL7XTNList> phones = stf->GetPhone_List();
  phones->Delete_Invalid_Items();
  // Builds the full number from its parts so that both forms agree: area "07" and number
  // "33334444" give "(07)33334444", and without an area code the number stands alone.
  for (std::int32_t index = 0; index < phones->GetCount(); ++index) {
    TRef<IHL7XTN> phone = phones->GetItem(index);
    const std::string area = phone->GetAreaCode();
    const std::string local = phone->GetPhoneNumber();
    // With both parts empty the full number is left as it is, so an entry that has just a full
    // number does not lose it.
    if (area.empty() && local.empty()) continue;
    phone->SetFullNumber(area.empty() ? local : "(" + area + ")" + local);
  }
}

// Sends the record as a master file change and replaces it with the copy read back from the
// server. The save comes first, because the message is built from the record and not from the
// controls.
void TFrmSTFEdit::SendUpdate() {
  HL7EditingModel1->Save();
  TRef<ISTF> stf = STF();
  FixUpForSending(stf);
  const bool inactive = stf->GetActive_Inactive_Flag() == "I";
  // The event follows from the old and the new state: active to inactive is a deactivation,
  // inactive to active an activation, and no change of state an update. A new record is an
  // addition whatever its active flag says.
  TRecordLevelEventCode event = TRecordLevelEventCode::ecUpdate;
  if (FNewRecord)
    event = TRecordLevelEventCode::ecAdd;
  else if (FWasActive)
    event = inactive ? TRecordLevelEventCode::ecDeactivate : TRecordLevelEventCode::ecUpdate;
  else
    event = inactive ? TRecordLevelEventCode::ecUpdate : TRecordLevelEventCode::ecActivate;
  // Stays null when the registrar does not offer these services, and is passed on like that.
  TRef<IHL7HD> facility;
  if (TRef<IHL7RegistrarServices> services = Supports<IHL7RegistrarServices>(HL7Registrar()))
    facility = services->MyAssigningFacility();

  // The form is disabled for the length of the exchange, so that OK cannot start a second send.
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Its destructor brings back the cursor and the form on each way out, including the exceptions
  // raised further down; without it a failed send would leave the dialog locked.
  struct TRestore {
    QWidget* Form;
    ~TRestore() {
      QApplication::restoreOverrideCursor();
      Form->setEnabled(true);
    }
  } restore{this};
  TMFNCreate update;
  update.ExecuteDoctorUpdateMessageHL7(stf, facility, event);
  TThreadedExchange exchange(true);
  exchange.Exchange(update, FSaveConnectionType, {}, "DEFAULT");

  std::int32_t key = -1;
  // After an addition or update the key is taken from the MFI segment of the reply, since a new
  // record has none of its own yet. For an activation or deactivation it comes from the record
  // itself.
  if (event == TRecordLevelEventCode::ecUpdate || event == TRecordLevelEventCode::ecAdd) {
    TRef<IMFI> mfi;
    TRef<IInterface> segment;
    if (update.HL7Decoder().FirstOfSegmentType("MFI", segment)) mfi = Supports<IMFI>(segment);
    if (mfi) key = NumberOrMinusOne(mfi->GetMF_Identifier()->GetIdentifier());
  } else {
    key = StrToInt(Trim(stf->GetPrimary_Key_Value_STF()->GetIdentifier()));
  }
  TRef<ISTF> stored;
  if (key != -1) {
    // Reads the record back by its key over the same exchange and connection type, because the
    // server's version may differ from what was sent.
    TMFQCreate reload;
    exchange.Attach(reload);
    const std::int32_t index = reload.GetSTFByPrimaryKey(IntToStr(key), FSaveConnectionType);
    if (index > 0) stored = reload.GetSTF(index);
  }
  // No key in the reply, or no record found under it, is treated as a failed save: the exception
  // keeps actOKExecute from accepting the dialog.
  if (!stored)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(), kNoKeyReturned);
  // stf is the editor's own record, so this assignment is what EditSTF later copies to the caller
  // and puts in the cache.
  AssignSTF(stored, stf, false, THL7EditingModelBase::kSegmentCopyVersion);
}

}  // namespace halyard
