#include "ui/BringForward.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace halyard {

void BringForward(QWidget& window) {
  QWidget& top = *window.window();
  const Qt::WindowStates state = top.windowState();
  if (state & Qt::WindowMinimized) top.setWindowState(state & ~Qt::WindowMinimized);
  if (!(top.windowState() & Qt::WindowMaximized) &&
      !QGuiApplication::screenAt(top.frameGeometry().center())) {
    QScreen* screen = top.screen() ? top.screen() : QGuiApplication::primaryScreen();
    if (screen) top.move(screen->availableGeometry().topLeft());
  }
  top.show();
  top.raise();
  top.activateWindow();
}

}  // namespace halyard
