/*
 * Makes the archetype panels available by name, so that an editor can create a panel from the
 * class name a constraint gives. One registration object takes a callback that sets up the
 * resources, the panel unit and the HL7-to-ADL form, and then enters the classes one by one. Each
 * entry ties a text key to a C++ class; several keys may lead to the same class. Nothing is
 * registered until RegisterArchetypeUI is called.
 */
#include "archetype_ui/ArchetypeUIRegistration.h"

#include <QtGlobal>

#include "archetype_ui/segments/ArchetypeSegmentPanels.h"
#include "archetype_ui/tools/FHL7ToADL.h"
#include "archetype_ui/tree/ArchetypeContainerPanels.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/tree/ArchetypeGroupPanels.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "archetype_ui/tree/ArchetypePanelsCluster.h"
#include "archetype_ui/tree/ArchetypePanelsEvents.h"
#include "archetype_ui/tree/ArchetypePanelsRepeat.h"
#include "archetype_ui/values/ArchetypePanelsCoded.h"
#include "archetype_ui/values/ArchetypePanelsDate.h"
#include "archetype_ui/values/ArchetypePanelsFreeText.h"
#include "archetype_ui/values/ArchetypePanelsMultimedia.h"
#include "archetype_ui/values/ArchetypePanelsPerson.h"
#include "archetype_ui/values/ArchetypePanelsQuantity.h"
#include "archetype_ui/values/ArchetypePanelsRadio.h"
#include "archetype_ui/values/ArchetypePanelsTerminology.h"
#include "archetype_ui/values/ArchetypePanelsText.h"
#include "core/LibraryRegistration.h"

// Outside the namespace, as Qt's resource initialiser asks.
static void InitArchetypeUIResources() { Q_INIT_RESOURCE(ArchetypeUIResources); }

namespace halyard {

namespace {

// Lives at namespace scope because it has to remember, from one call to the next, that the
// registration was already made.
TLibraryRegistration gArchetypeUIRegistration;

}  // namespace

// Call this before a panel is asked for by name; until then the names below are unknown to the
// registry.
void RegisterArchetypeUI() {
  // The callback captures nothing, so it does not depend on how long this call's own variables
  // live.
  gArchetypeUIRegistration.Register([] {
    // Resources compiled into a static library can be dropped by the linker unless Qt's
    // initialiser is called. It comes first, so the pictures are in place before a panel can ask
    // for them.
    InitArchetypeUIResources();
    RegisterArchetypePanelUnit();
    // The SNOMED browser's "HL7 to ADL" opens the HL7-to-ADL form.
    InstallHL7ToADLForm();
    // The panel classes, one line each.
    RegisterArchetypePanelClass<TDataElementPanel>("TDataElementPanel");
    // The string is the key and the template argument the class created for it. The compiler does
    // not compare the two, so a misspelt or missing key shows only when the name is looked up at
    // run time.
    RegisterArchetypePanelClass<TCodedEntryArchetypePanel>("TCodedEntryArchetypePanel");
    RegisterArchetypePanelClass<TRTOArchetypePanel>("TRTOArchetypePanel");
    RegisterArchetypePanelClass<TDataGroupPanel>("TDataGroupPanel");
    RegisterArchetypePanelClass<TArchetypeContainerPanel>("TArchetypeContainerPanel");
    RegisterArchetypePanelClass<TChoiceArchetypePanel>("TChoiceArchetypePanel");
    RegisterArchetypePanelClass<TReportHeaderArchetypePanel>("TReportHeaderArchetypePanel");
    RegisterArchetypePanelClass<TRedundantPanel>("TRedundantPanel");
    RegisterArchetypePanelClass<TSectionHeaderArchetypePanel>("TSectionHeaderArchetypePanel");
    RegisterArchetypePanelClass<TGenericGroupArchetypePanel>("TGenericGroupArchetypePanel");
    RegisterArchetypePanelClass<TPQArchetypePanel>("TPQArchetypePanel");
    RegisterArchetypePanelClass<TDurationArchetypePanel>("TDurationArchetypePanel");
    RegisterArchetypePanelClass<TStringArchetypePanel>("TStringArchetypePanel");
    RegisterArchetypePanelClass<TSnomedArchetypePanel>("TSnomedArchetypePanel");
    RegisterArchetypePanelClass<TReferenceSectionArchetypePanel>("TReferenceSectionArchetypePanel");
    RegisterArchetypePanelClass<TSQLiteSnomedArchetypePanel>("TSQLiteSnomedArchetypePanel");
    RegisterArchetypePanelClass<TFragmentSnomedArchetypePanel>("TFragmentSnomedArchetypePanel");
    RegisterArchetypePanelClass<TReferenceSectionHL7TableArchetypePanel>("TReferenceSectionHL7TableArchetypePanel");
    RegisterArchetypePanelClass<TFreeTextArchetypePanel>("TFreeTextArchetypePanel");
    // Constraint types that name a panel nobody made: their values are edited as text.
    RegisterArchetypePanelClass<TStringArchetypePanel>("TTimeArchetypePanel");
    RegisterArchetypePanelClass<TStringArchetypePanel>("TDateTimeRangeArchetypePanel");
    RegisterArchetypePanelClass<TStringArchetypePanel>("TTimeRangeArchetypePanel");
    // Only a key: it names no class here and, unlike its neighbours, does not end in Panel. It
    // must stay spelt as the constraints give it.
    RegisterArchetypePanelClass<TStringArchetypePanel>("TUsageArchetypeData");
    RegisterArchetypePanelClass<TDateArchetypePanel>("TDateArchetypePanel");
    // Adds no behaviour to TDateArchetypePanel, but date-time elements ask for it under this name,
    // so it needs an entry of its own.
    RegisterArchetypePanelClass<TDateTimeArchetypePanel>("TDateTimeArchetypePanel");
    // Yes/no elements can be edited in three ways, and the name asked for picks one: this combo
    // with its unknown choice, the check box below, or the radio buttons of
    // TBooleanRadioButtonPanel.
    RegisterArchetypePanelClass<TBooleanArchetypePanel>("TBooleanArchetypePanel");
    RegisterArchetypePanelClass<TBooleanCheckBoxArchetypePanel>("TBooleanCheckBoxArchetypePanel");
    RegisterArchetypePanelClass<TINTArchetypePanel>("TINTArchetypePanel");
    RegisterArchetypePanelClass<TRealArchetypePanel>("TRealArchetypePanel");
    // This and the next two share TRadioChoiceArchetypePanel, which has no entry: it is abstract,
    // and its constructor needs a kind besides the panel arguments. Each subclass supplies that
    // kind.
    RegisterArchetypePanelClass<TReferenceSectionRadioArchetypePanel>(
        "TReferenceSectionRadioArchetypePanel");
    RegisterArchetypePanelClass<TBooleanRadioButtonPanel>("TBooleanRadioButtonPanel");
    RegisterArchetypePanelClass<TCodedOrdinalRadioArchetypePanel>("TCodedOrdinalRadioArchetypePanel");
    RegisterArchetypePanelClass<TCodedOrdinalArchetypePanel>("TCodedOrdinalArchetypePanel");
    RegisterArchetypePanelClass<TCodedOrdinalByDayArchetypePanel>("TCodedOrdinalByDayArchetypePanel");
    RegisterArchetypePanelClass<TSimpleSnomedArchetypePanel>("TSimpleSnomedArchetypePanel");
    RegisterArchetypePanelClass<TCodedTextArchetypePanel>("TCodedTextArchetypePanel");
    // The four segment panels take their keys from constants, so a name changed there changes here
    // with it.
    RegisterArchetypePanelClass<TPIDPanel>(kPIDPanelClass);
    RegisterArchetypePanelClass<TPV1Panel>(kPV1PanelClass);
    RegisterArchetypePanelClass<TPRDHost>(kPRDHostClass);
    RegisterArchetypePanelClass<TPRDPanel>(kPRDPanelClass);
    // Panels that hold other panels are entered just like those that edit a single value; the
    // registry makes no difference between them.
    RegisterArchetypePanelClass<TGenericGroupRepeater>("TGenericGroupRepeater");
    RegisterArchetypePanelClass<TRepeatingElementPanel>("TRepeatingElementPanel");
    RegisterArchetypePanelClass<TEVENTArchetypePanel>("TEVENTArchetypePanel");
    RegisterArchetypePanelClass<TEventsArchetypePanel>("TEventsArchetypePanel");
    RegisterArchetypePanelClass<TRepeatingClusterPanel>("TRepeatingClusterPanel");
    RegisterArchetypePanelClass<TAllowArchetypePanel>("TAllowArchetypePanel");
    RegisterArchetypePanelClass<TMultimediaArchetypePanel>("TMultimediaArchetypePanel");
    RegisterArchetypePanelClass<TXCNArchetypePanel>("TXCNArchetypePanel");
    RegisterArchetypePanelClass<TXADArchetypePanel>("TXADArchetypePanel");
    // Date ranges have a panel of their own, while the date-time and time ranges above are edited
    // as text.
    RegisterArchetypePanelClass<TDateRangeArchetypePanel>("TDateRangeArchetypePanel");
  });
}

}  // namespace halyard
