// A Qt window as the form component the settings' place rule works on: the frame's corner asked
// for before the window shows, a move to where it is left out, and the window's states.
#include "ui/placement/FormGeometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kKeeper = "halyard-frame-corner-keeper";

QObject* KeeperOf(const QWidget& window) {
  return window.findChild<QObject*>(QString::fromLatin1(kKeeper), Qt::FindDirectChildrenOnly);
}

class FormGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(FormGeometryTest, ACornerAskedForBeforeTheWindowShowsIsReadBackAndKeptUntilItHides) {
  QWidget window;
  window.resize(300, 200);
  TQtFormGeometry geometry(window, "Probe");
  EXPECT_EQ(geometry.FormName(), "Probe");
  geometry.SetLeft(120);
  geometry.SetTop(80);
  geometry.SetWidth(320);
  geometry.SetHeight(240);
  EXPECT_EQ(geometry.Left(), 120);
  EXPECT_EQ(geometry.Top(), 80);
  EXPECT_EQ(geometry.Width(), 320);
  EXPECT_EQ(geometry.Height(), 240);
  // One keeper however often the corner is asked for.
  ASSERT_NE(KeeperOf(window), nullptr);
  EXPECT_EQ(window.findChildren<QObject*>(QString::fromLatin1(kKeeper)).size(), 1);

  // Without a window manager's frame nothing is moved once shown; the keeper goes at the hide.
  window.show();
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(window.pos(), QPoint(120, 80));
  EXPECT_EQ(geometry.Left(), 120);
  EXPECT_EQ(geometry.Top(), 80);
  window.hide();
  EXPECT_TRUE(PumpUntil([&] { return KeeperOf(window) == nullptr; }, 2000));
}

TEST_F(FormGeometryTest, AMoveToWhereTheWindowIsLeavesItUnplaced) {
  // A dialog never placed still opens centred over its owner.
  QWidget window;
  TQtFormGeometry geometry(window, "Probe");
  geometry.SetLeft(geometry.Left());
  geometry.SetTop(geometry.Top());
  EXPECT_FALSE(window.testAttribute(Qt::WA_Moved));
  EXPECT_EQ(KeeperOf(window), nullptr);
}

TEST_F(FormGeometryTest, TheWindowStatesAreTheSettingsNumbers) {
  QWidget window;
  TQtFormGeometry geometry(window, "Probe");
  const struct {
    int state;
    Qt::WindowState qt;
  } cases[] = {{2, Qt::WindowMaximized}, {1, Qt::WindowMinimized}, {0, Qt::WindowNoState}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    geometry.SetWindowState(c.state);
    EXPECT_EQ(window.windowState(), Qt::WindowStates(c.qt));
    EXPECT_EQ(geometry.WindowState(), c.state);
  }
}

TEST_F(FormGeometryTest, TheNormalBoundsAreTheFramesCornerAndTheClientsSizeAsTheReadingsAre) {
  // Both kinds of reading that SaveForm uses say the same place.
  QWidget window;
  window.setGeometry(100, 60, 400, 300);
  window.show();
  PumpUntil([] { return false; }, 50);
  TQtFormGeometry geometry(window, "Probe");
  int left = 0, top = 0, right = 0, bottom = 0;
  geometry.NormalBounds(left, top, right, bottom);
  EXPECT_EQ(left, geometry.Left());
  EXPECT_EQ(top, geometry.Top());
  EXPECT_EQ(right - left, geometry.Width());
  EXPECT_EQ(bottom - top, geometry.Height());
  EXPECT_EQ(QSize(right - left, bottom - top), QSize(400, 300));
}

}  // namespace
}  // namespace halyard
