// The pick list: the service's results and the form's keys, opened offscreen.
#include "ui/ebPopup2.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "UiTestSupport.h"
#include "core/StringList.h"
#include "ui/newpufrm.h"

namespace halyard {
namespace {

class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    // Four lines, so valid indexes run from 0 to 3 and -1 is free to mean no choice.
    for (const char* line : {"Cardiology", "Dermatology", "Neurology", "Oncology"})
      FItems.Add(line);
  }
  TStringList FItems;
};

// sendEvent delivers at once and straight to the widget, so the key is handled on return and no
// keyboard focus is needed.
void PressKey(QWidget& widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

// No answer is arranged for a dialog here, so a form that opened would have nobody to close it.
TEST_F(PickListTest, MissingOrEmptyInputGivesMinusOneWithoutAForm) {
  TebPopup2 popup;
  TStringList empty;
  EXPECT_EQ(popup.SelectFromTStrings(nullptr, "Select", 0), -1);
  EXPECT_EQ(popup.SelectFromTStrings(&empty, "Select", 0), -1);
}

TEST_F(PickListTest, OpensOffscreenWithTheDefaultPreselected) {
  struct Case {
    const char* name;
    int defaultIndex;
    // Runs while the form is open and has to close it, since SelectFromTStrings returns only after
    // that.
    std::function<void(Tnewpopup&)> answer;
    int expected;
  };
  const Case cases[] = {
      // Keys reach the list first, which passes Enter and Escape on to the form.
      {"Enter takes the default", 2,
       [](Tnewpopup& form) { PressKey(*form.ListBox1(), Qt::Key_Return); }, 2},
      {"Escape cancels", 2, [](Tnewpopup& form) { PressKey(*form.ListBox1(), Qt::Key_Escape); }, -1},
      {"Enter without a selection does nothing", -1,
       [](Tnewpopup& form) {
         // Enter must leave the form open when no line is selected, so the case closes it with
         // Cancel and gets -1.
         PressKey(form, Qt::Key_Return);
         EXPECT_TRUE(form.isVisible());
         form.CancelButton()->click();
       },
       -1},
      {"another line and OK", 0,
       [](Tnewpopup& form) {
         form.ListBox1()->setCurrentRow(3);
         form.OkButton()->click();
       },
       3},
      {"double click chooses", -1,
       [](Tnewpopup& form) {
         form.ListBox1()->setCurrentRow(1);
         // Raising the signal directly saves working out where the line is drawn.
         emit form.ListBox1()->itemDoubleClicked(form.ListBox1()->item(1));
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be arranged before the call below, which blocks until the form closes.
    AnswerNextModal([&c](QWidget& dialog) {
      auto* form = qobject_cast<Tnewpopup*>(&dialog);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->windowTitle().toStdString(), "Choose a clinic");
      EXPECT_EQ(form->ListBox1()->count(), 4);
      EXPECT_EQ(form->SelectedIndex(), c.defaultIndex);
      // OK is available only with a line selected: disabled for -1, enabled for 0 and 2.
      EXPECT_EQ(form->actOK()->isEnabled(), c.defaultIndex >= 0);
      c.answer(*form);
    });
    TebPopup2 popup;
    EXPECT_EQ(popup.SelectFromTStrings(&FItems, "Choose a clinic", c.defaultIndex), c.expected);
  }
}

TEST_F(PickListTest, FormWidensToTheLongestLineUpToALimit) {
  Tnewpopup form;
  const int narrow = form.width();
  TStringList shortLines;
  shortLines.Add("ab");
  shortLines.Add("a");
  // The widest line counts, not the last one, plus 60 pixels. Measuring with the form's own font
  // keeps the check independent of the fonts installed.
  EXPECT_EQ(form.WantedWidth(shortLines), form.fontMetrics().horizontalAdvance("ab") + 60);

  TStringList longLines;
  longLines.Add("short");
  longLines.Add(std::string(300, 'W'));
  // 300 wide letters would need far more than this, so the upper limit applies.
  EXPECT_EQ(form.WantedWidth(longLines), 480);
  form.Prepare(longLines, "Pick", -1);
  EXPECT_GE(form.width(), std::max(narrow, 480));
  EXPECT_EQ(form.windowTitle().toStdString(), "Pick");
  EXPECT_FALSE(form.OkButton()->isEnabled());
  // Selecting a line after Prepare must enable both the button and its action.
  form.ListBox1()->setCurrentRow(0);
  EXPECT_TRUE(form.OkButton()->isEnabled());
  EXPECT_TRUE(form.actOK()->isEnabled());
}

}  // namespace
}  // namespace halyard
