// One process-wide interface reference that start-up installs and any thread reads: the seams
// through which a lower library reaches an implementation that a higher one provides.
#pragma once

#include <mutex>
#include <utility>

#include "core/ebInterfaceBase.h"

namespace halyard {

template <class I>
class TInstalledRef {
 public:
  // Null removes the reference; the previous one is released outside the lock.
  void Set(TRef<I> value) {
    TRef<I> previous;
    std::lock_guard<std::mutex> guard(FLock);
    previous = std::exchange(FRef, std::move(value));
  }
  TRef<I> Get() {
    std::lock_guard<std::mutex> guard(FLock);
    return FRef;
  }

 private:
  std::mutex FLock;
  TRef<I> FRef;
};

}  // namespace halyard
