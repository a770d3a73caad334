// The post-code look-up service of the client queries subsystem.
#pragma once

#include "core/ebInterfaceBase.h"

namespace halyard {

// Post-code look-up (client queries subsystem).
class IPostCode : public virtual IInterface {};

}  // namespace halyard
