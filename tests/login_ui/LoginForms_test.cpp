// The log-in dialogs offscreen: attempts used up by refusals, errors that keep the dialog open,
// the user name forced to upper case, the refusal off the main thread, the caps-lock warning,
// and choosing one identity from a list.
#include "login_ui/LoginForm.h"

#include <gtest/gtest.h>

#include "ui/CapsLockState.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../ui/UiTestSupport.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "login/LoginDialogs.h"
#include "ui/DPIUtil.h"
#include "login_ui/RegisterLoginUI.h"
#include "login_ui/SelectUserForm.h"

namespace halyard {
namespace {

class LoginFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterHL7();
    RegisterLoginUI();
  }
  void TearDown() override {
    UnregisterLoginUI();
    SetCapsLockReader({});
  }

  static void Type(QLineEdit& edit, const std::string& text) {
    for (char c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(&edit, &press);
    }
  }

  TUiFramework Framework;
  TMessageBoxCapture Boxes;
};

TEST_F(LoginFormsTest, RefusedAttemptsCloseTheDialogAsCancelledWhenUsedUp) {
  int calls = 0;
  bool stillOpenAfterTwo = false;
  AnswerNextModal([&](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmLogin&>(dialog);
    form.ebButton1()->click();
    form.ebButton1()->click();
    stillOpenAfterTwo = form.isVisible();
    form.ebButton1()->click();
  });
  std::string user = "JOE";
  std::string password;
  EXPECT_FALSE(ExecuteLoginDialog(
      [&](const std::string&, const std::string&) {
        ++calls;
        return false;
      },
      3, user, password));
  EXPECT_TRUE(stillOpenAfterTwo);
  EXPECT_EQ(calls, 3);
  ASSERT_EQ(Boxes.Shown().size(), 3u);
  for (const auto& [kind, text] : Boxes.Shown()) {
    EXPECT_EQ(kind, TMsgDlgType::mtWarning);
    EXPECT_EQ(text, "Invalid Login");
  }
}

TEST_F(LoginFormsTest, ARaisingValidationKeepsTheDialogOpenHoweverOften) {
  bool open = false;
  AnswerNextModal([&](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmLogin&>(dialog);
    for (int attempt = 0; attempt < 5; ++attempt) form.ebButton1()->click();
    open = form.isVisible();
    form.ebButton2()->click();
  });
  std::string user;
  std::string password;
  EXPECT_FALSE(ExecuteLoginDialog([](const std::string&, const std::string&)
                                      -> bool { throw Exception("Invalid user name or password"); },
                                  3, user, password));
  EXPECT_TRUE(open);
  ASSERT_EQ(Boxes.Shown().size(), 5u);
  EXPECT_EQ(Boxes.Shown().back(),
            std::make_pair(TMsgDlgType::mtError, std::string("Invalid user name or password")));
}

TEST_F(LoginFormsTest, MessageBoxesOpenWithTheFormOutOfTheOnTopStyle) {
  auto onTop = [](QWidget& form) {
    return form.windowHandle() &&
           form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
  };
  bool onTopBefore = false;
  bool onTopAfter = false;
  std::vector<std::string> boxesOnTop;  // "<text>|<form on top>"
  AnswerNextModal([&](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmLogin&>(dialog);
    onTopBefore = onTop(form);
    SetMessageBoxHook([&](TMsgDlgType, const std::string& text) {
      boxesOnTop.push_back(text + "|" + (onTop(form) ? "on top" : "not on top"));
    });
    form.ebButton1()->click();
    form.ebButton1()->click();
    onTopAfter = onTop(form);
    form.ebButton2()->click();
  });
  int calls = 0;
  std::string user;
  std::string password;
  EXPECT_FALSE(ExecuteLoginDialog(
      [&](const std::string&, const std::string&) -> bool {
        if (++calls == 1) return false;
        throw Exception("Invalid user name or password");
      },
      3, user, password));
  EXPECT_TRUE(onTopBefore);
  EXPECT_EQ(boxesOnTop, (std::vector<std::string>{"Invalid Login|not on top",
                                                  "Invalid user name or password|not on top"}));
  EXPECT_TRUE(onTopAfter);
}

TEST_F(LoginFormsTest, AcceptedAttemptReturnsTheNameInUpperCaseAndThePassword) {
  std::vector<std::string> judged;
  AnswerNextModal([&](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmLogin&>(dialog);
    EXPECT_EQ(form.Edit1()->text().toStdString(), "ann") << "the name handed in is shown";
    form.Edit1()->clear();
    Type(*form.Edit1(), "joe");
    Type(*form.Edit2(), "s3cret");
    EXPECT_EQ(form.Edit2()->echoMode(), QLineEdit::Password);
    form.ebButton1()->click();
  });
  std::string user = "ann";
  std::string password;
  EXPECT_TRUE(ExecuteLoginDialog(
      [&](const std::string& u, const std::string& p) {
        judged.push_back(u + "/" + p);
        return true;
      },
      3, user, password));
  EXPECT_EQ(judged, (std::vector<std::string>{"JOE/s3cret"}));
  EXPECT_EQ(user, "JOE");
  EXPECT_EQ(password, "s3cret");
  EXPECT_TRUE(Boxes.Shown().empty());
}

TEST_F(LoginFormsTest, OffTheMainThreadTheDialogRefuses) {
  std::string message;
  std::thread worker([&] {
    std::string user;
    std::string password;
    try {
      ExecuteLoginDialog([](const std::string&, const std::string&) { return true; }, 3, user,
                         password);
    } catch (const Exception& e) {
      message = e.Message();
    }
  });
  worker.join();
  EXPECT_EQ(message, "Not logged in!");
}

TEST_F(LoginFormsTest, TheCapsLockWarningFollowsTheKeyState) {
  TfrmLogin form;
  bool capsOn = false;
  SetCapsLockReader([&] { return capsOn; });
  for (bool state : {true, false, true}) {
    SCOPED_TRACE(state);
    capsOn = state;
    form.Timer1Timer();
    EXPECT_EQ(form.lblCapsWarning()->isVisibleTo(&form), state);
  }
}

// CTest runs this once more with QT_SCALE_FACTOR=1.5 (tests/login_ui/CMakeLists.txt): the items
// grow with the screen's scale, not with a fixed factor.
TEST_F(LoginFormsTest, ListItemsAreAsTallAsTheUserPictureScaledForTheScreen) {
  bool given = false;
  double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
  if (!given || scale <= 0) scale = 1.0;
  const int expected = static_cast<int>(std::lround(16 * scale));
  TfrmPGPSingleLogin form;
  form.SetLines({"Smith, John (1)", "Doe, Jane (2)"}, 0);
  EXPECT_EQ(form.ItemHeight(), expected) << "scale " << scale;
  for (int row = 0; row < form.lbUsers()->count(); ++row)
    EXPECT_EQ(form.lbUsers()->item(row)->sizeHint().height(), expected);
}

// A list of identities "<ID>^<family>^<given>" in XCN repeats.
TRef<IHL7XCNList> People(const std::string& repeats) {
  return MakeRef<TDefaultXCNList>(repeats);
}

TEST_F(LoginFormsTest, ChoosingFromAListOpensOnTheDefaultAndInsistsOnAChoice) {
  TRef<IHL7XCNList> list = People("1^Smith^John~2^Doe^Jane~3^Roe^Rick");
  TRef<IHL7XCN> wanted = list->GetItem(1);
  std::vector<std::string> lines;
  int selectedAtFirst = -2;
  bool stayedOpen = false;
  AnswerNextModal([&](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmPGPSingleLogin&>(dialog);
    for (int row = 0; row < form.lbUsers()->count(); ++row)
      lines.push_back(form.lbUsers()->item(row)->text().toStdString());
    selectedAtFirst = form.SelectedLine();
    EXPECT_EQ(form.lbUsers()->item(0)->sizeHint().height(), TDPIUtil::Scaled(16, &form));
    // Neither a selected nor a framed row: OK warns and the dialog stays.
    form.lbUsers()->clearSelection();
    form.lbUsers()->setCurrentIndex(QModelIndex());
    form.RzDialogButtons1()->button(QDialogButtonBox::Ok)->click();
    stayedOpen = form.isVisible();
    // The row the keyboard framed, not selected: Return takes it.
    form.lbUsers()->setFocus();
    form.lbUsers()->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(form.SelectedLine(), -1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(form.lbUsers(), &press);
  });
  int index = -2;
  EXPECT_TRUE(SelectUserFromZDL(list, index, wanted, true));
  EXPECT_EQ(lines, (std::vector<std::string>{"Smith, John (1)", "Doe, Jane (2)", "Roe, Rick (3)"}));
  EXPECT_EQ(selectedAtFirst, 1);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Boxes.Shown(), (std::vector<std::pair<TMsgDlgType, std::string>>{
                               {TMsgDlgType::mtWarning, "You Must Select one user!"}}));
  EXPECT_EQ(index, 2);
}

// The list opens over the window that asks for it, not in the middle of the screen or at its
// corner.
TEST_F(LoginFormsTest, ChoosingFromAListOpensOverTheWindowThatAsks) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  owner.setGeometry(QRect(screen.left() + 40, screen.top() + 40, screen.width() - 80, 300));
  owner.show();
  owner.activateWindow();
  for (int round = 0; round < 100 && !owner.isActiveWindow(); ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(owner.isActiveWindow());
  QRect placed;
  bool whole = false;
  AnswerNextModal([&](QWidget& dialog) {
    placed = dialog.frameGeometry();
    // Each line whole: no scrolling sideways.
    whole = dynamic_cast<TfrmPGPSingleLogin&>(dialog).lbUsers()->horizontalScrollBar()->maximum() == 0;
    static_cast<QDialog&>(dialog).reject();
  });
  int index = -2;
  EXPECT_FALSE(SelectUserFromZDL(
      People("1^Smith^John~2^Doe^Jane~0487654A^Author-Worthington-Smythe-Fitzgerald^Alice Bernadette Josephine"), index,
      nullptr, true));
  EXPECT_TRUE(whole);
  ASSERT_FALSE(placed.isEmpty());
  EXPECT_TRUE(placed.intersects(owner.frameGeometry()));
  EXPECT_LE((placed.center() - owner.frameGeometry().center()).manhattanLength(), 8)
      << placed.x() << "," << placed.y() << " over " << owner.x() << "," << owner.y();
}

TEST_F(LoginFormsTest, ChoosingFromAListWithoutADefaultOrCancelled) {
  const struct Case {
    const char* name;
    std::string repeats;
    bool dialog;
    bool cancel;
    bool result;
    int index;
  } cases[] = {
      {"one entry: taken without a dialog", "7^Ng^Al", false, false, true, 0},
      {"no entry", "", false, false, false, -1},
      {"cancelled", "1^A^B~2^C^D", true, true, false, -1},
      {"double click on the second", "1^A^B~2^C^D", true, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int selectedAtFirst = -2;
    bool answered = false;
    if (c.dialog) {
      AnswerNextModal([&](QWidget& dialog) {
        answered = true;
        auto& form = dynamic_cast<TfrmPGPSingleLogin&>(dialog);
        selectedAtFirst = form.SelectedLine();
        if (c.cancel) {
          form.reject();
        } else {
          form.lbUsers()->setCurrentRow(1);
          emit form.lbUsers()->itemDoubleClicked(form.lbUsers()->item(1));
        }
      });
    }
    int index = -2;
    EXPECT_EQ(SelectUserFromZDL(People(c.repeats), index, nullptr, false), c.result);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(answered, c.dialog);
    if (c.dialog) {
      EXPECT_EQ(selectedAtFirst, -1) << "no default: nothing selected";
    }
  }
}

}  // namespace
}  // namespace halyard
