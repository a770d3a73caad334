// The counting semaphore over N resources with its acquisition time-out.
#include "core/ebSyncObjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace halyard {
namespace {

constexpr std::uint32_t kTimeoutMs = 30;

TEST(ebSyncObjectsSemaphore, ThirdAcquisitionOfTwoTimesOutUntilOneIsReleased) {
  TebSemaphore semaphore(2, kTimeoutMs);
  semaphore.AcquireResource();
  semaphore.AcquireResource();
  auto started = std::chrono::steady_clock::now();
  try {
    semaphore.AcquireResource();
    FAIL() << "no exception";
  } catch (const ESemaphoreError& e) {
    EXPECT_STREQ(e.what(), "The time out was reached while waiting for a semaphore resource.");
  }
  // It gave up only after its time-out, not at once.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kTimeoutMs - 5));
  semaphore.ReleaseResource();
  semaphore.AcquireResource();
}

TEST(ebSyncObjectsSemaphore, ReleaseFromAnotherThreadWakesAWaitingAcquisition) {
  TebSemaphore semaphore(1, kTimeoutMs);
  semaphore.AcquireResource();
  semaphore.ResetTimeout(10000);
  auto waiting = std::async(std::launch::async, [&] { semaphore.AcquireResource(); });
  std::async(std::launch::async, [&] { semaphore.ReleaseResource(); }).get();
  waiting.get();  // would raise on a time-out
  semaphore.ResetTimeout(0);
  EXPECT_THROW(semaphore.AcquireResource(), ESemaphoreError);
  semaphore.ReleaseResource();
  semaphore.ReleaseResource();  // one more than was taken: ignored
  semaphore.AcquireResource();
  EXPECT_THROW(semaphore.AcquireResource(), ESemaphoreError);
}

}  // namespace
}  // namespace halyard
