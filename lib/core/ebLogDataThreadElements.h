// Per-thread ids that tie log records to the work a thread does: request, correlation and
// authentication session ids, and the acting user with a stack for nested work.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

// All operations act on the calling thread's values; nothing is shared between threads.
class TLoggingThreadVars {
 public:
  // The saved actors of a thread, last in first out.
  class IStackContainer : public virtual IInterface {
   public:
    static constexpr const char* kGuid = "{1B4E31A8-6145-40E2-A504-04475B32E868}";
    virtual std::vector<std::string>& Stack() = 0;
  };

  static std::string GetRequestID();
  static std::string GetCorrelationId();
  static std::string GetAuthSessionID();
  static std::string GetAuthActor();

  static void UseRequestID(const std::string& value);
  static void UseCorrelationID(const std::string& value);
  static void UseAuthSessionID(const std::string& value);

  // A new random GUID in lower-case braced form, stored and returned.
  static std::string NewRequestID();
  static std::string NewCorrelationID();

  static void ClearRequestID();
  static void ClearCorrelationID();
  static void ClearAuthSessionID();

  // Saves the current actor, even an empty one, and makes `authActor` current.
  static void PushAndUseAuthActor(const std::string& authActor);
  // Restores the actor saved by the matching push; with nothing saved, clears actor and stack.
  static void PopOrClearAuthActor();
  static void ClearAuthActorAndStack();
  static void Clear();

  // Depth of the calling thread's actor stack (0 when it has none).
  static int ActorStackDepth();
};

}  // namespace halyard
