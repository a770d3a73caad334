// The internal log-in of the user subsystem.
#include "security/UserSubsystemInternal.h"

#include <mutex>

#include "security/UserSubsystemIntf.h"
#include "core/Exception.h"

namespace halyard {
namespace {

std::mutex gLoginLock;
TRef<IUserSubsystemInternal> gLogin;

}  // namespace

TRef<IUserSubsystemInternal> UserSubsystemInternal() {
  {
    std::lock_guard<std::mutex> guard(gLoginLock);
    if (gLogin) return gLogin;
  }
  try {
    return Supports<IUserSubsystemInternal>(GetUserSubsystem());
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return nullptr;  // no user subsystem in this program
  }
}

void SetUserSubsystemInternal(TRef<IUserSubsystemInternal> login) {
  std::lock_guard<std::mutex> guard(gLoginLock);
  gLogin.swap(login);
}

}  // namespace halyard
