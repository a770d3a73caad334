// The first step every segment copy routine shares.
#include "hl7/model/HL7SegmentCopy.h"

#include <cstddef>
#include <string>

#include "hl7/model/HL7MessageObjects.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

namespace {
constexpr std::size_t kSegmentNameLength = 3;
}  // namespace

bool HL7SameSegment(IInterface* source, IInterface* dest) {
  if (SameObject(source, dest)) return true;
  auto* from = dynamic_cast<THL7MessageSegment*>(source);
  auto* to = dynamic_cast<THL7MessageSegment*>(dest);
  return from && to && from->HL7Message().get() == to->HL7Message().get() &&
         from->GetSegmentIndex() == to->GetSegmentIndex();
}

void HL7FieldCopyStarts(IInterface* dest) {
  if (auto* segment = dynamic_cast<THL7MessageBase*>(dest))
    if (TRef<IHL7Message> message = segment->HL7Message()) message->SetRewritable(true);
}

bool HL7SegmentCopyDone(IInterface* source, IInterface* dest, bool customWrite) {
  if (!source || !dest || HL7SameSegment(source, dest)) return true;
  auto* from = dynamic_cast<IHL7Segment*>(source);
  auto* to = dynamic_cast<IHL7Segment*>(dest);
  if (customWrite || !from || !to) {
    HL7FieldCopyStarts(dest);
    return false;
  }
  std::string text = from->GetSegmentString();
  // A segment without fields reads as its bare name, which the destination would take for the
  // text of its first field.
  if (text.size() <= kSegmentNameLength) text.clear();
  to->SetSegmentString(text);
  return true;
}

}  // namespace halyard
