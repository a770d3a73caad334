#include "Halyard/HalyardCommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Exception.h"

namespace halyard {
namespace {

// Records the actions of one start as short words; the running copy's answers are set up front.
class TRecordingStartActions : public IHalyardStartActions {
 public:
  bool CopyTakesPDF = false;
  bool ForwardRaises = false;
  bool ForwardAborts = false;
  bool UpgradeTakesOver = false;
  bool CopyStaysRunning = false;
  THalyardStopAnswer CopyAnswer = THalyardStopAnswer::Ends;
  std::vector<std::string> Steps;

  void RunUpgradeTask() override { Steps.push_back("upgrade_task"); }
  void AddExplorerVerb() override { Steps.push_back("add_verb"); }
  void RemoveExplorerVerb() override { Steps.push_back("remove_verb"); }
  bool ForwardPDFToRunningInstance(const std::string& path) override {
    Steps.push_back("forward " + path);
    if (ForwardAborts) throw EAbort("stopped");
    if (ForwardRaises) throw EOSError("socket gone");
    return CopyTakesPDF;
  }
  void LogForwardingFailure(const Exception& e) override {
    Steps.push_back(std::string("log ") + e.what());
  }
  void InitialiseApplication(const std::string& title) override {
    Steps.push_back("init " + title);
  }
  void RunTaskSwitch(THalyardTaskSwitch task) override {
    Steps.push_back("task " + std::to_string(static_cast<int>(task)));
  }
  THalyardStopAnswer PostShutdownToRunningInstance() override {
    Steps.push_back("post_shutdown");
    return CopyAnswer;
  }
  void RunUninstallCleanup() override { Steps.push_back("uninstall_list"); }
  void DeleteShortcuts() override { Steps.push_back("delete_shortcuts"); }
  void ProcessCapShortcut(const std::string& code) override { Steps.push_back("cap " + code); }
  bool CheckUpgradeNow() override {
    Steps.push_back("upgrade_check");
    return UpgradeTakesOver;
  }
  bool TakeOverFromRunningInstance() override {
    Steps.push_back("take_over");
    return !CopyStaysRunning;
  }
  void ReportStillRunning() override { Steps.push_back("still_running"); }
  void ReportCommandFailed(const std::string& text) override { Steps.push_back("failed " + text); }
  int RunTrayApplication(const std::string& pdf) override {
    Steps.push_back("tray " + pdf);
    return 7;
  }
};

const std::string kInit = std::string("init ") + kHalyardApplicationTitle;

TEST(HalyardProgramBlock, ServesTheCommandLineInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    bool copyTakesPDF;
    std::vector<std::string> steps;
    int exitCode;
  };
  const Case cases[] = {
      {"none", {}, false, {kInit, "upgrade_check", "take_over", "tray "}, 7},
      {"slash uninstall is no first-parameter match",
       {"/uninstall"},
       false,
       {kInit, "upgrade_check", "take_over", "tray "},
       7},
      {"dash uninstall",
       {"-uninstall"},
       false,
       {kInit, "post_shutdown", "uninstall_list", "delete_shortcuts"},
       0},
      {"upper-case uninstall", {"-UNINSTALL"}, false,
       {kInit, "post_shutdown", "uninstall_list", "delete_shortcuts"}, 0},
      {"killrunning", {"-killrunning"}, false, {kInit, "post_shutdown", "delete_shortcuts"}, 0},
      {"killrunning with a later uninstall switch",
       {"-killrunning", "/uninstall=yes"},
       false,
       {kInit, "post_shutdown", "uninstall_list", "delete_shortcuts"},
       0},
      {"cap_shortcut alone", {"-cap_shortcut"}, false, {kInit}, 0},
      {"cap_shortcut with its code", {"-cap_shortcut", "-QUJD"}, false, {kInit, "cap -QUJD"}, 0},
      {"upgrade_task with others",
       {"-AddExplorerContextMenuOptions", "/UPGRADE_TASK", "-killrunning"},
       false,
       {"upgrade_task"},
       0},
      {"upgrade_task with a value", {"-upgrade_task=now"}, false, {"upgrade_task"}, 0},
      {"several task switches in table order",
       {"-UnInstallTask_Update", "/InstallTask_Update=1", "-StartHalyardInAllUserSessions",
        "-InstallTask_StartHalyardInAllUserSessions",
        "-UnInstallTask_StartHalyardInAllUserSessions"},
       false,
       {kInit, "task 0", "task 1", "task 2", "task 3", "task 4"},
       0},
      {"both verb switches add only",
       {"-RemoveExplorerContextMenuOptions", "/addexplorercontextmenuoptions"},
       false,
       {"add_verb"},
       0},
      {"remove verb", {"-RemoveExplorerContextMenuOptions"}, false, {"remove_verb"}, 0},
      {"a verb switch with a value is not one",
       {"-AddExplorerContextMenuOptions=1"},
       false,
       {kInit, "upgrade_check", "take_over", "tray "},
       7},
      {"pdf taken by the running copy",
       {"/home/a/Referral.PDF"},
       true,
       {"forward /home/a/Referral.PDF"},
       0},
      {"pdf without a running copy opens in the tray application",
       {"/home/a/Referral.PDF"},
       false,
       {"forward /home/a/Referral.PDF", kInit, "upgrade_check", "take_over",
        "tray /home/a/Referral.PDF"},
       7},
      {"pdf only as a later parameter is not forwarded",
       {"-x", "a.pdf"},
       false,
       {kInit, "upgrade_check", "take_over", "tray "},
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingStartActions actions;
    actions.CopyTakesPDF = c.copyTakesPDF;
    EXPECT_EQ(RunHalyardProgramBlock(c.params, actions), c.exitCode);
    EXPECT_EQ(actions.Steps, c.steps);
  }
}

// The running copy, and the tray application once it changes folder, get the file this start was
// given, wherever they run.
TEST(HalyardProgramBlock, ARelativePDFGoesOnByItsAbsolutePath) {
  const std::string here = std::filesystem::current_path().string();
  for (const std::string relative : {"a.pdf", "./letters/../letters/b.pdf"}) {
    SCOPED_TRACE(relative);
    const std::string absolute =
        (std::filesystem::current_path() / relative).lexically_normal().string();
    ASSERT_EQ(absolute.rfind(here + "/", 0), 0u);
    TRecordingStartActions taken;
    taken.CopyTakesPDF = true;
    EXPECT_EQ(RunHalyardProgramBlock({relative}, taken), 0);
    EXPECT_EQ(taken.Steps, std::vector<std::string>{"forward " + absolute});
    TRecordingStartActions opened;
    EXPECT_EQ(RunHalyardProgramBlock({relative}, opened), 7);
    EXPECT_EQ(opened.Steps.front(), "forward " + absolute);
    EXPECT_EQ(opened.Steps.back(), "tray " + absolute);
  }
}

TEST(HalyardProgramBlock, ForwardingThatFailsEndsTheStart) {
  const std::string path = (std::filesystem::current_path() / "a.pdf").string();
  TRecordingStartActions raising;
  raising.ForwardRaises = true;
  EXPECT_EQ(RunHalyardProgramBlock({"a.pdf"}, raising), 0);
  EXPECT_EQ(raising.Steps, (std::vector<std::string>{"forward " + path, "log socket gone"}));

  TRecordingStartActions aborting;
  aborting.ForwardAborts = true;
  EXPECT_EQ(RunHalyardProgramBlock({"a.pdf"}, aborting), 0);
  EXPECT_EQ(aborting.Steps, std::vector<std::string>{"forward " + path});
}

TEST(HalyardProgramBlock, UpgradeAtStartAndACopyThatStaysEndTheStart) {
  TRecordingStartActions upgrading;
  upgrading.UpgradeTakesOver = true;
  EXPECT_EQ(RunHalyardProgramBlock({}, upgrading), 0);
  EXPECT_EQ(upgrading.Steps, (std::vector<std::string>{kInit, "upgrade_check"}));

  TRecordingStartActions blocked;
  blocked.CopyStaysRunning = true;
  EXPECT_EQ(RunHalyardProgramBlock({}, blocked), 1);
  EXPECT_EQ(blocked.Steps,
            (std::vector<std::string>{kInit, "upgrade_check", "take_over", "still_running"}));

  // A running copy kept by its user (a changed record), or one that does not answer, stops
  // "-killrunning" and "-uninstall" before anything is removed: the shortcuts and the uninstall
  // list stay, and the command says why without a window (no box for a script to wait on). A
  // copy that ends, or is already on its way out, lets the command go on.
  const struct {
    THalyardStopAnswer answer;
    std::vector<std::string> after;  // the steps after asking the copy
  } answers[] = {
      {THalyardStopAnswer::Stays, {std::string("failed ") + kHalyardStillRunningText}},
      {THalyardStopAnswer::NotAnswering, {std::string("failed ") + kHalyardNotAnsweringText}},
      {THalyardStopAnswer::Ending, {"delete_shortcuts"}},
      {THalyardStopAnswer::Ends, {"delete_shortcuts"}},
      {THalyardStopAnswer::NoCopy, {"delete_shortcuts"}},
  };
  for (const auto& c : answers) {
    for (const std::vector<std::string>& params :
         {std::vector<std::string>{"-killrunning"}, std::vector<std::string>{"-uninstall"},
          std::vector<std::string>{"-killrunning", "/uninstall"}}) {
      SCOPED_TRACE(params.front() + " " + std::to_string(params.size()) + " answer " +
                   std::to_string(static_cast<int>(c.answer)));
      TRecordingStartActions copy;
      copy.CopyAnswer = c.answer;
      const bool stays = c.after.front().starts_with("failed");
      EXPECT_EQ(RunHalyardProgramBlock(params, copy), stays ? 1 : 0);
      std::vector<std::string> steps{kInit, "post_shutdown"};
      // "/uninstall" anywhere is the switch test's match.
      if (!stays && params != std::vector<std::string>{"-killrunning"})
        steps.push_back("uninstall_list");
      steps.insert(steps.end(), c.after.begin(), c.after.end());
      EXPECT_EQ(copy.Steps, steps);
    }
  }
}

TEST(HalyardCommandLineTests, FirstParameterAndPlainSwitchTests) {
  struct Case {
    std::vector<std::string> params;
    bool pdf;
    bool plainAdd;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"report.pdf.txt"}, true, false},
      {{"/home/a/Old.Pdf.Files/a.txt"}, true, false},
      {{"/home/a/Pdf.Files/a.txt"}, false, false},
      {{"-AddExplorerContextMenuOptions"}, false, true},
      {{"x", "/ADDEXPLORERCONTEXTMENUOPTIONS"}, false, true},
      {{"--AddExplorerContextMenuOptions"}, false, false},
      {{"-AddExplorerContextMenuOptions=1"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.empty() ? std::string("(none)") : c.params[0]);
    EXPECT_EQ(FirstParamIsPDF(c.params), c.pdf);
    EXPECT_EQ(HasPlainSwitch(c.params, kAddExplorerVerbSwitch), c.plainAdd);
  }
}

}  // namespace
}  // namespace halyard
