// The carrier segments of designators (ZZ7) and reference pointers (ZZ8).
#include "hl7/segments/HL7HDMessageObjects.h"

#include "hl7/model/HL7CarrierAssign.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

// Copies one carrier segment into another through shared templates: ZZ7 hands over its list as a
// whole, while ZZ8 goes repeat by repeat through a count, a getter and a setter.
void THL7ZZ7::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierList(*this, source, "IZZ7", &IZZ7::GetHD_List, AssignHDList);
}

void THL7ZZ8::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  AssignCarrierItems(*this, source, "IZZ8", &IZZ8::Reference_Pointer_count,
                     &IZZ8::getReference_Pointer, &IZZ8::setReference_Pointer);
}

void RegisterHL7HDMessageObjects() {
  // The text is the registration key and is not tied to the C++ class name.
  RegisterHL7SegmentClass("THL7ZZ7", MakeHL7Segment<THL7ZZ7>);
  RegisterHL7SegmentClass("THL7ZZ8", MakeHL7Segment<THL7ZZ8>);
}

}  // namespace halyard
