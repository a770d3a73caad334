// The check that windows come back where a person left them, for the real-window tests (Xvfb,
// CTest label gui) of windows that keep their place: openbox on the display, started before the
// windows' process connects to it (a window manager started after the toolkit connected is not
// asked for the frame's extents), then the test run again in a process of its own under it, twice,
// the second reading the places the first saved, as after a restart. Each kind of window is
// opened and closed again and again, left where it opened or dragged by its title bar as a person
// drags it, and comes back where it was left: its frame's corner within a pixel, its size the
// same; maximized, its restored place reads in the same terms; dragged half past the screen's
// edge, it comes back on the screen beside that edge. Header only: the executables that include
// it link xcb, Xlib and XTEST (tests/Halyard/DemoInput.cpp).
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Halyard/DemoInput.h"
#include "core/ebStorageIntf.h"
#include "platform/ChildProcess.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/X11Windows.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"

extern char** environ;

namespace halyard::placed {

// Set in the windows' process: the file the places are kept in between its runs.
inline constexpr const char* kUnderWindowManager = "HALYARD_PLACE_UNDER_WM";

// The bound of a wait on the window manager, which a loaded machine makes slower.
inline int PlaceWaitBound() { return static_cast<int>(TestTimeouts::Long().count()) * 3; }

inline xcb_window_t Root(xcb_connection_t* x) { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }

// The window manager's check window (_NET_SUPPORTING_WM_CHECK on the root): set once it manages
// windows.
inline bool WindowManagerRuns(xcb_connection_t* x) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x, xcb_get_property(x, 0, Root(x), Atom(x, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  const bool set = reply && xcb_get_property_value_length(reply) >= 4;
  std::free(reply);
  return set;
}

// openbox on the test's display while it lives; Running() once it manages windows.
class TOpenbox {
 public:
  TOpenbox() {
    const char* const candidates[] = {"/usr/bin/openbox", "/usr/local/bin/openbox"};
    for (const char* path : candidates)
      if (FPath.empty() && std::filesystem::exists(path)) FPath = path;
    if (FPath.empty()) return;
    TSpawnRequest request;
    request.Arguments = {"/bin/sh", "-c", "exec \"$0\" --sm-disable >/dev/null 2>&1", FPath};
    FProcess = std::make_unique<TChildProcess>(request);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(PlaceWaitBound());
    while (!(FRunning = WindowManagerRuns(x)) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    xcb_disconnect(x);
  }
  // It ends with the test: left running, it would manage the next test's windows.
  ~TOpenbox() {
    if (!FProcess) return;
    FProcess->Kill();
    FProcess->Wait(10000);
  }
  bool Installed() const { return !FPath.empty(); }
  bool Running() const { return FRunning; }

 private:
  std::string FPath;
  std::unique_ptr<TChildProcess> FProcess;
  bool FRunning = false;
};

// The shown window's frame as the window system has it now (the widget's own reading keeps the
// margins it read last, until the window moves).
inline QRect Frame(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle && window.isVisible() ? handle->frameGeometry() : window.frameGeometry();
}

// Framed by the window manager: the title bar above the client.
inline bool Framed(const QWidget& window) { return Frame(window).top() < window.geometry().top(); }

// Taken into a frame of the window manager's, as the X server has it.
inline bool InAFrame(const QWidget& window) {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
      x, xcb_query_tree(x, static_cast<xcb_window_t>(window.winId())), nullptr);
  const bool framed = tree && tree->parent != tree->root;
  std::free(tree);
  xcb_disconnect(x);
  return framed;
}

// Events pumped until `done` holds, for at most `ms`: true once it held (PumpUntil asks again at
// the end, and a window the window manager is still moving can be there one look and gone the
// next).
inline bool PumpUntilSeen(const std::function<bool()>& done, int ms) {
  bool seen = false;
  PumpUntil([&] { return seen = seen || done(); }, ms);
  return seen;
}

// The client's place on the screen as the X server has it.
inline QPoint ServerPlace(const QWidget& window) {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  xcb_translate_coordinates_reply_t* where = xcb_translate_coordinates_reply(
      x, xcb_translate_coordinates(x, static_cast<xcb_window_t>(window.winId()), Root(x), 0, 0),
      nullptr);
  const QPoint place = where ? QPoint(where->dst_x, where->dst_y) : QPoint(-1, -1);
  std::free(where);
  xcb_disconnect(x);
  return place;
}

// The window stands where the toolkit has it: shown, and its client where the X server has it
// (a window manager that placed the window anew has told the program so).
inline bool Settled(const QWidget& window) {
  return window.isVisible() && window.geometry().topLeft() == ServerPlace(window);
}

// Closed as the X server and the window manager have it: unmapped and taken out of its frame (a
// window shown again before that is framed and then unframed by the late withdrawal).
inline bool Withdrawn(const QWidget& window) {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  const auto id = static_cast<xcb_window_t>(window.winId());
  const bool shown = IsViewable(x, id);
  xcb_disconnect(x);
  return !window.isVisible() && !shown && !InAFrame(window);
}

inline bool Near(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }

inline std::string Said(QPoint at) { return std::to_string(at.x()) + "," + std::to_string(at.y()); }

// What a wait that ran out saw of `window`: its frame and client, whether the X server has it
// in a frame, whether the window manager still runs, and where the step wanted the frame.
inline std::string Scene(const QWidget& window, QPoint wanted) {
  std::ostringstream scene;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  scene << "the frame at " << Said(Frame(window).topLeft()) << " "
        << Frame(window).width() << "x" << Frame(window).height()
        << ", the client at " << Said(window.geometry().topLeft()) << " "
        << window.width() << "x" << window.height() << ", the frame wanted at " << Said(wanted)
        << "; shown " << (window.isVisible() ? "yes" : "no") << ", exposed "
        << (window.windowHandle() && window.windowHandle()->isExposed() ? "yes" : "no")
        << ", in a frame of the window manager's " << (InAFrame(window) ? "yes" : "no")
        << ", the client where the X server has it " << (Settled(window) ? "yes" : "no")
        << ", the window manager " << (WindowManagerRuns(x) ? "runs" : "is gone");
  xcb_disconnect(x);
  return scene.str();
}

// The window dragged by its title bar to put its frame's corner at `corner`, as a person moves
// it: the window manager moves the frame, and the program is told only that it was moved.
inline void MoveAsAPersonDoes(const QWidget& window, QPoint corner) {
  const QRect frame = Frame(window);
  const QPoint grip(frame.left() + 60, frame.top() + (window.geometry().top() - frame.top()) / 2);
  const QPoint to = grip + (corner - frame.topLeft());
  Display* display = OpenXDisplay();
  if (!display) return;
  DragPointer(display, grip.x(), grip.y(), to.x(), to.y());
  CloseXDisplay(display);
}

struct TPlaceCase {
  const char* Name;
  // The settings section's form name.
  const char* FormName;
  std::function<std::unique_ptr<QWidget>()> Make;
  // Shown with a frame of the window manager's (a title bar).
  bool Framed;
  // For a window that closing hides (the program's main window): made once for all the rounds,
  // shown and shown again by this, closed with close(); destroyed at the end, which saves its
  // place. Without it each round makes the window, shows it and destroys it.
  std::function<void(QWidget&)> Reopen = nullptr;
};

// The file of the places in the windows' process; null in the first one.
inline const char* PlacesFile() { return std::getenv(kUnderWindowManager); }

// In the first process: openbox started, then the running test run twice in a process of its own
// under it (PlacesFile() set there), the second reading the places the first left; each run's
// output is shown.
inline void RunPlacedWindowsUnderOpenbox() {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  TOpenbox windowManager;
  if (!windowManager.Installed()) GTEST_SKIP() << "no window manager (openbox) installed";
  ASSERT_TRUE(windowManager.Running()) << "openbox did not start managing the display";
  ScopedFolder folder("placed-windows");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string places = folder.File("places");
  for (const char* run : {"first start", "after a restart"}) {
    SCOPED_TRACE(run);
    TSpawnRequest request;
    request.Arguments = {std::filesystem::read_symlink("/proc/self/exe").string(),
                         std::string("--gtest_filter=") + test->test_suite_name() + "." +
                             test->name()};
    request.Environment = std::vector<std::string>();
    for (char** entry = environ; *entry; ++entry) request.Environment->push_back(*entry);
    request.Environment->push_back(std::string(kUnderWindowManager) + "=" + places);
    request.Capture = true;
    TChildProcess windows(request);
    // Bounded above the waits of a run that fails (each ends its case), below the time the
    // suite gives the test.
    const bool ended =
        windows.Wait(static_cast<std::uint32_t>(PlaceWaitBound()) * 8) == TWaitOutcome::Ended;
    if (!ended) windows.Kill();
    std::cout << "The windows' process, " << run << ":\n" << windows.Output();
    EXPECT_TRUE(ended && windows.ExitCode() == 0)
        << "the windows' process " << (ended ? "failed" : "did not end") << ", " << run;
    if (::testing::Test::HasFailure()) return;
  }
}

// The settings section of `formName` on this screen.
inline std::string PlaceSection(const std::string& formName) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  return formName + "-" + std::to_string(screen.width()) + "x" + std::to_string(screen.height());
}
inline constexpr const char* kPlaceKeys[] = {"WindowState", "Left", "Top", "Width", "Height"};

// The places of `cases` in `storage`, read from the file the last run wrote and written to it,
// one key a line.
inline void LoadPlaces(IebStorage& storage, const std::string& path) {
  std::ifstream in(path);
  for (std::string section, key, value; std::getline(in, section, '\t') &&
                                        std::getline(in, key, '\t') && std::getline(in, value);)
    storage.WriteString(section, key, value);
}
inline void KeepPlaces(IebStorage& storage, const std::vector<TPlaceCase>& cases,
                       const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  for (const TPlaceCase& entry : cases) {
    const std::string section = PlaceSection(entry.FormName);
    for (const char* key : kPlaceKeys)
      out << section << "\t" << key << "\t" << storage.ReadString(section, key, "-1") << "\n";
  }
}
// The frame's corner saved for `formName`, if any.
inline std::optional<QPoint> SavedCorner(IebStorage& storage, const std::string& formName) {
  const std::string section = PlaceSection(formName);
  if (!storage.SectionExists(section)) return std::nullopt;
  return QPoint(storage.ReadInteger(section, "Left", -1), storage.ReadInteger(section, "Top", -1));
}

// Dragged half past the screen's right edge from `left` and closed, the window comes back on
// the screen, not where it was before the drag: its top where it was left, its frame's right
// edge at the screen's, inside the room the screen rule keeps there (ui/placement/ScreenRule.h).
inline void ExpectBackBesideTheEdge(const TPlaceCase& entry, QPoint left) {
  SCOPED_TRACE("dragged half past the right edge");
  const int screenRight = QGuiApplication::primaryScreen()->geometry().right();
  const auto open = [&](std::unique_ptr<QWidget>& window) {
    window = entry.Make();
    if (entry.Reopen)
      entry.Reopen(*window);
    else
      window->show();
    return QTest::qWaitForWindowExposed(window.get(), PlaceWaitBound());
  };
  int frameWidth = 0;
  {
    std::unique_ptr<QWidget> window;
    ASSERT_TRUE(open(window)) << Scene(*window, left);
    ASSERT_TRUE(PumpUntilSeen([&] { return Framed(*window) && Near(Frame(*window).topLeft(), left); },
                          PlaceWaitBound()))
        << Scene(*window, left);
    frameWidth = Frame(*window).width();
    const QPoint to(screenRight - frameWidth / 2, left.y());
    MoveAsAPersonDoes(*window, to);
    ASSERT_TRUE(PumpUntilSeen([&] { return Near(Frame(*window).topLeft(), to); }, PlaceWaitBound()))
        << "moved: " << Scene(*window, to);
  }
  std::unique_ptr<QWidget> window;
  ASSERT_TRUE(open(window)) << Scene(*window, left);
  const auto besideTheEdge = [&] {
    const QRect frame = Frame(*window);
    return Framed(*window) && Settled(*window) && std::abs(frame.top() - left.y()) <= 1 &&
           frame.right() <= screenRight && frame.right() >= screenRight - kWindowFrameRoom;
  };
  EXPECT_TRUE(PumpUntil(besideTheEdge, PlaceWaitBound()))
      << Scene(*window, QPoint(screenRight + 1 - frameWidth, left.y()));
}

// In the windows' process: each kind of window, `rounds` times opened, checked where it was left,
// moved as a person moves it on most rounds, and closed; `storage` is where the settings keep
// the places (the user's scope), read from PlacesFile() first and written to it at the end. The
// screen is saved to `picture` at the first kind's last round.
inline void EachComesBackWhereItWasLeft(IebStorage& storage, const std::vector<TPlaceCase>& cases,
                                        int rounds, const std::string& picture) {
  const bool restarted = std::filesystem::exists(PlacesFile());
  LoadPlaces(storage, PlacesFile());
  for (const TPlaceCase& entry : cases) {
    SCOPED_TRACE(entry.Name);
    std::optional<QPoint> left = SavedCorner(storage, entry.FormName);
    if (restarted) {
      ASSERT_TRUE(left) << "saved before the restart";
    }
    QSize size;
    std::unique_ptr<QWidget> kept;
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(round);
      std::unique_ptr<QWidget> made;
      if (entry.Reopen) {
        if (!kept) kept = entry.Make();
        entry.Reopen(*kept);
      } else {
        made = entry.Make();
        made->show();
      }
      QWidget* const window = entry.Reopen ? kept.get() : made.get();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window, PlaceWaitBound()))
          << Scene(*window, left.value_or(QPoint()));
      if (entry.Framed) {
        ASSERT_TRUE(PumpUntilSeen([&] { return Framed(*window); }, PlaceWaitBound()))
            << "not framed by openbox: " << Scene(*window, left.value_or(QPoint()));
      }
      if (!left) left = Frame(*window).topLeft();
      EXPECT_TRUE(PumpUntil(
          [&] { return Settled(*window) && Near(Frame(*window).topLeft(), *left); },
          PlaceWaitBound()))
          << Scene(*window, *left);
      if (size.isEmpty()) size = window->size();
      EXPECT_EQ(window->size(), size);
      if (round == rounds - 1 && &entry == &cases.front()) {
        EXPECT_TRUE(SaveScreenArea(QGuiApplication::primaryScreen()->geometry(), picture));
      }
      if (round == 1 && entry.Framed) {
        // Maximized, the restored place reads as the normal one does: the frame's corner and
        // the client's size.
        window->showMaximized();
        ASSERT_TRUE(PumpUntilSeen([&] { return window->isMaximized(); }, PlaceWaitBound()))
            << Scene(*window, *left);
        TQtFormGeometry geometry(*window, "probe");
        int l = 0, t = 0, r = 0, b = 0;
        geometry.NormalBounds(l, t, r, b);
        EXPECT_TRUE(Near(QPoint(l, t), *left)) << l << "," << t;
        EXPECT_EQ(QSize(r - l, b - t), size);
        window->showNormal();
        ASSERT_TRUE(PumpUntilSeen(
            [&] { return !window->isMaximized() && Near(Frame(*window).topLeft(), *left); },
            PlaceWaitBound()))
            << Scene(*window, *left);
      }
      // Left where it opened on the first round and on every third after (a window reopened
      // unmoved holds its place from the first reopen), else moved, each time somewhere else,
      // inside the room the screen rule keeps around a window (ui/placement/ScreenRule.h).
      if (round % 3 != 0 && !::testing::Test::HasFailure()) {
        const QPoint to(40 + 31 * round + (restarted ? 13 : 0), 60 + 29 * round);
        if (entry.Framed) {
          ASSERT_TRUE(PumpUntilSeen([&] { return InAFrame(*window) && Framed(*window) && Settled(*window); },
                                PlaceWaitBound()))
              << "to drag: " << Scene(*window, *left);
          MoveAsAPersonDoes(*window, to);
        } else {
          window->move(to);
        }
        EXPECT_TRUE(PumpUntilSeen([&] { return Near(Frame(*window).topLeft(), to); },
                              PlaceWaitBound()))
            << "moved: " << Scene(*window, to);
        left = to;
      }
      if (entry.Reopen) {
        window->close();
        ASSERT_TRUE(PumpUntilSeen([&] { return Withdrawn(*window); }, PlaceWaitBound()))
            << "closed: " << Scene(*window, *left);
      }
    }
    kept.reset();
    if (entry.Framed && !::testing::Test::HasFailure()) ExpectBackBesideTheEdge(entry, *left);
  }
  KeepPlaces(storage, cases, PlacesFile());
}

}  // namespace halyard::placed
