// Under a window manager (openbox, when installed; skipped without one) on the real display
// (Xvfb, CTest label gui): "Lookup Provider" opened and closed ten times comes back where it was,
// its frame's corner within a pixel, its size the same; maximized, its restored place is read in
// the same terms (the frame's corner, the client's size). Picture staff-lookup-place.png.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Ldap_ui/QtFormGeometry.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "platform/ChildProcess.h"
#include "support/FakeSettings.h"
#include "ui/UiTestSupport.h"
#include "ui/X11Windows.h"

namespace halyard {
namespace {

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
        10000);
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

bool Near(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }

class StaffPlaceTest : public TStaffLoopbackTest {};

TEST_F(StaffPlaceTest, OpenedAndClosedTenTimesTheLookupStaysWhereItWas) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  TOpenbox windowManager;
  if (!windowManager.Running()) GTEST_SKIP() << "no window manager (openbox) to run";
  TRef<TFakeSettings> settings = MakeRef<TFakeSettings>();
  RunningTestFramework().FSettings = settings;
  // Where the person left it the first time: its frame's corner.
  const QPoint corner(200, 150);
  QSize size;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    auto dialog = std::make_unique<TFrmStaffLookup>();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(PumpUntil([&] { return Framed(*dialog); }, 10000)) << "framed by openbox";
    if (round == 0) {
      dialog->move(corner);
      size = dialog->size();
    }
    EXPECT_TRUE(PumpUntil([&] { return Near(dialog->frameGeometry().topLeft(), corner); }, 5000))
        << "the frame at " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y()
        << ", the client at " << dialog->geometry().x() << "," << dialog->geometry().y();
    EXPECT_EQ(dialog->size(), size);
    if (round == 9) {
      EXPECT_TRUE(SaveScreenArea(QRect(0, 0, 1280, 1024), std::string(HALYARD_SCREENSHOT_DIR) +
                                                               "/staff-lookup-place.png"));
    }
    if (round == 5) {
      // Maximized, the restored place reads as the normal one does.
      dialog->showMaximized();
      ASSERT_TRUE(PumpUntil([&] { return dialog->isMaximized(); }, 5000));
      TQtFormGeometry geometry(*dialog, "probe");
      int left = 0, top = 0, right = 0, bottom = 0;
      geometry.NormalBounds(left, top, right, bottom);
      EXPECT_TRUE(Near(QPoint(left, top), corner)) << left << "," << top;
      EXPECT_EQ(QSize(right - left, bottom - top), size);
      dialog->showNormal();
      ASSERT_TRUE(PumpUntil(
          [&] { return !dialog->isMaximized() && Near(dialog->frameGeometry().topLeft(), corner); },
          5000));
    }
    dialog.reset();
  }
  RunningTestFramework().FSettings = nullptr;
}

}  // namespace
}  // namespace halyard
