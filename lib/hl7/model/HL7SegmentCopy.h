// The first step every segment copy routine shares.
#pragma once

#include "core/ebInterface.h"

namespace halyard {

// True for the same object, or for two segment objects over the same segment of one message: a
// field-by-field copy between them would empty a list before reading it.
bool HL7SameSegment(IInterface* source, IInterface* dest);

// True when the copy is finished before any field is copied: a null side, the same segment
// (HL7SameSegment), or (without customWrite) two segment objects, whose whole text is then copied.
// False when the field path follows, for which the destination is prepared (HL7FieldCopyStarts).
bool HL7SegmentCopyDone(IInterface* source, IInterface* dest, bool customWrite);

// Every field is written on the field path, an empty source field emptying the destination's, so
// the message of a destination segment object is switched to rewritable mode (and left so).
void HL7FieldCopyStarts(IInterface* dest);

}  // namespace halyard
