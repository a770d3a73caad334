// The exception classes the HL7 library declares itself (table: HL7Exceptions.def).
#pragma once

#include "core/ebException.h"

namespace halyard {

#define HALYARD_EXCEPTION(Name, Base, Registration) HALYARD_EXCEPTION_CLASS(Name, Base);
#include "hl7/HL7Exceptions.def"
#undef HALYARD_EXCEPTION

}  // namespace halyard
