// The archetype data element segment of the system's own (ZDE).
#include "hl7/segments/HL7ZDEMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZDEFields(const TRef<IZDE>& source, const TRef<IZDE>& dest) {
  AssignZDE(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZDE(const TRef<IZDE>& source, const TRef<IZDE>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZDEFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZDEMessageObjects() {
  RegisterHL7SegmentClass("THL7ZDE", MakeHL7Segment<THL7ZDE>);
}

}  // namespace halyard
