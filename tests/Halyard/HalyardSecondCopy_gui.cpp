// Smoke test on a real X display (Xvfb, CTest label gui): the built program started beside a
// copy that will not stop shows "Another copy of Halyard is still running" in a box, ends with
// code 1 once OK is pressed, and leaves a screenshot of the box in the build folder; started
// beside a running copy of itself with a PDF, it hands the PDF over and ends, and the display's
// tray (one the test holds) gets one icon in all.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Halyard/HalyardSecondCopy.h"
#include "Halyard/HalyardSingleInstance.h"
#include "support/TestHelpers.h"
#include "Halyard/TrayHost.h"
#include "ui/UiTestSupport.h"
#include "ui/X11Windows.h"

namespace halyard {
namespace {

constexpr xcb_keysym_t kReturnKeysym = 0xff0d;

xcb_keycode_t KeycodeOf(xcb_connection_t* x, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(x);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
      x, xcb_get_keyboard_mapping(x, setup->min_keycode, static_cast<std::uint8_t>(count)),
      nullptr);
  xcb_keycode_t keycode = 0;
  if (reply) {
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    for (int i = 0; i < count * perCode && keycode == 0; ++i)
      if (keysyms[i] == keysym)
        keycode = static_cast<xcb_keycode_t>(setup->min_keycode + i / perCode);
  }
  std::free(reply);
  return keycode;
}

// Presses and releases `keycode` in `window`, as a user at the keyboard would.
void PressKey(xcb_connection_t* x, xcb_window_t root, xcb_window_t window, xcb_keycode_t keycode) {
  for (std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = keycode;
    event.time = XCB_CURRENT_TIME;
    event.root = root;
    event.event = window;
    event.child = XCB_NONE;
    event.same_screen = 1;
    xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  }
  xcb_flush(x);
}

// The box is painted once most of it is its light background and some of it dark text; an
// unpainted window grabs black.
bool ShowsDarkTextOnLight(const QImage& image) {
  int dark = 0;
  int light = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int gray = qGray(image.pixel(x, y));
      if (gray < 96) ++dark;
      if (gray > 192) ++light;
    }
  }
  return dark > 200 && light > image.width() * image.height() / 2;
}

// The test process's one application object on the X display, with its connection: shared with
// the other tests of the process, never one of this test's own (see EnsureApplication).
class HalyardSecondCopyGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
    EnsureApplication();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr) << "not on X11";
    x = x11->connection();
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  }
  QScreen& Screen() { return *QGuiApplication::primaryScreen(); }

  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0;
};

TEST_F(HalyardSecondCopyGuiTest, TheStillRunningBoxShowsAndOKEndsTheStartWithCodeOne) {
  THalyardSecondStart start;
  ASSERT_TRUE(start.HoldTheName()) << "the stand-in never held the name";
  TChildProcess& program = start.StartProgram(true);
  xcb_window_t box = 0;
  ASSERT_TRUE(WaitUntil([&] { return (box = ShownWindowOf(x, root, program.Id())) != 0; },
                        WindowWait()))
      << "no window of the program showed";

  QImage shot;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shot = Screen().grabWindow(box).toImage();
        return ShowsDarkTextOnLight(shot);
      },
      WindowWait()))
      << "the box never showed its message";
  EXPECT_TRUE(shot.save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/second-copy.png")));
  EXPECT_GE(shot.width(), 250);
  EXPECT_NE(start.AskedOfTheHolder().find("shutdown"), std::string::npos);

  const xcb_keycode_t returnKey = KeycodeOf(x, kReturnKeysym);
  ASSERT_NE(returnKey, 0) << "no key gives Return";
  PressKey(x, root, box, returnKey);
  ASSERT_EQ(program.Wait(WindowWaitMs()), TWaitOutcome::Ended) << "OK did not end the program";
  EXPECT_EQ(program.ExitCode(), 1) << program.Output();
}

// "-killrunning" and "-uninstall", as a script runs them, over a running copy that keeps its
// record (its user's No) and over one that never answers (stopped, as a hung copy is): each ends
// with 1 within the stop's answer time, says why on standard error and in the log, and shows no
// window meanwhile.
TEST_F(HalyardSecondCopyGuiTest, KillRunningAndUninstallOverACopyThatStaysEndWithOneAndNoWindow) {
  const struct {
    const char* Holder;
    bool Hung;
    const char* Said;
  } holders[] = {{"keeps its record", false, kHalyardStillRunningText},
                 {"never answers", true, kHalyardNotAnsweringText}};
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.Holder);
    THalyardSecondStart start;
    ASSERT_TRUE(start.HoldTheName("stay")) << "the stand-in never held the name";
    if (holder.Hung) {
      ASSERT_EQ(::kill(start.HolderId(), SIGSTOP), 0);
    }
    // Both at once: a copy that never answers holds each for the whole answer time.
    std::vector<std::unique_ptr<TChildProcess>> commands;
    for (const char* command : {"-killrunning", "-uninstall"})
      commands.push_back(start.SpawnCommand({command}));
    const auto bound = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(kHalyardStopAnswerMs + 5000);
    std::vector<bool> ended(commands.size(), false);
    while (std::count(ended.begin(), ended.end(), true) < static_cast<long>(ended.size()) &&
           std::chrono::steady_clock::now() < bound) {
      for (std::size_t i = 0; i < commands.size(); ++i) {
        if (ended[i]) continue;
        EXPECT_EQ(ShownWindowOf(x, root, commands[i]->Id()), 0u) << "a window showed";
        ended[i] = commands[i]->Wait(100) == TWaitOutcome::Ended;
      }
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
      SCOPED_TRACE(i == 0 ? "-killrunning" : "-uninstall");
      ASSERT_TRUE(ended[i]) << "the command did not end within the answer time";
      EXPECT_EQ(commands[i]->ExitCode(), 1) << commands[i]->Output();
      EXPECT_NE(commands[i]->Output().find(holder.Said), std::string::npos)
          << commands[i]->Output();
    }
    EXPECT_TRUE(start.DataFolderHolds(holder.Said)) << "the log says nothing";
  }
}

// The shown top-level windows of process `pid` smaller than `limit`: boxes, not the main window.
std::vector<xcb_window_t> ShownBoxesOf(xcb_connection_t* x, xcb_window_t root, pid_t pid,
                                       QSize limit) {
  const xcb_atom_t pidAtom = Atom(x, "_NET_WM_PID");
  std::vector<xcb_window_t> boxes;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
  if (!tree) return boxes;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    if (WindowPid(x, children[i], pidAtom) != static_cast<std::uint32_t>(pid) ||
        !IsViewable(x, children[i]))
      continue;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
    if (geometry && geometry->width < limit.width() && geometry->height < limit.height())
      boxes.push_back(children[i]);
    std::free(geometry);
  }
  std::free(tree);
  return boxes;
}

// With no copy running, a PDF named at start (a relative path of the program's folder) is opened
// by the tray application's main window: a file that is not there is reported in a box that names
// its absolute path (the screenshot pdf-at-start.png shows it).
TEST_F(HalyardSecondCopyGuiTest, APDFNamedAtStartIsOpenedByTheMainWindow) {
  THalyardSecondStart start;
  TChildProcess& program = start.StartProgram(true, {"missing.pdf"});
  // Smaller than the main window, larger than the tray's logo (240 x 96).
  std::vector<xcb_window_t> boxes;
  ASSERT_TRUE(WaitUntil(
      [&] {
        boxes = ShownBoxesOf(x, root, program.Id(), QSize(600, 400));
        std::erase_if(boxes, [&](xcb_window_t window) {
          xcb_get_geometry_reply_t* geometry =
              xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
          const bool logo = geometry && geometry->width == 240 && geometry->height == 96;
          std::free(geometry);
          return logo;
        });
        return !boxes.empty();
      },
      WindowWait()))
      << "the PDF given at start was never opened";
  QImage shot;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shot = Screen().grabWindow(boxes.front()).toImage();
        return ShowsDarkTextOnLight(shot);
      },
      WindowWait()))
      << "the box never showed its message";
  EXPECT_TRUE(shot.save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/pdf-at-start.png")));
}

// Two starts of the real program: the second, given a PDF, hands it to the first (which opens a
// window for it) and ends with code 0 at once, without a tray icon of its own; the first keeps its
// one icon.
TEST_F(HalyardSecondCopyGuiTest, ASecondStartHandsItsPDFToTheFirstAndAddsNoTrayIcon) {
  TTrayHost tray;
  ASSERT_TRUE(tray.Owns()) << "another tray holds the selection";
  THalyardSecondStart start;
  TChildProcess& first = start.StartProgram(true);
  ASSERT_TRUE(WaitUntil([&] { return tray.DockedBy(first.Id()) > 0; }, WindowWait()))
      << "the first copy showed no tray icon";
  // What the first copy shows before it is handed anything (its logo, a fallback window).
  const std::vector<xcb_window_t> before = ShownBoxesOf(x, root, first.Id(), QSize(100000, 100000));
  const auto showsAnotherWindow = [&] {
    for (xcb_window_t window : ShownBoxesOf(x, root, first.Id(), QSize(100000, 100000)))
      if (std::find(before.begin(), before.end(), window) == before.end()) return true;
    return false;
  };

  const std::string pdf = start.PlaceFile(
      "letter.pdf",
      "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
  TChildProcess& second = start.RunCommand({pdf}, WindowWaitMs());
  ASSERT_EQ(second.Wait(0), TWaitOutcome::Ended) << "the second start did not end";
  EXPECT_EQ(second.ExitCode(), 0) << second.Output();
  // The first copy opens it: its main window, or a box about the document.
  EXPECT_TRUE(WaitUntil(showsAnotherWindow, WindowWait()))
      << "the first copy never opened the PDF handed to it";
  EXPECT_EQ(first.Wait(0), TWaitOutcome::TimedOut) << "the first copy ended: " << first.Output();
  EXPECT_EQ(tray.DockedBy(second.Id()), 0u) << "the second start showed a tray icon";
  EXPECT_EQ(tray.DockedBy(first.Id()), 1u) << "the first copy's icons: not one";
  EXPECT_EQ(tray.Docked().size(), 1u) << "icons docked on the display: not one";
}

}  // namespace
}  // namespace halyard
