// What the carrier segments' HL7Assign share: the source must offer the carrier's own interface.
#pragma once

#include <string>

#include "core/Exception.h"
#include "core/ebInterface.h"
#include "hl7/HL7MessageObjects.h"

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

}  // namespace halyard
