// The visitor over the virtual medical record (generated from tables/vmr_classes.tsv).
#pragma once

#include "vmr/HL7_v2_VMR_V1_VisitorGen.h"
