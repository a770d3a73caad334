// A counting semaphore over N identical resources whose acquisition gives up after a time-out.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/Component.h"
#include "core/ebException.h"
#include "core/ebKernelObjects.h"

namespace halyard {

// Guards N identical resources: each AcquireResource takes one, each ReleaseResource gives one
// back.
class TebSemaphore : public TObject {
 public:
  TebSemaphore(std::int32_t numberOfResourcesProtecting, std::uint32_t timeOutMS);
  TebSemaphore(const TebSemaphore&) = delete;
  TebSemaphore& operator=(const TebSemaphore&) = delete;

  // Waits at most the time-out; anything but success raises ESemaphoreError "The time out was
  // reached while waiting for a semaphore resource." and leaves the count alone.
  void AcquireResource();
  // Gives one resource back; releasing more than were taken is ignored.
  void ReleaseResource();
  // Applies to later acquisitions.
  void ResetTimeout(std::uint32_t newTimeOut) { FTimeOutMS = newTimeOut; }

 private:
  THandle FSemaphore;
  std::atomic<std::uint32_t> FTimeOutMS;
};

}  // namespace halyard
