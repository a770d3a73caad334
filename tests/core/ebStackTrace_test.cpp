// Stack snapshots and stack reports: the report layout, snapshots near the top of a thread, the
// skip count, and the stack of another thread.
#include "core/ebStackTrace.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <future>
#include <regex>
#include <thread>

namespace halyard {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string AddressText(void* address) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016" PRIxPTR, reinterpret_cast<std::uintptr_t>(address));
  return text;
}

TEST(ebStackTrace, ReportHeaderLayout) {
  EXPECT_EQ(FormatStackReport("", {"alpha|1.2"}), "");
  const std::string report =
      FormatStackReport("frame one\r\nframe two\r\n", {"alpha|1.2", "beta|", "nobar", "gamma|x|y"});
  const std::vector<std::string> lines = Lines(report);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(R"(date/time          : \d{4}-\d\d-\d\d, \d\d:\d\d:\d\d, \d{3}ms)")))
      << lines[0];
  EXPECT_EQ(lines[1].rfind("madExcept version  : ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "alpha.mad          : 1.2");
  EXPECT_EQ(lines[3], "gamma.mad          : x|y");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "frame one");
  EXPECT_EQ(lines[6], "frame two");
}

TEST(ebStackTrace, SnapshotIsEmptyUntilTakenAndAfterClearing) {
  auto snapshot = MakeRef<TCallStackSnapshot>(10, 0);
  EXPECT_EQ(snapshot->StackTraceAsString(), "");
  snapshot->SnapshotStack();
  const std::string report = snapshot->StackTraceAsString();
  EXPECT_EQ(report.rfind("date/time", 0), 0u);
  EXPECT_GT(Lines(report).size(), 4u);
  snapshot->ClearSnapshot();
  EXPECT_EQ(snapshot->StackTraceAsString(), "");
}

TEST(ebStackTrace, DeepSnapshotNearTheTopOfAThreadPadsWithNulls) {
  std::thread([] {
    auto snapshot = MakeRef<TCallStackSnapshot>(5, 0);
    snapshot->SnapshotStack(200, 0);
    const TStackTrace& buffer = snapshot->StackBuffer();
    ASSERT_EQ(buffer.size(), 201u);
    EXPECT_NE(buffer.front(), nullptr);
    EXPECT_EQ(buffer.back(), nullptr);
    EXPECT_EQ(buffer[150], nullptr);  // a new thread is not that deep
    EXPECT_NE(snapshot->StackTraceAsString(), "");
  }).join();
}

// Never a tail call, or an optimising build would leave this routine's frame off the stack.
__attribute__((noinline)) int CaptureFromHere(void** buffer, int skip) {
  const int count = CaptureStack(buffer, 8, skip);
  asm volatile("" ::: "memory");
  return count;
}

TEST(ebStackTrace, SkipCountDropsFramesAboveTheCaller) {
  void* all[8] = {};
  void* skipped[8] = {};
  ASSERT_GE(CaptureFromHere(all, 0), 4);
  ASSERT_GE(CaptureFromHere(skipped, 1), 3);
  // Different call sites in this test, but the same frames above it.
  EXPECT_EQ(skipped[1], all[2]);
  EXPECT_EQ(skipped[2], all[3]);
  EXPECT_NE(skipped[0], all[1]);
}

__attribute__((noinline)) void ParkUntil(std::promise<void*>& parked, std::future<void>& release) {
  void* frames[2] = {};
  CaptureStack(frames, 2, 0);
  parked.set_value(frames[1]);  // the return address into whoever called this routine
  release.wait();
}

TEST(ebStackTrace, SystemThreadIdIsTheKernelIdOfEachThreadAndOfAForkedChild) {
  const std::uint32_t mine = SystemThreadId();
  EXPECT_EQ(mine, static_cast<std::uint32_t>(gettid()));
  EXPECT_EQ(SystemThreadId(), mine);
  std::uint32_t other = 0;
  std::thread([&] { other = SystemThreadId(); }).join();
  EXPECT_NE(other, mine);
  // The child's one thread has the child's process id, not the id the parent's thread had.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(SystemThreadId() == static_cast<std::uint32_t>(getpid()) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Whether this is a ThreadSanitizer build: GCC says so by a macro, clang by a feature.
constexpr bool ThreadSanitized() {
#if defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

TEST(ebStackTrace, ThreadReportShowsTheOtherThreadsStack) {
  // ThreadSanitizer holds signals back until the thread reaches one of its interceptors, which a
  // thread parked in a futex never does.
  if (ThreadSanitized()) GTEST_SKIP() << "signals to parked threads are deferred under ThreadSanitizer";
  std::promise<void*> parked;
  std::promise<std::uint32_t> threadId;
  std::promise<void> releaseSignal;
  std::future<void> release = releaseSignal.get_future();
  std::thread other([&] {
    threadId.set_value(SystemThreadId());
    ParkUntil(parked, release);
  });
  void* callerFrame = parked.get_future().get();
  const std::string report = ThreadStackReport(false, threadId.get_future().get());
  releaseSignal.set_value();
  other.join();
  EXPECT_EQ(report.rfind("date/time", 0), 0u);
  EXPECT_NE(report.find(AddressText(callerFrame)), std::string::npos) << report;

  const std::string missing = ThreadStackReport(false, 0x7FFFFFF0u);
  EXPECT_NE(missing.find("Thread 2147483632 not found"), std::string::npos) << missing;
  EXPECT_EQ(ThreadStackReport(false, 0).rfind("date/time", 0), 0u);
  EXPECT_EQ(StackTraceReport(false).rfind("date/time", 0), 0u);
}

// A thread that holds the real-time signals back until told, then parks: a stack request sent to
// it meanwhile is answered late, when it lets them through.
struct TLateThread {
  std::promise<void*> parked;
  std::promise<std::uint32_t> threadId;
  std::promise<void> unblock;
  std::promise<void> release;
  int tag = 0;
};

__attribute__((noinline)) void ParkHoldingSignals(TLateThread& state) {
  sigset_t realTime;
  sigemptyset(&realTime);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&realTime, signal);
  pthread_sigmask(SIG_BLOCK, &realTime, nullptr);
  void* frames[2] = {};
  CaptureStack(frames, 2, 0);
  state.threadId.set_value(SystemThreadId());
  state.parked.set_value(frames[1]);
  state.unblock.get_future().wait();
  pthread_sigmask(SIG_UNBLOCK, &realTime, nullptr);  // a held request is answered here
  state.release.get_future().wait();
}

TEST(ebStackTrace, ALateAnswerIsNeverTakenForAnotherThreadsStack) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "signals to parked threads are deferred under ThreadSanitizer";
#endif
  TLateThread first;
  TLateThread second;
  // Each thread parks from a body of its own: two identical bodies may be folded into one by an
  // optimising build, and a tail call would leave the body's frame off the stack.
  std::thread firstThread([&] {
    ParkHoldingSignals(first);
    asm volatile("" ::: "memory");
    first.tag = 1;
  });
  std::thread secondThread([&] {
    ParkHoldingSignals(second);
    asm volatile("" ::: "memory");
    second.tag = 2;
  });
  void* firstFrame = first.parked.get_future().get();
  void* secondFrame = second.parked.get_future().get();
  const std::uint32_t firstId = first.threadId.get_future().get();
  const std::uint32_t secondId = second.threadId.get_future().get();
  ASSERT_NE(firstFrame, secondFrame);

  const std::string timedOut = ThreadStackReport(false, firstId);
  EXPECT_NE(timedOut.find("did not report its stack"), std::string::npos) << timedOut;
  // The request for the second thread is pending when the first one's late signal arrives.
  std::future<std::string> secondReport =
      std::async(std::launch::async, [&] { return ThreadStackReport(false, secondId); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  first.unblock.set_value();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  second.unblock.set_value();
  const std::string report = secondReport.get();
  first.release.set_value();
  second.release.set_value();
  firstThread.join();
  secondThread.join();
  EXPECT_NE(report.find(AddressText(secondFrame)), std::string::npos) << report;
  EXPECT_EQ(report.find(AddressText(firstFrame)), std::string::npos) << report;
}

TEST(ebStackTrace, ResolvedTextIsCutAfterTheLastWholeLine) {
  void* frames[8] = {};
  int count = CaptureStack(frames, 8, 0);
  char buffer[100];
  std::vector<std::string> names{"stale"};
  std::size_t end = StackAddressesToText(frames, count, buffer, sizeof buffer, names);
  EXPECT_TRUE(names.empty());
  EXPECT_LT(end, sizeof buffer);
  EXPECT_EQ(buffer[end], '\0');
  std::string text(buffer, end);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.rfind(AddressText(frames[0]), 0), 0u);
}

}  // namespace
}  // namespace halyard
