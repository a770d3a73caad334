// The coded tree segment of the system's own (ZTV).
#include "hl7/segments/HL7ZTVMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZTVFields(const TRef<IZTV>& source, const TRef<IZTV>& dest) {
  AssignZTV(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZTV(const TRef<IZTV>& source, const TRef<IZTV>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZTVFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZTVMessageObjects() {
  RegisterHL7SegmentClass("THL7ZTV", MakeHL7Segment<THL7ZTV>);
}

}  // namespace halyard
