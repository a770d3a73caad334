// The MLLP component that the rest of the program makes.
#pragma once

#include "wlt/wltHL7.h"

namespace halyard {

class TidHL7 : public TwltHL7_MLLP {
 public:
  explicit TidHL7(TComponent* owner = nullptr) : TwltHL7_MLLP(owner) {}

  // From another thread (the socket pool's DisconnectAll): shuts the client's socket down so a
  // blocked SynchronousSend fails; the thread that owns the client closes and destroys it.
  void AbortExchange() { AbortClient(); }
};

}  // namespace halyard
