// The first step every segment copy routine shares.
#pragma once

#include "core/ebInterface.h"

namespace halyard {

// True for the same object, or for two segment objects over the same segment of one message: a
// field-by-field copy between them would empty a list before reading it.
bool HL7SameSegment(IInterface* source, IInterface* dest);

// True when the copy is finished before any field is copied: a null side, the same segment
// (HL7SameSegment), or (without customWrite) two segment objects, whose whole text is then copied.
bool HL7SegmentCopyDone(IInterface* source, IInterface* dest, bool customWrite);

}  // namespace halyard
