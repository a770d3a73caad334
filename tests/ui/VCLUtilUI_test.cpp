// Window helpers: the cursor stack, fitting rectangles, restored window rectangles and filling
// the last list column.
#include "ui/VCLUtilUI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <thread>

#include "UiTestSupport.h"
#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {
namespace {

bool SameRect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

std::string RectText(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

Qt::CursorShape OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? cursor->shape() : Qt::BitmapCursor;  // BitmapCursor: no override
}

class WindowHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(WindowHelpersTest, NestedWaitCursorsRestoreInReverseOrder) {
  EXPECT_EQ(ScreenCursor(), crDefault);
  {
    TRef<IInterface> outer = AutoWaitCursor();
    EXPECT_EQ(ScreenCursor(), crHourGlass);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    {
      TAutoCursor* inner = new TAutoCursor(crHandPoint);
      TRef<IInterface> innerRef(static_cast<IInterface*>(inner));
      EXPECT_EQ(OverrideShape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(ScreenCursor(), crHourGlass);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
  }
  EXPECT_EQ(ScreenCursor(), crDefault);
  EXPECT_EQ(OverrideShape(), Qt::BitmapCursor);

  try {
    PopCursor();
    FAIL() << "expected EListError";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
  }

  // Other threads leave the cursor alone.
  std::thread worker([] {
    PushCursor(crHourGlass);
    TRef<IInterface> waiting = AutoWaitCursor();
  });
  worker.join();
  EXPECT_EQ(ScreenCursor(), crDefault);
  EXPECT_EQ(OverrideShape(), Qt::BitmapCursor);
}

TEST_F(WindowHelpersTest, CursorNamesAndShapes) {
  struct Case {
    TCursor cursor;
    const char* ident;
    Qt::CursorShape shape;
  };
  const Case cases[] = {{crDefault, "crDefault", Qt::ArrowCursor},
                        {crHourGlass, "crHourGlass", Qt::WaitCursor},
                        {crIBeam, "crIBeam", Qt::IBeamCursor},
                        {crHandPoint, "crHandPoint", Qt::PointingHandCursor},
                        {crSizeAll, "crSizeAll", Qt::SizeAllCursor}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ident);
    std::string ident;
    ASSERT_TRUE(CursorToIdent(c.cursor, ident));
    EXPECT_EQ(ident, c.ident);
    TCursor back = 99;
    ASSERT_TRUE(IdentToCursor(UpperCase(c.ident), back));
    EXPECT_EQ(back, c.cursor);
    EXPECT_EQ(CursorShapeOf(c.cursor), c.shape);
    EXPECT_EQ(CursorOfShape(c.shape), c.cursor);
  }
  std::string ident;
  EXPECT_FALSE(CursorToIdent(-5, ident));
  TCursor cursor = 0;
  EXPECT_FALSE(IdentToCursor("crNothing", cursor));
}

TEST_F(WindowHelpersTest, RectanglesAreMovedInsideAndThenCut) {
  const TRect bounds{0, 0, 1000, 800};
  struct Case {
    const char* name;
    TRect r;
    TRect expected;
  };
  const Case cases[] = {
      {"inside stays", {10, 20, 110, 220}, {10, 20, 110, 220}},
      {"off the right edge moves left", {950, 100, 1150, 300}, {800, 100, 1000, 300}},
      {"off the top left moves in", {-50, -30, 50, 70}, {0, 0, 100, 100}},
      {"off the bottom moves up", {100, 700, 200, 900}, {100, 600, 200, 800}},
      {"wider than bounds starts left and is cut", {300, 10, 1500, 110}, {0, 10, 1000, 110}},
      {"larger both ways", {-100, -100, 2000, 2000}, {0, 0, 1000, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect fitted = FitRectInside(bounds, c.r);
    EXPECT_TRUE(SameRect(fitted, c.expected)) << RectText(fitted);
  }

  const TRect desktop = DesktopRect();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(SameRect(desktop, ToTRect(screen))) << RectText(desktop);
  const TRect hanging{desktop.Right - 50, desktop.Top + 10, desktop.Right + 150, desktop.Top + 110};
  EXPECT_TRUE(SameRect(KeepRectOnDesktop(hanging),
                       {desktop.Right - 200, desktop.Top + 10, desktop.Right, desktop.Top + 110}));
  EXPECT_TRUE(SameRect(ToTRect(ToQRect(hanging)), hanging));
}

// A dialog kept on the desktop before it first shows only gets a size that fits there: it then
// opens over the window it belongs to. One placed already is moved inside the desktop.
TEST_F(WindowHelpersTest, ADialogKeptOnTheDesktopStillOpensOverItsOwner) {
  const QRect desktop = ToQRect(DesktopRect());
  QWidget owner;
  owner.setGeometry(desktop.right() - 500, desktop.top() + 60, 400, 300);
  owner.show();
  struct Case {
    const char* Name;
    QSize Size;
  };
  for (const Case& c : {Case{"fits", QSize(200, 120)}, Case{"the size it was made with", QSize()},
                        Case{"wider and taller than the desktop",
                             desktop.size() + QSize(300, 200)}}) {
    SCOPED_TRACE(c.Name);
    QDialog dialog(&owner);
    // Its content asks for less than it was given: the size given stays.
    (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("Choose one"), &dialog));
    if (c.Size.isValid()) dialog.resize(c.Size);
    const QSize before = dialog.size();
    KeepWindowOnDesktop(dialog);
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_Moved)) << "left for Qt to place";
    const QSize given(std::min(before.width(), desktop.width()),
                      std::min(before.height(), desktop.height()));
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.size(), given.expandedTo(dialog.minimumSizeHint()));
    if (dialog.frameGeometry().width() < owner.width() &&
        dialog.frameGeometry().height() < owner.height())
      EXPECT_LE((dialog.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 8);
    else
      EXPECT_TRUE(dialog.frameGeometry().intersects(owner.frameGeometry()));
    dialog.hide();
  }
  // Placed off the desktop's right edge: moved back inside, as its rectangle would be.
  QDialog placed(&owner);
  placed.setGeometry(desktop.right() - 50, desktop.top() + 10, 200, 100);
  KeepWindowOnDesktop(placed);
  EXPECT_EQ(placed.geometry(), QRect(desktop.right() - 199, desktop.top() + 10, 200, 100));
}

TEST_F(WindowHelpersTest, NormalWindowRectOfWindowsOnly) {
  TRect r;
  EXPECT_FALSE(GetNormalWindowRect(nullptr, r));
  QWidget window;
  QWidget child(&window);
  EXPECT_FALSE(GetNormalWindowRect(&child, r));
  window.setGeometry(40, 50, 300, 200);
  ASSERT_TRUE(GetNormalWindowRect(&window, r));
  EXPECT_TRUE(SameRect(r, {40, 50, 340, 250})) << RectText(r);
}

TEST_F(WindowHelpersTest, LastColumnFillsTheView) {
  QTreeWidget view;
  view.setColumnCount(3);
  view.resize(500, 200);
  view.show();
  QCoreApplication::processEvents();
  view.header()->resizeSection(0, 100);
  view.header()->resizeSection(1, 150);
  const int clientWidth = view.viewport()->width();

  FitLastListColumn(view, -1, 50);
  EXPECT_EQ(view.header()->sectionSize(2), clientWidth - 250);

  view.header()->resizeSection(1, clientWidth);
  FitLastListColumn(view, -1, 50);
  EXPECT_EQ(view.header()->sectionSize(2), 50);

  try {
    FitLastListColumn(view, 3, 50);
    FAIL() << "expected an assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("Column out of range", 0), 0u) << e.Message();
  }
  QTreeWidget empty;
  empty.setColumnCount(0);
  EXPECT_THROW(FitLastListColumn(empty, -1, 50), EAssertionFailed);
}

}  // namespace
}  // namespace halyard
