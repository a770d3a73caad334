// A counting semaphore over N identical resources whose acquisition gives up after a time-out.
#include "core/ebSyncObjects.h"

namespace halyard {

namespace {
constexpr const char* kTimeoutMessage =
    "The time out was reached while waiting for a semaphore resource.";
}  // namespace

TebSemaphore::TebSemaphore(std::int32_t numberOfResourcesProtecting, std::uint32_t timeOutMS)
    : FTimeOutMS(timeOutMS) {
  std::uint32_t status = ERROR_INVALID_HANDLE;
  FSemaphore =
      CreateSemaphore(numberOfResourcesProtecting, numberOfResourcesProtecting, "", status);
  if (status != ERROR_SUCCESS) RaiseOSError(status);
}

void TebSemaphore::AcquireResource() {
  // An abandoned or failed wait is reported as the time-out too.
  if (WaitForSingleObject(FSemaphore, FTimeOutMS) != WAIT_OBJECT_0)
    throw ESemaphoreError(kTimeoutMessage);
}

void TebSemaphore::ReleaseResource() {
  ReleaseSemaphore(FSemaphore, 1);
}

}  // namespace halyard
