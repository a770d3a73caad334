// Prescribing on the demo's road, on a real X display (Xvfb, CTest label gui): the
// practice-server double and the built program as two processes of their own in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse (the XTEST extension). A user without prescribing opens the health record's medications
// and is refused the prescription writer, told why in the tool tip of "Prescribe". What the
// double received is read from its log, as a person reads practice-server.log. Every wait is a
// bounded poll of the other process or of the display; a picture of each step is
// demo-prescribe-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoPrescribeGui : public TDemoRoad {
 protected:
  // The drug database's splash, shown on the medications' first opening, come and gone: the
  // program's windows are `shown` again.
  void WaitForTheSplash(int shown) {
    PollUntil([&] { return ShownWindows() > shown; }, 5000);
    EXPECT_TRUE(PollUntil([&] { return ShownWindows() == shown; }, 20000)) << "the splash";
    EXPECT_TRUE(PollUntil([&] { return Painted(FForm); }, 5000));
  }
};

// Ben Carter logs in through the program's log-in window; the double's rights for him hold the
// drug database but not prescribing. The health record's "Medications" page opens, its
// "Prescribe" is refused: the mouse resting on it shows the reason in a tool tip, and a click
// opens no writer and asks the drug database nothing.
TEST_F(DemoPrescribeGui, AUserWithoutPrescribingIsRefusedTheWriterAndToldWhy) {
  WalkToTheHealthRecord("ben", 1, "demo-prescribe-b1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  EXPECT_TRUE(LogHolds("RIGHTS BEN"));
  // The "Medications" page, the current medications first; its first opening shows the drug
  // database's splash until the page is ready.
  const int before = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(before);
  EXPECT_TRUE(Shot("demo-prescribe-b2-medications.png"));
  // The mouse rests on "Prescribe": its tool tip, a window of the program's own, says why.
  const int drugQueries = LogLinesStarting("DRUGS ");
  MoveIn(FForm, 63, 86);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == before + 1; }, 10000))
      << "the tool tip of \"Prescribe\"";
  EXPECT_TRUE(Shot("demo-prescribe-b3-prescribe-refused.png"));
  // A click opens no writer. The press hides the tool tip; the mouse moved on the button
  // shows it again once the program has handled the click, with no other window of its own
  // shown, the form holding the focus and the drug database asked nothing.
  ClickIn(FForm, 63, 86);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == before; }, 10000)) << "the click";
  MoveIn(FForm, 70, 88);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == before + 1; }, 10000))
      << "the tool tip again, and no writer";
  EXPECT_EQ(FocusedTopLevel(FX, FRoot), FForm) << "the form keeps the focus";
  EXPECT_EQ(LogLinesStarting("DRUGS "), drugQueries) << ReadWhole(LogPath());
  EXPECT_EQ(LogLinesStarting("MESSAGE ORM"), 0) << ReadWhole(LogPath());
  EXPECT_TRUE(Shot("demo-prescribe-b4-after-click.png"));
}

}  // namespace
}  // namespace halyard
