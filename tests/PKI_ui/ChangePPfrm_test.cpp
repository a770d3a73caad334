// The change-pass-phrase dialog offscreen: its face, when OK is allowed, the mismatch error that
// keeps the dialog open with what was typed, the trimmed answers and cancelling.
#include "PKI_ui/ChangePPfrm.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../ui/UiTestSupport.h"

namespace halyard {
namespace {

// Drives the dialog through its edits and buttons, both directly and through the static call that
// shows it modally and returns the two pass phrases. For the modal tests an answer is registered
// first, because the call does not return until the dialog closes; the answer then types and
// presses from inside it. Message boxes raised along the way are captured and counted.
class ChangePPTest : public ::testing::Test {
 protected:
  // Qt needs an application object before the first widget is created.
  ChangePPTest() { EnsureApplication(); }

  static void Type(TfrmChangePP& dialog, const QString& current, const QString& newText,
                   const QString& confirm) {
    dialog.edCurrent()->setText(current);
    dialog.edNew()->setText(newText);
    dialog.edConfirm()->setText(confirm);
  }
  static void Press(TfrmChangePP& dialog, QDialogButtonBox::StandardButton button) {
    // click() does nothing on a disabled button, so pressing OK has an effect only if the typed
    // text has enabled it.
    dialog.Buttons()->button(button)->click();
  }

  TMessageBoxCapture Boxes;
};

TEST_F(ChangePPTest, LabelsItsThreeMaskedEdits) {
  TfrmChangePP dialog;
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Change Passphrase");
  struct Case {
    QLineEdit* Edit;
    const char* Label;
  } cases[] = {{dialog.edCurrent(), "&Current passphrase"},
               {dialog.edNew(), "&New passphrase"},
               {dialog.edConfirm(), "Confir&m"}};
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(c.Edit->echoMode(), QLineEdit::Password);
    // The buddy is the edit that receives the focus when the label's shortcut is used, so this
    // ties each shortcut to the right edit.
    auto label = std::find_if(labels.begin(), labels.end(),
                              [&c](QLabel* l) { return l->buddy() == c.Edit; });
    ASSERT_NE(label, labels.end());
    EXPECT_EQ((*label)->text().toStdString(), c.Label);
  }
}

TEST_F(ChangePPTest, AllowsOkWhenAllThreeHoldTextAndTheNewOnesAreOfEqualLength) {
  TfrmChangePP dialog;
  // OK depends on the lengths of the new pass phrases, not on their text: "abc" with "abd" is
  // allowed and the difference is reported after pressing. Blanks alone count as nothing typed.
  // The accented word in the last case is five bytes in UTF-8 but three characters, so it matches
  // "ete".
  struct Case {
    const char* Name;
    QString Current, New, Confirm;
    bool Ok;
  } cases[] = {
      {"all typed, same", "old", "new one", "new one", true},
      {"same length, different text", "old", "abc", "abd", true},
      {"different length", "old", "abc", "abcd", false},
      {"no current", "", "abc", "abc", false},
      {"blank current", "   ", "abc", "abc", false},
      {"blank new ones", "old", "  ", "  ", false},
      {"no confirmation", "old", "abc", "", false},
      {"lengths in characters", "old", QString::fromUtf8("\xC3\xA9t\xC3\xA9"), "ete", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Type(dialog, c.Current, c.New, c.Confirm);
    EXPECT_EQ(dialog.OkEnabled(), c.Ok);
  }
}

TEST_F(ChangePPTest, DifferentNewPassPhrasesKeepTheDialogOpen) {
  bool stayedOpen = false;
  AnswerNextModal([&](QWidget& widget) {
    auto& dialog = dynamic_cast<TfrmChangePP&>(widget);
    // Both new texts have ten characters, so OK is enabled and the press reaches the comparison of
    // their contents.
    Type(dialog, " old pass ", "new pass 1", "new pass 2");
    Press(dialog, QDialogButtonBox::Ok);
    stayedOpen = dialog.isVisible() && dialog.edNew()->text() == "new pass 1" &&
                 dialog.edConfirm()->text() == "new pass 2" &&
                 dialog.edCurrent()->text() == " old pass ";
    // Corrects the confirmation alone; the second OK then closes the dialog.
    dialog.edConfirm()->setText("new pass 1");
    Press(dialog, QDialogButtonBox::Ok);
  });
  std::string old;
  std::string newPassPhrase;
  EXPECT_TRUE(TfrmChangePP::GetOldandNewpassphrases(old, newPassPhrase));
  EXPECT_TRUE(stayedOpen);
  // One box for two presses: the corrected attempt raised no error.
  ASSERT_EQ(Boxes.Shown().size(), 1u);
  EXPECT_EQ(Boxes.Shown()[0].first, TMsgDlgType::mtError);
  EXPECT_EQ(Boxes.Shown()[0].second, "The new passphrases are not identical");
  EXPECT_EQ(old, "old pass");
  EXPECT_EQ(newPassPhrase, "new pass 1");
}

TEST_F(ChangePPTest, TrimsTheAnswersAndGivesNothingOnCancel) {
  struct Case {
    const char* Name;
    QString Current, New;
    QDialogButtonBox::StandardButton Button;
    bool Result;
    std::string Old, NewPassPhrase;
  } cases[] = {
      {"ok", "  old\t", " new ", QDialogButtonBox::Ok, true, "old", "new"},
      {"cancel", "old", "new", QDialogButtonBox::Cancel, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AnswerNextModal([&c](QWidget& widget) {
      auto& dialog = dynamic_cast<TfrmChangePP&>(widget);
      Type(dialog, c.Current, c.New, c.New);
      Press(dialog, c.Button);
    });
    // Values that are neither empty nor typed, so the cancel case shows that both outputs are
    // cleared and not left as they were.
    std::string old = "stale";
    std::string newPassPhrase = "stale";
    EXPECT_EQ(TfrmChangePP::GetOldandNewpassphrases(old, newPassPhrase), c.Result);
    EXPECT_EQ(old, c.Old);
    EXPECT_EQ(newPassPhrase, c.NewPassPhrase);
  }
  EXPECT_TRUE(Boxes.Shown().empty());
}

}  // namespace
}  // namespace halyard
