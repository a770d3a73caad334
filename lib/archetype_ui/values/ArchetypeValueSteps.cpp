#include "archetype_ui/values/ArchetypeValueSteps.h"

#include <algorithm>

#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/models/ArchetypeValueModels.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"
#include "controls_ui/HL7DateEdit.h"
#include "editing/HL7EditingModelBase.h"
#include "editing/SinglePatientIntf.h"
#include "hl7/HL7AssignGen.h"
#include "ui/DPIUtil.h"

namespace halyard {

int ValuePanelScaled(int size) { return DPIUtil().ScaleInt(size); }

void SetValueStripHeights(TArchetypePanel& panel, int panelHeight, int controlHeight) {
  QWidget* strip = panel.ControlPanel();
  strip->resize(strip->width(), controlHeight);
  panel.SetPanelHeight(std::max(panelHeight, panel.ControlPanelTop() + controlHeight));
}

void WriteObservationDate(const TRef<IOBX>& obx, THL7DateEdit* date) {
  if (!date || date->text().isEmpty()) return;
  obx->SetDate_Of_Observation(ObservationDateForOBX(date->HL7DateTime()));
}

void ReadObservationDate(const TRef<IOBX>& obx, THL7DateEdit* date, const std::string& location) {
  const std::string received = obx->GetDate_Of_Observation();
  if (received.empty() || !date) return;
  date->setVisible(true);
  ShowDateOrLog(*date, ObservationDateForOBX(received), location.c_str());
}

TRef<IOCLAny> RunElementRule(TArchetypePanel& panel, TConstraint& rule, std::intptr_t logID) {
  if (!rule.Valid()) return {};
  TRef<IOCLAny> root = Supports<IOCLAny>(panel.GetRootObservation());
  TRef<IOCLAny> leaf = Supports<IOCLAny>(panel.GetObservation());
  TRef<IOCLAny> model = Supports<IOCLAny>(panel.Model());
  return rule.Execute(root, model, leaf, logID);
}

}  // namespace halyard
