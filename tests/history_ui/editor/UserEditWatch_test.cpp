// The edit watch offscreen over a window: what the window holds read again and compared with
// what it held once loaded. Menus (the program's own, a context menu's look-up), a tool tip, a
// calendar and a drop-down list opened and closed change nothing, by the mouse or the keys; a row
// deleted, a letter typed, another entry chosen do; a row added then deleted and a letter typed
// then rubbed out leave the window as it was. A part that loads later is taken once it has; a
// dialog's edits count when it closes other than cancelled.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

#include "history_ui/editor/PageTouches.h"
#include "history_ui/editor/UserEditWatch.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// A window with a drop-down list, a text, a box, a date, a list of rows, a filter marked as only
// choosing what is shown, and a part that fills later; a context menu with a look-up (which does
// nothing here), Add and Delete.
// With `byPage`, the watch reads the two pages and the rest each only when touched since.
struct TWatchedWindow {
  explicit TWatchedWindow(bool byPage) {
    Window = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(Window.get());
    List = new QComboBox(Window.get());
    List->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    layout->addWidget(List);
    Text = new QLineEdit(QStringLiteral("aspirin"), Window.get());
    layout->addWidget(Text);
    Box = new QCheckBox(QStringLiteral("No Known Allergies"), Window.get());
    layout->addWidget(Box);
    Date = new QDateEdit(QDate(2026, 5, 1), Window.get());
    Date->setCalendarPopup(true);
    layout->addWidget(Date);
    Rows = new QListWidget(Window.get());
    Rows->addItems({QStringLiteral("asthma"), QStringLiteral("gout")});
    layout->addWidget(Rows);
    Filter = new QComboBox(Window.get());
    Filter->addItems({QStringLiteral("All"), QStringLiteral("Severe")});
    MarkShowsOnly(*Filter);
    layout->addWidget(Filter);
    History = new QListWidget(Window.get());
    layout->addWidget(History);
    // A page not yet shown, with a count on it.
    Pages = new QTabWidget(Window.get());
    Pages->addTab(new QWidget, QStringLiteral("First"));
    auto* second = new QWidget;
    auto* secondLayout = new QVBoxLayout(second);
    Count = new QSpinBox(second);
    secondLayout->addWidget(Count);
    Pages->addTab(second, QStringLiteral("Second"));
    layout->addWidget(Pages);
    Context = new QMenu(Window.get());
    LookUp = Context->addAction(QStringLiteral("Show Information"));
    Add = Context->addAction(QStringLiteral("Add"));
    Delete = Context->addAction(QStringLiteral("Delete"));
    QObject::connect(Add, &QAction::triggered, Rows, [this] { Rows->addItem(QString()); });
    QObject::connect(Delete, &QAction::triggered, Rows,
                     [this] { delete Rows->takeItem(Rows->count() - 1); });
    Watch = new TUserEditWatch(Window.get());
    Watch->LoadsApart(*History);
    if (byPage) {
      auto* touches = new TPageTouches(*Window);
      for (int index = 0; index < Pages->count(); ++index) touches->Watch(*Pages->widget(index));
      Watch->ReadsByPage(*touches);
    }
    Window->resize(300, 400);
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_TRUE(Watch->Changed()) << "before its values are taken the window cannot tell";
    Watch->Baseline();
  }
  std::unique_ptr<QDialog> Window;
  QComboBox* List = nullptr;
  QLineEdit* Text = nullptr;
  QCheckBox* Box = nullptr;
  QDateEdit* Date = nullptr;
  QListWidget* Rows = nullptr;
  QComboBox* Filter = nullptr;
  QListWidget* History = nullptr;
  QTabWidget* Pages = nullptr;
  QSpinBox* Count = nullptr;
  QMenu* Context = nullptr;
  QAction* LookUp = nullptr;
  QAction* Add = nullptr;
  QAction* Delete = nullptr;
  TUserEditWatch* Watch = nullptr;
};

// `menu` opened over the window, shown and painted.
bool Opened(QMenu& menu, const QWidget& over) {
  menu.popup(over.mapToGlobal(QPoint(20, 20)));
  return QTest::qWaitForWindowExposed(&menu);
}

// The entry chosen as a mouse does: moved onto it (which makes it the active entry), clicked.
void ClickEntry(QMenu& menu, QAction* entry) {
  const QPoint centre = menu.actionGeometry(entry).center();
  QTest::mouseMove(&menu, centre);
  QTest::mouseClick(&menu, Qt::LeftButton, {}, centre);
}

// The entry chosen by the keys: Down until it is the active one, then Return.
void KeyToEntry(QMenu& menu, QAction* entry) {
  for (int step = 0; step < menu.actions().size() && menu.activeAction() != entry; ++step)
    QTest::keyClick(&menu, Qt::Key_Down);
  ASSERT_EQ(menu.activeAction(), entry);
  QTest::keyClick(&menu, Qt::Key_Return);
}

// A menu the window holds that is the program's own, as the tray's is while a modal window is
// open: "Admin" with "Shutdown" in it, and "About".
QMenu* ProgramMenu(QWidget& window, QAction*& about, QMenu*& admin, QAction*& shutdown) {
  auto* menu = new QMenu(&window);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  about = menu->addAction(QStringLiteral("About"));
  admin = menu->addMenu(QStringLiteral("Admin"));
  shutdown = admin->addAction(QStringLiteral("Shutdown"));
  return menu;
}

// A dialog of the window's with a field, OK and Cancel, shown modally; `answer` done once up.
void RunDialog(QWidget& window, const std::function<void(QDialog&)>& answer) {
  QDialog dialog(&window);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLineEdit(&dialog));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  QTimer::singleShot(0, &dialog, [&] {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    answer(dialog);
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the answer closes the dialog";
      dialog.reject();
    }
  });
  dialog.exec();
}

void ChooseEntry(QComboBox& list, int row) {
  list.showPopup();
  QWidget* popup = list.view()->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  const QRect place = list.view()->visualRect(list.model()->index(row, 0));
  QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, place.center());
}

TEST(UserEditWatch, WhatTheWindowHoldsDecidesNotWhatWasOpenedOrClicked) {
  EnsureApplication();
  const struct {
    const char* What;
    std::function<void(TWatchedWindow&)> Do;
    bool Changes;
  } cases[] = {
      {"nothing done", [](TWatchedWindow&) {}, false},
      // A spin box writes its text only once it shows.
      {"a page shown for the first time",
       [](TWatchedWindow& w) {
         w.Pages->setCurrentIndex(1);
         ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Window.get()));
         ASSERT_TRUE(w.Count->isVisible());
       },
       false},
      {"a count stepped on a page shown later",
       [](TWatchedWindow& w) {
         w.Pages->setCurrentIndex(1);
         QTest::keyClick(w.Count, Qt::Key_Up);
       },
       true},
      {"the program's menu opened and closed with Escape",
       [](TWatchedWindow& w) {
         QAction *about, *shutdown;
         QMenu* admin;
         QPointer<QMenu> menu(ProgramMenu(*w.Window, about, admin, shutdown));
         ASSERT_TRUE(Opened(*menu, *w.Window));
         QTest::keyClick(menu, Qt::Key_Escape);
         EXPECT_TRUE(menu.isNull() || !menu->isVisible());
       },
       false},
      {"the program's menu: an entry of its submenu chosen by the keys",
       [](TWatchedWindow& w) {
         QAction *about, *shutdown;
         QMenu* admin;
         QMenu* menu = ProgramMenu(*w.Window, about, admin, shutdown);
         ASSERT_TRUE(Opened(*menu, *w.Window));
         KeyToEntry(*menu, admin->menuAction());
         ASSERT_TRUE(QTest::qWaitForWindowExposed(admin));
         KeyToEntry(*admin, shutdown);
       },
       false},
      {"a context menu's look-up clicked",
       [](TWatchedWindow& w) {
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         ClickEntry(*w.Context, w.LookUp);
       },
       false},
      {"a context menu closed with Escape",
       [](TWatchedWindow& w) {
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         QTest::keyClick(w.Context, Qt::Key_Escape);
       },
       false},
      {"a tool tip clicked",
       [](TWatchedWindow& w) {
         QToolTip::showText(w.List->mapToGlobal(QPoint(5, 5)), QStringLiteral("a tip"), w.List);
         QWidget* tip = nullptr;
         ASSERT_TRUE(PumpUntil(
             [&] {
               for (QWidget* top : QApplication::topLevelWidgets())
                 if (top->windowType() == Qt::ToolTip && top->isVisible()) tip = top;
               return tip != nullptr;
             },
             5000));
         QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(3, 3));
       },
       false},
      {"a date's calendar opened and closed with Escape",
       [](TWatchedWindow& w) {
         // The drop-down arrow, clicked as a mouse does.
         QTest::mouseClick(w.Date, Qt::LeftButton, {},
                           QPoint(w.Date->width() - 6, w.Date->height() / 2));
         QCalendarWidget* calendar = w.Date->calendarWidget();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar->window()));
         QTest::keyClick(
             calendar->window()->focusWidget() ? calendar->window()->focusWidget() : calendar,
             Qt::Key_Escape);
         EXPECT_FALSE(calendar->window()->isVisible());
       },
       false},
      {"a drop-down list opened and closed with Escape",
       [](TWatchedWindow& w) {
         w.List->showPopup();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(w.List->view()->window()));
         QTest::keyClick(w.List->view(), Qt::Key_Escape);
       },
       false},
      {"a drop-down list's own entry chosen again",
       [](TWatchedWindow& w) { ChooseEntry(*w.List, 0); }, false},
      {"the interactions' severity chosen", [](TWatchedWindow& w) { ChooseEntry(*w.Filter, 1); },
       false},
      {"a row added, then deleted, by the context menu",
       [](TWatchedWindow& w) {
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         ClickEntry(*w.Context, w.Add);
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         KeyToEntry(*w.Context, w.Delete);
       },
       false},
      {"a letter typed, then rubbed out",
       [](TWatchedWindow& w) {
         QTest::keyClick(w.Text, Qt::Key_S);
         QTest::keyClick(w.Text, Qt::Key_Backspace);
       },
       false},
      {"the part filled after loading, once it has",
       [](TWatchedWindow& w) {
         w.History->addItem(QStringLiteral("Amoxil 500 mg"));
         w.Watch->Loaded(*w.History);
       },
       false},
      {"a dialog's field typed in, then Escape",
       [](TWatchedWindow& w) {
         RunDialog(*w.Window, [](QDialog& dialog) {
           QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_S);
           QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_Escape);
         });
       },
       false},
      {"a dialog closed with OK untouched",
       [](TWatchedWindow& w) {
         RunDialog(*w.Window, [](QDialog& dialog) {
           QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                             Qt::LeftButton);
         });
       },
       false},
      {"a message box answered",
       [](TWatchedWindow& w) {
         QMessageBox box(QMessageBox::Question, QStringLiteral("Record"), QStringLiteral("Really?"),
                         QMessageBox::Yes | QMessageBox::No, w.Window.get());
         QTimer::singleShot(0, &box, [&box] {
           ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
           QTest::keyClick(&box, Qt::Key_Y);
         });
         box.exec();
       },
       false},
      {"a row deleted by a click",
       [](TWatchedWindow& w) {
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         ClickEntry(*w.Context, w.Delete);
       },
       true},
      {"a row added by the keys",
       [](TWatchedWindow& w) {
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         KeyToEntry(*w.Context, w.Add);
       },
       true},
      {"a drop-down list's other entry chosen", [](TWatchedWindow& w) { ChooseEntry(*w.List, 2); },
       true},
      {"a letter typed", [](TWatchedWindow& w) { QTest::keyClick(w.Text, Qt::Key_S); }, true},
      {"a box ticked by Space", [](TWatchedWindow& w) { QTest::keyClick(w.Box, Qt::Key_Space); },
       true},
      {"a date stepped", [](TWatchedWindow& w) { QTest::keyClick(w.Date, Qt::Key_Up); }, true},
      {"the part filled after loading, before it said so",
       [](TWatchedWindow& w) { w.History->addItem(QStringLiteral("Amoxil 500 mg")); }, true},
      {"a dialog's field typed in, then OK",
       [](TWatchedWindow& w) {
         RunDialog(*w.Window, [](QDialog& dialog) {
           QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_S);
           QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                             Qt::LeftButton);
         });
       },
       true},
  };
  for (const bool byPage : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (byPage ? ", read by page" : ""));
      TWatchedWindow window(byPage);
      ASSERT_FALSE(window.Watch->Changed());
      c.Do(window);
      EXPECT_EQ(window.Watch->Changed(), c.Changes);
      // Read again untouched, the answer stands.
      EXPECT_EQ(window.Watch->Changed(), c.Changes);
    }
}

}  // namespace
}  // namespace halyard
