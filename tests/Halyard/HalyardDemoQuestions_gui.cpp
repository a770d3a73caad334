// Questions about changes as a person meets them in the demo, on a real X display (Xvfb, CTest
// label gui): the practice-server double and the built program as two processes in a throwaway
// profile, as scripts/run.sh -demo starts them, driven only through the display's keyboard and
// mouse. A health record in which nothing was changed (a look at its pages, a "Prescribe" the
// program answers with why it cannot be written) closes on Escape without asking "Cancel
// changes?", however the person answers the program's box; a saved record with a family and a
// medication, opened again, asks only once a relative's age is typed. A picture of each step is
// demo-questions-*.png in the build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

// How the box that refuses the prescription is answered.
enum class TAnswer { OKClicked, Return, Escape };

std::string AnswerName(const ::testing::TestParamInfo<TAnswer>& info) {
  switch (info.param) {
    case TAnswer::OKClicked: return "OKClicked";
    case TAnswer::Return: return "Return";
    case TAnswer::Escape: return "Escape";
  }
  return "Unknown";
}

class DemoQuestionsGui : public TDemoRoad, public ::testing::WithParamInterface<TAnswer> {};

// Alice may prescribe, but her patient has no address: "Prescribe" gives the program's box that
// says why no script can be written for this record, which she answers with OK by the mouse,
// with Return or with Escape; the record, unchanged, then closes on Escape without asking.
TEST_P(DemoQuestionsGui, ARecordWithNothingChangedClosesWithoutAskingAfterAPrescriptionRefused) {
  WalkToTheHealthRecord("alice", 0, "demo-questions-5-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  const int before = ShownWindows();
  ClickIn(FForm, 251, 24);
  WaitForTheSplash(before);
  TKeyboard keys(FDisplay);
  FSeen.push_back(FForm);
  ClickIn(FForm, 63, 86);
  const xcb_window_t answer = WaitForNewWindow(FSeen);
  ASSERT_NE(answer, 0u) << "the program's answer\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasText(answer); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  const std::string shot = "demo-questions-6-prescribe-" + AnswerName({GetParam(), 0}) + ".png";
  EXPECT_TRUE(Shot(shot.c_str()));
  switch (GetParam()) {
    case TAnswer::OKClicked: {
      // The box's one button, OK, at its foot on the right.
      const auto [width, height] = SizeOf(answer);
      ClickIn(answer, width - 50, height - 24);
      break;
    }
    case TAnswer::Return: keys.Key(XK_Return); break;
    case TAnswer::Escape: keys.Key(XK_Escape); break;
  }
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, answer); }, 10000))
      << "the answer closes " << WindowTitle(answer);
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() == before; }, 10000));
  EXPECT_EQ(LogLinesStarting("MESSAGE ORM"), 0) << ReadWhole(LogPath());
  // A look at another page; then Escape.
  ClickIn(FForm, 664, 24);
  EXPECT_TRUE(ScreenSettles());
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000))
      << "the record closes without a question";
  EXPECT_TRUE(ScreenSettles());
  const std::string closed = "demo-questions-7-closed-" + AnswerName({GetParam(), 0}) + ".png";
  EXPECT_TRUE(Shot(closed.c_str()));
  EXPECT_EQ(ShownWindows(), 1) << "the main window alone, no question";
  EXPECT_EQ(LogLinesStarting("MESSAGE REF"), 0) << ReadWhole(LogPath());
  EXPECT_EQ(LogLinesStarting("MESSAGE ORM"), 0) << ReadWhole(LogPath());
}

using DemoSavedRecordQuestionsGui = TDemoRoad;

// Rows of the family page's "All Relatives": the patient's, then the father's.
constexpr int kRelativesX = 600;
constexpr int kPatientsRowY = 509;
constexpr int kFathersRowY = 527;
// The selected relative's "Age".
constexpr int kAgeX = 765;
constexpr int kAgeY = 172;

// Alice saves a record with the patient's parents and a current medication (and Ben Carter as
// its provider). Opened again from what the server kept and only looked at, it closes on Escape
// without a question; opened once more, the father's age typed and the patient chosen again (the
// age field then shows the patient's, not the father's), Escape asks "Cancel changes?", and No
// keeps the record open.
TEST_F(DemoSavedRecordQuestionsGui, ASavedRecordAsksOnlyOnceARelativesAgeIsTyped) {
  WalkToTheHealthRecord("alice", 0, "demo-questions-8-new-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  const std::string formTitle = WindowTitle(FForm);
  const std::string chooserTitle = WindowTitle(FSeen[1]);
  TKeyboard keys(FDisplay);
  // The family page, "Add Parents"; the medications page, a current medication; the provider.
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 453, 24));
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 152, 76));
  {
    const int before = ShownWindows();
    ClickIn(FForm, 251, 24);
    WaitForTheSplash(before);
  }
  AddCurrentMedication(keys, "demo-questions-9-medication.png");
  AddProviderFoundByName(keys, "Carter", "demo-questions-10-provider-lookup.png",
                         "demo-questions-11-provider.png");
  if (HasFatalFailure()) return;
  const auto sent = SendAndReceive("REF^I12^REF_I12", [](const auto& kept) {
    return SegmentsHolding(kept, "RXO", 1, {}) > 0 && SegmentsHolding(kept, "PRD", 2, {}) > 0;
  });
  ASSERT_FALSE(sent.empty()) << "the record\n" << ReadWhole(LogPath());
  ASSERT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000));
  const int sends = LogLinesStarting("MESSAGE REF");

  // Opened again: the family page looked at, then Escape closes it without a question.
  FForm = OpenTheHealthRecordAgain(formTitle, chooserTitle, 0);
  ASSERT_NE(FForm, 0u) << "the record again\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(FForm); }, 5000));
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 453, 24));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-questions-12-saved-family.png"));
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000))
      << "the untouched record closes without a question";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_EQ(ShownWindows(), 1) << "the main window alone, no question";

  // Once more: the father chosen, his age typed, the patient chosen again; Escape asks.
  FForm = OpenTheHealthRecordAgain(formTitle, chooserTitle, 0);
  ASSERT_NE(FForm, 0u) << "the record once more\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return Painted(FForm); }, 5000));
  EXPECT_TRUE(ClickAndWaitForChange(FForm, 453, 24));
  EXPECT_TRUE(ClickAndWaitForChange(FForm, kRelativesX, kFathersRowY));
  ClickIn(FForm, kAgeX, kAgeY);
  {
    const QImage before = Picture(FForm);
    keys.Type("45");
    EXPECT_TRUE(PollUntilChanged(FForm, before));
  }
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-questions-13-fathers-age.png"));
  EXPECT_TRUE(ClickAndWaitForChange(FForm, kRelativesX, kPatientsRowY));
  const std::vector<xcb_window_t> seen = ProgramWindows();
  keys.Key(XK_Escape);
  const xcb_window_t question = WaitForNewWindow(seen);
  ASSERT_NE(question, 0u) << "\"Cancel changes?\"\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return HasText(question); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-questions-14-cancel-changes.png"));
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, question); }, 10000));
  EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "No keeps the record";
  EXPECT_EQ(LogLinesStarting("MESSAGE REF"), sends) << "nothing sent\n" << ReadWhole(LogPath());
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, DemoQuestionsGui,
                         ::testing::Values(TAnswer::OKClicked, TAnswer::Return, TAnswer::Escape),
                         AnswerName);

}  // namespace
}  // namespace halyard
