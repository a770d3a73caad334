// The question a page generator asks before an address in message text becomes a live link.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHTMLLinkEvaluator : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{28696509-B1E5-4CA5-84E6-3C0FE86DD211}";
  // True when `link` may be shown as a link; the evaluator may replace `linkText`, the escaped
  // text shown inside it.
  virtual bool IsLinkValid(const std::string& link, std::string& linkText) = 0;
};

}  // namespace halyard
