// The custom message handlers of the routing side, as the map store sees them: a handler for one
// message type and trigger event, whose map text serves a message name no template knows.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

// The registrar name of the process-wide handler list (mode "ANY").
inline constexpr const char* kCustomhandlerListName = "ICustomhandlerList";

// A handler for one input message type and trigger event.
class ICustomHandler : public virtual IInterface {
 public:
  virtual std::string InputMessageType() = 0;
  virtual std::string InputTriggerEvent() = 0;
  // A comma-separated list of template lines used as the message's map.
  virtual std::string Map() = 0;
  virtual std::string OutputFolder() = 0;
  virtual std::string OutputMessageType() = 0;
  virtual std::string OutputTriggerEvent() = 0;
};

// The process-wide list of custom handlers.
class ICustomhandlerList : public virtual IInterface {
 public:
  // Looks up messageType + "_" + triggerEvent among the handlers, letter case ignored: true with
  // `handler` set when found, false with it null otherwise.
  virtual bool HaveHandlerForMessage(const std::string& messageType,
                                     const std::string& triggerEvent,
                                     TRef<ICustomHandler>& handler) = 0;
};

}  // namespace halyard
