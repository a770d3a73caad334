// HL7 v2 observation values (OBX-5 with OBX-6 units and OBX-7 reference ranges) into ISO 21090
// values. Units become UCUM codes; every PQ made from an OBX also carries the coded unit as sent
// as its one PQR translation. Free functions without state.
#pragma once

#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "iso21090/isoCoded.h"
#include "iso21090/isoInterval.h"
#include "iso21090/isoText.h"

namespace halyard {

// Copies the CD's values (shared, not cloned) except its translations.
void CopyCD(const TRef<ICD>& source, const TRef<ICD>& target);

// The coded unit as sent (an empty CE for none) with the PQ's value, as the PQ's one translation.
void SetCodedUnitTranslation(const TRef<IPQ>& pq, const TRef<IHL7CE>& units);

// OBX-2 must be "NM". An empty value raises EOCLException, text that is no number the conversion
// error.
TRef<TPQ> HL7_OBX_NM_To_ISO_PQ(const TRef<IOBX>& obx);
// Raises "OBX NM to ISO REAL cannot have units." for an OBX with units.
TRef<TREAL> HL7_OBX_NM_To_ISO_REAL(const TRef<IOBX>& obx);
// OBX-2 "ST" or "FT".
TRef<TST> HL7_OBX_ST_To_ISO_ST(const TRef<IOBX>& obx);
TRef<TII> HL7_OBX_To_ISO_II(const TRef<IOBX>& obx);
// A CO for "2+", an RTO for "1:128" (a zero denominator fails the assertion), an interval of
// quantities for comparators and ranges; the separator "/" raises.
TRef<IANY> HL7_OBX_SN_To_ISO(const TRef<IOBX>& obx);
TRef<TPQ> HL7_CQ_To_ISO_PQ(const TRef<IHL7CQ>& cq);

// "3.5 - 5.0", ">=2", "over 60" (brackets dropped); anything else is logged, no bounds.
void ParseRefRangeToIVL_PQ(const TRef<IIVL_PQ>& ivl, const std::string& text, const TRef<IOCLString>& unit);
// The same readings (text as it is); anything else raises "Invalid OBX reference range".
void ParseRefRangeToIVL_REAL(const TRef<IIVL_REAL>& ivl, const std::string& text);
// None for an empty OBX-7.
TRef<TIVL_PQ> HL7_OBX_RefRange_To_ISO_IVL_PQ(const TRef<IOBX>& obx);
TRef<TIVL_REAL> HL7_OBX_RefRange_To_ISO_IVL_REAL(const TRef<IOBX>& obx);

}  // namespace halyard
