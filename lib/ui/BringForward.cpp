#include "ui/BringForward.h"

#include <QGuiApplication>
#include <QWidget>

#include "ui/VCLUtilUI.h"

namespace halyard {

void BringForward(QWidget& window) {
  QWidget& top = *window.window();
  const Qt::WindowStates state = top.windowState();
  if (state & Qt::WindowMinimized) top.setWindowState(state & ~Qt::WindowMinimized);
  // One whose middle is on no screen (a screen taken away) is put back by the screen's rule.
  if (!(top.windowState() & Qt::WindowMaximized) &&
      !QGuiApplication::screenAt(top.frameGeometry().center()))
    PlaceWithinScreen(top, top.geometry());
  top.show();
  top.raise();
  top.activateWindow();
}

}  // namespace halyard
