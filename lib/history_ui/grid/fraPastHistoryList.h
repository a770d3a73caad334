// The patient's past procedures as a list of entry rows ("TebPastHistoryPanel") under a tool bar.
#pragma once

#include "history_ui/grid/fraHistoryEntryList.h"

namespace halyard {

class TebPastHistoryPanel;

class TfrPastHistoryList : public TfrHistoryEntryList {
 public:
  explicit TfrPastHistoryList(QWidget* parent = nullptr);

  TebPastHistoryPanel* Panel(int index) const;
};

}  // namespace halyard
