// The archetype description segment of the system's own (ZAD).
#include "hl7/segments/HL7ZADMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZADFields(const TRef<IZAD>& source, const TRef<IZAD>& dest) {
  AssignZAD(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZAD(const TRef<IZAD>& source, const TRef<IZAD>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZADFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZADMessageObjects() {
  RegisterHL7SegmentClass("THL7ZAD", MakeHL7Segment<THL7ZAD>);
}

}  // namespace halyard
