// The server a framework other than the process's own stands for: its configuration and key ring
// are reached through that server connection. The routing subsystem's remote connection factory
// implements it on the frameworks it makes.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IServerName : public virtual IInterface {
 public:
  virtual std::string GetServerName() = 0;
  virtual void SetServerName(const std::string& value) = 0;
};

}  // namespace halyard
