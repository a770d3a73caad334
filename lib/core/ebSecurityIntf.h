// The security subsystem's services: login and the editor of the security settings.
#pragma once

#include "core/ebInterfaceBase.h"

namespace halyard {

// Security and login (security subsystem).
class IebLogin : public virtual IInterface {};
// Editor of the security settings (security subsystem).
class IebEditor : public virtual IInterface {};

}  // namespace halyard
