// The segment copy routines, one per segment, source first: Assign<SEG>(source, dest,
// customWrite, hl7Version). Most are generated from the copy forms of the segment tables
// (hl7/HL7ClassesAssignGen.h declares them all); the source holds the ones with rules of their
// own: AssignPID, AssignOBX's editor fields, AssignZUA and AssignDSC.
#pragma once

#include "hl7/HL7ClassesAssignGen.h"
