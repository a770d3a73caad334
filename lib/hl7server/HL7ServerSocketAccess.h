// What server-side processing may ask of the connection a message came on, and the stand-in
// for a message that came on none.
#pragma once

#include "core/ebInterfaceBase.h"

namespace halyard {

class IServerConnectionProperties : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{590866C9-608F-4D05-9A40-6EDF36614C8B}";
  // Whether the connection the message came on is still connected.
  virtual bool Connected() = 0;
  virtual void Disconnect() = 0;
};

// Always connected; Disconnect does nothing.
class TDummySocketConnected : public TebInterfacedObject,
                              public virtual IServerConnectionProperties {
 public:
  bool Connected() override { return true; }
  void Disconnect() override {}
};

}  // namespace halyard
