// Pieces of the result messages the editing models build: coded elements, the letter's text
// with the sender's details, and the display observations that carry the whole report.
#pragma once

#include <string>

#include "hl7/HL7EnumsGen.h"
#include "hl7/IOBXGen.h"

namespace halyard {

void SetModelCE(const TRef<IHL7CE>& ce, const std::string& identifier, const std::string& text,
                const std::string& codingSystem);
// The OBX's first value as plain text; raises EInvalidCast when the value offers none.
std::string ModelOBXValueText(const TRef<IOBX>& obx);
// The sender's name and provider number, with the address and phone when the provider cache
// knows them, after the letter's text.
std::string WithSenderDetails(const std::string& text, const TRef<IHL7XCN>& interpreter);
// `obx` as a display observation: `data` encapsulated under the "AUSPDI" code `identifier`,
// status "F", the registrar's sending application as source. Returns `obx`.
TRef<IOBX> FillDisplayOBX(const TRef<IOBX>& obx, const char* identifier, const char* text,
                          const std::string& data, THL7ED_Type type, THL7ED_SubType subType,
                          THL7ED_Encoding encoding);

}  // namespace halyard
