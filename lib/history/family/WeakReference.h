// Non-owning references that read null once their object is gone: a parent link, a couple's
// parents, a determiner's family history, a risk's list. An object that may be referred to this
// way hands out one shared anchor and closes it as its destruction begins.
#pragma once

#include <atomic>
#include <memory>

#include "core/ebInterfaceBase.h"

namespace halyard {

// Says whether the object it stands for is still alive.
class TLifeAnchor {
 public:
  bool Alive() const { return FAlive.load(std::memory_order_acquire); }
  void Close() { FAlive.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> FAlive{true};
};

// An object that weak references can follow.
class ILifeAnchored : public virtual IInterface {
 public:
  virtual std::shared_ptr<TLifeAnchor> LifeAnchor() = 0;
};

// The anchor of an object; the most derived destructor calls EndLife first.
class TLifeAnchored : public virtual ILifeAnchored {
 public:
  std::shared_ptr<TLifeAnchor> LifeAnchor() override {
    if (!FAnchor) FAnchor = std::make_shared<TLifeAnchor>();
    return FAnchor;
  }

 protected:
  ~TLifeAnchored() override { EndLife(); }
  void EndLife() {
    if (FAnchor) FAnchor->Close();
  }

 private:
  std::shared_ptr<TLifeAnchor> FAnchor;
};

// A reference to an I that holds no count. Objects that serve ILifeAnchored are followed through
// their anchor, so the reference reads null from the moment their destruction begins; any other
// object cannot say when it goes and is held counted instead, so the reference never dangles.
template <class I>
class TWeakRef {
 public:
  TWeakRef() = default;

  void Set(const TRef<I>& value) {
    FTarget = nullptr;
    FAnchor.reset();
    FCounted = nullptr;
    if (!value) return;
    if (ILifeAnchored* anchored = InterfaceCast<ILifeAnchored>(value.get())) {
      FAnchor = anchored->LifeAnchor();
      FTarget = value.get();
    } else {
      FCounted = value;
    }
  }
  TWeakRef& operator=(const TRef<I>& value) {
    Set(value);
    return *this;
  }

  TRef<I> Get() const {
    if (FCounted) return FCounted;
    if (FAnchor && FAnchor->Alive()) return TRef<I>(FTarget);
    return nullptr;
  }
  // The object referred to, without a count; null once it is gone.
  I* Peek() const {
    if (FCounted) return FCounted.get();
    return FAnchor && FAnchor->Alive() ? FTarget : nullptr;
  }
  explicit operator bool() const { return Peek() != nullptr; }

 private:
  I* FTarget = nullptr;
  std::shared_ptr<TLifeAnchor> FAnchor;
  TRef<I> FCounted;
};

}  // namespace halyard
