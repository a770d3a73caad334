/*
 * Keeps one process-wide, replaceable factory behind a mutex and makes key ring objects from it.
 */
#include "PKI/LocalPKIKeys.h"

#include <mutex>
#include <utility>

#include "core/Exception.h"

namespace halyard {

namespace {
std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}
TLocalPKIKeysFactory& Factory() {
  static TLocalPKIKeysFactory factory;
  return factory;
}
}  // namespace

void SetLocalPKIKeysFactory(TLocalPKIKeysFactory factory) {
  std::lock_guard<std::mutex> guard(FactoryLock());
  Factory() = std::move(factory);
}

TRef<IPKIKeys> CreateLocalPKIKeys() {
  TLocalPKIKeysFactory factory;
  {
    // The factory is copied under the lock and called after its release, so it may itself call
    // SetLocalPKIKeysFactory without deadlock.
    std::lock_guard<std::mutex> guard(FactoryLock());
    factory = Factory();
  }
  TRef<IPKIKeys> keys = factory ? factory() : nullptr;
  if (!keys) throw Exception(kNoLocalPKIKeys);
  return keys;
}

}  // namespace halyard
