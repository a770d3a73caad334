// The token wait dialog offscreen: its face, closing when a token arrives, sending without a
// signature, the "Don't show this again" setting, the close button, and the snap back inside the
// monitor.
#include "PKI_ui/PKIConfirmfrm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <QKeyEvent>

#include "../ui/UiTestSupport.h"
#include "PKI/PKIConfig.h"
#include "PKI/SignatureStrategies.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

class PKIConfirmfrmTest : public ::testing::Test {
 protected:
  PKIConfirmfrmTest() { EnsureApplication(); }

  // Runs the dialog modally; `during` runs once the loop is up; a watchdog rejects after 5 s.
  static int Run(TfrmPKIConfirm& dialog, const std::function<void()>& during) {
    QTimer::singleShot(0, &dialog, during);
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });
    return dialog.exec();
  }

  int Tokens = 0;
  std::vector<bool> Written;
};

TEST_F(PKIConfirmfrmTest, ShowsItsQuestion) {
  TfrmPKIConfirm dialog(nullptr, [this] { return Tokens; }, [this](bool v) { Written.push_back(v); });
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Waiting for Token");
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(dialog.Label1()->text().toStdString(), "Please Insert PKI Token now");
  EXPECT_EQ(dialog.Label2()->text().toStdString(), "OR");
  EXPECT_EQ(dialog.lbSend()->text().toStdString(), "&Send without signature");
  EXPECT_EQ(dialog.cbRemind()->text().toStdString(), "Don't show this again");
  EXPECT_FALSE(dialog.cbRemind()->isChecked());
  EXPECT_FALSE(dialog.Image1()->pixmap().isNull());
  EXPECT_EQ(dialog.Timer1()->interval(), 250);
  EXPECT_TRUE(dialog.Timer1()->isActive());
}

TEST_F(PKIConfirmfrmTest, AnInsertedTokenClosesItWithOK) {
  TfrmPKIConfirm dialog(nullptr, [this] { return Tokens; }, [this](bool v) { Written.push_back(v); });
  EXPECT_EQ(Run(dialog, [this] { Tokens = 1; }), QDialog::Accepted);
  EXPECT_FALSE(dialog.Timer1()->isActive());
}

TEST_F(PKIConfirmfrmTest, SendingWithoutSignatureAndTheReminder) {
  TfrmPKIConfirm dialog(nullptr, [this] { return Tokens; }, [this](bool v) { Written.push_back(v); });
  EXPECT_EQ(Run(dialog,
                [&] {
                  dialog.cbRemind()->click();
                  dialog.cbRemind()->click();
                  dialog.cbRemind()->click();
                  dialog.lbSend()->click();
                }),
            QDialog::Accepted);
  EXPECT_EQ(Written, (std::vector<bool>{false, true, false}));
}

// The box ticked in one run is the setting the next run reads from the store, and cleared in
// that run, the one after signs again.
TEST_F(PKIConfirmfrmTest, DontShowThisAgainIsKeptForTheNextRun) {
  ScopedFolder folder("pki-confirm-remind");
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.BaseDirectory = folder.Path() + "/";
  services.ID = "REMIND";
  // The store of a framework other than the running one, so that no key ring is made.
  StartTestFramework();
  const TRef<TTestFramework> framework = MakeTestFramework(services);
  for (const bool tick : {true, false}) {
    SCOPED_TRACE(tick ? "ticked" : "cleared");
    const TRef<TPKIConfig> run = TPKIConfig::CreateForFramework(framework);
    EXPECT_EQ(run->GetPKI_Sign_Referrals(), tick) << "as the run before left it";
    TfrmPKIConfirm dialog(nullptr, [this] { return Tokens; },
                          [&run](bool value) { run->KeepPKI_Sign_Referrals(value); });
    EXPECT_EQ(Run(dialog,
                  [&] {
                    dialog.cbRemind()->setChecked(!tick);
                    dialog.cbRemind()->click();
                    dialog.lbSend()->click();
                  }),
              QDialog::Accepted);
    EXPECT_EQ(TPKIConfig::CreateForFramework(framework)->GetPKI_Sign_Referrals(), !tick);
  }
  StopTestFramework();
}

// Escape is the close button's answer: the token request refused, not "Send without signature".
TEST_F(PKIConfirmfrmTest, EscapeIsNoAnswer) {
  TfrmPKIConfirm dialog(nullptr, [this] { return Tokens; }, [this](bool v) { Written.push_back(v); });
  EXPECT_EQ(Run(dialog,
                [&] {
                  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                  QApplication::sendEvent(dialog.lbSend(), &escape);
                }),
            QDialog::Rejected);
  EXPECT_TRUE(Written.empty());
}

TEST_F(PKIConfirmfrmTest, TheCloseButtonIsNoAnswer) {
  TfrmPKIConfirm dialog(nullptr, [this] { return Tokens; }, [this](bool v) { Written.push_back(v); });
  EXPECT_EQ(Run(dialog, [&] { dialog.close(); }), QDialog::Rejected);
  // WaitForToken over the PKI's own token count says false too.
  struct TNoTokens : TebInterfacedObject, IPKISigningServices {
    int TokenCount() override { return 0; }
    TRef<IPKIToken> Token(int) override { return nullptr; }
    std::string DefaultKeyName() override { return {}; }
    std::string TokenKeyName(const TRef<IPKIToken>&) override { return {}; }
    bool FindSigningCertificate(const std::string&, TRef<IPKICertificate>&) override { return false; }
    void LogIn(const TRef<IPKIToken>& token, const std::string& passPhrase) override {
    LogInToToken(token, passPhrase);
  }
  void RefreshTokenKeys(const TRef<IPKIToken>&) override {}
    TPKISignatureBytes SignDetached(const TPKISignatureBytes&, const TRef<IPKICertificate>&) override { return {}; }
    bool SignatureOK(const TPKISignatureBytes&, const TPKISignatureBytes&, std::string&, std::string&) override {
      return false;
    }
    bool WaitForToken() override { return false; }
  };
  SetPKISigningServices(MakeRef<TNoTokens>());
  QTimer::singleShot(50, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  EXPECT_FALSE(TfrmPKIConfirm::WaitForToken());
  SetPKISigningServices(nullptr);
}

// A window manager cuts a caption wider than the title bar ("Waiti… oken"): the dialog is wide
// enough for its caption in bold with the bar's buttons beside it.
TEST_F(PKIConfirmfrmTest, TheCaptionFitsTheTitleBar) {
  TfrmPKIConfirm dialog(
      nullptr, [this] { return Tokens; }, [this](bool v) { Written.push_back(v); });
  dialog.show();
  QFont bold = dialog.font();
  bold.setBold(true);
  EXPECT_GE(dialog.width(),
            QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(kPKIConfirmCaption)) + 100);
  dialog.close();
}

TEST_F(PKIConfirmfrmTest, AWindowPartlyOffItsMonitorIsPushedBack) {
  const QRect monitor(1920, 0, 1280, 1024);
  struct Case {
    QRect window;
    QPoint expected;
  } cases[] = {
      {QRect(1800, 100, 300, 200), QPoint(1920, 100)},   // off the left edge
      {QRect(3100, 100, 300, 200), QPoint(2900, 100)},   // off the right edge
      {QRect(2000, -50, 300, 200), QPoint(2000, 0)},     // above the top
      {QRect(2000, 950, 300, 200), QPoint(2000, 824)},   // below the bottom
      {QRect(2000, 100, 300, 200), QPoint(2000, 100)},   // inside: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window.x());
    QRect kept = TfrmPKIConfirm::KeptInside(c.window, monitor);
    EXPECT_EQ(kept.topLeft(), c.expected);
    EXPECT_EQ(kept.size(), c.window.size());
  }
}

TEST_F(PKIConfirmfrmTest, ADialogDraggedHalfOffSnapsBackWhenTheMoveEnds) {
  TfrmPKIConfirm dialog(nullptr, [this] { return Tokens; }, [this](bool v) { Written.push_back(v); });
  dialog.show();
  const QRect monitor = dialog.screen()->geometry();
  dialog.move(monitor.left() - dialog.frameGeometry().width() / 2, monitor.top() + 10);
  for (int i = 0; i < 100 && !monitor.contains(dialog.frameGeometry()); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  EXPECT_TRUE(monitor.contains(dialog.frameGeometry()))
      << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();
}

}  // namespace
}  // namespace halyard
