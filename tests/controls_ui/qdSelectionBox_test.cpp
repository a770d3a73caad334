// The selection box family: the filter typed into the list or an edit, the choice, moving through
// rows with the cursor keys, and the combo's drop-down.
#include "controls_ui/qdSelectionBox.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QListView>
#include <QScreen>
#include <QTest>

#include "controls_ui/ebSelectionBox.h"
#include "core/Exception.h"
#include "core/ebHaltHandler.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// A box over `count` rows named "row <n>", journalling its events.
struct TSelectionJournal {
  // The handlers capture this, so the journal must stay at one address while the box raises
  // events. The count is set last, when the handlers are already in place. Tests clear Events
  // after their own set-up, so that what remains comes from the step they check.
  explicit TSelectionJournal(TqdSelectionBox& box, int count = 0) {
    box.OnFilterChanged = [this, &box](QObject*) { Events.push_back("filter:" + box.Filter()); };
    box.OnItemSelected = [this, &box](QObject*) {
      Events.push_back("selected:" + std::to_string(box.LastSelectedIndex()));
    };
    box.OnCustomItemSelected = [this](const std::string& text) {
      Events.push_back("custom:" + text);
    };
    // Row text is made from the index on demand, so a text such as "row 2" also proves which row
    // the box asked for.
    box.OnNeedDisplayText = [](TqdSelectionBox*, int index, int, std::string& text) {
      text = "row " + std::to_string(index);
    };
    box.SetCount(count);
  }
  std::vector<std::string> Events;
};

// Sends a bare key press straight to the widget, whatever has the focus, and returns once it has
// been handled. Key and text are separate, so a character without a key code of its own can be
// sent too.
void SelectionType(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
}

TEST(qdSelectionBox, KeysOnTheListEditTheFilter) {
  EnsureApplication();
  // A typed character is appended or ignored, while Backspace, Escape and Delete shorten or empty
  // the filter. Backspace on an empty filter changes nothing yet still notifies, so a listener may
  // hear of a filter equal to the one it has.
  const struct {
    const char* name;
    std::string before;
    int key;
    QString text;
    std::string after;
    bool notified;
  } cases[] = {
      {"letter appended", "x", Qt::Key_A, "a", "xa", true},
      {"digit, blank and hyphen appended", "x", Qt::Key_5, "5", "x5", true},
      {"blank", "x", Qt::Key_Space, " ", "x ", true},
      {"hyphen", "x", Qt::Key_Minus, "-", "x-", true},
      {"comma ignored", "x", Qt::Key_Comma, ",", "x", false},
      {"accented letter ignored", "x", Qt::Key_unknown, QString::fromUtf8("\xC3\xA9"), "x", false},
      {"backspace drops the last", "xy", Qt::Key_Backspace, "", "x", true},
      {"backspace on empty still notifies", "", Qt::Key_Backspace, "", "", true},
      {"escape empties", "xy", Qt::Key_Escape, "", "", true},
      {"delete empties", "xy", Qt::Key_Delete, "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TqdSelectionBox box;
    TSelectionJournal journal(box, 5);
    // The filter comes first, then the row, and the journal is emptied after both; the checks then
    // see nothing but the effect of the key.
    box.SetFilter(c.before);
    box.SetItemIndex(3);
    journal.Events.clear();
    SelectionType(box.VST(), c.key, c.text);
    EXPECT_EQ(box.Filter(), c.after);
    EXPECT_EQ(journal.Events.size(), c.notified ? 1u : 0u);
    EXPECT_EQ(box.ItemIndex(), 3);  // notified directly, the row stays
  }
  // Successive keys build on each other: "x" becomes "xa" and then "xab".
  TqdSelectionBox box;
  TSelectionJournal journal(box, 5);
  box.SetFilter("x");
  SelectionType(box.VST(), Qt::Key_A, "a");
  SelectionType(box.VST(), Qt::Key_B, "b");
  EXPECT_EQ(box.Filter(), "xab");
}

// A search behind the box that raises on a typed key used to end the program from inside Qt;
// the application reports it in an error box, and the next key is typed as usual.
TEST(qdSelectionBox, ASearchThatRaisesOnAKeyIsShownAndTypingGoesOn) {
  EnsureApplication();
  ScopedFolder reports{"selection-reports"};
  SetFatalReportFolder(reports.Path());
  TMessageBoxCapture boxes;
  TqdSelectionBox box;
  TSelectionJournal journal(box, 2);
  // Replaces the journal's own filter handler. It raises for exactly "a", so the second key, which
  // makes "ab", passes. That result also shows that the first letter stayed in the filter although
  // its handler raised.
  box.OnFilterChanged = [&box](QObject*) {
    if (box.Filter() == "a") throw EQDException("malformed MATCH expression: [a]");
  };
  SelectionType(box.VST(), Qt::Key_A, "a");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0], std::make_pair(TMsgDlgType::mtError,
                                             std::string("malformed MATCH expression: [a]")));
  SelectionType(box.VST(), Qt::Key_B, "b");
  EXPECT_EQ(box.Filter(), "ab");
  // The count is still one: the second key brought no further error box.
  EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST(qdSelectionBox, RowsFilterAndChoice) {
  EnsureApplication();
  TqdSelectionBox box;
  TSelectionJournal journal(box, 4);
  EXPECT_EQ(box.ItemIndex(), 0);
  // An index of -1 leaves row 0 current, but 4, one past the last of the rows 0 to 3, leaves no
  // current row: the index reads -1 and the text is empty.
  box.SetItemIndex(-1);
  EXPECT_EQ(box.ItemIndex(), 0);
  box.SetItemIndex(4);
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.CurrentText(), "");
  box.SetItemIndex(2);
  EXPECT_EQ(box.CurrentText(), "row 2");
  EXPECT_EQ(box.VST()->model()->data(box.VST()->model()->index(1, 0)).toString(),
            QStringLiteral("row 1"));

  journal.Events.clear();
  // Setting the same filter again does not notify, and ClearFilter empties it silently, so one
  // event remains of three calls.
  box.SetFilter("ab");
  box.SetFilter("ab");
  box.ClearFilter();
  EXPECT_EQ(box.Filter(), "");
  EXPECT_EQ(journal.Events, (std::vector<std::string>{"filter:ab"}));

  // Choosing clears the filter, which reaches every edit and selects row 0.
  TqdSelectionEdit first;
  TqdSelectionEdit second;
  first.SetSelectionBox(&box);
  second.SetSelectionBox(&box);
  box.SetFilter("ro");
  EXPECT_EQ(second.text(), QStringLiteral("ro"));
  box.SetItemIndex(3);
  journal.Events.clear();
  SelectionType(box.VST(), Qt::Key_Return);
  // The choice is reported before the filter is cleared, so its handler still finds index 3.
  // Clearing the filter after a choice does notify, unlike the direct ClearFilter above.
  EXPECT_EQ(journal.Events, (std::vector<std::string>{"selected:3", "filter:"}));
  EXPECT_EQ(first.text(), QString());
  EXPECT_EQ(second.text(), QString());
  EXPECT_EQ(box.ItemIndex(), 0);

  // An edit destroyed leaves the box's list.
  {
    TqdSelectionEdit third;
    third.SetSelectionBox(&box);
    EXPECT_EQ(box.EditList().size(), 3u);
  }
  EXPECT_EQ(box.EditList().size(), 2u);
  // The change goes to the edits still in the list; the destroyed one must be out of it by now, or
  // the box would write to a dead widget.
  box.SetFilter("later");
  EXPECT_EQ(first.text(), QStringLiteral("later"));
}

TEST(qdSelectionBox, AnEditTypesTheFilterMovesThroughRowsAndChooses) {
  EnsureApplication();
  TqdSelectionBox box;
  TSelectionJournal journal(box, 50);
  TebSelectionEdit edit;
  edit.SetSelectionBox(&box);
  QTest::keyClicks(&edit, QStringLiteral("ab"));
  EXPECT_EQ(box.Filter(), "ab");
  // A page is 11 rows: from 0 down to 11, from 20 up to 9. Moves stop at the ends, so a page down
  // in 5 rows lands on 4, a page up from 3 on 0, and the arrow keys stay put on rows 0 and 49.
  const struct {
    int rows;
    int from;
    int key;
    int to;
  } moves[] = {
      {5, 0, Qt::Key_PageDown, 4}, {50, 0, Qt::Key_PageDown, 11}, {50, 20, Qt::Key_PageUp, 9},
      {50, 3, Qt::Key_PageUp, 0},  {50, 3, Qt::Key_Down, 4},      {50, 3, Qt::Key_Up, 2},
      {50, 0, Qt::Key_Up, 0},      {50, 49, Qt::Key_Down, 49},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(std::to_string(m.rows) + " rows from " + std::to_string(m.from));
    box.SetCount(m.rows);
    box.SetItemIndex(m.from);
    journal.Events.clear();
    QTest::keyClick(&edit, static_cast<Qt::Key>(m.key));
    EXPECT_EQ(box.ItemIndex(), m.to);
    // Moving through the rows is neither a choice nor a filter change, so it raises no event.
    EXPECT_TRUE(journal.Events.empty());
  }
  box.SetCount(3);
  box.SetItemIndex(1);
  // Keeps "ab" in the filter after the first Return. Index 5 is past the 3 rows, so the second
  // Return finds no current row and reports the typed text as a custom choice instead.
  box.SetClearFilterOnSelect(false);
  journal.Events.clear();
  QTest::keyClick(&edit, Qt::Key_Return);
  box.SetItemIndex(5);
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(journal.Events, (std::vector<std::string>{"selected:1", "custom:ab"}));
}

// Escape closes the combo's open list and goes no further; with no list open it is the
// window's, where a dialog's Escape cancels it.
TEST(qdSelectionBox, EscapeClosesTheListOrReachesTheDialog) {
  EnsureApplication();
  QDialog dialog;
  auto* combo = new TqdSelectionComboBase(&dialog);
  combo->resize(120, 21);
  // Stands in for a search: a non-empty filter finds three rows, an empty one none. The list opens
  // only when there are rows to show, so typing is what opens it.
  combo->Box()->OnFilterChanged = [&](QObject*) {
    combo->SetCount(combo->Filter().empty() ? 0 : 3);
  };
  int rejected = 0;
  QObject::connect(&dialog, &QDialog::rejected, [&] { ++rejected; });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  combo->setFocus();
  QTest::keyClicks(combo, QStringLiteral("pa"));
  ASSERT_TRUE(combo->PopupShowing());
  QTest::keyClick(combo->Popup(), Qt::Key_Escape);
  EXPECT_FALSE(combo->PopupShowing());
  EXPECT_EQ(rejected, 0) << "the open list took the key";
  EXPECT_TRUE(dialog.isVisible());
  // The combo leaves the key unhandled this time, and Qt passes it on to the parent dialog.
  QTest::keyClick(combo, Qt::Key_Escape);
  EXPECT_EQ(rejected, 1) << "with no list open the dialog has the key";
}

TEST(qdSelectionBox, TheComboDropsItsBoxDownAndClearsTextNeverAccepted) {
  EnsureApplication();
  QWidget form;
  auto* combo = new TqdSelectionComboBase(&form);
  auto* other = new QLineEdit(&form);
  other->move(0, 40);
  combo->resize(120, 21);
  TSelectionJournal journal(*combo->Box());
  // Replaces the journal's filter handler but leaves its row texts in use. An empty filter gives
  // no rows, so the list starts closed.
  combo->Box()->OnFilterChanged = [&](QObject*) {
    combo->SetCount(combo->Filter().empty() ? 0 : 3);
  };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(combo->PopupShowing());
  combo->setFocus();
  QTest::keyClicks(combo, QStringLiteral("pa"));
  EXPECT_EQ(combo->Filter(), "pa");
  ASSERT_NE(combo->Popup(), nullptr);
  EXPECT_TRUE(combo->PopupShowing());
  // The drop-down hangs from the combo's lower left corner in screen coordinates and is as wide as
  // the combo until an example text asks for more.
  EXPECT_EQ(combo->Popup()->geometry().topLeft(), combo->mapToGlobal(QPoint(0, combo->height())));
  EXPECT_EQ(combo->Popup()->height(), 200);
  EXPECT_EQ(combo->Popup()->width(), 120);
  // Kept so that a later check can tell that opening again reuses this widget.
  QWidget* popup = combo->Popup();
  // Typing on goes to the combo while the drop-down is open.
  QTest::keyClick(popup, Qt::Key_T);
  EXPECT_EQ(combo->text(), QStringLiteral("pat"));
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_FALSE(combo->PopupShowing());
  EXPECT_FALSE(popup->isVisible());
  // The example text widens the drop-down. Four hundred wide letters are meant to exceed the
  // screen as well, which the check of the right edge needs.
  combo->SetPopupWidthMaxExample(std::string(400, 'W'));
  EXPECT_GT(popup->width(), 120);
  // Opened wider than the screen, the drop-down ends at the screen's right edge.
  combo->SetCount(3);
  combo->ShowPopup();
  const QRect screen = combo->screen()->geometry();
  // QRect::right() is one less than left plus width, hence the 1. Comparing with the width alone
  // presumes a screen that starts at x = 0.
  EXPECT_EQ(popup->geometry().right() + 1, screen.width());
  combo->HidePopup();
  combo->SetCount(0);
  combo->ShowPopup();
  EXPECT_FALSE(popup->isVisible());  // nothing to show
  EXPECT_EQ(popup, combo->Popup());  // made once
  // Leaving with text never accepted empties it.
  combo->ClearFilter();
  // Setting the text directly does not count as accepting it, so losing the focus empties the
  // edit.
  combo->setText(QStringLiteral("typed"));
  combo->HidePopup();
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(combo->text(), QString());
  // Text accepted through ChangeFilter stays.
  combo->setFocus();
  // ChangeFilter marks the text as a value, which the same loss of focus then leaves alone.
  combo->ChangeFilter("Chosen value");
  EXPECT_TRUE(combo->HaveValue());
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(combo->text(), QStringLiteral("Chosen value"));
}

}  // namespace
}  // namespace halyard
