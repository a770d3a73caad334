// The object foundation: interfaces with intrusive reference counts, the smart pointer that holds
// them, the reference-counted base classes, the class registrar that creates services by interface
// name and mode, and the creation lock that guards lazily made singletons.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/Component.h"
#include "core/ebException.h"

namespace halyard {

// Root of every interface. Interfaces derive from it virtually, so an object that implements
// several interfaces has one count.
class IInterface {
 public:
  virtual std::int32_t _AddRef() = 0;
  virtual std::int32_t _Release() = 0;

 protected:
  virtual ~IInterface() = default;
};

// The one smart pointer for reference-counted interfaces and objects. Taking a raw pointer adds a
// reference; destruction drops it.
template <class T>
class TRef {
 public:
  TRef() = default;
  TRef(std::nullptr_t) {}
  TRef(T* raw) : FPtr(raw) {
    if (FPtr) FPtr->_AddRef();
  }
  TRef(const TRef& other) : TRef(other.FPtr) {}
  TRef(TRef&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
  template <class U>
  TRef(const TRef<U>& other) : TRef(static_cast<T*>(other.get())) {}
  template <class U>
  TRef(TRef<U>&& other) noexcept : FPtr(other.release()) {}
  ~TRef() {
    if (FPtr) FPtr->_Release();
  }

  TRef& operator=(const TRef& other) {
    TRef(other).swap(*this);
    return *this;
  }
  TRef& operator=(TRef&& other) noexcept {
    TRef(std::move(other)).swap(*this);
    return *this;
  }
  TRef& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  T* get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  T& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  void reset() { TRef().swap(*this); }
  void swap(TRef& other) noexcept { std::swap(FPtr, other.FPtr); }
  // Gives up the reference without dropping it; the caller owns it now.
  T* release() { return std::exchange(FPtr, nullptr); }
  // Takes over a reference the caller already holds (a count the object started with, or one
  // given up by release()) without adding another.
  static TRef Adopt(T* raw) {
    TRef ref;
    ref.FPtr = raw;
    return ref;
  }

  friend bool operator==(const TRef& a, const TRef& b) { return a.FPtr == b.FPtr; }
  friend bool operator==(const TRef& a, std::nullptr_t) { return a.FPtr == nullptr; }

 private:
  T* FPtr = nullptr;
};

// Classes whose count starts at 1 (their own reference) say so by offering to hand it over.
template <class T>
concept StartsWithOwnReference = requires(T* object) { object->HandOverOwnReference(); };

// Makes a reference-counted object and the first reference to it. An object that starts with its
// own reference hands that reference to the result; one that starts at 0 gets its first reference
// from it. Either way the returned reference is the only one, and dropping it frees the object.
template <class T, class... Args>
TRef<T> MakeRef(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  if constexpr (StartsWithOwnReference<T>) {
    object->HandOverOwnReference();
    return TRef<T>::Adopt(object);
  } else {
    return TRef<T>(object);
  }
}

// QueryInterface: the interface `I` of `source`, or null when it does not implement it.
template <class I, class T>
TRef<I> Supports(const TRef<T>& source) {
  return TRef<I>(dynamic_cast<I*>(source.get()));
}
template <class I, class T>
bool Supports(const TRef<T>& source, TRef<I>& target) {
  target = Supports<I>(source);
  return static_cast<bool>(target);
}
template <class I, class T>
TRef<I> Supports(T* source) {
  return TRef<I>(dynamic_cast<I*>(source));
}

// Gives an object's class name and the object itself through any of its interfaces.
class IebObjectInfo : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6F7C1C21-F527-11D2-8F2E-D8FD07C10000}";
  virtual std::string MyClassname() = 0;
  virtual TObject* ObjectRef() = 0;
};

// Reference-counted base of most service and value classes. The count is 0 after construction;
// the first reference makes it 1 and dropping the last destroys the object. With a container set,
// counting is delegated to the container, so a contained part lives exactly as long as its outer
// object.
class TebInterfacedObject : public TPersistent, public virtual IebObjectInfo {
 public:
  TebInterfacedObject();
  ~TebInterfacedObject() override;
  TebInterfacedObject(const TebInterfacedObject&) = delete;
  TebInterfacedObject& operator=(const TebInterfacedObject&) = delete;

  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  std::string MyClassname() override;
  TObject* ObjectRef() override;

  std::int32_t Refcount() const { return FRefcount.load(); }
  TRef<IInterface> Container() const;
  // Stores the outer object without taking a reference on it.
  void SetContainer(IInterface* container) { FContainer = container; }

  // Makes an object whose count is delegated to `container`.
  template <class T, class... Args>
  static T* CreateContained(IInterface* container, Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->SetContainer(container);
    return object;
  }

 private:
  std::atomic<std::int32_t> FRefcount{0};
  IInterface* FContainer = nullptr;
};

// A component that is also reference-counted through its interfaces. It holds one reference on
// its own behalf from construction, so interface references alone never free it: it lives until
// its owner or creator frees it, or until someone calls ReleaseOwnReference.
class TInterfacedComponent : public TComponent, public virtual IebObjectInfo {
 public:
  explicit TInterfacedComponent(TComponent* owner = nullptr);
  ~TInterfacedComponent() override;

  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  std::string MyClassname() override;
  TObject* ObjectRef() override;

  std::int32_t RefCount() const { return FRefCount.load(); }
  // Drops the reference taken at construction; the last interface reference then frees it.
  void ReleaseOwnReference();
  // Gives the reference taken at construction to a caller who will drop it (MakeRef).
  void HandOverOwnReference() { FOwnReferenceHeld = false; }

 private:
  std::atomic<std::int32_t> FRefCount{1};
  bool FOwnReferenceHeld = true;
};

// How a registered class is constructed.
enum class TBaseClass { bcPersistent = 0, bcComponent = 1, bcebObject = 2 };

// The process's table of creatable classes by name, which the registrar consults. A factory
// returns a new instance as IInterface.
using TClassFactory = std::function<TRef<IInterface>()>;
void RegisterCreatableClass(const std::string& className, TClassFactory factory);
void UnregisterCreatableClass(const std::string& className);
bool IsCreatableClass(const std::string& className);

// Registers T (a TebInterfacedObject descendant) under its class name.
template <class T>
void RegisterCreatableObject(const std::string& className) {
  RegisterCreatableClass(className, [] { return TRef<IInterface>(MakeRef<T>()); });
}
// Registers T (a TInterfacedComponent descendant made with no owner). The interface reference
// handed out is the only one: the component's own reference is dropped, so the last user frees
// it.
template <class T>
void RegisterCreatableComponent(const std::string& className) {
  RegisterCreatableClass(className, [] { return TRef<IInterface>(MakeRef<T>(nullptr)); });
}

// A list of interface references.
using TInterfaceList = std::vector<TRef<IInterface>>;

// The process-wide class registrar: maps an interface name and a mode to the classes that
// implement it and creates instances on request. Every operation runs under the registrar lock,
// including the construction of the objects it makes.
class TebRegistrar : public TComponent {
 public:
  // Refused once the single registrar exists: use Registrar().
  TebRegistrar();
  ~TebRegistrar() override;

  void RegisterObject(const std::string& interfaceName, const std::string& className,
                      const std::string& mode, TBaseClass baseClass);
  void UnRegisterObject(const std::string& interfaceName, const std::string& className,
                        const std::string& mode, TBaseClass baseClass);
  TRef<IInterface> CreateObject(const std::string& interfaceName, const std::string& mode,
                                bool keepAlive);
  TInterfaceList CreateObjects(const std::string& interfaceName, const std::string& mode,
                               bool keepAlive);
  bool HaveObject(const std::string& interfaceName, const std::string& mode);

  void RegisterForMessages(TObject* receiver);
  void UnRegisterForMessages(TObject* receiver);
  void SendCustomMessage(std::uint16_t msgName, std::int32_t wParam, std::int32_t lParam);
  void PrepareForClose();

  std::string Mode();
  void SetMode(const std::string& mode);
  std::string CountryCode();
  void SetCountryCode(const std::string& countryCode);
  std::int32_t MSG_WParam();
  std::int32_t MSG_LParam();

  // The classes registered for an interface and mode, in the order CreateObjects makes them.
  std::vector<std::string> ClassesFor(const std::string& interfaceName, const std::string& mode);

 private:
  struct TKnownEntry {
    std::string UpperMode;
    std::string ClassName;
    TBaseClass BaseClass;
  };
  struct TKnownObject {
    std::vector<TKnownEntry> Modes;  // sorted by "MODE=ClassName" without regard to case
  };

  std::vector<const TKnownEntry*> SupportsMode(const TKnownObject& known,
                                               const std::string& mode) const;
  TRef<IInterface> Construct(const TKnownEntry& entry) const;

  std::string FCountryCode = "AUS";
  std::map<std::string, TKnownObject> FKnownObjects;  // keyed by upper-cased interface name
  std::vector<TObject*> FMessageList;
  std::string FMode;
  std::map<std::string, TInterfaceList> FKeepAlive;  // "INTERFACE:MODE"
  std::int32_t FMSG_WParam = 0;
  std::int32_t FMSG_LParam = 0;
};

// The process-wide registrar lock. It also guards the making of the default framework and the
// registration of start-up and shut-down procedures.
std::recursive_mutex& RegistrarLock();

// The single registrar, made on first use. After FinalizeRegistrar an assertion fails.
TebRegistrar& Registrar();
// Frees the registrar and its kept-alive instances at the end of the process's life.
void FinalizeRegistrar();

// Guards the lazy, one-time creation of a singleton: free, held by one thread, or shut down (no
// further creation). A zero-initialised lock is free.
//   if (!member) { lock.Enter(); try { if (!member) member = Make(); } catch (...) { lock.Leave();
//   throw; } lock.Leave(); }
struct TebCreationLock {
  std::atomic<std::int32_t> _state{0};   // 0 free, 1 held, 2 shut down
  std::atomic<std::uint32_t> _owner{0};  // thread id of the holder, 0 when free

  // Takes the lock, waiting for another holder. Re-entry by the holder is a fatal programming
  // error; a shut-down lock raises ECreationLockError "singleton is shut down.".
  void Enter();
  void Leave();
  // Turns "held" into "shut down" and returns the old state; raises on a free lock.
  std::int32_t Shutdown();
};

// Enter on construction; Leave on destruction unless the holder shut the lock down meanwhile.
class TCreationLockGuard {
 public:
  explicit TCreationLockGuard(TebCreationLock& lock) : FLock(lock) { FLock.Enter(); }
  ~TCreationLockGuard();
  TCreationLockGuard(const TCreationLockGuard&) = delete;
  TCreationLockGuard& operator=(const TCreationLockGuard&) = delete;

 private:
  TebCreationLock& FLock;
};

}  // namespace halyard
