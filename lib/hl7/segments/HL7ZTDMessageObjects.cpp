// The archetype term definition segment of the system's own (ZTD).
#include "hl7/segments/HL7ZTDMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZTDFields(const TRef<IZTD>& source, const TRef<IZTD>& dest) {
  AssignZTD(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZTD(const TRef<IZTD>& source, const TRef<IZTD>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZTDFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZTDMessageObjects() {
  RegisterHL7SegmentClass("THL7ZTD", MakeHL7Segment<THL7ZTD>);
}

}  // namespace halyard
