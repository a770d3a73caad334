// The screen's rule: fitting rectangles, a window's size and place within the available area on
// one screen and on two, and restored window rectangles.
#include "ui/placement/ScreenRule.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

bool SameRect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

std::string RectText(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

class ScreenRuleTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(ScreenRuleTest, RectanglesAreMovedInsideAndThenCut) {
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

// The place rule swept over positions on and off every edge, sizes below, at and past the room
// the frame leaves, with and without a minimum, against the rule as it reads: the size is the
// wanted one cut to the area less the frame, then raised to the minimum; each coordinate moves as
// little as it must for the frame to lie inside, and one too large for the room starts at the
// room's start (the title bar on the area).
TEST(WindowPlaceRule, EveryPlaceIsTheNearestWholeOnTheArea) {
  const QRect area(0, 32, 1024, 736);
  const QMargins frame(kWindowFrameRoom / 2, kWindowTitleRoom, kWindowFrameRoom / 2,
                       kWindowFrameRoom - kWindowTitleRoom);
  const auto axis = [](int wanted, int size, int start, int room) {
    if (size >= room) return start;
    return std::clamp(wanted, start, start + room - size);
  };
  int cases = 0;
  for (const QMargins& margins : {frame, QMargins()})
    for (const QSize minimum : {QSize(0, 0), QSize(1000, 720)})
      for (int width : {100, 983, 984, 985, 1024, 1500})
        for (int height : {80, 695, 696, 697, 736, 900})
          for (int x = -1600; x <= 1700; x += 97)
            for (int y = -900; y <= 900; y += 61) {
              const QRect wanted(x, y, width, height);
              const QRect placed = RectWithinArea(area, wanted, margins, minimum);
              const QRect room = area.marginsRemoved(margins);
              const QSize size = wanted.size().boundedTo(room.size()).expandedTo(minimum);
              const QRect expected(axis(x, size.width(), room.left(), room.width()),
                                   axis(y, size.height(), room.top(), room.height()),
                                   size.width(), size.height());
              ASSERT_EQ(placed, expected) << x << "," << y << " " << width << "x" << height;
              if (size.width() <= room.width() && size.height() <= room.height()) {
                ASSERT_TRUE(area.contains(placed.marginsAdded(margins)));
              }
              ++cases;
            }
  EXPECT_GT(cases, 0);
}

// A window sized before it first shows only takes the size the rule gives it: it then opens over
// the window it belongs to. One placed already is moved as little as the rule asks: its frame
// inside the available area, the title bar on it. A growth past the screen is cut the same way,
// and a pop-up without a frame goes up to the area's edge.
TEST_F(ScreenRuleTest, AWindowsSizeAndPlaceFollowTheRule) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QMargins frame(kWindowFrameRoom / 2, kWindowTitleRoom, kWindowFrameRoom / 2,
                       kWindowFrameRoom - kWindowTitleRoom);
  QWidget owner;
  owner.setGeometry(area.right() - 500, area.top() + 60, 400, 300);
  owner.show();
  struct Case {
    const char* Name;
    QSize Size;
  };
  for (const Case& c : {Case{"fits", QSize(200, 120)}, Case{"the size it was made with", QSize()},
                        Case{"wider and taller than the screen", area.size() + QSize(300, 200)}}) {
    SCOPED_TRACE(c.Name);
    QDialog dialog(&owner);
    // Its content asks for less than it was given: the size given stays.
    (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("Choose one"), &dialog));
    const QSize wanted = c.Size.isValid() ? c.Size : dialog.size();
    ResizeWithinScreen(dialog, wanted);
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_Moved)) << "left for Qt to place";
    EXPECT_EQ(dialog.size(), wanted.boundedTo(area.marginsRemoved(frame).size()));
    EXPECT_EQ(SizeWithinScreen(dialog, wanted), dialog.size());
    dialog.show();
    QCoreApplication::processEvents();
    if (dialog.frameGeometry().width() < owner.width() &&
        dialog.frameGeometry().height() < owner.height())
      EXPECT_LE((dialog.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 8);
    else
      EXPECT_TRUE(dialog.frameGeometry().intersects(owner.frameGeometry()));
    dialog.hide();
  }
  const struct {
    const char* Name;
    Qt::WindowFlags Flags;
    QRect Wanted;
    QMargins Room;
  } placed[] = {
      {"off the right edge", Qt::Dialog, QRect(area.right() - 50, area.top() + 100, 200, 100),
       frame},
      {"title bar above the screen", Qt::Dialog, QRect(area.left() + 40, area.top() - 92, 300, 200),
       frame},
      {"grown past the foot", Qt::Dialog, QRect(area.left() + 40, area.top() + 200, 500,
                                                area.height() + 100), frame},
      {"a pop-up above the screen", Qt::Tool | Qt::FramelessWindowHint,
       QRect(area.left() + 40, area.top() - 92, 300, 200), QMargins()},
  };
  for (const auto& c : placed) {
    SCOPED_TRACE(c.Name);
    QWidget window(&owner, c.Flags);
    window.setGeometry(c.Wanted.translated(0, 1));
    ResizeWithinScreen(window, c.Wanted.size());
    const QRect resized = window.geometry();
    PlaceWithinScreen(window, c.Wanted);
    const QRect expected = RectWithinArea(area, c.Wanted, c.Room);
    EXPECT_EQ(window.geometry(), expected);
    EXPECT_EQ(resized.size(), expected.size());
    EXPECT_TRUE(area.contains(window.geometry().marginsAdded(c.Room)));
  }
}

// Beside a 1024 by 768 office screen, a second of 1280 by 1024 to its right: a look-up's place
// kept on the second screen stays on it, within its area; one hanging off its far edge comes back
// onto it, not onto the first; one across both goes to the screen holding most of it.
TEST(WindowPlaceOnTwoScreens, AKeptPlaceStaysOnTheScreenThatHoldsIt) {
  const QRect first(0, 0, 1024, 768);
  const QRect second(1024, 0, 1280, 1024);
  if (!EnsureApplicationOnScreens({first, second}))
    GTEST_SKIP() << "the application was made on other screens";
  const QMargins frame(kWindowFrameRoom / 2, kWindowTitleRoom, kWindowFrameRoom / 2,
                       kWindowFrameRoom - kWindowTitleRoom);
  const struct {
    const char* Name;
    QRect Kept;
    QRect Placed;
  } cases[] = {
      {"inside the second", QRect(1300, 200, 900, 420), QRect(1300, 200, 900, 420)},
      {"off the second's right edge", QRect(2100, 200, 900, 420),
       QRect(second.right() - frame.right() - 899, 200, 900, 420)},
      {"its title bar above the second", QRect(1300, -10, 900, 420),
       QRect(1300, second.top() + kWindowTitleRoom, 900, 420)},
      {"taller than the first, mostly on the second", QRect(900, 100, 600, 900),
       QRect(second.left() + frame.left(), 100, 600, 900)},
      {"mostly on the first", QRect(600, 100, 500, 400),
       QRect(first.right() - frame.right() - 499, 100, 500, 400)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QDialog lookup;
    lookup.setGeometry(c.Kept);
    ResizeWithinScreen(lookup, lookup.size());
    EXPECT_EQ(lookup.geometry(), c.Placed);
  }
}

TEST_F(ScreenRuleTest, NormalWindowRectOfWindowsOnly) {
  TRect r;
  EXPECT_FALSE(GetNormalWindowRect(nullptr, r));
  QWidget window;
  QWidget child(&window);
  EXPECT_FALSE(GetNormalWindowRect(&child, r));
  window.setGeometry(40, 50, 300, 200);
  ASSERT_TRUE(GetNormalWindowRect(&window, r));
  EXPECT_TRUE(SameRect(r, {40, 50, 340, 250})) << RectText(r);
}
}  // namespace
}  // namespace halyard
