// The SNOMED CT concept segment of the system's own (ZSN).
#include "hl7/segments/HL7ZSNMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZSNFields(const TRef<IZSN>& source, const TRef<IZSN>& dest) {
  AssignZSN(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZSN(const TRef<IZSN>& source, const TRef<IZSN>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZSNFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZSNMessageObjects() {
  RegisterHL7SegmentClass("THL7ZSN", MakeHL7Segment<THL7ZSN>);
}

}  // namespace halyard
