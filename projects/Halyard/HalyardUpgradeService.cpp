// The upgrade service over lib/upgrade: discovery through the server choice's own roads, the
// practice named by the server's ZDL, and the start-up changeover's form.
#include "Halyard/HalyardUpgradeService.h"

#include <memory>

#include "Halyard/HalyardServerDiscovery.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "platform/InstallServices.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "upgrade/UpgradeFromServers.h"
#include "upgrade_ui/RegisterUpgradeUI.h"
#include "upgrade_ui/UpgradeOnStartup.h"

namespace halyard {
namespace {

class THalyardUpgradeService : public IUpgradeService {
 public:
  void DiscoverAndTryUpgrade(bool networkDiscovery) override {
    TUpgradeServerSearch search;
    search.ObtainPracticeName = [](const TRef<IServerDiscovery>& server, std::string& practice) {
      TRef<IZDL> zdl;
      if (!ObtainZDLFromTolvane(server, zdl, 1) || !zdl) return false;
      practice = HDToDisplayText(zdl->GetPractice_ID());
      return true;
    };
    UpgradeFromDiscoveredServers([networkDiscovery] { return DiscoverServers(networkDiscovery); },
                                 search, ExecutablePath(), GetProgramFilesFolder());
  }
  bool CheckUpgradeNow() override { return TfrmUpgradeOnStartup::CheckUpgradeNow(); }
};

}  // namespace

void RegisterHalyardUpgradeService() {
  RegisterUpgradeUI();
  SetUpgradeService(std::make_shared<THalyardUpgradeService>());
}

}  // namespace halyard
