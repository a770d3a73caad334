#include "archetype_ui/ArchetypeUIRegistration.h"

#include <QtGlobal>

#include "archetype_ui/ArchetypeContainerPanels.h"
#include "archetype_ui/ArchetypeElementPanels.h"
#include "archetype_ui/ArchetypeGroupPanels.h"
#include "archetype_ui/ArchetypePanel.h"
#include "archetype_ui/ArchetypePanelsCluster.h"
#include "archetype_ui/ArchetypePanelsEvents.h"
#include "archetype_ui/ArchetypePanelsRepeat.h"
#include "archetype_ui/ArchetypeSegmentPanels.h"
#include "core/LibraryRegistration.h"

// Outside the namespace, as Qt's resource initialiser asks.
static void InitArchetypeUIResources() { Q_INIT_RESOURCE(ArchetypeUIResources); }

namespace halyard {

namespace {

TLibraryRegistration gArchetypeUIRegistration;

}  // namespace

void RegisterArchetypeUI() {
  gArchetypeUIRegistration.Register([] {
    InitArchetypeUIResources();
    RegisterArchetypePanelUnit();
    // The panel classes, one line each.
    RegisterArchetypePanelClass<TDataElementPanel>("TDataElementPanel");
    RegisterArchetypePanelClass<TCodedEntryArchetypePanel>("TCodedEntryArchetypePanel");
    RegisterArchetypePanelClass<TRTOArchetypePanel>("TRTOArchetypePanel");
    RegisterArchetypePanelClass<TDataGroupPanel>("TDataGroupPanel");
    RegisterArchetypePanelClass<TArchetypeContainerPanel>("TArchetypeContainerPanel");
    RegisterArchetypePanelClass<TChoiceArchetypePanel>("TChoiceArchetypePanel");
    RegisterArchetypePanelClass<TReportHeaderArchetypePanel>("TReportHeaderArchetypePanel");
    RegisterArchetypePanelClass<TRedundantPanel>("TRedundantPanel");
    RegisterArchetypePanelClass<TSectionHeaderArchetypePanel>("TSectionHeaderArchetypePanel");
    RegisterArchetypePanelClass<TGenericGroupArchetypePanel>("TGenericGroupArchetypePanel");
    RegisterArchetypePanelClass<TPIDPanel>(kPIDPanelClass);
    RegisterArchetypePanelClass<TPV1Panel>(kPV1PanelClass);
    RegisterArchetypePanelClass<TPRDHost>(kPRDHostClass);
    RegisterArchetypePanelClass<TPRDPanel>(kPRDPanelClass);
    RegisterArchetypePanelClass<TGenericGroupRepeater>("TGenericGroupRepeater");
    RegisterArchetypePanelClass<TRepeatingElementPanel>("TRepeatingElementPanel");
    RegisterArchetypePanelClass<TEVENTArchetypePanel>("TEVENTArchetypePanel");
    RegisterArchetypePanelClass<TEventsArchetypePanel>("TEventsArchetypePanel");
    RegisterArchetypePanelClass<TRepeatingClusterPanel>("TRepeatingClusterPanel");
    RegisterArchetypePanelClass<TAllowArchetypePanel>("TAllowArchetypePanel");
  });
}

}  // namespace halyard
