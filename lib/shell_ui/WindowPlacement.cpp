#include "shell_ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace halyard {
namespace {

// Room left for a window manager's title bar and borders, which a window not yet shown does not
// know.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

}  // namespace

QRect PlacedWindowFrame(const QSize& size, const QRect& area, std::optional<QPoint> centre) {
  QRect frame(QPoint(0, 0), size.boundedTo(area.size()));
  frame.moveCenter(centre.value_or(area.center()));
  frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
  frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
  return frame;
}

void PlaceWindowOnScreen(QWidget& window, const QWidget* over) {
  const bool overShown = over && over->isVisible();
  QScreen* screen = overShown ? over->screen() : nullptr;
  if (!screen) screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize allowance(kFrameAllowanceWidth, kFrameAllowanceHeight);
  const QSize room = (area.size() - allowance).expandedTo(QSize(1, 1));
  window.resize(window.size().boundedTo(room));
  const std::optional<QPoint> centre =
      overShown ? std::optional<QPoint>(over->frameGeometry().center()) : std::nullopt;
  const QRect frame = PlacedWindowFrame(window.size() + allowance, area, centre);
  window.move(frame.topLeft());
}

}  // namespace halyard
