// The built program on a real X display (Xvfb, CTest label gui): it starts as the tray
// application, and a second start with "-killrunning" asks it to shut down. It ends with exit
// status 0 and writes no crash report: its exit once aborted in the print receiver's end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Halyard/HalyardSecondCopy.h"
#include "capture/QDPrnProtocolServer.h"
#include "capture/QdPrnReceiverSettings.h"
#include "capture/UNamedPipeServer.h"
#include "shell_ui/TrayFormPresenter.h"
#include "support/TestHelpers.h"
#include "ui/X11Windows.h"

namespace halyard {
namespace {

std::vector<std::string> CrashReports(const std::string& logFolder) {
  std::vector<std::string> reports;
  std::error_code error;
  if (!std::filesystem::is_directory(logFolder, error)) return reports;
  for (const auto& entry : std::filesystem::directory_iterator(logFolder, error))
    if (entry.path().filename().string().rfind("crash-", 0) == 0)
      reports.push_back(entry.path().string());
  return reports;
}

TEST(HalyardStartQuitGuiTest, AStartedProgramShutsDownWithStatusZeroAndNoCrashReport) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  THalyardSecondStart start;
  TChildProcess& program = start.StartProgram(true);
  // Running once it has said where its data folder is (waiting a moment collects its output).
  ASSERT_TRUE(WaitUntil(
      [&] {
        program.Wait(200);
        return program.Output().find("Halyard started; data folder ") != std::string::npos;
      },
      WindowWait()))
      << "the program never started: " << program.Output();
  const std::string marker = "data folder ";
  const std::size_t at = program.Output().find(marker) + marker.size();
  const std::string logFolder =
      program.Output().substr(at, program.Output().find('\n', at) - at) + "LOG";
  // The tray form's first tick (after two seconds) starts the print receiver, whose end once
  // aborted the exit: the program's own receiver answers on its name.
  const std::string receiver =
      kQdPrnPipePrefix + PrintTargetName(kPrintReceiverName, static_cast<std::uint32_t>(::getuid()));
  EXPECT_TRUE(WaitUntil(
      [&] {
        try {
          TNamedPipeClient client(receiver, "");
          client.Connect(200, [&](const TLocalPeer& peer) { return peer.Pid == program.Id(); });
          client.Disconnect();
          return true;
        } catch (const Exception&) {
          return false;
        }
      },
      WindowWait()))
      << "the print receiver never listened: " << program.Output();
  // Asked once: a shutdown that came while the program still started would be kept until its
  // tray application runs.
  TChildProcess& command = start.RunCommand({"-killrunning"}, WindowWaitMs());
  EXPECT_EQ(command.ExitCode(), 0) << command.Output();
  ASSERT_EQ(program.Wait(WindowWaitMs()), TWaitOutcome::Ended)
      << "the program did not shut down: " << program.Output();
  EXPECT_EQ(program.ExitCode(), 0) << program.Output();
  EXPECT_NE(program.Output().find("Halyard stopped"), std::string::npos) << program.Output();
  EXPECT_EQ(CrashReports(logFolder), std::vector<std::string>{});
}

}  // namespace
}  // namespace halyard
