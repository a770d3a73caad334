// The archetype constraint binding segment of the system's own (ZCB).
#include "hl7/segments/HL7ZCBMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZCBFields(const TRef<IZCB>& source, const TRef<IZCB>& dest) {
  AssignZCB(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZCB(const TRef<IZCB>& source, const TRef<IZCB>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZCBFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZCBMessageObjects() {
  RegisterHL7SegmentClass("THL7ZCB", MakeHL7Segment<THL7ZCB>);
}

}  // namespace halyard
