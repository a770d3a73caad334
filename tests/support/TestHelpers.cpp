// Shared waiting and time-out helpers of the test executables.
#include "support/TestHelpers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "core/RetryOnEintr.h"
#include "core/SanitizedBuild.h"

namespace halyard {

// Time limits, polling and child-process work shared by the tests. Scale multiplies each base
// time-out, and both WaitUntil's default limit and the alarm in InForkedChild derive from it.
// InForkedChild sends its result back through a pipe and adds how the child ended if that was
// abnormal.
bool SanitizedBuild() {
  return kSanitizedBuild;
}

// Five under a sanitizer, times the slowdown of a loaded machine that HALYARD_TEST_SLOWDOWN names
// (a whole number from 1 to 8; scripts/test.sh sets it from the cores the run has and the
// machine's load; 1 when it is unset or out of that range).
int TestTimeouts::Scale() {
  // Read once per process; changing the variable later has no effect. Text that is not a number
  // gives 0 from atoi and so falls back to 1, as does 9.
  static const int slowdown = [] {
    const char* named = std::getenv("HALYARD_TEST_SLOWDOWN");
    const int factor = named ? std::atoi(named) : 1;
    return factor >= 1 && factor <= 8 ? factor : 1;
  }();
  // A sanitizer build with slowdown 2 gives 10, which makes Short() 20 seconds and Long() 100.
  return (SanitizedBuild() ? 5 : 1) * slowdown;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so it is tried at least once even with a zero
  // time-out.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string InForkedChild(const std::function<std::string()>& work) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return "no child";
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    ::alarm(static_cast<unsigned>(2 * TestTimeouts::Long().count() / 1000));
    std::string answer;
    try {
      answer = work();
    } catch (const Exception& error) {
      answer = "raised: " + error.Message();
    } catch (const std::exception& error) {
      answer = std::string("raised: ") + error.what();
    }
    // A pipe may take only part of a long answer, so the loop continues from what was written.
    for (std::size_t written = 0; written < answer.size();) {
      const ssize_t count = RetryOnEintr(
          [&] { return ::write(pipeEnds[1], answer.data() + written, answer.size() - written); });
      if (count <= 0) ::_exit(2);
      written += static_cast<std::size_t>(count);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string answer;
  char buffer[4096];
  // Reading comes before waitpid because a child with more text than the pipe holds would block
  // until someone reads. The end is seen only since the parent has closed its own write end.
  for (;;) {
    const ssize_t count = RetryOnEintr([&] { return ::read(pipeEnds[0], buffer, sizeof buffer); });
    if (count <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  RetryOnEintr([&] { return ::waitpid(child, &status, 0); });
  if (WIFSIGNALED(status)) return answer + "ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0)
    return answer + "ended with code " + std::to_string(WEXITSTATUS(status));
  return answer;
}

void ExpectRaisesClass(const std::function<void()>& call, const std::string& className,
                       const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "nothing raised, expected " << className << " \"" << message << "\"";
  } catch (const Exception& e) {
    // Comparing names makes a descendant class fail here, unlike in ExpectRaises.
    EXPECT_EQ(e.ClassName(), className);
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace halyard
