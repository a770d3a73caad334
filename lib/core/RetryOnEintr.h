// Repeats a POSIX call that a signal interrupted before it did anything.
#pragma once

#include <cerrno>
#include <utility>

namespace halyard {

// Calls `call()` until it returns something other than -1 with errno EINTR, and returns that.
// Only for calls that may simply be repeated: never close(), and not a wait whose time-out must
// shrink on each round (such a caller keeps its own deadline).
template <typename TCall>
auto RetryOnEintr(TCall&& call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

}  // namespace halyard
