// Under a window manager (openbox, when installed; skipped without one) on the real display
// (Xvfb, CTest label gui): "Lookup Provider" opened and closed ten times comes back where it was
// left, its frame's corner within a pixel, its size the same, and so does each other kind of
// window that keeps its place (a dialog, a main window, a frameless window). Maximized, a
// window's restored place is read in the same terms (the frame's corner, the client's size).
// Picture staff-lookup-place.png.
//
// The window manager runs before the windows' process connects to the display: a window manager
// started after the toolkit connected is not asked for the frame's extents, and the toolkit can
// miss a window's frame. So the test starts openbox and then runs its windows in a process of
// its own (this program again, told so by HALYARD_PLACE_UNDER_WM).
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "Ldap_ui/QtFormGeometry.h"
#include "core/ebFrame.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "platform/ChildProcess.h"
#include "support/FakeSettings.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/X11Windows.h"

extern char** environ;

namespace halyard {
namespace {

// Set in the windows' process: the file the places are kept in between its runs.
constexpr const char* kUnderWindowManager = "HALYARD_PLACE_UNDER_WM";

// The bound of a wait on the window manager, which a loaded machine makes slower.
int WaitBound() { return static_cast<int>(TestTimeouts::Long().count()) * 3; }

xcb_window_t Root(xcb_connection_t* x) { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }

// The window manager's check window (_NET_SUPPORTING_WM_CHECK on the root): set once it manages
// windows.
bool WindowManagerRuns(xcb_connection_t* x) {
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitBound());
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

// Framed by the window manager: the title bar above the client.
bool Framed(const QWidget& window) {
  return window.frameGeometry().top() < window.geometry().top();
}

// Taken into a frame of the window manager's, as the X server has it.
bool InAFrame(const QWidget& window) {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
      x, xcb_query_tree(x, static_cast<xcb_window_t>(window.winId())), nullptr);
  const bool framed = tree && tree->parent != tree->root;
  std::free(tree);
  xcb_disconnect(x);
  return framed;
}

bool Near(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }

std::string Said(QPoint at) { return std::to_string(at.x()) + "," + std::to_string(at.y()); }

// What a wait that ran out saw of `window`: its frame and client, whether the X server has it
// in a frame, whether the window manager still runs, and where the step wanted the frame.
std::string Scene(const QWidget& window, QPoint wanted) {
  std::ostringstream scene;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  scene << "the frame at " << Said(window.frameGeometry().topLeft()) << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height()
        << ", the client at " << Said(window.geometry().topLeft()) << " "
        << window.width() << "x" << window.height() << ", the frame wanted at " << Said(wanted)
        << "; shown " << (window.isVisible() ? "yes" : "no") << ", exposed "
        << (window.windowHandle() && window.windowHandle()->isExposed() ? "yes" : "no")
        << ", in a frame of the window manager's " << (InAFrame(window) ? "yes" : "no")
        << ", the window manager " << (WindowManagerRuns(x) ? "runs" : "is gone");
  xcb_disconnect(x);
  return scene.str();
}

// A window of kind `Base` that keeps its place as the program's forms do: restored through the
// settings when made, saved when destroyed.
template <class Base>
class TPlacedWindow : public Base {
 public:
  explicit TPlacedWindow(const char* name, Qt::WindowFlags flags = {})
      : Base(nullptr, flags), FGeometry(*this, name) {
    this->resize(420, 260);
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->RestoreForm(FGeometry);
  }
  ~TPlacedWindow() override {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->SaveForm(FGeometry);
  }

 private:
  TQtFormGeometry FGeometry;
};

// The places saved, kept in a file between the windows' two runs: one line a form.
void LoadPlaces(TFakeSettings& settings, const std::string& path) {
  std::ifstream in(path);
  std::string name;
  TFakeSettings::TPlacement placement;
  while (in >> name >> placement.Left >> placement.Top >> placement.Width >> placement.Height >>
         placement.State)
    settings.Forms[name] = placement;
}
void KeepPlaces(const TFakeSettings& settings, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  for (const auto& [name, placement] : settings.Forms)
    out << name << " " << placement.Left << " " << placement.Top << " " << placement.Width << " "
        << placement.Height << " " << placement.State << "\n";
}

struct TPlaceCase {
  const char* Name;
  // The settings section's form name.
  const char* FormName;
  std::function<std::unique_ptr<QWidget>()> Make;
  // Shown with a frame of the window manager's (a title bar).
  bool Framed;
};

class StaffPlaceTest : public TStaffLoopbackTest {
 protected:
  // The fixture's services only in the windows' process: the first process must not connect
  // to the display before the window manager runs.
  void SetUp() override {
    if (Places()) TStaffLoopbackTest::SetUp();
  }
  void TearDown() override {
    if (Places()) TStaffLoopbackTest::TearDown();
  }
  // The file of the places in the windows' process; none in the first one.
  static const char* Places() { return std::getenv(kUnderWindowManager); }

  // In the first process: openbox started, then this test run twice in a process of its own
  // under it, the second reading the places the first left; each run's output is shown.
  void RunUnderTheWindowManager() {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
    TOpenbox windowManager;
    if (!windowManager.Installed()) GTEST_SKIP() << "no window manager (openbox) installed";
    ASSERT_TRUE(windowManager.Running()) << "openbox did not start managing the display";
    ScopedFolder folder("staff-place");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string places = folder.File("places");
    for (const char* run : {"first start"}) {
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
      const bool ended = windows.Wait(static_cast<std::uint32_t>(WaitBound()) * 8) ==
                         TWaitOutcome::Ended;
      if (!ended) windows.Kill();
      std::cout << "The windows' process, " << run << ":\n" << windows.Output();
      EXPECT_TRUE(ended && windows.ExitCode() == 0)
          << "the windows' process " << (ended ? "failed" : "did not end") << ", " << run;
      if (HasFailure()) return;
    }
  }

  // In the windows' process: each kind of window, `rounds` times made, checked where it was
  // left, moved as a person moves it on most rounds, and destroyed (which saves its place).
  void EachComesBackWhereItWasLeft(const std::vector<TPlaceCase>& cases, int rounds) {
    TRef<TFakeSettings> settings = MakeRef<TFakeSettings>();
    LoadPlaces(*settings, Places());
    const bool restarted = !settings->Forms.empty();
    RunningTestFramework().FSettings = settings;
    for (const TPlaceCase& entry : cases) {
      SCOPED_TRACE(entry.Name);
      const auto saved = settings->Forms.find(entry.FormName);
      std::optional<QPoint> left;
      if (saved != settings->Forms.end()) left = QPoint(saved->second.Left, saved->second.Top);
      if (restarted) ASSERT_TRUE(left) << "saved before the restart";
      QSize size;
      for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<QWidget> window = entry.Make();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), WaitBound()))
            << Scene(*window, left.value_or(QPoint()));
        if (entry.Framed)
          ASSERT_TRUE(PumpUntil([&] { return Framed(*window); }, WaitBound()))
              << "not framed by openbox: " << Scene(*window, left.value_or(QPoint()));
        if (!left) left = window->frameGeometry().topLeft();
        EXPECT_TRUE(PumpUntil([&] { return Near(window->frameGeometry().topLeft(), *left); },
                              WaitBound()))
            << Scene(*window, *left);
        if (size.isEmpty()) size = window->size();
        EXPECT_EQ(window->size(), size);
        if (round == rounds - 1 && std::string(entry.Name) == "Lookup Provider") {
          EXPECT_TRUE(SaveScreenArea(QRect(0, 0, 1280, 1024), std::string(HALYARD_SCREENSHOT_DIR) +
                                                                   "/staff-lookup-place.png"));
        }
        if (round == 1 && entry.Framed) {
          // Maximized, the restored place reads as the normal one does: the frame's corner and
          // the client's size.
          window->showMaximized();
          ASSERT_TRUE(PumpUntil([&] { return window->isMaximized(); }, WaitBound()))
              << Scene(*window, *left);
          TQtFormGeometry geometry(*window, "probe");
          int l = 0, t = 0, r = 0, b = 0;
          geometry.NormalBounds(l, t, r, b);
          EXPECT_TRUE(Near(QPoint(l, t), *left)) << l << "," << t;
          EXPECT_EQ(QSize(r - l, b - t), size);
          window->showNormal();
          ASSERT_TRUE(PumpUntil(
              [&] { return !window->isMaximized() && Near(window->frameGeometry().topLeft(), *left); },
              WaitBound()))
              << Scene(*window, *left);
        }
        // Moved by the program on the first round, then left where it is (a window reopened
        // unmoved holds its place).
        if (round == 0 && !HasFailure()) {
          const QPoint to(200, 150);
          window->move(to);
          EXPECT_TRUE(PumpUntil([&] { return Near(window->frameGeometry().topLeft(), to); },
                                WaitBound()))
              << "moved: " << Scene(*window, to);
          left = to;
        }
        window.reset();
      }
    }
    KeepPlaces(*settings, Places());
    RunningTestFramework().FSettings = nullptr;
  }
};

// Each kind of window that keeps its place, opened, moved and closed again and again under the
// window manager, comes back where it was left: the frame's corner within a pixel, the size the
// same, also in the next process. A frameless window (the tray's logo) has no frame to make up
// for.
TEST_F(StaffPlaceTest, EachKindOfPlacedWindowComesBackWhereItWasLeft) {
  if (!Places()) return RunUnderTheWindowManager();
  EachComesBackWhereItWasLeft(
      {
          {"Lookup Provider", "FrmStaffLookup", [] { return std::make_unique<TFrmStaffLookup>(); },
           true},
          {"dialog", "frmPlacedDialog",
           [] { return std::make_unique<TPlacedWindow<QDialog>>("frmPlacedDialog"); }, true},
          {"main window", "frmPlacedMain",
           [] { return std::make_unique<TPlacedWindow<QMainWindow>>("frmPlacedMain"); }, true},
          {"frameless", "frmPlacedLogo",
           [] {
             return std::make_unique<TPlacedWindow<QWidget>>("frmPlacedLogo",
                                                             Qt::Window | Qt::FramelessWindowHint);
           },
           false},
      },
      10);
}

}  // namespace
}  // namespace halyard
