// Class-library exception classes the settings stores raise besides the program's HL7 exception
// tree (util/ebCommon.h): an unsupported operation and an object of the wrong class.
#pragma once

#include "core/Exception.h"

namespace halyard {

// An operation a class does not offer.
HALYARD_EXCEPTION_CLASS(ENotSupportedException, Exception);
// An object that is not of the class an operation needs ("Invalid class typecast").
HALYARD_EXCEPTION_CLASS(EInvalidCast, Exception);

}  // namespace halyard
