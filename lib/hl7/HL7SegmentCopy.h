// The first step every segment copy routine shares.
#pragma once

#include "core/ebInterface.h"

namespace halyard {

// True when the copy is finished before any field is copied: a null side, the same object, or
// (without customWrite) two segment objects, whose whole text is then copied.
bool HL7SegmentCopyDone(IInterface* source, IInterface* dest, bool customWrite);

}  // namespace halyard
