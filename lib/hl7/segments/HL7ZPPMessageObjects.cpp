// The practice profile segment of the system's own (ZPP).
#include "hl7/segments/HL7ZPPMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZPPFields(const TRef<IZPP>& source, const TRef<THL7ZPP>& dest) {
  AssignZPP(source, TRef<IZPP>(dest.get()), true, THL7Version::hl7v_unknown);
}

void AssignZPP(const TRef<IZPP>& source, const TRef<IZPP>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZPPFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZPPMessageObjects() {
  RegisterHL7SegmentClass("THL7ZPP", MakeHL7Segment<THL7ZPP>);
}

}  // namespace halyard
