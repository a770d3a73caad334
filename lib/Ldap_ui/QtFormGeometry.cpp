/*
 * Reads and changes one widget's position, size and window state through plain integers, and
 * reports the screen measures that go with them. It holds only a reference to the window, so the
 * window must outlive it. Nothing is cached: every getter asks Qt or the desktop again.
 */
#include "Ldap_ui/QtFormGeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "ui/VCLUtilUI.h"

namespace halyard {

namespace {

constexpr int kNormal = 0;
constexpr int kMinimized = 1;
constexpr int kMaximized = 2;

// The 1024 by 768 fallback keeps the sizes non-zero when Qt reports no screen.
QRect PrimaryScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

TQtFormGeometry::TQtFormGeometry(QWidget& window, std::string formName)
    : FWindow(window), FFormName(std::move(formName)) {}

int TQtFormGeometry::WindowState() {
  // Tested first because Qt can flag a window as minimized and maximized at once; such a window
  // counts as minimized.
  if (FWindow.isMinimized()) return kMinimized;
  if (FWindow.isMaximized()) return kMaximized;
  return kNormal;
}

void TQtFormGeometry::SetWindowState(int state) {
  // Replaces the whole state; any value other than the two named ones gives a normal window.
  FWindow.setWindowState(state == kMaximized   ? Qt::WindowMaximized
                         : state == kMinimized ? Qt::WindowMinimized
                                               : Qt::WindowNoState);
}

int TQtFormGeometry::Left() { return FWindow.x(); }
int TQtFormGeometry::Top() { return FWindow.y(); }
int TQtFormGeometry::Width() { return FWindow.width(); }
int TQtFormGeometry::Height() { return FWindow.height(); }
// A move to where the window is already is left out: it would mark a window not yet placed as
// placed, and Qt would no longer centre a dialog over its owner.
void TQtFormGeometry::SetLeft(int value) {
  if (value != FWindow.x()) FWindow.move(value, FWindow.y());
}
void TQtFormGeometry::SetTop(int value) {
  if (value != FWindow.y()) FWindow.move(FWindow.x(), value);
}
void TQtFormGeometry::SetWidth(int value) { FWindow.resize(value, FWindow.height()); }
void TQtFormGeometry::SetHeight(int value) { FWindow.resize(FWindow.width(), value); }

void TQtFormGeometry::NormalBounds(int& left, int& top, int& right, int& bottom) {
  TRect r;
  // Without a normal rectangle, the current geometry stands in, so the four outputs are always
  // set.
  if (!GetNormalWindowRect(&FWindow, r)) r = ToTRect(FWindow.geometry());
  left = r.Left;
  top = r.Top;
  right = r.Right;
  bottom = r.Bottom;
}

int TQtFormGeometry::ScreenWidth() { return PrimaryScreen().width(); }
int TQtFormGeometry::ScreenHeight() { return PrimaryScreen().height(); }
// Subtracting Left matters when the desktop starts left of zero: from -1920 to 1920 gives 3840.
int TQtFormGeometry::DesktopWidth() { return DesktopRect().Right - DesktopRect().Left; }
int TQtFormGeometry::DesktopHeight() { return DesktopRect().Bottom - DesktopRect().Top; }

double TQtFormGeometry::Scale() {
  // 96 dots per inch is scale 1.0, so 144 gives 1.5.
  QScreen* screen = FWindow.screen();
  return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

}  // namespace halyard
