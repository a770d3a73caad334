#include "ui/placement/BringForward.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "ui/placement/ScreenRule.h"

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

void SetStaysOnTop(QWidget& window, bool onTop) {
  QWidget& top = *window.window();
  if (top.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const Qt::WindowFlags flags = top.windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
  QWindow* native = top.windowHandle();
  if (!native) {
    top.setWindowFlags(flags);
    return;
  }
  // The widget's record of its flags, which it makes its next native window with, and the
  // platform window's own.
  top.overrideWindowFlags(flags);
  native->setFlags(flags);
}

}  // namespace halyard
