// Non-owning references that read null once their object is gone: a parent link, a couple's
// parents, a determiner's family history, a risk's list. An object that may be referred to this
// way hands out one shared anchor (core/ebWeakLink.h), cut once its count has reached 0.
#pragma once

#include <memory>

#include "core/ebInterfaceBase.h"
#include "core/ebWeakLink.h"

namespace halyard {

// An object that weak references can follow.
class ILifeAnchored : public virtual IInterface {
 public:
  virtual std::shared_ptr<TWeakLinkAnchor> LifeAnchor() = 0;
};

// The anchor of a counted object: its constructor anchors it, its _Release is
// ReleaseCuttingLinks(Anchor()), and its destructor ends its life first (an object freed
// without a count).
class TLifeAnchored : public virtual ILifeAnchored {
 public:
  std::shared_ptr<TWeakLinkAnchor> LifeAnchor() override { return FAnchor; }

 protected:
  ~TLifeAnchored() override { EndLife(); }
  void AnchorTo(TebInterfacedObject* self) { FAnchor = std::make_shared<TWeakLinkAnchor>(self); }
  TWeakLinkAnchor& Anchor() noexcept { return *FAnchor; }
  void EndLife() noexcept {
    if (FAnchor) FAnchor->Cut();
  }

 private:
  std::shared_ptr<TWeakLinkAnchor> FAnchor;
};

// A reference to an I that holds no count. Objects that serve ILifeAnchored are followed through
// their anchor, so the reference reads null once their count has reached 0 (a taker on another
// thread gets the object counted or nothing); any other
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
    if (FAnchor && FAnchor->Take()) return TRef<I>::Adopt(FTarget);
    return nullptr;
  }
  // The object referred to, without a count; null once it is gone.
  I* Peek() const {
    if (FCounted) return FCounted.get();
    return FAnchor && FAnchor->Linked() ? FTarget : nullptr;
  }
  explicit operator bool() const { return Peek() != nullptr; }

 private:
  I* FTarget = nullptr;
  std::shared_ptr<TWeakLinkAnchor> FAnchor;
  TRef<I> FCounted;
};

}  // namespace halyard
