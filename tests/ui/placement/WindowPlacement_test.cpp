// Where the status and HL7 monitor windows open: over the window they came from, whole inside the
// screen's available area, shrunk when they are larger than it.
#include "ui/placement/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(WindowPlacement, TheFrameIsCentredWhereItCanBeAndAlwaysInsideTheArea) {
  // A work area below a 30-pixel panel.
  const QRect area(0, 30, 1280, 994);
  struct Case {
    const char* name;
    QSize size;
    std::optional<QPoint> centre;
    QRect frame;
  };
  const Case cases[] = {
      {"over a window in the middle", {400, 300}, QPoint(640, 500), {441, 351, 400, 300}},
      {"no window to centre on", {400, 300}, std::nullopt, {440, 377, 400, 300}},
      {"over a window at the right edge", {760, 560}, QPoint(1250, 500), {520, 221, 760, 560}},
      {"over a window off the top left", {760, 560}, QPoint(-200, -100), {0, 30, 760, 560}},
      {"over a window below the bottom", {760, 560}, QPoint(600, 1400), {221, 464, 760, 560}},
      {"larger than the area", {2000, 1200}, QPoint(640, 500), {0, 30, 1280, 994}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect frame = PlacedWindowFrame(c.size, area, c.centre);
    EXPECT_EQ(frame, c.frame);
    EXPECT_TRUE(area.contains(frame));
  }
}

// A real window (offscreen) of the monitor's size, over a main window pushed to the screen's
// bottom right corner, opens whole on the screen; one larger than the screen is made to fit.
TEST(WindowPlacement, AWindowOpensWholeOnItsScreen) {
  EnsureApplication();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget main;
  main.resize(400, 300);
  main.move(area.right() - 100, area.bottom() - 80);
  main.show();
  for (const QSize size : {QSize(760, 560), area.size() * 2}) {
    QWidget window;
    window.resize(size);
    PlaceWindowOnScreen(window, &main);
    window.show();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
  }
}

}  // namespace
}  // namespace halyard
