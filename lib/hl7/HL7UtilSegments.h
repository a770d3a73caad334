// Questions about segments that message code asks: which identifier of a patient is the DVA
// card and which is the practice's own patient ID.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IPID;

// The DVA identifier of PID-3, asked of the list (FindCompatibleItem, the nearest the end) for
// the Gold card, then Orange, then White, then any DVA number; null for a null PID or none.
TRef<IHL7CX> FindPIDDVAIdentifier(const TRef<IPID>& pid);
// The kind FindPIDDVAIdentifier found; cxNone when none.
TCXType PIDDVAIdentifierType(const TRef<IPID>& pid);
// The ID number of the practice's own patient ID in PID-3 (the first of that kind); when that
// is empty, PID-2's ID number when the registrar counts its assigning authority among this
// server's HDs; else "". PID-3 is searched without adding anything to it.
std::string GetHomePatientID(const TRef<IPID>& pid);

}  // namespace halyard
