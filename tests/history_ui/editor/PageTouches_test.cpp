/*
 * Puts a two-page window through changes made by the program and by simulated keys and clicks, and
 * checks which touch counts move. The window is built, watched and shown first, and its notices
 * are connected last, so that a test starts from a settled window. A test then reads the counts,
 * does one thing and reads them again; whether a count differs matters, not by how much. The first
 * test compares the two pages and the window around them, the second the parts inside one page,
 * the third a control that arrives after the notices were connected.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "history_ui/editor/PageTouches.h"
#include "ui/UiTestSupport.h"
#include "ui/ValueChangedEvent.h"

namespace halyard {
namespace {

// A window of two pages and a button outside them. The first page holds a control of every kind
// that tells of a new value, and a drawing surface that keeps what a person does out of sight;
// the second a text.
struct TTouchedWindow {
  // The order of the last steps matters: the pages are watched before the window shows, and
  // notices are connected once it is exposed. ConnectNotices has to follow the building of the
  // controls, since a control added later does not tell of its values until it is called again.
  TTouchedWindow() {
    Window = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(Window.get());
    Pages = new QTabWidget(Window.get());
    First = new QWidget;
    auto* first = new QVBoxLayout(First);
    first->addWidget(Text = new QLineEdit(QStringLiteral("aspirin")));
    first->addWidget(Count = new QSpinBox);
    first->addWidget(Dose = new QDoubleSpinBox);
    first->addWidget(Date = new QDateEdit(QDate(2026, 5, 1)));
    first->addWidget(List = new QComboBox);
    List->addItems({QStringLiteral("one"), QStringLiteral("two")});
    first->addWidget(Box = new QCheckBox(QStringLiteral("Deceased")));
    first->addWidget(Notes = new QTextEdit);
    first->addWidget(Plain = new QPlainTextEdit);
    first->addWidget(Slider = new QSlider(Qt::Horizontal));
    first->addWidget(Rows = new QListWidget);
    Rows->addItem(QStringLiteral("asthma"));
    // A QGraphicsView does not own its scene, so the page is made the parent and deletes it.
    Scene = new QGraphicsScene(First);
    first->addWidget(Drawing = new QGraphicsView(Scene));
    first->addWidget(Surface = new QWidget);
    Surface->setMinimumSize(40, 40);
    // A plain QWidget takes no focus by default; this policy lets the surface take it by Tab and
    // by click, as a real drawing control would.
    Surface->setFocusPolicy(Qt::StrongFocus);
    Second = new QWidget;
    auto* second = new QVBoxLayout(Second);
    second->addWidget(Other = new QLineEdit);
    Pages->addTab(First, QStringLiteral("First"));
    Pages->addTab(Second, QStringLiteral("Second"));
    layout->addWidget(Pages);
    layout->addWidget(Button = new QPushButton(QStringLiteral("Cancel")));
    Touches = new TPageTouches(*Window);
    Touches->Watch(*First);
    Touches->Watch(*Second);
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // Runs what showing the window left in the queue, so that it is not delivered in the middle of
    // a case.
    QCoreApplication::processEvents();
    Touches->ConnectNotices(*First);
    Touches->ConnectNotices(*Second);
    Touches->ConnectNotices(*Window);
  }
  // Owns the dialog and, through Qt's parent chain, the widgets the raw pointers below name; they
  // dangle once it is gone, so a case must not keep them.
  std::unique_ptr<QDialog> Window;
  QTabWidget* Pages = nullptr;
  QWidget* First = nullptr;
  QWidget* Second = nullptr;
  QLineEdit* Text = nullptr;
  QSpinBox* Count = nullptr;
  QDoubleSpinBox* Dose = nullptr;
  QDateEdit* Date = nullptr;
  QComboBox* List = nullptr;
  QCheckBox* Box = nullptr;
  QTextEdit* Notes = nullptr;
  QPlainTextEdit* Plain = nullptr;
  QSlider* Slider = nullptr;
  QListWidget* Rows = nullptr;
  QGraphicsScene* Scene = nullptr;
  QGraphicsView* Drawing = nullptr;
  QWidget* Surface = nullptr;
  QLineEdit* Other = nullptr;
  QPushButton* Button = nullptr;
  TPageTouches* Touches = nullptr;
};

// Bits, so that one case can name several counts: a key the surface leaves unused is kFirst |
// kRest = 5, which expects the first page and the window to move and the second page to stand
// still.
enum TTouched { kNone = 0, kFirst = 1, kSecond = 2, kRest = 4, kAll = kFirst | kSecond | kRest };

TEST(PageTouches, AValueSetByAnyoneOrWhatAPersonDoesTouchesItsPageAlone) {
  EnsureApplication();
  const struct {
    const char* What;
    std::function<void(TTouchedWindow&)> Do;
    int Touched;
  } cases[] = {
      {"nothing done", [](TTouchedWindow&) {}, kNone},
      {"drawn and moved over",
       [](TTouchedWindow& w) {
         // Painting, a pointer passing over and a new size are events that reach the page without
         // changing anything on it, so they must not count.
         w.First->repaint();
         QTest::mouseMove(w.Surface, QPoint(5, 5));
         w.Window->resize(w.Window->size() + QSize(10, 10));
       },
       kNone},
      // Work the program queues on a page changes the page only through its controls.
      {"a queued call and a timer that change nothing",
       [](TTouchedWindow& w) {
         // Both pieces of work are aimed at the surface and wait in the queue; without the
         // processEvents below they would not have run when the counts are compared.
         QMetaObject::invokeMethod(
             w.Surface, [] {}, Qt::QueuedConnection);
         QTimer::singleShot(0, w.Surface, [] {});
         QCoreApplication::processEvents();
       },
       kNone},
      {"a page shown", [](TTouchedWindow& w) { w.Pages->setCurrentIndex(1); }, kNone},
      {"a text set by the program", [](TTouchedWindow& w) { w.Text->setText("amoxil"); }, kFirst},
      {"a count set", [](TTouchedWindow& w) { w.Count->setValue(4); }, kFirst},
      {"a dose set", [](TTouchedWindow& w) { w.Dose->setValue(2.5); }, kFirst},
      {"a date set", [](TTouchedWindow& w) { w.Date->setDate(QDate(2020, 1, 2)); }, kFirst},
      {"a choice made", [](TTouchedWindow& w) { w.List->setCurrentIndex(1); }, kFirst},
      {"a box ticked", [](TTouchedWindow& w) { w.Box->setChecked(true); }, kFirst},
      {"notes written", [](TTouchedWindow& w) { w.Notes->setPlainText("seen"); }, kFirst},
      {"plain notes written", [](TTouchedWindow& w) { w.Plain->setPlainText("seen"); }, kFirst},
      {"a slider moved", [](TTouchedWindow& w) { w.Slider->setValue(30); }, kFirst},
      {"a row added to a view's model", [](TTouchedWindow& w) { w.Rows->addItem("gout"); }, kFirst},
      {"a row's text changed", [](TTouchedWindow& w) { w.Rows->item(0)->setText("gout"); }, kFirst},
      {"a drawing's scene changed",
       [](TTouchedWindow& w) {
         w.Scene->addRect(0, 0, 10, 10);
         // The scene tells of its changes once the event loop runs.
         QCoreApplication::processEvents();
       },
       kFirst},
      // Left unused by the surface, the key and the click go on to the window (the rest).
      {"a key pressed on a control that shows no value",
       [](TTouchedWindow& w) { QTest::keyClick(w.Surface, Qt::Key_Delete); }, kFirst | kRest},
      {"a click on it",
       [](TTouchedWindow& w) { QTest::mouseClick(w.Surface, Qt::LeftButton, {}, QPoint(5, 5)); },
       kFirst | kRest},
      {"a row built on the page", [](TTouchedWindow& w) { new QLineEdit(w.First); }, kFirst},
      {"the other page's text typed into",
       [](TTouchedWindow& w) { QTest::keyClick(w.Other, Qt::Key_S); }, kSecond},
      {"the button outside the pages clicked",
       [](TTouchedWindow& w) { QTest::mouseClick(w.Button, Qt::LeftButton); }, kRest},
      {"a dialog of the window's shown",
       [](TTouchedWindow& w) {
         // The dialog is a child of the window and may have changed anything in it, so showing it
         // is expected to move all three counts. Qt deletes it after the close, so the case does
         // not.
         auto* dialog = new QDialog(w.Window.get());
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->show();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
         dialog->close();
       },
       kAll},
      {"another window typed into",
       [](TTouchedWindow&) {
         // Without a parent this is a top-level window of its own, so the key typed into it must
         // leave the watched window's counts alone.
         QLineEdit other;
         other.show();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(&other));
         QTest::keyClick(&other, Qt::Key_S);
       },
       kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A new window for each case keeps the touches of one from showing up in the next.
    TTouchedWindow window;
    const std::uint64_t first = window.Touches->Touches(*window.First);
    const std::uint64_t second = window.Touches->Touches(*window.Second);
    const std::uint64_t rest = window.Touches->Touches(*window.Window);
    c.Do(window);
    // Both sides are booleans, so a touch that was missed and a touch that should not have been
    // counted fail alike.
    EXPECT_EQ(window.Touches->Touches(*window.First) != first, (c.Touched & kFirst) != 0);
    EXPECT_EQ(window.Touches->Touches(*window.Second) != second, (c.Touched & kSecond) != 0);
    EXPECT_EQ(window.Touches->Touches(*window.Window) != rest, (c.Touched & kRest) != 0);
  }
}

// A part inside a page (a row of a list) counts what reaches it, as its page does, and every touch
// of the whole window; not what reaches the page beside it.
TEST(PageTouches, APartCountsWhatReachesItAndTheWholeWindowsTouches) {
  EnsureApplication();
  // Flags for the three parts compared below; all of them lie on the first page.
  enum { kText = 1, kNotes = 2, kSurface = 4 };
  const struct {
    const char* What;
    std::function<void(TTouchedWindow&)> Do;
    int Touched;
  } cases[] = {
      {"nothing done", [](TTouchedWindow& w) { w.First->repaint(); }, 0},
      {"its text set", [](TTouchedWindow& w) { w.Text->setText("amoxil"); }, kText},
      {"its text typed into", [](TTouchedWindow& w) { QTest::keyClick(w.Text, Qt::Key_S); }, kText},
      {"the notes beside it written", [](TTouchedWindow& w) { w.Notes->setPlainText("seen"); },
       kNotes},
      {"its own notice of a value no control holds",
       [](TTouchedWindow& w) { NotifyValueChanged(*w.Surface); }, kSurface},
      {"a dialog of the window's shown",
       [](TTouchedWindow& w) {
         auto* dialog = new QDialog(w.Window.get());
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->show();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
         dialog->close();
       },
       kText | kNotes | kSurface},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTouchedWindow window;
    // The counts in `before` are stored in this order and looked up again by the same index, so
    // the two must stay in step.
    const std::pair<QWidget*, int> parts[] = {
        {window.Text, kText}, {window.Notes, kNotes}, {window.Surface, kSurface}};
    std::vector<std::uint64_t> before;
    for (const auto& [part, flag] : parts) before.push_back(window.Touches->TouchesWithin(*part));
    const std::uint64_t page = window.Touches->Touches(*window.First);
    c.Do(window);
    // For "its text set" Touched is 1: the text's count must move, those of the notes and the
    // surface must not, though all three share a page.
    for (std::size_t index = 0; index < std::size(parts); ++index) {
      const auto& [part, flag] = parts[index];
      EXPECT_EQ(window.Touches->TouchesWithin(*part) != before[index], (c.Touched & flag) != 0)
          << part->metaObject()->className();
    }
    // The page sums up its parts: whichever of them was touched, the page's own count must have
    // moved too, and with none touched it must stand still.
    EXPECT_EQ(window.Touches->Touches(*window.First) != page, c.Touched != 0);
  }
}

// A control added after its page was read tells of its values once the page is read again; its
// coming was a touch of its own.
TEST(PageTouches, AControlAddedSinceTellsOnceItsPageIsReadAgain) {
  EnsureApplication();
  TTouchedWindow window;
  // Built after the constructor connected the page's notices, so nothing listens to this control's
  // values yet.
  auto* added = new QLineEdit(window.Second);
  // Read after the control was added, so its coming is already counted and the difference checked
  // at the end must stem from the new text.
  const std::uint64_t built = window.Touches->Touches(*window.Second);
  window.Touches->ConnectNotices(*window.Second);
  added->setText(QStringLiteral("45"));
  EXPECT_NE(window.Touches->Touches(*window.Second), built);
}

}  // namespace
}  // namespace halyard
