// Interface casts of the ISO values: the cast that answers null, and the one that raises the
// platform's interface-cast failure.
#pragma once

#include "core/Exception.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

inline constexpr const char* kIsoInterfaceNotSupported = "Interface not supported";

// `value` through interface I; null when it is absent or lacks I.
template <class I>
TRef<I> IsoQuery(IInterface* value) {
  return TRef<I>(value ? InterfaceCast<I>(value) : nullptr);
}

// `value` through interface I; EInvalidCast "Interface not supported" when it lacks I.
template <class I>
TRef<I> IsoCast(IInterface* value) {
  TRef<I> cast = IsoQuery<I>(value);
  if (!cast) throw EInvalidCast(kIsoInterfaceNotSupported);
  return cast;
}

}  // namespace halyard
