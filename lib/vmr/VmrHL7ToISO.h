// HL7 v2 data types into ISO 21090 values: coded elements, GUIDs and UUID OIDs, dates. Free
// functions without state; each answers a new value and only reads its arguments.
#pragma once

#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "iso21090/isoText.h"
#include "iso21090/isoCoded.h"
#include "iso21090/isoInterval.h"
#include "iso21090/isoMoney.h"
#include "iso21090/isoTS.h"

namespace halyard {

// code from the identifier (else the alternate identifier), the display name always, the code
// system through the map (asked quietly: an unknown name stays as codeSystemName only), the
// alternate as the one translation.
TRef<TCD> HL7_CE_To_ISO_CD(const TRef<IHL7CE>& ce);
// The CD, and the alternate identifier read as a whole number (0 when it is not one).
TRef<TCO> HL7_CE_To_ISO_CO(const TRef<IHL7CE>& ce);
// SNOMED CT 31874001 true, 64100000 false, anything else the shared unknown.
TRef<IBL> HL7_CE_To_ISO_BL(const TRef<IHL7CE>& ce);
// None for an empty code.
TRef<TCD> MakeCD(const std::string& code, const std::string& codeSystem);

// A GUID from the first character: 8-4-4-4-12 hexadecimal digits of either case.
bool IsGUID(const std::string& text);
bool IsUUIDOID(const std::string& oid);
// "2.25." and the GUID's 128-bit value in decimal; the same OID for either case. Fails the
// assertion for text that is not a GUID.
std::string GUIDToOID(const std::string& guid);
// The upper-case GUID of an OID under "2.25" (assertion failure outside it); a number that is
// not a 128-bit decimal raises EConvertError.
std::string OIDToGUID(const std::string& oid);

// Empty or "\"\"" gives null flavour "NI", a text that is no date "INV"; never raises.
TRef<TTS> HL7_TS_To_ISO_TS(const std::string& text);
TRef<TIVL_TS> HL7_DR_To_ISO_IVL_TS(const TRef<IHL7DR>& dr);

// Identifiers. A plain CX or XCN under a GUID or ISO authority gives that root and the ID number;
// any other gives its whole HL7 text under the HL7v2CX, HL7v2HD or HL7v2XCN root. A GUID-typed
// authority whose universal ID is no GUID fails the assertion. `seen`, when given, collects each
// HD or XCN once.
TRef<TII> HL7_CX_To_ISO_II(const TRef<IHL7CX>& cx);
TRef<TII> HL7_HD_To_ISO_II(const TRef<IHL7HD>& hd, const TRef<IHL7HDList>& seen = {});
TRef<TII> HL7_EI_To_ISO_II(const TRef<IHL7EI>& ei, const TRef<IHL7HDList>& seen = {});
TRef<TII> HL7_XCN_To_ISO_II(const TRef<IHL7XCN>& xcn, const TRef<IHL7XCNList>& seen = {});

// "A" P, "L" and "" OR, "S" ASGN, "T" I; others raise EQDException "Unhandled HL7 Name type code".
std::string HL7NameTypeToISOUse(const std::string& code);
// "C" TMP, "M" PST, "O" WP, "H" H, "L" BAD; others raise "Unsupported HL7 address type : %s".
std::string HL7AddressTypeToISOUse(const std::string& type);
// A family name alone is an organisation name (EN.ON, one untyped part).
TRef<TEN> HL7_XPN_To_ISO_EN(const TRef<IHL7XPN>& xpn);
TRef<TAD> HL7_XAD_To_ISO_AD(const TRef<IHL7XAD>& xad);

}  // namespace halyard
