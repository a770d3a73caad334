// The archetype term binding segment of the system's own (ZTB).
#include "hl7/segments/HL7ZTBMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZTBFields(const TRef<IZTB>& source, const TRef<IZTB>& dest) {
  AssignZTB(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZTB(const TRef<IZTB>& source, const TRef<IZTB>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZTBFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZTBMessageObjects() {
  RegisterHL7SegmentClass("THL7ZTB", MakeHL7Segment<THL7ZTB>);
}

}  // namespace halyard
