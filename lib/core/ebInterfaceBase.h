// Interfaces with intrusive reference counts, the smart pointer that holds them and the
// reference-counted base classes.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/Component.h"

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

// A TRef that stands for a reference someone else holds, for a call that takes `const TRef<T>&`:
// made without a count and given up without dropping one. The holder must outlive it; a callee
// that keeps the object copies the TRef and counts as usual.
template <class T>
class TBorrowedRef {
 public:
  explicit TBorrowedRef(T* raw) : FRef(TRef<T>::Adopt(raw)) {}
  TBorrowedRef(const TBorrowedRef&) = delete;
  TBorrowedRef& operator=(const TBorrowedRef&) = delete;
  ~TBorrowedRef() { FRef.release(); }
  const TRef<T>& get() const { return FRef; }

 private:
  TRef<T> FRef;
};

class TebInterfacedObject;
class TWeakLinkAnchor;

// Classes whose count starts at 1 (their own reference) say so by offering to hand it over.
template <class T>
concept StartsWithOwnReference = requires(T* object) { object->HandOverOwnReference(); };

// Classes that count with TebInterfacedObject's own _AddRef, not one of their own.
template <class T>
concept CountsAsInterfacedObject = std::is_base_of_v<TebInterfacedObject, T> && requires {
  { &T::_AddRef } -> std::same_as<std::int32_t (TebInterfacedObject::*)()>;
};

// Makes a reference-counted object and the first reference to it. An object that starts with its
// own reference hands that reference to the result; one that starts at 0 gets its first reference
// from it. Either way the returned reference is the only one, and dropping it frees the object.
template <class T, class... Args>
TRef<T> MakeRef(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  if constexpr (StartsWithOwnReference<T>) {
    object->HandOverOwnReference();
    return TRef<T>::Adopt(object);
  } else if constexpr (CountsAsInterfacedObject<T>) {
    object->AddFirstReference();
    return TRef<T>::Adopt(object);
  } else {
    return TRef<T>(object);
  }
}

namespace detail {
// The answer of `cast(source)` for an object whose complete object is `full` and whose class is
// `dynamicType`. For one class an interface always lies at the same offset from the complete
// object, so the answer is kept per (class, interface) in a small per-thread table: a cross-cast
// through virtual bases otherwise walks the class graph comparing type names every time.
void* CachedInterfaceCast(void* full, const std::type_info& dynamicType,
                          const std::type_info& target, void* source, void* (*cast)(void*));
// type_info's == for two type_info objects at different addresses, cached per pair.
bool SameClassByName(const std::type_info& a, const std::type_info& b);
// The slot of the pair (a, b) in a cache of `entries` slots (a power of two): every bit of both
// addresses reaches every bit of the slot, so two type records some pages apart do not share one.
std::size_t PairCacheSlot(const void* a, const void* b, std::size_t entries);
}  // namespace detail

// Whether two classes are the same (type_info's ==): the addresses first, then the answer kept
// per pair of them, so that two different classes do not compare their names every time.
inline bool SameClass(const std::type_info& a, const std::type_info& b) {
  return &a == &b || detail::SameClassByName(a, b);
}

// dynamic_cast<I*>(source), with the answer cached per class and interface.
template <class I, class T>
I* InterfaceCast(T* source) {
  using TPlain = std::remove_cv_t<T>;
  TPlain* object = const_cast<TPlain*>(source);
  if constexpr (std::is_convertible_v<TPlain*, I*>) {
    return object;
  } else {
    if (!object) return nullptr;
    return static_cast<I*>(detail::CachedInterfaceCast(
        dynamic_cast<void*>(object), typeid(*object), typeid(I), static_cast<void*>(object),
        [](void* s) -> void* { return dynamic_cast<I*>(static_cast<TPlain*>(s)); }));
  }
}

// QueryInterface: the interface `I` of `source`, or null when it does not implement it.
template <class I, class T>
TRef<I> Supports(const TRef<T>& source) {
  return TRef<I>(InterfaceCast<I>(source.get()));
}
template <class I, class T>
bool Supports(const TRef<T>& source, TRef<I>& target) {
  target = Supports<I>(source);
  return static_cast<bool>(target);
}
template <class I, class T>
TRef<I> Supports(T* source) {
  return TRef<I>(InterfaceCast<I>(source));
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
  TebInterfacedObject() = default;
  ~TebInterfacedObject() override = default;
  TebInterfacedObject(const TebInterfacedObject&) = delete;
  TebInterfacedObject& operator=(const TebInterfacedObject&) = delete;

  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  std::string MyClassname() override;
  TObject* ObjectRef() override;

  std::int32_t Refcount() const { return FRefcount.load(); }
  TRef<IInterface> Container() const;
  // Stores the outer object without taking a reference on it.
  void SetContainer(IInterface* container) {
    NotWaiting();
    FContainer = container;
  }

  // _Release for the nodes of structures that nest without bound, such as a compiler's expression
  // trees: an object whose count drops to 0 while another object is being freed on this thread
  // waits in that thread's list instead of being freed inside its holder's destructor, and the
  // outermost free empties the list in a loop, so that freeing a structure of any depth takes a
  // fixed depth of native frames. Everything is freed before the outermost release returns.
  // Waiting takes no memory (the list runs through the waiting objects themselves), so a
  // structure is freed whole when memory has run out too.
  std::int32_t ReleaseFreeingInTurn();

  // Makes an object whose count is delegated to `container`.
  template <class T, class... Args>
  static T* CreateContained(IInterface* container, Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->SetContainer(container);
    return object;
  }

 private:
  template <class T, class... Args>
  friend TRef<T> MakeRef(Args&&... args);

  // _AddRef for MakeRef's reference to a new object. No other thread can see the object yet, so
  // the count needs no locked instruction unless the constructor already handed out references.
  void AddFirstReference() {
    if (IInterface* container = CountingContainer()) {
      container->_AddRef();
    } else if (FRefcount.load(std::memory_order_relaxed) == 0) {
      FRefcount.store(1, std::memory_order_relaxed);
    } else {
      ++FRefcount;
    }
  }

  // Drops one reference of this object's own count; the count left.
  std::int32_t DropReference();
  // Frees the object now, or, while another object is being freed on this thread, queues it.
  static void FreeInTurn(TebInterfacedObject* object) noexcept;

  // The outer object that counts for this one, or null: the only reading of the word as a
  // container. An object waiting its turn to be freed has no container (its word links the
  // waiting list), and counting it, or setting its container, is a programming error that would
  // follow that link as an object or free it twice; Debug builds end the process on it through
  // the fatal path.
  IInterface* CountingContainer() const noexcept {
    NotWaiting();
    return FContainer;
  }
  void NotWaiting() const noexcept {
#ifndef NDEBUG
    if (FWaiting) CountedWhileWaiting();
#endif
  }
  [[noreturn]] static void CountedWhileWaiting() noexcept;

  // The links of core/ebWeakLink.h: a reference taken only while the count is above 0, and the
  // release that cuts the links once it is 0.
  friend class TWeakLinkAnchor;
  bool AddRefUnlessFreed() noexcept;

 protected:
  // ReleaseFreeingInTurn of an object that weak links reach through `anchor`: the count drops
  // with a locked decrement every time (a link's taker may raise it meanwhile, which the only
  // reference's shortcut would lose), and once it is 0 the links are cut before the object
  // waits its turn to be freed.
  std::int32_t ReleaseCuttingLinks(TWeakLinkAnchor& anchor);

 private:
  std::atomic<std::int32_t> FRefcount{0};
#ifndef NDEBUG
  bool FWaiting = false;  // whether the word below is FNextWaiting
#endif
  // While the object waits its turn to be freed (its count 0, never contained), the word links
  // it to the next object waiting on the same thread; nothing counts it then.
  union {
    IInterface* FContainer = nullptr;
    TebInterfacedObject* FNextWaiting;
  };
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

}  // namespace halyard
