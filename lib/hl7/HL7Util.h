// The HL7 utility routines in one include: value routines, display texts, comparisons and
// matching, and output file names.
#pragma once

#include "hl7/HL7UtilCompare.h"
#include "hl7/HL7UtilDisplay.h"
#include "hl7/HL7UtilFiles.h"
#include "hl7/HL7UtilValues.h"
