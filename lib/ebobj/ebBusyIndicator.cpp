// The installed busy indication.
#include "ebobj/ebBusyIndicator.h"

#include <mutex>
#include <utility>

namespace halyard {

namespace {

std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

TBusyIndicatorFactory& Factory() {
  static TBusyIndicatorFactory factory;
  return factory;
}

}  // namespace

void SetBusyIndicator(TBusyIndicatorFactory factory) {
  std::lock_guard<std::mutex> guard(FactoryLock());
  Factory() = std::move(factory);
}

TRef<IInterface> ShowBusyIndicator() {
  TBusyIndicatorFactory factory;
  {
    std::lock_guard<std::mutex> guard(FactoryLock());
    factory = Factory();
  }
  return factory ? factory() : nullptr;
}

}  // namespace halyard
