// The road a person walks, on a real X display (Xvfb, CTest label gui): a first start with no
// messaging server says so in a notification; its click opens the configuration page, where a
// static server is named for the loopback messaging-server double; a letter copied to the
// clipboard is taken into the main window, the addressee chosen through the "Referral to"
// control, and the letter sent (no token: the token prompt's "Send without signature"). The
// double accepts the first send, refuses the second with its text and leaves the third
// unanswered; each outcome is seen in the window and its box. A second walk clicks "Send
// Referral" with the cursor still in "Referral to" (one send), sends before log-in to a closed
// port (its cause named) and checks for an upgrade (no release, a failure); the tray walk sees
// that the logo does not offer a letter it sent. Every step saves walk-*.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeTolvane.h"
#include "Halyard/FHalyardMain.h"
#include "Halyard/HalyardEnvironment.h"
#include "Halyard/HalyardTrayApplication.h"
#include "PKI/PKIConfig.h"
#include "PKI/PKIGlobal.h"
#include "PKI/RegisterPKI.h"
#include "PKI/SignatureStrategies.h"
#include "PKI_ui/PKIConfigFrames.h"
#include "PKI_ui/PKIConfirmfrm.h"
#include "PKI_ui/PKIDialogs.h"
#include "XML/RegisterXML.h"
#include "config/StaticServers.h"
#include "config_ui/ClientConfigFrames.h"
#include "config_ui/RegisterConfigUI.h"
#include "config_ui/ebconf.h"
#include "config_ui/fraMessagingServers.h"
#include "config_ui/frmSingleConfigEdit.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "dialogs_ui/providers/FXCN.h"
#include "dialogs_ui/providers/FXCNAdvanced.h"
#include "dialogs_ui/providers/FraXCNEdit.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "editing/RegisterEditing.h"
#include "hl7client/caches/DLookupTables.h"
#include "html/RegisterHTML.h"
#include "html_ui/MessagePreview.h"
#include "html_ui/RegisterHTMLUI.h"
#include "logging/ebStatusManager.h"
#include "login_ui/RegisterLoginUI.h"
#include "login_ui/SelectUserForm.h"
#include "parsers/DateEditParser.h"
#include "platform/KeyStore.h"
#include "shell_ui/NoTokenSigningServices.h"
#include "shell_ui/RecordingNotifications.h"
#include "shell_ui/ReferralSend.h"
#include "shell_ui/TrayFormPresenter.h"
#include "shell_ui/UNotifications.h"
#include "shell_ui/frmLogo.h"
#include "support/ScopedFolder.h"
#include "support/net/PracticeServer.h"
#include "ui/ClientErrDlg.h"
#include "ui/ScreenGrab.h"
#include "ui/UiTestSupport.h"
#include "ui/ebMainThreadDispatcher.h"
#include "upgrade_ui/UpgradeManager.h"

namespace halyard {
namespace {

using testnet::TAcknowledgement;
using testnet::TPracticeServer;

// The walk's letters mention Jane; only they are answered as the walk sets, every other message
// the client sends besides (its user messages) is accepted.
constexpr const char* kLetterMark = "Please see Jane";

// The letters that came, leaving out the server calls the client makes besides.
std::vector<std::string> Letters(const TPracticeServer& server) {
  std::vector<std::string> letters;
  for (const testnet::TReceivedMessage& message : server.Messages())
    if (message.Text.find(kLetterMark) != std::string::npos) letters.push_back(message.Text);
  return letters;
}

bool SaveScreen(const QRect& area, const char* name) {
  return SaveScreenArea(area, std::string(HALYARD_SCREENSHOT_DIR "/") + name);
}

// How a wait in an event loop of its own ended: the loop also ends when the application is told
// to quit (QCoreApplication::exit ends every running loop, and a loop started afterwards returns
// at once), which a wait that only pumps events would never see.
enum class TLoopEnd { Done, TimedOut, ApplicationQuit };

std::ostream& operator<<(std::ostream& out, TLoopEnd end) {
  return out << (end == TLoopEnd::Done       ? "done"
                 : end == TLoopEnd::TimedOut ? "timed out"
                                             : "the application was told to quit");
}

TLoopEnd LoopUntil(const std::function<bool()>& done, int ms) {
  if (done()) return TLoopEnd::Done;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done())
      loop.exit(1);
    else if (clock.elapsed() >= ms)
      loop.exit(2);
  });
  poll.start();
  switch (loop.exec()) {
    case 1:
      return TLoopEnd::Done;
    case 2:
      return TLoopEnd::TimedOut;
    default:
      return TLoopEnd::ApplicationQuit;
  }
}

class WalkGui : public TTolvaneTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
    EnsureApplication();
    TTolvaneTest::SetUp();
    SetKeyStoreFiles(FKeys.File("user-registry"), FKeys.File("machine-registry"));
    RunningTestFramework().FStatusManager = MakeRef<TStatusManager>();
    RegisterLoginUI();
    RegisterXML();
    // "Date of Birth" reads typed dates with the date grammar.
    RegisterDateEditParser();
    RegisterHTML();
    RegisterHTMLUI();
    RegisterEditing();
    RegisterPKI();
    RegisterPKIConfigFrames();
    RegisterConfigUI();
    RegisterClientFrameClasses();
    FEditor = MakeRef<TConfigItemList>();
    RunningTestFramework().FConfig = FEditor;
    RegisterClientConfigurationFrames(Framework());
    RegisterPKIDialogs();
    // No token on this machine: the strategies show the token prompt.
    SetPKISigningServices(MakeRef<TNoTokenSigningServices>(WaitForTokenOnMainThread));
    InstallQtMainThreadDispatcher();
    // The provider dialog's coded fields read the look-up tables, a start-up service.
    HL7TableLookupStart();
    // The program's start-up key ring is the PKI's own business; this walk has no token.
    SetHalyardKeyRingStarter([] {});
    ForgetHalyardEnvironmentSetup();
    FStarted = true;
  }
  void TearDown() override {
    if (!FStarted) return;
    SetHalyardKeyRingStarter(nullptr);
    HL7TableLookupStop();
    SetPKISigningServices(nullptr);
    SetTokenWaitPrompt(nullptr);
    SetPassPhrasePrompt(nullptr);
    RunningTestFramework().FConfig = nullptr;
    FEditor = nullptr;
    UnregisterClientFrameClasses();
    UnregisterConfigUI();
    UnregisterLoginUI();
    RunningTestFramework().FStatusManager = nullptr;
    ReleasePKIGlobals();
    SetKeyStoreFiles("", "");
    TTolvaneTest::TearDown();
  }

  // Answers every modal window as a person on this walk would, in the order they come: the
  // provider log-in, the token prompt, the preview, the new doctor, and the outcome boxes, whose
  // texts and screenshots it keeps.
  void AnswerModals() {
    FModalTimer.setInterval(50);
    QObject::connect(&FModalTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == FHandled) return;
      FHandled = modal;
      // Answered from a fresh event: a window the answer opens gets this timer's next tick.
      QPointer<QWidget> guarded(modal);
      QTimer::singleShot(0, [this, guarded] {
        if (guarded) Answer(guarded.data());
      });
    });
    FModalTimer.start();
  }

  void Answer(QWidget* modal) {
    {
      if (auto* users = qobject_cast<TfrmPGPSingleLogin*>(modal)) {
        users->lbUsers()->setCurrentRow(0);
        users->RzDialogButtons1ClickOk();
      } else if (auto* token = qobject_cast<TfrmPKIConfirm*>(modal)) {
        ++FTokenPrompts;
        if (FTokenPrompts == 1) {
          EXPECT_TRUE(WaitForScreenPainting(token)) << "the token prompt painted on the screen";
          SaveScreen(token->frameGeometry(), "walk-4-token-prompt.png");
        }
        token->lbSend()->click();
      } else if (auto* preview = qobject_cast<TMessagePreviewDialog*>(modal)) {
        preview->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      } else if (auto* doctor = qobject_cast<TfrmXCN*>(modal)) {
        TFrXCNEdit& frame = *doctor->FrXCNEdit1;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(doctor));
        doctor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(doctor)) << "the new doctor's window is active";
        frame.edProvNo->setFocus();
        QTest::keyClicks(frame.edProvNo, "2540617f");
        QTest::keyClick(frame.edProvNo, Qt::Key_Tab);
        QTest::keyClicks(frame.edFirstname, "mary");
        QTest::keyClicks(frame.edSurname, "brown");
        frame.cbxPrefix->setEditText("Dr");
        QTest::keyClicks(frame.edDegree, "FRACP");
        if (!FDoctorSaved) {
          EXPECT_TRUE(WaitForScreenPainting(doctor)) << "the new doctor painted on the screen";
          FDoctorSaved = SaveScreen(doctor->frameGeometry(), "walk-5-addressee.png");
        }
        QTest::mouseClick(doctor->ebButtons1->btnOKButton(), Qt::LeftButton);
      } else if (auto* advanced = qobject_cast<TfrmXCNAdvanced*>(modal)) {
        ADD_FAILURE() << "the provider number was not recognised";
        advanced->reject();
      } else if (auto* errors = qobject_cast<TFrmErrorDlg*>(modal)) {
        // The send's checks refused: no step of these walks expects one.
        ++FValidationBoxes;
        EXPECT_TRUE(WaitForScreenPainting(errors)) << "the validation box painted on the screen";
        SaveScreen(errors->frameGeometry(), "walk-validation-box.png");
        errors->reject();
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        FBoxes.push_back(box->text().toStdString());
        if (!FNextBoxShot.empty()) {
          FWindow->repaint();
          EXPECT_TRUE(WaitForScreenPainting(box)) << "the box painted on the screen";
          SaveScreen(FWindow->frameGeometry().united(box->frameGeometry()), FNextBoxShot.c_str());
          FNextBoxShot.clear();
        }
        // Cancel declines the error report the box offers.
        if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
          cancel->click();
        else
          box->button(QMessageBox::Ok)->click();
      }
    }
  }

  // The letter of send `number` from the clipboard into the window and the patient typed in.
  void TakeLetter(int number) {
    auto* data = new QMimeData;
    data->setText(QStringLiteral("Dear Dr Brown,\n\nPlease see Jane about her knee (letter %1)."
                                 "\n\nKind regards,\nDr Alice Author")
                      .arg(number));
    QGuiApplication::clipboard()->setMimeData(data);
    // As the tray form's capture does.
    FWindow->StartMessageFromClipboard();
    ASSERT_TRUE(PumpUntil(
        [&] { return FWindow->WPRichText1->toPlainText().contains(QStringLiteral("letter")); },
        5000));
    FWindow->edSurname->setText(QStringLiteral("Citizen"));
    FWindow->edGivenname->setText(QStringLiteral("Jane"));
    FWindow->edDOB->setFocus();
    QTest::keyClicks(FWindow->edDOB, "01/01/1970");
  }

  // The letter, the addressee added through the control's own menu ("Add Doctor"), and the send
  // with "Send Referral".
  void TakeLetterAndAddress(int number, const char* shot) {
    TakeLetter(number);
    if (HasFatalFailure()) return;
    if (shot) {
      EXPECT_TRUE(WaitForScreenPainting(FWindow)) << "the letter painted on the screen";
      EXPECT_TRUE(SaveScreen(FWindow->frameGeometry(), shot));
    }
    FWindow->edReferTo->InsertXCNAction()->trigger();
    ClickSendReferral();
  }

  // The letter, and the addressee typed into "Referral to" (as "number^Family^Given"), the
  // cursor left there.
  void TakeLetterWithTheCursorInReferralTo(int number) {
    TakeLetter(number);
    if (HasFatalFailure()) return;
    FWindow->edReferTo->setFocus();
    QTest::keyClicks(FWindow->edReferTo, "2540617F^Brown^Mary");
    ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->edReferTo->hasFocus(); }, 10000))
        << "the cursor stays in \"Referral to\"";
  }

  // The main window's host on a desktop without a notification area, its notifications kept.
  static TMainWindowHost HostWithoutTray(const TRef<TRecordingNotifications>& notifications) {
    TMainWindowHost host;
    host.TrayAvailable = false;
    host.Notifications = [notifications] { return TRef<INotificationManager>(notifications); };
    return host;
  }

  // A click on the tool bar's "Send Referral", as the mouse gives it.
  void ClickSendReferral() {
    QWidget* button = nullptr;
    for (QToolBar* bar : FWindow->findChildren<QToolBar*>())
      if (QWidget* widget = bar->widgetForAction(FWindow->ActionByName("ActSend"))) button = widget;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // A person's letters through the tray application as the program runs it: the first copied to
  // the clipboard, taken from the logo, addressed, sent and accepted, the window closing after its
  // success page as it does between letters; the second taken the same way and refused, sent
  // again and left unanswered, and sent a third time and accepted.
  void WalkSendsThroughTheTray(THalyardTrayApplication& application, TPracticeServer& server) {
    ASSERT_EQ(LoopUntil([&] { return application.MainWindow() != nullptr; }, 15000),
              TLoopEnd::Done)
        << "the tray form's first tick makes the main window";
    FWindow = application.MainWindow();
    AnswerModals();
    const auto takeFromLogo = [&](int number) {
      auto* data = new QMimeData;
      data->setText(QStringLiteral("Re: Jane Citizen\n\nDear Dr Brown,\n\nPlease see Jane about "
                                   "her knee (letter %1).\n\nKind regards,\nDr Alice Author")
                        .arg(number));
      QGuiApplication::clipboard()->setMimeData(data);
      TfrmMain& logo = application.TrayForm();
      ASSERT_EQ(LoopUntil([&] { return logo.isVisible(); }, 10000), TLoopEnd::Done)
          << "the logo offers the letter";
      if (number == 2) {
        LoopUntil([] { return false; }, 150);
        EXPECT_TRUE(SaveScreen(logo.frameGeometry(), "walk-10-logo-offers-the-next-letter.png"));
      }
      // As its double-click does.
      logo.Presenter().Send();
      const QString mark = QStringLiteral("letter %1").arg(number);
      ASSERT_EQ(LoopUntil(
                    [&] {
                      return FWindow->isVisible() &&
                             FWindow->WPRichText1->toPlainText().contains(mark);
                    },
                    10000),
                TLoopEnd::Done);
      FWindow->edSurname->setText(QStringLiteral("Citizen"));
      FWindow->edGivenname->setText(QStringLiteral("Jane"));
      FWindow->edDOB->setFocus();
    QTest::keyClicks(FWindow->edDOB, "01/01/1970");
      // The addressee chosen, then "Send Referral": a choice sends nothing by itself.
      FWindow->edReferTo->InsertXCNAction()->trigger();
      ClickSendReferral();
    };
    const auto accepted = [&] {
      ASSERT_EQ(LoopUntil(
                    [&] {
                      return FWindow->WPRichText1->toPlainText().contains(
                          QStringLiteral("Message has been sent"));
                    },
                    30000),
                TLoopEnd::Done)
          << FWindow->WPRichText1->toPlainText().toStdString();
      ASSERT_EQ(LoopUntil([&] { return !FWindow->isVisible(); }, 10000), TLoopEnd::Done)
          << "the success page closes the window";
    };
    const auto answeredByBox = [&](std::size_t boxes, const char* text) {
      ASSERT_EQ(LoopUntil([&] { return FBoxes.size() == boxes; }, 40000), TLoopEnd::Done);
      EXPECT_NE(FBoxes.back().find(text), std::string::npos) << FBoxes.back();
      ASSERT_EQ(LoopUntil([&] { return !FWindow->Send().SendingReferral(); }, 5000),
                TLoopEnd::Done);
      EXPECT_TRUE(FWindow->isVisible());
      EXPECT_TRUE(FWindow->WPRichText1->toPlainText().contains(QStringLiteral("letter 2")))
          << "the letter is back";
    };

    takeFromLogo(1);
    if (HasFatalFailure()) return;
    accepted();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(FBoxes.empty());
    {
      // The letter just sent is still on the clipboard: the logo does not offer it again.
      TfrmMain& logo = application.TrayForm();
      EXPECT_EQ(LoopUntil([&] { return logo.isVisible(); }, 3000), TLoopEnd::TimedOut)
          << "the logo offers the letter just sent";
      EXPECT_TRUE(SaveScreen(logo.frameGeometry(), "walk-17-sent-letter-not-offered.png"));
    }

    server.Acknowledge(TAcknowledgement::Error, "Referrer not registered", kLetterMark);
    takeFromLogo(2);
    if (HasFatalFailure()) return;
    answeredByBox(1, "Referrer not registered");
    if (HasFatalFailure()) return;

    server.Acknowledge(TAcknowledgement::Silent, {}, kLetterMark);
    FWindow->ActionByName("ActSend")->trigger();
    answeredByBox(2, "may have been received");
    if (HasFatalFailure()) return;

    server.Acknowledge(TAcknowledgement::Accept);
    FWindow->ActionByName("ActSend")->trigger();
    accepted();
    if (HasFatalFailure()) return;
    EXPECT_GE(Letters(server).size(), 4u);
    EXPECT_EQ(FBoxes.size(), 2u);
  }

  bool FStarted = false;
  ScopedFolder FKeys{"walk"};
  TRef<TConfigItemList> FEditor;
  TfrmHalyard* FWindow = nullptr;
  QTimer FModalTimer;
  QWidget* FHandled = nullptr;
  int FTokenPrompts = 0;
  bool FDoctorSaved = false;
  std::vector<std::string> FBoxes;
  std::string FNextBoxShot;
  int FValidationBoxes = 0;
};

TEST_F(WalkGui, FirstStartServerSetUpAndThreeSendsWithTheirOutcomes) {
  TPracticeServer server;
  auto notifications = MakeRef<TRecordingNotifications>();
  TfrmHalyard window(HostWithoutTray(notifications));
  FWindow = &window;
  window.ShowWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // 1. First start: no server to find, one notification.
  window.NotifyWhenNoServerConfigured();
  ASSERT_EQ(notifications->Shown.size(), 1u);
  EXPECT_NE(notifications->Shown[0].find("No messaging server is configured"), std::string::npos);
  EXPECT_TRUE(WaitForScreenPainting(&window)) << "the window painted on the screen";
  EXPECT_TRUE(SaveScreen(window.frameGeometry(), "walk-1-first-start.png"));

  // 2. The notification opens the page; the double becomes the user's static server.
  bool pageSeen = false;
  AnswerNextModal([&](QWidget& dialog) {
    auto* editor = qobject_cast<TSingleConfigEditForm*>(&dialog);
    ASSERT_NE(editor, nullptr) << "the configuration page opens";
    auto* page = editor->findChild<TfraMessagingServers*>();
    ASSERT_NE(page, nullptr);
    pageSeen = true;
    QTest::mouseClick(page->btnAdd, Qt::LeftButton);
    page->grdServers->item(0, 1)->setText(QStringLiteral("127.0.0.1"));
    page->grdServers->item(0, 2)->setText(QString::number(server.Port()));
    EXPECT_TRUE(WaitForScreenPainting(editor)) << "the configuration page painted on the screen";
    EXPECT_TRUE(SaveScreen(editor->frameGeometry(), "walk-2-messaging-server.png"));
    QTest::mouseClick(editor->btnOK, Qt::LeftButton);
  });
  notifications->Click();
  ASSERT_TRUE(pageSeen);
  ASSERT_EQ(ReadStaticServers(krCurrentUser).size(), 1u);
  EXPECT_EQ(ReadStaticServers(krCurrentUser)[0].Port, server.Port());

  // 3. to 6. A letter, its addressee, the send: accepted.
  AnswerModals();
  TakeLetterAndAddress(1, "walk-3-letter.png");
  ASSERT_TRUE(PumpUntil(
      [&] {
        return window.WPRichText1->toPlainText().contains(QStringLiteral("Message has been sent"));
      },
      30000))
      << window.WPRichText1->toPlainText().toStdString() << " boxes: " << FBoxes.size();
  EXPECT_TRUE(SaveScreen(window.frameGeometry(), "walk-6-sent.png"));
  EXPECT_EQ(FTokenPrompts, 1) << "no token: the prompt offered sending without a signature";
  ASSERT_EQ(Letters(server).size(), 1u);
  EXPECT_NE(Letters(server)[0].find("letter 1"), std::string::npos);
  EXPECT_TRUE(FBoxes.empty());

  // 7. The second send in the run: refused with the server's text; the letter comes back.
  ASSERT_TRUE(PumpUntil([&] { return !window.Send().SendingReferral(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000))
      << "the sent page closes the window";
  server.Acknowledge(TAcknowledgement::Error, "Referrer not registered", kLetterMark);
  FNextBoxShot = "walk-7-refused.png";
  window.ShowWindow(false);
  TakeLetterAndAddress(2, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 1; }, 30000));
  EXPECT_NE(FBoxes[0].find("Referrer not registered"), std::string::npos) << FBoxes[0];
  ASSERT_TRUE(PumpUntil([&] { return !window.Send().SendingReferral(); }, 5000));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.WPRichText1->toPlainText().contains(QStringLiteral("letter 2")))
      << "the letter is back";
  EXPECT_TRUE(PumpUntil(
      [&] { return window.OtherStatusPane->text().contains(QStringLiteral("Message not sent")); },
      5000))
      << "the status names the outcome: " << window.OtherStatusPane->text().toStdString();

  // 8. The third: no answer; the box says the message may have been received.
  server.Acknowledge(TAcknowledgement::Silent, {}, kLetterMark);
  FNextBoxShot = "walk-8-no-answer.png";
  window.ClearControls();
  TakeLetterAndAddress(3, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 2; }, 40000));
  EXPECT_NE(FBoxes[1].find("may have been received"), std::string::npos) << FBoxes[1];
  ASSERT_TRUE(PumpUntil([&] { return !window.Send().SendingReferral(); }, 5000));
  EXPECT_GE(Letters(server).size(), 3u);
  EXPECT_TRUE(PumpUntil(
      [&] {
        return window.OtherStatusPane->text().contains(QStringLiteral("may have been received"));
      },
      5000))
      << window.OtherStatusPane->text().toStdString();
  EXPECT_TRUE(WaitForScreenPainting(&window)) << "the letter painted on the screen";
  EXPECT_TRUE(SaveScreen(window.frameGeometry(), "walk-9-letter-back.png"));
  FModalTimer.stop();
  server.Stop();
}

// The send road's last faults, walked on the program's window: a send before log-in while the
// configured server's port is closed names host and port in its box and the status line; with
// the server named again, one click on "Send Referral" while the cursor is still in "Referral
// to" is exactly one send, with no validation box; "Check for Upgrade" answers with no release
// and with a failure, and the caption keeps the logged-in provider.
TEST_F(WalkGui, OneClickOneSendNamedFailuresBeforeLogInAndTheUpgradeCheck) {
  TPracticeServer server;
  int closedPort = 0;
  {
    TPracticeServer closed;
    closedPort = closed.Port();
    closed.Stop();
  }
  WriteStaticServers(krCurrentUser, {{"Bay View", "127.0.0.1", closedPort}});
  auto notifications = MakeRef<TRecordingNotifications>();
  TfrmHalyard window(HostWithoutTray(notifications));
  FWindow = &window;
  window.ShowWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  AnswerModals();

  // 11. Before log-in, nothing listening at the configured port: the cause is named.
  const std::string cause = "server 127.0.0.1:" + std::to_string(closedPort) + " not reachable";
  FNextBoxShot = "walk-11-closed-port.png";
  TakeLetterWithTheCursorInReferralTo(4);
  if (HasFatalFailure()) return;
  ClickSendReferral();
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 1; }, 20000));
  EXPECT_NE(FBoxes[0].find(kNoServerConnected), std::string::npos) << FBoxes[0];
  EXPECT_NE(FBoxes[0].find(cause), std::string::npos) << FBoxes[0];
  EXPECT_TRUE(PumpUntil(
      [&] {
        return window.OtherStatusPane->text() ==
               QString::fromStdString("Message not sent: " + cause);
      },
      5000))
      << window.OtherStatusPane->text().toStdString();
  EXPECT_TRUE(WaitForScreenPainting(&window)) << "the status painted on the screen";
  EXPECT_TRUE(SaveScreen(window.frameGeometry(), "walk-12-closed-port-status.png"));
  EXPECT_TRUE(Letters(server).empty());

  // 13. The server named at the double; the cursor still in "Referral to", one click: one send.
  WriteStaticServers(krCurrentUser, {{"Bay View", "127.0.0.1", server.Port()}});
  window.ClearControls();
  TakeLetterWithTheCursorInReferralTo(5);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(SaveScreen(window.frameGeometry(), "walk-13-cursor-in-referral-to.png"));
  ClickSendReferral();
  ASSERT_TRUE(PumpUntil(
      [&] {
        return window.WPRichText1->toPlainText().contains(QStringLiteral("Message has been sent"));
      },
      30000))
      << window.WPRichText1->toPlainText().toStdString() << " boxes: " << FBoxes.size();
  EXPECT_TRUE(SaveScreen(window.frameGeometry(), "walk-14-one-click-sent.png"));
  // The sent page closes the window: the send is over, and a second would have come by then.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !window.isVisible() && !window.Send().SendingReferral(); }, 10000))
      << "the sent page closes the window";
  ASSERT_EQ(Letters(server).size(), 1u);
  EXPECT_NE(Letters(server)[0].find("letter 5"), std::string::npos);
  EXPECT_NE(Letters(server)[0].find("2540617F^Brown^Mary"), std::string::npos)
      << "the typed provider is the addressee";
  EXPECT_EQ(FValidationBoxes, 0);
  EXPECT_EQ(FBoxes.size(), 1u) << FBoxes.back();

  // 15. "Check for Upgrade", the window shown again: no release, then a failure; each says so.
  window.ShowWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString caption = window.windowTitle();
  EXPECT_TRUE(caption.contains(QStringLiteral(" as "))) << caption.toStdString();
  QAction* check = window.ActionByName("actCheckUpgrade");
  ASSERT_TRUE(check && check->isEnabled());
  FNextBoxShot = "walk-15-upgrade-none.png";
  check->trigger();
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 2; }, 20000));
  EXPECT_EQ(FBoxes[1], kNoUpdatesAvailable);
  ASSERT_TRUE(
      PumpUntil([&] { return !window.UpgradeManager().UpdateDownloadingInProgress(); }, 5000));
  server.SetUpgradeAnswer(testnet::TUpgradeAnswer::Failure, "Upgrade store offline");
  FNextBoxShot = "walk-16-upgrade-failed.png";
  check->trigger();
  ASSERT_TRUE(PumpUntil([&] { return FBoxes.size() == 3; }, 20000));
  EXPECT_EQ(FBoxes[2].rfind("Could not check for upgrades: ", 0), 0u) << FBoxes[2];
  EXPECT_NE(FBoxes[2].find("Upgrade store offline"), std::string::npos) << FBoxes[2];
  EXPECT_EQ(window.windowTitle(), caption) << "the caption keeps the logged-in provider";
  EXPECT_EQ(FValidationBoxes, 0);
  FModalTimer.stop();
  server.Stop();
}

// The program's own event loop through four sends in one run (accepted, refused, unanswered,
// accepted), the window hidden between letters as with a tray host and the letters taken from the
// tray form's logo: the loop runs until the program's shutdown, as a second copy's
// "-killrunning" asks for it, and ends with status 0.
TEST_F(WalkGui, SendsInOneRunKeepTheEventLoopUntilTheProgramsShutdown) {
  TPracticeServer server;
  WriteStaticServers(krCurrentUser, {{"Bay View", "127.0.0.1", server.Port()}});
  // As the tray program runs.
  const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
  std::atomic<bool> shutdownAsked{false};
  int exitCode = -1;
  const THalyardStopReply reply;
  {
    THalyardTrayApplication application(true);
    QTimer::singleShot(0, [&] {
      WalkSendsThroughTheTray(application, server);
      FModalTimer.stop();
      // From another thread, as the single-instance listener serves the command.
      shutdownAsked = true;
      std::thread([&] { application.Shutdown(reply); }).join();
    });
    exitCode = QApplication::exec();
    EXPECT_TRUE(shutdownAsked) << "the event loop ended before the program's shutdown";
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(reply.Wait(0), std::optional<bool>(true)) << "no record open: the copy ends unasked";
  ResetTrayFormClose();
  QApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
  server.Stop();
}

}  // namespace
}  // namespace halyard
