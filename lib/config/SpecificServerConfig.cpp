// The specialised servers and the cancer-registry settings.
#include "config/SpecificServerConfig.h"

#include "config/ConfigTextRoutines.h"

namespace halyard {

TRef<IHL7HD> TSpecificServerConfig::GetMasterServerHD() {
  const std::string master = GetMaster();
  if (master.empty()) return HDFromRecord(kDefaultMasterServer);
  return ConfigTextToHD(master);
}

}  // namespace halyard
