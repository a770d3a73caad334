/*
 * Reads and assignments of the assigning authority both go through the object's own IHL7HD side,
 * without a child object.
 */
#include "hl7/types/HL7Identifiers.h"

#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

TRef<IHL7HD> THL7CK::GetAssigningAuthority() { return TRef<IHL7HD>(this); }

void THL7CK::SetAssigningAuthority(const TRef<IHL7HD>& value) {
  AssignHD(value, TRef<IHL7HD>(this), THL7Version::hl7v_unknown);
}

}  // namespace halyard
