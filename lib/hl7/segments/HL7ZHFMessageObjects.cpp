// The header-and-footer template segment of the system's own (ZHF).
#include "hl7/segments/HL7ZHFMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZHFFields(const TRef<IZHF>& source, const TRef<IZHF>& dest) {
  AssignZHF(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZHF(const TRef<IZHF>& source, const TRef<IZHF>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZHFFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZHFMessageObjects() {
  RegisterHL7SegmentClass("THL7ZHF", MakeHL7Segment<THL7ZHF>);
}

}  // namespace halyard
