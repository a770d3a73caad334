// Starting other programs and opening documents and web addresses: three free routines for the
// common cases and the TebLauncher component, which either hands a target to the desktop's opener
// and waits for it, or runs a console program with prepared input and captures its output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/StringList.h"
#include "core/ebException.h"
#include "platform/ChildProcess.h"

namespace halyard {

// A launch failure. Made from a code, the message is "Errorcode: <code>"; made from a text, the
// message is the text and ErrorCode is 0.
class EWinExError : public EQDException {
 public:
  explicit EWinExError(std::int32_t errorCode);
  explicit EWinExError(const std::string& message);
  std::int32_t ErrorCode() const { return FErrorCode; }
  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  std::int32_t FErrorCode = 0;
};

// The window state asked for in shell mode. Kept for callers; the desktop's opener places its
// own windows, so it has no effect here.
enum TebShowMode { smNormal = 0, smMaximized = 1, smMinimized = 2, smHide = 3 };

using TNotifyEvent = std::function<void(TObject* sender)>;

// The programs the shell routines put in front of their target: the opener hands a document or
// address to the program the desktop associates with it; the elevator runs a program with
// administrator rights after asking for them.
struct TShellCommands {
  std::vector<std::string> Opener{"xdg-open"};
  std::vector<std::string> Elevator{"pkexec"};
};

TShellCommands ShellCommands();
// Replaces the commands for the whole process (tests put harmless stand-ins here).
void SetShellCommands(const TShellCommands& commands);

// Starts `exeName` with `params` as its arguments in the program's own folder and returns at
// once. Raises ESpawnError (an EOSError) when it cannot be started.
void RunProgram(const std::string& exeName, const std::vector<std::string>& params);

// Opens a link or document that may come from message content, without waiting: only http and
// https links, mailto links whose parameters are among "subject", "body", "cc" and "bcc", and
// existing documents and pictures (by their extension) inside the program's temporary folder
// (GetTempDirectory), opened by the real path that was checked. Any other target raises
// EWinExError with kRefusedShellTarget and the target; a failure to start the opener raises
// ESpawnError.
void ShellOpen(const std::string& fileOrAddress);
// Whether ShellOpen accepts the target.
bool IsSafeShellOpenTarget(const std::string& fileOrAddress);
constexpr const char* kRefusedShellTarget =
    "Only web and mail links and documents in the program's temporary folder can be opened: ";

// Starts `exeName` with `params` through the elevator and returns at once; false when it could
// not be started. Nothing is raised.
bool RunElevated(const std::string& exeName, const std::vector<std::string>& params);

// Replaces references "%NAME%" in `text` by the values of those names in the name=value lines of
// `values` (names without regard to case; a missing name gives the empty text). The first
// stretch from one "%" to the next is replaced everywhere in the text, and the search starts
// again, so values may hold references in turn; after kMaxReferenceRounds rounds the text is left
// as it stands, which ends the expansion of values that refer to themselves.
std::string ExpandReferences(const std::string& text, const TStringList& values);
constexpr int kMaxReferenceRounds = 100;

// Launches one program or target, in one of two modes.
//
// Shell mode (CaptureScreen false): the verb Action "open" (or empty) runs FileName itself when
// it is an executable file, with Parameters as its arguments, and otherwise hands FileName to the
// opener (Parameters are then not passed on); "explore" always uses the opener; "runas" runs
// FileName and Parameters through the elevator. Another verb raises EWinExError 31 (no
// association). Launch waits up to Timeout for the started process and raises OnFinished with its
// exit code or OnTimeout. FileName is not checked beyond CheckApplication: targets taken from
// message content go through ShellOpen.
//
// Capture mode (CaptureScreen true): FileName runs with Parameters as its argument vector in
// StartDir (FileName's folder when empty), Keyboard_Input is fed to its standard input one line
// per line through a pipe, and its standard output and error are collected into ScreenOutput.
class TebLauncher : public TComponent {
 public:
  explicit TebLauncher(TComponent* owner = nullptr);
  ~TebLauncher() override;

  const std::string& Action() const { return FAction; }
  void SetAction(const std::string& value) { FAction = value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value) { FFileName = value; }
  // The arguments, each passed on as one argument whatever it holds.
  const std::vector<std::string>& Parameters() const { return FParameters; }
  void SetParameters(const std::vector<std::string>& value) { FParameters = value; }
  TebShowMode ShowMode() const { return FShowMode; }
  void SetShowMode(TebShowMode value) { FShowMode = value; }
  const std::string& StartDir() const { return FStartDir; }
  void SetStartDir(const std::string& value) { FStartDir = value; }
  // Milliseconds Launch waits; kInfiniteWait (the default) waits without limit.
  std::uint32_t Timeout() const { return FTimeout; }
  void SetTimeout(std::uint32_t value) { FTimeout = value; }
  void SetOnFinished(TNotifyEvent handler) { FOnFinished = std::move(handler); }
  void SetOnTimeout(TNotifyEvent handler) { FOnTimeout = std::move(handler); }
  bool CaptureScreen() const { return FCaptureScreen; }
  void SetCaptureScreen(bool value) { FCaptureScreen = value; }
  // Lines for the child's standard input (capture mode); fill the list this returns.
  TStringList& Keyboard_Input() { return FKeyboard_Input; }
  bool DoNotCheckApplication() const { return FDoNotCheckApplication; }
  void SetDoNotCheckApplication(bool value) { FDoNotCheckApplication = value; }
  // name=value lines for the child's environment.
  TStringList& EnvironmentStrings() { return FEnvironmentStrings; }
  // Captured output lines of the last capture run.
  const TStringList& ScreenOutput() const { return FScreenOutput; }

  // The process id of the last started process, 0 before a launch.
  pid_t HInstance() const { return FHInstance; }
  pid_t HProcess() const { return FHProcess; }
  // The last child's exit code (128 + signal number when a signal ended it); 0 until one ended.
  std::uint32_t ExitCode() const { return FExitCode; }
  // A list (not owned) that receives a copy of each capture run's lines and a line "-------".
  TStringList* OutputStrings() const { return FOutputStrings; }
  void SetOutputStrings(TStringList* value) { FOutputStrings = value; }
  bool EvaluateCommandLineParameterVariables() const {
    return FEvaluateCommandLineParameterVariables;
  }
  void SetEvaluateCommandLineParameterVariables(bool value) {
    FEvaluateCommandLineParameterVariables = value;
  }
  bool UseCleanEnvironment() const { return FUseCleanEnvironment; }
  void SetUseCleanEnvironment(bool value) { FUseCleanEnvironment = value; }
  bool FilePresent() const { return FFilePresent; }

  // True when FileName was found before or exists as a file now (remembered), or when
  // DoNotCheckApplication is set; otherwise raises EWinExError "Could not Find Executable: "
  // and the file name.
  bool CheckApplication();
  // The child's environment: EnvironmentStrings alone with UseCleanEnvironment, otherwise the
  // parent's environment with each line of EnvironmentStrings expanded against it and put in
  // place of the variable of the same name (or added). EnvironmentStrings takes the result. An
  // empty line raises EWinExError.
  std::vector<std::string> BuildEnvironmentStrings();
  void Launch();

 private:
  void LaunchShell();
  void LaunchCapture();
  // The argument vector shell mode starts for Action and FileName.
  std::vector<std::string> ShellArguments() const;
  // Waits for the child and raises OnFinished or OnTimeout.
  void AwaitChild(TChildProcess& child);

  TStringList FKeyboard_Input;
  bool FCaptureScreen = false;
  TStringList FScreenOutput;
  pid_t FHInstance = 0;
  std::string FAction = "Open";
  bool FDoNotCheckApplication = false;
  TStringList FEnvironmentStrings;
  bool FEvaluateCommandLineParameterVariables = false;
  std::string FFileName;
  bool FFilePresent = false;
  std::vector<std::string> FParameters;
  TebShowMode FShowMode = smNormal;
  std::string FStartDir;
  std::uint32_t FTimeout = kInfiniteWait;
  TNotifyEvent FOnFinished;
  TNotifyEvent FOnTimeout;
  std::uint32_t FExitCode = 0;
  pid_t FHProcess = 0;
  TStringList* FOutputStrings = nullptr;
  bool FUseCleanEnvironment = false;
};

}  // namespace halyard
