// Smoke test on a real X display (Xvfb, CTest label gui): the built program runs as the tray
// application; a letter with "re:" copied as RTF brings up the shaped logo, a double click on it
// shows the letter in the main window, whose screenshot is saved as main-window.png. Bare Xvfb
// has no notification area, so the main window is also shown at start.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Halyard/HalyardSecondCopy.h"
#include "ui/UiTestSupport.h"

// Last: Xlib's macros would break the program's own headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace halyard {
namespace {

struct TShownWindow {
  xcb_window_t Id = 0;
  QRect Geometry;
};

// The viewable top-level windows of process `pid` with their place on the screen.
std::vector<TShownWindow> ShownWindowsOf(xcb_connection_t* x, xcb_window_t root, pid_t pid) {
  static const char kPidAtom[] = "_NET_WM_PID";
  xcb_intern_atom_reply_t* atomReply = xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(kPidAtom)), kPidAtom),
      nullptr);
  const xcb_atom_t pidAtom = atomReply ? atomReply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(atomReply);
  std::vector<TShownWindow> shown;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
  if (!tree) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        x, xcb_get_property(x, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours = property && xcb_get_property_value_length(property) == 4 &&
                      *static_cast<std::uint32_t*>(xcb_get_property_value(property)) ==
                          static_cast<std::uint32_t>(pid);
    std::free(property);
    if (!ours) continue;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        x, xcb_get_window_attributes(x, children[i]), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) continue;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
    if (geometry)
      shown.push_back({children[i], QRect(geometry->x, geometry->y, geometry->width,
                                          geometry->height)});
    std::free(geometry);
  }
  std::free(tree);
  return shown;
}

// Waits while serving this process's events (the clipboard is ours to hand out).
bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
    QThread::msleep(20);
  }
  return done();
}

void CopyLetter(int number) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 Dear Dr Chen,\\par\\par "
      "{\\b Re: John Citizen, born 02/03/1961}\\par\\par Thank you for seeing John, who has had "
      "chest pain on exertion for three weeks (letter " +
      std::to_string(number) +
      ").\\par\\par Kind regards,\\par Dr Alice Smith\\par}";
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(rtf));
  QGuiApplication::clipboard()->setMimeData(data);
}

void DoubleClickAt(Display* display, const QPoint& point) {
  XTestFakeMotionEvent(display, -1, point.x(), point.y(), CurrentTime);
  XSync(display, False);
  for (int click = 0; click < 2; ++click) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
  }
}

int LightPixels(const QImage& image) {
  int light = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) > 200) ++light;
  return light;
}

QString ScreenshotFolder() {
  const char* folder = std::getenv("HALYARD_SCREENSHOT_DIR");
  return folder && *folder ? QString::fromLocal8Bit(folder)
                           : QStringLiteral(HALYARD_SCREENSHOT_DIR);
}

TEST(HalyardTrayGuiTest, CopiedLetterShowsTheLogoAndDoubleClickOpensItInTheMainWindow) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  // The process's one application object, shared with its other tests.
  EnsureApplication();
  QGuiApplication& application = *qGuiApp;
  auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr) << "not on X11";
  xcb_connection_t* x = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

  THalyardSecondStart start;
  TChildProcess& program = start.StartProgram(false);
  // The letter on the clipboard at the program's start is never offered: copy new ones until
  // the logo shows.
  TShownWindow logo;
  int letter = 0;
  const bool logoShown = ServeUntil(
      [&] {
        for (const TShownWindow& window : ShownWindowsOf(x, root, program.Id())) {
          if (window.Geometry.size() == QSize(240, 96)) {
            logo = window;
            return true;
          }
        }
        static auto lastCopy = std::chrono::steady_clock::time_point();
        if (std::chrono::steady_clock::now() - lastCopy > std::chrono::milliseconds(1500)) {
          CopyLetter(++letter);
          lastCopy = std::chrono::steady_clock::now();
        }
        return false;
      },
      std::chrono::seconds(40));
  ASSERT_TRUE(logoShown) << "the logo never showed";
  // At the screen's bottom right.
  EXPECT_GT(logo.Geometry.left(), application.primaryScreen()->geometry().width() / 2);
  // Painted once its white lettering shows (an unpainted window grabs black).
  QImage logoShot;
  EXPECT_TRUE(ServeUntil(
      [&] {
        logoShot = application.primaryScreen()->grabWindow(logo.Id).toImage();
        return LightPixels(logoShot) > 200;
      },
      std::chrono::seconds(10)))
      << "the logo was never painted";
  EXPECT_TRUE(logoShot.save(ScreenshotFolder() + QStringLiteral("/tray-logo.png")));

  DoubleClickAt(x11->display(), logo.Geometry.center());
  TShownWindow mainWindow;
  ASSERT_TRUE(ServeUntil(
      [&] {
        for (const TShownWindow& window : ShownWindowsOf(x, root, program.Id()))
          if (window.Geometry.width() >= 640) mainWindow = window;
        return mainWindow.Id != 0;
      },
      std::chrono::seconds(20)))
      << "the main window never showed";
  // Painted with the letter in its editor: mostly light, with dark text in the editor's part.
  QImage shot;
  EXPECT_TRUE(ServeUntil(
      [&] {
        shot = application.primaryScreen()->grabWindow(mainWindow.Id).toImage();
        const QImage editor = shot.copy(0, shot.height() / 3, shot.width() / 2, shot.height() / 3);
        int dark = 0;
        for (int y = 0; y < editor.height(); ++y)
          for (int xPos = 0; xPos < editor.width(); ++xPos)
            if (qGray(editor.pixel(xPos, y)) < 80) ++dark;
        return LightPixels(shot) > shot.width() * shot.height() / 2 && dark > 300;
      },
      std::chrono::seconds(10)))
      << "the main window never showed the letter";
  EXPECT_TRUE(shot.save(ScreenshotFolder() + QStringLiteral("/main-window.png")));
}

}  // namespace
}  // namespace halyard
