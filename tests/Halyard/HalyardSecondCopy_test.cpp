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

// The program started in one folder with a relative path hands the running copy, which runs in
// another, the path of the same file.
TEST(HalyardSecondStartTest, ARelativePDFReachesTheRunningCopyByItsAbsolutePath) {
  ScopedEnv noX("DISPLAY", std::nullopt);
  ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnv noPlatform("QT_QPA_PLATFORM", std::nullopt);
  THalyardSecondStart start;
  const std::string pdf = start.PlaceFile("letter.pdf", "%PDF-1.4\n%%EOF\n");
  ASSERT_TRUE(start.HoldTheName()) << "the stand-in never held the name";
  TChildProcess& program = start.StartProgram(true, {"letter.pdf"});
  ASSERT_EQ(program.Wait(60000), TWaitOutcome::Ended) << program.Output();
  EXPECT_EQ(program.ExitCode(), 0) << program.Output();
  EXPECT_NE(start.AskedOfTheHolder().find(std::string(kHalyardOpenPDFCommand) + pdf + "\n"),
            std::string::npos)
      << start.AskedOfTheHolder() << program.Output();
}

}  // namespace
}  // namespace halyard
