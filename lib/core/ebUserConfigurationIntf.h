// The user configuration database of the settings stores.
#pragma once

#include "core/ebInterfaceBase.h"

namespace halyard {

// The user configuration database (settings stores).
class IUserConfiguration : public virtual IInterface {};

}  // namespace halyard
