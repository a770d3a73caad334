// The server update segment of the system's own (ZSU).
#include "hl7/segments/HL7ZSUMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZSUFields(const TRef<IZSU>& source, const TRef<IZSU>& dest) {
  AssignZSU(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZSU(const TRef<IZSU>& source, const TRef<IZSU>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZSUFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZSUMessageObjects() {
  RegisterHL7SegmentClass("THL7ZSU", MakeHL7Segment<THL7ZSU>);
}

}  // namespace halyard
