// The user subsystem's internal log-in, through which a host that receives messages logs their
// sender in. The process-wide user-subsystem controller offers it when its implementation can;
// a host (or a test) may install its own.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "ebobj/ebUserLevel.h"

namespace halyard {

inline constexpr const char* kUserLoginNotAvailable =
    "User log-in for received messages is not available";

class IUserSubsystemInternal : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{44A4A270-6741-4CEF-BD81-275222FF2893}";
  // Whether the user may log in with the password; `userName` may come back rewritten (the
  // stored form of the name), `userLevel` filled in. `context` may be null.
  virtual bool Login(std::string& userName, const std::string& password, TUserLevel& userLevel,
                     const TRef<IInterface>& context) = 0;
};

// The installed log-in, else the user-subsystem controller's when it offers one; null when
// neither exists.
TRef<IUserSubsystemInternal> UserSubsystemInternal();
// Installs a log-in (null: none installed).
void SetUserSubsystemInternal(TRef<IUserSubsystemInternal> login);

}  // namespace halyard
