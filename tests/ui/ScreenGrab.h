// Pictures of windows as the screen shows them, for the gui tests whose window opens a pop-up
// (a drop-down, a completion list) that a widget's own grab() leaves out.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <initializer_list>

namespace halyard {

// The part of the screen the top-level windows of `widgets` cover, each painted first: the
// windows alone, not the bare (black) screen around them. Hidden or null widgets are left out.
inline QPixmap GrabScreenOf(std::initializer_list<QWidget*> widgets) {
  QRect area;
  QScreen* screen = nullptr;
  for (QWidget* widget : widgets) {
    if (widget == nullptr || !widget->isVisible()) continue;
    QWidget* window = widget->window();
    window->repaint();
    area = area.united(window->frameGeometry());
    if (screen == nullptr) screen = window->screen();
  }
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  QCoreApplication::processEvents();
  return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

}  // namespace halyard
