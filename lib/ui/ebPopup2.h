// The framework's pick-list service.
#pragma once

#include "core/ebPopupIntf.h"

namespace halyard {

// Shows the pick-list form for a list and returns the chosen index.
class TebPopup2 : public TebInterfacedObject, public virtual IebPopup {
 public:
  int SelectFromTStrings(const TStringList* input, const std::string& dialogCaption,
                         int defaultIndex) override;
};

}  // namespace halyard
