// The archetype constraint definition segment of the system's own (ZCD).
#include "hl7/segments/HL7ZCDMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZCDFields(const TRef<IZCD>& source, const TRef<IZCD>& dest) {
  AssignZCD(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZCD(const TRef<IZCD>& source, const TRef<IZCD>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZCDFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZCDMessageObjects() {
  RegisterHL7SegmentClass("THL7ZCD", MakeHL7Segment<THL7ZCD>);
}

}  // namespace halyard
