// The decision-support object segment of the system's own (ZDS).
#include "hl7/segments/HL7ZDSMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZDSFields(const TRef<IZDS>& source, const TRef<IZDS>& dest) {
  AssignZDS(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZDS(const TRef<IZDS>& source, const TRef<IZDS>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZDSFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZDSMessageObjects() {
  RegisterHL7SegmentClass("THL7ZDS", MakeHL7Segment<THL7ZDS>);
}

}  // namespace halyard
