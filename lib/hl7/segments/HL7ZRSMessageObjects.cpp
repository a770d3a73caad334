// The report link segment of the system's own (ZRS).
#include "hl7/segments/HL7ZRSMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZRSFields(const TRef<IZRS>& source, const TRef<IZRS>& dest) {
  AssignZRS(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZRS(const TRef<IZRS>& source, const TRef<IZRS>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZRSFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZRSMessageObjects() {
  RegisterHL7SegmentClass("THL7ZRS", MakeHL7Segment<THL7ZRS>);
}

}  // namespace halyard
