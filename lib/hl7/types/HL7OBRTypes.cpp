// The name-and-location composite of OBR-32 to OBR-35.
#include "hl7/types/HL7OBRTypes.h"

#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

// Filters only the result of the generated getter; the stored text is not changed.
std::string THL7CM_OBR_Common::GetPatientLocationType() {
  std::string value = THL7CM_OBR_CommonGen::GetPatientLocationType();
  return value == kAUSHICPR ? std::string() : value;
}

void THL7CM_OBR_Common::SetPatientLocationType(const std::string& value) {
  // An empty value is not the marker and still reaches the generated setter.
  if (value == kAUSHICPR) return;
  THL7CM_OBR_CommonGen::SetPatientLocationType(value);
}

}  // namespace halyard
