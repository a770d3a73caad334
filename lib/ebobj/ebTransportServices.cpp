// The installed transport and e-mail services.
#include "ebobj/ebTransportServices.h"

#include <mutex>

namespace halyard {

namespace {

// Holds one accessor function for the connection manager and one for the e-mail sender behind a
// shared mutex. The setters replace them; the getters ask the accessor anew on each call and give
// null when none is installed.
struct TTransportAccessors {
  std::mutex Lock;
  TConnectionManagerAccessor ConnectionManager;
  TEMailSenderAccessor EMailSender;
};

TTransportAccessors& Accessors() {
  static TTransportAccessors accessors;
  return accessors;
}

}  // namespace

void SetConnectionManagerAccessor(TConnectionManagerAccessor accessor) {
  std::lock_guard<std::mutex> guard(Accessors().Lock);
  Accessors().ConnectionManager = std::move(accessor);
}

void SetEMailSenderAccessor(TEMailSenderAccessor accessor) {
  std::lock_guard<std::mutex> guard(Accessors().Lock);
  Accessors().EMailSender = std::move(accessor);
}

TRef<IConnectionManager> GetConnectionManager() {
  TConnectionManagerAccessor accessor;
  {
    std::lock_guard<std::mutex> guard(Accessors().Lock);
    accessor = Accessors().ConnectionManager;
  }
  // Called on a copy after the lock is released, so the accessor may itself use the functions here
  // without deadlock.
  return accessor ? accessor() : nullptr;
}

TRef<IEMailSender> EMailSender() {
  TEMailSenderAccessor accessor;
  {
    std::lock_guard<std::mutex> guard(Accessors().Lock);
    accessor = Accessors().EMailSender;
  }
  return accessor ? accessor() : nullptr;
}

}  // namespace halyard
