// Fatal-signal handlers. Everything a handler does is async-signal-safe: the report is assembled
// in fixed buffers and written with write(2); the unwinder is loaded before any handler can run.
#include "platform/FatalSignals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "core/CharClass.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"

namespace halyard {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kFolderSize = 4096;

// The folder, read by handlers; a new folder is written while handlers stay installed, so the
// buffer is swapped by index rather than rewritten in place.
char gFolders[2][kFolderSize];
std::atomic<int> gFolderIndex{0};
std::mutex gInstallLock;
bool gInstalled = false;

// A text being built in a fixed buffer; what does not fit is cut.
class TFixedText {
 public:
  void Add(const char* text) {
    while (*text && FUsed + 1 < sizeof(FBuffer)) FBuffer[FUsed++] = *text++;
    FBuffer[FUsed] = '\0';
  }
  void Add(long value) {
    char digits[24];
    int count = 0;
    bool negative = value < 0;
    unsigned long rest =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    if (negative) Add("-");
    char text[24];
    for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    text[count] = '\0';
    Add(text);
  }
  void AddHex(std::uintptr_t value) {
    char text[2 + 2 * sizeof(value) + 1] = "0x";
    for (std::size_t i = 0; i < 2 * sizeof(value); ++i)
      text[2 + i] = HexDigit(static_cast<unsigned>(value >> (4 * (2 * sizeof(value) - 1 - i))),
                             THexCase::Lower);
    text[sizeof(text) - 1] = '\0';
    Add(text);
  }
  const char* c_str() const { return FBuffer; }
  std::size_t size() const { return FUsed; }

 private:
  char FBuffer[kFolderSize + 256] = {};
  std::size_t FUsed = 0;
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV (invalid memory access)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    case SIGFPE:
      return "SIGFPE (arithmetic fault)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGABRT:
      return "SIGABRT (abort)";
    default:
      return "fatal signal";
  }
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = RetryOnEintr([&] { return ::write(fd, data, size); });
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  int savedErrno = errno;
  TFixedText path;
  path.Add(gFolders[gFolderIndex.load()]);
  path.Add("/crash-");
  path.Add(static_cast<long>(::getpid()));
  path.Add("-signal-");
  path.Add(static_cast<long>(signal));
  path.Add(".txt");

  TFixedText header;
  header.Add("Fatal signal ");
  header.Add(static_cast<long>(signal));
  header.Add(" ");
  header.Add(SignalName(signal));
  header.Add("\nprocess id: ");
  header.Add(static_cast<long>(::getpid()));
  header.Add("\nthread id: ");
  header.Add(static_cast<long>(::gettid()));
  if (info && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL)) {
    header.Add("\nfault address: ");
    header.AddHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
  }
  header.Add("\n\ncall stack:\n");

  void* frames[64];
  int count = ::backtrace(frames, 64);
  // A stale report of an earlier process with the same id is replaced; a file or link that
  // someone else placed under the name cannot be removed and is never written through.
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteAll(fd, header.c_str(), header.size());
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
  }
  WriteAll(STDERR_FILENO, header.c_str(), header.size());
  ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
  errno = savedErrno;
  // The handler was reset on entry (SA_RESETHAND) and the signal is blocked while it runs, so
  // this delivers it again with its default action as soon as the handler returns.
  ::raise(signal);
}

void InstallAlternateStack() {
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof(stack);
  ::sigaltstack(&alternate, nullptr);
}

}  // namespace

void InstallFatalSignalHandlers(const std::string& folder) {
  std::lock_guard<std::mutex> guard(gInstallLock);
  int next = 1 - gFolderIndex.load();
  std::size_t length = std::min(folder.size(), kFolderSize - 1);
  std::memcpy(gFolders[next], folder.data(), length);
  gFolders[next][length] = '\0';
  gFolderIndex = next;
  if (gInstalled) return;
  // The first backtrace() loads the unwinder, which must not happen inside a signal handler.
  void* warmUp[1];
  ::backtrace(warmUp, 1);
  InstallAlternateStack();
  for (int signal : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
  gInstalled = true;
}

bool WriteOwnerOnlyFile(const std::string& path, const std::string& text) {
  TScopedFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return false;
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = RetryOnEintr([&] { return ::write(file.Get(), data, left); });
    if (written <= 0) break;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  const bool complete = file.Close() == 0 && left == 0;
  if (!complete) ::unlink(path.c_str());
  return complete;
}

std::string FatalSignalReportName(int pid, int signal) {
  return "crash-" + std::to_string(pid) + "-signal-" + std::to_string(signal) + ".txt";
}

}  // namespace halyard
