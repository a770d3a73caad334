#include "ui/placement/ScreenRule.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace halyard {

TRect FitRectInside(const TRect& bounds, const TRect& r) {
  return ToTRect(RectWithinArea(ToQRect(bounds), ToQRect(r), QMargins()));
}

QMargins WindowFrameRoom(const QWidget& window) {
  const Qt::WindowType type = window.windowType();
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::Popup ||
      type == Qt::ToolTip || type == Qt::SplashScreen)
    return QMargins();
  // The title bar above, the rest of the room below; half the room on either side.
  return QMargins(kWindowFrameRoom / 2, kWindowTitleRoom, kWindowFrameRoom / 2,
                  kWindowFrameRoom - kWindowTitleRoom);
}

QRect RectWithinArea(const QRect& area, const QRect& wanted, const QMargins& frame,
                     QSize minimum) {
  const QRect room = area.marginsRemoved(frame);
  QRect placed(wanted.topLeft(),
               wanted.size().boundedTo(room.size()).expandedTo(minimum.expandedTo(QSize(0, 0))));
  if (placed.right() > room.right()) placed.moveRight(room.right());
  if (placed.bottom() > room.bottom()) placed.moveBottom(room.bottom());
  if (placed.left() < room.left()) placed.moveLeft(room.left());
  if (placed.top() < room.top()) placed.moveTop(room.top());
  return placed;
}

QRect AvailableAreaFor(const QWidget& window, const QRect& wanted) {
  const QScreen* best = nullptr;
  long bestShare = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect share = screen->geometry().intersected(wanted);
    const long size = share.isEmpty() ? 0 : static_cast<long>(share.width()) * share.height();
    if (size > bestShare) {
      best = screen;
      bestShare = size;
    }
  }
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  if (!best && owner) best = owner->screen();
  if (!best) best = window.screen();
  if (!best) best = QGuiApplication::primaryScreen();
  return best ? best->availableGeometry() : wanted;
}

TRect ToTRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const TRect& rect) {
  return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

TRect DesktopRect() {
  QRect desktop;
  for (QScreen* screen : QGuiApplication::screens()) desktop = desktop.united(screen->geometry());
  return ToTRect(desktop);
}

TRect KeepRectOnDesktop(const TRect& r) {
  return FitRectInside(DesktopRect(), r);
}

namespace {

// A window placed already: moved by the program or the user, or shown (which places it).
bool Placed(const QWidget& window) {
  return window.testAttribute(Qt::WA_Moved) || window.isVisible();
}

// Where `window` is to be sized: its place when it has one, else over its owner (where Qt
// centres it), else where it stands.
QRect SizingRect(const QWidget& window, QSize wanted) {
  if (Placed(window)) return QRect(window.geometry().topLeft(), wanted);
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  if (owner && owner != &window) {
    QRect over(QPoint(), wanted);
    over.moveCenter(owner->geometry().center());
    return over;
  }
  return QRect(window.geometry().topLeft(), wanted);
}

}  // namespace

QSize SizeWithinScreen(const QWidget& window, QSize wanted) {
  const QRect at = SizingRect(window, wanted);
  return RectWithinArea(AvailableAreaFor(window, at), at, WindowFrameRoom(window),
                        window.minimumSize())
      .size();
}

void ResizeWithinScreen(QWidget& window, QSize wanted) {
  const QRect at = SizingRect(window, wanted);
  const QRect kept =
      RectWithinArea(AvailableAreaFor(window, at), at, WindowFrameRoom(window), window.minimumSize());
  // Any move, even to where the window is, marks it as placed: Qt then no longer centres a
  // dialog over its owner when it shows.
  if (Placed(window))
    window.setGeometry(kept);
  else
    window.resize(kept.size());
}

void PlaceWithinScreen(QWidget& window, const QRect& wanted) {
  window.setGeometry(RectWithinArea(AvailableAreaFor(window, wanted), wanted,
                                    WindowFrameRoom(window), window.minimumSize()));
}

void CentreWithinScreen(QWidget& window, std::optional<QPoint> centre) {
  QRect wanted(QPoint(0, 0), window.size());
  wanted.moveCenter(centre.value_or(AvailableAreaFor(window, window.geometry()).center()));
  PlaceWithinScreen(window, wanted);
}

bool GetNormalWindowRect(const QWidget* window, TRect& r) {
  if (!window || !window->isWindow()) return false;
  const bool restored =
      !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  QRect normal = restored ? window->geometry() : window->normalGeometry();
  if (!normal.isValid()) normal = window->geometry();
  r = ToTRect(normal);
  return true;
}

}  // namespace halyard
