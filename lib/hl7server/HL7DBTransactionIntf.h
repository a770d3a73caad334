// The database transaction manager a host lends server-side processing. Nothing in this program
// implements it; only the two operations processing calls are declared.
#pragma once

#include <cstdint>

#include "core/ebInterfaceBase.h"

namespace halyard {

class THL7ParamObj;

class IHL7DBTransaction : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{450C47E0-6BD0-11D5-88D9-0010A497C634}";
  // The manager takes the parameter object it serves (null when it is let go).
  virtual void SetParameterObject(THL7ParamObj* parameterObject) = 0;
  // The next database object ID.
  virtual std::int32_t NextDBObjectID() = 0;
};

}  // namespace halyard
