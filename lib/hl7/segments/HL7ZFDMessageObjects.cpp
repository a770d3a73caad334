// The merge-field definition segment of the system's own (ZFD).
#include "hl7/segments/HL7ZFDMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZFDFields(const TRef<IZFD>& source, const TRef<IZFD>& dest) {
  AssignZFD(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZFD(const TRef<IZFD>& source, const TRef<IZFD>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZFDFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZFDMessageObjects() {
  RegisterHL7SegmentClass("THL7ZFD", MakeHL7Segment<THL7ZFD>);
}

}  // namespace halyard
