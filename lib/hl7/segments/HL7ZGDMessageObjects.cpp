// The graph definition segment of the system's own (ZGD).
#include "hl7/segments/HL7ZGDMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZGDFields(const TRef<IZGD>& source, const TRef<IZGD>& dest) {
  AssignZGD(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZGD(const TRef<IZGD>& source, const TRef<IZGD>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZGDFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZGDMessageObjects() {
  RegisterHL7SegmentClass("THL7ZGD", MakeHL7Segment<THL7ZGD>);
}

}  // namespace halyard
