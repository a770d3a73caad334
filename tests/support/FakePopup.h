// A pick list that answers as told and keeps what it was shown.
#pragma once

#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "core/ebPopupIntf.h"

namespace halyard {

class TFakePopup : public TebInterfacedObject, public virtual IebPopup {
 public:
  int SelectFromTStrings(const TStringList* input, const std::string& caption,
                         int defaultIndex) override {
    Shown.assign(input->begin(), input->end());
    Caption = caption;
    DefaultIndex = defaultIndex;
    ++Calls;
    return Answer;
  }
  int Answer = -1;
  int Calls = 0;
  int DefaultIndex = 0;
  std::string Caption;
  std::vector<std::string> Shown;
};

}  // namespace halyard
