// Launching programs: the capture and shell modes of the launcher, the free routines, reference
// expansion and the child's environment. The opener and elevator are stand-ins that record their
// arguments, so nothing is opened on the desktop and nothing asks for rights.
#include "platform/ebWinExec.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/StrCase.h"
#include "platform/TempFiles.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Copied into a vector so that EXPECT_EQ compares the whole list, order and count included, in one
// step.
std::vector<std::string> Lines(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// A file that is missing or cannot be opened gives an empty string rather than an error, so
// callers see the absence as a mismatch in their comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Waits (a few seconds at most) for a detached child to put its file in place.
std::string WaitForFile(const std::string& path) {
  // 500 tries of 10 ms make the limit about 5 seconds. After that the missing file is read as
  // empty, so the caller's comparison fails instead of the test hanging.
  for (int attempt = 0; attempt < 500 && !fs::exists(path); ++attempt) usleep(10000);
  return ReadFile(path);
}

// Runs `body` and checks both message and code of the EWinExError it raises. Another exception
// type is not caught here and ends the test as a failure. A missing exception is recorded without
// stopping the test.
template <typename Body>
void ExpectWinExError(Body body, const std::string& message, std::int32_t code) {
  try {
    body();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const EWinExError& e) {
    EXPECT_EQ(e.Message(), message);
    EXPECT_EQ(e.ErrorCode(), code);
  }
}

class LauncherTest : public testing::Test {
 protected:
  // The opener and elevator commands are set through a free function and outlive the test that set
  // them, so each test puts back a default set. A derived fixture that overrides this must call it
  // too.
  void TearDown() override { SetShellCommands(TShellCommands()); }

  // An executable shell script in the test folder.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = FFolder.Path() + "/" + name;
    // The temporary stream is closed at the end of this statement. The script is therefore
    // complete, and no longer open for writing, before it is made executable and started.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // A command that writes its arguments, one a line, to `record` and exits with `exitCode`.
  std::vector<std::string> Recorder(const std::string& record, int exitCode = 0) {
    // Written aside and renamed, so a reader never sees half a record.
    return {"/bin/sh", "-c",
            "printf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0\"; exit " +
                std::to_string(exitCode),
            record};
  }

  // The path goes in as the last word of a Recorder command, where `sh -c` takes it as `$0`. Words
  // added behind it by the launcher become `$@`, so the record holds exactly those.
  std::string Record(const std::string& name) { return FFolder.Path() + "/" + name; }

  ScopedFolder FFolder;
};

TEST(ExpandReferences, ReplacesEachStretchBetweenPercentSigns) {
  TStringList values;
  values.Add("A=1");
  values.Add("b=2");
  values.Add("NESTED=<%A%>");
  // One round turns %SELF% into %SELF%x, so the text gains one x a round and the number of x's in
  // the result counts the rounds.
  values.Add("SELF=%SELF%x");
  // The two names swap on each round: %LOOP1%, %LOOP2%, %LOOP1%. Ending where it began takes an
  // even number of swaps, so an odd kMaxReferenceRounds would change the expected text.
  values.Add("LOOP1=%LOOP2%");
  values.Add("LOOP2=%LOOP1%");
  struct Case {
    const char* text;
    const char* expected;
  };
  // In `%a%%a%` the second sign closes the first name and the third opens another, giving 1 twice;
  // names match whatever their case. A sign without a partner, as in `50% off`, stays in the text.
  const Case cases[] = {
      {"%A% and %B%", "1 and 2"},
      {"%a%%a%", "11"},
      {"x%NESTED%y", "x<1>y"},
      {"%UNKNOWN%-", "-"},
      {"50% off", "50% off"},
      {"100% and 50%", "100"},  // " and 50" is read as a name, which has no value
      {"no references", "no references"},
      {"%SELF%", nullptr},
      {"%LOOP1%", "%LOOP1%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string expanded = ExpandReferences(c.text, values);
    // A value that refers to itself stops after a bounded number of rounds.
    if (c.expected == nullptr)
      EXPECT_EQ(expanded, "%SELF%" + std::string(kMaxReferenceRounds, 'x'));
    else
      EXPECT_EQ(expanded, c.expected);
  }
}

TEST_F(LauncherTest, EnvironmentLinesAreExpandedAgainstTheParentsAndReplaceItsVariables) {
  ScopedEnv path("HALYARD_TEST_PATH", "/a:/b");
  TebLauncher launcher;
  // Lines are expanded in order. This one finds the parent's /a:/b and becomes /a:/b:/c; the next
  // refers to the same variable and already gets the new value. Swapping the two would change the
  // second result.
  launcher.EnvironmentStrings().Add("halyard_test_path=%HALYARD_TEST_PATH%:/c");
  launcher.EnvironmentStrings().Add("HALYARD_TEST_NEW=%halyard_test_path%");
  const std::vector<std::string> block = launcher.BuildEnvironmentStrings();
  int pathLines = 0;
  // Names are compared without regard to case, so a parent's line left beside its lower-case
  // replacement would be counted as a second one.
  for (const std::string& line : block)
    if (SameText(line.substr(0, line.find('=')), "HALYARD_TEST_PATH")) {
      ++pathLines;
      EXPECT_EQ(line, "halyard_test_path=/a:/b:/c");
    }
  EXPECT_EQ(pathLines, 1);
  EXPECT_EQ(block.back(), "HALYARD_TEST_NEW=/a:/b:/c");
  // Building writes the merged block back into the launcher's own list. From here on it holds the
  // parent's variables too, not just the two lines added above.
  EXPECT_EQ(Lines(launcher.EnvironmentStrings()), block);
}

TEST_F(LauncherTest, ACleanEnvironmentIsPassedAsWritten) {
  TebLauncher launcher;
  launcher.SetUseCleanEnvironment(true);
  launcher.EnvironmentStrings().Add("A=1");
  launcher.EnvironmentStrings().Add("B=%A%");
  // With a clean environment nothing is merged and nothing expanded: %A% stays as it is although A
  // is defined one line earlier.
  EXPECT_EQ(launcher.BuildEnvironmentStrings(), (std::vector<std::string>{"A=1", "B=%A%"}));

  // `env` without arguments prints the environment it was given, so exactly two lines of output
  // show that no variable of the parent came through.
  launcher.SetFileName("/usr/bin/env");
  launcher.SetCaptureScreen(true);
  launcher.Launch();
  EXPECT_EQ(Lines(launcher.ScreenOutput()), (std::vector<std::string>{"A=1", "B=%A%"}));

  launcher.EnvironmentStrings().Add("");
  ExpectWinExError([&] { launcher.BuildEnvironmentStrings(); },
                   "Environment strings hold an empty line", 0);
}

TEST_F(LauncherTest, CaptureRunPassesEachParameterAsOneArgument) {
  TebLauncher launcher;
  TStringList collected;
  collected.Add("before");
  std::vector<std::string> seenInHandler;
  int finished = 0;
  int timedOut = 0;
  launcher.SetFileName("/usr/bin/printf");
  // printf repeats its format for each further argument, so an argument split at its blank would
  // print an extra bracketed line. A shell in between would also strip the quotes or run `$(id)`.
  launcher.SetParameters({"[%s]\\n", "two words", "say \"hi\"", "it's", "$(id)"});
  launcher.SetCaptureScreen(true);
  launcher.SetOutputStrings(&collected);
  // The handler copies the output itself, which shows that the output is complete before
  // OnFinished is called and not only after Launch returns.
  launcher.SetOnFinished([&](TObject* sender) {
    EXPECT_EQ(sender, &launcher);
    seenInHandler = Lines(launcher.ScreenOutput());
    ++finished;
  });
  launcher.SetOnTimeout([&](TObject*) { ++timedOut; });
  launcher.Launch();

  const std::vector<std::string> expected = {"[two words]", "[say \"hi\"]", "[it's]", "[$(id)]"};
  EXPECT_EQ(Lines(launcher.ScreenOutput()), expected);
  EXPECT_EQ(seenInHandler, expected);
  // The caller's list is appended to, not replaced: its earlier line stays first, the output
  // follows, and a line of dashes closes the run.
  EXPECT_EQ(Lines(collected), (std::vector<std::string>{"before", "[two words]", "[say \"hi\"]",
                                                        "[it's]", "[$(id)]", "-------"}));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(launcher.ExitCode(), 0u);
  EXPECT_GT(launcher.HProcess(), 0);
  // No start folder was set, so Launch fills it in from the program's path, keeping the trailing
  // slash.
  EXPECT_EQ(launcher.StartDir(), "/usr/bin/");
}

TEST_F(LauncherTest, CaptureRunFeedsKeyboardInputLineByLine) {
  TebLauncher launcher;
  // cat echoes its input and ends only when that input ends, so the run completes by itself only
  // if the pipe is closed after the last line.
  launcher.SetFileName("/bin/cat");
  launcher.SetCaptureScreen(true);
  launcher.Keyboard_Input().Add("first line");
  launcher.Keyboard_Input().Add("second \"line\"");
  launcher.Launch();
  EXPECT_EQ(Lines(launcher.ScreenOutput()),
            (std::vector<std::string>{"first line", "second \"line\""}));
}

TEST_F(LauncherTest, CaptureRunReportsTheExitCode) {
  TebLauncher launcher;
  launcher.SetFileName("/bin/sh");
  // A non-zero exit code is a result, not an error: Launch returns normally and the output written
  // before the exit is kept.
  launcher.SetParameters({"-c", "echo partial; exit 3"});
  launcher.SetCaptureScreen(true);
  launcher.Launch();
  EXPECT_EQ(launcher.ExitCode(), 3u);
  EXPECT_EQ(Lines(launcher.ScreenOutput()), (std::vector<std::string>{"partial"}));
}

TEST_F(LauncherTest, CaptureRunTimeOutRaisesOnTimeoutOnly) {
  TebLauncher launcher;
  int finished = 0;
  int timedOut = 0;
  launcher.SetFileName("/bin/sleep");
  launcher.SetParameters({"30"});
  launcher.SetCaptureScreen(true);
  // The limit runs out long before the 30 seconds of sleep do. The child has not ended by then, so
  // the exit code checked below is 0 and only the timeout handler is called.
  launcher.SetTimeout(50);
  launcher.SetOnFinished([&](TObject*) { ++finished; });
  launcher.SetOnTimeout([&](TObject*) { ++timedOut; });
  launcher.Launch();
  EXPECT_EQ(timedOut, 1);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(launcher.ExitCode(), 0u);
  // This must stop the test before the kill: a process id of 0 or -1 would signal the test's own
  // process group or every process it may signal.
  ASSERT_GT(launcher.HProcess(), 0);
  ::kill(launcher.HProcess(), SIGKILL);
}

TEST_F(LauncherTest, ParameterReferencesExpandFromTheEnvironmentLines) {
  TebLauncher launcher;
  launcher.SetFileName("/usr/bin/printf");
  // Each parameter is expanded by itself. The single percent sign in the format finds no partner
  // there, and the value `with blank` stays one argument instead of becoming two.
  launcher.SetParameters({"[%s]\\n", "%A%", "and", "%B%", "%C%"});
  launcher.SetEvaluateCommandLineParameterVariables(true);
  launcher.SetCaptureScreen(true);
  launcher.EnvironmentStrings().Add("A=1");
  launcher.EnvironmentStrings().Add("B=2");
  launcher.EnvironmentStrings().Add("C=with blank");
  launcher.Launch();
  EXPECT_EQ(Lines(launcher.ScreenOutput()),
            (std::vector<std::string>{"[1]", "[and]", "[2]", "[with blank]"}));
  // The expanded values replace the launcher's parameters, so the references are gone after the
  // first Launch and changed environment lines would not affect a second one.
  EXPECT_EQ(launcher.Parameters(),
            (std::vector<std::string>{"[%s]\\n", "1", "and", "2", "with blank"}));

  // Without environment lines every reference is empty.
  TebLauncher bare;
  bare.SetFileName("/usr/bin/printf");
  bare.SetParameters({"[%s]\\n", "%HOME%"});
  bare.SetEvaluateCommandLineParameterVariables(true);
  bare.SetCaptureScreen(true);
  bare.Launch();
  EXPECT_EQ(Lines(bare.ScreenOutput()), (std::vector<std::string>{"[]"}));
}

TEST_F(LauncherTest, TheChildSeesTheMergedEnvironment) {
  ScopedEnv base("HALYARD_TEST_BASE", "/base");
  TebLauncher launcher;
  launcher.SetFileName("/bin/sh");
  launcher.SetParameters({"-c", "printf '%s\\n' \"$HALYARD_TEST_DIR\" \"$HALYARD_TEST_BASE\""});
  launcher.SetCaptureScreen(true);
  // The value is built from a variable of the parent, while the parent's variable itself is still
  // passed on. The child prints both, quoted, so the blank in the path survives.
  launcher.EnvironmentStrings().Add("HALYARD_TEST_DIR=%HALYARD_TEST_BASE%/sub dir");
  launcher.Launch();
  EXPECT_EQ(Lines(launcher.ScreenOutput()), (std::vector<std::string>{"/base/sub dir", "/base"}));
}

TEST_F(LauncherTest, AMissingProgramIsReportedBeforeAnythingStarts) {
  TebLauncher launcher;
  int finished = 0;
  launcher.SetOnFinished([&](TObject*) { ++finished; });
  launcher.SetFileName(FFolder.Path() + "/missing");
  // Both modes must refuse alike, with the same message and code 0, and without calling the finish
  // handler.
  for (bool capture : {false, true}) {
    SCOPED_TRACE(capture);
    launcher.SetCaptureScreen(capture);
    ExpectWinExError([&] { launcher.Launch(); },
                     "Could not Find Executable: " + FFolder.Path() + "/missing", 0);
  }
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(launcher.FilePresent());
  // With the check switched off CheckApplication answers true without looking, so its answer then
  // says nothing about the file; FilePresent stays false.
  launcher.SetDoNotCheckApplication(true);
  EXPECT_TRUE(launcher.CheckApplication());
  EXPECT_FALSE(launcher.FilePresent());
}

TEST_F(LauncherTest, AProgramFoundOnceIsNotCheckedAgain) {
  const std::string program = Script("tool", "echo ran");
  TebLauncher launcher;
  launcher.SetFileName(program);
  launcher.SetCaptureScreen(true);
  launcher.Launch();
  EXPECT_TRUE(launcher.FilePresent());
  EXPECT_EQ(Lines(launcher.ScreenOutput()), (std::vector<std::string>{"ran"}));

  // Were the file looked for again, the second launch would raise "Could not Find Executable" with
  // code 0. The -1 comes from the attempt to start it.
  fs::rename(program, program + ".moved");
  // The check passes from memory; starting the missing program is what fails.
  ExpectWinExError([&] { launcher.Launch(); }, "Errorcode: -1", -1);
}

TEST_F(LauncherTest, CaptureRunStartsInTheProgramsFolderUnlessToldOtherwise) {
  const std::string program = Script("where", "pwd -P");
  TebLauncher launcher;
  launcher.SetFileName(program);
  launcher.SetCaptureScreen(true);
  launcher.Launch();
  EXPECT_EQ(launcher.StartDir(), FFolder.Path() + "/");
  // `pwd -P` prints the path with symbolic links resolved, so the expected folder is made
  // canonical; the test folder may itself be reached through a link.
  EXPECT_EQ(Lines(launcher.ScreenOutput()),
            (std::vector<std::string>{fs::canonical(FFolder.Path()).string()}));

  // A folder set by hand takes the place of the derived one and is checked first: a missing one
  // raises an error instead of falling back to the program's folder.
  launcher.SetStartDir("/no/such/folder/");
  ExpectWinExError([&] { launcher.Launch(); },
                   "Starting Directory '/no/such/folder/' does not exist.", 0);
}

TEST_F(LauncherTest, ShellModeHandsDocumentsAndAddressesToTheOpenerAndWaits) {
  const std::string record = Record("opened");
  // The opener exits with 4, a code that can reach ExitCode only if Launch waits for it. The
  // elevator is `false`, which writes no record, so a wrong route would show.
  SetShellCommands({Recorder(record, 4), {"/bin/false"}});
  TebLauncher launcher;
  int finished = 0;
  launcher.SetOnFinished([&](TObject*) { ++finished; });
  launcher.SetDoNotCheckApplication(true);
  launcher.SetFileName("https://example.invalid/page?a=1&b=two words");
  launcher.SetParameters({"ignored"});
  launcher.Launch();
  // The record can be read at once because Launch has waited. It holds one line: the address with
  // its blank arrived as one argument, and the launcher's parameters were left out.
  EXPECT_EQ(ReadFile(record), "https://example.invalid/page?a=1&b=two words\n");
  EXPECT_EQ(launcher.ExitCode(), 4u);
  EXPECT_EQ(finished, 1);
  EXPECT_GT(launcher.HProcess(), 0);
  EXPECT_EQ(launcher.HInstance(), launcher.HProcess());

  // A target that looks like an option reaches the opener as a path.
  launcher.SetFileName("-help");
  launcher.SetAction("explore");
  launcher.Launch();
  EXPECT_EQ(ReadFile(record), "./-help\n");
}

TEST_F(LauncherTest, ShellModeRunsProgramsAndElevates) {
  const std::string record = Record("elevated");
  // The opener is `false`, which exits with 1, so the 5 below can come only from the program run
  // directly.
  SetShellCommands({{"/bin/false"}, Recorder(record)});
  TebLauncher launcher;
  launcher.SetFileName("/bin/sh");
  launcher.SetParameters({"-c", "exit 5"});
  launcher.Launch();
  EXPECT_EQ(launcher.ExitCode(), 5u);

  // The action is accepted in mixed case. The elevator receives the program first and then each
  // parameter as its own argument, and the exit code is now the elevator's.
  launcher.SetAction("RunAs");
  launcher.SetParameters({"-c", "one arg"});
  launcher.Launch();
  EXPECT_EQ(ReadFile(record), "/bin/sh\n-c\none arg\n");
  EXPECT_EQ(launcher.ExitCode(), 0u);

  launcher.SetAction("print");
  ExpectWinExError([&] { launcher.Launch(); }, "Errorcode: 31", 31);
}

TEST_F(LauncherTest, ShellModeReportsAnOpenerThatCannotStart) {
  SetShellCommands({{"/no/such/opener"}, {"/no/such/elevator"}});
  TebLauncher launcher;
  launcher.SetDoNotCheckApplication(true);
  launcher.SetFileName("https://example.invalid/");
  // Written out instead of using ExpectWinExError because the exception inside is checked as well:
  // the outer one carries the code, the inner one the failed start.
  try {
    launcher.Launch();
    ADD_FAILURE() << "no exception";
  } catch (const EWinExError& e) {
    EXPECT_EQ(e.Message(), "Errorcode: 2");
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_EQ(e.InnerException()->ClassName(), "ESpawnError");
  }
}

class ShellOpenTest : public LauncherTest {
 protected:
  void SetUp() override {
    // Temporary files are finalized before the new base is registered, and the base folder exists
    // before a temporary directory is asked for, so that FTemp belongs to this test's folder.
    FinalizeTempFiles();
    const std::string base = FFolder.Path() + "/base";
    fs::create_directories(base);
    // The path is captured by value because the registered function is called after this local
    // variable is gone.
    RegisterTempBaseDirectoryFunction([base] { return base; });
    FTemp = GetTempDirectory();
  }
  void TearDown() override {
    // Done while FFolder still exists, since members are destroyed only after TearDown.
    FinalizeTempFiles();
    LauncherTest::TearDown();
  }

  std::string FTemp;
};

TEST_F(ShellOpenTest, AcceptsOnlyWebAndMailLinksAndTemporaryDocuments) {
  const std::string document = FTemp + "/report.pdf";
  std::ofstream(document) << "%PDF";
  const std::string outside = FFolder.Path() + "/outside.pdf";
  std::ofstream(outside) << "%PDF";
  // The link lies in the temporary folder but leads out of it, and is refused: what counts is
  // where a path ends up, as `sub/../report.pdf` shows for the accepted side.
  fs::create_symlink(outside, FTemp + "/link.pdf");
  fs::create_directories(FTemp + "/sub");
  // These files exist, so a refusal is due to the extension and not to a missing file. `.PNG`
  // shows that case does not matter.
  for (const char* name : {"/picture.PNG", "/run.sh", "/launcher.desktop", "/noextension"})
    std::ofstream(FTemp + name) << "x";

  struct Case {
    std::string target;
    bool accepted;
  };
  // A mail link may carry subject, body, cc and bcc in either case; one other, encoded or empty
  // field refuses the whole link. Web addresses need a host, and documents need a full path to an
  // existing file, not a folder.
  const Case cases[] = {
      {"http://example.invalid/a", true},
      {"HTTPS://example.invalid/a?b=c d", true},
      {"mailto:someone@example.invalid?subject=Hi", true},
      {"mailto:a@example.invalid?Subject=Hi&body=Text&cc=b@example.invalid&BCC=c@x.invalid", true},
      {"mailto:a@example.invalid", true},
      {"mailto:a@example.invalid?attach=/home/user/.ssh/id_rsa", false},
      {"mailto:a@example.invalid?subject=Hi&attachment=/etc/shadow", false},
      {"mailto:a@example.invalid?subject=Hi&%61ttach=/etc/shadow", false},
      {"mailto:a@example.invalid?to=b@example.invalid", false},
      {"mailto:a@example.invalid?subject=Hi&", false},
      {FTemp + "/picture.PNG", true},
      {FTemp + "/run.sh", false},
      {FTemp + "/launcher.desktop", false},
      {FTemp + "/noextension", false},
      {document, true},
      {FTemp + "/sub/../report.pdf", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.invalid/", false},
      {"https:relative", false},
      {"https:///path-only", false},
      {"mailto:", false},
      {"https://example.invalid/\nsecond", false},
      {"", false},
      {outside, false},
      {FTemp + "/../../outside.pdf", false},
      {FTemp + "/link.pdf", false},
      {FTemp + "/missing.pdf", false},
      {FTemp + "/sub", false},
      {FTemp, false},
      {"/etc/passwd", false},
      {"report.pdf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(IsSafeShellOpenTarget(c.target), c.accepted);
  }
}

TEST_F(ShellOpenTest, ADocumentInFoldersOthersMayChangeIsNotOpened) {
  const std::string document = FTemp + "/report.pdf";
  std::ofstream(document) << "%PDF";
  // The document must be accepted first, so that the refusals below can be due only to the changed
  // folder permissions.
  ASSERT_TRUE(IsSafeShellOpenTarget(document));
  const std::string base = FFolder.Path() + "/base";
  // Both folders lie above the temporary one. Opening either to all users is enough for a refusal,
  // although the document and its own folder are unchanged.
  for (const std::string& folder : {base, FFolder.Path()}) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_FALSE(IsSafeShellOpenTarget(document));
    // Restoring the mode makes the document acceptable again, so the answer is worked out on each
    // call. It also gives the next round a valid start.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    EXPECT_TRUE(IsSafeShellOpenTarget(document));
  }
}

TEST_F(ShellOpenTest, OpensAcceptedTargetsAndRefusesOthers) {
  const std::string record = Record("shell-open");
  SetShellCommands({Recorder(record), {"/bin/false"}});
  ExpectWinExError([] { ShellOpen("file:///etc/passwd"); },
                   std::string(kRefusedShellTarget) + "file:///etc/passwd", 0);
  EXPECT_FALSE(fs::exists(record));

  const std::string document = FTemp + "/letter.html";
  std::ofstream(document) << "<p>";
  ShellOpen(FTemp + "/./letter.html");
  // ShellOpen does not wait for the opener, hence the wait here. The opener receives the resolved
  // path, without the `/./` that was passed in.
  EXPECT_EQ(WaitForFile(record), fs::canonical(document).string() + "\n");
}

TEST_F(LauncherTest, RunElevatedStartsTheProgramThroughTheElevator) {
  const std::string record = Record("run-elevated");
  SetShellCommands({{"/bin/false"}, Recorder(record)});
  // True means that the elevator was started, not that the program has finished, so the record has
  // to be waited for.
  EXPECT_TRUE(RunElevated("/opt/assist/assist", {"--session", "a b"}));
  EXPECT_EQ(WaitForFile(record), "/opt/assist/assist\n--session\na b\n");

  // A name beginning with a dash could be taken by the elevator as an option of its own. It is
  // refused like an empty one, by answering false and not by raising.
  EXPECT_FALSE(RunElevated("--user=root", {}));
  EXPECT_FALSE(RunElevated("", {}));
  SetShellCommands({{"/bin/false"}, {"/no/such/elevator"}});
  EXPECT_FALSE(RunElevated("/opt/assist/assist", {}));
}

TEST_F(LauncherTest, RunProgramStartsInTheProgramsFolder) {
  const std::string record = Record("run-program");
  const std::string program =
      Script("assist", "{ pwd -P; echo \"$2\"; } > \"$1.part\" && mv \"$1.part\" \"$1\"");
  // The script writes its working folder and second argument to `$1.part` and then renames it, so
  // WaitForFile cannot read half a record.
  RunProgram(program, {record, "x y"});
  EXPECT_EQ(WaitForFile(record), fs::canonical(FFolder.Path()).string() + "\nx y\n");
  // Unlike RunElevated, which answers false, RunProgram raises when the program cannot be started.
  EXPECT_THROW(RunProgram(FFolder.Path() + "/missing", {}), EOSError);
}

}  // namespace
}  // namespace halyard
