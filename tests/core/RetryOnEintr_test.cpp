// Repeating interrupted calls: a fake call that is interrupted first, and a real blocking read
// that a signal interrupts.
#include "core/RetryOnEintr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "core/ScopedFd.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(RetryOnEintrTest, RepeatsOnlyWhileTheCallIsInterrupted) {
  struct Case {
    const char* name;
    int interruptions;  // EINTR failures before the final answer
    int finalResult;
    int finalErrno;
  } cases[] = {
      {"succeeds at once", 0, 7, 0},
      {"interrupted twice, then succeeds", 2, 7, 0},
      {"interrupted, then end of file", 1, 0, 0},
      {"another error ends at once", 0, -1, EBADF},
      {"interrupted, then another error", 3, -1, EAGAIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    errno = 0;
    const int result = RetryOnEintr([&] {
      ++calls;
      if (calls <= c.interruptions) {
        errno = EINTR;
        return -1;
      }
      errno = c.finalErrno;
      return c.finalResult;
    });
    EXPECT_EQ(result, c.finalResult);
    EXPECT_EQ(calls, c.interruptions + 1);
    if (c.finalResult == -1) {
      EXPECT_EQ(errno, c.finalErrno);
    }
  }
}

std::atomic<int> gSignalsSeen{0};

void CountSignal(int) {
  ++gSignalsSeen;
}

TEST(RetryOnEintrTest, BlockingReadInterruptedBySignalGoesOnToTheData) {
  // Without SA_RESTART the kernel ends the blocked read with EINTR instead of resuming it.
  struct sigaction action {};
  action.sa_handler = CountSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  TScopedFd readEnd(ends[0]);
  TScopedFd writeEnd(ends[1]);

  std::atomic<int> interruptedReads{0};
  std::atomic<bool> reading{false};
  char got = 0;
  ssize_t result = 0;
  std::thread reader([&] {
    reading = true;
    result = RetryOnEintr([&] {
      const ssize_t count = ::read(readEnd.Get(), &got, 1);
      if (count < 0 && errno == EINTR) ++interruptedReads;
      return count;
    });
  });
  ASSERT_TRUE(WaitUntil([&] { return reading.load(); }));
  // Signal the reader until one signal has interrupted its read, then give it the byte.
  const bool interrupted = WaitUntil([&] {
    ::pthread_kill(reader.native_handle(), SIGUSR1);
    return interruptedReads.load() > 0;
  });
  ASSERT_EQ(::write(writeEnd.Get(), "x", 1), 1);
  reader.join();
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_TRUE(interrupted);
  EXPECT_GT(gSignalsSeen.load(), 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(got, 'x');
}

}  // namespace
}  // namespace halyard
