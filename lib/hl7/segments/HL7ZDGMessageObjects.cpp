// The archetype node segment of the system's own (ZDG).
#include "hl7/segments/HL7ZDGMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZDGFields(const TRef<IZDG>& source, const TRef<IZDG>& dest) {
  AssignZDG(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZDG(const TRef<IZDG>& source, const TRef<IZDG>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZDGFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZDGMessageObjects() {
  RegisterHL7SegmentClass("THL7ZDG", MakeHL7Segment<THL7ZDG>);
}

}  // namespace halyard
