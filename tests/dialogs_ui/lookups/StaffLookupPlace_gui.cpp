// Under a window manager (openbox, when installed; skipped without one) on the real display
// (Xvfb, CTest label gui): "Lookup Provider" opened and closed ten times comes back where it was,
// its frame's corner within a pixel, its size the same, and so does each other kind of window that
// keeps its place (a dialog, a main window, a frameless window); maximized, a window's restored
// place is read in the same terms (the frame's corner, the client's size). Picture
// staff-lookup-place.png.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "Ldap_ui/QtFormGeometry.h"
#include "core/ebFrame.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "platform/ChildProcess.h"
#include "support/FakeSettings.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/X11Windows.h"

namespace halyard {
namespace {

// The bound of a wait on the window manager, which a loaded machine makes slower.
int WaitBound() { return static_cast<int>(TestTimeouts::Long().count()) * 3; }

// openbox on the test's display while it lives; Running() once it manages windows.
class TOpenbox {
 public:
  TOpenbox() {
    const char* const candidates[] = {"/usr/bin/openbox", "/usr/local/bin/openbox"};
    const char* found = nullptr;
    for (const char* path : candidates)
      if (!found && std::filesystem::exists(path)) found = path;
    if (!found) return;
    TSpawnRequest request;
    request.Arguments = {"/bin/sh", "-c", "exec \"$0\" --sm-disable >/dev/null 2>&1", found};
    FProcess = std::make_unique<TChildProcess>(request);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t check = Atom(x, "_NET_SUPPORTING_WM_CHECK");
    FRunning = PumpUntil(
        [&] {
          xcb_get_property_reply_t* reply = xcb_get_property_reply(
              x, xcb_get_property(x, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
          const bool set = reply && xcb_get_property_value_length(reply) >= 4;
          std::free(reply);
          return set;
        },
        WaitBound());
    xcb_disconnect(x);
  }
  // It ends with the test: left running, it would manage the next test's windows.
  ~TOpenbox() {
    if (!FProcess) return;
    FProcess->Kill();
    FProcess->Wait(10000);
  }
  bool Running() const { return FRunning; }

 private:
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

struct TPlaceCase {
  const char* Name;
  std::function<std::unique_ptr<QWidget>()> Make;
  int Rounds;
  // Shown with a frame of the window manager's (a title bar).
  bool Framed;
};

class StaffPlaceTest : public TStaffLoopbackTest {};

// Each kind of window that keeps its place, opened and closed again and again under the window
// manager, comes back where it was left: the frame's corner within a pixel, the size the same.
// A frameless window (the tray's logo) has no frame to make up for.
TEST_F(StaffPlaceTest, EachKindOfPlacedWindowComesBackWhereItWasLeft) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  TOpenbox windowManager;
  if (!windowManager.Running()) GTEST_SKIP() << "no window manager (openbox) to run";
  TRef<TFakeSettings> settings = MakeRef<TFakeSettings>();
  RunningTestFramework().FSettings = settings;
  const TPlaceCase cases[] = {
      {"Lookup Provider", [] { return std::make_unique<TFrmStaffLookup>(); }, 10, true},
      {"dialog", [] { return std::make_unique<TPlacedWindow<QDialog>>("frmPlacedDialog"); }, 4,
       true},
      {"main window",
       [] { return std::make_unique<TPlacedWindow<QMainWindow>>("frmPlacedMain"); }, 4, true},
      {"frameless",
       [] {
         return std::make_unique<TPlacedWindow<QWidget>>("frmPlacedLogo",
                                                         Qt::Window | Qt::FramelessWindowHint);
       },
       4, false},
  };
  const QPoint corner(200, 150);
  for (const TPlaceCase& entry : cases) {
    SCOPED_TRACE(entry.Name);
    QSize size;
    for (int round = 0; round < entry.Rounds; ++round) {
      SCOPED_TRACE(round);
      std::unique_ptr<QWidget> window = entry.Make();
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), WaitBound()));
      if (entry.Framed) {
        if (!PumpUntil([&] { return Framed(*window); }, WaitBound())) {
          // Toolkit, not program: a window manager started after the application connected is
          // not asked for the frame's extents; its frame is read from the window tree once, and
          // read while the manager is still moving the window into it, no frame is kept. The
          // program's window manager runs before it starts and tells the extents.
          ASSERT_TRUE(InAFrame(*window)) << "framed by openbox";
          GTEST_SKIP() << "the toolkit missed the frame of the window manager started after it";
        }
      }
      if (round == 0) {
        window->move(corner);
        size = window->size();
      }
      EXPECT_TRUE(PumpUntil([&] { return Near(window->frameGeometry().topLeft(), corner); }, 5000))
          << "the frame at " << window->frameGeometry().x() << "," << window->frameGeometry().y()
          << ", the client at " << window->geometry().x() << "," << window->geometry().y();
      EXPECT_EQ(window->size(), size);
      if (round == entry.Rounds - 1 && entry.Rounds == 10) {
        EXPECT_TRUE(SaveScreenArea(QRect(0, 0, 1280, 1024), std::string(HALYARD_SCREENSHOT_DIR) +
                                                                 "/staff-lookup-place.png"));
      }
      if (round == 1 && entry.Framed) {
        // Maximized, the restored place reads as the normal one does: the frame's corner and
        // the client's size.
        window->showMaximized();
        ASSERT_TRUE(PumpUntil([&] { return window->isMaximized(); }, 5000));
        TQtFormGeometry geometry(*window, "probe");
        int left = 0, top = 0, right = 0, bottom = 0;
        geometry.NormalBounds(left, top, right, bottom);
        EXPECT_TRUE(Near(QPoint(left, top), corner)) << left << "," << top;
        EXPECT_EQ(QSize(right - left, bottom - top), size);
        window->showNormal();
        ASSERT_TRUE(PumpUntil(
            [&] { return !window->isMaximized() && Near(window->frameGeometry().topLeft(), corner); },
            5000));
      }
      window.reset();
    }
  }
  RunningTestFramework().FSettings = nullptr;
}

}  // namespace
}  // namespace halyard
