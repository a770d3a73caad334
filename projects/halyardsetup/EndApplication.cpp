// Finding and ending the running copies of an executable for the installer, over /proc and
// process file descriptors: each copy's descriptor is opened while the walk finds it and its
// executable is read again after the opening, so a pid that is reused after the walk (while an
// earlier copy is given its grace time) is never hit.
#include "EndApplication.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Debian 12's header declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace {

THalyardSetupLogProc LogProc = nullptr;

// A copy that handles SIGTERM saves its work and ends in this time; after it, SIGKILL.
constexpr std::chrono::milliseconds TerminateGrace{5000};
constexpr std::chrono::milliseconds KillGrace{1000};
// Linux marks the link of a running executable whose file was replaced or removed so; an
// installer replaces files and still has to find the copies that run the old one.
constexpr const char* DeletedSuffix = " (deleted)";
constexpr unsigned CapKillBit = 5;

void SetupLog(const std::string& text) {
  if (LogProc != nullptr) LogProc(text.c_str());
}

void DebugMessageBox(const std::string& text) { SetupLog("DebugMessageBox: " + text); }

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

std::string SystemMessage(int error) { return std::strerror(error); }

class TOwnedFd {
 public:
  explicit TOwnedFd(int fd) : FFd(fd) {}
  ~TOwnedFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TOwnedFd(const TOwnedFd&) = delete;
  TOwnedFd& operator=(const TOwnedFd&) = delete;
  TOwnedFd(TOwnedFd&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
  TOwnedFd& operator=(TOwnedFd&&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

struct TRunningProcess {
  pid_t Pid;
  std::string Path;  // the resolved executable
  std::string Name;  // its file name
};

// A copy to end: the process descriptor opened when the walk found it (or the error of the
// opening), so that its signals reach that process and no later owner of its pid.
struct TFoundCopy {
  TRunningProcess Process;
  TOwnedFd Pidfd;
  int OpenError;
};

std::string ExecutableOf(pid_t pid) {
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  std::vector<char> buffer(4096);
  ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  std::size_t suffixLength = std::strlen(DeletedSuffix);
  if (path.size() > suffixLength &&
      path.compare(path.size() - suffixLength, suffixLength, DeletedSuffix) == 0)
    path.resize(path.size() - suffixLength);
  return path;
}

// The file name part of a resolved executable.
std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every process whose executable can be read (others' processes need root to read) and
// `matches`, zombies and kernel threads left out since they have none. With `open` each match's
// process descriptor is opened there and then, and its executable read again: a process that
// ended and gave its pid to another program between the two reads is dropped.
template <typename TMatches>
std::vector<TFoundCopy> FindCopies(TMatches matches, bool open) {
  std::vector<TFoundCopy> found;
  DIR* folder = ::opendir("/proc");
  if (folder == nullptr) return found;
  const pid_t self = ::getpid();
  while (dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    long number = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || number <= 0) continue;
    const auto pid = static_cast<pid_t>(number);
    std::string path = ExecutableOf(pid);
    // The caller is never counted: an installer that happened to match would otherwise wait
    // for itself, or end itself.
    if (path.empty() || pid == self) continue;
    TRunningProcess process{pid, path, BaseName(path)};
    if (!matches(process)) continue;
    if (!open) {
      found.push_back({std::move(process), TOwnedFd(-1), 0});
      continue;
    }
    TOwnedFd pidfd(::pidfd_open(pid, 0));
    const int openError = pidfd.Get() < 0 ? errno : 0;
    if (pidfd.Get() >= 0 && ExecutableOf(pid) != path) continue;
    found.push_back({std::move(process), std::move(pidfd), openError});
  }
  ::closedir(folder);
  return found;
}

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool Matches(const TRunningProcess& process, const std::string& name) {
  if (name.find('/') != std::string::npos) return process.Path == name;
  return AsciiUpper(process.Name) == AsciiUpper(name);
}

// Whether the process behind `pidfd` ended within `limit`.
bool WaitForExit(int pidfd, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) left = std::chrono::milliseconds(0);
    pollfd waited{pidfd, POLLIN, 0};
    int ready = ::poll(&waited, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

// SIGTERM, then SIGKILL when the process has not ended in the grace time; 0 or the OS error. A
// process that has ended already (ESRCH) is ended.
int EndProcess(int pidfd) {
  if (::pidfd_send_signal(pidfd, SIGTERM, nullptr, 0) != 0) return errno == ESRCH ? 0 : errno;
  if (WaitForExit(pidfd, TerminateGrace)) return 0;
  if (::pidfd_send_signal(pidfd, SIGKILL, nullptr, 0) != 0) return errno == ESRCH ? 0 : errno;
  WaitForExit(pidfd, KillGrace);
  return 0;
}

void EndMatchingProcess(const TFoundCopy& copy) {
  const TRunningProcess& process = copy.Process;
  SetupLog("FindProcessAndKill: Current process id" + std::to_string(process.Pid));
  SetupLog(Formatted("FindProcessAndKill: Attempting to terminate \"%s\", PID = %d",
                     process.Name.c_str(), static_cast<int>(process.Pid)));
  if (copy.Pidfd.Get() < 0) {
    SetupLog("FindProcessAndKill: OpenProcess failed. " + SystemMessage(copy.OpenError));
    return;
  }
  SetupLog("FindProcessAndKill: OpenProcess successful");
  int error = EndProcess(copy.Pidfd.Get());
  if (error == 0) {
    SetupLog("FindProcessAndKill: TerminateProcess succeeded. " + SystemMessage(0));
    return;
  }
  SetupLog("FindProcessAndKill: TerminateProcess failed. " + SystemMessage(error));
  SetupLog(Formatted("FindProcessAndKill: Setup was unable to terminate the process \"%s\" PID "
                     "%d. \r\n\r\nTo proceed, please end that process manually (kill %d), and "
                     "then click OK here, so setup can proceed.",
                     process.Name.c_str(), static_cast<int>(process.Pid),
                     static_cast<int>(process.Pid)));
}

// Whether this process holds CAP_KILL in its effective set (root normally does).
bool MaySignalOthers() {
  if (::geteuid() == 0) return true;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    unsigned long long capabilities = std::strtoull(line.c_str() + 7, nullptr, 16);
    return (capabilities >> CapKillBit) & 1ULL;
  }
  return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void AcquireDebugPrivilege(void) {
  DebugMessageBox("AcquireDebugPrivilege");
  if (MaySignalOthers())
    SetupLog("AcquireDebugPrivilege: processes of other users can be ended");
  else
    SetupLog("AcquireDebugPrivilege: AdjustTokenPrivileges for SE_DEBUG_NAME failed. " +
             SystemMessage(EPERM));
}

extern "C" __attribute__((visibility("default"))) void InstallLogProc(THalyardSetupLogProc proc) {
  DebugMessageBox("InstallLogProc");
  LogProc = proc;
}

extern "C" __attribute__((visibility("default"))) void UnInstallLogProc(void) {
  DebugMessageBox("UnInstallLogProc");
  LogProc = nullptr;
}

extern "C" __attribute__((visibility("default"))) int FindProcessAndKill(const char* name,
                                                                          int kill) {
  // Nothing may escape to the installer, which calls through a C interface.
  try {
    std::string wanted = name != nullptr ? name : "";
    DebugMessageBox("FindProcessAndKill");
    SetupLog(Formatted("FindProcessAndKill(%s, %s)", wanted.c_str(), kill ? "True" : "False"));
    if (wanted.empty()) return 0;
    const std::vector<TFoundCopy> copies = FindCopies(
        [&wanted](const TRunningProcess& process) { return Matches(process, wanted); }, kill != 0);
    // Signals go only through the descriptors opened in the walk.
    if (kill)
      for (const TFoundCopy& copy : copies) EndMatchingProcess(copy);
    return static_cast<int>(copies.size());
  } catch (...) {
    return 0;
  }
}
