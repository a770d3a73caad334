// A replaceable function that a later subsystem (or a test) installs for the editing model: set
// and read under a lock, empty until installed.
#pragma once

#include <mutex>
#include <utility>

namespace halyard {

template <class F>
class TEditingHook {
 public:
  void Set(F function) {
    std::lock_guard<std::mutex> guard(FLock);
    FFunction = std::move(function);
  }
  // A copy, so that a call does not hold the lock.
  F Get() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FFunction;
  }

 private:
  mutable std::mutex FLock;
  F FFunction;
};

}  // namespace halyard
