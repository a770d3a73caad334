/*
 * Puts one patient's health record on tabbed pages for editing and turns it into an HL7 message on
 * OK. Execute loads the referral or result message that the caller has set, turns the form away
 * when an open editor already holds that patient, and shows it. Once shown, the form keeps a
 * reading of the whole record, and HasChanges compares a new reading with it whenever the person
 * wants to leave. The record is split into parts, and one reader per part serves both the save and
 * this comparison, so a field left out of its reader is neither saved nor noticed as changed. OK
 * runs Validate, gathers the parts and builds the message that FinalMessageType asks for. The
 * medication lists may be absent, and then the referral's own medications are carried through to
 * the result as they came.
 */
#include "history_ui/editor/FEHREdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "archetype/ArchetypedMessageReader.h"
#include "collections/ebPxaPool.h"
#include "config/ConfigObjects.h"
#include "config/PrintingConfig.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/ebFormManager.h"
#include "core/ApplicationEnd.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebPxaThread.h"
#include "core/ebSecurityIntf.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "editing/EHRObjectIntf.h"
#include "editing/HL7EditingModel.h"
#include "editing/MedicationsIntf.h"
#include "history/archetyped/CENPastHistory.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/family/ProbandFacts.h"
#include "history/model/AlertsImpl.h"
#include "history/model/SocialHistoryIntf.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history/model/ebPastHistory.h"
#include "history/writers/PastHistoryManagerImpl.h"
#include "history_ui/editor/ArchetypeTab.h"
#include "history_ui/editor/PageTouches.h"
#include "history_ui/family/HistoryStatus.h"
#include "history_ui/family/fraFamilyHistoryV2.h"
#include "history_ui/grid/fraHistoryEntry.h"
#include "history_ui/grid/fraHistoryEntryList.h"
#include "history_ui/grid/fraPastHistoryList.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/pages/FraAllergies.h"
#include "history_ui/pages/FraEHRAlerts.h"
#include "history_ui/pages/fraAllergyList.h"
#include "history_ui/pages/fraSocialHistory.h"
#include "history_ui/pages/fraVitalsHistory.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/Allergies.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7PatientIdentity.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/caches/TypedProvider.h"
#include "hl7client/handlers/DREFHandler.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "html/generators/ebhtmlREF.h"
#include "html/style/UHTMLDisplayParams.h"
#include "medication/ebHTMLMIMSReport.h"
#include "security/HL7SecurityIntf.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "ui/ebStatusClient.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// The status event a list grid's row raises when it is entered, with the grid's Tag.
constexpr int kEHRPaneFocusEvent = 33;
// A control asks for the focus; the event carries it as its object.
constexpr int kEHRControlFocusEvent = 34;
// A user logged in or out (the log-in service's status event).
constexpr int kEHRLoginStatusEvent = 3;
// The form tells the framework it became active (1) or inactive (0).
constexpr int kEHRFormActiveEvent = 18;

// The pointers are not owned. A form is added by Execute and taken out by LeaveOpenEditors when it
// closes or is destroyed, so an entry does not outlive its form.
std::vector<TfrmEHREdit*>& EHROpenEditorList() {
  static std::vector<TfrmEHREdit*> editors;
  return editors;
}

// Reads the first repetition of the patient name only. Without a patient the name is empty, so
// callers need no test of their own.
std::string EHRFirstFamilyName(const TRef<IPID>& pid) {
  return pid ? pid->GetPatient_Name(0)->GetFamilyName() : std::string();
}

std::string EHRFirstGivenName(const TRef<IPID>& pid) {
  return pid ? pid->GetPatient_Name(0)->GetGivenName() : std::string();
}

// Null when there is no framework or no log-in service, so every caller tests the result before
// asking it for a number or a name.
TRef<IHL7XCN> EHRUserXCN() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->UserXCN() : nullptr;
}

// The user acting now may prescribe; with nobody logged in, nobody may.
bool EHRUserMayPrescribe() {
  // The rights are asked for at each call and not kept, so a change of user while the form is open
  // counts from the next prescription on.
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  if (!login || !login->GetActive()) return false;
  const TRef<IHL7Security> rights = login->UserRights();
  return rights && rights->CanPrescribe();
}

// The pages' rights are the logged-in user's, so the form logs the user in before it builds
// them: a log-in cancelled or refused leaves the pages that need rights closed.
void EHREnsureLoggedIn() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  // Somebody already logged in is left alone, so opening another editor does not bring up the
  // log-in again.
  if (!login || login->GetActive()) return;
  try {
    login->Login();
  } catch (const Exception&) {
    // Refusals were shown by the log-in; without a way to log in, no rights.
  }
}

// Fills in the identifier alone, which is what FillReferralDefaults has for each of its combo
// boxes.
TRef<IHL7CE> EHRCode(const char* identifier) {
  TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
  ce->SetIdentifier(identifier);
  return ce;
}

// True for OK or Yes and false for any other answer. Only mtWarning gets the warning icon. Every
// other kind, such as the mtInformation that LeavingConfirmed passes, is shown as a question.
bool EHRAsk(QWidget* parent, TMsgDlgType kind, const std::string& text, TEHRQuestion buttons) {
  TPlainMessageBox box(
      kind == TMsgDlgType::mtWarning ? QMessageBox::Warning : QMessageBox::Question,
      QString::fromUtf8(kEHREditorCaption), QString::fromStdString(text), QMessageBox::NoButton,
      parent);
  switch (buttons) {
    case TEHRQuestion::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case TEHRQuestion::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case TEHRQuestion::YesOnly:
      box.setStandardButtons(QMessageBox::Yes);
      break;
  }
  BelongToWindow(box, ShownOwnerWindow(parent));
  const int answer = box.exec();
  return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

// The My Health Record query on the global pool; the answer goes back to the main thread, where
// it is dropped when the form has gone meanwhile.
class TEHRMyHRRetrieval : public TPxaThreadHandler {
 public:
  // The strings and the callback are taken by value, so the worker thread has its own and reads
  // nothing from the form while it runs.
  TEHRMyHRRetrieval(TRef<IEHRPrescribing> prescribing, std::string patientIHI,
                    std::string providerNumber, std::function<void(std::string, std::string)> done)
      : FPrescribing(std::move(prescribing)),
        FPatientIHI(std::move(patientIHI)),
        FProviderNumber(std::move(providerNumber)),
        FDone(std::move(done)) {}
  void ExecuteInThread(TPxaThread&) override {
    std::string data;
    std::string error;
    // This runs on the pool's thread, so no widget may be touched here. FPrescribing is
    // dereferenced without a test, so the task must be created with one.
    TEHRMedicationsPresenter::RunMyHRRetrieval(*FPrescribing, FPatientIHI, FProviderNumber, data,
                                               error);
    // Still on the worker thread. The callback has to bring the answer to the main thread itself,
    // as the one made in StartMyHRRetrieval does by queueing a call.
    FDone(std::move(data), std::move(error));
  }

 private:
  TRef<IEHRPrescribing> FPrescribing;
  std::string FPatientIHI;
  std::string FProviderNumber;
  std::function<void(std::string, std::string)> FDone;
};

// The proband of the family history is the patient: the given and the family name, either of
// them alone when the other is not known, and no name of a blank when neither is.
std::string ProbandName(const TRef<IPID>& pid) {
  // With no given name and the family name Lee, the format gives " Lee" and Trim takes off the
  // blank. With neither name it gives a single blank, which Trim turns into an empty string.
  return Trim(Format("%s %s", {EHRFirstGivenName(pid), EHRFirstFamilyName(pid)}));
}

}  // namespace

// Escapes the HL7 delimiters so that typed text cannot end a field or component early. It goes
// through the text once, character by character, so the backslashes it writes are not escaped
// again. For example "a|b", a CR LF and "c" become "a\F\b\.br\c". The bytes of multi-byte UTF-8
// characters match none of the cases and pass through unchanged.
std::string PlainTextToEHRFT(const std::string& text) {
  std::string ft;
  for (char c : text) {
    switch (c) {
      case '\\': ft += "\\E\\"; break;
      case '|': ft += "\\F\\"; break;
      case '^': ft += "\\S\\"; break;
      case '~': ft += "\\R\\"; break;
      case '&': ft += "\\T\\"; break;
      // Dropped so that a CR LF pair gives one line break and not two. The LF alone writes the
      // break.
      case '\r': break;
      case '\n': ft += "\\.br\\"; break;
      default: ft += c;
    }
  }
  return ft;
}

// ---- Construction -------------------------------------------------------------------------------

TfrmEHREdit* TfrmEHREdit::CreateEditor(bool modal) {
  // Owned by the application: the window that happens to be active may go first. It belongs to
  // that window all the same, so that it opens over it, also over a main window kept on top.
  auto* form = new TfrmEHREdit(nullptr, modal);
  BelongToWindow(*form, DialogOwnerWindow());
  return form;
}

// The steps depend on each other: the log-in comes before the pages that read the user's rights,
// and the tags and signals come after the pages exist. The tab signal is connected only after
// BuildPages, so adding the tabs does not run PageChanged.
TfrmEHREdit::TfrmEHREdit(QWidget* owner, bool modal)
    : QDialog(owner), FModal(modal), HL7Model(std::make_unique<THL7EditingModel>()) {
  setObjectName("frmEHREdit");
  setWindowTitle(QString::fromUtf8(kEHREditorCaption));
  setSizeGripEnabled(true);
  ResizeWithinScreen(*this, QSize(1000, 720));
  // LoadRefMessage compares a message's only allergy with this code to decide between ticking the
  // check box and adding a row.
  FNoAllergies = NoKnownAllergiesCE();
  // The pages are built knowing the user's rights.
  EHREnsureLoggedIn();
  BuildPages();
  // A grid sends its tag with the pane focus event, and InsertKeyPressed picks the list by that
  // number. The tags here have to agree with the cases there: 1 illnesses, 2 procedures, 4
  // allergies, 7 providers.
  frPMH->SetTag(1);
  frPSH->SetTag(2);
  Allergies->SetTag(4);
  edProviders->SetTag(7);
  // showEvent compares the window title with this to tell whether the patient's name has been
  // added yet.
  FOrigFormCaption = windowTitle().toStdString();

  auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
  insert->setContext(Qt::WidgetWithChildrenShortcut);
  connect(insert, &QShortcut::activated, this, [this] { InsertKeyPressed(); });
  // The state of the allergy check box and of Cancel is polled. No list has to report its changes,
  // but the display may be up to a quarter of a second behind an edit.
  auto* idle = new QTimer(this);
  connect(idle, &QTimer::timeout, this, [this] { UpdateActions(); });
  idle->start(250);
  connect(pcEHR, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
  StatusClient1 = std::make_unique<TStatusClient>();
  StatusClient1->SetOnStatusChange(
      [this](TObject*, int eventType, const std::string&, int newValue, TObject* object) {
        // Values of zero or less are ignored, so the last list entered stays the target of the
        // Insert key until PageChanged clears it.
        if (eventType == kEHRPaneFocusEvent && newValue > 0) FLastActiveEditingPane = newValue;
        if (eventType == kEHRLoginStatusEvent) UserChanged();
        if (eventType == kEHRControlFocusEvent) {
          // Focused once the sender has finished with the event; it may be gone by then.
          if (auto* control = dynamic_cast<QWidget*>(object)) {
            QPointer<QWidget> target(control);
            QMetaObject::invokeMethod(
                this,
                [target] {
                  if (target) target->setFocus();
                },
                Qt::QueuedConnection);
          }
        }
      });
  FrmClient1 = std::make_unique<TFrmClient>(this);
  FrmClient1->SetDisplayName(kEHREditorCaption);
  FrmClient1->Loaded();
}

// Takes the form off the shared list first, then cuts the routes by which others could still call
// into it.
TfrmEHREdit::~TfrmEHREdit() {
  LeaveOpenEditors();
  if (StatusClient1 && StatusClient1->Active()) {
    try {
      StatusClient1->SetActive(false);
    } catch (...) {
      // A framework shutting down has let go of its clients already.
    }
  }
  // These callbacks capture the form. They are replaced with empty ones here, while the frames are
  // still held, so that none can be called on a form that is gone.
  if (edMedicationCurrent) edMedicationCurrent->SetCallbacks({});
  if (edMedicationPast) edMedicationPast->SetCallbacks({});
  if (Allergies) {
    Allergies->SetDrugListCallBack(nullptr);
    Allergies->SetExcludedDrugAndAllergyListCallBack(nullptr);
  }
}

// Calling it for a form that is not in the list changes nothing. That matters because Execute or
// closeEvent may have taken the form out before the destructor does so again.
void TfrmEHREdit::LeaveOpenEditors() {
  auto& editors = EHROpenEditorList();
  editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
}

// Hands out the live list, not a copy. A caller that may open or close an editor while going
// through it has to copy it first, as ConfirmLosingOpenChanges does.
const std::vector<TfrmEHREdit*>& TfrmEHREdit::OpenEditors() {
  return EHROpenEditorList();
}

// The rest of the class addresses the pages by the ts index constants, so the order of the addTab
// calls has to match them. The referral page must stay last of the fixed ones, because
// SetUpRecordParts takes every page after it for an archetype tab.
void TfrmEHREdit::BuildPages() {
  auto* layout = new QVBoxLayout(this);
  pcEHR = new QTabWidget(this);
  pcEHR->setObjectName("pcEHR");
  layout->addWidget(pcEHR, 1);

  // Medical history.
  auto* history = new QSplitter(Qt::Vertical);
  history->setObjectName("tsPastHistory");
  auto* illnessBox = new QWidget;
  auto* illnessLayout = new QVBoxLayout(illnessBox);
  illnessLayout->setContentsMargins(0, 0, 0, 0);
  // Stays hidden until ShowHistoryUnreadable gives it a reason to show.
  lblHistoryUnreadable = NewPlainLabel(illnessBox);
  lblHistoryUnreadable->setObjectName("lblHistoryUnreadable");
  lblHistoryUnreadable->setWordWrap(true);
  lblHistoryUnreadable->hide();
  illnessLayout->addWidget(lblHistoryUnreadable);
  illnessLayout->addWidget(NewPlainLabel(QStringLiteral("Past Illness:")));
  frPMH = new TfrPastIllnessList(illnessBox);
  frPMH->SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  illnessLayout->addWidget(frPMH, 1);
  auto* procedureBox = new QWidget;
  auto* procedureLayout = new QVBoxLayout(procedureBox);
  procedureLayout->setContentsMargins(0, 0, 0, 0);
  procedureLayout->addWidget(NewPlainLabel(QStringLiteral("Procedures:")));
  frPSH = new TfrPastHistoryList(procedureBox);
  frPSH->SetTopLevelConcept(TsmTopLevelConcept::tlProcedure);
  procedureLayout->addWidget(frPSH, 1);
  history->addWidget(illnessBox);
  history->addWidget(procedureBox);
  pcEHR->addTab(history, QStringLiteral("Medical History"));

  // Allergies.
  auto* allergies = new QWidget;
  auto* allergyLayout = new QVBoxLayout(allergies);
  // UpdateActions shows this panel only while the allergy list is empty, since the check box
  // contradicts any row in the list.
  pnlAllergiesTop = new QWidget(allergies);
  auto* top = new QHBoxLayout(pnlAllergiesTop);
  top->setContentsMargins(4, 4, 4, 4);
  cbNillKnownAllergies = new QCheckBox(QStringLiteral("No Known Allergies"), pnlAllergiesTop);
  top->addWidget(cbNillKnownAllergies);
  top->addStretch(1);
  allergyLayout->addWidget(pnlAllergiesTop);
  Allergies = new TfrAllergyList(allergies);
  allergyLayout->addWidget(Allergies, 1);
  pcEHR->addTab(allergies, QStringLiteral("Allergies"));

  // The page is added even when there are no medication lists, and then holds a notice. Leaving it
  // out would move the index of every later page.
  pcEHR->addTab(BuildMedicationsPage(), QStringLiteral("Medications"));

  frSocialHistory = new TfrSocialHistory;
  pcEHR->addTab(frSocialHistory, QStringLiteral("Patient Data"));
  frFamilyHistoryV2 = new TFamilyHistoryV2;
  // Empty histories are set here and for the vitals and the alerts, so that a form opened with no
  // message has something to edit and to read. HistoryLoader replaces them when a message is
  // loaded.
  frFamilyHistoryV2->SetFamilyHistory(MakeRef<TFamilyHistory>());
  pcEHR->addTab(frFamilyHistoryV2, QStringLiteral("Family History"));
  frVitalsHistory = new TfrVitalsHistory;
  frVitalsHistory->SetVitals(MakeRef<TVitalsList>());
  pcEHR->addTab(frVitalsHistory, QStringLiteral("Vitals"));
  frAlerts = new TfrEHRAlerts;
  frAlerts->SetAlerts(MakeRef<TAlerts>());
  pcEHR->addTab(frAlerts, QStringLiteral("Alerts"));

  auto* providers = new QWidget;
  auto* providerLayout = new QVBoxLayout(providers);
  providerLayout->addWidget(NewPlainLabel(QStringLiteral("Providers and Roles:")));
  edProviders = new TfrPRDList(providers);
  providerLayout->addWidget(edProviders, 1);
  pcEHR->addTab(providers, QStringLiteral("Providers"));

  pcEHR->addTab(BuildReferralPage(), QStringLiteral("Referral Information"));

  // The buttons, with the drug database's branding on the medications page.
  auto* bottom = new QHBoxLayout;
  // Hidden at first. MedicationsPageEntry shows it, and PageChanged hides it again on every other
  // page.
  pnlMIMSLogo = new QWidget(this);
  auto* logo = new QHBoxLayout(pnlMIMSLogo);
  logo->setContentsMargins(0, 0, 0, 0);
  auto* imgMIMS = NewPlainLabel(pnlMIMSLogo);
  lblMIMS = NewPlainLabel(pnlMIMSLogo);
  lblMIMS->setTextFormat(Qt::PlainText);
  logo->addWidget(imgMIMS);
  logo->addWidget(lblMIMS);
  if (const TRef<IEHRPrescribing> prescribing = EHRPrescribing()) {
    const TEHRDrugDatabaseBranding branding = prescribing->Branding();
    QPixmap picture;
    // A missing or undecodable picture leaves only the image out. The label and the hints are set
    // either way.
    if (!branding.LogoPNG.empty() &&
        picture.loadFromData(reinterpret_cast<const uchar*>(branding.LogoPNG.data()),
                             static_cast<uint>(branding.LogoPNG.size())))
      imgMIMS->setPixmap(picture);
    lblMIMS->setText(QString::fromStdString(branding.Label));
    // Qt displays a tooltip that looks like markup as rich text, so the hint goes through
    // AsPlainText before it is set.
    imgMIMS->setToolTip(AsPlainText(QString::fromStdString(branding.Hint)));
    lblMIMS->setToolTip(AsPlainText(QString::fromStdString(branding.Hint)));
  }
  pnlMIMSLogo->hide();
  bottom->addWidget(pnlMIMSLogo);
  bottom->addStretch(1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  actOK = new QAction(QStringLiteral("OK"), this);
  actCancel = new QAction(QStringLiteral("Cancel"), this);
  actTestPrescription =
      new QAction(QStringLiteral("Prescription Printing Test (Get RXOs and PID)"), this);
  connect(ok, &QPushButton::clicked, actOK, &QAction::trigger);
  connect(cancel, &QPushButton::clicked, actCancel, &QAction::trigger);
  FTouches = new TPageTouches(*this);
  connect(actOK, &QAction::triggered, this, [this] { actOKExecute(); });
  connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
  // A button does not follow an action that it merely triggers, so the enabled state that
  // UpdateActions gives actCancel is copied to the button here.
  connect(actCancel, &QAction::changed, cancel, [this, cancel] { cancel->setEnabled(actCancel->isEnabled()); });
  bottom->addWidget(buttons);
  layout->addLayout(bottom);

  // Gives the allergy page the drugs of the current list, or null when the medication lists are
  // absent. The list is asked at each call, so the answer follows the edits on the medications
  // page.
  Allergies->SetDrugListCallBack([this]() -> TRef<IInterface> {
    return edMedicationCurrent ? edMedicationCurrent->ValidDrugs() : nullptr;
  });
  // Both calls fill one list, which the receiver then owns.
  Allergies->SetExcludedDrugAndAllergyListCallBack([this] {
    auto list = std::make_unique<TStringList>();
    if (edMedicationCurrent) edMedicationCurrent->GetExcludedDrugs(*list);
    Allergies->GetNonDrugAllergyList(*list);
    return list;
  });
}

// Builds the three medication sheets and the presenter behind them. Without the frames it returns
// early with notices on the sheets, and FMedications stays null, which the other methods take as
// the sign that there is nothing to drive.
QWidget* TfrmEHREdit::BuildMedicationsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  pcMedications = new QTabWidget(page);
  pcMedications->setObjectName("pcMedications");
  layout->addWidget(pcMedications);
  auto* current = new QSplitter(Qt::Horizontal);
  auto* past = new QWidget;
  auto* pastLayout = new QVBoxLayout(past);
  auto* script = new QWidget;
  auto* scriptLayout = new QVBoxLayout(script);
  pcMedications->addTab(current, QStringLiteral("Current Medications"));
  pcMedications->addTab(past, QStringLiteral("Past Medications"));
  pcMedications->addTab(script, QStringLiteral("Prescription History"));

  const TRef<IEHRPrescribing> prescribing = EHRPrescribing();
  if (EHRMedicationsInstalled()) {
    edMedicationCurrent = CreateEHRMedicationListFrame(current);
    edMedicationPast = CreateEHRMedicationListFrame(past);
    FScriptHistory = CreateEHRScriptHistoryFrame(script);
  }
  // All three or none: if one frame could not be made, the others are let go as well. This is why
  // a test of edMedicationCurrent elsewhere also answers for edMedicationPast.
  if (!edMedicationCurrent || !edMedicationPast || !FScriptHistory) {
    edMedicationCurrent = nullptr;
    edMedicationPast = nullptr;
    FScriptHistory = nullptr;
    for (QWidget* sheet : {static_cast<QWidget*>(current), past, script}) {
      auto* notice = NewPlainLabel(QString::fromUtf8(kMedicationsNotAvailable), sheet);
      notice->setAlignment(Qt::AlignCenter);
      // The current sheet is a splitter and has no layout, so the cast gives null for it and the
      // notice becomes a pane of the splitter. The other two sheets have a vertical layout.
      if (auto* box = qobject_cast<QVBoxLayout*>(sheet->layout()))
        box->addWidget(notice);
      else if (auto* split = qobject_cast<QSplitter*>(sheet))
        split->addWidget(notice);
    }
    return page;
  }

  current->addWidget(edMedicationCurrent->Widget());
  pnlMyHRMedicationsMain = new QWidget;
  auto* myhr = new QVBoxLayout(pnlMyHRMedicationsMain);
  auto* banner = new QLabel(QStringLiteral(
      "<b>My Health Record - Current Medications</b><br>This is not a complete view of the "
      "individual’s health information. For more information about the individual’s health record "
      "or data, please consult the individual or other healthcare professionals as needed."));
  banner->setWordWrap(true);
  myhr->addWidget(banner);
  lblMyHRStatus = NewPlainLabel(QString::fromUtf8(kMyHRNoData));
  lblMyHRStatus->setTextFormat(Qt::PlainText);
  lblMyHRStatus->setWordWrap(true);
  myhr->addWidget(lblMyHRStatus);
  lvMyHRMedications = new QTreeWidget;
  lvMyHRMedications->setColumnCount(4);
  lvMyHRMedications->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Name"),
                                       QStringLiteral("Instructions"), QStringLiteral("Indication")});
  lvMyHRMedications->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvMyHRMedications->setRootIsDecorated(false);
  myhr->addWidget(lvMyHRMedications, 1);
  // The handler uses the action and the presenter, which are created further down. That holds
  // because no row can be selected before this method has finished.
  connect(lvMyHRMedications, &QTreeWidget::itemSelectionChanged, this, [this] {
    actMyHRMedicationsDataImport->setEnabled(
        FMedications->CanImport(static_cast<int>(lvMyHRMedications->selectedItems().size())));
  });
  actMyHRMedicationsDataImport = new QAction(QStringLiteral("Import"), this);
  auto* import = new QPushButton(QStringLiteral("Import"));
  connect(import, &QPushButton::clicked, actMyHRMedicationsDataImport, &QAction::trigger);
  connect(actMyHRMedicationsDataImport, &QAction::changed, import,
          [this, import] { import->setEnabled(actMyHRMedicationsDataImport->isEnabled()); });
  connect(actMyHRMedicationsDataImport, &QAction::triggered, this, [this] { MyHRImport(); });
  myhr->addWidget(import, 0, Qt::AlignRight);
  current->addWidget(pnlMyHRMedicationsMain);
  pastLayout->addWidget(edMedicationPast->Widget());
  lblScriptHistoryStatus = NewPlainLabel(script);
  lblScriptHistoryStatus->setTextFormat(Qt::PlainText);
  lblScriptHistoryStatus->setObjectName("lblScriptHistoryStatus");
  lblScriptHistoryStatus->setWordWrap(true);
  lblScriptHistoryStatus->hide();
  scriptLayout->addWidget(lblScriptHistoryStatus);
  pnlScriptHistoryLoading = new QWidget(script);
  pnlScriptHistoryLoading->setObjectName("pnlScriptHistoryLoading");
  auto* loading = new QVBoxLayout(pnlScriptHistoryLoading);
  loading->addStretch(1);
  loading->addWidget(NewPlainLabel(QString::fromUtf8(kScriptHistoryLoading)), 0, Qt::AlignCenter);
  pbScriptHistory = new QProgressBar(pnlScriptHistoryLoading);
  // Qt shows a range of 0 to 0 as a moving busy bar, which fits until the first progress event
  // brings a total.
  pbScriptHistory->setRange(0, 0);
  loading->addWidget(pbScriptHistory);
  loading->addStretch(1);
  pnlScriptHistoryLoading->hide();
  scriptLayout->addWidget(pnlScriptHistoryLoading, 1);
  scriptLayout->addWidget(FScriptHistory->Widget(), 1);
  // Hidden until the first history has arrived.
  FScriptHistory->Widget()->hide();
  edMedicationPast->SetPastMedications(true);

  TEHRMedicationsDialogs dialogs;
  dialogs.Show = [](TMsgDlgType kind, const std::string& text) { ShowMessageBox(kind, text); };
  dialogs.Ask = [this](TMsgDlgType kind, const std::string& text, TEHRQuestion buttons) {
    return EHRAsk(this, kind, text, buttons);
  };
  FMedications = std::make_unique<TEHRMedicationsPresenter>(edMedicationCurrent, edMedicationPast,
                                                            prescribing, dialogs);
  // The presenter gets functions instead of values because the answers change later: the patient
  // is set only when a message is loaded, and the user may log out or change while the form is
  // open.
  FMedications->PID = [this] { return PrescriptionPID(); };
  FMedications->MayPrescribe = [] { return EHRUserMayPrescribe(); };
  FMedications->ProviderNumber = [] {
    const TRef<IHL7XCN> user = EHRUserXCN();
    return user ? user->GetIDNumber() : std::string();
  };
  FMedications->UserNames = [] {
    const TRef<IHL7XCN> user = EHRUserXCN();
    return user ? std::pair(user->GetGivenName(), user->GetFamilyName())
                : std::pair<std::string, std::string>();
  };
  FMedications->AllergyList = [this] { return Allergies->GetAllergyList(); };
  // Asks again for the range chosen last, so a reload after a prescription does not throw the
  // person back to another period.
  FMedications->ReloadPrescriptionHistory = [this] { LoadPrescriptionHistory(FCurrentDateRangeFilter); };
  FMedications->ScriptPrinter = [] {
    return FrameworkConfig()->VirtualPrinters()->GetScriptPrinter();
  };

  SetMedicationCallbacks();
  // Sheet 0 is the current list, 1 the past one and 2 the prescription history, which takes no
  // focus here. The focus moves only while FPageChangingActive is set, so a sheet switched by code
  // during a load or a save does not pull it away. The early return above guarantees that both
  // lists exist.
  connect(pcMedications, &QTabWidget::currentChanged, this, [this](int index) {
    edMedicationCurrent->HideInteractionsPopUp();
    if (index == 0) edMedicationCurrent->EnableInteractionsTimer();
    if (FPageChangingActive && index < 2) {
      (index == 0 ? edMedicationCurrent : edMedicationPast)->EnsureFocus();
    }
  });
  return page;
}

// Builds all callbacks of the three frames from nothing. It runs again when the drug information
// callback changes, because whether a frame gets an information function at all depends on that
// callback.
void TfrmEHREdit::SetMedicationCallbacks() {
  // Information only where the form has drug information to show. The form stays open under
  // it: a modal form hidden ends as if cancelled, its edits lost with it.
  std::function<void(const std::string& productCode)> information;
  if (FMIMSDrugInfoCallback)
    information = [this](const std::string& code) {
      if (FMIMSDrugInfoCallback) FMIMSDrugInfoCallback(code);
    };
  const std::function<void()> keepShown = [] {};
  TEHRMedicationListCallbacks callbacks;
  callbacks.WritePrescription = [this](const TRef<IEHRMedicationItem>& item,
                                       TPrescriptionStatusType status) {
    FMedications->WritePrescription(item, status);
  };
  callbacks.HideForm = keepShown;
  callbacks.AllergyList = [this] { return Allergies->GetAllergyList(); };
  callbacks.ExcludedDrugsAndAllergies = [this](TStringList& list) {
    edMedicationCurrent->GetExcludedDrugs(list);
    Allergies->GetNonDrugAllergyList(list);
  };
  callbacks.DrugInformation = information;
  // The copy is taken before MoveToPastMedication is set, so only the current list can move a row
  // to the past one. A callback that both lists need has to be set above this line.
  TEHRMedicationListCallbacks pastCallbacks = callbacks;
  pastCallbacks.ExcludedDrugsAndAllergies = nullptr;
  callbacks.MoveToPastMedication = [this](int row) { FMedications->MoveToPastMedication(row); };
  edMedicationCurrent->SetCallbacks(callbacks);
  edMedicationPast->SetCallbacks(pastCallbacks);
  TEHRScriptHistoryCallbacks historyCallbacks;
  historyCallbacks.WritePrescription = [this](const TRef<IEHRMedicationItem>& item,
                                              TPrescriptionStatusType status) {
    FMedications->WritePrescription(item, status);
  };
  // A failed reprint is shown here and goes no further, so the exception does not travel up
  // through the history frame.
  historyCallbacks.ReprintPrescription = [this](const TRef<IEHRMedicationItem>& item) {
    try {
      FMedications->Reprint(item);
    } catch (const Exception& failure) {
      ShowMessageBox(TMsgDlgType::mtError, failure.Message());
    }
  };
  historyCallbacks.PrescriptionDateRange = [this](TDateRangeFilter filter) {
    LoadPrescriptionHistory(filter);
  };
  historyCallbacks.HideForm = keepShown;
  historyCallbacks.DrugInformation = information;
  FScriptHistory->SetCallbacks(historyCallbacks);
}

// The code tables and the default values are not set here but by FillReferralDefaults, because the
// page is hidden unless ShowReferralPage is set.
QWidget* TfrmEHREdit::BuildReferralPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* codes = new QFormLayout;
  // Stores the new box in the member passed by reference and returns it too, so that one
  // expression both creates the box and adds its row to the form.
  const auto combo = [page](THL7CEComboBox*& target, const char* name) {
    target = new THL7CEComboBox(page);
    target->setObjectName(name);
    target->SetAllowTextValue(true);
    return target;
  };
  codes->addRow(QStringLiteral("Referral Status"), combo(edReferralStatus, "edReferralStatus"));
  codes->addRow(QStringLiteral("Referral Disposition"),
                combo(edReferralDisposition, "edReferralDisposition"));
  codes->addRow(QStringLiteral("Referral Priority"), combo(edReferralPriority, "edReferralPriority"));
  codes->addRow(QStringLiteral("Referral Category"), combo(edRefferalcategory, "edRefferalcategory"));
  codes->addRow(QStringLiteral("Referral Type"), combo(edReferralType, "edReferralType"));
  codes->addRow(QStringLiteral("Referral reason"), combo(edReferralReason, "edReferralReason"));
  edEffectiveDate = new THL7DateEdit(page);
  edExpiryDate = new THL7DateEdit(page);
  dtpDateOfOnset = new THL7DateEdit(page);
  // With the same mask as minimum and maximum, a date is asked for as a full day, neither a month
  // alone nor a day with a time.
  for (THL7DateEdit* date : {edEffectiveDate, edExpiryDate, dtpDateOfOnset}) {
    date->SetHL7MinimumMask("YYYYMMDD");
    date->SetHL7MaximumMask("YYYYMMDD");
  }
  codes->addRow(QStringLiteral("Effective Date"), edEffectiveDate);
  codes->addRow(QStringLiteral("Expiry Date"), edExpiryDate);
  edSMChiefComplaint = new TSnomedControl(page);
  edSMChiefComplaint->SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  codes->addRow(QStringLiteral("Chief Complaint"), edSMChiefComplaint);
  codes->addRow(QStringLiteral("Date of Onset"), dtpDateOfOnset);
  layout->addLayout(codes);
  auto* reason = new QGroupBox(QStringLiteral(" Reason For Referral "), page);
  auto* reasonLayout = new QVBoxLayout(reason);
  edReasonReferral = new QPlainTextEdit(reason);
  reasonLayout->addWidget(edReasonReferral);
  layout->addWidget(reason, 1);
  chkSendPatientSummary = new QCheckBox(QStringLiteral("Include Patient Summary"), page);
  chkSendPatientSummary->setChecked(true);
  layout->addWidget(chkSendPatientSummary);
  return page;
}

// ---- Showing ------------------------------------------------------------------------------------

bool TfrmEHREdit::Execute() {
  // Loaded before the check below, because the patient to compare comes out of the message. A form
  // with no patient skips the check and can be open beside any other.
  if (!FMessageLoaded) LoadMessage();
  if (FPID) {
    for (TfrmEHREdit* other : EHROpenEditorList()) {
      if (other == this || !SameEditorPatient(other->FPID, FPID)) continue;
      ShowMessageBox(TMsgDlgType::mtInformation,
                     Format(kEHREditorAlreadyOpen, {EHRFirstFamilyName(FPID), EHRFirstGivenName(FPID)}));
      BringForward(*other);
      // The form is still running its own method, so it is deleted only when control is back in
      // the event loop. For the caller, the refusal looks like a cancel.
      deleteLater();
      return false;
    }
  }
  // Added only now, so a form that was turned away has not stood for its patient at any time.
  EHROpenEditorList().push_back(this);
  FirstShowSteps();
  // Returns true only when OK has ended the dialog. The deletion is deferred, so the caller can
  // still read the result from the form directly after Execute returns.
  if (FModal) {
    const bool ok = exec() == QDialog::Accepted;
    LeaveOpenEditors();
    deleteLater();
    return ok;
  }
  // A modeless form returns false at once, which says nothing about the outcome. Its result goes
  // out later through CallBackOnSave, and Qt deletes the form when it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  show();
  return false;
}

// Both Execute and showEvent call this, and the flag lets only the first call through. The message
// has to be loaded before the archetype tabs are created, since they take the reader that loading
// creates.
void TfrmEHREdit::FirstShowSteps() {
  if (FFirstShowDone) return;
  FFirstShowDone = true;
  if (!FMessageLoaded) LoadMessage();
  CreateArchetypeTabs();
  const bool mims = UserCanViewMIMS();
  // The tabs are disabled and not removed, so the index constants go on pointing at the right
  // pages.
  pcEHR->setTabEnabled(tsMedications, mims);
  pcEHR->setTabEnabled(tsAllergies, mims);
  pcEHR->setCurrentIndex(0);
}

// Runs on every showing, so each step that belongs to the first one has its own guard: the flag in
// FirstShowSteps, the caption comparison and the test of FLoadedRecord.
void TfrmEHREdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FirstShowSteps();
  if (ShowPrescriptionHistoryFirst) {
    pcEHR->setCurrentIndex(tsMedications);
    pcMedications->setCurrentIndex(2);
  }
  // The title equals the original caption only until the name is added, so the name is added once.
  // For the patient Ann Lee the window title ends in "- Lee, Ann" and the display name in "- Lee
  // A.".
  if (FPID && SameText(windowTitle().toStdString(), FOrigFormCaption)) {
    const std::string family = EHRFirstFamilyName(FPID);
    const std::string given = EHRFirstGivenName(FPID);
    setWindowTitle(
        QString::fromStdString(Format("%s - %s, %s", {FOrigFormCaption, family, given})));
    FrmClient1->SetDisplayName(
        Format("%s - %s %s.", {FrmClient1->DisplayName(), family, given.substr(0, 1)}));
  }
  // Put off until the event loop runs again, by which time the showing has finished and
  // FLoadedRecord has been taken below. The referral defaults are therefore filled in after that
  // reading.
  QTimer::singleShot(0, this, [this] {
    if (ShowReferralPage) {
      FillReferralDefaults();
      // The form filled in these defaults, not the person. The reading of the referral part is
      // renewed so that they do not count as a change, while the other parts keep what was read at
      // loading.
      if (FLoadedRecord) (*FLoadedRecord)[FReferralPart] = RecordValue()[FReferralPart];
      pcEHR->setCurrentIndex(tsReferral);
    } else {
      pcEHR->setTabVisible(tsReferral, false);
    }
    // Without a status manager the Insert key has no list to add to.
    const TRef<IFramework> framework = Framework();
    if (framework && framework->StatusManager()) StatusClient1->SetActive(true);
  });
  QApplication::restoreOverrideCursor();
  // Needed when the page was already the current one or page changes were not being acted on, as
  // PageChanged did nothing then. If it did run, FMIMSAlreadyShown keeps the retrievals from
  // starting twice.
  if (pcEHR->currentIndex() == tsMedications) MedicationsPageEntry();
  // Loaded and shown: what the record holds unchanged (the first time only).
  if (!FLoadedRecord) {
    FLoadedRecord = RecordValue();
    FLoadedExerciseNotKept = ExerciseTypeNotKept();
  }
}

void TfrmEHREdit::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange)
    RaiseHistoryStatusEvent(kEHRFormActiveEvent, std::string(), isActiveWindow() ? 1 : 0);
}

// Clearing FSTF makes the next call of STF look the new user up. The medication lists are told
// separately, and may be absent.
void TfrmEHREdit::UserChanged() {
  // The provider record and the rights were the user's who logged in or out.
  FSTF = nullptr;
  for (const TRef<IEHRMedicationListFrame>& list : {edMedicationCurrent, edMedicationPast})
    if (list) list->UserChanged();
}

// Looks the logged-in user up in the staff cache by provider number and keeps the answer. A lookup
// that finds nothing is not remembered, so it is tried again at the next call.
TRef<ISTF> TfrmEHREdit::STF() {
  if (FSTF) return FSTF;
  const TRef<IHL7XCN> user = EHRUserXCN();
  if (!user) return nullptr;
  FSTF = Supports<ISTF>(HL7STFCache()->STFFromProviderNo(user->GetIDNumber(), "UPIN", false, true));
  return FSTF;
}

// The tables are set once, while the codes are set again at every call and overwrite what the
// controls hold.
void TfrmEHREdit::FillReferralDefaults() {
  if (!FReferralTablesSet) {
    FReferralTablesSet = true;
    edReferralStatus->SetHL7Table(283);
    edReferralPriority->SetHL7Table(280);
    edReferralType->SetHL7Table(281);
    edReferralDisposition->SetHL7Table(282);
    edReferralReason->SetHL7Table(336);
    edRefferalcategory->SetHL7Table(284);
  }
  const TReferralDefaults& defaults = ReferralDefaults(REFType);
  edReferralStatus->SetCE(EHRCode(defaults.Status));
  edReferralPriority->SetCE(EHRCode(defaults.Priority));
  edReferralType->SetCE(EHRCode(defaults.Type));
  edReferralDisposition->SetCE(EHRCode(defaults.Disposition));
  edReferralReason->SetCE(EHRCode(defaults.Reason));
  edRefferalcategory->SetCE(EHRCode(defaults.Category));
  // Clock, when set, replaces the system time. LoadRefMessage uses the same choice, and
  // GatherContent passes Clock on to the message being built.
  edEffectiveDate->SetHL7DateTime(DateTimeToHL7TS(Clock ? Clock() : Now(), 3, false));
}

// The pane is cleared even while page changes are not being acted on. Otherwise the Insert key
// could add a row to a list on a page the person has left.
void TfrmEHREdit::PageChanged(int index) {
  FLastActiveEditingPane = 0;
  // Loading and saving switch pages by code. While the flag is down, those switches start no
  // interaction check, no splash screen and no retrieval.
  if (!FPageChangingActive) return;
  if (edMedicationCurrent) edMedicationCurrent->HideInteractionsPopUp();
  Allergies->HideInteractionsPopUp();
  if (index == tsAllergies) {
    Allergies->RefreshInteractions();
    pnlMIMSLogo->hide();
  } else if (index == tsMedications) {
    MedicationsPageEntry();
  } else {
    pnlMIMSLogo->hide();
  }
}

// The first half runs at every entry: patient, logo, focus and interaction check. The second half
// runs once per form: splash screen, severity list, prescription history and My Health Record.
void TfrmEHREdit::MedicationsPageEntry() {
  if (!FMedications) return;
  edMedicationPast->SetPID(FPID);
  edMedicationCurrent->SetPID(FPID);
  pnlMIMSLogo->show();
  (pcMedications->currentIndex() == 1 ? edMedicationPast : edMedicationCurrent)->EnsureFocus();
  // What another page changed (an allergy) is checked again on entry.
  if (pcMedications->currentIndex() == 0) edMedicationCurrent->EnableInteractionsTimer();
  if (FMIMSAlreadyShown) return;
  // repaint draws at once instead of waiting for the event loop, so the page is visible before the
  // splash screen comes up.
  repaint();
  if (const TRef<IEHRPrescribing> prescribing = EHRPrescribing()) prescribing->ShowSplashScreen();
  // Set before the retrievals start, because StartMyHRRetrieval may throw. Entering the page again
  // then does not repeat the whole sequence.
  FMIMSAlreadyShown = true;
  (pcMedications->currentIndex() == 1 ? edMedicationPast : edMedicationCurrent)
      ->PopulateSeverityList();
  LoadPrescriptionHistory(TDateRangeFilter::dr12Months);
  if (MyHRExists)
    StartMyHRRetrieval();
  else
    FMedications->HideMyHR();
  ShowMyHRState();
}

// Shows the loading panel in place of the history frame and starts a retrieval for the range. It
// ends in PrescriptionHistoryCompleted or PrescriptionHistoryFailed, and each of them hides the
// panel and brings the frame back.
void TfrmEHREdit::LoadPrescriptionHistory(TDateRangeFilter filter) {
  const TRef<IEHRPrescribing> prescribing = EHRPrescribing();
  if (!prescribing || !FScriptHistory) return;
  FCurrentDateRangeFilter = filter;
  // The previous retrieval, if any, stops here: its list would be of the old range.
  FHistoryRetrieval = nullptr;
  FScriptHistory->Widget()->hide();
  lblScriptHistoryStatus->hide();
  pbScriptHistory->setRange(0, 0);
  pnlScriptHistoryLoading->show();
  TEHRHistoryRetrievalEvents events;
  // The total is raised to at least 1, because a range of 0 to 0 would turn the bar back into a
  // busy one, and the value is held to the total. Part 3 of 12 gives 3 on a scale of 12, and part
  // 3 of 0 gives 1 on a scale of 1.
  events.Progress = [this](int parts, int total) {
    pbScriptHistory->setRange(0, std::max(total, 1));
    pbScriptHistory->setValue(std::min(parts, std::max(total, 1)));
  };
  events.Complete = [this](const TRef<IInterface>& prescriptions) {
    PrescriptionHistoryCompleted(prescriptions);
  };
  events.Failed = [this](const std::string& reason) { PrescriptionHistoryFailed(reason); };
  try {
    FHistoryRetrieval = prescribing->RetrievePrescriptionHistory(FPID, filter, events);
  } catch (const Exception& failure) {
    // It could not even start (no worker or no main-thread dispatcher): said as a failure.
    PrescriptionHistoryFailed(failure.Message());
  }
}

void TfrmEHREdit::PrescriptionHistoryCompleted(const TRef<IInterface>& prescriptions) {
  FScriptHistory->SetMedications(prescriptions);
  pnlScriptHistoryLoading->hide();
  FScriptHistory->Widget()->show();
  // The handle is assigned only when RetrievePrescriptionHistory returns, so it may still be null
  // if the completion arrives before that.
  if (FHistoryRetrieval) FHistoryRetrieval->Terminate();
}

void TfrmEHREdit::PrescriptionHistoryFailed(const std::string& reason) {
  pnlScriptHistoryLoading->hide();
  lblScriptHistoryStatus->setText(QString::fromStdString(Format(kScriptHistoryFailed, {reason})));
  lblScriptHistoryStatus->show();
  // The frame comes back so that another range can be asked for.
  FScriptHistory->Widget()->show();
}

// BeginMyHRRetrieval decides whether there is anything to ask for and fills in the patient's
// identifier. When it says no, the panel state it leaves is shown by the caller.
void TfrmEHREdit::StartMyHRRetrieval() {
  std::string patientIHI;
  if (!FMedications->BeginMyHRRetrieval(patientIHI)) return;
  const TRef<IHL7XCN> user = EHRUserXCN();
  QPointer<TfrmEHREdit> form(this);
  auto done = [form](std::string data, std::string error) {
    // The call is queued on the application object, because the form may be deleted by the time it
    // runs. The pointer to the form is tested inside the queued call, on the main thread, where
    // forms are deleted.
    QMetaObject::invokeMethod(
        qApp,
        [form, data = std::move(data), error = std::move(error)] {
          if (!form || !form->FMedications) return;
          form->FMedications->MyHRCompleted(data, error);
          form->ShowMyHRState();
        },
        Qt::QueuedConnection);
  };
  // A pool that does not take the task is turned into an exception, so that a refusal and a
  // failure while creating the task end in the same place.
  try {
    if (!DispatchToGlobalThreadPool(MakeRef<TEHRMyHRRetrieval>(
            EHRPrescribing(), patientIHI, user ? user->GetIDNumber() : std::string(), done)))
      throw EQDException(kMyHRRetrievalError);
  } catch (...) {
    // No answer will come, so the presenter has to leave its waiting state here. The state is also
    // shown here, because the exception skips the ShowMyHRState call at the end of
    // MedicationsPageEntry.
    FMedications->MyHRRetrievalFailed();
    ShowMyHRState();
    throw;
  }
}

// The status text and the list exclude each other: a text hides the list, and an empty text shows
// it. The number in the first column is the item's index in the presenter's list, and MyHRImport
// reads it back from there.
void TfrmEHREdit::ShowMyHRState() {
  if (!FMedications || !pnlMyHRMedicationsMain) return;
  const TMyHRPanelState& state = FMedications->MyHR();
  pnlMyHRMedicationsMain->setVisible(state.Visible);
  lblMyHRStatus->setVisible(!state.StatusText.empty());
  lblMyHRStatus->setText(QString::fromStdString(state.StatusText));
  lvMyHRMedications->setVisible(state.StatusText.empty());
  lvMyHRMedications->clear();
  for (std::size_t index = 0; index < state.Medications.size(); ++index) {
    const TRef<IEHRMedicationItem>& item = state.Medications[index];
    new QTreeWidgetItem(lvMyHRMedications,
                        {QString::number(index), QString::fromStdString(item->Name()),
                         QString::fromStdString(item->Instructions()),
                         QString::fromStdString(item->Indication())});
  }
  // The refilled list has no selection. The button comes back when itemSelectionChanged reports a
  // number of rows that can be imported.
  actMyHRMedicationsDataImport->setEnabled(false);
}

// Passes the numbers from the first column, not the row positions. After an import the remaining
// rows keep their numbers: when 1 of 0, 1 and 2 is imported, the last row still says 2 although it
// is now the second.
void TfrmEHREdit::MyHRImport() {
  std::vector<int> numbers;
  for (QTreeWidgetItem* row : lvMyHRMedications->selectedItems())
    numbers.push_back(row->text(0).toInt());
  const std::vector<int> imported = FMedications->Import(numbers);
  // Goes from the bottom up, because deleting an item moves every later row up by one and a walk
  // downwards would skip the next.
  for (int row = lvMyHRMedications->topLevelItemCount() - 1; row >= 0; --row) {
    QTreeWidgetItem* item = lvMyHRMedications->topLevelItem(row);
    if (std::find(imported.begin(), imported.end(), item->text(0).toInt()) != imported.end())
      delete item;
  }
}

void TfrmEHREdit::CreateArchetypeTabs() {
  // The archetype tabs of the "EHR"/"ARCHETYPES" setting, after the fixed pages.
  FArchetypeTabs.clear();
  // The namespace is written out because the member function of the same name would otherwise hide
  // the free one. The new tabs change the page count, which makes EnsureRecordParts build the
  // parts again.
  for (TArchetypeTab* tab : halyard::CreateArchetypeTabs(*pcEHR, FReader, OCLModel))
    FArchetypeTabs.push_back(tab);
}

void TfrmEHREdit::WriteArchetypeGroups(THL7EditingModel& model, std::int32_t& setID,
                                       TArchetypeTabWrite write) {
  // One group per archetype tab, sub-IDs from 2 on, Set IDs continuing the history's.
  WriteArchetypeTabGroups(*pcEHR, model, setID, write);
}

// ---- Loading ------------------------------------------------------------------------------------

void TfrmEHREdit::LoadMessage() {
  // Set before the loading, so a load that throws is not tried again by the next caller. A
  // referral takes precedence over a result message, and with neither the form starts empty and
  // acts on page changes at once.
  FMessageLoaded = true;
  if (REFMessageToLoad)
    LoadRefMessage(REFMessageToLoad);
  else if (!InputORUMessage.empty())
    LoadORUMessage();
  else
    FPageChangingActive = true;
}

void TfrmEHREdit::LoadORUMessage() {
  // It is the kind of message to be produced that hides these two pages, not the kind that was
  // read. Hidden tabs keep their index.
  if (FinalMessageType == "ORU") {
    pcEHR->setTabVisible(tsMedications, false);
    pcEHR->setTabVisible(tsProviders, false);
  }
  FReader = NewArchetypedMessageReader();
  FReader->ReadHL7String(InputORUMessage, 0);
  // Comes before SetPID, which writes the patient's name, sex and birth date into the family
  // history. The other way round, the history loaded here would replace the one just filled in.
  HistoryLoader();
  pcEHR->setCurrentIndex(tsPastHistory);
  SetPID(FReader->GetPID());
  if (edMedicationCurrent) {
    edMedicationCurrent->SetPID(FPID);
    edMedicationPast->SetPID(FPID);
  }
  FPageChangingActive = true;
}

// Fills page after page from the referral while page changes are not yet acted on. The medications
// are divided between the two lists, or the whole message is kept when there are no lists.
void TfrmEHREdit::LoadRefMessage(const TRef<IMESSAGE_REF>& message) {
  FExistingMessageLoaded = true;
  pcEHR->setCurrentIndex(tsProviders);
  edProviders->BeginUpdate();
  for (std::int32_t index = 0; index < message->PRDCount(); ++index)
    edProviders->AddPanel(message->GetPRD(index));
  edProviders->EndUpdate();
  // Only an allergy that stands alone and carries the code for no known allergies becomes the
  // tick. With two or more entries each one becomes a row, even if that code is among them.
  if (message->AL1Count() == 1 &&
      CECodesMatch(message->GetAL1(0)->getAllergy_Code_Mnemonic_Description(), FNoAllergies)) {
    cbNillKnownAllergies->setChecked(true);
  } else {
    Allergies->BeginUpdate();
    for (std::int32_t index = 0; index < message->AL1Count(); ++index)
      Allergies->AddPanel(message->GetAL1(index));
    Allergies->EndUpdate();
  }
  FReader = NewArchetypedMessageReader();
  FReader->ReadREFInterface(message);
  HistoryLoader();
  pcEHR->setCurrentIndex(tsMedications);
  if (edMedicationCurrent) {
    edMedicationCurrent->BeginUpdate();
    edMedicationPast->BeginUpdate();
    edMedicationCurrent->SetPID(FPID);
    edMedicationPast->SetPID(FPID);
    const TDateTime now = Clock ? Clock() : Now();
    for (std::int32_t index = 0; index < message->GetMedicationCount(); ++index) {
      // Selects the medication that the message's accessors refer to. GetRXO_ORC and
      // AddReferralPanel below both depend on it, so it has to come first in each round.
      message->SetMedicationIndex(index);
      const TRef<IORC> orc = message->GetRXO_ORC();
      const std::string endText = orc ? orc->getQuantity()->GetEndDate() : std::string();
      const TDateTime end = HL7TSToDateTime(endText);
      // A medication is past when it has an end date that is not later than now. One that ended
      // yesterday goes to the past list, as does one ending at this very moment. One ending
      // tomorrow, or with no end date, stays current.
      const bool past = end > kHL7NullDate && end <= now;
      (past ? edMedicationPast : edMedicationCurrent)->AddReferralPanel(message);
    }
    edMedicationCurrent->SetSortType(0);
    edMedicationPast->SetSortType(1);
    edMedicationCurrent->DoSort();
    edMedicationPast->DoSort();
    edMedicationCurrent->EndUpdate();
    edMedicationPast->EndUpdate();
  } else {
    // Kept so that WriteReferralMedications can put these medications back into the result, as
    // there is no list to hold them.
    FReferralMedications = message;
  }
  pcEHR->setCurrentIndex(tsPastHistory);
  SetPID(message->GetPID());
  // Set last, so that none of the page switches above counts as the person's.
  FPageChangingActive = true;
}

// Fills the history pages from FReader, which has to be set already. Both loaders use it, once the
// reader has taken in their message.
void TfrmEHREdit::HistoryLoader() {
  if (!FReader) throw EAssertionFailed("The history loader needs a reader");
  const TRef<ICENPatientHistoryv2> history = TCENPastHistory::CreateFoReader(FReader);
  pcEHR->setCurrentIndex(tsPastHistory);
  frPMH->BeginUpdate();
  for (std::int32_t index = 0; index < history->PastHistoryCount(); ++index)
    frPMH->AddItem(history->GetPastHistory(index));
  frPMH->EndUpdate();
  frPSH->BeginUpdate();
  for (std::int32_t index = 0; index < history->SurgicalHistoryCount(); ++index)
    frPSH->AddItem(history->GetSurgicalHistory(index));
  frPSH->EndUpdate();
  pcEHR->setCurrentIndex(tsFamilyHistory);
  const TRef<IFamilyHistory> family = history->GetFamilyHistoryV2()->FamilyHistoryViewModel();
  // Applies when the patient is known before the history is read. Otherwise SetPID does the same
  // once the patient is set.
  if (FPID) {
    family->SetRelativeName(ProbandName(FPID));
    ApplyPatientFactsToProband(*family, FPID->GetSex(), FPID->GetDate_Of_Birth(), Date());
  }
  frFamilyHistoryV2->SetFamilyHistory(family);
  frSocialHistory->SetSocialHistory(history->SocialHistoryViewModel());
  frSocialHistory->SetPregnancyHistory(history->PregnancyHistoryViewModel());
  frVitalsHistory->SetVitals(history->VitalsHistoryViewModel());
  frAlerts->SetAlerts(history->AlertsHistoryViewModel());
  pcEHR->setCurrentIndex(tsPatientData);
}

// LatestPatientPID is used only when it is judged to be the same patient as the record's. A
// missing one, or one of another patient, is passed over for the record's own.
TRef<IPID> TfrmEHREdit::PrescriptionPID() const {
  if (LatestPatientPID && FPID && SamePrescriptionPatient(LatestPatientPID, FPID))
    return LatestPatientPID;
  return FPID;
}

// Accepts null, which the social history page is given as well. The family history is changed in
// place, so the genogram has to be redrawn explicitly.
void TfrmEHREdit::SetPID(const TRef<IPID>& value) {
  FPID = value;
  frSocialHistory->SetPID(FPID);
  if (FPID && frFamilyHistoryV2 && frFamilyHistoryV2->FamilyHistory()) {
    const TRef<IFamilyHistory> family = frFamilyHistoryV2->FamilyHistory();
    family->SetRelativeName(ProbandName(FPID));
    // The proband is the patient: sex and age as the patient's record gives them.
    ApplyPatientFactsToProband(*family, FPID->GetSex(), FPID->GetDate_Of_Birth(), Date());
    frFamilyHistoryV2->RefreshGenogram();
  }
}

// ---- Actions ------------------------------------------------------------------------------------

bool TfrmEHREdit::ChangesMustBeSaved() const {
  // The mark lives in the presenter, and BuildResultMessageAndSave clears it after a save. Without
  // medication lists there is nothing to mark.
  return FMedications && FMedications->ChangesMustBeSaved();
}

bool AskShutdownLosesChanges(const QString& caption, const QString& title, QWidget* parent) {
  // If a modal window is open, the question is placed over it, since a box behind it could not be
  // answered.
  QWidget* modal = QApplication::activeModalWidget();
  TPlainMessageBox box(QMessageBox::Question, caption,
                       QString::fromStdString(Format(kShutdownLosesChanges, {title.toStdString()})),
                       QMessageBox::Yes | QMessageBox::No, modal ? modal : parent);
  // AskWithin finds the question by this name when time runs out, so every shutdown question it
  // should answer has to carry it.
  box.setObjectName(QString::fromLatin1(kShutdownQuestionName));
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  BelongToWindow(box, ShownOwnerWindow(parent));
  return box.exec() == QMessageBox::Yes;
}

// Runs the question and answers No for the person if it is still open after the given time. This
// works because the open box runs its own event loop, in which the timer fires. The timer is
// local, so the limit ends when the question returns.
bool AskWithin(int ms, const std::function<bool()>& ask) {
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&deadline] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      // Only a visible box with the shutdown question's name is answered. Other message boxes stay
      // open.
      auto* box = qobject_cast<QMessageBox*>(window);
      if (!box || !box->isVisible() ||
          box->objectName() != QString::fromLatin1(kShutdownQuestionName))
        continue;
      if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
    }
    // Past the time: a question asked later is answered No as well.
    deadline.start(50);
  });
  deadline.start(ms);
  return ask();
}

// Asks editor by editor and stops at the first No, so later editors are not asked. True means that
// each changed record was given up, or that none was changed.
bool TfrmEHREdit::ConfirmLosingOpenChanges(QWidget* parent) {
  // A copy: an answer may close editors.
  const std::vector<TfrmEHREdit*> editors = OpenEditors();
  for (TfrmEHREdit* editor : editors) {
    if (!editor->HasChanges()) continue;
    if (!AskShutdownLosesChanges(QString::fromUtf8(kEHREditorCaption), editor->windowTitle(), parent))
      return false;
    // The Yes is kept nowhere: it holds once the program really ends (ApplicationEnding), and
    // a road that stops short leaves the record asking as before.
  }
  return true;
}

bool TfrmEHREdit::AnyOpenChanges() {
  for (const TfrmEHREdit* editor : OpenEditors())
    if (editor->HasChanges()) return true;
  return false;
}

bool TfrmEHREdit::HasChanges() const {
  // Tested first because it holds even when the pages read as they were loaded. It also spares
  // reading the record.
  if (ChangesMustBeSaved()) return true;
  // Never shown, the person has changed nothing; shown, what it held was taken as it showed.
  if (!FLoadedRecord) return false;
  // Reading what the pages hold changes none of them; the frames' readers are not const.
  return const_cast<TfrmEHREdit*>(this)->RecordValue() != *FLoadedRecord;
}

bool TfrmEHREdit::CanCancel() const {
  // A prescription already sent leaves the lists changed; the person may still leave the record
  // unsent, once asked.
  return true;
}

// Keeps a Yes, so that the steps of one leaving, a reject followed by a close, do not ask twice. A
// No is not kept in effect: the next attempt asks again.
bool TfrmEHREdit::LeavingConfirmed() {
  // A program that is ending was answered Yes over every changed record on its way out.
  if (FLeavingConfirmed || ApplicationEnding() || !HasChanges()) return true;
  // Asked only when there is something to lose.
  FLeavingConfirmed = EHRAsk(this, TMsgDlgType::mtInformation, kEHRCancelChanges, TEHRQuestion::YesNo);
  return FLeavingConfirmed;
}

void TfrmEHREdit::UpdateActions() {
  const bool empty = Allergies->Count() == 0;
  // A row and the statement that there are no allergies contradict each other. The tick is removed
  // and not merely hidden, because the hidden box would still be read into the saved content.
  if (!empty) cbNillKnownAllergies->setChecked(false);
  cbNillKnownAllergies->setVisible(empty);
  pnlAllergiesTop->setVisible(empty);
  actCancel->setEnabled(CanCancel());
}

// The numbers are the tags that the lists send with the pane focus event. After a page change the
// pane is 0, so the key does nothing until a list is entered again. Panes 5 and 6 may have no list
// behind them.
void TfrmEHREdit::InsertKeyPressed() {
  switch (FLastActiveEditingPane) {
    case 1: frPMH->AddItem(nullptr); break;
    case 2: frPSH->AddItem(nullptr); break;
    case 4: Allergies->AddItem(); break;
    case 5: if (edMedicationCurrent) edMedicationCurrent->AddItem(); break;
    case 6: if (edMedicationPast) edMedicationPast->AddItem(); break;
    case 7: edProviders->AddItem(); break;
    default: break;
  }
}

// The frames got their information function when the callbacks were built, so a new callback
// reaches them only by building them again. Without a presenter there are no frames, and the value
// is only kept.
void TfrmEHREdit::SetMIMSDrugInfoCallback(TMIMSDrugInfoCallback value) {
  FMIMSDrugInfoCallback = std::move(value);
  if (FMedications) SetMedicationCallbacks();
}

void TfrmEHREdit::ShowHistoryUnreadable(const std::string& reason) {
  lblHistoryUnreadable->setText(QString::fromUtf8(kEHRHistoryUnreadable) + QLatin1Char('\n') +
                                QString::fromStdString(reason));
  lblHistoryUnreadable->show();
}

// Leaves the form open when an entry is refused or the message cannot be built, so the person can
// correct it and press OK again.
void TfrmEHREdit::actOKExecute() {
  if (!Validate()) return;
  try {
    BuildResultMessageAndSave();
  } catch (const Exception& failure) {
    // The build may have failed after the first of two messages was stored, so the result is
    // cleared to leave no partial outcome behind.
    FResultHL7Message.clear();
    ShowMessageBox(TMsgDlgType::mtError, failure.Message());
    return;
  }
  // accept ends the dialog without a close event. The close that follows for a modeless form sends
  // one, and closeEvent then takes the form off the list of open editors.
  accept();
  if (!FModal) close();
}

void TfrmEHREdit::actCancelExecute() {
  reject();
  // Still visible means that the person answered No to the question in reject, so the form stays.
  if (!FModal && !isVisible()) close();
}

// Cancel, Escape and the title bar's close button leave the same way: with a question when
// something would be lost, and without sending the record.
void TfrmEHREdit::reject() {
  if (!LeavingConfirmed()) return;
  QDialog::reject();
}

void TfrmEHREdit::closeEvent(QCloseEvent* event) {
  // A visible form asks through reject(); one OK or Cancel has hidden closes at once.
  QDialog::closeEvent(event);
  // A closed form no longer stands for its patient, though its deletion is still to come.
  if (event->isAccepted()) LeaveOpenEditors();
}

// Checks the pages one after the other and stops at the first problem, having turned to its page
// and shown the message. The order therefore decides which of several problems the person sees
// first.
bool TfrmEHREdit::Validate() {
  // What was typed into a provider row and not yet left is the provider meant, as "Referral to"
  // takes it on a send; a number nobody has is named.
  edProviders->TakeTypedProviders();
  if (const std::string number = edProviders->UnknownTypedNumber(); !number.empty()) {
    pcEHR->setCurrentIndex(tsProviders);
    ShowMessageBox(TMsgDlgType::mtInformation, Format(kNoProviderWithNumber, {number}));
    return false;
  }
  // A type that was already unwritable when the record was loaded does not block the save. Only a
  // different one, chosen since, is refused.
  if (const std::string type = ExerciseTypeNotKept();
      !type.empty() && type != FLoadedExerciseNotKept) {
    pcEHR->setCurrentIndex(tsPatientData);
    ShowMessageBox(TMsgDlgType::mtInformation, Format(kExerciseTypeNotKept, {type}));
    return false;
  }
  std::vector<TRef<IPRD>> providers;
  for (int index = 0; index < edProviders->Count(); ++index)
    providers.push_back(edProviders->RetrievePRD(index));
  // The first row of each list that cannot be kept, with what is wrong with it.
  const auto firstProblem = [](TfrHistoryEntryList* list, int& row) {
    // Leaves the index of the first bad row in the caller's variable and returns its problem, or
    // -1 and an empty text when every row is good.
    for (row = 0; row < list->Count(); ++row)
      if (std::string problem = list->Row(row)->Problem(); !problem.empty()) return problem;
    row = -1;
    return std::string();
  };
  int illnessRow = -1;
  int procedureRow = -1;
  const std::string illnessProblem = firstProblem(frPMH, illnessRow);
  const std::string procedureProblem = firstProblem(frPSH, procedureRow);
  // The answer is one of several fixed texts. The two about rows are recognised below by
  // comparison, so that the row and its own problem can be added to the message.
  std::string problem =
      CheckEHREditEntries(FinalMessageType, providers, illnessRow < 0, procedureRow < 0);
  if (problem == kEHRInvalidPastIllness) {
    // Rows are counted from 0 here but named from 1, so row index 2 is shown to the person as 3.
    problem = InvalidEntryMessage(kEHRInvalidPastIllness, "Past illness", illnessRow + 1,
                                  illnessProblem);
    pcEHR->setCurrentIndex(tsPastHistory);
    frPMH->Row(illnessRow)->ManualFocus();
  } else if (problem == kEHRInvalidProcedure) {
    problem = InvalidEntryMessage(kEHRInvalidProcedure, "Procedure", procedureRow + 1,
                                  procedureProblem);
    pcEHR->setCurrentIndex(tsPastHistory);
    frPSH->Row(procedureRow)->ManualFocus();
  }
  if (!problem.empty()) {
    ShowMessageBox(TMsgDlgType::mtInformation, problem);
    return false;
  }
  for (int row = 0; row < Allergies->Count(); ++row) {
    TebAllergiesPanel* panel = Allergies->Row(row);
    // A row without a panel or a frame has nothing to check and counts as good.
    if (const std::string problem = panel && panel->Frame() ? panel->Frame()->Problem() : "";
        !problem.empty()) {
      pcEHR->setCurrentIndex(tsAllergies);
      ShowMessageBox(TMsgDlgType::mtInformation,
                     "Allergy " + std::to_string(row + 1) + ": " + problem + ".");
      return false;
    }
  }
  std::string riskProblem;
  if (!frFamilyHistoryV2->CheckInvalidEntries(riskProblem)) {
    pcEHR->setCurrentIndex(tsFamilyHistory);
    ShowMessageBox(TMsgDlgType::mtInformation, riskProblem);
    return false;
  }
  // Counts along with the lists, 0 for the current and 1 for the past one, which are also the
  // sheet indexes. It goes up even for an absent list, so the numbers stay matched.
  int page = 0;
  for (const TRef<IEHRMedicationListFrame>& list : {edMedicationCurrent, edMedicationPast}) {
    std::vector<std::string> errors;
    if (list && !list->IsValidated(errors) && !errors.empty()) {
      pcEHR->setCurrentIndex(tsMedications);
      pcMedications->setCurrentIndex(page);
      std::string text;
      for (const std::string& line : errors) text += (text.empty() ? "" : "\r\n") + line;
      ShowMessageBox(TMsgDlgType::mtError, text);
      return false;
    }
    ++page;
  }
  return true;
}

// Names each faulty row with its number from 1, for the record value. It asks for the problem as
// shown, where Validate asks each frame for Problem.
std::string TfrmEHREdit::AllergyProblems() const {
  std::string text;
  for (int row = 0; row < Allergies->Count(); ++row)
    if (TebAllergiesPanel* panel = Allergies->Row(row); panel && panel->Frame())
      if (const std::string problem = panel->Frame()->ProblemAsShown(); !problem.empty())
        text += std::to_string(row + 1) + ": " + problem + "\n";
  return text;
}

// The name of an exercise type that the message cannot carry, or an empty string. It reads
// SocialHistoryValue, so asking does not disturb the page, and HasChanges can use it at any time.
std::string TfrmEHREdit::ExerciseTypeNotKept() {
  const TRef<ISocialHistory> social = frSocialHistory->SocialHistoryValue();
  return social ? ExerciseTypeNotWritten(social->GetExerciseHistory()) : std::string();
}

// For the save only: it removes invalid rows from the pages before reading them, so the rows
// vanish from the form as well. A reading for comparison goes through ReadPart, which does not do
// this.
TEHREditContent TfrmEHREdit::GatherContent() {
  frPMH->CleanupInvalidEntries();
  frPSH->CleanupInvalidEntries();
  frFamilyHistoryV2->CleanupInvalidEntries();
  TEHREditContent content = HeldContent(TPartReading::Save);
  // The build calls this function later, with the referral text as it stands by then. Left unset,
  // no HTML display is asked for.
  if (AddHTMLDisplay)
    content.RenderReferralHTML = [this](const std::string& text) {
      return RenderReferralHTML(text);
    };
  content.Clock = Clock;
  return content;
}

// What every part is written with, whichever page it comes from. The user is asked for each time,
// so a change of user alters the first part, and RecordValue then reads all the others again.
TEHREditContent TfrmEHREdit::RecordContent() const {
  TEHREditContent content;
  content.FinalMessageType = FinalMessageType;
  content.ExistingMessageLoaded = FExistingMessageLoaded;
  content.REFMessageToLoad = REFMessageToLoad;
  content.PID = FPID;
  content.User = EHRUserXCN();
  return content;
}

// Climbs from a control to the tab page that holds it. The illness list goes through its box up to
// the splitter, which is the page. Sheets of the inner medication tabs are not pages of pcEHR, so
// the climb passes them. A control on no page is returned itself.
QWidget* TfrmEHREdit::PageOf(QWidget* widget) const {
  for (QWidget* at = widget; at; at = at->parentWidget())
    if (at->parentWidget() && pcEHR->indexOf(at) >= 0) return at;
  return widget;
}

// Divides the record into parts, each with its pages, its reader and a text for what cannot be
// written. The order is part of the contract, since readings are compared position by position,
// FReferralPart is an index, and the first part is the common one. Building the parts again drops
// every kept value.
void TfrmEHREdit::SetUpRecordParts() {
  FRecordParts.clear();
  // A part names the controls where its entries are edited; it is read by their pages.
  const auto add = [this](const std::vector<QWidget*>& editedIn,
                          std::function<void(TEHREditContent&, TPartReading)> read,
                          std::function<std::string()> notWritten = nullptr) {
    TRecordPart& part = FRecordParts.emplace_back();
    // Controls on the same page, such as the two history lists, enter it once. Entered twice, its
    // touches would be added up twice.
    for (QWidget* control : editedIn)
      if (QWidget* page = PageOf(control);
          std::find(part.Pages.begin(), part.Pages.end(), page) == part.Pages.end())
        part.Pages.emplace_back(page);
    part.Read = std::move(read);
    part.NotWritten = std::move(notWritten);
  };
  // The patient and the user, read every time.
  add({}, nullptr);
  // Save asks the staff cache and takes each row's PRD; the value reads them as shown.
  add({edProviders}, [this](TEHREditContent& content, TPartReading reading) {
    for (int index = 0; index < edProviders->Count(); ++index)
      content.Providers.push_back(reading == TPartReading::Save ? edProviders->RetrievePRD(index)
                                                                : edProviders->PRDAsShown(index));
  });
  add(
      {Allergies, cbNillKnownAllergies},
      [this](TEHREditContent& content, TPartReading reading) {
        for (int index = 0; index < Allergies->Count(); ++index)
          content.Allergies.push_back(reading == TPartReading::Save ? Allergies->RetrieveAL1(index)
                                                                    : Allergies->AL1AsShown(index));
        content.NoKnownAllergies = cbNillKnownAllergies->isChecked();
      },
      [this] {
        // Rows that Save leaves out are not in the written record. Their number and problems are
        // told here, so that editing such a row still counts as a change.
        return "allergies " + std::to_string(Allergies->RowsNotWritten()) + "\n" +
               AllergyProblems();
      });
  // Save's rows make their frames as they need.
  add({frPMH, frPSH}, [this](TEHREditContent& content, TPartReading) {
    content.PastIllnesses = frPMH->Members();
    content.Procedures = frPSH->Members();
  });
  // The value does not read the rows through Read: it writes them one at a time, each kept until
  // the row may have changed, so that a check after one edit writes that row alone.
  TRecordPart& history = FRecordParts.back();
  // Empty lists keep the rows out of the text written first, and ReadRows adds them afterwards.
  // The reference to this part is good only until the next add, which may move the vector's
  // elements.
  history.ReadWithoutRows = [](TEHREditContent& content) {
    content.PastIllnesses = MakeRef<TCENSnomedContextList>();
    content.Procedures = MakeRef<TCENSnomedContextList>();
  };
  history.ReadRows = [this](TEHRRecordValue& value, bool now) {
    // Without a touch counter nothing tells the list which rows are unchanged, so a reading that
    // must be fresh passes null. Otherwise the count within each row decides whether its kept text
    // still holds.
    const TfrHistoryEntryList::TRowTouches touches =
        now ? nullptr : TfrHistoryEntryList::TRowTouches([this](const QWidget& row) {
          return FTouches->TouchesWithin(row);
        });
    const auto readRows = [&](const TfrHistoryEntryList& list, TEHRHistoryList rows,
                              const std::string& name) {
      const TfrHistoryEntryList::TRowsValue read = list.RowsValueAsShown(
          [this, rows](const TRef<ISnomedContextObject>& entry) {
            return EHRHistoryRowText(*HL7Model, rows, entry);
          },
          touches);
      // The list's name goes before its rows, so the same rows in the other list give a different
      // text.
      value.Record.append(name).append("\n").append(read.Written);
      value.NotWritten.append(name).append("\n").append(read.NotWritten);
    };
    readRows(*frPMH, TEHRHistoryList::PastIllnesses, "illnesses");
    readRows(*frPSH, TEHRHistoryList::Procedures, "procedures");
  };
  add(
      {frFamilyHistoryV2},
      [this](TEHREditContent& content, TPartReading) {
        content.FamilyHistory = frFamilyHistoryV2->FamilyHistory();
      },
      [this] { return frFamilyHistoryV2->RowsNotWritten(); });
  // Save posts the open drug-misuse row and writes the frame's own history; the value reads into
  // new objects, so that the grid's open row stays open and the loaded history unchanged.
  add(
      {frSocialHistory},
      [this](TEHREditContent& content, TPartReading reading) {
        if (reading == TPartReading::Save) {
          content.PregnancyHistory = frSocialHistory->PregnancyHistory();
          content.SocialHistory = frSocialHistory->SocialHistory();
        } else {
          content.PregnancyHistory = frSocialHistory->PregnancyHistoryValue();
          content.SocialHistory = frSocialHistory->SocialHistoryValue();
        }
      },
      [this] { return "exercise type " + ExerciseTypeNotKept(); });
  add({frVitalsHistory}, [this](TEHREditContent& content, TPartReading) {
    content.Vitals = frVitalsHistory->Vitals();
  });
  add({frAlerts}, [this](TEHREditContent& content, TPartReading) {
    content.Alerts = frAlerts->Alerts();
  });
  // The size before the add is the index the next part will get, so this line has to stay directly
  // above it.
  FReferralPart = FRecordParts.size();
  add({pcEHR->widget(tsReferral)}, [this](TEHREditContent& content, TPartReading reading) {
    TEHRReferralEntries& referral = content.Referral;
    // Save's concept control takes typed text into the concept it holds.
    referral.ChiefComplaint = reading == TPartReading::Save ? edSMChiefComplaint->SelectedConcept()
                                                            : edSMChiefComplaint->ConceptAsShown();
    referral.DateOfOnset = dtpDateOfOnset->HL7DateTime();
    // Escaped as it is read, so the rest of the content handles text that is already fit for the
    // message.
    referral.ReasonForReferral = PlainTextToEHRFT(edReasonReferral->toPlainText().toStdString());
    referral.SendPatientSummary = chkSendPatientSummary->isChecked();
    referral.Status = edReferralStatus->CE();
    referral.Disposition = edReferralDisposition->CE();
    referral.Priority = edReferralPriority->CE();
    referral.Type = edReferralType->CE();
    referral.Category = edRefferalcategory->CE();
    referral.Reason = edReferralReason->CE();
    referral.EffectiveDate = edEffectiveDate->HL7DateTime();
    referral.ExpiryDate = edExpiryDate->HL7DateTime();
  });
  // Without the medication lists, the referral's own groups: no page holds them.
  std::vector<QWidget*> medicationLists;
  std::function<std::string()> medicationsNotWritten;
  if (edMedicationCurrent) {
    medicationLists = {edMedicationCurrent->Widget(), edMedicationPast->Widget()};
    // A row moved between the lists writes as it did: which list holds it is told here, with
    // the rows Save would drop, as they would be written.
    medicationsNotWritten = [this] {
      std::string text;
      for (const TRef<IEHRMedicationListFrame>& list : {edMedicationCurrent, edMedicationPast}) {
        // Moving one row from a current list of 3 to a past list of 1 changes the counts from 3
        // and 1 to 2 and 2, which shows the move even though the rows are written alike.
        text += "medications " + std::to_string(list->Count()) + "\n";
        const TRef<IQDMedications> notWritten = MakeRef<TQDMedicationList>();
        list->WriteHeldMedications(nullptr, notWritten);
        // A scratch message of its own: the rows that would be dropped are written here for
        // comparison and do not reach the record's model.
        THL7ComboBase rows;
        notWritten->WriteToMessage(rows.HL7Decoder());
        text += rows.AsString();
        for (const std::string& typed : list->UnchosenIndications())
          text += "indication typed " + typed + "\n";
      }
      return text;
    };
  }
  add(
      medicationLists,
      [this](TEHREditContent& content, TPartReading reading) {
        // Save writes the lists through their pages; the value writes the rows they hold.
        if (reading == TPartReading::Save) {
          // Only the function is set here. The lists are written when the message is being built,
          // not while the content is gathered.
          content.WriteMedications = [this](const TRef<IQDMedications>& medications) {
            WriteMedications(medications);
          };
          return;
        }
        content.WriteMedications = [this](const TRef<IQDMedications>& medications) {
          if (edMedicationCurrent) {
            edMedicationCurrent->WriteHeldMedications(medications, nullptr);
            edMedicationPast->WriteHeldMedications(medications, nullptr);
          } else {
            WriteReferralMedications(medications);
          }
        };
      },
      std::move(medicationsNotWritten));
  // The archetype tabs: every page after the fixed ones; with none, read every time.
  std::vector<QWidget*> archetypeTabs;
  // Starts after the referral page, the last of the fixed ones. Without archetype tabs the part
  // has no pages, and RecordValue reads a part without pages every time.
  for (int index = tsReferral + 1; index < pcEHR->count(); ++index)
    archetypeTabs.push_back(pcEHR->widget(index));
  // Save takes each panel's controls in; the value reads the panels as they stand.
  add(archetypeTabs, [this](TEHREditContent& content, TPartReading reading) {
    const TArchetypeTabWrite write =
        reading == TPartReading::Save ? TArchetypeTabWrite::Save : TArchetypeTabWrite::Reading;
    content.WriteArchetypeGroups = [this, write](THL7EditingModel& model, std::int32_t& setID) {
      WriteArchetypeGroups(model, setID, write);
    };
  });
  // EnsureRecordParts compares this with the present number of pages to see whether the parts
  // still match the tabs.
  FRecordPageCount = pcEHR->count();
  for (int index = 0; index < pcEHR->count(); ++index) FTouches->Watch(*pcEHR->widget(index));
  // The parts that load on their own, counted apart from the page that shows them.
  if (FScriptHistory) FTouches->Watch(*FScriptHistory->Widget());
  if (pnlMyHRMedicationsMain) FTouches->Watch(*pnlMyHRMedicationsMain);
}

// Called before each reading, so that tabs created after the parts were set up are not missed. It
// goes by the number of pages alone.
void TfrmEHREdit::EnsureRecordParts() {
  if (FRecordPageCount != pcEHR->count()) SetUpRecordParts();
}

// The sum over the part's pages, where a deleted page counts as 0. It has a meaning only in
// comparison with an earlier sum for the same part.
std::uint64_t TfrmEHREdit::PartTouches(const TRecordPart& part) const {
  std::uint64_t touches = 0;
  for (const QPointer<QWidget>& page : part.Pages) touches += page ? FTouches->Touches(*page) : 0;
  return touches;
}

// Reads one part without changing the form's kept values. A part with ReadRows does not use Read
// here: its frame is written without rows and the rows are added after, while the save still goes
// through Read.
TEHRRecordValue TfrmEHREdit::ReadPart(const TRecordPart& part, bool now) const {
  TEHREditContent content = RecordContent();
  if (part.ReadRows) {
    if (part.ReadWithoutRows) part.ReadWithoutRows(content);
  } else if (part.Read) {
    part.Read(content, TPartReading::Value);
  }
  // Written into the form's own model: every build clears it first, and none is under way while
  // the record is read.
  TEHRRecordValue value = EHRRecordValue(content, *HL7Model);
  // Assigned before ReadRows runs, because that function appends to the same text and would
  // otherwise be overwritten.
  if (part.NotWritten) value.NotWritten = part.NotWritten();
  if (part.ReadRows) part.ReadRows(value, now);
  return value;
}

// Reads the record part by part and reuses what was kept for parts that have not been touched.
// HasChanges may be asked often, and this way one edit costs the reading of the touched page's
// parts and not of the whole record.
std::vector<TEHRRecordValue> TfrmEHREdit::RecordValue() {
  EnsureRecordParts();
  std::vector<TEHRRecordValue> value;
  value.reserve(FRecordParts.size());
  // The record's own part first: every part is written with it.
  TRecordPart& own = FRecordParts.front();
  own.Value = ReadPart(own, false);
  value.push_back(*own.Value);
  for (std::size_t index = 1; index < FRecordParts.size(); ++index) {
    TRecordPart& part = FRecordParts[index];
    // A part is read again if it has no page to watch, has not been read yet, has been touched
    // since, or was written with other common data. After typing on the vitals page only that
    // page's sum differs, so the untouched parts return their kept values.
    if (part.Pages.empty() || !part.Value || PartTouches(part) != part.ReadAt ||
        part.WrittenWith != own.Value->Record) {
      part.Value = ReadPart(part, false);
      part.WrittenWith = own.Value->Record;
      // Controls added since the last reading (a row) give their notices from now on.
      for (const QPointer<QWidget>& page : part.Pages)
        if (page) FTouches->ConnectNotices(*page);
      // Counted once read: a page may build what it shows as it is first read.
      part.ReadAt = PartTouches(part);
    }
    value.push_back(*part.Value);
  }
  return value;
}

// Reads every part afresh, with no use of the kept values and without replacing them. The flag
// passed on makes the history lists write every row again too.
std::vector<TEHRRecordValue> TfrmEHREdit::RecordValueReadNow() {
  EnsureRecordParts();
  std::vector<TEHRRecordValue> value;
  for (const TRecordPart& part : FRecordParts) value.push_back(ReadPart(part, true));
  return value;
}

// Gathers all parts into one content, in contrast to RecordValue, which keeps them apart. With
// Save, the readers may take typed text in and so alter the pages.
TEHREditContent TfrmEHREdit::HeldContent(TPartReading reading) {
  EnsureRecordParts();
  TEHREditContent content = RecordContent();
  // Starts at 1, because the first part has no reader. What it stands for is already set by
  // RecordContent.
  for (std::size_t index = 1; index < FRecordParts.size(); ++index)
    FRecordParts[index].Read(content, reading);
  return content;
}

void TfrmEHREdit::WriteMedications(const TRef<IQDMedications>& medications) {
  // Taken down first, so that turning to the medication sheets does not start the page's entry
  // work or move the focus in the middle of a save.
  FPageChangingActive = false;
  if (edMedicationCurrent) {
    // Each list is written with its own sheet in front, so the order is sheet, list, sheet, list.
    pcEHR->setCurrentIndex(tsMedications);
    pcMedications->setCurrentIndex(0);
    edMedicationCurrent->WriteToMedicationList(medications);
    pcMedications->setCurrentIndex(1);
    edMedicationPast->WriteToMedicationList(medications);
    return;
  }
  WriteReferralMedications(medications);
}

void TfrmEHREdit::WriteReferralMedications(const TRef<IQDMedications>& medications) {
  // Without the medication lists the referral's own groups go back as they came.
  if (!FReferralMedications) return;
  for (std::int32_t index = 0; index < FReferralMedications->GetMedicationCount(); ++index) {
    // AddMedication is handed the same message object in every round. The index set here is what
    // makes it stand for a different medication each time.
    FReferralMedications->SetMedicationIndex(index);
    medications->AddMedication(Supports<IMESSAGE_RXO>(FReferralMedications));
  }
}

// Parses the finished referral text and makes the display from that, so the HTML shows what the
// message says and not what the pages hold.
std::string TfrmEHREdit::RenderReferralHTML(const std::string& referral) const {
  const TRef<IREFAccess> access = CreateREFAccess(referral);
  TRef<TebREFhtmlGeneration> generator = MakeRef<TebREFhtmlGeneration>();
  generator->SetREF(access->GetREF());
  TRef<THtmlDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetForPrinter(true);
  return generator->RenderHTML(params);
}

// Builds the result and hands it out. Only a modeless form uses the callbacks, while a modal one
// leaves the result for the caller of Execute. An exception from a build or a callback goes to
// actOKExecute.
void TfrmEHREdit::BuildResultMessageAndSave() {
  TEHREditContent content = GatherContent();
  const bool modeless = !FModal;
  if (FinalMessageType == "ORU") {
    FResultHL7Message.clear();
    FResultHL7Message = BuildEHRHistoryResult(*HL7Model, content);
    if (modeless && CallBackOnSave) CallBackOnSave(FResultHL7Message);
  } else {
    // Emptied before the build, so that a build that throws does not leave the result of an
    // earlier attempt in place.
    FResultHL7Message.clear();
    FResultHL7Message = BuildEHRHistoryReferral(*HL7Model, content);
    if (modeless) {
      if (CallBackOnSave) CallBackOnSave(FResultHL7Message);
      if (EMRAddCallback) EMRAddCallback(FResultHL7Message);
    }
    // For IHE the plain referral has already been built and handed out above. CallBackOnSave
    // therefore runs twice, first with the referral and then with the IHE form, while
    // EMRAddCallback gets the plain referral only.
    if (FinalMessageType == "IHE") {
      const std::string referral = BuildEHRIHEReferral(*HL7Model, content);
      FResultHL7Message = referral;
      if (modeless && CallBackOnSave) CallBackOnSave(FResultHL7Message);
    }
  }
  // Cleared last, after every build and callback has succeeded. If one of them throws, the record
  // goes on counting as changed and the form still asks before it is left.
  if (FMedications) FMedications->SetChangesMustBeSaved(false);
}

}  // namespace halyard
