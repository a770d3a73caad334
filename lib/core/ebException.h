// The common base of the program's own exception classes. EQDException is a row of
// core/CoreExceptions.def, declared in core/Exception.h.
#pragma once

#include "core/Exception.h"
