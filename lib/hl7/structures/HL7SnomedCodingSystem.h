// Rewrites the name of the SNOMED CT coding system in coded elements between its long form
// "SNOMED-CT" and its short form "SCT", for one element, one segment or every segment of a
// message. Names are compared exactly; any other coding system is left alone.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;
class THL7MsgTranslator;

// Converts the name of coding system and the name of alternate coding system of `ce` to the
// short form when `toShort`, else to the long form. Null does nothing.
void ConvertSnomedCodingSystem(const TRef<IHL7CE>& ce, bool toShort);
// Converts the coded elements of an OBX (its value when OBX-2 is CE, CWE or CNE, then OBX-3),
// OBR, RXO, AL1 or OM1 segment; other segment names, and segments without their interface, are
// passed over.
void ConvertSegmentSnomedCodingSystems(const std::string& segmentName,
                                       const TRef<IInterface>& segment, bool toShort);
// Converts every segment of the translator's current scope, in order.
void ConvertMessageSnomedCodingSystems(THL7MsgTranslator& translator, bool toShort);

}  // namespace halyard
