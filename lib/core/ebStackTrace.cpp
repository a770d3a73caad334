// Call stacks as text, from glibc's backtrace(), dladdr() and the C++ demangler. Another
// thread's stack is taken by that thread itself, in a signal handler that the report routine
// sends it.
#include "core/ebStackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <gnu/libc-version.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace halyard {

namespace {

constexpr const char* kLineBreak = "\r\n";
constexpr int kLabelWidth = 19;
// The most frames a report of the calling or another thread shows.
constexpr int kReportFrames = 64;
// How long a report waits for another thread to record its stack.
constexpr std::chrono::milliseconds kRemoteCaptureWait{1000};

std::string TrimSpaces(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

void AddReportLine(std::string& report, const std::string& label, const std::string& value) {
  char padded[64];
  std::snprintf(padded, sizeof padded, "%-*s", kLabelWidth, TrimSpaces(label).c_str());
  report += padded;
  report += ": ";
  report += value;
  report += kLineBreak;
}

// "yyyy-mm-dd, hh:nn:ss, zzz" followed by "ms", in local time.
std::string ReportTimestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d, %02d:%02d:%02d, %03dms", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis.count()));
  return text;
}

std::string TracerVersion() {
  return std::string("glibc backtrace ") + gnu_get_libc_version();
}

std::string BaseName(const char* path) {
  if (!path || !*path) return "?";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// One line of stack text for a return address.
std::string AddressLine(void* address) {
  char head[32];
  std::snprintf(head, sizeof head, "0x%016" PRIxPTR " ", reinterpret_cast<std::uintptr_t>(address));
  std::string line = head;
  Dl_info info{};
  if (!dladdr(address, &info)) return line + "?";
  line += BaseName(info.dli_fname);
  auto at = reinterpret_cast<std::uintptr_t>(address);
  char offset[32];
  if (info.dli_sname && info.dli_saddr) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    line += " ";
    line += (status == 0 && demangled) ? demangled : info.dli_sname;
    std::free(demangled);
    std::snprintf(offset, sizeof offset, " + 0x%" PRIxPTR,
                  at - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
  } else {
    // Without a symbol the offset into the module lets addr2line find the place.
    std::snprintf(offset, sizeof offset, " + 0x%" PRIxPTR,
                  at - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  }
  return line + offset;
}

std::string ResolveToText(void* const* addresses, int count) {
  std::vector<char> buffer(kStackTextBufferSize);
  std::vector<std::string> nameList;
  std::size_t end = StackAddressesToText(addresses, count, buffer.data(), buffer.size(), nameList);
  return FormatStackReport(std::string(buffer.data(), end), nameList);
}

// ---------------------------------------------------------------------------------------------
// Stacks of other threads

// One request to another thread, tagged with the thread it is meant for. A request that times
// out is left allocated, since the thread may still write into it later.
struct TRemoteCapture {
  pid_t target = 0;
  void* frames[kReportFrames];
  std::atomic<int> count{-1};
};

std::atomic<TRemoteCapture*> gPendingCapture{nullptr};
// The thread the pending request is meant for, readable without touching the request itself.
std::atomic<pid_t> gPendingTarget{0};
std::mutex gRemoteLock;  // one request at a time

int CaptureSignal() {
  return SIGRTMIN + 4;
}

// A signal of an earlier request that timed out can arrive while a request for another thread
// is pending; that thread's stack must not be recorded under the other's name.
void OnCaptureSignal(int) {
  int savedErrno = errno;
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  if (gPendingTarget.load() == self) {
    TRemoteCapture* capture = gPendingCapture.exchange(nullptr);
    if (capture && capture->target != self) {
      // Withdrawn and replaced in between: hand the other thread's request back. Should the
      // requester have given up on it meanwhile, it stays unanswered (and allocated).
      TRemoteCapture* expected = nullptr;
      gPendingCapture.compare_exchange_strong(expected, capture);
      capture = nullptr;
    }
    if (capture) {
      int captured = backtrace(capture->frames, kReportFrames);
      capture->count.store(captured, std::memory_order_release);
    }
  }
  errno = savedErrno;
}

void InstallCaptureHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    // The first backtrace() loads the unwinder, which must not happen inside a signal handler.
    void* warmUp[2];
    backtrace(warmUp, 2);
    struct sigaction action {};
    action.sa_handler = OnCaptureSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(CaptureSignal(), &action, nullptr);
  });
}

std::string RemoteThreadReport(std::uint32_t threadID) {
  InstallCaptureHandler();
  std::lock_guard<std::mutex> guard(gRemoteLock);
  auto* capture = new TRemoteCapture;
  capture->target = static_cast<pid_t>(threadID);
  gPendingTarget.store(capture->target);
  gPendingCapture.store(capture);
  if (syscall(SYS_tgkill, getpid(), static_cast<pid_t>(threadID), CaptureSignal()) != 0) {
    gPendingCapture.store(nullptr);
    delete capture;
    return FormatStackReport("Thread " + std::to_string(threadID) + " not found", {});
  }
  auto deadline = std::chrono::steady_clock::now() + kRemoteCaptureWait;
  while (capture->count.load(std::memory_order_acquire) < 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Withdraw the request; if the thread took it already, the record stays for it to write.
      if (gPendingCapture.exchange(nullptr) == capture) delete capture;
      return FormatStackReport("Thread " + std::to_string(threadID) + " did not report its stack",
                               {});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The frames of the signal handler itself are of no interest: skip them.
  int count = capture->count.load(std::memory_order_acquire);
  int first = std::min(count, 2);
  std::string report = ResolveToText(capture->frames + first, count - first);
  delete capture;
  return report;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Capture and resolution

__attribute__((noinline)) int CaptureStack(void** buffer, int framesToCapture, int framesToSkip) {
  if (!buffer || framesToCapture <= 0) return 0;
  framesToSkip = std::max(framesToSkip, 0);
  // The caller's frame is found by its return address rather than counted, since an
  // instrumented build (ThreadSanitizer) puts frames of its own between backtrace() and here.
  constexpr int kSpareFrames = 4;
  std::vector<void*> frames(
      static_cast<std::size_t>(framesToCapture + framesToSkip + kSpareFrames));
  int captured = backtrace(frames.data(), static_cast<int>(frames.size()));
  void* const callerReturn = __builtin_return_address(0);
  int callerIndex = 1;
  for (int index = 0; index < std::min(captured, kSpareFrames); ++index)
    if (frames[index] == callerReturn) callerIndex = index;
  int first = callerIndex + framesToSkip;
  int recorded = std::clamp(captured - first, 0, framesToCapture);
  std::copy_n(frames.begin() + first, recorded, buffer);
  return recorded;
}

std::size_t StackAddressesToText(void* const* addresses, int count, char* buffer,
                                 std::size_t bufferSize, std::vector<std::string>& nameList) {
  nameList.clear();
  if (!buffer || bufferSize == 0) return 0;
  std::size_t position = 0;
  for (int index = 0; index < count; ++index) {
    if (!addresses[index]) continue;
    std::string line = AddressLine(addresses[index]) + kLineBreak;
    // Whole lines only, with room for the terminating NUL.
    if (position + line.size() + 1 > bufferSize) break;
    std::memcpy(buffer + position, line.data(), line.size());
    position += line.size();
  }
  buffer[position] = '\0';
  return position;
}

std::string FormatStackReport(const std::string& stackText,
                              const std::vector<std::string>& nameList) {
  if (stackText.empty()) return "";
  std::string report;
  AddReportLine(report, "date/time", ReportTimestamp());
  AddReportLine(report, "madExcept version", TracerVersion());
  for (const std::string& entry : nameList) {
    std::size_t bar = entry.find('|');
    if (bar == std::string::npos) continue;
    std::string value = entry.substr(bar + 1);
    if (value.empty()) continue;
    AddReportLine(report, entry.substr(0, bar) + ".mad", value);
  }
  report += kLineBreak;
  report += stackText;
  return report;
}

// ---------------------------------------------------------------------------------------------
// Snapshots

TCallStackSnapshot::TCallStackSnapshot(std::uint32_t depth, std::uint32_t skipFrameLevels)
    : FDepth(depth), FSkipFrameLevels(skipFrameLevels) {}

__attribute__((noinline)) void TCallStackSnapshot::Record(std::uint32_t depth,
                                                          std::uint32_t skipFrameLevels) {
  FStackBuffer.assign(static_cast<std::size_t>(depth) + 1, nullptr);
  // Record and the public SnapshotStack that called it are not part of the caller's stack.
  CaptureStack(FStackBuffer.data(), static_cast<int>(depth), static_cast<int>(skipFrameLevels) + 2);
}

__attribute__((noinline)) void TCallStackSnapshot::SnapshotStack() {
  Record(FDepth, FSkipFrameLevels);
}

__attribute__((noinline)) void TCallStackSnapshot::SnapshotStack(std::uint32_t depth,
                                                                 std::uint32_t skipFrameLevels) {
  FDepth = depth;
  Record(depth, skipFrameLevels);
}

std::string TCallStackSnapshot::StackTraceAsString() {
  if (FStackBuffer.empty()) return "";
  int count = static_cast<int>(std::min<std::size_t>(FDepth, FStackBuffer.size()));
  return ResolveToText(FStackBuffer.data(), count);
}

// ---------------------------------------------------------------------------------------------
// Reports

namespace {

// Bumped in the child of every fork, whose one thread has a new id.
std::atomic<std::uint32_t> gForkGeneration{1};

void CountFork() {
  gForkGeneration.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint32_t SystemThreadId() {
  // The id is asked for on every pool loan; the system call is made once per thread (and again
  // in a forked child).
  static const bool forkHandler = [] {
    pthread_atfork(nullptr, nullptr, CountFork);
    return true;
  }();
  static_cast<void>(forkHandler);
  thread_local std::uint32_t cachedGeneration = 0;
  thread_local std::uint32_t cachedId = 0;
  const std::uint32_t generation = gForkGeneration.load(std::memory_order_relaxed);
  if (cachedGeneration != generation) {
    cachedId = static_cast<std::uint32_t>(gettid());
    cachedGeneration = generation;
  }
  return cachedId;
}

__attribute__((noinline)) std::string StackTraceReport(bool dumbTrace) {
  void* frames[kReportFrames];
  int count = CaptureStack(frames, kReportFrames, 1);  // from the caller on
  return ResolveToText(frames, count);
}

__attribute__((noinline)) std::string ThreadStackReport(bool dumbTrace, std::uint32_t threadID) {
  if (threadID != 0 && threadID != SystemThreadId()) return RemoteThreadReport(threadID);
  void* frames[kReportFrames];
  int count = CaptureStack(frames, kReportFrames, 1);  // from the caller on
  return ResolveToText(frames, count);
}

}  // namespace halyard
