// The pass-phrase dialog offscreen: its face, when OK is allowed (blank text, the 250-character
// limit in characters, not bytes), the trimmed answer and cancelling, and the Caps Lock warning
// over an injected key state.
#include "PKI_ui/PGPPasswordDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>

#include "../ui/UiTestSupport.h"
#include "ui/CapsLockState.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class PGPPasswordDlgTest : public ::testing::Test {
 protected:
  PGPPasswordDlgTest() {
    EnsureApplication();
    SetCapsLockReader([this] { return CapsLock.load(); });
  }
  ~PGPPasswordDlgTest() override { SetCapsLockReader(nullptr); }

  static QString Repeat(const QString& piece, int times) { return piece.repeated(times); }

  std::atomic<bool> CapsLock{false};
};

TEST_F(PGPPasswordDlgTest, ShowsTheKeyNameAndMasksTheEdit) {
  // A key name comes from a certificate: markup in it is shown as it stands.
  TPGPPasswordDlg dialog("<b>Dr Jo Bloggs</b> & Co");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Enter Passphrase");
  EXPECT_EQ(dialog.KeyLabel()->text().toStdString(), "<b>Dr Jo Bloggs</b> & Co");
  EXPECT_EQ(dialog.KeyLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(dialog.Edit()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dialog.Edit()->styleSheet().contains("lineedit-password-character: 42"));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(dialog.CapsLockLabel()->text().toStdString(), "Caps lock is on");
}

TEST_F(PGPPasswordDlgTest, AllowsOkOnlyForNonBlankTextOfAtMost250Characters) {
  TPGPPasswordDlg dialog("key");
  struct Case {
    const char* Name;
    QString Text;
    bool Ok;
  } cases[] = {
      {"empty", "", false},
      {"blanks only", "     ", false},
      {"tab and blanks", "\t  \t", false},
      {"one character", "x", true},
      {"250 characters", Repeat("x", 250), true},
      {"251 characters", Repeat("x", 251), false},
      {"250 with surrounding blanks", " " + Repeat("x", 248) + " ", true},
      {"251 counting surrounding blanks", " " + Repeat("x", 249) + " ", false},
      // Characters, not bytes or UTF-16 units.
      {"250 accented characters", Repeat(QString::fromUtf8("\xC3\xA9"), 250), true},
      {"250 characters beyond the BMP", Repeat(QString::fromUtf8("\xF0\x9F\x94\x91"), 250), true},
      {"251 characters beyond the BMP", Repeat(QString::fromUtf8("\xF0\x9F\x94\x91"), 251), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dialog.Edit()->setText(c.Text);
    EXPECT_EQ(dialog.OkEnabled(), c.Ok);
  }
  // The edit itself takes more than the limit, so a paste over it shows why OK is off.
  EXPECT_EQ(dialog.Edit()->text().size(), 502);
}

TEST_F(PGPPasswordDlgTest, ReturnsTheTrimmedTextOnOkAndNothingOnCancel) {
  struct Case {
    const char* Name;
    QString Typed;
    bool PressOk;  // false: Cancel
    bool Result;
    std::string PassPhrase;
  } cases[] = {
      {"plain", "secret", true, true, "secret"},
      {"surrounding blanks", "  my pass phrase \t", true, true, "my pass phrase"},
      {"250 characters", Repeat("p", 250), true, true, std::string(250, 'p')},
      {"cancelled", "secret", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AnswerNextModal([&c](QWidget& widget) {
      auto& dialog = dynamic_cast<TPGPPasswordDlg&>(widget);
      dialog.Edit()->setText(c.Typed);
      QDialogButtonBox::StandardButton button =
          c.PressOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
      dialog.Buttons()->button(button)->click();
    });
    std::string passPhrase = "left from before";
    EXPECT_EQ(TPGPPasswordDlg::GetPGPPassPhrase("key", passPhrase), c.Result);
    EXPECT_EQ(passPhrase, c.PassPhrase);
  }
}

TEST_F(PGPPasswordDlgTest, TheEditIsEmptiedWhenTheDialogClosesAndTheAnswerIsHandedOverOnce) {
  struct Case {
    const char* Name;
    QDialogButtonBox::StandardButton Button;
    std::string Accepted;
  } cases[] = {
      {"OK", QDialogButtonBox::Ok, "secret"},
      {"Cancel", QDialogButtonBox::Cancel, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPGPPasswordDlg dialog("key");
    AnswerNextModal([&c](QWidget& widget) {
      auto& shown = dynamic_cast<TPGPPasswordDlg&>(widget);
      shown.Edit()->setText(" secret ");
      shown.Buttons()->button(c.Button)->click();
    });
    dialog.exec();
    EXPECT_EQ(dialog.Edit()->text().toStdString(), "");
    EXPECT_EQ(dialog.TakeAcceptedPassPhrase(), c.Accepted);
    EXPECT_EQ(dialog.TakeAcceptedPassPhrase(), "");
  }
}

TEST_F(PGPPasswordDlgTest, EnterOnBlankTextDoesNotCloseTheDialog) {
  bool stayedOpen = false;
  AnswerNextModal([&stayedOpen](QWidget& widget) {
    auto& dialog = dynamic_cast<TPGPPasswordDlg&>(widget);
    dialog.Edit()->setText("   ");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.Edit(), &enter);
    dialog.accept();
    stayedOpen = dialog.isVisible();
    dialog.reject();
  });
  std::string passPhrase;
  EXPECT_FALSE(TPGPPasswordDlg::GetPGPPassPhrase("key", passPhrase));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(passPhrase, "");
}

TEST_F(PGPPasswordDlgTest, WarnsWhileCapsLockIsOn) {
  TPGPPasswordDlg dialog("key");
  dialog.show();
  EXPECT_TRUE(dialog.CapsLockTimer()->isActive());
  EXPECT_EQ(dialog.CapsLockTimer()->interval(), 100);
  EXPECT_TRUE(dialog.CapsLockLabel()->isHidden());
  // The next tick of the timer shows the warning, and the one after the key goes off hides it.
  for (bool on : {true, false, true}) {
    SCOPED_TRACE(on);
    CapsLock = on;
    EXPECT_TRUE(WaitUntil([&] {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      return dialog.CapsLockLabel()->isHidden() == !on;
    }));
  }
  dialog.close();
  // A dialog opened while Caps Lock is on warns at once.
  TPGPPasswordDlg opened("key");
  EXPECT_FALSE(opened.CapsLockLabel()->isHidden());
}

TEST(CapsLockStateTest, ThePlatformAnswersOffWithoutAKeyboardToAsk) {
  EnsureApplication();  // offscreen: no X server
  SetCapsLockReader(nullptr);
  EXPECT_FALSE(CapsLockIsOn());
}

}  // namespace
}  // namespace halyard
