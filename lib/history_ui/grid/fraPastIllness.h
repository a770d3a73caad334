// One past illness of the patient: a SNOMED CT finding, a start and an end date, notes and the
// temporal context the dates give, as a frame and the control-grid row that hosts it
// ("TebPastIllnessPanel").
#pragma once

#include <vector>

#include "history_ui/grid/fraHistoryEntry.h"

namespace halyard {

class THL7CEComboBox;
class THL7DateEdit;

// The SNOMED CT temporal contexts an illness can have.
inline constexpr const char* kPastUnspecifiedCode = "410588008";
inline constexpr const char* kPastSpecifiedCode = "410587003";
inline constexpr const char* kCurrentSpecifiedCode = "410584005";
inline constexpr const char* kCurrentUnspecifiedCode = "410585006";
inline constexpr const char* kAllTimesPastCode = "410589000";
inline constexpr const char* kRecentCode = "6493001";

// The temporal contexts the frame offers, each a new CE.
std::vector<TRef<IHL7CE>> IllnessTemporalChoices();
// Why an illness's dates stand in the way of keeping it ("the end date is before the start
// date", "the start date is in the future"); empty when they do not. `startTyped` and `endTyped`
// say whether a date was typed at all.
std::string IllnessDatesProblem(const std::string& start, const std::string& end,
                                bool startTyped, bool endTyped);

class TfrPastIllness : public TfrHistoryEntry {
 public:
  static constexpr int kCollapsedHeight = 44;
  static constexpr int kExpandedHeight = 120;

  explicit TfrPastIllness(QWidget* parent = nullptr);

  // Kept with a concept, readable dates and an end not before the start, or, with a start alone,
  // a start not in the future. A date text that cannot be read stays as typed and is named.
  std::string ProblemWith(const TRef<IHL7CE>& focus) override;
  // Selects the context the filled-in dates give.
  void OnDateChange();

  QLabel* lbdate;
  THL7DateEdit* edStartDate;
  QLabel* lblEndDate;
  THL7DateEdit* edEndDate;
  QLabel* lblTemporalContext;
  THL7CEComboBox* cbxTemporalContext;

  // The choices the dates select: past specified, current specified, past unspecified, all
  // times past.
  TRef<IHL7CE> psCE;
  TRef<IHL7CE> csCE;
  TRef<IHL7CE> puCE;
  TRef<IHL7CE> atpCE;
};

class TebPastIllnessPanel : public TebHistoryEntryPanel {
 public:
  explicit TebPastIllnessPanel(QWidget* parent = nullptr);

  TfrPastIllness* Frame() const { return static_cast<TfrPastIllness*>(EntryFrame()); }

  std::string StartDate() const;
  std::string EndDate() const;
  TRef<IHL7CE> TemporalContext() const;
  // The temporal context is "Current - specified" or "Current - unspecified".
  bool IsActiveProblem() const;

 protected:
  TfrHistoryEntry* MakeEntryFrame() override;
  int CollapsedRowHeight() const override { return TfrPastIllness::kCollapsedHeight; }
  // The dates first, the entry's temporal context last: it replaces what the dates selected.
  void FillEntryFrame(const TRef<ISnomedContextObject>& contextObject) override;
  // Not an active problem, whatever the temporal context; no specific or relationship context.
  TRef<ISnomedContextObject> EntryFromFrame(const TRef<IHL7CE>& focus) override;
  // As the frame's: the concept, a date that is not one, then the dates' order.
  std::string EntryProblem(const TRef<ISnomedContextObject>& entry) const override;
  bool DatesSetTemporalContext() const override { return true; }
};

// Registers TebPastIllnessPanel with the control grid under its class name.
void RegisterPastIllnessPanel();

inline constexpr const char* kPastIllnessPanelClass = "TebPastIllnessPanel";

}  // namespace halyard
