// A second user on the demo's road, on a real X display (Xvfb, CTest label gui): the
// practice-server double and the built program as two processes of their own in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse (the XTEST extension). Alice Author, who may prescribe, logs in and leaves through
// Logout; Ben Carter, who may not, is chosen in Select User and logs in with his own name. What
// the double answered and received is read from its log, as a person reads practice-server.log;
// a picture of each step is demo-users-*.png in the build folder.
// Xlib's macros after every other header.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoUsersGui : public TDemoRoad {};

// The rights are the acting user's: after Alice's Logout, the health record's door asks who
// acts (Select User), Ben is chosen, the program's log-in window asks for his name and the
// server gives his rights (not hers again). The "Medications" page then refuses him
// "Prescribe": its tool tip says why, a click opens no writer, the drug database is asked
// nothing and the double receives no message at all.
TEST_F(DemoUsersGui, AfterLogoutTheNextUserHasOnlyHisOwnRights) {
  // 1. Alice Author through the health record's door, her log-in, her rights from the server.
  WalkToTheHealthRecord("alice", 0, "demo-users-1-alice.png");
  if (HasFatalFailure() || FForm == 0) return;
  EXPECT_EQ(LogLines("RIGHTS ALICE"), 1) << ReadWhole(LogPath());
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
  const xcb_window_t chooser = WaitForNewWindow({FMain});
  ASSERT_NE(chooser, 0u) << "Select User\n" << ReadWhole(LogPath());
  EXPECT_EQ(WindowTitle(chooser), "Select User");
  EXPECT_TRUE(PollUntil([&] { return HasText(chooser); }, 5000));
  keys.Key(XK_Home);
  keys.Key(XK_Down);
  EXPECT_TRUE(PollUntil([&] { return HasChosenRow(chooser); }, 5000)) << "Ben's row";
  EXPECT_TRUE(Shot("demo-users-3-select-user.png"));
  keys.Key(XK_Return);
  FSeen = {FMain, chooser};

  // 4. The program's own log-in window, Ben's name, his rights from the server; the form.
  LogInToTheHealthRecord("ben", "demo-users-4-ben.png");
  if (HasFatalFailure() || FForm == 0) return;
  EXPECT_EQ(LogLines("RIGHTS BEN"), 1) << ReadWhole(LogPath());
  EXPECT_EQ(LogLines("RIGHTS ALICE"), 1) << "Alice's rights are not taken again";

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
