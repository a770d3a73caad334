#include "ui/placement/FormGeometry.h"

#include <QEvent>
#include <QMargins>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

constexpr int kNormal = 0;
constexpr int kMinimized = 1;
constexpr int kMaximized = 2;

QRect PrimaryScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The keeper's name among the window's children.
constexpr const char* kKeeperName = "halyard-frame-corner-keeper";

// The shown window's frame as the window system has it now. A widget keeps the frame's margins it
// last read and reads them again only when it moves or is resized: read while the window manager
// was still framing the window (its frame 1 by 1, or not there yet), they stay wrong for as long
// as the window stands still. The native window reads them again once the window manager tells
// them.
QRect LiveFrame(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle && window.isVisible() ? handle->frameGeometry() : window.frameGeometry();
}

// Framed by a window manager: the frame's corner is not the client's.
bool IsFramed(const QWidget& window) {
  return LiveFrame(window).topLeft() != window.geometry().topLeft();
}

// The shown window's frame's corner put at `corner`: the client placed by the live margins (a
// move would place it by the margins the widget kept).
void PlaceFrameCorner(QWidget& window, QPoint corner) {
  const QPoint margins = window.geometry().topLeft() - LiveFrame(window).topLeft();
  window.setGeometry(QRect(corner + margins, window.size()));
}

}  // namespace

// The frame's corner put back once the frame is known. Before a window is first shown the window
// manager has not framed it: a move (or a later setGeometry that keeps the window within the
// screen) places the client where the frame was saved, a title bar's height too high. Once shown
// and framed (its margins known), the corner is moved back where it was saved, once; hidden
// first, or shown without a frame (no window manager, where client and frame coincide), nothing
// is moved; a frame partly off the available area is moved onto it as little as it must. A
// window moved again after the restore and before it shows (kept within the screen)
// had its client moved from the frame's corner: that place is the corner. So a restored window is
// not placed anew by a rule of its own (a centring) before it shows: its client would be placed
// there and taken for the frame's corner, the frame a title bar and a border off. A child of the
// window that watches the window's own events only.
class TFrameCornerKeeper : public QObject {
 public:
  TFrameCornerKeeper(QWidget& window, QPoint corner)
      : QObject(&window), FWindow(&window), FCorner(corner) {
    setObjectName(QString::fromLatin1(kKeeperName));
    window.installEventFilter(this);
  }
  ~TFrameCornerKeeper() override {
    if (FWindow) FWindow->removeEventFilter(this);
  }
  void SetCorner(QPoint corner) { FCorner = corner; }
  QPoint Corner() const { return FCorner; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!FWindow || watched != FWindow.data()) return false;
    switch (event->type()) {
      case QEvent::Hide:
        if (FShown) Done();
        break;
      case QEvent::Show:
        FShown = true;
        // Moved again after the restore (kept within the screen): that place is the corner.
        if (!IsFramed(*FWindow)) FCorner = FWindow->pos();
        [[fallthrough]];
      // The frame's margins come with no event of the window's own: tried again on what follows
      // the framing (the window manager's activation, the first paints).
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Paint:
      case QEvent::WindowActivate:
      case QEvent::ActivationChange:
        if (FShown) PutBack();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void PutBack() {
    if (!IsFramed(*FWindow)) return;  // not framed (yet)
    QWidget* window = FWindow;
    Done();
    // The whole frame within the available area, now that its size is known: a place kept
    // partly off the screen comes back beside the screen's edge.
    const QRect frame = LiveFrame(*window);
    const QRect wanted(FCorner, frame.size());
    const QPoint corner =
        RectWithinArea(AvailableAreaFor(*window, wanted), wanted, QMargins()).topLeft();
    if (frame.topLeft() != corner) PlaceFrameCorner(*window, corner);
  }
  void Done() {
    FWindow->removeEventFilter(this);
    FWindow = nullptr;
    setObjectName(QString());
    deleteLater();
  }

  QPointer<QWidget> FWindow;
  QPoint FCorner;
  bool FShown = false;
};

TQtFormGeometry::TQtFormGeometry(QWidget& window, std::string formName)
    : FWindow(window), FFormName(std::move(formName)) {}

TFrameCornerKeeper* TQtFormGeometry::Keeper() const {
  // Only the keeper bears its name.
  return static_cast<TFrameCornerKeeper*>(
      FWindow.findChild<QObject*>(QString::fromLatin1(kKeeperName), Qt::FindDirectChildrenOnly));
}

QPoint TQtFormGeometry::FrameCorner() const {
  // Not shown yet: the corner a restore asked for.
  if (!FWindow.isVisible())
    if (TFrameCornerKeeper* keeper = Keeper()) return keeper->Corner();
  return LiveFrame(FWindow).topLeft();
}

void TQtFormGeometry::PutFrameCorner(QPoint corner) {
  if (FWindow.isVisible() && IsFramed(FWindow)) {
    if (corner != LiveFrame(FWindow).topLeft()) PlaceFrameCorner(FWindow, corner);
    return;
  }
  if (corner != FWindow.pos()) FWindow.move(corner);
  if (TFrameCornerKeeper* keeper = Keeper())
    keeper->SetCorner(corner);
  else
    new TFrameCornerKeeper(FWindow, corner);
}

int TQtFormGeometry::WindowState() {
  if (FWindow.isMinimized()) return kMinimized;
  if (FWindow.isMaximized()) return kMaximized;
  return kNormal;
}

void TQtFormGeometry::SetWindowState(int state) {
  FWindow.setWindowState(state == kMaximized   ? Qt::WindowMaximized
                         : state == kMinimized ? Qt::WindowMinimized
                                               : Qt::WindowNoState);
}

// Left and Top are the frame's corner, Width and Height the client's size, in both kinds of
// reading (here and NormalBounds).
int TQtFormGeometry::Left() { return FrameCorner().x(); }
int TQtFormGeometry::Top() { return FrameCorner().y(); }
int TQtFormGeometry::Width() { return FWindow.width(); }
int TQtFormGeometry::Height() { return FWindow.height(); }
// A move to where the window is already is left out: it would mark a window not yet placed as
// placed, and Qt would no longer centre a dialog over its owner.
void TQtFormGeometry::SetLeft(int value) {
  const QPoint corner = FrameCorner();
  if (value != corner.x()) PutFrameCorner(QPoint(value, corner.y()));
}
void TQtFormGeometry::SetTop(int value) {
  const QPoint corner = FrameCorner();
  if (value != corner.y()) PutFrameCorner(QPoint(corner.x(), value));
}
void TQtFormGeometry::SetWidth(int value) { FWindow.resize(value, FWindow.height()); }
void TQtFormGeometry::SetHeight(int value) { FWindow.resize(FWindow.width(), value); }

void TQtFormGeometry::NormalBounds(int& left, int& top, int& right, int& bottom) {
  // The restored client rectangle, its corner moved out by the frame's margins: the frame's
  // corner and the client's size, as Left, Top, Width and Height read them.
  TRect r;
  if (!GetNormalWindowRect(&FWindow, r)) r = ToTRect(FWindow.geometry());
  const QPoint margins = FWindow.geometry().topLeft() - LiveFrame(FWindow).topLeft();
  left = r.Left - margins.x();
  top = r.Top - margins.y();
  right = left + (r.Right - r.Left);
  bottom = top + (r.Bottom - r.Top);
}

int TQtFormGeometry::ScreenWidth() { return PrimaryScreen().width(); }
int TQtFormGeometry::ScreenHeight() { return PrimaryScreen().height(); }
int TQtFormGeometry::DesktopWidth() { return DesktopRect().Right - DesktopRect().Left; }
int TQtFormGeometry::DesktopHeight() { return DesktopRect().Bottom - DesktopRect().Top; }

double TQtFormGeometry::Scale() {
  QScreen* screen = FWindow.screen();
  return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

}  // namespace halyard
