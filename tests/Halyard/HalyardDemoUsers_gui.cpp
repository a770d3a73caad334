// A second user on the demo's road, on a real X display (Xvfb, CTest label gui): the
// practice-server double and the built program as two processes of their own in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse (the XTEST extension). Alice Author, who may prescribe, logs in and leaves through
// Logout; Ben Carter, who may not, is chosen in Select User, Alice's log-in is refused while he
// is the one chosen, and he logs in with his own name. What the double answered and received is
// read from its log, as a person reads practice-server.log; a picture of each step is
// demo-users-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoUsersGui : public TDemoRoad {};

// The rights are the acting user's: after Alice's Logout, the health record's door asks who
// acts (Select User), Ben is chosen, the program's log-in window asks for his name and the
// server gives his rights (not hers again: her name typed there is refused, since Ben was
// chosen to act). The "Medications" page then refuses him "Prescribe": its tool tip says why, a
// click opens no writer, the drug database is asked nothing and the double receives no message
// at all.
TEST_F(DemoUsersGui, AfterLogoutTheNextUserHasOnlyHisOwnRights) {
  // 1. Alice Author through the health record's door, her log-in, her rights from the server.
  WalkToTheHealthRecord("alice", 0, "demo-users-1-alice.png");
  if (HasFatalFailure() || FForm == 0) return;
  // The double's log is written every tenth of a second: the form can show before its line.
  EXPECT_TRUE(PollUntil([&] { return LogLines("RIGHTS ALICE") == 1; }, 10000)) << ReadWhole(LogPath());
  TKeyboard keys(FDisplay);
  // Her form left unchanged.
  keys.Key(XK_Escape);
  ASSERT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000))
      << "the form closed";
  // The main window taken up again by a click on its "Surname" caption.
  ClickIn(FMain, 36, 67);
  ASSERT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == FMain; }, 10000));

  // 2. "Utility", "Logout".
  keys.Alt(XK_u);
  keys.Key(XK_l);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-users-2-logged-out.png"));

  // 3. The door again: the server is chosen again and Select User lists the practice's
  // providers; the second, Ben Carter, is chosen.
  keys.Alt(XK_u);
  keys.Key(XK_h);
  const xcb_window_t chooser = WaitForNewWindowTitled({FMain}, "Select User");
  ASSERT_NE(chooser, 0u) << "Select User; met: " << NewWindowsMet() << "\n"
                         << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasText(chooser); }, 5000));
  keys.Key(XK_Home);
  keys.Key(XK_Down);
  EXPECT_TRUE(PollUntil([&] { return HasChosenRow(chooser); }, 5000)) << "Ben's row";
  EXPECT_TRUE(Shot("demo-users-3-select-user.png"));
  keys.Key(XK_Return);
  FSeen = {FMain, chooser};

  // 4. The program's own log-in window. Alice's name first: the server takes her password, but
  // Ben was chosen, so the log-in is refused in a box and the window stays for another name.
  const xcb_window_t login = WaitForNewWindow(FSeen);
  ASSERT_NE(login, 0u) << "the log-in window\n" << ReadWhole(LogPath());
  FSeen.push_back(login);
  keys.Type("alice");
  keys.Key(XK_Tab);
  keys.Type("any password");
  keys.Key(XK_Return);
  const xcb_window_t refusal = WaitForNewWindow(FSeen);
  ASSERT_NE(refusal, 0u) << "the refusal's box\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return LogLines("RIGHTS ALICE") == 2; }, 5000))
      << "her credentials checked by the server\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasText(refusal); }, 5000));
  EXPECT_TRUE(Shot("demo-users-4-alice-refused.png"));
  keys.Key(XK_Return);
  ASSERT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, refusal); }, 10000));
  EXPECT_TRUE(halyard::IsViewable(FX, login)) << "the log-in window stays";
  // The log-in window taken up again by a click on its frame, its "Username" (Alt+U, which
  // chooses the whole name), Ben's name over Alice's.
  ClickIn(login, 4, 4);
  EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == login; }, 10000))
      << "the log-in window in front again";
  EXPECT_TRUE(ScreenSettles());
  keys.Alt(XK_u);
  keys.Type("ben");
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return LogHolds("RIGHTS BEN"); }, 20000)) << ReadWhole(LogPath());
  FForm = WaitForNewWindow(FSeen);
  ASSERT_NE(FForm, 0u) << "the health record's form\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(FForm); }, 5000));
  EXPECT_TRUE(Shot("demo-users-4-ben.png"));
  FSeen.push_back(FForm);
  EXPECT_EQ(LogLines("RIGHTS BEN"), 1) << ReadWhole(LogPath());
  EXPECT_EQ(LogLines("RIGHTS ALICE"), 2) << "Alice's rights are not taken again";

  // 5. "Medications": "Prescribe" refused, its tool tip the reason.
  const int before = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(before);
  ExpectPrescribeRefused(before, "demo-users-5-prescribe-refused.png",
                         "demo-users-6-after-click.png");
  // Nothing went to the double in anybody's name: no order, report, referral or patient's
  // details, only the history's queries.
  for (const char* sent :
       {"MESSAGE ORM", "MESSAGE ORU", "MESSAGE REF", "MESSAGE ADT", "MESSAGE RDE"})
    EXPECT_EQ(LogLinesStarting(sent), 0) << sent << "\n" << ReadWhole(LogPath());
  EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY"));
}

}  // namespace
}  // namespace halyard
