// The built program started a second time without a display, beside a copy that will not stop.
#include <gtest/gtest.h>

#include "Halyard/HalyardSecondCopy.h"
#include "Halyard/HalyardSingleInstance.h"

namespace halyard {
namespace {

TEST(HalyardSecondStartTest, WithoutADisplayTheStillRunningTextGoesToStderrAndTheStartFails) {
  ScopedEnv noX("DISPLAY", std::nullopt);
  ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnv noPlatform("QT_QPA_PLATFORM", std::nullopt);
  THalyardSecondStart start;
  ASSERT_TRUE(start.HoldTheName()) << "the stand-in never held the name";
  TChildProcess& program = start.StartProgram(true);
  ASSERT_EQ(program.Wait(60000), TWaitOutcome::Ended) << program.Output();
  EXPECT_EQ(program.ExitCode(), 1) << program.Output();
  EXPECT_NE(program.Output().find(kHalyardStillRunningText), std::string::npos) << program.Output();
  EXPECT_NE(start.AskedOfTheHolder().find(kHalyardShutdownCommand), std::string::npos);
}

}  // namespace
}  // namespace halyard
