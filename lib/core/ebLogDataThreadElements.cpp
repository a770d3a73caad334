// Per-thread logging context.
#include "core/ebLogDataThreadElements.h"

#include "core/Guid.h"
#include "core/StrCase.h"

namespace halyard {

namespace {

// Holds the saved actors in a counted object, so setting the owning reference to null is enough to
// discard them all.
class TStackContainer : public TebInterfacedObject,
                        public virtual TLoggingThreadVars::IStackContainer {
 public:
  std::vector<std::string>& Stack() override { return FStack; }

 private:
  std::vector<std::string> FStack;
};

// One thread's logging state. ActorStack stays null until the first push, and the pop that empties
// it makes it null again.
struct TThreadValues {
  std::string RequestID;
  std::string CorrelationID;
  std::string AuthSessionID;
  std::string Actor;
  TRef<TLoggingThreadVars::IStackContainer> ActorStack;
};

// Each thread gets its own instance, built on its first call here, which is why the accessors need
// no lock. The reference must not be handed to another thread or kept past the end of this one.
TThreadValues& Values() {
  thread_local TThreadValues values;
  return values;
}

std::string NewLowerGuid() {
  return LowerCase(GUIDToString(NewGUID()));
}

}  // namespace

std::string TLoggingThreadVars::GetRequestID() {
  return Values().RequestID;
}
std::string TLoggingThreadVars::GetCorrelationId() {
  return Values().CorrelationID;
}
std::string TLoggingThreadVars::GetAuthSessionID() {
  return Values().AuthSessionID;
}
std::string TLoggingThreadVars::GetAuthActor() {
  return Values().Actor;
}

void TLoggingThreadVars::UseRequestID(const std::string& value) {
  Values().RequestID = value;
}
void TLoggingThreadVars::UseCorrelationID(const std::string& value) {
  Values().CorrelationID = value;
}
void TLoggingThreadVars::UseAuthSessionID(const std::string& value) {
  Values().AuthSessionID = value;
}

// Replaces any id already set; the assignment yields the stored string, so the caller gets a copy
// of exactly what was saved.
std::string TLoggingThreadVars::NewRequestID() {
  return Values().RequestID = NewLowerGuid();
}
std::string TLoggingThreadVars::NewCorrelationID() {
  return Values().CorrelationID = NewLowerGuid();
}

void TLoggingThreadVars::ClearRequestID() {
  Values().RequestID.clear();
}
void TLoggingThreadVars::ClearCorrelationID() {
  Values().CorrelationID.clear();
}
void TLoggingThreadVars::ClearAuthSessionID() {
  Values().AuthSessionID.clear();
}

void TLoggingThreadVars::PushAndUseAuthActor(const std::string& authActor) {
  TThreadValues& values = Values();
  // The current actor is saved even when empty, so that the matching pop restores exactly what
  // was current before, and work nested in a bracket without an actor is never attributed to an
  // outer user.
  if (!values.ActorStack) values.ActorStack = MakeRef<TStackContainer>();
  // Must come before the assignment below, which overwrites the actor being saved.
  values.ActorStack->Stack().push_back(values.Actor);
  values.Actor = authActor;
}

// With no actor set, pushing "a" then "b" leaves the stack as "", "a". The first pop restores "a",
// the second restores the empty actor and drops the container, and a third finds nothing saved.
void TLoggingThreadVars::PopOrClearAuthActor() {
  TThreadValues& values = Values();
  if (values.ActorStack && !values.ActorStack->Stack().empty()) {
    values.Actor = values.ActorStack->Stack().back();
    values.ActorStack->Stack().pop_back();
    if (values.ActorStack->Stack().empty()) values.ActorStack = nullptr;
    return;
  }
  ClearAuthActorAndStack();
}

void TLoggingThreadVars::ClearAuthActorAndStack() {
  Values().ActorStack = nullptr;
  Values().Actor.clear();
}

// Also discards actors saved by pushes still open, so their later pops just clear the actor.
void TLoggingThreadVars::Clear() {
  ClearAuthActorAndStack();
  ClearAuthSessionID();
  ClearCorrelationID();
  ClearRequestID();
}

int TLoggingThreadVars::ActorStackDepth() {
  const TThreadValues& values = Values();
  return values.ActorStack ? static_cast<int>(values.ActorStack->Stack().size()) : 0;
}

}  // namespace halyard
