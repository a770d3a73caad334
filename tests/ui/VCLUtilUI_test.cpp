// Window helpers: the cursor stack and filling the last list column.
#include "ui/VCLUtilUI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <thread>

#include "UiTestSupport.h"
#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {
namespace {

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
