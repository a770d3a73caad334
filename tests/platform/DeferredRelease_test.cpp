#include "platform/DeferredRelease.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace halyard {
namespace {

std::string Filled(std::size_t bytes) {
  std::string buffer(bytes, 'x');
  buffer[bytes / 2] = 'y';
  return buffer;
}

// Resident pages of this process, in bytes.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t total = 0;
  std::size_t resident = 0;
  statm >> total >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocatorKeepsFreedMemory = true;  // the sanitizers hold freed blocks back
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kAllocatorKeepsFreedMemory = true;
#else
constexpr bool kAllocatorKeepsFreedMemory = false;
#endif
#else
constexpr bool kAllocatorKeepsFreedMemory = false;
#endif

// Small and large buffers are both taken and left empty; a large one's pages are given back to
// the system by the time WaitForReleases returns.
TEST(DeferredRelease, BuffersAreTakenAndLargeOnesReturnToTheSystem) {
  std::string small = Filled(1000);
  ReleaseLater(small);
  EXPECT_TRUE(small.empty());

  constexpr std::size_t kBytes = std::size_t(96) << 20;
  std::string large = Filled(kBytes);
  const std::size_t before = ResidentBytes();
  ReleaseLater(large);
  EXPECT_TRUE(large.empty());
  EXPECT_LT(large.capacity(), kDeferredReleaseSize);
  WaitForReleases();
  if (!kAllocatorKeepsFreedMemory) {
    EXPECT_LT(ResidentBytes() + kBytes / 2, before);
  }
}

// Threads releasing at once, more than the thread keeps waiting: every buffer is freed (by the
// thread or, past the bound, by its caller) and the waiter is woken.
TEST(DeferredRelease, ManyThreadsReleasingAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 8; ++i) {
        std::string buffer = Filled(kDeferredReleaseSize + 4096);
        ReleaseLater(buffer);
        EXPECT_TRUE(buffer.empty());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  WaitForReleases();
}

// A child forked while the release thread runs has no such thread: it frees its buffers itself,
// and neither releasing nor waiting blocks there.
TEST(DeferredRelease, AForkedChildFreesItsOwnBuffers) {
  std::string first = Filled(kDeferredReleaseSize);
  ReleaseLater(first);  // the thread is running from here on
  std::thread busy([] {
    for (int i = 0; i < 16; ++i) {
      std::string buffer = Filled(kDeferredReleaseSize);
      ReleaseLater(buffer);
    }
  });
  const pid_t child = fork();
  ASSERT_NE(child, -1) << std::strerror(errno);
  if (child == 0) {
    alarm(20);  // a deadlock ends the child with SIGALRM instead of hanging the test
    for (int i = 0; i < 8; ++i) {
      std::string buffer = Filled(kDeferredReleaseSize);
      ReleaseLater(buffer);
      if (!buffer.empty()) _exit(3);
    }
    WaitForReleases();
    _exit(0);
  }
  busy.join();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  WaitForReleases();
}

}  // namespace
}  // namespace halyard
