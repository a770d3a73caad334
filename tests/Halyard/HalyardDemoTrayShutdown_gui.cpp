// Shutdown from the tray with the health record or the archetyped form open and changed, on a
// real X display (Xvfb, CTest label gui): a tray of the test's own on the display (it embeds the
// program's icon as a desktop's panel does), the practice-server double and the built program as
// two processes in a throwaway profile, driven only through the display's keyboard and mouse.
// With a tray the program starts with its icon alone; the icon's menu shows the main window, the
// road leads to the health record, a letter is typed into it, and the icon's menu, opened over
// the record, shuts the program down: asked first, No keeps the record and the program, Yes ends
// it with nothing sent; the same with the archetyped form, whose question bears its caption, and
// the form left as it opened, over which Shutdown asks nothing. A picture of each step is
// demo-tray-*.png (demo-tray-a-*.png and demo-tray-u-*.png for the form) in the build folder.
#include "Halyard/DemoRoad.h"
#include "Halyard/HalyardSingleInstance.h"
#include "Halyard/TrayHost.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace halyard {
namespace {

class DemoTrayShutdownGui : public TDemoRoad {
 protected:
  // A shown window of the program's that is not among `seen`, once one shows; else 0.
  xcb_window_t WaitForAnotherWindow(const std::vector<xcb_window_t>& seen) {
    xcb_window_t found = 0;
    PollUntil(
        [&] {
          for (xcb_window_t window : ProgramWindows())
            if (std::find(seen.begin(), seen.end(), window) == seen.end()) found = window;
          return found != 0;
        },
        20000);
    return found;
  }
  // A left click on the program's icon in the tray, the panel raised above the other windows
  // first; the menu that opens (a window of the program's own that was not shown), once painted.
  xcb_window_t OpenTheTrayMenu(TTrayHost& tray, xcb_window_t icon, const char* shot) {
    const std::vector<xcb_window_t> before = ProgramWindows();
    tray.Raise();
    ClickIn(icon, TTrayHost::kIconSide / 2, TTrayHost::kIconSide / 2);
    const xcb_window_t menu = WaitForAnotherWindow(before);
    EXPECT_NE(menu, 0u) << "the tray icon's menu";
    if (menu == 0) return 0;
    EXPECT_TRUE(PollUntil([&] { return HasText(menu); }, 5000));
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot));
    return menu;
  }
  // The icon's menu over whatever is up, "Admin", then its last entry "Shutdown Halyard"; the
  // program's windows before the click on it, or none when a menu did not come. Pictures
  // `shot`-menu and -admin.
  std::vector<xcb_window_t> ChooseShutdown(TTrayHost& tray, xcb_window_t icon,
                                           const std::string& shot,
                                           int fromBottom = kShutdownFromBottom) {
    FMenu = OpenTheTrayMenu(tray, icon, (shot + "-menu.png").c_str());
    if (FMenu == 0) return {};
    std::vector<xcb_window_t> before = ProgramWindows();
    ClickIn(FMenu, 60, kAdminRow);
    const xcb_window_t admin = WaitForAnotherWindow(before);
    EXPECT_NE(admin, 0u) << "the Admin menu";
    if (admin == 0) return {};
    EXPECT_TRUE(PollUntil([&] { return HasText(admin); }, 5000));
    EXPECT_TRUE(Shot((shot + "-admin.png").c_str()));
    before = ProgramWindows();
    const auto [width, height] = SizeOf(admin);
    ClickIn(admin, width / 2, height - fromBottom);
    return before;
  }
  // The record closes (`closes` the failure's words) and no window of the program came beside
  // those `shown` before: nothing asked. Picture `shot`.
  void TheRecordClosesUnasked(const std::vector<xcb_window_t>& shown, const char* closes,
                              const char* shot) {
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FForm); }, 10000)) << closes;
    EXPECT_TRUE(ScreenSettles());
    for (xcb_window_t window : ProgramWindows())
      EXPECT_NE(std::find(shown.begin(), shown.end(), window), shown.end()) << "a question";
    EXPECT_TRUE(Shot(shot));
  }
  // Shutdown chosen over forms that ask nothing: the program ends at once, with 0 (`ended` the
  // failure's words).
  void ShutdownEndsAtOnce(TTrayHost& tray, xcb_window_t icon, const std::string& shot,
                          const char* ended) {
    const std::vector<xcb_window_t> before = ChooseShutdown(tray, icon, shot);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(FProgram->Wait(WindowWaitMs()), TWaitOutcome::Ended) << ended;
    EXPECT_EQ(FProgram->ExitCode(), 0);
    FProgram.reset();
  }
  // The same, then the question that comes once painted, or 0. Picture `shot`-asks as well.
  xcb_window_t ShutDownFromTheTray(TTrayHost& tray, xcb_window_t icon, const std::string& shot,
                                   const std::string& asker = "EHR Editor",
                                   int fromBottom = kShutdownFromBottom) {
    const std::vector<xcb_window_t> before = ChooseShutdown(tray, icon, shot, fromBottom);
    if (before.empty()) return 0;
    const xcb_window_t question = WaitForAnotherWindow(before);
    EXPECT_NE(question, 0u) << "the question about the changes";
    if (question == 0) return 0;
    EXPECT_TRUE(PollUntil([&] { return HasText(question); }, 5000));
    EXPECT_EQ(TitleOnceSet(question, asker), asker) << "the open form's question";
    EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == question; }, 5000));
    EXPECT_TRUE(Shot((shot + "-asks.png").c_str()));
    EXPECT_FALSE(halyard::IsViewable(FX, FMenu)) << "the menu closed once chosen";
    return question;
  }
  // The double and the program started with the tray present, the icon embedded, and the main
  // window shown from the icon's menu ("Show Halyard"); the icon, or 0. Pictures `shot`-1 to -3.
  xcb_window_t StartFromTheTray(TTrayHost& tray, const std::string& shot) {
    EXPECT_TRUE(StartDouble()) << ReadWhole(LogPath());
    FProgram = SpawnProgram();
    xcb_window_t icon = 0;
    EXPECT_TRUE(PollUntil([&] { return (icon = tray.ShownIconOf(FProgram->Id())) != 0; }, 30000))
        << "the program's icon in the tray";
    if (icon == 0) return 0;
    EXPECT_TRUE(Shot((shot + "-1-icon.png").c_str()));
    const xcb_window_t menu = OpenTheTrayMenu(tray, icon, (shot + "-2-menu.png").c_str());
    if (menu == 0) return 0;
    ClickIn(menu, 60, kShowRow);
    const bool shown = PollUntil(
        [&] {
          FMain = FocusedTopLevel(FX, FRoot);
          return FMain != 0 && WindowPid(FX, FMain, Atom(FX, "_NET_WM_PID")) ==
                                   static_cast<std::uint32_t>(FProgram->Id());
        },
        20000);
    EXPECT_TRUE(shown) << "the main window, shown from the tray";
    if (!shown) return 0;
    EXPECT_TRUE(PollUntil([&] { return Painted(FMain); }, 5000));
    EXPECT_TRUE(Shot((shot + "-3-main-window.png").c_str()));
    return icon;
  }

  // The question a road out asks of the running program over the changed record, once it shows
  // with the focus (`road` the failure's words); picture `shot`.
  xcb_window_t TheQuestionComes(const std::vector<xcb_window_t>& before, const char* road,
                                const std::string& shot) {
    const xcb_window_t question = WaitForAnotherWindow(before);
    EXPECT_NE(question, 0u) << road << " asks about the changes";
    if (question == 0) return 0;
    EXPECT_TRUE(PollUntil([&] { return HasText(question); }, 5000));
    EXPECT_EQ(TitleOnceSet(question, "EHR Editor"), "EHR Editor") << "the record's question";
    EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == question; }, 5000));
    EXPECT_TRUE(Shot(shot.c_str()));
    return question;
  }
  // No (Escape) to the question: it goes, the record and the program stay. Picture `shot`.
  void NoKeepsTheRecord(xcb_window_t question, const std::string& shot) {
    TKeyboard(FDisplay).Key(XK_Escape);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, question); }, 10000));
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "No keeps the health record";
    EXPECT_EQ(FProgram->Wait(0), TWaitOutcome::TimedOut) << "No keeps the program running";
    EXPECT_TRUE(Shot(shot.c_str()));
  }
  // The health record open with a letter typed into a new past illness, from the tray's main
  // window; false when it was not reached. Pictures `shots`-1 to -5.
  bool ToTheChangedRecord(TTrayHost& tray, xcb_window_t& icon, const std::string& shots) {
    if (!ToTheRecord(tray, icon, shots)) return false;
    ClickIn(FForm, 36, 71);
    const QImage before = Picture(FForm);
    TKeyboard(FDisplay).Type("s");
    EXPECT_TRUE(PollUntilChanged(FForm, before)) << "the letter typed";
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot((shots + "-5-changed.png").c_str()));
    return !HasFailure();
  }
  // The health record open as it came, from the tray's main window; false when it was not
  // reached. Pictures `shots`-1 to -4.
  bool ToTheRecord(TTrayHost& tray, xcb_window_t& icon, const std::string& shots) {
    icon = StartFromTheTray(tray, shots);
    if (icon == 0) return false;
    ThroughTheDoor({XK_h}, 0);
    if (HasFatalFailure()) return false;
    LogInToTheHealthRecord("alice", (shots + "-4-health-record.png").c_str());
    return !HasFatalFailure() && FForm != 0;
  }
  // The program, process `old`, ends with 0 (`ended` the failure's words) and the copy it
  // started shows its icon in the tray; that copy's process, or 0. Picture `shot`.
  pid_t TheProgramRestarts(TTrayHost& tray, pid_t old, const char* ended, const char* shot) {
    EXPECT_EQ(FProgram->Wait(20000), TWaitOutcome::Ended) << ended;
    if (FProgram->Wait(0) != TWaitOutcome::Ended) return 0;
    EXPECT_EQ(FProgram->ExitCode(), 0);
    FProgram.reset();
    pid_t restarted = 0;
    EXPECT_NE(TheNewCopysIcon(tray, old, restarted), 0u) << "the restarted copy's icon";
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot));
    return restarted;
  }
  // The running program ends with 0 (`ended` the failure's words) and `second` takes over: its
  // icon in the tray; it is the program from then on. Picture `shot`.
  void TheSecondStartTakesOver(TTrayHost& tray, std::unique_ptr<TChildProcess> second,
                               const char* ended, const char* shot) {
    ASSERT_EQ(FProgram->Wait(20000), TWaitOutcome::Ended) << ended;
    EXPECT_EQ(FProgram->ExitCode(), 0);
    FProgram = std::move(second);
    EXPECT_TRUE(PollUntil([&] { return tray.ShownIconOf(FProgram->Id()) != 0; }, 30000))
        << "the second start takes over";
    EXPECT_TRUE(Shot(shot));
  }
  // The icon of a process other than `old` that docks in the tray, once shown (the copy a
  // restart started, which is no child of the test's); its process in `pid`. Remembered for the
  // tear-down.
  xcb_window_t TheNewCopysIcon(TTrayHost& tray, pid_t old, pid_t& pid) {
    xcb_window_t icon = 0;
    PollUntil(
        [&] {
          for (const auto& [window, owner] : tray.Docked())
            if (owner != 0 && owner != static_cast<std::uint32_t>(old))
              pid = static_cast<pid_t>(owner);
          return pid != 0 && (icon = tray.ShownIconOf(pid)) != 0;
        },
        30000);
    if (pid != 0) FRestarted.push_back(pid);
    return icon;
  }
  // The process has ended (gone, or a zombie its adopter has not reaped yet).
  static bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
  }
  // The copies a restart started end with the test.
  void TearDown() override {
    for (pid_t pid : FRestarted) {
      if (Gone(pid)) continue;
      ::kill(pid, SIGTERM);
      if (!PollUntil([&] { return Gone(pid); }, 10000)) ::kill(pid, SIGKILL);
    }
    TDemoRoad::TearDown();
  }
  // "-killrunning" or "-uninstall" run as a script runs it: its output captured.
  std::unique_ptr<TChildProcess> SpawnCommand(const std::string& command) {
    TSpawnRequest request;
    request.Arguments = {HALYARD_PROGRAM, command};
    request.WorkingDirectory = FProfile.File("home");
    request.Environment = ProfileEnvironment();
    request.Capture = true;
    return std::make_unique<TChildProcess>(request);
  }
  // A command over a copy that stays: it ends with 1 within the stop's answer time, says so on
  // standard error and in the log, and shows no window meanwhile (no box for a script to wait on).
  void TheCommandSaysStillRunning(TChildProcess& command) {
    const auto bound = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(halyard::kHalyardStopAnswerMs);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < bound) {
      EXPECT_EQ(ShownWindowOf(FX, FRoot, command.Id()), 0u) << "the command showed a window";
      ended = command.Wait(100) == TWaitOutcome::Ended;
    }
    ASSERT_TRUE(ended) << "the command did not end within the answer time";
    EXPECT_EQ(command.ExitCode(), 1) << command.Output();
    EXPECT_NE(command.Output().find(halyard::kHalyardStillRunningText), std::string::npos)
        << command.Output();
    EXPECT_TRUE(ProgramLogHolds(halyard::kHalyardStillRunningText)) << "the log says nothing";
  }
  // A file of the program's log folder holds `text`.
  bool ProgramLogHolds(const std::string& text) const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             FProfile.File("data/Quandrel/Halyard/LOG"), error))
      if (entry.is_regular_file() && ReadWhole(entry.path().string()).find(text) != std::string::npos)
        return true;
    return false;
  }
  // The second start's "still running" message, once shown with its text; OK pressed, the start
  // ends with 1. Picture `shot`.
  void TheSecondStartSaysStillRunning(TChildProcess& second, const std::string& shot) {
    xcb_window_t message = 0;
    EXPECT_TRUE(PollUntil(
        [&] {
          message = ShownWindowOf(FX, FRoot, second.Id());
          return message != 0 && HasText(message);
        },
        20000))
        << "the second start says the copy still runs";
    if (message == 0) return;
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot.c_str()));
    if (!PollUntil([&] { return FocusedTopLevel(FX, FRoot) == message; }, 5000)) {
      const auto [width, height] = SizeOf(message);
      ClickIn(message, width / 2, height / 2);
    }
    TKeyboard(FDisplay).Key(XK_Return);
    ASSERT_EQ(second.Wait(20000), TWaitOutcome::Ended) << "the second start ends";
    EXPECT_EQ(second.ExitCode(), 1);
  }

  // The middle of the rows "Show Halyard", "Provider Lookup", "Admin", "Help" and "About..." in
  // the icon's menu, and of "Edit Configuration" in its Admin menu.
  static constexpr int kShowRow = 33;
  static constexpr int kProviderLookupRow = 143;
  static constexpr int kAdminRow = 167;
  static constexpr int kHelpRow = 215;
  static constexpr int kAboutRow = 237;
  static constexpr int kEditConfigurationRow = 103;
  // The icon's menu opened last.
  xcb_window_t FMenu = 0;
  // The Admin menu's last rows, "Shutdown Halyard" and "Restart Halyard", from its bottom.
  static constexpr int kShutdownFromBottom = 14;
  static constexpr int kRestartFromBottom = 36;
  std::vector<pid_t> FRestarted;
};

TEST_F(DemoTrayShutdownGui, ShutdownFromTheTrayAsksAboutTheChangedHealthRecordThenEnds) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  // 1. The icon's menu, "Show Halyard": the main window.
  const xcb_window_t icon = StartFromTheTray(tray, "demo-tray");
  ASSERT_NE(icon, 0u);
  // 2. The road to the health record, and a letter typed into a new past illness.
  ThroughTheDoor({XK_h}, 0);
  if (HasFatalFailure()) return;
  LogInToTheHealthRecord("alice", "demo-tray-4-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  ClickIn(FForm, 36, 71);
  keys.Type("s");
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-tray-5-changed.png"));
  // 3. Shutdown from the icon's menu over the record: asked; No keeps the record and the program.
  const xcb_window_t question = ShutDownFromTheTray(tray, icon, "demo-tray-6");
  ASSERT_NE(question, 0u);
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, question); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "No keeps the health record";
  EXPECT_EQ(FProgram->Wait(0), TWaitOutcome::TimedOut) << "No keeps the program running";
  EXPECT_TRUE(Shot("demo-tray-7-kept.png"));
  // 4. Shutdown again, Yes: the program ends; the practice's server received nothing but the
  // record's query (the history the form opened with).
  const xcb_window_t again = ShutDownFromTheTray(tray, icon, "demo-tray-8");
  ASSERT_NE(again, 0u);
  keys.Alt(XK_y);
  ASSERT_EQ(FProgram->Wait(WindowWaitMs()), TWaitOutcome::Ended) << "Yes ends the program";
  EXPECT_EQ(FProgram->ExitCode(), 0);
  FProgram.reset();
  EXPECT_TRUE(Shot("demo-tray-9-ended.png"));
  EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY^")) << ReadWhole(LogPath());
}

// Restart Halyard from the tray's Admin menu over the changed record asks as Shutdown does: No
// keeps the record and the program; Yes ends the program with 0, nothing sent, and the copy it
// started runs (its icon in the tray); that copy, with no record open, is stopped by
// "-killrunning" unasked. Pictures demo-restart-*.png.
TEST_F(DemoTrayShutdownGui, RestartOverTheChangedHealthRecordAsksThenRestarts) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  xcb_window_t icon = 0;
  ASSERT_TRUE(ToTheChangedRecord(tray, icon, "demo-restart"));
  const xcb_window_t question = ShutDownFromTheTray(tray, icon, "demo-restart-6", "EHR Editor",
                                                    kRestartFromBottom);
  ASSERT_NE(question, 0u) << "Restart asks about the changes";
  NoKeepsTheRecord(question, "demo-restart-7-kept.png");
  EXPECT_EQ(tray.Docked().size(), 1u) << "No starts no other copy";
  const xcb_window_t again = ShutDownFromTheTray(tray, icon, "demo-restart-8", "EHR Editor",
                                                 kRestartFromBottom);
  ASSERT_NE(again, 0u);
  const pid_t old = FProgram->Id();
  TKeyboard(FDisplay).Alt(XK_y);
  const pid_t restarted =
      TheProgramRestarts(tray, old, "Yes ends the program", "demo-restart-9-restarted.png");
  ASSERT_NE(restarted, 0);
  EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY^")) << ReadWhole(LogPath());
  auto kill = SpawnProgram({"-killrunning"});
  ASSERT_EQ(kill->Wait(30000), TWaitOutcome::Ended) << "-killrunning ends";
  EXPECT_EQ(kill->ExitCode(), 0);
  EXPECT_TRUE(PollUntil([&] { return Gone(restarted); }, 20000))
      << "-killrunning stops the copy with nothing open, unasked";
}

// Restart over the record left as it opened asks nothing: the program ends at once and its new
// copy runs.
TEST_F(DemoTrayShutdownGui, RestartOverTheUnchangedHealthRecordRestartsUnasked) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  xcb_window_t icon = 0;
  ASSERT_TRUE(ToTheRecord(tray, icon, "demo-restart-n"));
  const pid_t old = FProgram->Id();
  ASSERT_FALSE(ChooseShutdown(tray, icon, "demo-restart-n-6", kRestartFromBottom).empty());
  EXPECT_NE(TheProgramRestarts(tray, old, "Restart ends the program unasked",
                               "demo-restart-n-9-restarted.png"),
            0);
}

// Restart put off by No is offered again when the record closes: Escape on the record, its own
// question answered Yes (the changes let go), and the program restarts without another question.
TEST_F(DemoTrayShutdownGui, ARestartPutOffRestartsOnceTheRecordCloses) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  xcb_window_t icon = 0;
  ASSERT_TRUE(ToTheChangedRecord(tray, icon, "demo-restart-p"));
  const xcb_window_t question = ShutDownFromTheTray(tray, icon, "demo-restart-p-6", "EHR Editor",
                                                    kRestartFromBottom);
  ASSERT_NE(question, 0u);
  NoKeepsTheRecord(question, "demo-restart-p-7-kept.png");
  const pid_t old = FProgram->Id();
  // With no window manager to give the focus back, a click on the record's blank strip does.
  ClickIn(FForm, 850, 20);
  EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == FForm; }, 10000));
  const std::vector<xcb_window_t> shown = ProgramWindows();
  TKeyboard keys(FDisplay);
  keys.Key(XK_Escape);
  const xcb_window_t cancel = WaitForAnotherWindow(shown);
  ASSERT_NE(cancel, 0u) << "Escape on the changed record asks";
  EXPECT_TRUE(PollUntil([&] { return HasText(cancel); }, 5000));
  EXPECT_TRUE(Shot("demo-restart-p-8-cancel-asks.png"));
  keys.Alt(XK_y);
  EXPECT_NE(TheProgramRestarts(tray, old, "the restart goes once the record closes",
                               "demo-restart-p-9-restarted.png"),
            0);
}

// A second start of the program (and "-killrunning", "-uninstall") over the changed record: the
// running copy asks in its own window; No keeps the record and the copy, and the new process
// says the copy still runs and ends with 1 (the second start in a box the person answers, the
// commands on standard error, with no window). Asked again by a second start, Yes ends the running
// copy with 0 and the second start takes over (its icon in the tray). Pictures
// demo-second-*.png.
TEST_F(DemoTrayShutdownGui, ASecondStartOverTheChangedHealthRecordAsksInTheRunningCopy) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  xcb_window_t icon = 0;
  ASSERT_TRUE(ToTheChangedRecord(tray, icon, "demo-second"));
  const struct {
    const char* Name;
    std::vector<std::string> Arguments;
  } starts[] = {{"start", {}}, {"killrunning", {"-killrunning"}}, {"uninstall", {"-uninstall"}}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.Name);
    const std::string shots = std::string("demo-second-") + start.Name;
    const std::vector<xcb_window_t> before = ProgramWindows();
    auto second = start.Arguments.empty() ? SpawnProgram() : SpawnCommand(start.Arguments.front());
    const xcb_window_t question =
        TheQuestionComes(before, "the second start", shots + "-6-asks.png");
    ASSERT_NE(question, 0u);
    NoKeepsTheRecord(question, shots + "-7-kept.png");
    if (start.Arguments.empty())
      ASSERT_NO_FATAL_FAILURE(
          TheSecondStartSaysStillRunning(*second, shots + "-8-still-running.png"));
    else
      ASSERT_NO_FATAL_FAILURE(TheCommandSaysStillRunning(*second));
    EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "the record stays";
  }
  const std::vector<xcb_window_t> before = ProgramWindows();
  auto second = SpawnProgram();
  const xcb_window_t question =
      TheQuestionComes(before, "the second start", "demo-second-9-asks-again.png");
  ASSERT_NE(question, 0u);
  TKeyboard(FDisplay).Alt(XK_y);
  ASSERT_NO_FATAL_FAILURE(TheSecondStartTakesOver(tray, std::move(second),
                                                  "Yes ends the running copy",
                                                  "demo-second-10-taken-over.png"));
  EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY^")) << ReadWhole(LogPath());
}

// A second start over the record left as it opened asks nothing: the running copy ends with 0
// at once and the second start takes over.
TEST_F(DemoTrayShutdownGui, ASecondStartOverTheUnchangedHealthRecordTakesOverUnasked) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  xcb_window_t icon = 0;
  ASSERT_TRUE(ToTheRecord(tray, icon, "demo-second-n"));
  TheSecondStartTakesOver(tray, SpawnProgram(), "the running copy ends unasked",
                          "demo-second-n-9-taken-over.png");
}

// The running copy stopped (SIGSTOP, as a loaded machine may hold it) while a second start asks
// it to end: the second start waits, showing no window, and takes over once the copy goes on and
// ends.
TEST_F(DemoTrayShutdownGui, ASecondStartOverAStoppedCopyWaitsAndTakesOver) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  ASSERT_NE(StartFromTheTray(tray, "demo-second-s"), 0u);
  const pid_t old = FProgram->Id();
  ASSERT_EQ(::kill(old, SIGSTOP), 0);
  auto second = SpawnProgram();
  // The stall itself: the second start's question waits in the stopped copy's queue meanwhile.
  for (int tick = 0; tick < 20; ++tick) {
    EXPECT_EQ(ShownWindowOf(FX, FRoot, second->Id()), 0u) << "the waiting start shows a window";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(second->Wait(0), TWaitOutcome::TimedOut) << "the second start gave up";
  ASSERT_EQ(::kill(old, SIGCONT), 0);
  TheSecondStartTakesOver(tray, std::move(second), "the copy ends once it goes on",
                          "demo-second-s-taken-over.png");
}

// Over the health record left as it opened, the icon's menu and what it opens change nothing in
// it: Help (shown in the main window), Provider Lookup and About opened and closed by Escape, the
// configuration editor from Admin (over the record) left with Escape (Cancel) and with a click on
// OK, the menu opened and closed with Escape; then Escape on the record closes it unasked, and
// Shutdown asks nothing and ends the program with 0, nothing sent.
TEST_F(DemoTrayShutdownGui, OverTheUnchangedHealthRecordTheTraysWindowsChangeNothing) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  const xcb_window_t icon = StartFromTheTray(tray, "demo-tray-n");
  ASSERT_NE(icon, 0u);
  ThroughTheDoor({XK_h}, 0);
  if (HasFatalFailure()) return;
  LogInToTheHealthRecord("alice", "demo-tray-n-4-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  // Each entry clicked in the menu (in Admin when `inAdmin`), the window it opens (none for
  // Help) answered by `key` once it has the focus; the record still shown, nothing asked.
  const struct {
    const char* Name;
    int Row;
    bool InAdmin;
    bool OpensWindow;
    KeySym Key;
  } entries[] = {
      {"help", kHelpRow, false, false, 0},
      {"provider-lookup", kProviderLookupRow, false, true, XK_Escape},
      {"about", kAboutRow, false, true, XK_Escape},
      {"config-cancel", kEditConfigurationRow, true, true, XK_Escape},
      // OK clicked, at the editor's foot: 138 pixels from its right and 21 from its bottom.
      {"config-ok", kEditConfigurationRow, true, true, 0},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.Name);
    const std::string shot = std::string("demo-tray-n-") + entry.Name;
    FMenu = OpenTheTrayMenu(tray, icon, (shot + "-menu.png").c_str());
    ASSERT_NE(FMenu, 0u);
    std::vector<xcb_window_t> before = ProgramWindows();
    if (entry.InAdmin) {
      ClickIn(FMenu, 60, kAdminRow);
      const xcb_window_t admin = WaitForAnotherWindow(before);
      ASSERT_NE(admin, 0u) << "the Admin menu";
      EXPECT_TRUE(PollUntil([&] { return HasText(admin); }, 5000));
      before = ProgramWindows();
      ClickIn(admin, 60, entry.Row);
    } else {
      ClickIn(FMenu, 60, entry.Row);
    }
    if (entry.OpensWindow) {
      const xcb_window_t opened = WaitForAnotherWindow(before);
      ASSERT_NE(opened, 0u) << "the window the entry opens";
      EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == opened; }, 10000));
      EXPECT_TRUE(PollUntil([&] { return Painted(opened); }, 10000));
      EXPECT_TRUE(Shot((shot + "-opened.png").c_str()));
      if (entry.Key != 0) {
        keys.Key(entry.Key);
      } else {
        const auto [width, height] = SizeOf(opened);
        ClickIn(opened, width - 138, height - 21);
      }
      EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, opened); }, 10000))
          << "the window closes";
    }
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "the record stays open";
    EXPECT_EQ(FProgram->Wait(0), TWaitOutcome::TimedOut);
  }
  // The menu opened by the mouse and closed by Escape; then Escape on the record closes it,
  // asking nothing, and the main window is left.
  FMenu = OpenTheTrayMenu(tray, icon, "demo-tray-n-5-menu.png");
  ASSERT_NE(FMenu, 0u);
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, FMenu); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  const std::vector<xcb_window_t> shown = ProgramWindows();
  // With no window manager to give the focus back, a click on the record's blank strip beside
  // its page tabs does (no control is there).
  ClickIn(FForm, 850, 20);
  EXPECT_TRUE(PollUntil([&] { return FocusedTopLevel(FX, FRoot) == FForm; }, 10000));
  keys.Key(XK_Escape);
  TheRecordClosesUnasked(shown, "the record closes", "demo-tray-n-5-closed.png");
  // Shutdown asks nothing: the program ends at once.
  ASSERT_NO_FATAL_FAILURE(
      ShutdownEndsAtOnce(tray, icon, "demo-tray-n-6", "Shutdown ends the program unasked"));
  EXPECT_TRUE(Shot("demo-tray-n-9-ended.png"));
  EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY^")) << ReadWhole(LogPath());
}

// Over the health record left as it opened, what a person opens in it and closes again changes
// nothing: the current medications' context menu opened by the right button (the list empty,
// as a new patient's is), the lists of the smoking amounts' units on the patient data (its dates
// wait for a smoking or drinking status) and the social situation's text menu, each closed by
// Escape; then Cancel closes the record unasked,
// and Shutdown asks nothing and ends the program with 0, nothing sent. Changed by a letter typed
// into the social situation, the record asks on Cancel (No keeps it) and on Shutdown.
class DemoTrayRecordPopUpsGui : public DemoTrayShutdownGui {
 protected:
  // The pop-up a click with `button` at `x`, `y` in the record opens, closed by Escape; picture
  // `shot` while it is up.
  void OpenAndEscape(int x, int y, unsigned button, const std::string& shot) {
    const std::vector<xcb_window_t> before = ProgramWindows();
    ClickIn(FForm, x, y, button);
    const xcb_window_t popUp = WaitForAnotherWindow(before);
    ASSERT_NE(popUp, 0u) << "the pop-up";
    EXPECT_TRUE(PollUntil([&] { return halyard::IsViewable(FX, popUp); }, 5000));
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot.c_str()));
    TKeyboard(FDisplay).Key(XK_Escape);
    EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, popUp); }, 10000))
        << "Escape closes the pop-up";
    EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "and leaves the record";
    EXPECT_TRUE(ScreenSettles());
  }
  // The road to the record, its pages' pop-ups opened and closed; false when it was not reached.
  bool ToTheRecordsPopUps(TTrayHost& tray, xcb_window_t& icon, const std::string& shots) {
    icon = StartFromTheTray(tray, shots);
    if (icon == 0) return false;
    ThroughTheDoor({XK_h}, 0);
    if (HasFatalFailure()) return false;
    LogInToTheHealthRecord("alice", (shots + "-4-health-record.png").c_str());
    if (HasFatalFailure() || FForm == 0) return false;
    const int before = ShownWindows();
    ClickIn(FForm, kMedicationsTab, 24);
    WaitForTheSplash(before);
    OpenAndEscape(313, 313, 3, shots + "-5-medications-menu.png");
    ClickIn(FForm, kPatientDataTab, 24);
    EXPECT_TRUE(ScreenSettles());
    OpenAndEscape(773, 140, 1, shots + "-6-consumption-units-list.png");
    OpenAndEscape(773, 168, 1, shots + "-7-lifetime-units-list.png");
    OpenAndEscape(kSocialX, kSocialY, 3, shots + "-8-social-situation-menu.png");
    return !HasFailure();
  }
  // The record's Cancel, its tabs and the social situation's text, in the record.
  static constexpr int kCancelX = 948;
  static constexpr int kCancelY = 696;
  static constexpr int kMedicationsTab = 251;
  static constexpr int kPatientDataTab = 349;
  static constexpr int kSocialX = 500;
  static constexpr int kSocialY = 625;
};

TEST_F(DemoTrayRecordPopUpsGui, OverTheUnchangedRecordItsMenusAndCalendarsChangeNothing) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  xcb_window_t icon = 0;
  ASSERT_TRUE(ToTheRecordsPopUps(tray, icon, "demo-tray-p"));
  // Cancel, clicked: the record closes unasked.
  const std::vector<xcb_window_t> shown = ProgramWindows();
  ClickIn(FForm, kCancelX, kCancelY);
  TheRecordClosesUnasked(shown, "Cancel closes the unchanged record",
                         "demo-tray-p-9-cancelled.png");
  // Shutdown asks nothing: the program ends at once.
  ASSERT_NO_FATAL_FAILURE(
      ShutdownEndsAtOnce(tray, icon, "demo-tray-p-10", "Shutdown ends the program unasked"));
  EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY^")) << ReadWhole(LogPath());
}

TEST_F(DemoTrayRecordPopUpsGui, OverTheChangedRecordCancelAndShutdownBothAsk) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  xcb_window_t icon = 0;
  ASSERT_TRUE(ToTheRecordsPopUps(tray, icon, "demo-tray-c"));
  TKeyboard keys(FDisplay);
  ClickIn(FForm, kSocialX, kSocialY);
  const QImage before = Picture(FForm);
  keys.Type("s");
  EXPECT_TRUE(PollUntilChanged(FForm, before)) << "the letter typed";
  EXPECT_TRUE(ScreenSettles());
  // Cancel asks; No (Escape) keeps the record.
  const std::vector<xcb_window_t> shown = ProgramWindows();
  ClickIn(FForm, kCancelX, kCancelY);
  const xcb_window_t question = WaitForAnotherWindow(shown);
  ASSERT_NE(question, 0u) << "Cancel asks about the change";
  EXPECT_TRUE(PollUntil([&] { return HasText(question); }, 5000));
  EXPECT_TRUE(Shot("demo-tray-c-9-cancel-asks.png"));
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, question); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "No keeps the record";
  // Shutdown asks too; Yes ends the program with nothing sent.
  const xcb_window_t again = ShutDownFromTheTray(tray, icon, "demo-tray-c-10");
  ASSERT_NE(again, 0u);
  keys.Alt(XK_y);
  ASSERT_EQ(FProgram->Wait(WindowWaitMs()), TWaitOutcome::Ended) << "Yes ends the program";
  EXPECT_EQ(FProgram->ExitCode(), 0);
  FProgram.reset();
  EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY^")) << ReadWhole(LogPath());
}

// Under a window manager (openbox, when installed; skipped without one), the main window
// minimized comes back by each door a person uses: the tray's "Show Halyard" and "Create new
// message (blank)", and a letter handed in as a PDF by a second start, the letter in view
// (demo-wm-*.png). Minimized as a title bar's button does it: the window manager iconifies the
// window (WM_STATE Iconic, _NET_WM_STATE_HIDDEN) on the client's request.
class DemoWindowManagerGui : public DemoTrayShutdownGui {
 protected:
  // The window manager ends with the test: left running, it would manage the next test's
  // windows, and it holds the test's output open.
  void TearDown() override {
    if (FWindowManager) FWindowManager->Kill();
    FWindowManager.reset();
    DemoTrayShutdownGui::TearDown();
  }
  // openbox on the display, once it manages windows; false when none is installed or it did not.
  bool StartWindowManager() {
    const char* const candidates[] = {"/usr/bin/openbox", "/usr/local/bin/openbox"};
    const char* found = nullptr;
    for (const char* path : candidates)
      if (!found && std::filesystem::exists(path)) found = path;
    if (!found) return false;
    TSpawnRequest request;
    request.Arguments = {"/bin/sh", "-c", "exec \"$0\" --sm-disable >/dev/null 2>&1", found};
    request.Environment = ProfileEnvironment();
    FWindowManager = std::make_unique<TChildProcess>(request);
    const xcb_atom_t check = Atom(FX, "_NET_SUPPORTING_WM_CHECK");
    return PollUntil([&] { return Property32(FRoot, check, XCB_ATOM_WINDOW) != 0; }, 10000);
  }
  // The first 32-bit value of the window's property, 0 without it.
  std::uint32_t Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(FX, xcb_get_property(FX, 0, window, property, type, 0, 1), nullptr);
    std::uint32_t value = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
      value = *static_cast<std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
  }
  // WM_STATE's state: 1 normal, 3 iconic, 0 when the window manager set none.
  std::uint32_t WindowState(xcb_window_t window) {
    const xcb_atom_t state = Atom(FX, "WM_STATE");
    return Property32(window, state, state);
  }
  // The window iconified as its title bar's minimize button asks (ICCCM WM_CHANGE_STATE).
  bool Minimize(xcb_window_t window, const std::string& shot) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(FX, "WM_CHANGE_STATE");
    message.data.data32[0] = 3;  // IconicState
    xcb_send_event(FX, 0, FRoot,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(FX);
    const bool minimized = PollUntil(
        [&] { return WindowState(window) == 3 && !halyard::IsViewable(FX, window); }, 10000);
    EXPECT_TRUE(minimized) << "the main window minimized";
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot.c_str()));
    return minimized;
  }
  // The main window back: managed as normal, shown, not hidden, painted; picture `shot`.
  void ExpectBack(const std::string& shot) {
    EXPECT_TRUE(PollUntil(
        [&] {
          return WindowState(FMain) == 1 && halyard::IsViewable(FX, FMain) &&
                 !HasWindowState(FMain, "_NET_WM_STATE_HIDDEN");
        },
        20000))
        << "the main window back, state " << WindowState(FMain);
    EXPECT_TRUE(PollUntil([&] { return Painted(FMain); }, 10000)) << "the main window painted";
    EXPECT_TRUE(ScreenSettles());
    EXPECT_TRUE(Shot(shot.c_str()));
  }
  static constexpr int kNewMessageRow = 77;
  std::unique_ptr<TChildProcess> FWindowManager;
};

TEST_F(DemoWindowManagerGui, TheMinimizedMainWindowComesBackByEachDoor) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  const xcb_window_t icon = StartFromTheTray(tray, "demo-wm");
  ASSERT_NE(icon, 0u);
  if (!StartWindowManager()) GTEST_SKIP() << "no window manager (openbox) to run";
  ASSERT_TRUE(PollUntil([&] { return WindowState(FMain) == 1; }, 10000))
      << "the window manager manages the main window";
  const struct {
    const char* Door;
    int Row;
  } doors[] = {{"show", kShowRow}, {"new-message", kNewMessageRow}};
  for (const auto& door : doors) {
    SCOPED_TRACE(door.Door);
    const std::string shots = std::string("demo-wm-") + door.Door;
    ASSERT_TRUE(Minimize(FMain, shots + "-1-minimized.png"));
    const xcb_window_t menu = OpenTheTrayMenu(tray, icon, (shots + "-2-menu.png").c_str());
    ASSERT_NE(menu, 0u);
    ClickIn(menu, 60, door.Row);
    ExpectBack(shots + "-3-back.png");
  }
  // A letter handed in as a PDF by a second start, twice: the first keeps the main window on top
  // from then on (the window manager asked to keep it above), the second finds it so. The provider to send as
  // may be asked first (the list, focused by the window manager, answered by the keys); then the
  // main window comes back with the letter in it.
  TKeyboard keys(FDisplay);
  const xcb_atom_t pidAtom = Atom(FX, "_NET_WM_PID");
  const auto focusedClient = [&]() -> xcb_window_t {
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(FX, xcb_get_input_focus(FX), nullptr);
    const xcb_window_t window = focus ? focus->focus : 0;
    std::free(focus);
    return window != 0 &&
                   WindowPid(FX, window, pidAtom) == static_cast<std::uint32_t>(FProgram->Id())
               ? window
               : xcb_window_t{0};
  };
  for (const char* round : {"pdf", "pdf-again"}) {
    SCOPED_TRACE(round);
    const std::string shots = std::string("demo-wm-") + round;
    ASSERT_TRUE(Minimize(FMain, shots + "-1-minimized.png"));
    auto second = SpawnProgram({WriteLetter(std::string(round) + " letter.pdf")});
    xcb_window_t chooser = 0;
    if (PollIfItComes(
            [&] {
              chooser = focusedClient();
              return chooser != 0 && WindowTitle(chooser) == kProviderListTitle && HasText(chooser);
            },
            5000)) {
      EXPECT_TRUE(Shot((shots + "-2-provider-list.png").c_str()));
      ChooseTheFirstProvider(chooser);
    }
    // The main window found as the focused one, kept on top.
    EXPECT_TRUE(PollUntil(
        [&] {
          const xcb_window_t focused = focusedClient();
          if (focused == 0 || WindowTitle(focused).rfind("Halyard - ", 0) != 0) return false;
          FMain = focused;
          return true;
        },
        20000))
        << "the main window has the focus";
    ExpectBack(shots + "-3-back.png");
    EXPECT_EQ(second->Wait(WindowWaitMs()), TWaitOutcome::Ended) << "the second start hands the letter in";
  }
}

// The same road to the archetyped form the practice's template server holds, the form changed
// or left as it opened.
class DemoTrayShutdownArchetypedGui : public DemoTrayShutdownGui {
 protected:
  bool MedicationCapableEditor() const override { return false; }
  // The walk, with a count typed into the form or with the form left as it opened.
  void Walk(bool changed);
};

// The archetyped form open with a count typed into it (the focus starts there): the icon's menu
// opens over the form, Shutdown asks about the form's changes, No keeps the form and the
// program, Yes ends the program with 0 and the result unsent. Left as it opened, the form asks
// nothing and Shutdown ends the program at once.
void DemoTrayShutdownArchetypedGui::Walk(bool changed) {
  TTrayHost tray;
  if (!tray.Owns()) GTEST_SKIP() << "another tray holds the display's tray selection";
  const xcb_window_t icon = StartFromTheTray(tray, changed ? "demo-tray-a" : "demo-tray-u");
  ASSERT_NE(icon, 0u);
  ThroughTheDoor({XK_h}, 0);
  if (HasFatalFailure()) return;
  TheArchetypedFormThroughTheDoor(changed ? "demo-tray-a-4-archetyped-form.png"
                                          : "demo-tray-u-4-archetyped-form.png");
  if (HasFatalFailure() || FForm == 0) return;
  const std::string title = WindowTitle(FForm);
  TKeyboard keys(FDisplay);
  if (!changed) {
    // Left as it opened: Shutdown asks nothing and ends the program with 0.
    ASSERT_NO_FATAL_FAILURE(
        ShutdownEndsAtOnce(tray, icon, "demo-tray-u-6", "Shutdown ends the program"));
    EXPECT_TRUE(Shot("demo-tray-u-9-ended.png"));
    EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY^"))
        << ReadWhole(LogPath());
    return;
  }
  const QImage before = Picture(FForm);
  keys.Type("3");
  EXPECT_TRUE(PollUntilChanged(FForm, before)) << "the count typed";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-tray-a-5-changed.png"));
  // Shutdown over the form: asked by the form; No keeps the form and the program.
  const xcb_window_t question = ShutDownFromTheTray(tray, icon, "demo-tray-a-6", title);
  ASSERT_NE(question, 0u);
  keys.Key(XK_Escape);
  EXPECT_TRUE(PollUntil([&] { return !halyard::IsViewable(FX, question); }, 10000));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "No keeps the archetyped form";
  EXPECT_EQ(FProgram->Wait(0), TWaitOutcome::TimedOut) << "No keeps the program running";
  EXPECT_TRUE(Shot("demo-tray-a-7-kept.png"));
  // Shutdown again, Yes: the program ends, asking nothing more; only the history was asked for.
  const xcb_window_t again = ShutDownFromTheTray(tray, icon, "demo-tray-a-8", title);
  ASSERT_NE(again, 0u);
  keys.Alt(XK_y);
  ASSERT_EQ(FProgram->Wait(WindowWaitMs()), TWaitOutcome::Ended) << "Yes ends the program";
  EXPECT_EQ(FProgram->ExitCode(), 0);
  FProgram.reset();
  EXPECT_TRUE(Shot("demo-tray-a-9-ended.png"));
  EXPECT_EQ(LogLinesStarting("MESSAGE "), LogLinesStarting("MESSAGE QRY^")) << ReadWhole(LogPath());
}

TEST_F(DemoTrayShutdownArchetypedGui,
       ShutdownFromTheTrayAsksAboutTheChangedArchetypedFormThenEnds) {
  Walk(true);
}

TEST_F(DemoTrayShutdownArchetypedGui, ShutdownFromTheTrayOverTheUnchangedArchetypedFormEndsAtOnce) {
  Walk(false);
}

}  // namespace
}  // namespace halyard
