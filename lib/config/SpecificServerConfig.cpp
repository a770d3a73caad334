// The specialised servers and the cancer-registry settings.
#include "config/SpecificServerConfig.h"

#include "config/ConfigValues.h"
#include "hl7/HL7DataTypesGen.h"

#include "config/ConfigTextRoutines.h"

namespace halyard {

// Only an empty Master selects the default record; any other text goes to the parser, even one
// that holds no components.
TRef<IHL7HD> TSpecificServerConfig::GetMasterServerHD() {
  const std::string master = GetMaster();
  if (master.empty()) return HDFromRecord(kDefaultMasterServer);
  return ConfigTextToHD(master);
}

TRef<IHL7XCNList> TSpecificServerConfig::GetCancerRegistryXCNs() {
  return ConfigTextToXCNList(GetCancerRegistryXCNsText());
}

// The list is flattened to text here, so changes made to it afterwards are stored only by another
// call.
void TSpecificServerConfig::SetCancerRegistryXCNs(const TRef<IHL7XCNList>& value) {
  SetCancerRegistryXCNsText(ConfigXCNListToText(value));
}

}  // namespace halyard
