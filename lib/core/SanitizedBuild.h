// What a build compiled with the address or thread sanitizer needs of the stack.
#pragma once

#include <cstddef>

namespace halyard {

// A sanitized build's frames are several times an unsanitized one's (red zones around every
// local, the thread sanitizer's bookkeeping). A bound on native stack, and a thread's stack that
// must hold a given depth of calls, are this many times larger there, so that they stand for the
// same depth of calls as in the build a practice runs; 1 in that build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kSanitizedStackScale = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr std::size_t kSanitizedStackScale = 4;
#else
inline constexpr std::size_t kSanitizedStackScale = 1;
#endif
#else
inline constexpr std::size_t kSanitizedStackScale = 1;
#endif

}  // namespace halyard
