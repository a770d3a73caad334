// What the carrier segments' HL7Assign share: the source must offer the carrier's own interface,
// and it is copied as a whole list or item by item.
#pragma once

#include <cstdint>
#include <string>

#include "core/Exception.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7MessageObjects.h"

namespace halyard {

inline constexpr const char* kSourceShouldSupport = "Source should support ";

// The source as the carrier's interface `I` (named `interfaceName`); raises "Source should
// support <name>" for a null source or one of another kind.
template <class I>
TRef<I> RequireCarrierSource(const TRef<IInterface>& source, const char* interfaceName) {
  TRef<I> from = source ? Supports<I>(source) : TRef<I>();
  if (!from) throw Exception(std::string(kSourceShouldSupport) + interfaceName);
  return from;
}

// Whether `from` is this segment, or another object over the same segment of the same message.
template <class I>
bool IsSameCarrierSegment(THL7MessageSegment& self, const TRef<I>& from) {
  auto* other = dynamic_cast<THL7MessageSegment*>(from.get());
  if (other == nullptr) return false;
  return other == &self || (other->HL7Message().get() == self.HL7Message().get() &&
                            other->GetSegmentIndex() == self.GetSegmentIndex());
}

// Copies the source's list in place of this segment's with `copy` (a list routine, which empties
// the destination first). From this very segment the copy would lose every value, so it is left
// undone.
template <class Segment, class I, class L>
void AssignCarrierList(Segment& self, const TRef<IInterface>& source, const char* interfaceName,
                       TRef<L> (I::*list)(), void (*copy)(const TRef<L>&, const TRef<L>&)) {
  TRef<I> from = RequireCarrierSource<I>(source, interfaceName);
  if (IsSameCarrierSegment(self, from)) return;
  I& to = self;
  copy(((*from).*list)(), (to.*list)());
}

// Copies repeat i of the source into repeat i, for every repeat the source has; further repeats
// of this segment stay.
template <class Segment, class I, class T>
void AssignCarrierItems(Segment& self, const TRef<IInterface>& source, const char* interfaceName,
                        std::int32_t (I::*count)(), TRef<T> (I::*get)(std::int32_t),
                        void (I::*set)(std::int32_t, const TRef<T>&)) {
  TRef<I> from = RequireCarrierSource<I>(source, interfaceName);
  I& to = self;
  const std::int32_t itemCount = ((*from).*count)();
  for (std::int32_t index = 0; index < itemCount; ++index) (to.*set)(index, ((*from).*get)(index));
}

}  // namespace halyard
