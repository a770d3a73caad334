// The configuration editor's service.
#pragma once

#include "core/ebInterfaceBase.h"

namespace halyard {

// The items of the configuration editor (application shell).
class IEditConfig : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9BFD5B00-B4CF-11D5-88ED-0010A497C634}";
};

}  // namespace halyard
