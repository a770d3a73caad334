// The JSON form of a medication item (`TQDMedicationItem::GetAsJSONObject` and
// `TQDMedicationItem::FromJSON`, defined in this unit): the authority texts the form uses and the
// token members that an item and its prescription both carry.
#pragma once

#include <string>
#include <string_view>

#include "json/JSONValueIntf.h"
#include "prescribing/PrescribingEnumsGen.h"

namespace halyard {

class IPrescriptionToken;

// The text the form stores for the authority of an RPBS item of a DVA patient, which the
// enumeration's own text conversion has none for.
inline constexpr const char* kRPBSUnlistedforRepatText = "RPBSUnlistedforRepat";

// AuthorityTypeToStr, with kRPBSUnlistedforRepatText for authRPBSUnlistedforRepat.
std::string ItemAuthorityTypeToStr(TAuthorityType value);
// StrToAuthorityType, with kRPBSUnlistedforRepatText (ASCII case ignored) read back; any other
// unknown text raises EQDException "Unknown authority type "<text>".".
TAuthorityType ItemStrToAuthorityType(std::string_view text);

// Appends "Token", "MobileNumber" and "EmailAddress" (texts, in that order).
void AddPrescriptionTokenMembers(IJSONObject& object, IPrescriptionToken& token);

}  // namespace halyard
