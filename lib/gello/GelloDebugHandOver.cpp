/*
 * Keeps one debugger handler for the whole process and runs it on request. Registering, querying
 * and fetching the handler take the same lock. A debugging run calls its own copy, so replacing
 * the handler meanwhile does not disturb it.
 */
#include "gello/GelloDebugHandOver.h"

#include <mutex>
#include <utility>

#include "core/Exception.h"
#include "ocl/OCLIntf.h"

namespace halyard {

namespace {

// Built at first use, so a registration made during static initialisation finds it ready.
std::mutex& GelloDebugHandlerLock() {
  static std::mutex lock;
  return lock;
}

TGelloDebugHandler& GelloDebugHandlerSlot() {
  static TGelloDebugHandler handler;
  return handler;
}

}  // namespace

void RegisterGelloDebugHandler(TGelloDebugHandler handler) {
  std::lock_guard<std::mutex> guard(GelloDebugHandlerLock());
  GelloDebugHandlerSlot() = std::move(handler);
}

bool GelloDebugHandlerRegistered() {
  std::lock_guard<std::mutex> guard(GelloDebugHandlerLock());
  // True only for the moment of asking, so DebugGelloWithHandler checks its own copy again.
  return static_cast<bool>(GelloDebugHandlerSlot());
}

TRef<IOCLAny> DebugGelloWithHandler(TStringList& gelloSource, const TRef<IOCLAny>& contextData,
                                    const TRef<IRTTIGlobals>& baseGlobals, const std::string& contextID,
                                    bool readOnly) {
  TGelloDebugHandler handler;
  {
    std::lock_guard<std::mutex> guard(GelloDebugHandlerLock());
    handler = GelloDebugHandlerSlot();
  }
  // The call runs outside the lock: the handler waits for the main thread, which may register.
  if (!handler) throw Exception("No Gello IDE registered");
  return handler(gelloSource, contextData, baseGlobals, contextID, readOnly);
}

}  // namespace halyard
