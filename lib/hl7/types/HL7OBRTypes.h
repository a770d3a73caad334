// The name-and-location composite of OBR-32 to OBR-35, whose patient location type never shows or
// takes the marker "AUSHICPR".
#pragma once

#include <string>

#include "hl7/THL7CM_OBR_CommonGen.h"

namespace halyard {

// OBR-32 to OBR-35: a CN in the sub-components of component 1, dates, location and facility.
class THL7CM_OBR_Common : public THL7CM_OBR_CommonGen {
 public:
  using THL7CM_OBR_CommonGen::THL7CM_OBR_CommonGen;

  // Component 9; the stored text "AUSHICPR" (compared with case) reads as empty.
  std::string GetPatientLocationType() override;
  // Writing exactly "AUSHICPR" leaves the stored value as it is.
  void SetPatientLocationType(const std::string& value) override;
};

}  // namespace halyard
