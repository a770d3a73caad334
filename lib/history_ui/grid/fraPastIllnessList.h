// The patient's past illnesses as a list of entry rows ("TebPastIllnessPanel") under a tool bar,
// with each row's dates, temporal context and whether it is an active problem.
#pragma once

#include "history_ui/grid/fraHistoryEntryList.h"

namespace halyard {

class TebPastIllnessPanel;

class TfrPastIllnessList : public TfrHistoryEntryList {
 public:
  explicit TfrPastIllnessList(QWidget* parent = nullptr);

  TebPastIllnessPanel* Panel(int index) const;
  using TfrHistoryEntryList::DiagnosisCode;
  void DiagnosisCode(int index, TRef<IHL7CE>& diagnosis, bool& isActive);
  bool IsActiveProblem(int index) const;
  TRef<IHL7CE> TemporalContext(int index) const;
  std::string StartDateTS(int index) const;
  std::string EndDateTS(int index) const;
  // True when either date text is not empty.
  bool HasDates(int index, std::string& startDate, std::string& endDate) const;
};

}  // namespace halyard
