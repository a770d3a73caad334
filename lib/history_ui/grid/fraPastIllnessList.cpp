/*
 * Gives access by row index to the dates, temporal context and diagnosis of the illness rows in a
 * shared entry list. Each call finds the row through Panel and passes the question on, so nothing
 * is cached here.
 */
#include "history_ui/grid/fraPastIllnessList.h"

#include "history_ui/grid/fraPastIllness.h"

namespace halyard {

TfrPastIllnessList::TfrPastIllnessList(QWidget* parent)
    : TfrHistoryEntryList(parent, "frPastIllnessList", kPastIllnessPanelClass,
                          RegisterPastIllnessPanel) {}

// Null when the row is not an illness panel. The accessors below use the result directly, so their
// index must name an illness row.
TebPastIllnessPanel* TfrPastIllnessList::Panel(int index) const {
  return dynamic_cast<TebPastIllnessPanel*>(Row(index));
}

void TfrPastIllnessList::DiagnosisCode(int index, TRef<IHL7CE>& diagnosis, bool& isActive) {
  TebPastIllnessPanel* panel = Panel(index);
  isActive = panel->IsActiveProblem();
  diagnosis = panel->DiagnosisCode();
}

bool TfrPastIllnessList::IsActiveProblem(int index) const {
  return Panel(index)->IsActiveProblem();
}

TRef<IHL7CE> TfrPastIllnessList::TemporalContext(int index) const {
  return Panel(index)->TemporalContext();
}

std::string TfrPastIllnessList::StartDateTS(int index) const { return Panel(index)->StartDate(); }

std::string TfrPastIllnessList::EndDateTS(int index) const { return Panel(index)->EndDate(); }

bool TfrPastIllnessList::HasDates(int index, std::string& startDate, std::string& endDate) const {
  TebPastIllnessPanel* panel = Panel(index);
  startDate = panel->StartDate();
  endDate = panel->EndDate();
  return !startDate.empty() || !endDate.empty();
}

}  // namespace halyard
