// The demo's road at the turns a person takes besides the keyboard's, on a real X display
// (Xvfb, CTest label gui): the practice-server double and the built program as two processes in
// a throwaway profile, as scripts/run.sh -demo starts them, driven only through the display's
// keyboard and mouse. (1) Terms chosen with the mouse from the terminology server's pick-lists,
// then sent; (2) Escape on a changed health record asks first, No keeps it and Yes leaves it
// with nothing sent. What the double received is read from its log field by field; a picture
// of each step is demo-turns-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class DemoTurnsGui : public TDemoRoad {
 protected:
  // A term typed into the focused term field, the server's search (`searched`, its log line)
  // awaited, and the first row of the pick-list that opens clicked with the mouse; then the
  // picture.
  void ClickTerm(TKeyboard& keys, const std::string& typed, const std::string& searched,
                 const char* shot) {
    const std::vector<xcb_window_t> before = ProgramWindows();
    keys.Type(typed);
    EXPECT_TRUE(PollUntil([&] { return LogHolds(searched); }, 10000)) << ReadWhole(LogPath());
    xcb_window_t list = 0;
    EXPECT_TRUE(PollUntil(
        [&] {
          for (xcb_window_t window : ProgramWindows())
            if (std::find(before.begin(), before.end(), window) == before.end()) list = window;
          return list != 0 && HasChosenRow(list);
        },
        10000))
        << "the pick-list";
    if (list == 0) return;
    ClickIn(list, 30, 8);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, list); }, 10000))
        << "the pick-list closed by the click";
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot));
  }
};

// Alice Author's past illness and her patient's food allergy are each typed and chosen with a
// click on the pick-list's row: the chosen terms, not the typed text, reach the practice's server
// with their codes.
TEST_F(DemoTurnsGui, TermsChosenWithTheMouseReachThePracticeServer) {
  WalkToTheHealthRecord("alice", 0, "demo-turns-1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  // A past illness: "Add", "asth" typed, the first row clicked.
  ClickIn(FForm, 36, 71);
  ClickTerm(keys, "asth", "TERMINOLOGY 404684003 asth", "demo-turns-2-illness-clicked.png");
  // An allergy: the "Allergies" page, "Add", a food allergy, "pean" typed, the row clicked.
  ClickIn(FForm, 166, 24);
  ClickIn(FForm, 45, 94);
  keys.Type("f");
  keys.Key(XK_Tab);
  ClickTerm(keys, "pean", "TERMINOLOGY CHILD_OF 414284002 pean",
            "demo-turns-3-allergy-clicked.png");
  AddProviderFoundByName(keys, "Carter", "demo-turns-4-provider-lookup.png",
                         "demo-turns-5-provider.png");
  if (HasFatalFailure()) return;
  const auto segments = SendAndReceive("REF^I12^REF_I12", [](const auto& kept) {
    return SegmentsHolding(kept, "PRD", 2, {}) > 0 && SegmentsHolding(kept, "PV1", 0, {"PV1"}) > 0;
  });
  EXPECT_TRUE(Shot("demo-turns-6-sent.png"));
  ASSERT_FALSE(segments.empty()) << "the history\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "OBX", 5, {"195967001", "Asthma", "SCT"}), 1)
      << "the clicked past illness with its code\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "AL1", 3, {"256349002", "Peanut", "SCT"}), 1)
      << "the clicked allergy with its code\n" << ReadWhole(LogPath());
  EXPECT_EQ(SegmentsHolding(segments, "AL1", 2, {"FA"}), 1) << ReadWhole(LogPath());
}

// A letter typed into a new past illness, then Escape: the editor asks "Cancel changes?"; No
// (Escape on the question) keeps it, with the letter; Escape again and Yes close it, and the
// practice's server receives nothing.
TEST_F(DemoTurnsGui, EscapeOnAChangedHealthRecordAsksFirst) {
  WalkToTheHealthRecord("alice", 0, "demo-turns-e1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  ClickIn(FForm, 36, 71);
  keys.Type("s");
  EXPECT_TRUE(ScreenSettles());
  FSeen.push_back(FForm);
  keys.Key(XK_Escape);
  const xcb_window_t question = WaitForNewWindow(FSeen);
  ASSERT_NE(question, 0u) << "the question";
  EXPECT_TRUE(PollUntil([&] { return HasText(question); }, 5000));
  EXPECT_TRUE(Shot("demo-turns-e2-asks.png"));
  // No: the question goes, the editor stays.
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, question); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "No keeps the health record";
  EXPECT_TRUE(Shot("demo-turns-e3-kept.png"));
  // Escape again, Yes: the editor closes and nothing is sent.
  keys.Key(XK_Escape);
  const xcb_window_t again = WaitForNewWindow(FSeen);
  ASSERT_NE(again, 0u) << "the question again";
  EXPECT_TRUE(PollUntil([&] { return HasText(again); }, 5000));
  keys.Alt(XK_y);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000))
      << "Yes leaves the health record";
  EXPECT_TRUE(Shot("demo-turns-e4-left.png"));
  EXPECT_EQ(LogLinesStarting("MESSAGE REF"), 0) << ReadWhole(LogPath());
}

}  // namespace
}  // namespace halyard
