// Child processes started with posix_spawn from an argument vector. Capture runs feed standard
// input and drain standard output through non-blocking pipes in one poll loop, so neither side
// can block the other however much either writes.
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "core/RetryOnEintr.h"

extern char** environ;

namespace halyard {

namespace {

// Poll slice when the kernel offers no process descriptor to wait on.
constexpr int kPollSliceMs = 10;
constexpr std::size_t kReadChunk = 65536;

// The file actions of one spawn, destroyed with the object.
class TSpawnActions {
 public:
  TSpawnActions() { posix_spawn_file_actions_init(&FActions); }
  ~TSpawnActions() { posix_spawn_file_actions_destroy(&FActions); }
  TSpawnActions(const TSpawnActions&) = delete;
  TSpawnActions& operator=(const TSpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &FActions; }

 private:
  posix_spawn_file_actions_t FActions;
};

// The attributes of one spawn, destroyed with the object.
class TSpawnAttributes {
 public:
  TSpawnAttributes() { posix_spawnattr_init(&FAttributes); }
  ~TSpawnAttributes() { posix_spawnattr_destroy(&FAttributes); }
  TSpawnAttributes(const TSpawnAttributes&) = delete;
  TSpawnAttributes& operator=(const TSpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &FAttributes; }

 private:
  posix_spawnattr_t FAttributes;
};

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

// Sets the request's limits on the child just started, soft and hard alike. A child whose limits
// cannot be set is ended and reaped, and the failure raised: it never runs unbounded.
void ApplyLimits(pid_t pid, const TChildLimits& limits) {
  auto apply = [pid](auto resource, std::uint64_t value) {
    const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    if (::prlimit(pid, resource, &limit, nullptr) == 0) return;
    const int error = errno;
    ::kill(pid, SIGKILL);
    int status = 0;
    RetryOnEintr([&] { return ::waitpid(pid, &status, 0); });
    throw ESpawnError(error);
  };
  if (limits.CpuSeconds) apply(RLIMIT_CPU, *limits.CpuSeconds);
  if (limits.AddressSpaceBytes) apply(RLIMIT_AS, *limits.AddressSpaceBytes);
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    RetryOnEintr([&] { return ::waitpid(pid, &status, 0); });
  }).detach();
}

// Starts the request's program with `inputFd` as standard input (or /dev/null when -1) and
// `outputFd` as standard output and error (or the parent's when -1). Every other descriptor is
// closed in the child, and the child starts with no blocked signals and SIGPIPE at its default.
pid_t Spawn(const TSpawnRequest& request, int inputFd, int outputFd) {
  HALYARD_ASSERT(!request.Arguments.empty() && !request.Arguments[0].empty(), "Assertion failure");
  TSpawnActions actions;
  if (inputFd >= 0)
    posix_spawn_file_actions_adddup2(actions.get(), inputFd, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(actions.get(), outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), outputFd, STDERR_FILENO);
  }
  if (!request.WorkingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(actions.get(), request.WorkingDirectory.c_str());
  // The program's own file, when it is given open, as the one descriptor above the standard ones.
  constexpr int kProgramDescriptor = STDERR_FILENO + 1;
  const bool programOpen = request.ProgramFile >= 0;
  if (programOpen)
    posix_spawn_file_actions_adddup2(actions.get(), request.ProgramFile, kProgramDescriptor);
  posix_spawn_file_actions_addclosefrom_np(actions.get(),
                                           programOpen ? kProgramDescriptor + 1 : STDERR_FILENO + 1);

  TSpawnAttributes attributes;
  sigset_t noSignals;
  sigemptyset(&noSignals);
  posix_spawnattr_setsigmask(attributes.get(), &noSignals);
  sigset_t defaultSignals;
  sigemptyset(&defaultSignals);
  sigaddset(&defaultSignals, SIGPIPE);
  posix_spawnattr_setsigdefault(attributes.get(), &defaultSignals);
  posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv = CStringArray(request.Arguments);
  std::vector<char*> envp;
  if (request.Environment) envp = CStringArray(*request.Environment);
  char* const* environment = request.Environment ? envp.data() : environ;

  pid_t pid = -1;
  const std::string program = programOpen
                                  ? "/proc/self/fd/" + std::to_string(kProgramDescriptor)
                                  : request.Arguments[0];
  const int error = program.find('/') != std::string::npos
                        ? posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                                      argv.data(), environment)
                        : posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(),
                                       argv.data(), environment);
  if (error != 0) throw ESpawnError(error);
  ApplyLimits(pid, request.Limits);
  return pid;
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
