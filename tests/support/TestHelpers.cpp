// Shared waiting and time-out helpers of the test executables.
#include "support/TestHelpers.h"

#include <thread>

namespace halyard {

int TestTimeouts::Scale() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return 5;
#else
  return 1;
#endif
#else
  return 1;
#endif
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ExpectRaisesClass(const std::function<void()>& call, const std::string& className,
                       const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "nothing raised, expected " << className << " \"" << message << "\"";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), className);
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace halyard
