// The instruction set of the GELLO machine: 53 instruction classes on TGelloInstruction, each
// with its operands, its listing line (emit) and its effect on a machine (execute).
#pragma once

#include "gello/GelloVMInstructionsBase.h"
#include "gello/GelloVMInstructionsCalls.h"
#include "gello/GelloVMInstructionsCollections.h"
