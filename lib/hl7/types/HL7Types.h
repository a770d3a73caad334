// The HL7 vocabulary in one include: versions, enumerations and interfaces with the object and
// translator bases, the code tables, and the data-type copy routines.
#pragma once

#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7TypesBase.h"
#include "hl7/types/HL7TypesCodes.h"
