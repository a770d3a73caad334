// One past procedure of the patient: a SNOMED CT procedure, an optional date and notes, as a
// frame and the control-grid row that hosts it ("TebPastHistoryPanel").
#pragma once

#include "history_ui/grid/fraHistoryEntry.h"

namespace halyard {

class THL7DateEdit;

class TfrPastHistory : public TfrHistoryEntry {
 public:
  static constexpr int kCollapsedHeight = 32;
  static constexpr int kExpandedHeight = 115;

  explicit TfrPastHistory(QWidget* parent = nullptr);

  // Kept with a concept with an identifier and a text, and no date or a readable one.
  std::string ProblemWith(const TRef<IHL7CE>& focus) override;

  QLabel* lbdate;
  THL7DateEdit* edDate;
};

class TebPastHistoryPanel : public TebHistoryEntryPanel {
 public:
  explicit TebPastHistoryPanel(QWidget* parent = nullptr);

  TfrPastHistory* Frame() const { return static_cast<TfrPastHistory*>(EntryFrame()); }

  // The procedure's date.
  std::string Date() const;
  // Also OBX-14: the date.
  void CompleteValueOBX(const TRef<IOBX>& obx) override;

 protected:
  TfrHistoryEntry* MakeEntryFrame() override;
  int CollapsedRowHeight() const override { return TfrPastHistory::kCollapsedHeight; }
  void FillEntryFrame(const TRef<ISnomedContextObject>& contextObject) override;
  // Not an active problem, no specific, relationship or temporal context.
  TRef<ISnomedContextObject> EntryFromFrame(const TRef<IHL7CE>& focus) override;
  // As the frame's: the concept, then a date that is not one.
  std::string EntryProblem(const TRef<ISnomedContextObject>& entry) const override;
};

// Registers TebPastHistoryPanel with the control grid under its class name.
void RegisterPastHistoryPanel();

}  // namespace halyard
