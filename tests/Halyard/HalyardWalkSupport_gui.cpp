// The walks' own support on a real X display (Xvfb, CTest label gui): a program that makes its
// main window anew in the middle of a walk fails the walk at its end, naming the window, the
// window that took its place and what the walk saw; a window a step closed itself and expects
// anew, named by that step, fails nothing.
#include <gtest/gtest-spi.h>

#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

class WalkSupportGui : public TDemoRoad {
 protected:
  // The program of HalyardRemadeWindow.cpp as the walk's program, its window as the main one.
  void StartTheRemakingProgram() {
    TSpawnRequest request;
    request.Arguments = {HALYARD_REMADE_WINDOW};
    request.Environment = ProfileEnvironment();
    FProgram = std::make_unique<TChildProcess>(request);
    ASSERT_TRUE(PollUntil([&] {
      FMain = ShownWindowOf(FX, FRoot, FProgram->Id());
      return FMain != 0 && FocusedTopLevel(FX, FRoot) == FMain;
    }));
    Remember(FMain);
  }
  // F5 in the program: its window destroyed and another shown in its place.
  void RemakeTheWindow() {
    const xcb_window_t before = FMain;
    TKeyboard(FDisplay).Key(XK_F5);
    ASSERT_TRUE(PollUntil([&] {
      const xcb_window_t now = ShownWindowOf(FX, FRoot, FProgram->Id());
      return now != 0 && now != before && FocusedTopLevel(FX, FRoot) == now;
    }));
  }
};

TEST_F(WalkSupportGui, AWindowTheProgramMadeAnewFailsTheWalkNamingIt) {
  ASSERT_NO_FATAL_FAILURE(StartTheRemakingProgram());
  const xcb_window_t first = FMain;
  ASSERT_NO_FATAL_FAILURE(RemakeTheWindow());
  const xcb_window_t remade = ShownWindowOf(FX, FRoot, FProgram->Id());
  std::ostringstream firstId, remadeId;
  firstId << "0x" << std::hex << first;
  remadeId << "0x" << std::hex << remade;
  // A step that uses the window after the remake is given the new one, and the walk's end fails.
  EXPECT_EQ(Live(first), remade);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    ExpectNoWindowMadeAnew();
  }
  ASSERT_EQ(failures.size(), 1);
  const std::string said = failures.GetTestPartResult(0).message();
  for (const std::string& named :
       {firstId.str(), remadeId.str(), std::string("\"Remade window\""),
        std::string("WalkSupportGui.AWindowTheProgramMadeAnewFailsTheWalkNamingIt"),
        std::string("the program's windows:")})
    EXPECT_NE(said.find(named), std::string::npos) << named << " in:\n" << said;
  // Said once: the walk's end does not fail it again.
  ExpectNoWindowMadeAnew();
}

TEST_F(WalkSupportGui, AWindowTheProgramRemadeUnmetIsFoundAtTheWalksEnd) {
  ASSERT_NO_FATAL_FAILURE(StartTheRemakingProgram());
  ASSERT_NO_FATAL_FAILURE(RemakeTheWindow());
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    ExpectNoWindowMadeAnew();
  }
  ASSERT_EQ(failures.size(), 1);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("made a window anew"),
            std::string::npos);
}

TEST_F(WalkSupportGui, AWindowAStepClosedAndExpectsAnewFailsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartTheRemakingProgram());
  const xcb_window_t first = FMain;
  ExpectAnew(first, "F5 remakes the window");
  ASSERT_NO_FATAL_FAILURE(RemakeTheWindow());
  EXPECT_EQ(Live(first), ShownWindowOf(FX, FRoot, FProgram->Id()));
  EXPECT_NE(Scene().find("(F5 remakes the window)"), std::string::npos) << Scene();
  // Expected once: made anew again, the walk fails.
  ASSERT_NO_FATAL_FAILURE(RemakeTheWindow());
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    EXPECT_EQ(Live(first), ShownWindowOf(FX, FRoot, FProgram->Id()));
    ExpectNoWindowMadeAnew();
  }
  EXPECT_EQ(failures.size(), 1);
}

}  // namespace
}  // namespace halyard
