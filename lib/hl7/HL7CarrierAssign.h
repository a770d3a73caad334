// What the carrier segments' HL7Assign share: the source must offer the carrier's own interface.
#pragma once

#include <string>

#include "core/Exception.h"
#include "core/ebInterface.h"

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

}  // namespace halyard
