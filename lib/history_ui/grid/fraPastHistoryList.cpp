/*
 * Ties the shared entry list to past-history rows through a class name and registration function;
 * Panel yields null for other row types.
 */
#include "history_ui/grid/fraPastHistoryList.h"

#include "history_ui/grid/fraPastHistory.h"

namespace halyard {

TfrPastHistoryList::TfrPastHistoryList(QWidget* parent)
    : TfrHistoryEntryList(parent, "frPastHistoryList", kPastHistoryPanelClass,
                          RegisterPastHistoryPanel) {}

TebPastHistoryPanel* TfrPastHistoryList::Panel(int index) const {
  return dynamic_cast<TebPastHistoryPanel*>(Row(index));
}

}  // namespace halyard
