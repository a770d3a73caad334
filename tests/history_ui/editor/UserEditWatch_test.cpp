// The edit watch offscreen over a window and the pop-ups it holds: a menu of the program's own
// that the window only holds (as the tray's menu over a modal record), a context menu's look-up
// and a tool tip change nothing, whether chosen by the mouse or by the keys, in a submenu too;
// a context menu's other entries and a drop-down list's choice are still a change.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "history_ui/editor/UserEditWatch.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// A window with a drop-down list and its watch, and a context menu of its own: a look-up
// marked as changing nothing and an entry that deletes a row.
struct TWatchedWindow {
  TWatchedWindow() {
    Window = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(Window.get());
    List = new QComboBox(Window.get());
    List->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    layout->addWidget(List);
    Context = new QMenu(Window.get());
    LookUp = Context->addAction(QStringLiteral("Show Information"));
    MarkChangesNothing(*LookUp);
    Delete = Context->addAction(QStringLiteral("Delete"));
    Watch = new TUserEditWatch(Window.get());
    Window->resize(300, 200);
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }
  std::unique_ptr<QDialog> Window;
  QComboBox* List = nullptr;
  QMenu* Context = nullptr;
  QAction* LookUp = nullptr;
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
  MarkChangesNothing(*menu);
  about = menu->addAction(QStringLiteral("About"));
  admin = menu->addMenu(QStringLiteral("Admin"));
  shutdown = admin->addAction(QStringLiteral("Shutdown"));
  return menu;
}

TEST(UserEditWatch, AMenuOfTheProgramsALookUpAndATipChangeNothingAndOtherChoicesDo) {
  EnsureApplication();
  const struct {
    const char* What;
    std::function<void(TWatchedWindow&)> Do;
    bool Changes;
  } cases[] = {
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
      {"the program's menu: an entry clicked",
       [](TWatchedWindow& w) {
         QAction *about, *shutdown;
         QMenu* admin;
         QMenu* menu = ProgramMenu(*w.Window, about, admin, shutdown);
         ASSERT_TRUE(Opened(*menu, *w.Window));
         ClickEntry(*menu, about);
       },
       false},
      {"the program's menu: an entry of its submenu clicked",
       [](TWatchedWindow& w) {
         QAction *about, *shutdown;
         QMenu* admin;
         QMenu* menu = ProgramMenu(*w.Window, about, admin, shutdown);
         ASSERT_TRUE(Opened(*menu, *w.Window));
         ClickEntry(*menu, admin->menuAction());
         ASSERT_TRUE(QTest::qWaitForWindowExposed(admin));
         ClickEntry(*admin, shutdown);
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
      {"a context menu's look-up chosen by the keys",
       [](TWatchedWindow& w) {
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         KeyToEntry(*w.Context, w.LookUp);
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
      {"a context menu's row deleted by a click",
       [](TWatchedWindow& w) {
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         ClickEntry(*w.Context, w.Delete);
       },
       true},
      {"a context menu's row deleted by the keys",
       [](TWatchedWindow& w) {
         ASSERT_TRUE(Opened(*w.Context, *w.Window));
         KeyToEntry(*w.Context, w.Delete);
       },
       true},
      {"a drop-down list's entry chosen by a click",
       [](TWatchedWindow& w) {
         w.List->showPopup();
         QWidget* popup = w.List->view()->window();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
         const QRect row = w.List->view()->visualRect(w.List->model()->index(2, 0));
         QTest::mouseClick(w.List->view()->viewport(), Qt::LeftButton, {}, row.center());
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TWatchedWindow window;
    ASSERT_FALSE(window.Watch->Changed());
    c.Do(window);
    EXPECT_EQ(window.Watch->Changed(), c.Changes);
  }
}

}  // namespace
}  // namespace halyard
