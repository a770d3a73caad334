// Child processes started with vfork and exec from an argument vector, their limits set in the
// child before exec. Capture runs feed standard input and drain standard output through
// non-blocking pipes in one poll loop, so neither side can block the other however much either
// writes.
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "core/RetryOnEintr.h"

extern char** environ;

namespace halyard {

namespace {

// Poll slice when the kernel offers no process descriptor to wait on.
constexpr int kPollSliceMs = 10;
constexpr std::size_t kReadChunk = 65536;

// The texts as a null-terminated array of C strings; the texts must outlive it.
std::vector<char*> CStringArray(const std::vector<std::string>& texts) {
  std::vector<char*> array;
  array.reserve(texts.size() + 1);
  for (const std::string& text : texts) array.push_back(const_cast<char*>(text.c_str()));
  array.push_back(nullptr);
  return array;
}

int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    RetryOnEintr([&] { return ::waitpid(pid, &status, 0); });
  }).detach();
}

// The descriptor a program given open is run from, the one above the standard ones.
constexpr int kProgramDescriptor = STDERR_FILENO + 1;

using TResource = decltype(RLIMIT_CPU);

// One limit the child starts with, as its soft and its hard limit alike.
struct TChildLimit {
  TResource Resource;
  rlim_t Value;
};

// Each limit asked, lowered to the hard limit this process holds: a process may lower its hard
// limits but never raise them, so a child can be given no more than this process has, and asking
// more gives it all of that.
std::vector<TChildLimit> ChildLimits(const TChildLimits& asked) {
  std::vector<TChildLimit> limits;
  auto add = [&limits](TResource resource, const std::optional<std::uint64_t>& value) {
    if (!value) return;
    rlimit held{};
    if (::getrlimit(resource, &held) != 0) throw ESpawnError(errno);
    limits.push_back({resource, std::min(static_cast<rlim_t>(*value), held.rlim_max)});
  };
  add(RLIMIT_CPU, asked.CpuSeconds);
  add(RLIMIT_AS, asked.AddressSpaceBytes);
  return limits;
}

// `fd` when it lies above the descriptors the child sets (standard input, output, error and the
// program's), else a copy of it above them, which `copy` then holds: the child moves its
// descriptors to their places one after another, and one at or below them could be overwritten
// before it is moved (with this process's standard input closed, a file opened now is 0, which
// the child's /dev/null would replace). -1 stays -1.
int AboveTheChildsOwn(int fd, TScopedFd& copy) {
  if (fd < 0 || fd > kProgramDescriptor) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kProgramDescriptor + 1);
  if (moved < 0) throw ESpawnError(errno);
  copy.Reset(moved);
  return moved;
}

// The paths exec tries for a program, as execvp finds them: the path itself when it holds a
// slash, otherwise the name in each folder of this process's PATH in turn (an empty entry is the
// working folder).
std::vector<std::string> ProgramCandidates(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/bin:/usr/bin";
  std::vector<std::string> candidates;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = folders.find(':', from);
    const std::string folder = folders.substr(from, colon - from);
    candidates.push_back(folder.empty() ? program : folder + "/" + program);
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return candidates;
}

// Everything the child does between vfork and exec, made ready by the parent: the child only
// reads it and makes async-signal-safe calls, so nothing it does touches the memory it shares
// with the parent.
struct TChildPlan {
  std::vector<TChildLimit> Limits;
  int InputFd = -1;   // -1: /dev/null
  int OutputFd = -1;  // -1: the parent's output and error
  int ProgramFd = -1;
  const char* WorkingDirectory = nullptr;
  int FirstClosed = kProgramDescriptor;  // every descriptor from here on is closed at exec
  rlim_t OpenFilesLimit = 0;             // where the kernel cannot mark them all at once
  std::vector<std::string> Candidates;
  char* const* Argv = nullptr;
  char* const* Envp = nullptr;
  int ErrorFd = -1;  // the write end of the pipe that carries a failure to the parent
};

// Tells the parent why the child could not run its program and ends the child.
[[noreturn]] void FailInChild(int errorFd, int error) {
  // A parent that no longer reads sees the child end with 127 all the same.
  [[maybe_unused]] const ssize_t written = ::write(errorFd, &error, sizeof error);
  ::_exit(127);
}

// Makes `from` the child's descriptor `to`, kept open across exec.
bool MoveDescriptor(int from, int to) {
  if (from == to) return ::fcntl(to, F_SETFD, 0) == 0;
  return ::dup2(from, to) == to;
}

// The child's side, from vfork to exec: its limits first, then its descriptors, folder and
// signals, then the program. The first instruction of the program runs under the limits.
[[noreturn]] void RunChild(const TChildPlan& plan) {
  for (const TChildLimit& limit : plan.Limits) {
    const rlimit value{limit.Value, limit.Value};
    if (::setrlimit(limit.Resource, &value) != 0) FailInChild(plan.ErrorFd, errno);
  }
  // A handler of the parent's would run on the parent's memory: every caught signal, and
  // SIGPIPE, goes back to its default before any signal is let through.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0) continue;
    if (signal == SIGPIPE || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN)) {
      action = {};
      action.sa_handler = SIG_DFL;
      ::sigaction(signal, &action, nullptr);
    }
  }
  if (plan.InputFd >= 0) {
    if (!MoveDescriptor(plan.InputFd, STDIN_FILENO)) FailInChild(plan.ErrorFd, errno);
  } else {
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0) FailInChild(plan.ErrorFd, errno);
    if (null != STDIN_FILENO) {
      if (::dup2(null, STDIN_FILENO) != STDIN_FILENO) FailInChild(plan.ErrorFd, errno);
      ::close(null);
    }
  }
  if (plan.OutputFd >= 0 && (!MoveDescriptor(plan.OutputFd, STDOUT_FILENO) ||
                             !MoveDescriptor(plan.OutputFd, STDERR_FILENO)))
    FailInChild(plan.ErrorFd, errno);
  if (plan.ProgramFd >= 0 && !MoveDescriptor(plan.ProgramFd, kProgramDescriptor))
    FailInChild(plan.ErrorFd, errno);
  if (plan.WorkingDirectory && ::chdir(plan.WorkingDirectory) != 0)
    FailInChild(plan.ErrorFd, errno);
  // Every other descriptor closes at exec; the error pipe stays open until then.
  if (::close_range(static_cast<unsigned>(plan.FirstClosed), ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (rlim_t fd = static_cast<rlim_t>(plan.FirstClosed); fd < plan.OpenFilesLimit; ++fd)
      if (static_cast<int>(fd) != plan.ErrorFd) ::close(static_cast<int>(fd));
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // As execvp: a candidate that is missing leaves the next one to try, and so does one that may
  // not be run, whose refusal is then the answer; any other failure is the answer at once.
  int notFound = ENOENT;
  bool refused = false;
  for (const std::string& candidate : plan.Candidates) {
    ::execve(candidate.c_str(), plan.Argv, plan.Envp);
    const int error = errno;
    if (error == EACCES)
      refused = true;
    else if (error == ENOENT || error == ENOTDIR || error == ESTALE || error == ENODEV ||
             error == ETIMEDOUT)
      notFound = error;
    else
      FailInChild(plan.ErrorFd, error);
  }
  FailInChild(plan.ErrorFd, refused ? EACCES : notFound);
}

// Starts the request's program with `inputFd` as standard input (or /dev/null when -1) and
// `outputFd` as standard output and error (or the parent's when -1), under the request's limits
// from its first instruction. Every other descriptor is closed in the child, and the child
// starts with no blocked signals and SIGPIPE at its default. Raises ESpawnError with the error
// of the step that failed (a limit, a descriptor, the working folder, exec); the child then has
// ended without running anything of the program.
pid_t Spawn(const TSpawnRequest& request, int inputFd, int outputFd) {
  HALYARD_ASSERT(!request.Arguments.empty() && !request.Arguments[0].empty(), "Assertion failure");
  TChildPlan plan;
  plan.Limits = ChildLimits(request.Limits);
  TScopedFd inputCopy;
  TScopedFd outputCopy;
  TScopedFd programCopy;
  plan.InputFd = AboveTheChildsOwn(inputFd, inputCopy);
  plan.OutputFd = AboveTheChildsOwn(outputFd, outputCopy);
  const bool programOpen = request.ProgramFile >= 0;
  plan.ProgramFd = AboveTheChildsOwn(request.ProgramFile, programCopy);
  plan.FirstClosed = programOpen ? kProgramDescriptor + 1 : kProgramDescriptor;
  if (!request.WorkingDirectory.empty()) plan.WorkingDirectory = request.WorkingDirectory.c_str();
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) throw ESpawnError(errno);
  plan.OpenFilesLimit = std::min<rlim_t>(files.rlim_cur, rlim_t{1} << 20);
  // The program's own file, when it is given open, is run from its descriptor, whose path is
  // never looked up again.
  plan.Candidates = programOpen
                        ? std::vector<std::string>{"/proc/self/fd/" +
                                                   std::to_string(kProgramDescriptor)}
                        : ProgramCandidates(request.Arguments[0]);
  std::vector<char*> argv = CStringArray(request.Arguments);
  std::vector<char*> envp;
  if (request.Environment) envp = CStringArray(*request.Environment);
  plan.Argv = argv.data();
  plan.Envp = request.Environment ? envp.data() : environ;

  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) throw ESpawnError(errno);
  TScopedFd errorRead(errorPipe[0]);
  TScopedFd errorWrite(errorPipe[1]);
  TScopedFd errorCopy;
  if (AboveTheChildsOwn(errorWrite.Get(), errorCopy) != errorWrite.Get())
    errorWrite = std::move(errorCopy);
  plan.ErrorFd = errorWrite.Get();

  // No handler of ours may run in the child before it has put the signals back to their
  // defaults; this thread's mask comes back as soon as the child has gone on to its program.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::vfork();
  if (pid == 0) RunChild(plan);
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) throw ESpawnError(forkError);
  errorWrite.Close();
  // Exec closes the pipe: nothing to read means the program runs.
  int childError = 0;
  const ssize_t count =
      RetryOnEintr([&] { return ::read(errorRead.Get(), &childError, sizeof childError); });
  if (count == 0) return pid;
  const int error = count == static_cast<ssize_t>(sizeof childError) ? childError
                    : count < 0                                       ? errno
                                                                      : EPROTO;
  if (count != static_cast<ssize_t>(sizeof childError)) ::kill(pid, SIGKILL);
  int status = 0;
  RetryOnEintr([&] { return ::waitpid(pid, &status, 0); });
  throw ESpawnError(error);
}

void SetNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Keeps SIGPIPE blocked in this thread while writing to a child that may have gone, and takes
// back the SIGPIPE a failed write raised, so the write fails with EPIPE instead of ending the
// program.
class TSigPipeGuard {
 public:
  TSigPipeGuard() {
    sigemptyset(&FPipeSet);
    sigaddset(&FPipeSet, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    FWasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &FPipeSet, &FOldMask);
  }
  ~TSigPipeGuard() {
    if (FRaised && !FWasPending) {
      timespec noWait{};
      sigtimedwait(&FPipeSet, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &FOldMask, nullptr);
  }
  TSigPipeGuard(const TSigPipeGuard&) = delete;
  TSigPipeGuard& operator=(const TSigPipeGuard&) = delete;
  void NoteBrokenPipe() { FRaised = true; }

 private:
  sigset_t FPipeSet;
  sigset_t FOldMask;
  bool FWasPending = false;
  bool FRaised = false;
};

}  // namespace

std::string OSErrorText(int error) {
  return "System Error.  Code: " + std::to_string(error) + ".\n" +
         std::system_category().message(error);
}

ESpawnError::ESpawnError(int error) : EOSError(OSErrorText(error)), FError(error) {}

std::unique_ptr<Exception> ESpawnError::Clone() const {
  return std::make_unique<ESpawnError>(*this);
}

void ESpawnError::Raise() const {
  throw *this;
}

TChildProcess::TChildProcess(const TSpawnRequest& request) {
  if (!request.Capture) {
    FPid = Spawn(request, -1, -1);
    return;
  }
  int inputPipe[2];
  int outputPipe[2];
  if (::pipe2(inputPipe, O_CLOEXEC) != 0) throw ESpawnError(errno);
  TScopedFd childInput(inputPipe[0]);
  FInputFd.Reset(inputPipe[1]);
  if (::pipe2(outputPipe, O_CLOEXEC) != 0) throw ESpawnError(errno);
  FOutputFd.Reset(outputPipe[0]);
  TScopedFd childOutput(outputPipe[1]);
  FPid = Spawn(request, childInput.Get(), childOutput.Get());
  // The child's ends close as the constructor returns, so the output pipe ends when the child
  // (and its children) do.
  SetNonBlocking(FInputFd.Get());
  SetNonBlocking(FOutputFd.Get());
  FInput = request.Input;
  if (FInput.empty()) FInputFd.Close();
}

TChildProcess::~TChildProcess() {
  ClosePipes();
  if (!FReaped && FPid > 0) ReapInBackground(FPid);
}

void TChildProcess::ClosePipes() {
  FInputFd.Close();
  FOutputFd.Close();
}

TWaitOutcome TChildProcess::Wait(std::uint32_t timeoutMs) {
  if (FReaped) return TWaitOutcome::Ended;
  using Clock = std::chrono::steady_clock;
  const bool unlimited = timeoutMs == kInfiniteWait;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

  // Becomes readable when the child ends; without it the loop polls in short slices.
  TScopedFd processFd(static_cast<int>(::syscall(SYS_pidfd_open, FPid, 0)));
  TSigPipeGuard sigPipeGuard;

  auto readOutput = [this] {
    char buffer[kReadChunk];
    while (FOutputFd) {
      const ssize_t count =
          RetryOnEintr([&] { return ::read(FOutputFd.Get(), buffer, sizeof buffer); });
      if (count > 0) {
        FOutput.append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0) {
        FOutputFd.Close();
      } else {
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
          FOutputFailed = true;
          FOutputFd.Close();
        }
        return;
      }
    }
  };
  auto writeInput = [this, &sigPipeGuard] {
    while (FInputFd && FInputWritten < FInput.size()) {
      const ssize_t count = RetryOnEintr([&] {
        return ::write(FInputFd.Get(), FInput.data() + FInputWritten,
                       FInput.size() - FInputWritten);
      });
      if (count >= 0) {
        FInputWritten += static_cast<std::size_t>(count);
      } else {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        // The child closed its input or ended: the rest of the input has no reader.
        if (errno == EPIPE) sigPipeGuard.NoteBrokenPipe();
        FInputFd.Close();
        return;
      }
    }
    if (FInputWritten >= FInput.size()) FInputFd.Close();
  };

  TWaitOutcome outcome = TWaitOutcome::Failed;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(FPid, &status, WNOHANG);
    if (ended == FPid) {
      FReaped = true;
      FExitCode = ExitStatus(status);
      // What the child wrote is in the pipe now; descendants still holding the pipe are not
      // waited for.
      readOutput();
      outcome = TWaitOutcome::Ended;
      break;
    }
    if (ended < 0 && errno != EINTR) {
      outcome = TWaitOutcome::Failed;
      break;
    }

    int sliceMs = processFd ? 1000 : kPollSliceMs;
    if (!unlimited) {
      const auto remaining =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (remaining <= 0) {
        outcome = TWaitOutcome::TimedOut;
        break;
      }
      sliceMs = static_cast<int>(std::min<long long>(sliceMs, remaining));
    }

    pollfd watched[3];
    nfds_t watchedCount = 0;
    if (processFd) watched[watchedCount++] = {processFd.Get(), POLLIN, 0};
    if (FInputFd) watched[watchedCount++] = {FInputFd.Get(), POLLOUT, 0};
    if (FOutputFd) watched[watchedCount++] = {FOutputFd.Get(), POLLIN, 0};
    // An interrupted poll just ends this slice; the loop works out the time left.
    if (::poll(watched, watchedCount, sliceMs) < 0 && errno != EINTR) {
      outcome = TWaitOutcome::Failed;
      break;
    }
    for (nfds_t index = 0; index < watchedCount; ++index) {
      if (watched[index].revents == 0) continue;
      if (watched[index].fd == FInputFd.Get()) writeInput();
      if (watched[index].fd == FOutputFd.Get()) readOutput();
    }
  }
  return outcome;
}

void TChildProcess::Kill() {
  if (FReaped) return;
  // Not reaped yet, so the id is still this child's, even if it has just ended.
  ::kill(FPid, SIGKILL);
  Wait(kInfiniteWait);
}

pid_t SpawnDetached(const TSpawnRequest& request) {
  HALYARD_ASSERT(!request.Capture, "Assertion failure");
  const pid_t pid = Spawn(request, -1, -1);
  ReapInBackground(pid);
  return pid;
}

}  // namespace halyard
