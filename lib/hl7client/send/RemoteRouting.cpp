// The accessor of the remote routing factory.
#include <mutex>

#include "hl7client/send/RemoteRoutingIntf.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Holds the one installed accessor behind a mutex and asks it for the connection factory on each
// request, caching no factory here.
std::mutex& AccessorLock() {
  static std::mutex lock;
  return lock;
}

TConnectionFactoryAccessor& Accessor() {
  static TConnectionFactoryAccessor accessor;
  return accessor;
}

}  // namespace

void SetRemoteConnectionFactoryAccessor(TConnectionFactoryAccessor accessor) {
  std::lock_guard<std::mutex> guard(AccessorLock());
  Accessor() = std::move(accessor);
}

TRef<IConnectionFactory> RemoteConnectionFactory() {
  TConnectionFactoryAccessor accessor;
  {
    std::lock_guard<std::mutex> guard(AccessorLock());
    accessor = Accessor();
  }
  // Called after the lock is released, so an accessor may call SetRemoteConnectionFactoryAccessor
  // itself. An empty accessor and one that returns null both end in the raise below.
  TRef<IConnectionFactory> factory = accessor ? accessor() : nullptr;
  if (!factory)
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConnectException>(),
                                      kNoRemoteRouting);
  return factory;
}

}  // namespace halyard
