// Reference-counted base objects, the class registrar and creation locks.
#include "core/ebInterface.h"
#include "core/FailureKit.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <vector>

#include "core/LibraryRegistration.h"
#include "core/StrCase.h"
#include "core/Thread.h"
#include "core/ebHaltHandler.h"
#include "core/ebWeakLink.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Reference-counted objects

std::int32_t TebInterfacedObject::_AddRef() {
  // A contained object leaves its own count alone and counts on its container, so the two live and
  // die together. _Release has to make the same choice, or the two counts drift apart.
  if (IInterface* container = CountingContainer()) return container->_AddRef();
  return ++FRefcount;
}

std::int32_t TebInterfacedObject::DropReference() {
  // Dropping the only reference: no other thread holds one with which to add or drop another,
  // so the count needs no locked instruction (the acquiring load orders the drops of the others
  // before the delete).
  if (FRefcount.load(std::memory_order_acquire) == 1) {
    // The zero is still stored, because AddRefUnlessFreed tells a freed object by it. With two
    // holders the count is 2, this branch is skipped and the locked decrement below returns 1.
    FRefcount.store(0, std::memory_order_relaxed);
    return 0;
  }
  std::int32_t count = --FRefcount;
  HALYARD_ASSERT(count >= 0, "Reference count below zero");
  return count;
}

std::int32_t TebInterfacedObject::_Release() {
  if (IInterface* container = CountingContainer()) return container->_Release();
  const std::int32_t count = DropReference();
  if (count == 0) delete this;
  return count;
}

namespace {

// The outermost FreeInTurn running on this thread, and the objects waiting their turn to be
// freed by it, last queued first, linked through their own FNextWaiting.
struct TFreeingTurn {
  // Set while the outermost call is deleting; a nested FreeInTurn then queues its object instead
  // of deleting it.
  bool Running = false;
  TebInterfacedObject* Waiting = nullptr;
};
thread_local TFreeingTurn tFreeingTurn;

}  // namespace

// Frees a chain of objects without recursion. If A holds B and B holds C, deleting A queues B, the
// loop deletes B, which queues C, and the loop then deletes C. The stack stays equally shallow for
// a chain of any length, where nested deletes could overflow it.
void TebInterfacedObject::FreeInTurn(TebInterfacedObject* object) noexcept {
  TFreeingTurn& turn = tFreeingTurn;
  if (turn.Running) {
    object->FNextWaiting = turn.Waiting;
#ifndef NDEBUG
    object->FWaiting = true;
#endif
    turn.Waiting = object;
    return;
  }
  turn.Running = true;
  delete object;
  // Last in, first out: a deep chain keeps only the few references each node held waiting.
  while (TebInterfacedObject* next = turn.Waiting) {
    // The object is unlinked before it is deleted: its link dies with it, and its destructor may
    // queue further objects at the head of this list.
    turn.Waiting = next->FNextWaiting;
    next->FContainer = nullptr;
#ifndef NDEBUG
    next->FWaiting = false;
#endif
    delete next;
  }
  turn.Running = false;
}

std::int32_t TebInterfacedObject::ReleaseFreeingInTurn() {
  if (IInterface* container = CountingContainer()) return container->_Release();
  const std::int32_t count = DropReference();
  if (count == 0) FreeInTurn(this);
  return count;
}

// Adds a reference only while the count is above zero. A plain increment could lift 0 to 1 on an
// object whose last holder is already freeing it. A failed exchange reloads the count, so the loop
// tests the fresh value each time round.
bool TebInterfacedObject::AddRefUnlessFreed() noexcept {
  std::int32_t count = FRefcount.load(std::memory_order_relaxed);
  while (count > 0)
    if (FRefcount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed))
      return true;
  return false;
}

std::int32_t TebInterfacedObject::ReleaseCuttingLinks(TWeakLinkAnchor& anchor) {
  if (IInterface* container = CountingContainer()) return container->_Release();
  // The shortcut of DropReference would be wrong here, since a weak link can add a reference while
  // this thread holds the only one. With the count at 1, a Take could raise it to 2 between the
  // load and the store of 0, and the object would be freed under its new holder.
  const std::int32_t count = --FRefcount;
  HALYARD_ASSERT(count >= 0, "Reference count below zero");
  if (count == 0) {
    // Cut waits for the anchor's lock, so once it returns no Take is still touching the object and
    // later ones find null. Freeing first would let a Take read a dead object's count.
    anchor.Cut();
    FreeInTurn(this);
  }
  return count;
}

namespace {

// The locks of the weak links, one per anchor address among a few: a taker holds one only
// across a load and an increment, the last release only across a store.
struct alignas(64) TWeakLinkStripe {
  std::mutex Lock;
};
TWeakLinkStripe gWeakLinkStripes[64];

std::mutex& WeakLinkLock(const TWeakLinkAnchor* anchor) {
  const auto address = reinterpret_cast<std::uintptr_t>(anchor);
  // Mixes two parts of the address so that neighbouring anchors spread over the 64 locks. Address
  // 0x1230 gives 0x123 ^ 0x4 = 0x127, which is 295, and 295 % 64 picks lock 39. Anchors that share
  // a lock merely wait for each other briefly, as no second one is taken while it is held.
  return gWeakLinkStripes[(address >> 4 ^ address >> 10) % std::size(gWeakLinkStripes)].Lock;
}

}  // namespace

TebInterfacedObject* TWeakLinkAnchor::Take() const noexcept {
  std::lock_guard<std::mutex> guard(WeakLinkLock(this));
  // A target whose count has reached zero but is not yet cut also gives null. A non-null result
  // carries a reference that the caller has to release.
  return FTarget && FTarget->AddRefUnlessFreed() ? FTarget : nullptr;
}

bool TWeakLinkAnchor::Linked() const noexcept {
  std::lock_guard<std::mutex> guard(WeakLinkLock(this));
  // The answer may be out of date as soon as the lock is released, and it is still true for a
  // target whose count has just reached zero. Code that needs the object has to call Take and test
  // the result.
  return FTarget != nullptr;
}

void TWeakLinkAnchor::Cut() noexcept {
  std::lock_guard<std::mutex> guard(WeakLinkLock(this));
  FTarget = nullptr;
}

std::string TebInterfacedObject::MyClassname() {
  return ClassName();
}
TObject* TebInterfacedObject::ObjectRef() {
  return this;
}
TRef<IInterface> TebInterfacedObject::Container() const {
  return TRef<IInterface>(CountingContainer());
}

void TebInterfacedObject::CountedWhileWaiting() noexcept {
  RaiseAsFatal(EAssertionFailed("An object waiting its turn to be freed is counted or contained"));
}

TInterfacedComponent::TInterfacedComponent(TComponent* owner) : TComponent(owner) {}
TInterfacedComponent::~TInterfacedComponent() = default;

std::int32_t TInterfacedComponent::_AddRef() {
  return ++FRefCount;
}

std::int32_t TInterfacedComponent::_Release() {
  std::int32_t count = --FRefCount;
  HALYARD_ASSERT(count >= 0, "Reference count below zero");
  if (count == 0) {
    // Only reachable once the own reference was given up; an owner no longer frees it then.
    if (Owner()) Owner()->RemoveComponent(this);
    delete this;
  }
  return count;
}

std::string TInterfacedComponent::MyClassname() {
  return ClassName();
}
TObject* TInterfacedComponent::ObjectRef() {
  return this;
}

void TInterfacedComponent::ReleaseOwnReference() {
  if (!FOwnReferenceHeld) return;
  // The flag is cleared first because _Release may delete this object; it also makes a second call
  // do nothing instead of dropping someone else's reference.
  FOwnReferenceHeld = false;
  _Release();
}

// ---------------------------------------------------------------------------------------------
// Table of creatable classes

std::recursive_mutex& RegistrarLock() {
  // Recursive because factories and message receivers run while it is held, and they may call the
  // registrar again on the same thread. Being a function-local static, it exists for units that
  // register during static initialisation.
  static std::recursive_mutex lock;
  return lock;
}

namespace {

std::map<std::string, TClassFactory, TextLess>& CreatableClasses() {
  static std::map<std::string, TClassFactory, TextLess> classes;
  return classes;
}

// The single registrar; the guard flag is set once it has been made and stays set.
TebRegistrar* gRegistrar = nullptr;
bool gRegistrarGuard = false;
// Set for good by FinalizeRegistrar, so that a late call to Registrar() fails instead of quietly
// making a second registrar.
bool gRegistrarFinalized = false;

std::string KeepAliveKey(const std::string& interfaceName, const std::string& mode) {
  // Both parts are upper-cased so that lookups ignore case: "IThing" with "Any" gives
  // "ITHING:ANY".
  return UpperCase(interfaceName) + ":" + UpperCase(mode);
}

}  // namespace

void RegisterCreatableClass(const std::string& className, TClassFactory factory) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // Registering a name again replaces its factory.
  CreatableClasses()[className] = std::move(factory);
}

void UnregisterCreatableClass(const std::string& className) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  CreatableClasses().erase(className);
}

bool IsCreatableClass(const std::string& className) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  return CreatableClasses().count(className) != 0;
}

// ---------------------------------------------------------------------------------------------
// Registrar

TebRegistrar::TebRegistrar() {
  if (gRegistrar) throw Exception("Singleton Class TebRegistrar already created");
  if (gRegistrarGuard)
    throw Exception("Singleton Class TebRegistrar cannot be created this way - Call Registrar");
  FMessageList.reserve(50);
}

TebRegistrar::~TebRegistrar() = default;

void TebRegistrar::RegisterObject(const std::string& interfaceName, const std::string& className,
                                  const std::string& mode, TBaseClass baseClass) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  TKnownObject& known = FKnownObjects[UpperCase(interfaceName)];
  TKnownEntry entry{UpperCase(mode), className, baseClass};
  std::string key = entry.UpperMode + "=" + className;
  // Modes stays sorted by "MODE=class" without regard to case, which the binary search relies on.
  // The order also decides which class CreateObject picks: with TBeta and TAlpha both under ANY,
  // TAlpha comes first whichever was registered first.
  auto position = std::lower_bound(known.Modes.begin(), known.Modes.end(), key,
                                   [](const TKnownEntry& e, const std::string& k) {
                                     return CompareText(e.UpperMode + "=" + e.ClassName, k) < 0;
                                   });
  if (position != known.Modes.end() &&
      CompareText(position->UpperMode + "=" + position->ClassName, key) == 0)
    return;  // the same class under the same mode: one entry is enough
  known.Modes.insert(position, entry);
}

void TebRegistrar::UnRegisterObject(const std::string& interfaceName, const std::string& className,
                                    const std::string& mode, TBaseClass baseClass) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // Drops the kept instances of the whole interface and mode, whichever class made them. It
  // happens before the pair is looked up, so they are gone even when the call then raises.
  FKeepAlive.erase(KeepAliveKey(interfaceName, mode));
  auto known = FKnownObjects.find(UpperCase(interfaceName));
  if (known != FKnownObjects.end()) {
    std::string upperMode = UpperCase(mode);
    auto& modes = known->second.Modes;
    auto entry = std::find_if(modes.begin(), modes.end(), [&](const TKnownEntry& e) {
      return e.UpperMode == upperMode && SameText(e.ClassName, className);
    });
    if (entry != modes.end()) {
      // The interface stays in the table even when its last mode goes; SupportsMode then finds no
      // match, and CreateObject returns null as for an unknown interface.
      modes.erase(entry);
      return;
    }
  }
  throw EQDException(
      "RemoveObject failed. Cannot find class/mode pair. ClassName=\"%s\", Mode=\"%s\"",
      {className, mode});
}

std::vector<const TebRegistrar::TKnownEntry*> TebRegistrar::SupportsMode(
    const TKnownObject& known, const std::string& mode) const {
  std::string wanted = UpperCase(mode);
  bool present = std::any_of(known.Modes.begin(), known.Modes.end(),
                             [&](const TKnownEntry& e) { return e.UpperMode == wanted; });
  // ANY is a fallback, not an addition. With entries ANY=TA and RUNTIME=TB, mode "Runtime" gives
  // TB alone, while "Test" gives TA. The result may be empty.
  if (!present) wanted = "ANY";
  std::vector<const TKnownEntry*> matches;
  for (const TKnownEntry& entry : known.Modes)
    if (entry.UpperMode == wanted) matches.push_back(&entry);
  return matches;
}

TRef<IInterface> TebRegistrar::Construct(const TKnownEntry& entry) const {
  if (entry.BaseClass == TBaseClass::bcPersistent)
    HALYARD_ASSERT(false, "This is no longer supported");
  // RegisterObject does not check that the class has a factory, so a missing one shows up only
  // here, at first creation.
  auto factory = CreatableClasses().find(entry.ClassName);
  if (factory == CreatableClasses().end())
    AssertionFailed(("Class " + entry.ClassName + " Not found").c_str(), __FILE__, __LINE__);
  return factory->second();
}

TRef<IInterface> TebRegistrar::CreateObject(const std::string& interfaceName,
                                            const std::string& mode, bool keepAlive) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  std::string key = KeepAliveKey(interfaceName, mode);
  auto kept = FKeepAlive.find(key);
  // A kept instance is returned whatever keepAlive says on this call; the flag matters only when a
  // new one is made.
  if (kept != FKeepAlive.end() && !kept->second.empty()) return kept->second.front();

  auto known = FKnownObjects.find(UpperCase(interfaceName));
  if (known == FKnownObjects.end()) return nullptr;
  auto matches = SupportsMode(known->second, mode);
  if (matches.empty()) return nullptr;
  TRef<IInterface> instance = Construct(*matches.front());
  // Kept as a list of one, so a later CreateObjects for the same interface and mode returns just
  // this instance rather than one for each class.
  if (keepAlive && instance) FKeepAlive[key] = TInterfaceList{instance};
  return instance;
}

TInterfaceList TebRegistrar::CreateObjects(const std::string& interfaceName,
                                           const std::string& mode, bool keepAlive) {
  TInterfaceList result;
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  std::string key = KeepAliveKey(interfaceName, mode);
  auto kept = FKeepAlive.find(key);
  if (kept != FKeepAlive.end()) result = kept->second;
  if (!result.empty()) return result;

  auto known = FKnownObjects.find(UpperCase(interfaceName));
  if (known == FKnownObjects.end()) return result;
  // Instances gather here first, so a failure part-way keeps none of them, and the caller gets one
  // exception naming the interface.
  TInterfaceList made;
  try {
    for (const TKnownEntry* entry : SupportsMode(known->second, mode))
      made.push_back(Construct(*entry));
  } catch (const Exception& e) {
    RaiseOuterException(
        EebInterfaceException("Error creating %s: %s", {interfaceName, e.Message()}));
  }
  result = made;
  if (keepAlive && !made.empty()) {
    // A factory run above may itself have kept instances under this key, since the lock is
    // recursive; appending leaves those in place.
    TInterfaceList& list = FKeepAlive[key];
    list.insert(list.end(), made.begin(), made.end());
  }
  return result;
}

bool TebRegistrar::HaveObject(const std::string& interfaceName, const std::string& mode) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  auto known = FKnownObjects.find(UpperCase(interfaceName));
  // Uses the same ANY fallback as creation but makes nothing, so true does not prove that the
  // class has a factory.
  return known != FKnownObjects.end() && !SupportsMode(known->second, mode).empty();
}

std::vector<std::string> TebRegistrar::ClassesFor(const std::string& interfaceName,
                                                  const std::string& mode) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  std::vector<std::string> names;
  auto known = FKnownObjects.find(UpperCase(interfaceName));
  if (known != FKnownObjects.end())
    for (const TKnownEntry* entry : SupportsMode(known->second, mode))
      names.push_back(entry->ClassName);
  return names;
}

void TebRegistrar::RegisterForMessages(TObject* receiver) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // The list holds plain pointers and does not own the receivers, so each has to unregister before
  // it is freed. A receiver added twice gets each message twice, and one UnRegisterForMessages
  // removes both entries.
  FMessageList.push_back(receiver);
}

void TebRegistrar::UnRegisterForMessages(TObject* receiver) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  FMessageList.erase(std::remove(FMessageList.begin(), FMessageList.end(), receiver),
                     FMessageList.end());
}

void TebRegistrar::SendCustomMessage(std::uint16_t msgName, std::int32_t wParam,
                                     std::int32_t lParam) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // Stored before the dispatch so that receivers can read the values through MSG_WParam and
  // MSG_LParam while they handle the message. They keep the last message's values afterwards.
  FMSG_WParam = wParam;
  FMSG_LParam = lParam;
  FMessageList.erase(std::remove(FMessageList.begin(), FMessageList.end(), nullptr),
                     FMessageList.end());
  for (TObject* receiver : FMessageList) {
    // Each receiver gets a fresh message, so what one writes into it does not reach the next, and
    // no result goes back to the sender.
    TMessage message{msgName, wParam, lParam, 0};
    receiver->Dispatch(message);
  }
}

void TebRegistrar::PrepareForClose() {
  std::map<std::string, TInterfaceList> released;
  {
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    // The swap empties the table at once, so a service asked for while the old ones are being
    // freed is made anew rather than handed out half-closed.
    released.swap(FKeepAlive);
  }
  // The instances are freed outside the lock, so their destructors may use the registrar.
}

std::string TebRegistrar::Mode() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // No development environment hosts the program on this platform, so an unset mode is always
  // the run-time mode.
  return FMode.empty() ? "RUNTIME" : FMode;
}

void TebRegistrar::SetMode(const std::string& mode) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // Setting an empty mode brings back the default that Mode() reports.
  FMode = mode;
}

std::string TebRegistrar::CountryCode() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  return FCountryCode;
}

void TebRegistrar::SetCountryCode(const std::string& countryCode) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  FCountryCode = countryCode;
}

std::int32_t TebRegistrar::MSG_WParam() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  return FMSG_WParam;
}

std::int32_t TebRegistrar::MSG_LParam() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  return FMSG_LParam;
}

TebRegistrar& Registrar() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  if (!gRegistrar) {
    HALYARD_ASSERT(!gRegistrarFinalized, "Registrar is not available");
    gRegistrar = new TebRegistrar();
    // Set only after the constructor has run, because the constructor refuses to work once the
    // flag is up.
    gRegistrarGuard = true;
  }
  return *gRegistrar;
}

void FinalizeRegistrar() {
  TebRegistrar* registrar = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    // Detached under the lock, so from here on Registrar() fails its assertion instead of
    // returning an object about to be deleted. The pointer is null when no registrar was ever
    // made.
    registrar = gRegistrar;
    gRegistrar = nullptr;
    gRegistrarFinalized = true;
  }
  StartNewRegistrationRound();
  // Shut-down goes on whatever a kept-alive service does while it is freed.
  RunWithoutRaising("FinalizeRegistrar", [&] {
    // The kept services are freed while the registrar object still exists, before its own
    // destructor runs.
    if (registrar) registrar->PrepareForClose();
    delete registrar;
  });
}

// ---------------------------------------------------------------------------------------------
// Creation locks

namespace {

// Shared by every creation lock: a release wakes the waiters, which then try again.
struct TCreationLockEvent {
  std::mutex Mutex;
  std::condition_variable Released;
  // Counts the releases of all creation locks. A waiter sleeps until it changes, which tells a
  // real release from a spurious wake-up; a release of some other lock just costs one more try.
  std::uint64_t Generation = 0;
};

TCreationLockEvent& CreationLockEvent() {
  static TCreationLockEvent event;
  return event;
}

// The longest sleep between tries. A release that falls between a failed try and the start of the
// wait is missed by the waiter, and this limit bounds the delay.
constexpr auto kCreationLockRetry = std::chrono::milliseconds(10);

}  // namespace

void TebCreationLock::Enter() {
  std::uint32_t self = CurrentThreadId();
  for (;;) {
    // The state is 0 when free, 1 when held and 2 when shut down. The exchange claims the lock in
    // one step: of several threads that find it free, just one gets 0 back, and writing 1 over a
    // held lock changes nothing.
    std::int32_t old = _state.exchange(1);
    if (old == 0) {
      _owner.store(self);
      return;
    }
    if (old == 2) {
      // The exchange has just overwritten the shut-down mark, so it is put back for later callers.
      _state.store(2);
      throw ECreationLockError("singleton is shut down.");
    }
    // A thread waiting for itself would never wake. Just the holder can find its own id here, as
    // Leave clears the owner before it frees the lock.
    if (_owner.load() == self)
      RaiseAsFatal(ECreationLockReentryError("TebCreationLock.Enter reentry in same thread"));
    TCreationLockEvent& event = CreationLockEvent();
    std::unique_lock<std::mutex> wait(event.Mutex);
    std::uint64_t seen = event.Generation;
    event.Released.wait_for(wait, kCreationLockRetry, [&] { return event.Generation != seen; });
  }
}

void TebCreationLock::Leave() {
  if (_owner.load() != CurrentThreadId())
    throw ECreationLockLeaveWithoutEntry("TebCreationLock.Leave attempted by non owner");
  // The owner is cleared before the state. The other way round, a thread entering in between could
  // store its id and have it wiped by this line, and its own Leave would then be refused.
  _owner.store(0);
  std::int32_t old = _state.exchange(0);
  if (old == 1) {
    TCreationLockEvent& event = CreationLockEvent();
    {
      std::lock_guard<std::mutex> guard(event.Mutex);
      // Changed under the mutex, so a waiter cannot test the old value and then fall asleep past
      // the notification.
      ++event.Generation;
    }
    event.Released.notify_all();
    return;
  }
  // The lock was not in the held state, so the exchange is undone; a lock shut down while held
  // stays shut down after its holder leaves.
  _state.store(old);
  if (old == 0) throw ECreationLockError("singleton is not acquired.");
  throw ECreationLockError("singleton is shut down.");
}

std::int32_t TebCreationLock::Shutdown() {
  // Returns the earlier state: 1 when the lock was held, 2 when it was already shut down. A free
  // lock is set back to 0 and the call raises.
  std::int32_t old = _state.exchange(2);
  if (old == 0) {
    _state.store(0);
    throw ECreationLockError("singleton is not acquired.");
  }
  return old;
}

TCreationLockGuard::~TCreationLockGuard() {
  // Leaves only when this thread still holds the lock. If it was left early or shut down
  // meanwhile, Leave would raise, and an exception must not escape a destructor.
  if (FLock._state.load() == 1 && FLock._owner.load() == CurrentThreadId()) {
    try {
      FLock.Leave();
    } catch (...) {
    }
  }
}

}  // namespace halyard
