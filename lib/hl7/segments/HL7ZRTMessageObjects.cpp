// The report template segment of the system's own (ZRT).
#include "hl7/segments/HL7ZRTMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZRTFields(const TRef<IZRT>& source, const TRef<IZRT>& dest) {
  AssignZRT(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZRT(const TRef<IZRT>& source, const TRef<IZRT>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZRTFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZRTMessageObjects() {
  RegisterHL7SegmentClass("THL7ZRT", MakeHL7Segment<THL7ZRT>);
}

}  // namespace halyard
