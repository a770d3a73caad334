// The HL7 registrar service of the client queries subsystem.
#pragma once

#include "core/ebInterfaceBase.h"

namespace halyard {

// The HL7 registrar (client queries subsystem).
class IHL7Registrar : public virtual IInterface {};

}  // namespace halyard
