// The options of one PIT conversion.
#include "pit/HL7ToPITConfig.h"

#include "html/matrix/UCumulativeSpecification.h"

namespace halyard {

// Defined here, where the specification type is complete; the header only declares its name.
TRef<ICumulativeSpecification> THL7ToPITConfig::GetCumulativeSpecification() {
  return FCumulativeSpecification;
}

void THL7ToPITConfig::SetCumulativeSpecification(const TRef<ICumulativeSpecification>& value) {
  FCumulativeSpecification = value;
}

// Leaves the surgery identifier at "xxx", both switches off and no cumulative specification.
TRef<IHL7ToPITConfig> CreateDefaultHL7ToPITConfig() {
  return MakeRef<THL7ToPITConfig>();
}

TRef<IHL7ToPITConfig> CreateHL7ToPITConfig(const std::string& surgeryID) {
  TRef<IHL7ToPITConfig> config = MakeRef<THL7ToPITConfig>();
  config->SetSurgeryID(surgeryID);
  return config;
}

// Only the specification is set, so the surgery identifier stays "xxx". A null specification acts
// like none in ConvertOBXtoPIT.
TRef<IHL7ToPITConfig> CreateCumulativeHL7ToPITConfig(
    const TRef<ICumulativeSpecification>& specification) {
  TRef<IHL7ToPITConfig> config = MakeRef<THL7ToPITConfig>();
  config->SetCumulativeSpecification(specification);
  return config;
}

}  // namespace halyard
