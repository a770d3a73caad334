// ISO 21090 values into HL7 v2 data types: coded values, Booleans, identifiers, names,
// addresses, timestamps and reals. Free functions without state; not exact inverses of
// vmr/VmrHL7ToISO.h (an encoded HD or XCN root is not decoded, a name part "AL" and the address
// use "BAD" have no HL7 form).
#pragma once

#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "iso21090/isoInterval.h"
#include "iso21090/isoMoney.h"
#include "iso21090/isoTS.h"
#include "iso21090/isoText.h"

namespace halyard {

// The first translation only gives the alternate triplet.
TRef<IHL7CE> ISO_CD_To_HL7_CE(const TRef<ICD>& cd);
TRef<IHL7CE> ISO_CO_To_HL7_CE(const TRef<ICO>& co);
std::string ISO_CD_To_HL7_ID(const TRef<ICD>& cd);
// 64957009^Undefined^SCT, 31874001^True^SCT or 64100000^False^SCT.
TRef<IHL7CE> ISO_BL_To_HL7_CE(const TRef<IBL>& bl);
// None (and a diagnostic message) for an II without root and extension.
TRef<IHL7CX> ISO_II_To_HL7_CX(const TRef<III>& ii);

// "P" A, "OR" L, "C" empty, "ASGN" S, "I" T; others raise EQDException.
std::string ISONameUseToHL7NameType(const std::string& use);
// Fills `xpn` from the name; components the name does not give keep their values.
void ISO_EN_To_HL7_XPN(const TRef<IEN>& en, const TRef<IHL7XPN>& xpn);
TRef<IHL7XPN> ISO_EN_To_HL7_XPN(const TRef<IEN>& en);
// "TMP" C, "PST" M, "WP" O, "H" H; others raise "Unsupported HL7 address type : %s".
std::string ISOUseToHL7AddressType(const std::string& use);
TRef<IHL7XAD> ISO_AD_To_HL7_XAD(const TRef<IAD>& ad);

// The TS's HL7 text at its precision; the DT is its first eight characters.
std::string ISO_TS_To_HL7_TS(const TRef<ITS>& ts);
std::string ISO_TS_To_HL7_DT(const TRef<ITS>& ts);
TRef<IHL7DR> ISO_IVL_TS_To_HL7_DR(const TRef<IIVL_TS>& ivl);
// The value's text form, empty without value.
std::string ISO_REAL_To_HL7_NM(const TRef<IREAL>& real);

}  // namespace halyard
