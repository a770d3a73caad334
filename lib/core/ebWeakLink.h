// Links to a reference-counted object that do not keep it alive and read empty once its count
// has reached 0: a child's link to its parent, which would otherwise make a cycle of counts.
#pragma once

#include <memory>

#include "core/ebInterfaceBase.h"

namespace halyard {

// What an object and every link to it share. A taker loads the object and raises its count
// above 0 in one step against the cut (a count of 0 is refused), and the object's last release
// cuts the anchor once the count is 0, before the object can be freed: so a link answers the
// object with a count of the caller's, or nothing, never an object on its way out.
//
// The object's _Release is ReleaseCuttingLinks with its anchor, and its destructor cuts the
// anchor too (an object freed without a count). An object whose count is delegated to a
// container cannot be linked this way.
class TWeakLinkAnchor {
 public:
  explicit TWeakLinkAnchor(TebInterfacedObject* target) noexcept : FTarget(target) {}
  TWeakLinkAnchor(const TWeakLinkAnchor&) = delete;
  TWeakLinkAnchor& operator=(const TWeakLinkAnchor&) = delete;

  // The object with one reference taken for the caller, or null once it has been cut.
  TebInterfacedObject* Take() const noexcept;
  // Whether the object has not been cut yet (a look without a count: the caller must know from
  // elsewhere that the object stays).
  bool Linked() const noexcept;
  // From now on the links read empty.
  void Cut() noexcept;

 private:
  TebInterfacedObject* FTarget;  // guarded by the lock of the anchor's address
};

// A non-owning link to a T (a TebInterfacedObject that releases through its anchor).
template <class T>
class TWeakLink {
 public:
  TWeakLink() = default;
  explicit TWeakLink(std::shared_ptr<TWeakLinkAnchor> anchor) noexcept : FAnchor(std::move(anchor)) {}

  // The object, counted for the caller; null when none is linked or it has reached its end.
  TRef<T> Get() const noexcept {
    TebInterfacedObject* target = FAnchor ? FAnchor->Take() : nullptr;
    return TRef<T>::Adopt(static_cast<T*>(target));
  }
  void Reset() noexcept { FAnchor.reset(); }

 private:
  std::shared_ptr<TWeakLinkAnchor> FAnchor;
};

}  // namespace halyard
