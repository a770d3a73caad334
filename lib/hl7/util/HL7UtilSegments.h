// Questions about segments that message code asks: which identifier of a patient is the DVA
// card and which is the practice's own patient ID, and whether an observation carries an
// archetype entry, a coded stop or a short inline value, and what kind of request an OBR is.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IOBR;
class IOBX;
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

// ---------------------------------------------------------------------------------------------
// Observations

// The archetype an observation carries: the first value's identifier when the observation
// identifier's alternate identifier is exactly "ARCHETYPE", else the first value's pointer for
// value type "RP", else the observation identifier's alternate coding-system name.
std::string GetOBXArchetypeID(const TRef<IOBX>& obx);
// The observation identifier is "ENTRY" in "EN 13606", "60572-5" in "LN" or "ARCHETYPE" in "L"
// (coding systems also under their hashed names), or its alternate coding system is exactly
// "ARCHETYPE".
bool IsArchetypeObservation(const TRef<IOBX>& obx);
// The same test of an observation identifier.
bool IsArchetypeIdentifier(const TRef<IHL7CE>& identifier);
// False, `value` untouched, unless IsArchetypeObservation; then by value type: "CE" the first
// value's identifier, "ST" its text, "RP" its pointer; any other type leaves `value`.
bool GetArchetypeObservationValue(const TRef<IOBX>& obx, std::string& value);
// Value type "CE" and the first value's identifier or alternate identifier "103764000" or
// "28491007".
bool IsOBXCodedStop(const TRef<IOBX>& obx);
// A simple first value of at most `maxLength` characters without U+0002 or U+0003, a sub-ID
// without ".", and an observation identifier with a text.
bool IsShortInlineOBXValue(const TRef<IOBX>& obx, std::int32_t maxLength);
bool OBXSubIDHasDot(const TRef<IOBX>& obx);
bool OBXIdentifierHasText(const TRef<IOBX>& obx);

// ---------------------------------------------------------------------------------------------
// Requests

// Filler order number namespace "NATA" or universal ID type "AUSNATA", or a pathology
// diagnostic service section ("BG", "CH", "HM", "MB" ...).
bool IsPathologyOBR(const TRef<IOBR>& obr);
// An imaging diagnostic service section ("CT", "RAD", "XRC" ...).
bool IsImagingOBR(const TRef<IOBR>& obr);
// Universal service ID "28616-1" or "18761-7", or a text containing "referral" (ASCII case
// folded).
bool IsReferralOBR(const TRef<IOBR>& obr);

}  // namespace halyard
