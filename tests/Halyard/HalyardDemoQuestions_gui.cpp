// Questions about changes as a person meets them in the demo, on a real X display (Xvfb, CTest
// label gui): the practice-server double and the built program as two processes in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse. A health record in which nothing was changed (a look at its pages, a "Prescribe" the
// program answers with why it cannot be written) closes on Escape without asking "Cancel
// changes?". A picture of each step is demo-questions-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

using DemoQuestionsGui = TDemoRoad;

// Alice may prescribe: "Prescribe" opens what the program answers (the writer, or a box that
// says why it cannot be written for this record), which she closes with Escape; the record,
// unchanged, then closes on Escape without asking.
TEST_F(DemoQuestionsGui, ARecordWithNothingChangedClosesWithoutAskingAfterAPrescriptionLeft) {
  WalkToTheHealthRecord("alice", 0, "demo-questions-5-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  const int before = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(before);
  TKeyboard keys(FDisplay);
  FSeen.push_back(FForm);
  ClickIn(FForm, 63, 86);
  const xcb_window_t answer = WaitForNewWindow(FSeen);
  ASSERT_NE(answer, 0u) << "the writer or the program's answer\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasText(answer); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-questions-6-prescribe.png"));
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, answer); }, 10000))
      << "Escape closes " << WindowTitle(answer);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == before; }, 10000));
  ClickIn(FForm, 664, 24);
  EXPECT_TRUE(ScreenSettles());
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000))
      << "the record closes without a question";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-questions-7-closed.png"));
  EXPECT_EQ(ShownWindows(), 1) << "the main window alone, no question";
  EXPECT_EQ(LogLinesStarting("MESSAGE REF"), 0) << ReadWhole(LogPath());
  EXPECT_EQ(LogLinesStarting("MESSAGE ORM"), 0) << ReadWhole(LogPath());
}

}  // namespace
}  // namespace halyard
