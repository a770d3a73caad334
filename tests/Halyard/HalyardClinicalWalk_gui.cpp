// The clinical roads a person walks from the main window, on a real X display (Xvfb, CTest label
// gui), against the practice-server double, each inside the program's event loop and ended by
// the window's "Shutdown" with status 0: the patient typed into the main window, the "&Utility"
// menu's doors (disabled with their reason until the patient is there); (b) Report Details and
// its "EHR" action, the EHR edit form with a past illness, an allergy and the parents (the
// mother with a condition) drawn in the family tree; (c) the patient's health record in the
// archetyped form, three values typed and a rule's score calculated. Each saves what it entered
// and the double's received message is checked. Every step saves clinical-walk-*.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FakeTolvane.h"
#include "Halyard/FHalyardMain.h"
#include "Halyard/HalyardClinicalDoors.h"
#include "Halyard/HalyardEnvironment.h"
#include "PKI/PKIGlobal.h"
#include "PKI/RegisterPKI.h"
#include "PKI_ui/PKIDialogs.h"
#include "XML/RegisterXML.h"
#include "archetype/RegisterArchetype.h"
#include "archetype/ADLQDManager.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/EditorBoxTestSupport.h"
#include "archetype_ui/QDArchetypeContainer.h"
#include "cds/RegisterCDS.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/StaticServers.h"
#include "controls_ui/HL7DateEdit.h"
#include "dialogs_ui/RegisterDialogsUI.h"
#include "dialogs_ui/records/FraSmallPIDEditor.h"
#include "editing/RegisterEditing.h"
#include "history/FamilyHistoryIntf.h"
#include "history/HL7EHREdit.h"
#include "history_ui/HL7EHREditVisual.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "hl7/model/HL7ComboBase.h"
#include "core/UserMessages.h"
#include "history_ui/FArchetypedEditor.h"
#include "history_ui/FEHREdit.h"
#include "history_ui/FraAllergies.h"
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/fraAllergyList.h"
#include "history_ui/fraFamilyHistoryV2.h"
#include "history_ui/fraPastIllness.h"
#include "history_ui/fraPastIllnessList.h"
#include "history_ui/fraSimpleGraphFamilyTree.h"
#include "history_ui/Genogram.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/caches/USTFCache.h"
#include "html/RegisterHTML.h"
#include "html_ui/RegisterHTMLUI.h"
#include "logging/ebStatusManager.h"
#include "login_ui/RegisterLoginUI.h"
#include "login_ui/SelectUserForm.h"
#include "medication_ui/RegisterMedicationUI.h"
#include "parsers/DateEditParser.h"
#include "parsers/RegisterParsers.h"
#include "platform/KeyStore.h"
#include "pit/RegisterPIT.h"
#include "prescribing_ui/RegisterPrescribingUI.h"
#include "shell_ui/NoTokenSigningServices.h"
#include "shell_ui/RecordingNotifications.h"
#include "shell_ui/TrayFormPresenter.h"
#include "security/HL7SecurityIntf.h"
#include "support/FakeLogin.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/PracticeServer.h"
#include "terminology/RegisterTerminology.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/ClientErrDlg.h"
#include "ui/UiTestSupport.h"
#include "ui/ebDialogs.h"
#include "ui/ebMainThreadDispatcher.h"
#include "util/ebConst.h"
#include "vmr/ebGelloVMR.h"

namespace halyard {
namespace {

using testnet::TPracticeServer;

// The picture's path: in the build folder, or the folder HALYARD_SCREENSHOT_DIR names
// (scripts/screenshots.sh).
QString ClinicalShotPath(const char* name) {
  const char* folder = std::getenv("HALYARD_SCREENSHOT_DIR");
  const QString into = folder && *folder ? QString::fromLocal8Bit(folder)
                                         : QStringLiteral(HALYARD_SCREENSHOT_DIR);
  return into + QStringLiteral("/") + QString::fromLatin1(name);
}

// The screen's area around a window (a menu open over it shows too).
bool ClinicalShot(const QRect& area, const char* name) {
  const QRect grown = area.adjusted(-6, -6, 6, 6);
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, grown.x(), grown.y(), grown.width(), grown.height())
      .save(ClinicalShotPath(name));
}

// A window as it draws itself (the windows of the walk overlap on a display without a window
// manager).
bool ClinicalWindowShot(QWidget* window, const char* name) {
  return window->grab().save(ClinicalShotPath(name));
}

bool ClinicalPump(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(20);
  return done();
}

// The practice's history archetype as its archetype store holds it: a count, a weight to one
// decimal place and a note (three kinds of value) and a score the archetype's rule calculates
// from the count.
constexpr const char* kWalkHistoryArchetype = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<qda:qdArchetypes xmlns:qda="http://halyard.local/archetypes">
  <archetype useage="openEHR" published="true">
    <concept>
      <identifier>HL7V2-VMR.v1</identifier>
      <text>Checkup</text>
      <nameOfCodingSystem>HL7V2-VMR.v1</nameOfCodingSystem>
    </concept>
    <description><version>1</version></description>
    <definition>
      <DataGroup openEHR="OBSERVATION" id="at0000" minOccur="1" maxOccur="1">
        <DataElement openEHR="ELEMENT" id="at0001" elementType="mtIntegerRange"/>
        <DataElement openEHR="ELEMENT" id="at0002" elementType="mtIntegerRange">
          <isCalculated><constraint language="GELLO" version="gello_version_1_0">imports HL7V2_VMR_v1
context ArchetypeRoot
template.Checkup.Count.value.oclAsType(Integer) * 2</constraint></isCalculated>
        </DataElement>
        <DataElement openEHR="ELEMENT" id="at0003" elementType="mtQuantity">
          <quantity><HL7Datatypes>PQ</HL7Datatypes><choices property="mass"><item units="kg" range="0..500"/></choices><format decimalPlaces="1"/></quantity>
        </DataElement>
        <DataElement openEHR="ELEMENT" id="at0004" elementType="mtString"/>
      </DataGroup>
    </definition>
    <ontology defaultOntology="SNOMED-CT" atCodePrefix="at">
      <termDefinitions>
        <termDefinition language="en">
          <item localCode="at0000"><text>Checkup</text><description>A short check</description></item>
          <item localCode="at0001"><text>Count</text><description>Falls this year</description></item>
          <item localCode="at0002"><text>Score</text><description>Twice the count</description></item>
          <item localCode="at0003"><text>Weight</text><description>Body weight</description></item>
          <item localCode="at0004"><text>Note</text><description>Anything else</description></item>
        </termDefinition>
      </termDefinitions>
    </ontology>
  </archetype>
</qda:qdArchetypes>
)XML";

// The first line edit of an archetype value panel, typed into as a person would.
QLineEdit* ValueEdit(TDataElementPanel* panel) {
  return panel ? panel->findChild<QLineEdit*>() : nullptr;
}

QMenu* UtilityMenuOf(TfrmHalyard& window) {
  for (QAction* entry : window.menuBar()->actions())
    if (entry->menu() && entry->text() == QStringLiteral("&Utility")) return entry->menu();
  return nullptr;
}

QAction* DoorOf(TfrmHalyard& window, const char* name) {
  return window.findChild<QAction*>(QString::fromLatin1(name));
}

// The rights the practice's server gives a doctor of the practice: every permission (the drug
// database's pages among them).
class TDoctorRights : public TebInterfacedObject, public virtual IHL7Security {
 public:
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  HL7_SECURITY_QUERY_##Wrapped(Query)
#define HL7_SECURITY_QUERY_yes(Query) \
  bool Query() override { return true; }
#define HL7_SECURITY_QUERY_no(Query)
#include "security/HL7Permissions.def"
#undef HL7_SECURITY_QUERY_no
#undef HL7_SECURITY_QUERY_yes
#undef HL7_PERMISSION
  TRef<IHL7XCNList> AllValidusers() override { return nullptr; }
  bool isNonMedicalUser() override { return false; }
  TUserLevel UserLevel() override { return EmptyUserLevel(); }
  std::string UserName() override { return "Alice Author"; }
  bool HasPermissionToSendReportType(const TRef<IHL7CE>&) override { return true; }
  TRef<IHL7XCN> UserXCN() override { return nullptr; }
  void ReadXCNValues(const std::string&) override {}
};

// The log-in of the practice's first user, with the doctor's rights.
class TDoctorLogin : public TFakeLogin {
 public:
  TDoctorLogin() : TFakeLogin(TRef<IHL7Security>(MakeRef<TDoctorRights>())) {
    User = "Alice Author";
    XCN = "0487654A^Author^Alice";
  }
  TRef<IHL7XCN> UserXCN() override { return TextToXCN(XCN); }
  // The practice's two users, as its ZDL names them.
  TRef<IHL7XCNList> AllValidusers() override {
    return MakeRef<TDefaultXCNList>("0487654A^Author^Alice~0498765B^Carter^Ben");
  }
};

class ClinicalWalkGui : public TTolvaneTest {
 protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
    EnsureApplication();
    RegisterXML();
    RegisterTerminology();
    RegisterLookupTables();
    // The start-up procedures of the archetype panels and of the GELLO start-up (the patient's
    // record is the virtual medical record) are registered before the framework starts.
    RegisterArchetypeUI();
    HL7_v2_VMR_V1::RegisterVMR();
    RegisterCDS();
    TTolvaneTest::SetUp();
    SetKeyStoreFiles(FKeys.File("user-registry"), FKeys.File("machine-registry"));
    RunningTestFramework().FStatusManager = MakeRef<TStatusManager>();
    RegisterLoginUI();
    RegisterDateEditParser();
    RegisterParsers();
    RegisterHTML();
    RegisterHTMLUI();
    // The archetyped form's result is checked through its PIT listing.
    RegisterPIT();
    RegisterEditing();
    RegisterDialogsUI();
    RegisterPKI();
    RegisterArchetype();
    RegisterHistoryUI();
    RegisterHistory();
    RegisterMedicationUI();
    RegisterPrescribingUI();
    SetPKISigningServices(MakeRef<TNoTokenSigningServices>(WaitForTokenOnMainThread));
    InstallQtMainThreadDispatcher();
    HL7TableLookupStart();
    // The staff records' cache the program opens at its start (the form looks up its user).
    OpenSTFCache();
    SetHalyardKeyRingStarter([] {});
    ForgetHalyardEnvironmentSetup();
    WriteStaticServers(krCurrentUser, {{"Bay View", "127.0.0.1", FServer.Port()}});
    // The doctor's rights, as the practice's server gives them at the log-in.
    RunningTestFramework().FSecurity = MakeRef<TDoctorLogin>();
    // The boxes the walk's windows show through the framework, kept for the checks.
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { FBoxes.push_back(text); });
    FStarted = true;
  }
  void TearDown() override {
    if (!FStarted) return;
    FModalTimer.stop();
    FWindow.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageBoxHook(nullptr);
    SetHalyardKeyRingStarter(nullptr);
    HL7TableLookupStop();
    CloseSTFCache();
    SetPKISigningServices(nullptr);
    UnregisterDialogsUI();
    UnregisterLoginUI();
    RunningTestFramework().FStatusManager = nullptr;
    RunningTestFramework().FSecurity = nullptr;
    ReleasePKIGlobals();
    SetKeyStoreFiles("", "");
    FServer.Stop();
    TTolvaneTest::TearDown();
  }

  // The main window as the program makes it, its doors on the "&Utility" menu.
  void OpenMainWindow() {
    TMainWindowHost host;
    host.TrayAvailable = false;
    host.Notifications = [this] { return TRef<INotificationManager>(FNotifications); };
    FWindow = std::make_unique<TfrmHalyard>(host);
    InstallClinicalDoors(*FWindow);
    FWindow->ShowWindow(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
  }

  // The walk inside the program's event loop, which the window's "Shutdown" ends: the status the
  // loop ends with.
  int WalkUntilShutdown(const std::function<void()>& walk) {
    const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    bool walked = false;
    QTimer::singleShot(0, [&] {
      walk();
      walked = true;
      FModalTimer.stop();
      if (FWindow)
        FWindow->ActionByName("actShutdown")->trigger();
      else
        QCoreApplication::exit(1);
    });
    const int status = QApplication::exec();
    EXPECT_TRUE(walked) << "the event loop ended before the walk did";
    ResetTrayFormClose();
    QApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    return status;
  }

  // The menu opened as a click would open it, shot, and closed again.
  void ShowUtilityMenu(const char* shot) {
    QMenu* menu = UtilityMenuOf(*FWindow);
    ASSERT_NE(menu, nullptr);
    menu->popup(FWindow->mapToGlobal(QPoint(10, FWindow->menuBar()->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(100);
    EXPECT_TRUE(ClinicalShot(FWindow->frameGeometry().united(menu->frameGeometry()), shot));
    FStatusWhileOpen = FWindow->statusBar()->currentMessage().toStdString();
    menu->hide();
  }

  void TypePatient() {
    FWindow->edSurname->setText(QStringLiteral("Citizen"));
    FWindow->edGivenname->setText(QStringLiteral("Jane"));
    FWindow->edDOB->setFocus();
    QTest::keyClicks(FWindow->edDOB, "01/01/1970");
    QTest::qWait(50);
  }

  // Each modal window is handed to the walk's answer for it; the log-in picks the first user,
  // a box is recorded and closed.
  void AnswerModals(std::function<bool(QWidget*)> answer) {
    FAnswer = std::move(answer);
    FModalTimer.setInterval(50);
    QObject::connect(&FModalTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == FHandled) return;
      FHandled = modal;
      QPointer<QWidget> guarded(modal);
      QTimer::singleShot(0, [this, guarded] {
        if (!guarded) return;
        if (auto* users = qobject_cast<TfrmPGPSingleLogin*>(guarded.data())) {
          users->lbUsers()->setCurrentRow(0);
          users->RzDialogButtons1ClickOk();
        } else if (FAnswer && FAnswer(guarded.data())) {
        } else if (auto* box = qobject_cast<QMessageBox*>(guarded.data())) {
          FBoxes.push_back(box->text().toStdString());
          if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
            cancel->click();
          else
            box->button(QMessageBox::Ok)->click();
        }
      });
    });
    FModalTimer.start();
  }

  // The messages the double received holding `text`.
  std::vector<std::string> ReceivedHolding(const std::string& text) const {
    std::vector<std::string> found;
    for (const testnet::TReceivedMessage& message : FServer.Messages())
      if (message.Text.find(text) != std::string::npos) found.push_back(message.Text);
    return found;
  }

  bool FStarted = false;
  ScopedFolder FKeys{"clinical-walk"};
  TPracticeServer FServer;
  TRef<TRecordingNotifications> FNotifications = MakeRef<TRecordingNotifications>();
  std::unique_ptr<TfrmHalyard> FWindow;
  QTimer FModalTimer;
  QWidget* FHandled = nullptr;
  std::function<bool(QWidget*)> FAnswer;
  std::vector<std::string> FBoxes;
  std::string FStatusWhileOpen;
};

// (b) History: Report Details from the main window, its "EHR" action, the EHR edit form with a
// past illness, an allergy and the patient's parents (the mother with a condition) in the family
// tree and its genogram; OK sends the history, which the double receives with all of them.
TEST_F(ClinicalWalkGui, HistoryThroughReportDetailsReachesTheServer) {
  const int status = WalkUntilShutdown([&] {
    FrameworkConfig()->EditingConfig()->SetUseEMREditorWithMedication(true);
    OpenMainWindow();
    if (HasFatalFailure()) return;

    // 1. No patient yet: the health record's door is disabled and the status line says why.
    ShowUtilityMenu("clinical-walk-b1-doors-without-patient.png");
    QAction* record = DoorOf(*FWindow, kHealthRecordDoorName);
    QAction* details = DoorOf(*FWindow, kReportDetailsDoorName);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(record->isEnabled());
    EXPECT_TRUE(details->isEnabled());
    EXPECT_EQ(FStatusWhileOpen, kDoorNeedsPatient);

    TypePatient();
    ShowUtilityMenu("clinical-walk-b2-doors-with-patient.png");
    EXPECT_TRUE(record->isEnabled());
    EXPECT_EQ(FStatusWhileOpen, "");

    bool detailsSeen = false;
    bool editorSeen = false;
    AnswerModals([&](QWidget* modal) {
      // The set-up form, by its class name: its header and the main window's name the same texts.
      if (modal->metaObject()->className() == std::string("halyard::TfrmOBRSetup")) {
        if (detailsSeen) return false;
        detailsSeen = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
        QTest::qWait(150);
        // 2. Report Details shows the main window's patient and offers "EHR".
        auto* patient = modal->findChild<TfraSmallPIDEditor*>();
        EXPECT_NE(patient, nullptr);
        if (patient) {
          EXPECT_EQ(patient->edSurname->text(), QStringLiteral("Citizen"));
        }
        QAction* ehr = modal->findChild<QAction*>(QStringLiteral("actEditEHRData"));
        EXPECT_TRUE(ehr && ehr->isVisible());
        EXPECT_TRUE(ClinicalWindowShot(modal, "clinical-walk-b3-report-details.png"));
        if (ehr) ehr->trigger();
        // The history was edited and sent: the set-up closes without a report.
        if (QAction* cancel = modal->findChild<QAction*>(QStringLiteral("actCancelForm")))
          cancel->trigger();
        return true;
      }
      auto* editor = dynamic_cast<TfrmEHREdit*>(modal);
      if (!editor || editorSeen) return false;
      editorSeen = true;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
      editor->resize(1100, 760);
      QTest::qWait(150);
      // 3. The past illness.
      editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
      auto* illness = dynamic_cast<TebPastIllnessPanel*>(editor->frPMH->AddItem(nullptr));
      EXPECT_NE(illness, nullptr);
      if (illness) {
        illness->Frame()->edSMCode->SetSelectedConcept(
            MakeRef<TDefaultCE>("38341003", "Hypertension", "SCT", "", "", ""));
        QTest::keyClicks(illness->Frame()->edStartDate, "2012");
      }
      QTest::qWait(100);
      EXPECT_TRUE(ClinicalWindowShot(editor, "clinical-walk-b4-past-illness.png"));
      // 4. The allergy.
      editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsAllergies);
      editor->Allergies->actADD->trigger();
      QTest::qWait(50);
      EXPECT_EQ(editor->Allergies->Count(), 1);
      if (editor->Allergies->Count() == 1) {
        TfrAllergies* allergy = editor->Allergies->Row(0)->Frame();
        // The double holds no HL7 tables (its master-file queries are only acknowledged): the
        // type is put in as a loaded record puts it.
        allergy->edAllergyType->SetHL7CodeKept("FA");
        allergy->AllergyTypeChanged();
        allergy->edAllergyTo->SetSelectedConcept(
            MakeRef<TDefaultCE>("256349002", "Peanut", "SCT", "", "", ""));
        if (allergy->edAllergyTo->OnNewSelected) allergy->edAllergyTo->OnNewSelected(allergy->edAllergyTo);
      }
      QTest::qWait(100);
      EXPECT_TRUE(ClinicalWindowShot(editor, "clinical-walk-b5-allergy.png"));
      // 5. The family: the patient's parents, the mother with diabetes, drawn in the genogram.
      editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsFamilyHistory);
      TfraFamilyTree& tree = *editor->frFamilyHistoryV2->fraFamilyTree;
      tree.SelectProband();
      tree.AddParents();
      TRef<IRelative> mother;
      const TRef<IFamilyHistory> family = editor->frFamilyHistoryV2->FamilyHistory();
      EXPECT_TRUE(family);
      if (family) {
        const TRef<IRelatives> relatives = family->GetRelatives();
        for (int i = 0; i < relatives->GetCount(); ++i) {
          const TRef<IRelative> relative = relatives->GetRelative(i);
          if (relative->GetGender() == rgFemale && !relative->GetIsProband()) mother = relative;
        }
      }
      EXPECT_TRUE(mother) << "the parents were added";
      if (mother) {
        const TRef<IClinicalGenomicChoice> condition =
            mother->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
        condition->GetClinicalObservation()->SetIdentifier("73211009");
        condition->GetClinicalObservation()->SetText("Diabetes mellitus");
        condition->GetClinicalObservation()->SetNameOfCodingSystem(std::string(kCodingSystemSCT));
        tree.RefreshGenogram();
      }
      QTest::qWait(150);
      EXPECT_GE(tree.Genogram().items().size(), 3) << "the patient and the parents are drawn";
      EXPECT_TRUE(ClinicalWindowShot(editor, "clinical-walk-b6-family-tree.png"));
      // 6. The referring provider (the form sends the history as a referral), then OK sends it.
      editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsProviders);
      TRef<IPRD> provider;
      THL7ComboBase::SegmentFromString("PRD", "PRD|RP|Author^Alice^^^Dr|||||0487654A", provider);
      editor->edProviders->AddPanel(provider);
      QTest::qWait(50);
      QPointer<QDialog> open(editor);
      editor->actOK->trigger();
      if (open && open->isVisible()) {
        ADD_FAILURE() << "the form refused OK: " << (FBoxes.empty() ? "" : FBoxes.back());
        open->done(QDialog::Rejected);
      }
      return true;
    });
    details->trigger();
    ASSERT_TRUE(detailsSeen) << (FBoxes.empty() ? "" : FBoxes[0]);
    EXPECT_TRUE(editorSeen) << (FBoxes.empty() ? "" : FBoxes[0]);
    ASSERT_TRUE(ClinicalPump([&] { return !ReceivedHolding("38341003").empty(); }, 10000))
        << (FBoxes.empty() ? "" : FBoxes[0]);
    const std::vector<std::string> sent = ReceivedHolding("38341003");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("Hypertension"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("256349002^Peanut"), std::string::npos) << "the allergy\n" << sent[0];
    EXPECT_NE(sent[0].find("73211009"), std::string::npos) << "the mother's condition";
    EXPECT_NE(sent[0].find("Citizen^Jane"), std::string::npos);
    EXPECT_TRUE(FBoxes.empty()) << FBoxes[0];
  });
  EXPECT_EQ(status, 0);
}

// (c) The archetyped form: the patient's health record with the archetyped editor (the setting's
// default) on the practice's history archetype; a count, a weight and a note typed, the score
// the rule calculates shown, OK sends the result, which the double receives with the values.
TEST_F(ClinicalWalkGui, ArchetypedFormThroughTheHealthRecordDoorReachesTheServer) {
  ASSERT_EQ(GetArchetypeStore()->AddQDArchetype(kWalkHistoryArchetype, "HL7V2-VMR.v1.xml", false), 0);
  const int status = WalkUntilShutdown([&] {
    FrameworkConfig()->EditingConfig()->SetUseEMREditorWithMedication(false);
    OpenMainWindow();
    if (HasFatalFailure()) return;
    TypePatient();
    bool formSeen = false;
    std::string score;
    AnswerModals([&](QWidget* modal) {
      auto* form = dynamic_cast<TfrmArchetypedEditor*>(modal);
      if (!form || formSeen) return false;
      formSeen = true;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
      form->resize(760, 520);
      TArchetypePanel& root = *form->QDArchetypeEditorBox->RootFrame();
      const struct {
        const char* Code;
        const char* Text;
      } typed[] = {{"at0001", "3"}, {"at0003", "72.5"}, {"at0004", "Walks daily"}};
      for (const auto& field : typed) {
        QLineEdit* edit = ValueEdit(ElementPanel(root, field.Code));
        EXPECT_NE(edit, nullptr) << field.Code;
        if (!edit) continue;
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromUtf8(field.Text));
        QTest::keyClick(edit, Qt::Key_Tab);
      }
      QLineEdit* calculated = ValueEdit(ElementPanel(root, "at0002"));
      EXPECT_NE(calculated, nullptr);
      if (calculated) {
        EXPECT_TRUE(ClinicalPump([&] { return calculated->text() == QStringLiteral("6"); }, 3000))
            << "the rule's score: " << calculated->text().toStdString();
      }
      if (calculated) score = calculated->text().toStdString();
      // OK follows the edits once their delayed change has run.
      EXPECT_TRUE(ClinicalPump([&] { return form->actOK->isEnabled(); }, 5000));
      QTest::qWait(100);
      EXPECT_TRUE(ClinicalWindowShot(form, "clinical-walk-c1-archetyped-form.png"));
      form->RzErrorHandler1->SetDialogRunner([](TFrmErrorDlg&) { return mrProceed; });
      QPointer<QDialog> open(form);
      form->actOK->trigger();
      if (open && open->isVisible()) {
        ADD_FAILURE() << "the form refused OK: " << (FBoxes.empty() ? "" : FBoxes.back());
        open->done(QDialog::Rejected);
      }
      return true;
    });
    QAction* record = DoorOf(*FWindow, kHealthRecordDoorName);
    ASSERT_NE(record, nullptr);
    ShowUtilityMenu("clinical-walk-c0-health-record-door.png");
    ASSERT_TRUE(record->isEnabled()) << FStatusWhileOpen;
    record->trigger();
    ASSERT_TRUE(formSeen) << (FBoxes.empty() ? "" : FBoxes[0]);
    ASSERT_TRUE(ClinicalPump([&] { return !ReceivedHolding("Walks daily").empty(); }, 10000))
        << (FBoxes.empty() ? "" : FBoxes[0]);
    const std::string sent = ReceivedHolding("Walks daily")[0];
    for (const char* value : {"|3|", "|6|", "|72.5|kg", "|Walks daily|", "Citizen^Jane"})
      EXPECT_NE(sent.find(value), std::string::npos) << value << "\n" << sent;
    EXPECT_TRUE(FBoxes.empty()) << FBoxes[0];
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace halyard
