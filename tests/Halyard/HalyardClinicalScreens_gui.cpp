// The clinical windows on a real X display (Xvfb, CTest label gui), each opened from the main
// window inside the test process and ended by the window's "Shutdown" with status 0: the smoke
// tests of the clinical screens, which look inside the windows (the interaction count, the
// preview's page, the family tree) where a person only sees them. The person's road itself, the
// program as its own process beside the practice-server double, is walked by the Demo*_gui.cpp
// walks. Here the framework is the tests' own; the log-in is the program's log-in window and the
// rights are the double's. (a) Report Details, the patient's address, "EHR", a current
// medication and "Prescribe": the prescription writer's drug search, the interaction shown, the
// prescriber, the preview printed to a PDF and the order saved; (b) Report Details and its "EHR"
// action, the EHR edit form with a past illness chosen from the terminology server's answer, an
// allergy and the parents (the mother with a condition) drawn in the family tree; (c) the
// patient's health record in the archetyped form the template server holds, three values typed
// and a rule's score calculated; (d) a user without prescribing refused "Prescribe". Each saves
// what it entered and the double's received message is checked. Every step saves
// clinical-walk-*.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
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
#include "archetype/ADLQDManager.h"
#include "archetype/RegisterArchetype.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/EditorBoxTestSupport.h"
#include "archetype_ui/editor/QDArchetypeContainer.h"
#include "cds/RegisterCDS.h"
#include "config/ConfigObjects.h"
#include "config/PatientMatchingConfig.h"
#include "config/EditingModelConfig.h"
#include "config/StaticServers.h"
#include "connection/RemoteProcedure.h"
#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/qdSelectionBox.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/UserMessages.h"
#include "dialogs_ui/RegisterDialogsUI.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FXADEdit.h"
#include "dialogs_ui/datatypes/FraXADEdit.h"
#include "dialogs_ui/datatypes/FraXADListEdit.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "dialogs_ui/records/FPIDEdit.h"
#include "dialogs_ui/records/FraSmallPIDEditor.h"
#include "editing/RegisterEditing.h"
#include "history/HL7EHREdit.h"
#include "history/family/FamilyHistoryIntf.h"
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/editor/FArchetypedEditor.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/editor/HL7EHREditVisual.h"
#include "history_ui/family/Genogram.h"
#include "history_ui/family/fraFamilyHistoryV2.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/pages/FraAllergies.h"
#include "history_ui/pages/fraAllergyList.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "html/RegisterHTML.h"
#include "html_ui/RegisterHTMLUI.h"
#include "logging/ebStatusManager.h"
#include "login_ui/RegisterLoginUI.h"
#include "login_ui/SelectUserForm.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "medication_ui/RegisterMedicationUI.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "medication_ui/fraMedication.h"
#include "medication_ui/fraMedicationList.h"
#include "medication_ui/fraMedicationLookup.h"
#include "parsers/DateEditParser.h"
#include "parsers/RegisterParsers.h"
#include "pit/RegisterPIT.h"
#include "platform/KeyStore.h"
#include "prescribing_ui/RegisterPrescribingUI.h"
#include "prescribing_ui/printing/FPrescriptionPrinting.h"
#include "prescribing_ui/printing/UPrescriptionPrintManager.h"
#include "prescribing_ui/writer/FPrescriptionWriter.h"
#include "login/LoginTcp.h"
#include "login_ui/LoginForm.h"
#include "shell_ui/NoTokenSigningServices.h"
#include "shell_ui/RecordingNotifications.h"
#include "shell_ui/TrayFormPresenter.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/PracticeServer.h"
#include "terminology/RegisterTerminology.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/ClientErrDlg.h"
#include "ui/ScreenGrab.h"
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
  return QTest::qWaitFor(done, ms);
}

// Whether `widget` received a resize event to `size` while this lived.
class TResizeSeen : public QObject {
 public:
  TResizeSeen(QWidget& widget, QSize size) : FWidget(widget), FSize(size) {
    FWidget.installEventFilter(this);
  }
  ~TResizeSeen() override { FWidget.removeEventFilter(this); }
  bool Seen() const { return FSeen; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &FWidget && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->size() == FSize)
      FSeen = true;
    return false;
  }

 private:
  QWidget& FWidget;
  QSize FSize;
  bool FSeen = false;
};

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

class ClinicalScreensGui : public TTolvaneTest {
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
    // The program's own log-in: its window asks for the user's name and password, and the
    // practice's server gives the user's rights.
    RunningTestFramework().FSecurity = MakeRef<TLoginTcp>();
    // The stored procedures' client the program's registration installs (the prescription's
    // numbers and notes ask the server through it).
    SetStoredProcedureClientAccessor(
        [] { return TRef<IStoredProcedureClient>(MakeRef<TStoredProcedureClient>()); });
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
    SetStoredProcedureClientAccessor(nullptr);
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
    FWindow->repaint();
    EXPECT_TRUE(WaitForScreenPainting(menu)) << "the menu painted on the screen";
    EXPECT_TRUE(ClinicalShot(FWindow->frameGeometry().united(menu->frameGeometry()), shot));
    FStatusWhileOpen = FWindow->statusBar()->currentMessage().toStdString();
    menu->hide();
  }

  void TypePatient() {
    FWindow->edSurname->setText(QStringLiteral("Citizen"));
    FWindow->edGivenname->setText(QStringLiteral("Jane"));
    FWindow->edDOB->setFocus();
    QTest::keyClicks(FWindow->edDOB, "01/01/1970");
    QCoreApplication::processEvents();
  }

  // Each modal window is handed to the walk's answer for it; the log-in picks the first user,
  // a box is recorded and closed.
  void AnswerModals(std::function<bool(QWidget*)> answer) {
    FAnswer = std::move(answer);
    FModalTimer.setInterval(50);
    QObject::connect(&FModalTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == FHandled.data()) return;
      FHandled = modal;
      QPointer<QWidget> guarded(modal);
      QTimer::singleShot(0, [this, guarded] {
        if (!guarded) return;
        if (auto* users = qobject_cast<TfrmPGPSingleLogin*>(guarded.data())) {
          users->lbUsers()->setCurrentRow(FUserRow);
          users->RzDialogButtons1ClickOk();
        } else if (auto* login = qobject_cast<TfrmLogin*>(guarded.data())) {
          // The log-in window, typed into as a person does.
          ++FLogins;
          QTest::keyClicks(login->Edit1(), QString::fromLatin1(FUserName));
          QTest::keyClicks(login->Edit2(), QStringLiteral("any password"));
          EXPECT_TRUE(ClinicalWindowShot(login, "clinical-walk-login.png"));
          login->ebButton1()->click();
        } else if (FAnswer && FAnswer(guarded.data())) {
        } else if (auto* box = qobject_cast<QMessageBox*>(guarded.data())) {
          FBoxes.push_back(box->text().toStdString());
          // Cancel, or No, or OK: the answer that changes least.
          QAbstractButton* answer = box->button(QMessageBox::Cancel);
          if (!answer) answer = box->button(QMessageBox::No);
          if (!answer) answer = box->button(QMessageBox::Ok);
          if (answer)
            answer->click();
          else
            box->reject();
        }
      });
    });
    FModalTimer.start();
  }

  // Report Details as the walks meet it: the main window's patient shown, `there` (what the walk
  // does in it first), its picture, then "EHR"; once the EHR form has sent the history, Cancel
  // (no report).
  void WalkReportDetails(QWidget* modal, const char* shot,
                         const std::function<void(TfraSmallPIDEditor&)>& there) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          auto* shown = modal->findChild<TfraSmallPIDEditor*>();
          return shown && shown->edSurname->text() == QStringLiteral("Citizen");
        },
        10000))
        << "the main window's patient in Report Details";
    auto* patient = modal->findChild<TfraSmallPIDEditor*>();
    EXPECT_NE(patient, nullptr);
    if (patient) {
      EXPECT_EQ(patient->edSurname->text(), QStringLiteral("Citizen"));
      if (there) there(*patient);
    }
    QAction* ehr = modal->findChild<QAction*>(QStringLiteral("actEditEHRData"));
    EXPECT_TRUE(ehr && ehr->isVisible());
    EXPECT_TRUE(ClinicalWindowShot(modal, shot));
    if (ehr) ehr->trigger();
    if (QAction* cancel = modal->findChild<QAction*>(QStringLiteral("actCancelForm")))
      cancel->trigger();
  }

  // The set-up form, by its class name: its header and the main window's name the same texts.
  static bool IsReportDetails(QWidget* modal) {
    return modal->metaObject()->className() == std::string("halyard::TfrmOBRSetup");
  }
  // Report Details met the first time: walked on to "EHR"; false when it was met before.
  bool FirstReportDetails(QWidget* modal, bool& seen, const char* shot) {
    if (seen) return false;
    seen = true;
    WalkReportDetails(modal, shot, nullptr);
    return true;
  }

  // The first time a walk meets a window: marked as seen, once it is on the screen and its
  // pending events have run. False when the walk has met it before.
  static bool FirstSight(bool& seen, QWidget* window) {
    if (seen) return false;
    seen = true;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    return true;
  }

  // The EHR edit form the first time a walk meets it, at a size that shows its pages; null for
  // any other window and for a second meeting.
  static TfrmEHREdit* FirstEHRForm(QWidget* modal, bool& seen) {
    auto* editor = dynamic_cast<TfrmEHREdit*>(modal);
    if (!editor || !FirstSight(seen, editor)) return nullptr;
    // The form's size is set at once; its pages follow the resize event the display sends.
    const QSize size(1100, 760);
    TResizeSeen resized(*editor, size);
    editor->resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return resized.Seen(); }, 10000))
        << "the EHR form resized to the size that shows its pages";
    return editor;
  }

  // The current medications' list of the EHR form's medications page, once it is shown there and
  // the page's pending layout has run.
  static TfrMedicationList* CurrentMedications(TfrmEHREdit* editor) {
    const auto list = [editor] {
      return dynamic_cast<TfrMedicationList*>(editor->edMedicationCurrent->Widget());
    };
    QCoreApplication::processEvents();
    EXPECT_TRUE(ClinicalPump([&] { return list() != nullptr && list()->isVisible(); }, 10000))
        << "the current medications' list";
    return list();
  }

  // Whether the list's delayed interaction check has run and each of its rows is laid out as wide
  // as the list.
  static bool ListSettled(TfrMedicationList& list) {
    if (list.tmInteractions().isActive()) return false;
    for (int row = 0; row < list.Count(); ++row)
      if (list.Panel(row)->width() != list.ebControlGrid1().viewport()->width()) return false;
    return true;
  }

  // The referring provider (the EHR form sends the history as a referral), then OK sends it.
  void SendHistory(TfrmEHREdit* editor) {
    editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsProviders);
    TRef<IPRD> provider;
    THL7ComboBase::SegmentFromString("PRD", "PRD|RP|Author^Alice^^^Dr|||||0487654A", provider);
    editor->edProviders->AddPanel(provider);
    QCoreApplication::processEvents();
    QPointer<QDialog> open(editor);
    editor->actOK->trigger();
    if (open && open->isVisible()) {
      ADD_FAILURE() << "the form refused OK: " << (FBoxes.empty() ? "" : FBoxes.back());
      open->done(QDialog::Rejected);
    }
  }

  // The calls the double answered, a line each (for a failure's message).
  std::string CallsText() const {
    std::string text;
    for (const std::string& call : FServer.Calls()) text += call + "\n";
    return text;
  }

  // Field `number` of the first segment `name` of an ER7 text (MSH counted from its separator);
  // empty when either is missing.
  static std::string SegmentField(const std::string& message, const char* name, int number) {
    const std::string head = std::string(name) + "|";
    for (std::size_t start = 0; start < message.size();) {
      std::size_t end = message.find_first_of("\r\n", start);
      if (end == std::string::npos) end = message.size();
      const std::string line = message.substr(start, end - start);
      if (line.rfind(head, 0) == 0) {
        std::size_t at = 0;
        for (int field = 0; field < number && at != std::string::npos; ++field)
          at = line.find('|', at == 0 && field == 0 ? 0 : at + 1);
        if (at == std::string::npos) return {};
        const std::size_t stop = line.find('|', at + 1);
        return line.substr(at + 1, stop == std::string::npos ? std::string::npos : stop - at - 1);
      }
      start = end + 1;
    }
    return {};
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
  // Guarded: a window made after this one went may take its address.
  QPointer<QWidget> FHandled;
  std::function<bool(QWidget*)> FAnswer;
  std::vector<std::string> FBoxes;
  std::string FStatusWhileOpen;
  // Who logs in: the user name typed into the log-in window and the provider chosen to send as.
  const char* FUserName = "alice";
  int FUserRow = 0;
  int FLogins = 0;
};

// (b) History: Report Details from the main window, its "EHR" action, the EHR edit form with a
// past illness, an allergy and the patient's parents (the mother with a condition) in the family
// tree and its genogram; OK sends the history, which the double receives with all of them.
TEST_F(ClinicalScreensGui, HistoryThroughReportDetailsReachesTheServer) {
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
      // 2. Report Details shows the main window's patient and offers "EHR".
      if (IsReportDetails(modal))
        return FirstReportDetails(modal, detailsSeen, "clinical-walk-b3-report-details.png");
      TfrmEHREdit* editor = FirstEHRForm(modal, editorSeen);
      if (!editor) return false;
      // 3. The past illness.
      editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
      auto* illness = dynamic_cast<TebPastIllnessPanel*>(editor->frPMH->AddItem(nullptr));
      EXPECT_NE(illness, nullptr);
      if (illness) {
        // Typed, and chosen from the practice's terminology server's answer.
        TSnomedControl* code = illness->Frame()->edSMCode;
        auto* typed = qobject_cast<TqdSelectionComboBase*>(code->InnerWidget());
        EXPECT_NE(typed, nullptr) << "the SNOMED Lite pick-list";
        if (typed) {
          typed->setFocus();
          QTest::keyClicks(typed, "hyperten");
          EXPECT_TRUE(QTest::qWaitFor([&] { return typed->Count() > 0; }, 10000))
              << "the terminology server's answer";
          QTest::keyClick(typed, Qt::Key_Return);
          EXPECT_TRUE(QTest::qWaitFor(
              [&] {
                const TRef<IHL7CE> chosen = code->SelectedConcept();
                return chosen && chosen->GetIdentifier() == "38341003";
              },
              5000))
              << typed->text().toStdString();
        }
        QTest::keyClicks(illness->Frame()->edStartDate, "2012");
      }
      QCoreApplication::processEvents();
      EXPECT_TRUE(ClinicalWindowShot(editor, "clinical-walk-b4-past-illness.png"));
      // 4. The allergy.
      editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsAllergies);
      editor->Allergies->actADD->trigger();
      EXPECT_TRUE(QTest::qWaitFor([&] { return editor->Allergies->Count() == 1; }, 10000))
          << "the allergy's row";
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
      // The allergy list's delayed interaction check of the new allergy.
      QCoreApplication::processEvents();
      EXPECT_TRUE(ClinicalPump(
          [&] {
            return !editor->Allergies->tmInteractions->isActive() &&
                   !editor->cbNillKnownAllergies->isVisible();
          },
          10000))
          << "the allergy list's interaction check";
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
      EXPECT_TRUE(QTest::qWaitFor([&] { return tree.Genogram().items().size() >= 3; }, 10000))
          << "the genogram drawn";
      EXPECT_GE(tree.Genogram().items().size(), 3) << "the patient and the parents are drawn";
      EXPECT_TRUE(ClinicalWindowShot(editor, "clinical-walk-b6-family-tree.png"));
      // 6. The referring provider, then OK sends the history.
      SendHistory(editor);
      return true;
    });
    details->trigger();
    ASSERT_TRUE(detailsSeen) << (FBoxes.empty() ? "" : FBoxes[0]);
    EXPECT_TRUE(editorSeen) << (FBoxes.empty() ? "" : FBoxes[0]);
    ASSERT_TRUE(ClinicalPump([&] { return !ReceivedHolding("38341003").empty(); }, 10000))
        << (FBoxes.empty() ? "" : FBoxes[0]);
    const std::vector<std::string> sent = ReceivedHolding("38341003");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("38341003^Hypertensive disorder"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("256349002^Peanut"), std::string::npos) << "the allergy\n" << sent[0];
    EXPECT_NE(sent[0].find("73211009"), std::string::npos) << "the mother's condition";
    EXPECT_NE(sent[0].find("Citizen^Jane"), std::string::npos);
    EXPECT_TRUE(FBoxes.empty()) << FBoxes[0];
    // The user logged in once, through the log-in window, and the server gave the rights.
    EXPECT_EQ(FLogins, 1);
    const std::vector<std::string> calls = FServer.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RIGHTS ALICE"), calls.end());
  });
  EXPECT_EQ(status, 0);
}

// A user without prescribing: Ben Carter logs in through the log-in window, his rights from the
// server open the drug database's pages (allergies, medications), but the current medications'
// "Prescribe" stays refused.
TEST_F(ClinicalScreensGui, AUserWithoutPrescribingIsRefusedThePrescriptionWriter) {
  FUserName = "ben";
  FUserRow = 1;
  const int status = WalkUntilShutdown([&] {
    FrameworkConfig()->EditingConfig()->SetUseEMREditorWithMedication(true);
    OpenMainWindow();
    if (HasFatalFailure()) return;
    TypePatient();
    bool detailsSeen = false;
    bool editorSeen = false;
    AnswerModals([&](QWidget* modal) {
      if (IsReportDetails(modal))
        return FirstReportDetails(modal, detailsSeen, "clinical-walk-d1-report-details.png");
      TfrmEHREdit* editor = FirstEHRForm(modal, editorSeen);
      if (!editor) return false;
      EXPECT_TRUE(editor->pcEHR->isTabEnabled(TfrmEHREdit::tsAllergies));
      EXPECT_TRUE(editor->pcEHR->isTabEnabled(TfrmEHREdit::tsMedications));
      editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
      editor->pcMedications->setCurrentIndex(0);
      auto* current = CurrentMedications(editor);
      EXPECT_NE(current, nullptr);
      if (current) {
        EXPECT_FALSE(current->CanPrescribe());
        EXPECT_FALSE(current->actWritePrescription->isEnabled()) << "prescribing is refused";
        EXPECT_EQ(current->actWritePrescription->toolTip().toStdString(), kNoPrescribingRight)
            << "and says why";
      }
      EXPECT_TRUE(ClinicalWindowShot(editor, "clinical-walk-d2-no-prescribing.png"));
      editor->done(QDialog::Rejected);
      return true;
    });
    QAction* details = DoorOf(*FWindow, kReportDetailsDoorName);
    ASSERT_NE(details, nullptr);
    details->trigger();
    EXPECT_TRUE(detailsSeen);
    EXPECT_TRUE(editorSeen) << (FBoxes.empty() ? "" : FBoxes[0]);
    EXPECT_EQ(FLogins, 1);
    const std::vector<std::string> calls = FServer.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RIGHTS BEN"), calls.end());
  });
  EXPECT_EQ(status, 0);
}

// The walks log in as a person does: no test double of the log-in or of the rights in them.
TEST(ClinicalWalkSources, HoldNoTestDoubleOfTheLogIn) {
  const QString folder = QFileInfo(QStringLiteral(HALYARD_CLINICAL_SCREENS_SOURCE)).absolutePath();
  for (const char* name : {"HalyardClinicalScreens_gui.cpp", "DemoRoad.h", "HalyardDemoRoad_gui.cpp",
                           "HalyardDemoHistory_gui.cpp", "HalyardDemoPrescribe_gui.cpp"}) {
    QFile source(folder + QLatin1Char('/') + QString::fromLatin1(name));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name;
    const std::string text = source.readAll().toStdString();
    const std::string include = std::string("#include \"support/") + "FakeLogin.h\"";
    EXPECT_EQ(text.find(include), std::string::npos) << name;
    EXPECT_EQ(text.find(std::string("TFake") + "Login"), std::string::npos) << name;
  }
}

// (c) The archetyped form: the patient's health record with the archetyped editor (the setting's
// default) on the practice's history archetype; a count, a weight and a note typed, the score
// the rule calculates shown, OK sends the result, which the double receives with the values as
// typed.
TEST_F(ClinicalScreensGui, ArchetypedFormThroughTheHealthRecordDoorReachesTheServer) {
  // The archetype comes from the practice's server, as the demo's profile asks it to.
  GetArchetypeStore()->Clear();
  const int status = WalkUntilShutdown([&] {
    FrameworkConfig()->EditingConfig()->SetUseEMREditorWithMedication(false);
    FrameworkConfig()->ArchetypeConfig()->SetUseRepository(false);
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
      // The walk's pictures share one width; the height is the form's own.
      form->resize(760, form->height());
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
      QCoreApplication::processEvents();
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
    ASSERT_TRUE(formSeen) << (FBoxes.empty() ? "" : FBoxes[0]) << "\n" << CallsText();
    ASSERT_TRUE(ClinicalPump([&] { return !ReceivedHolding("Walks daily").empty(); }, 10000))
        << (FBoxes.empty() ? "" : FBoxes[0]);
    const std::string sent = ReceivedHolding("Walks daily")[0];
    // The weight as typed, to the one place the archetype keeps weights to.
    for (const char* value : {"|3|", "|6|", "|72.5|kg", "|Walks daily|", "Citizen^Jane"})
      EXPECT_NE(sent.find(value), std::string::npos) << value << "\n" << sent;
    const std::vector<std::string> calls = FServer.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ARCHETYPE HL7V2-VMR.v1"), calls.end())
        << CallsText();
    EXPECT_TRUE(FBoxes.empty()) << FBoxes[0];
  });
  EXPECT_EQ(status, 0);
}

// The text of a PDF the walk printed, as pdftotext reads it; empty when it cannot be read.
std::string PdfText(const QString& path) {
  QProcess reader;
  reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!reader.waitForFinished(20000) || reader.exitCode() != 0) return {};
  return reader.readAllStandardOutput().toStdString();
}

// A PDF printer writing into the build folder (never among the README's pictures): what a
// person gets choosing "Print to File".
struct TWalkPdf {
  explicit TWalkPdf(const char* name)
      : Path(QStringLiteral(HALYARD_SCREENSHOT_DIR "/") + QString::fromLatin1(name)) {
    QFile::remove(Path);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Path);
  }
  QString Path;
  QPrinter Printer{QPrinter::HighResolution};
};

// (a) Prescription: Report Details from the main window, its "EHR" action, the patient's
// current medication put in the EHR form's list, then "Prescribe": the prescription writer
// searches the drug database, the chosen pack's interaction with the current medication shows,
// the prescriber is the user (the staff record the server holds for the user's provider number)
// and no authority is asked; the preview prints to a PDF whose text is checked, and save sends
// the order, which the double receives.
TEST_F(ClinicalScreensGui, PrescriptionThroughReportDetailsReachesTheServer) {
  TWalkPdf preview("clinical-walk-a-preview.pdf");
  TWalkPdf saved("clinical-walk-a-saved.pdf");
  QPrinter* printer = &preview.Printer;
  SetPrescriptionPrinter(printer);
  const int status = WalkUntilShutdown([&] {
    FrameworkConfig()->EditingConfig()->SetUseEMREditorWithMedication(true);
    OpenMainWindow();
    if (HasFatalFailure()) return;
    TypePatient();
    QAction* details = DoorOf(*FWindow, kReportDetailsDoorName);
    ASSERT_NE(details, nullptr);
    ShowUtilityMenu("clinical-walk-a1-report-details-door.png");
    ASSERT_TRUE(details->isEnabled()) << FStatusWhileOpen;

    bool detailsSeen = false, pidSeen = false, editorSeen = false, writerSeen = false,
         previewSeen = false;
    int printDialogs = 0;
    std::string interactionText;
    AnswerModals([&](QWidget* modal) {
      // A check the walk did not satisfy: its lines are the failure.
      if (auto* problems = dynamic_cast<TFrmErrorDlg*>(modal)) {
        for (int row = 0; row < problems->LstErrors()->count(); ++row)
          ADD_FAILURE() << problems->windowTitle().toStdString() << ": "
                        << problems->LstErrors()->item(row)->text().toStdString();
        problems->reject();
        return true;
      }
      if (modal->metaObject()->className() == std::string("halyard::TfrmOBRSetup")) {
        if (detailsSeen) return false;
        detailsSeen = true;
        // 2. A prescription needs the patient's address: the patient's details (the surname's
        // "Details" button, the fields being the main window's) take it.
        WalkReportDetails(modal, "clinical-walk-a2-report-details.png",
                          [&](TfraSmallPIDEditor& patient) {
                            EXPECT_TRUE(patient.actSurnameAlternative->isVisible());
                            patient.actSurnameAlternative->trigger();
                            EXPECT_TRUE(pidSeen);
                            EXPECT_EQ(patient.edStreet->text(), QStringLiteral("5 Side Road"));
                            EXPECT_EQ(patient.edCity->text(), QStringLiteral("NEWTOWN"));
                          });
        return true;
      }
      if (auto* details = dynamic_cast<TFrmPIDEdit*>(modal)) {
        if (pidSeen) return false;
        pidSeen = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(details));
        details->PageControl1->setCurrentIndex(2);
        details->FraXADList->actInsert->trigger();
        EXPECT_EQ(details->FraXADList->Count(), 1);
        details->PageControl1->setCurrentIndex(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ClinicalWindowShot(details, "clinical-walk-a2-patient-details.png"));
        details->btnOK->click();
        return true;
      }
      if (auto* address = dynamic_cast<TfrmXADEdit*>(modal)) {
        QTest::keyClicks(address->frXADEdit1->edStreet, "5 side road");
        QTest::keyClicks(address->frXADEdit1->edCity, "newtown");
        address->frXADEdit1->cbxState->setEditText(QStringLiteral("NSW"));
        QTest::keyClicks(address->frXADEdit1->cbxPostcode->lineEdit(), "2042");
        // The address type, chosen from the server's table.
        QComboBox* type = address->frXADEdit1->cbxAddressType;
        EXPECT_GE(type->findText(QStringLiteral("Home"), Qt::MatchContains), 0)
            << "the address types: " << type->count();
        type->setCurrentIndex(type->findText(QStringLiteral("Home"), Qt::MatchContains));
        QCoreApplication::processEvents();
        address->findChild<TebButtons*>()->btnOKButton()->click();
        return true;
      }
      if (auto* box = qobject_cast<QMessageBox*>(modal);
          box && box->text() == QStringLiteral("Cancel changes?") && writerSeen) {
        // The walk leaves the form without saving it: the prescription is on the server.
        box->button(QMessageBox::Yes)->click();
        return true;
      }
      if (auto* box = qobject_cast<QMessageBox*>(modal);
          box && box->text().contains(QStringLiteral("background image"))) {
        // Plain paper: the script's stationery is printed with it.
        box->button(QMessageBox::Ok)->click();
        return true;
      }
      if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
        // The printer the program set up: the PDF file. The save's dialog is given the saved
        // script's file as a person names it there: the script goes where the dialog says.
        ++printDialogs;
        EXPECT_EQ(print->printer()->outputFormat(), QPrinter::PdfFormat);
        if (printDialogs == 2)
          for (QLineEdit* field : print->findChildren<QLineEdit*>())
            if (field->text().endsWith(QStringLiteral(".pdf"))) field->setText(saved.Path);
        print->accept();
        return true;
      }
      if (auto* page = dynamic_cast<TfrmPrescriptionPrinting*>(modal)) {
        if (!FirstSight(previewSeen, page)) return false;
        EXPECT_TRUE(ClinicalPump(
            [&] {
              return QString::fromStdString(page->ShownHTML())
                         .contains(QStringLiteral("Testoprofen"), Qt::CaseInsensitive) &&
                     page->PrintButton()->isEnabled();
            },
            10000))
            << "the prescription's page shown";
        // The page shown is the prescription's.
        const QString shown = QString::fromStdString(page->ShownHTML());
        for (const char* text : {"Testoprofen 200 mg tablet", "Citizen", "2233445"})
          EXPECT_TRUE(shown.contains(QString::fromLatin1(text), Qt::CaseInsensitive)) << text;
        EXPECT_TRUE(page->PrintButton()->isEnabled());
        EXPECT_TRUE(ClinicalWindowShot(page, "clinical-walk-a7-print-preview.png"));
        // 7. Print from the preview: the print dialog, then the PDF.
        page->PrintButton()->click();
        EXPECT_TRUE(QFile::exists(preview.Path)) << "the preview's print";
        page->OKButton()->click();
        return true;
      }
      if (auto* writer = dynamic_cast<TfrmPrescriptionWriter*>(modal)) {
        if (!FirstSight(writerSeen, writer)) return false;
        // The writer names the patient of the main window.
        auto& c = writer->Presenter().Controls();
        EXPECT_TRUE(ClinicalPump(
            [&] { return c.lblPatientName.Caption().find("Citizen") != std::string::npos; },
            10000))
            << "the patient named in the writer";
        EXPECT_NE(c.lblPatientName.Caption().find("Citizen"), std::string::npos)
            << c.lblPatientName.Caption();
        EXPECT_TRUE(ClinicalWindowShot(writer, "clinical-walk-a4-prescription-writer.png"));
        // 4. The drug search: the catalogue's item and its two packs; the first pack clicked.
        TfrMedicationLookup* lookup = writer->frMedicationLookup();
        EXPECT_NE(lookup, nullptr);
        if (!lookup) return true;
        auto& search = lookup->edMedicationSelection();
        search.setFocus();
        QTest::keyClicks(&search, "testoprofen");
        QTableWidget& grid = lookup->grdPrescribing();
        EXPECT_TRUE(ClinicalPump([&] { return grid.rowCount() == 2; }, 10000))
            << "the packs in the grid: " << grid.rowCount();
        if (grid.rowCount() < 1 || !grid.item(0, 0)) return true;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualItemRect(grid.item(0, 0)).center());
        // 5. The interaction with the current medication, counted and shown.
        TInteractionsDisplay* interactions = writer->InteractionsDisplay();
        EXPECT_NE(interactions, nullptr);
        if (!interactions) return true;
        QLabel* drugDrug = interactions->CountBox(TInteractionsDisplay::ptDrugDrug);
        EXPECT_TRUE(ClinicalPump([&] { return drugDrug && drugDrug->text() == "1"; }, 10000))
            << "drug-drug box: " << (drugDrug ? drugDrug->text().toStdString() : "");
        EXPECT_TRUE(ClinicalPump(
            [&] {
              return interactions->InteractionPopUp() &&
                     interactions->InteractionPopUp()->isVisible();
            },
            5000))
            << "the interaction summary";
        EXPECT_TRUE(ClinicalPump(
            [&] {
              const TStringList lines = interactions->PopUpLines(TInteractionsDisplay::ptSummary);
              for (int line = 0; line < lines.Count(); ++line)
                if (lines[line].find("Alphaprin 100 mg tablets  - Testoprofen 200 mg tablets") !=
                    std::string::npos)
                  return true;
              return false;
            },
            10000))
            << "the summary's lines";
        const TStringList summary = interactions->PopUpLines(TInteractionsDisplay::ptSummary);
        for (int line = 0; line < summary.Count(); ++line) interactionText += summary[line] + "\n";
        EXPECT_NE(interactionText.find("Alphaprin 100 mg tablets  - Testoprofen 200 mg tablets"),
                  std::string::npos)
            << interactionText;
        QRect area = writer->frameGeometry();
        if (interactions->InteractionPopUp()) {
          area = area.united(interactions->InteractionPopUp()->frameGeometry());
          EXPECT_TRUE(QTest::qWaitForWindowExposed(interactions->InteractionPopUp()))
              << "the interaction summary on the screen";
          EXPECT_TRUE(WaitForScreenPainting(interactions->InteractionPopUp()))
              << "the interaction summary painted on the screen";
        }
        EXPECT_TRUE(ClinicalShot(area, "clinical-walk-a5-interaction.png"));
        // The prescriber says the interactions were reviewed: the summary's link.
        TQDHtmlPopUp* popUp = interactions->InteractionPopUp();
        EXPECT_TRUE(popUp && popUp->Text().find("href=\"acknowledge\"") != std::string::npos)
            << (popUp ? popUp->Text() : "no summary");
        if (popUp && popUp->OnAnchorClick) popUp->OnAnchorClick("acknowledge");
        QCoreApplication::processEvents();
        // 6. The instructions, the prescriber (the user, from the staff record) and no authority.
        // Typed as a person types them.
        for (const auto& [name, text] : {std::pair<const char*, const char*>{"edtDose", "1"},
                                         {"edtFrequency", "twice a day"},
                                         {"edtIndicationCustom", "Back pain"}}) {
          QWidget* field = writer->Widget(name);
          EXPECT_NE(field, nullptr) << name;
          if (!field) continue;
          field->setFocus();
          QTest::keyClicks(field, QString::fromLatin1(text));
        }
        // The route, from the server's table of routes.
        QComboBox* route = writer->edtRoute();
        const int oral = route ? route->findText(QStringLiteral("Oral"), Qt::MatchContains) : -1;
        EXPECT_GE(oral, 0) << "the routes: " << (route ? route->count() : 0);
        if (route) route->setCurrentIndex(oral);
        auto* prescribers = qobject_cast<QComboBox*>(writer->Widget("cbPrescribers"));
        EXPECT_TRUE(ClinicalPump(
            [&] {
              return prescribers && prescribers->currentText().contains(QStringLiteral("Author"));
            },
            10000))
            << "the user as the prescriber";
        EXPECT_TRUE(prescribers && prescribers->currentText().contains(QStringLiteral("Author")))
            << (prescribers ? prescribers->currentText().toStdString() : "no prescriber list");
        EXPECT_FALSE(c.pnlAuthority.Visible()) << "a general-schedule pack needs no authority";
        EXPECT_TRUE(c.rbPBS.Checked());
        EXPECT_TRUE(ClinicalWindowShot(writer, "clinical-walk-a6-prescriber.png"));
        // 7. The preview, printed to the PDF (above); 8. save, which prints again and sends.
        if (auto* button = qobject_cast<QAbstractButton*>(writer->Widget("btnPrintPreview")))
          button->click();
        EXPECT_TRUE(previewSeen) << (FBoxes.empty() ? "" : FBoxes.back());
        QPointer<QDialog> open(writer);
        if (auto* button = qobject_cast<QAbstractButton*>(writer->Widget("btnSaveAndPrint")))
          button->click();
        if (open && open->isVisible()) {
          ADD_FAILURE() << "the writer refused to save: " << (FBoxes.empty() ? "" : FBoxes.back());
          open->reject();
        }
        return true;
      }
      TfrmEHREdit* editor = FirstEHRForm(modal, editorSeen);
      if (!editor) return false;
      editor->pcEHR->setCurrentIndex(TfrmEHREdit::tsMedications);
      editor->pcMedications->setCurrentIndex(0);
      // 3. The patient's current medication, found in the drug database as a person types it.
      auto* current = CurrentMedications(editor);
      EXPECT_NE(current, nullptr);
      if (!current) return true;
      current->actADD->trigger();
      EXPECT_TRUE(ClinicalPump([&] { return current->Count() == 1; }, 10000))
          << "the current medication's row";
      EXPECT_EQ(current->Count(), 1);
      if (current->Count() != 1) return true;
      TfrMedication* row = current->Panel(0)->Frame();
      TMedicationSelectionCombo* drug = row->edMedication;
      drug->setFocus();
      QTest::keyClicks(drug, "alphaprin");
      EXPECT_TRUE(ClinicalPump([&] { return !drug->ChangeTimer().isActive() && drug->Count() > 0; },
                               5000));
      if (drug->Popup() && drug->Popup()->isVisible())
        QTest::keyClick(drug->Popup(), Qt::Key_Return);
      EXPECT_TRUE(ClinicalPump(
          [&] { return drug->text().trimmed() == QStringLiteral("Alphaprin 100 mg tablets"); },
          10000))
          << "the chosen drug: " << drug->text().toStdString();
      // The catalogue's pack has no form: its name keeps the blank the form would follow.
      EXPECT_EQ(drug->text().trimmed(), QStringLiteral("Alphaprin 100 mg tablets"));
      EXPECT_TRUE(row->SelectedPack()) << "the current medication's pack";
      row->edDose->setText(QStringLiteral("1 daily"));
      // The list's delayed interaction check of the chosen pack: its counts and actions shown.
      EXPECT_TRUE(ClinicalPump(
          [&] {
            QLabel* counted = current->InteractionsDisplay().CountBox(TInteractionsDisplay::ptDrugDrug);
            return ListSettled(*current) && current->actDelete->isEnabled() && counted &&
                   counted->text() == QStringLiteral("0");
          },
          10000))
          << "the list's interaction check of the current medication";
      EXPECT_TRUE(ClinicalWindowShot(editor, "clinical-walk-a3-current-medication.png"));
      // "Prescribe" on the current medications' toolbar.
      current->actWritePrescription->trigger();
      EXPECT_TRUE(writerSeen) << (FBoxes.empty() ? "" : FBoxes.back());
      EXPECT_TRUE(ClinicalPump([&] { return current->Count() == 2; }, 10000))
          << "the prescribed medicine among the current ones";
      // 9. The prescribed medicine is among the current ones, its pack known again (so the
      // list's own check finds the interaction), its frequency shown whole; the form must be
      // saved now.
      EXPECT_EQ(current->Count(), 2);
      if (current->Count() == 2) {
        TfrMedication* prescribed = current->Panel(1)->Frame();
        EXPECT_TRUE(prescribed->SelectedPack()) << "the prescribed pack";
        QLineEdit* frequency = prescribed->edRepeatPattern->lineEdit();
        EXPECT_EQ(frequency->text(), QStringLiteral("twice a day"));
        EXPECT_LE(frequency->fontMetrics().horizontalAdvance(frequency->text()),
                  frequency->width())
            << "the frequency is clipped";
      }
      QLabel* listDrugDrug = current->InteractionsDisplay().CountBox(TInteractionsDisplay::ptDrugDrug);
      EXPECT_TRUE(ClinicalPump([&] { return listDrugDrug && listDrugDrug->text() == "1"; }, 10000))
          << "the list's drug-drug box: "
          << (listDrugDrug ? listDrugDrug->text().toStdString() : "");
      EXPECT_TRUE(editor->Medications()->ChangesMustBeSaved());
      EXPECT_TRUE(ClinicalPump([&] { return ListSettled(*current); }, 10000))
          << "both rows laid out";
      // Cancel stays: leaving now asks first, the prescribed medicine among the changes.
      EXPECT_TRUE(editor->actCancel->isEnabled());
      EXPECT_TRUE(editor->HasChanges());
      EXPECT_TRUE(ClinicalWindowShot(editor, "clinical-walk-a9-prescribed.png"));
      // OK sends the history with it.
      SendHistory(editor);
      return true;
    });
    details->trigger();
    ASSERT_TRUE(detailsSeen) << (FBoxes.empty() ? "" : FBoxes[0]);
    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(writerSeen);
    EXPECT_EQ(printDialogs, 2) << "the preview's print and the save's";
    ASSERT_TRUE(FServer.WaitForMessages("ORM", 1, std::chrono::seconds(10)));
    const std::string order = FServer.Messages("ORM")[0].Text;
    // 8. The PDFs: the preview's print and the saved script's, the same page, naming the
    // medicine as the order does (RXO-1's text).
    const std::string giveCode = SegmentField(order, "RXO", 1);
    const std::size_t nameAt = giveCode.find('^') + 1;
    const std::string medicine =
        QString::fromStdString(giveCode.substr(nameAt, giveCode.find('^', nameAt) - nameAt))
            .toUpper()
            .toStdString();
    EXPECT_EQ(medicine.rfind("TESTOPROFEN 200 MG TABLET", 0), 0u) << giveCode;
    for (const QString& path : {preview.Path, saved.Path}) {
      const std::string text = PdfText(path);
      SCOPED_TRACE(path.toStdString());
      for (const std::string& shown :
           {medicine, std::string("1 twice a day."), std::string("Qty: 30"),
            std::string("1 repeat"), std::string("Jane CITIZEN"), std::string("5 Side Road"),
            std::string("NEWTOWN NSW 2042"), std::string("Alice Author"), std::string("MBBS"),
            std::string("2233445"), std::string("1 Harbour Street"),
            std::string("Phone: 0298761234")})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    }
    // 10. The order the double received: the patient, the prescriber, the pack, the
    // instructions, the indication and the route.
    EXPECT_EQ(FServer.Messages("ORM").size(), 1u);
    for (const char* sent : {"ORC|NW|", "CITIZEN^Jane", "5 Side Road^^NEWTOWN^NSW^2042",
                             "2233445^Author^Alice", "RXO|P100:F1:K1^", "^1 twice a day.",
                             "^Back pain", "RXR|PO^Oral^HL70162"})
      EXPECT_NE(order.find(sent), std::string::npos) << sent << "\n" << order;
    // The patient's details the double received, field by field: the name, the date of birth
    // and the home address typed.
    const std::vector<testnet::TReceivedMessage> admits = FServer.Messages("ADT^A28");
    ASSERT_EQ(admits.size(), 1u) << CallsText();
    EXPECT_EQ(SegmentField(admits[0].Text, "PID", 5), "CITIZEN^Jane^^^^^L");
    EXPECT_EQ(SegmentField(admits[0].Text, "PID", 7), "19700101");
    EXPECT_EQ(SegmentField(admits[0].Text, "PID", 11), "5 Side Road^^NEWTOWN^NSW^2042^AUS^H");
    // The order, field by field: new order, the prescriber, the pack, the route.
    EXPECT_EQ(SegmentField(order, "ORC", 1), "NW");
    EXPECT_EQ(SegmentField(order, "ORC", 12).rfind("2233445^Author^Alice^", 0), 0u)
        << SegmentField(order, "ORC", 12);
    EXPECT_EQ(SegmentField(order, "RXO", 1).rfind("P100:F1:K1^", 0), 0u)
        << SegmentField(order, "RXO", 1);
    EXPECT_EQ(SegmentField(order, "RXR", 1), "PO^Oral^HL70162");
    // The history the form sent on OK holds both medicines.
    const std::vector<std::string> history = ReceivedHolding("REF^I12");
    ASSERT_EQ(history.size(), 1u);
    for (const char* medicine : {"Alphaprin", "Testoprofen"})
      EXPECT_NE(history[0].find(medicine), std::string::npos) << medicine << "\n" << history[0];
    EXPECT_TRUE(FBoxes.empty()) << FBoxes[0];
  });
  SetPrescriptionPrinter(nullptr);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace halyard
