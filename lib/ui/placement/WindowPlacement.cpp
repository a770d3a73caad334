#include "ui/placement/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/placement/ScreenRule.h"

namespace halyard {

QRect PlacedWindowFrame(const QSize& size, const QRect& area, std::optional<QPoint> centre) {
  QRect frame(QPoint(0, 0), size.boundedTo(area.size()));
  frame.moveCenter(centre.value_or(area.center()));
  return RectWithinArea(area, frame, QMargins());
}

void PlaceWindowOnScreen(QWidget& window, const QWidget* over) {
  const bool overShown = over && over->isVisible();
  QScreen* screen = overShown ? over->screen() : nullptr;
  if (!screen) screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  CentreWithinScreen(window, overShown ? over->frameGeometry().center()
                                       : screen->availableGeometry().center());
}

}  // namespace halyard
