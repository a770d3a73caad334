// The pick-list service: lets the user choose one line of a list.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStringList;

// The pick list: lets the user choose one line of a list (user-interface services).
class IebPopup : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{3B37ABE0-FF4B-11D2-8F2E-CCFD07C10000}";
  // The index of the chosen line, or -1 when the user cancels or `input` is null or empty. A
  // `defaultIndex` of 0 or more is preselected.
  virtual int SelectFromTStrings(const TStringList* input, const std::string& dialogCaption,
                                 int defaultIndex) = 0;
};

}  // namespace halyard
