// The common base of the program's own exception classes.
#pragma once

#include "core/ebFormatException.h"

namespace halyard {

// Base of every exception class of the program; it adds nothing to EFormattedException but the
// family it marks.
HALYARD_EXCEPTION_CLASS(EQDException, EFormattedException);

}  // namespace halyard
