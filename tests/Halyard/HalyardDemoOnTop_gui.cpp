// Windows opened from a main window kept on top, as a person meets them in the demo, on a real X
// display (Xvfb, CTest label gui): the practice-server double and the built program as two
// processes in a throwaway profile, as scripts/run.sh -demo starts them, driven only through the
// display's keyboard and mouse. A PDF handed in on the command line brings the main window up
// kept on top of other programs' windows; the health record opened from it then comes up over
// it and belongs to it (the window manager keeps a window above the one it is transient for, and
// raises the two together), where a window of its own would stay under the main window. The
// display has no window manager, so what one would do is read from the windows' properties. A
// picture of each step is demo-ontop-*.png in the build folder.
#include <QPainter>
#include <QPdfWriter>

#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

constexpr const char* kProviderListTitle = "Select User";

class DemoOnTopGui : public TDemoRoad {
 protected:
  // The window `window` is transient for (WM_TRANSIENT_FOR), or 0.
  xcb_window_t TransientFor(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FX, xcb_get_property(FX, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t owner = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
      owner = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return owner;
  }
  // The window asks to be kept above others (_NET_WM_STATE_ABOVE among its _NET_WM_STATE).
  bool KeptAbove(xcb_window_t window) {
    const xcb_atom_t above = Atom(FX, "_NET_WM_STATE_ABOVE");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        FX, xcb_get_property(FX, 0, window, Atom(FX, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
        nullptr);
    bool found = false;
    if (reply) {
      const auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
      for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
        found = found || atoms[i] == above;
    }
    std::free(reply);
    return found;
  }
  // A one-page letter as a word processor exports it.
  std::string WriteLetter(const std::string& name) {
    const std::string path = FProfile.File(name);
    QPdfWriter writer(QString::fromStdString(path));
    QPainter painter(&writer);
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignLeft,
                     QStringLiteral("Dear Dr Carter,\n\nPlease see Jane Citizen."));
    return path;
  }
};

TEST_F(DemoOnTopGui, TheHealthRecordOpensOverAMainWindowKeptOnTopByAPDF) {
  ASSERT_TRUE(StartDouble()) << ReadWhole(LogPath());
  const std::string letter = WriteLetter("Halyard letter.pdf");
  FProgram = SpawnProgram({letter});
  TKeyboard keys(FDisplay);
  // The letter's message asks for the provider to send as first.
  const xcb_atom_t pidAtom = Atom(FX, "_NET_WM_PID");
  const auto focusedOfProgram = [&] {
    const xcb_window_t focused = FocusedTopLevel(FX, FRoot);
    return focused != 0 &&
                   WindowPid(FX, focused, pidAtom) == static_cast<std::uint32_t>(FProgram->Id())
               ? focused
               : xcb_window_t{0};
  };
  xcb_window_t chooser = 0;
  ASSERT_TRUE(PollUntil(
      [&] {
        chooser = focusedOfProgram();
        return chooser != 0 && WindowTitle(chooser) == kProviderListTitle && HasText(chooser);
      },
      30000))
      << "the provider list\n" << ReadWhole(LogPath());
  keys.Key(XK_End);
  keys.Key(XK_Home);
  EXPECT_TRUE(PollUntil([&] { return HasChosenRow(chooser); }, 5000)) << "the provider's row";
  keys.Key(XK_Return);
  // Then the main window with the letter in it, kept on top.
  EXPECT_TRUE(PollUntil(
      [&] {
        FMain = focusedOfProgram();
        return FMain != 0 && FMain != chooser && KeptAbove(FMain);
      },
      30000))
      << "the main window a PDF brings up is kept on top\n" << ReadWhole(LogPath());
  ASSERT_NE(FMain, 0u);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-ontop-1-letter.png"));

  // The patient, then "Utility", "Patient's Health Record...": the provider list, if asked
  // again, and the log-in on the way.
  ClickIn(FMain, 450, 67);
  TypeThePatient(keys);
  EXPECT_TRUE(ScreenSettles());
  keys.Alt(XK_u);
  keys.Key(XK_h);
  FSeen = {FMain, chooser};
  xcb_window_t next = WaitForNewWindow(FSeen);
  if (next != 0 && WindowTitle(next) == kProviderListTitle) {
    FSeen.push_back(next);
    EXPECT_TRUE(PollUntil([&] { return HasText(next); }, 5000));
    keys.Key(XK_End);
    keys.Key(XK_Home);
    keys.Key(XK_Return);
  }
  LogInToTheHealthRecord("alice", "demo-ontop-2-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  EXPECT_EQ(TransientFor(FForm), FMain)
      << "the health record belongs to the main window, so it stays over it";
  EXPECT_TRUE(OpensOver(FForm, FMain)) << "the health record over the main window";
  EXPECT_TRUE(halyard::IsViewable(FX, FMain));
}

}  // namespace
}  // namespace halyard
