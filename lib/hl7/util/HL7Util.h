// The HL7 utility routines in one include: value routines, display texts, comparisons and
// matching, output file names, the small questions message code asks of values and segments, and
// merge-field texts.
#pragma once

#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7/util/HL7UtilMerge.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"
