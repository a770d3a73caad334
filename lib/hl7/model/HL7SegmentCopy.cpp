// The first step every segment copy routine shares.
#include "hl7/model/HL7SegmentCopy.h"

#include <cstddef>
#include <string>

#include "hl7/model/HL7MessageObjects.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

namespace {
constexpr std::size_t kSegmentNameLength = 3;

// Two segment objects of the same message at the same index.
bool SegmentCopySameSlot(THL7MessageSegment* from, THL7MessageSegment* to) {
  return from && to && from->HL7Message().get() == to->HL7Message().get() &&
         from->GetSegmentIndex() == to->GetSegmentIndex();
}
}  // namespace

bool HL7SameSegment(IInterface* source, IInterface* dest) {
  if (SameObject(source, dest)) return true;
  return SegmentCopySameSlot(InterfaceCast<THL7MessageSegment>(source),
                             InterfaceCast<THL7MessageSegment>(dest));
}

void HL7FieldCopyStarts(IInterface* dest) {
  if (auto* segment = dynamic_cast<THL7MessageBase*>(dest))
    if (TRef<IHL7Message> message = segment->HL7Message()) message->SetRewritable(true);
}

// Every segment is copied through here, so each side is cast once (through the cast cache: a
// cast through the segment classes' virtual bases walks their class graph): a message's segment
// object is its own IHL7Segment, and only other objects need the cross cast.
bool HL7SegmentCopyDone(IInterface* source, IInterface* dest, bool customWrite) {
  if (!source || !dest || SameObject(source, dest)) return true;
  auto* fromSegment = InterfaceCast<THL7MessageSegment>(source);
  auto* toSegment = InterfaceCast<THL7MessageSegment>(dest);
  if (SegmentCopySameSlot(fromSegment, toSegment)) return true;
  IHL7Segment* from =
      fromSegment ? static_cast<IHL7Segment*>(fromSegment) : dynamic_cast<IHL7Segment*>(source);
  IHL7Segment* to =
      toSegment ? static_cast<IHL7Segment*>(toSegment) : dynamic_cast<IHL7Segment*>(dest);
  if (customWrite || !from || !to) {
    if (toSegment) {
      if (TRef<IHL7Message> message = toSegment->HL7Message()) message->SetRewritable(true);
    } else {
      HL7FieldCopyStarts(dest);
    }
    return false;
  }
  if (fromSegment && toSegment && toSegment->CopyLineFrom(*fromSegment)) return true;
  std::string text = from->GetSegmentString();
  // A segment without fields reads as its bare name, which the destination would take for the
  // text of its first field.
  if (text.size() <= kSegmentNameLength) text.clear();
  to->SetSegmentString(text);
  return true;
}

}  // namespace halyard
