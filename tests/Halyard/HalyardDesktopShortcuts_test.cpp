// The delivery-report shortcuts: the desktop folder, the shortcut code both ways, names and
// addresses that cannot go into a desktop entry, the start-up thread against servers on the
// loopback (one shortcut per practice, never rewritten), deletion, and "-cap_shortcut".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeTolvane.h"
#include "Halyard/HalyardDesktopShortcuts.h"
#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/HeartbeatConfig.h"
#include "core/UserMessages.h"
#include "platform/ChildProcess.h"
#include "platform/SpecialFolders.h"
#include "platform/ebWinExec.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/TestRun.h"

namespace halyard {
namespace {

// Binary mode keeps the bytes as written. A file that does not exist reads as an empty text.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each practice is turned into its code and the code back into a practice, with the three parts
// compared one by one, so a part lost or moved on either way shows up. The empty practice has the
// empty code, which must come back as an object with three empty parts, not as null.
TEST(DeliveryReportShortcut, CodeNamesThePracticeBothWays) {
  struct Case {
    const char* name;
    TRef<IHL7HD> hd;
    const char* code;
  };
  // The second code holds a "/", so the standard base64 alphabet is expected and not the URL-safe
  // one. Its name is given as UTF-8 bytes, two of which make one letter.
  const Case cases[] = {
      {"three parts", MakeRef<TDefaultHD>("BAYVIEW", "1.2.36.1", "L"), "QkFZVklFV14xLjIuMzYuMV5M"},
      {"UTF-8", MakeRef<TDefaultHD>("Zo\xC3\xAB", "", ""), "Wm/Dq15e"},
      {"empty", MakeRef<TDefaultHD>(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShortcutCode(c.hd), c.code);
    const TRef<IHL7HD> back = HDFromShortcutCode(c.code);
    EXPECT_EQ(back->GetNameSpaceID(), c.hd->GetNameSpaceID());
    EXPECT_EQ(back->GetUniversalID(), c.hd->GetUniversalID());
    EXPECT_EQ(back->GetUniversalIDType(), c.hd->GetUniversalIDType());
  }
  // A code that cannot be read raises nothing: the caller gets a practice with an empty name
  // space, the same as for an empty code.
  for (const char* bad : {"QkFZVklFVw==" /* no "^" */, "not base64!"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(HDFromShortcutCode(bad)->GetNameSpaceID(), "");
  }
}

TEST(DeliveryReportShortcut, EntryLinksTheReportAndRefusesWhatCannotGoIntoIt) {
  TServerDiscovery server("10.0.0.5", 8080, "");
  EXPECT_EQ(DeliveryReportFileName("Bay View Clinic"),
            "Bay View Clinic's QD Delivery Report.desktop");
  // The name has one backslash and the entry two, because a backslash starts an escape in a
  // desktop entry. The whole text is compared, so the order of the keys is fixed too.
  EXPECT_EQ(DeliveryReportEntry("Bay View\\Clinic", server, "/opt/halyard/Halyard"),
            "[Desktop Entry]\nType=Link\nName=Bay View\\\\Clinic's QD Delivery Report\n"
            "URL=http://10.0.0.5:8080/hl7/admin?METHOD=STATS\nIcon=/opt/halyard/Halyard\n");
  // An IPv6 address has colons of its own, so it goes into brackets to keep the port apart: "::1"
  // and 81 give "[::1]:81".
  TServerDiscovery ipv6("::1", 81, "");
  EXPECT_EQ(DeliveryReportAddress(ipv6), "http://[::1]:81/hl7/admin?METHOD=STATS");

  // A "/" would turn the file name into a path through another folder, and a newline would start a
  // new line inside the entry.
  for (const char* name : {"", ".", "..", "a/b", "Bay\nView"}) {
    SCOPED_TRACE(name);
    ExpectRaises<Exception>([&] { DeliveryReportFileName(name); },
                            std::string("Not a valid shortcut name: ") + name);
  }
  struct Case {
    const char* host;
    int port;
  };
  for (const Case& c : {Case{"10.0.0.5\nType=Application", 80}, Case{"10.0.0.5", 0}, Case{"", 80},
                        Case{"10.0.0.5/x", 80}, Case{"10.0.0.5", 70000}}) {
    SCOPED_TRACE(c.host);
    // The server object is built outside the expectation: it must accept these values, and only
    // forming the address may raise.
    TServerDiscovery bad(c.host, c.port, "");
    ExpectRaises<Exception>(
        [&] { DeliveryReportAddress(bad); },
        std::string("Not a valid server address: ") + c.host + ":" + std::to_string(c.port));
  }
}

class DesktopShortcutsTest : public TTolvaneTest {
 protected:
  // The scoped home starts without a desktop folder, so it is made here, after the base class has
  // set itself up.
  void SetUp() override {
    TTolvaneTest::SetUp();
    std::filesystem::create_directories(Desktop());
  }
  // A test's hook may refer to its local variables, which are gone by now, so the hook and the
  // shell commands are reset before the base class is torn down.
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    SetShellCommands(TShellCommands());
    TTolvaneTest::TearDown();
  }
  std::string Desktop() const { return FHome.Path() + "/Desktop"; }
  // The file name is spelled out instead of taken from DeliveryReportFileName, so a change in that
  // function's naming makes these tests fail.
  std::string Shortcut(const std::string& practice) const {
    return Desktop() + "/" + practice + "'s QD Delivery Report.desktop";
  }
  // The wait lets the tests look at the folder only after the thread has finished.
  // GenerateShortcuts returns null when shortcuts are turned off, which fails the assertion before
  // the pointer is used.
  void RunShortcutThread() {
    auto thread = TTolvaneDesktopShortcuts::GenerateShortcuts();
    ASSERT_TRUE(thread);
    thread->WaitFor();
  }

  // HOME and the configuration folder both lie in the scoped folder, keeping the tests off the
  // real desktop. FHome comes first because the two variables read its path.
  ScopedFolder FHome{"halyard-shortcuts-home"};
  ScopedEnv FHomeVariable{"HOME", FHome.Path()};
  ScopedEnv FConfigHome{"XDG_CONFIG_HOME", FHome.Path() + "/config"};
};

// Four servers stand for two practices. The second Bay View server adds nothing, while "Hill/St"
// is refused for its name and must not use up HILLST: the later "Hill St" server still gets the
// practice's shortcut.
TEST_F(DesktopShortcutsTest, OneShortcutPerPracticeNeverRewritten) {
  TFakeTolvane& first = AddServer({"Bay View", "BAYVIEW^1.2.36.1^L", "", "", ""});
  AddServer({"Bay View", "BAYVIEW^1.2.36.1^L", "", "", ""});
  AddServer({"Hill/St", "HILLST", "", "", ""});
  TFakeTolvane& other = AddServer({"Hill St", "HILLST", "", "", ""});
  AnswerDiscovery();
  RunShortcutThread();
  // The "/" after the port ends the number, so port 4000 would not be found in 40001.
  EXPECT_NE(FileText(Shortcut("Bay View"))
                .find("URL=http://127.0.0.1:" + std::to_string(first.Port()) + "/"),
            std::string::npos)
      << "the first server found of the practice";
  EXPECT_NE(FileText(Shortcut("Hill St")).find(std::to_string(other.Port())), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Desktop()),
                          std::filesystem::directory_iterator()),
            2);
  EXPECT_EQ(FLog->LinesWith("Not a valid shortcut name: Hill/St").size(), 1u);

  // The replaced content shows whether the second run touches the file, which writing the same
  // text again would not reveal.
  std::ofstream(Shortcut("Bay View"), std::ios::trunc) << "kept";
  RunShortcutThread();
  EXPECT_EQ(FileText(Shortcut("Bay View")), "kept");

  FrameworkConfig()->CaptureMessage()->SetHalyardDoNotCreateDeliveryReportShortcut(true);
  EXPECT_FALSE(TTolvaneDesktopShortcuts::GenerateShortcuts());
}

// A name must end in the report's suffix and belong to a file: the ".bak" copy fails the first
// condition and the folder "Old QD Delivery Report.desktop" the second.
TEST_F(DesktopShortcutsTest, DeletingTakesOnlyTheReportShortcuts) {
  for (const char* name : {"Bay View's QD Delivery Report.desktop", "QD Delivery Report.desktop",
                           "notes.txt", "Bay View's QD Delivery Report.desktop.bak"})
    std::ofstream(Desktop() + "/" + name) << "x";
  std::filesystem::create_directories(Desktop() + "/Old QD Delivery Report.desktop");
  TTolvaneDesktopShortcuts::DeleteShortcuts();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Desktop()))
    left.push_back(entry.path().filename().string());
  // A directory iterator promises no order. Sorting by bytes puts capitals first, so "notes.txt"
  // comes last.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Bay View's QD Delivery Report.desktop.bak",
                                            "Old QD Delivery Report.desktop", "notes.txt"}));
}

TEST_F(DesktopShortcutsTest, CapShortcutOpensTheReportOfThePracticeOrSaysItIsNotAvailable) {
  AddServer({"Bay View", "BAYVIEW^1.2.36.1^L", "", "", ""});
  TFakeTolvane& wanted = AddServer({"Hill St", "HILLST^1.2.36.9^L", "", "", ""});
  AnswerDiscovery();
  const std::string record = FHome.File("opened");
  // For sh -c, the first argument after the script is $0, here the record file, and the address
  // added behind it is $1. The text is written to a ".part" file and then renamed, so once the
  // record exists it is complete.
  SetShellCommands(
      {{"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0\"", record},
       {"/bin/false"}});
  std::vector<std::string> shown;
  SetMessageBoxHook([&](TMsgDlgType, const std::string& text) { shown.push_back(text); });

  TTolvaneDesktopShortcuts::ProcessCapShortCut(
      "-" + ShortcutCode(MakeRef<TDefaultHD>("HILLST", "1.2.36.9", "L")));
  // The opener is a process of its own and may still be running when the call returns, so the file
  // is waited for.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }));
  EXPECT_EQ(FileText(record),
            "http://127.0.0.1:" + std::to_string(wanted.Port()) + "/hl7/admin?METHOD=STATS");
  EXPECT_TRUE(shown.empty());

  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      // The universal ID type differs in case only: no match.
      {"-" + ShortcutCode(MakeRef<TDefaultHD>("HILLST", "1.2.36.9", "l")),
       "HILLST is not available!"},
      // The leading "-" lost: an empty practice, which no server has.
      {ShortcutCode(MakeRef<TDefaultHD>("HILLST", "1.2.36.9", "L")), " is not available!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The hook keeps adding to this one list, so it is emptied for each case to be compared alone.
    shown.clear();
    TTolvaneDesktopShortcuts::ProcessCapShortCut(c.text);
    EXPECT_EQ(shown, std::vector<std::string>{c.message});
  }
}

// The built program is started as a child process with its own list of variables. They lead its
// home, settings, data and cache into the scoped folder, and the offscreen platform lets Qt start
// without a display.
TEST_F(DesktopShortcutsTest, TheProgramsKillRunningSwitchDeletesTheShortcuts) {
  const std::string shortcut = Desktop() + "/Bay View's QD Delivery Report.desktop";
  std::ofstream(shortcut) << "x";
  std::ofstream(Desktop() + "/notes.txt") << "x";
  std::vector<std::string> environment = {
      "HOME=" + FHome.Path(), "XDG_CONFIG_HOME=" + FHome.Path() + "/config",
      "XDG_DATA_HOME=" + FHome.Path() + "/data", "XDG_CACHE_HOME=" + FHome.Path() + "/cache",
      "QT_QPA_PLATFORM=offscreen"};
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  // The run's temporary and runtime folders, where the program's own folders go with the run.
  for (const std::string& variable : TestRunVariables()) environment.push_back(variable);
  TSpawnRequest request;
  request.Arguments = {HALYARD_PROGRAM, "-killrunning"};
  request.Environment = environment;
  request.Capture = true;
  TChildProcess program(request);
  // The program must end by itself within 60 seconds, and only then is the desktop folder looked
  // at.
  ASSERT_EQ(program.Wait(60000), TWaitOutcome::Ended) << program.Output();
  EXPECT_FALSE(std::filesystem::exists(shortcut)) << program.Output();
  EXPECT_TRUE(std::filesystem::exists(Desktop() + "/notes.txt"));
}

}  // namespace
}  // namespace halyard
