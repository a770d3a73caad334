// The first step every segment copy routine shares.
#include "hl7/HL7SegmentCopy.h"

#include "hl7/HL7MessageObjects.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

// Decides, ahead of any field-by-field copy, whether one is still needed: HL7SegmentCopyDone asks
// HL7SameSegment first, so whole text is set only between two distinct segments.
bool HL7SameSegment(IInterface* source, IInterface* dest) {
  if (SameObject(source, dest)) return true;
  auto* from = dynamic_cast<THL7MessageSegment*>(source);
  auto* to = dynamic_cast<THL7MessageSegment*>(dest);
  return from && to && from->HL7Message().get() == to->HL7Message().get() &&
         from->GetSegmentIndex() == to->GetSegmentIndex();
}

bool HL7SegmentCopyDone(IInterface* source, IInterface* dest, bool customWrite) {
  if (!source || !dest || HL7SameSegment(source, dest)) return true;
  if (customWrite) return false;
  auto* from = dynamic_cast<IHL7Segment*>(source);
  auto* to = dynamic_cast<IHL7Segment*>(dest);
  // Without two segment interfaces there is no whole text to move, so the caller goes on field by
  // field.
  if (!from || !to) return false;
  to->SetSegmentString(from->GetSegmentString());
  return true;
}

}  // namespace halyard
