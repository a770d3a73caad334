// The report shortcut segment of the system's own (ZSC).
#include "hl7/segments/HL7ZSCMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZSCFields(const TRef<IZSC>& source, const TRef<IZSC>& dest) {
  AssignZSC(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZSC(const TRef<IZSC>& source, const TRef<IZSC>& dest, bool, THL7Version) {
  // Never by text, and never onto the same segment, whose lists the field path would empty
  // before reading them.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZSCFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZSCMessageObjects() {
  RegisterHL7SegmentClass("THL7ZSC", MakeHL7Segment<THL7ZSC>);
}

}  // namespace halyard
