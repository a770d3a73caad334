// The message-source exception rule segment of the system's own (ZME).
#include "hl7/segments/HL7ZMEMessageObjects.h"

#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void CopyZMEFields(const TRef<IZME>& source, const TRef<IZME>& dest) {
  AssignZME(source, dest, true, THL7Version::hl7v_unknown);
}

void AssignZME(const TRef<IZME>& source, const TRef<IZME>& dest, bool, THL7Version) {
  // Never by text: a rule read from another message keeps this message's delimiters.
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  HL7FieldCopyStarts(dest.get());
  AssignZMEFields(*source, *dest, THL7Version::hl7v_unknown);
}

void RegisterHL7ZMEMessageObjects() {
  RegisterHL7SegmentClass("THL7ZME", MakeHL7Segment<THL7ZME>);
}

}  // namespace halyard
