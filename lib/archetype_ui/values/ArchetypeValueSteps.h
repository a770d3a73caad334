// What the value panels share besides the element panel base: the one OBX each writes (with
// its archetype path), the result status, the observation date of the coded panels, and the
// way rules of an element are run with the panel's observations.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/IOBXGen.h"

class QWidget;

namespace halyard {

class IOCLAny;
class IQDBuildResult;
class TArchetypePanel;
class TConstraint;
class THL7DateEdit;

// The observation date's left edge (96 dpi): 10 right of a 250-wide coded control at 375.
inline constexpr int kObservationDateLeft = 375 + 250 + 10;

// A 96-dpi size on this screen.
int ValuePanelScaled(int size);
// The panel's own strip takes `controlHeight`, the panel `panelHeight` but at least what shows
// the strip whole.
void SetValueStripHeights(TArchetypePanel& panel, int panelHeight, int controlHeight);
// OBX-14 := the date edit's value without its time zone, when the edit holds text.
void WriteObservationDate(const TRef<IOBX>& obx, THL7DateEdit* date);
// A received OBX-14 into the date edit (shown); a value the edit rejects is logged under
// `location` and skipped.
void ReadObservationDate(const TRef<IOBX>& obx, THL7DateEdit* date, const std::string& location);
// The rule with the panel's root observation, the controller's patient model and, as the leaf,
// the panel's own observation; null for a rule that is not valid. `logID` is the debug hook's
// monitor entry (0 for none).
TRef<IOCLAny> RunElementRule(TArchetypePanel& panel, TConstraint& rule, std::intptr_t logID);

}  // namespace halyard
