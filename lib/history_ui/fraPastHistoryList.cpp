/*
 * Sets up a list whose rows are past-history panels made through the registered panel class; Panel
 * gives null for a row of another type.
 */
#include "history_ui/fraPastHistoryList.h"

#include "history_ui/fraPastHistory.h"

namespace halyard {

TfrPastHistoryList::TfrPastHistoryList(QWidget* parent)
    : TfrHistoryEntryList(parent, "frPastHistoryList", kPastHistoryPanelClass,
                          RegisterPastHistoryPanel) {}

TebPastHistoryPanel* TfrPastHistoryList::Panel(int index) const {
  return dynamic_cast<TebPastHistoryPanel*>(Row(index));
}

}  // namespace halyard
