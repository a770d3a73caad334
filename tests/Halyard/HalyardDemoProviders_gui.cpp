// The health record's "Providers" page as a person fills it in the demo, on a real X display
// (Xvfb, CTest label gui): the practice-server double and the built program as two processes in
// a throwaway profile, as scripts/run.sh -demo starts them, driven only through the display's
// keyboard and mouse. A provider number typed into a new row is looked up on the practice's
// server when the field is left, as the main window's "Referral to" does: a number no one has is
// refused by name, a known one becomes its provider, and OK sends the record with it. Opened
// again, the row the server gave back is laid out whole, and OK sends it again. A picture of
// each step is demo-providers-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoProvidersGui : public TDemoRoad {
 protected:
  // The "Provider Roles:" list of the page's first row: its five captions, dark on white, when
  // the row is laid out whole.
  static int RoleCaptionColumns(const QImage& form) {
    return DarkColumns(form, QRect(155, 150, 140, 62));
  }
  // The provider field of the first row, where the provider's name shows.
  static int ProviderColumns(const QImage& form) {
    return DarkColumns(form, QRect(138, 106, 300, 22));
  }
};

TEST_F(DemoProvidersGui, ATypedProviderNumberIsLookedUpAndOKSendsIt) {
  WalkToTheHealthRecord("alice", 0, "demo-providers-1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  // "Providers", "Add": the new row's provider field has the keyboard.
  ClickIn(FForm, 664, 24);
  ClickIn(FForm, 45, 80);
  EXPECT_TRUE(ScreenSettles());
  // 1. A number no one has, the field left with Tab: asked of the server, refused by name.
  keys.Type("0400000X");
  keys.Key(XK_Tab);
  EXPECT_TRUE(PollUntil([&] { return LogHolds("STAFF 0400000X"); }, 10000))
      << ReadWhole(LogPath());
  const xcb_window_t refused = WaitForNewWindow(FSeen);
  ASSERT_NE(refused, 0u) << "the box that names the number\n" << ReadWhole(LogPath());
  EXPECT_TRUE(OpensOver(refused, FForm)) << "the box over the health record";
  EXPECT_TRUE(PollUntil([&] { return HasText(refused); }, 5000));
  EXPECT_TRUE(Shot("demo-providers-2-unknown-number.png"));
  keys.Key(XK_Return);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, refused); }, 10000));

  // 2. The number typed again as it should be: it becomes Ben Carter, drawn in the field.
  ClickIn(FForm, 500, 112);
  for (int i = 0; i < 20; ++i) keys.Key(XK_BackSpace);
  keys.Type("0498765B");
  keys.Key(XK_Tab);
  EXPECT_TRUE(PollUntil([&] { return LogHolds("STAFF 0498765B"); }, 10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-providers-3-provider-found.png"));
  EXPECT_EQ(ShownWindows(), 2) << "no box for a number the server knows";

  // 3. OK sends the record with the provider.
  const std::string formTitle = WindowTitle(FForm);
  const std::string record = "REF^I12^REF_I12";
  const auto sent = SendAndReceive(
      record, [](const auto& kept) { return SegmentsHolding(kept, "PRD", 2, {"Carter", "Ben"}); });
  ASSERT_FALSE(sent.empty()) << "the history with its provider\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000))
      << "the form closed";

  // 4. The record opened again: the server's history brings the provider back, its row whole.
  const xcb_window_t again = OpenTheHealthRecordAgain(formTitle, "Select User", 0);
  ASSERT_NE(again, 0u) << "the health record again\n" << ReadWhole(LogPath());
  FForm = again;
  EXPECT_TRUE(PollUntil([&] { return LogLines("HISTORY Citizen Jane") == 2; }, 10000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(again); }, 5000));
  ClickIn(again, 664, 24);
  EXPECT_TRUE(PollUntil([&] { return ProviderColumns(Picture(again)) > 40; }, 10000))
      << "the provider the server kept";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-providers-4-reopened.png"));
  EXPECT_GT(RoleCaptionColumns(Picture(again)), 60) << "the row's roles laid out, not squeezed";

  // 5. OK takes the provider it showed.
  const std::vector<std::vector<std::string>> resent = SendAgainAndReceive(again, record, 1);
  EXPECT_FALSE(resent.empty())
      << "the record sent again, no \"You must add at least one Provider\"\n"
      << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(resent, "PRD", 2, {"Carter", "Ben"}), 1) << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, again); }, 10000))
      << "the form closed";
}

}  // namespace
}  // namespace halyard
