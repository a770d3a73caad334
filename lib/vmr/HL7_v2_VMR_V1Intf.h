// The interfaces of the GELLO package "HL7_v2_VMR_V1" (generated from tables/vmr_classes.tsv).
#pragma once

#include "vmr/HL7_v2_VMR_V1IntfGen.h"
