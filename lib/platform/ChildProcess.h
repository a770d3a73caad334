// Starting other programs from an argument vector (vfork and exec, never a shell line), feeding
// and capturing their standard streams through pipes, bounding them with hard resource limits
// from their first instruction, and waiting for their end with a time-out.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/ScopedFd.h"

namespace halyard {

// A program that could not be started: the message is OSErrorText of the system's error number,
// which Error gives.
class ESpawnError : public EOSError {
 public:
  explicit ESpawnError(int error);
  int Error() const { return FError; }
  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  int FError;
};

// Waits without limit.
constexpr std::uint32_t kInfiniteWait = 0xFFFFFFFF;

// Hard limits on a child, each both its soft and its hard limit, so the child can never raise it.
// A limit above the hard limit this process holds is lowered to it: no process raises a hard
// limit without privilege, so a child never gets more than this process has, and a start is never
// refused for the limits asked. Past its CPU seconds the kernel kills the child (SIGKILL); past
// its address space its allocations fail.
struct TChildLimits {
  std::optional<std::uint64_t> CpuSeconds;
  std::optional<std::uint64_t> AddressSpaceBytes;
};

// What to start and how.
struct TSpawnRequest {
  // Arguments[0] is the program: a path, or a bare name looked up on PATH.
  std::vector<std::string> Arguments;
  // The child's working folder; empty keeps the parent's.
  std::string WorkingDirectory;
  // "name=value" lines given to the child in place of the parent's environment.
  std::optional<std::vector<std::string>> Environment;
  // Capture: standard input is fed from Input through a pipe and closed after it; standard
  // output and error go into one pipe that Wait reads. Otherwise standard input is /dev/null and
  // the child shares the parent's output and error.
  bool Capture = false;
  std::string Input;
  // When set (not -1), the program started is the file open on this descriptor, whose path is
  // never looked up again; Arguments[0] is then only the name the program is given. The child
  // keeps the file open as descriptor 3 (a script's interpreter reads it from there).
  int ProgramFile = -1;
  // Set in the child before it runs the first instruction of the program.
  TChildLimits Limits;
};

// How a wait ended.
enum class TWaitOutcome { Ended, TimedOut, Failed };

// A started child process. A child not waited for to its end when the object is destroyed is
// left running and reaped by a background thread, so it never lingers as a zombie.
class TChildProcess {
 public:
  // Starts the program. Raises ESpawnError when it cannot be started (program missing or not
  // executable, working folder missing) or its limits cannot be set; the child has then ended
  // without running any of the program.
  explicit TChildProcess(const TSpawnRequest& request);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Id() const { return FPid; }
  // Waits up to `timeoutMs` (kInfiniteWait: no limit) for the child's end, writing its input and
  // collecting its output meanwhile. After a time-out the child keeps running; its pipes are
  // closed when this object goes.
  TWaitOutcome Wait(std::uint32_t timeoutMs);
  // Ends the child (SIGKILL) and waits for its end; ExitCode is then 128 + 9, unless it had ended
  // on its own first. Nothing when it was waited for to its end already.
  void Kill();
  // The code the child passed to exit, or 128 + the signal number that ended it; 0 until Wait
  // returned Ended.
  int ExitCode() const { return FExitCode; }
  // What the child wrote to standard output and error, in the order written (capture only).
  const std::string& Output() const { return FOutput; }
  // Reading the output failed; Output holds what came before the failure.
  bool OutputFailed() const { return FOutputFailed; }

 private:
  void ClosePipes();

  pid_t FPid = -1;
  bool FReaped = false;
  int FExitCode = 0;
  TScopedFd FInputFd;   // our end of the child's standard input
  TScopedFd FOutputFd;  // our end of the child's standard output and error
  std::string FInput;
  std::size_t FInputWritten = 0;
  std::string FOutput;
  bool FOutputFailed = false;
};

// Starts the program and leaves it running; a background thread reaps it when it ends. Returns
// its process id. Raises ESpawnError as TChildProcess does. `request.Capture` must be false.
pid_t SpawnDetached(const TSpawnRequest& request);

// "System Error.  Code: <error>.\n<system text>", the text of an operating-system failure.
std::string OSErrorText(int error);

}  // namespace halyard
