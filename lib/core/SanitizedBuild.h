// Whether a build is compiled with the address or thread sanitizer, and what it needs of the
// stack.
#pragma once

#include <cstddef>

// 1 in a build with the address or thread sanitizer, whose runtime also owns the allocation
// functions (a program cannot replace them there), else 0.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALYARD_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HALYARD_SANITIZED_BUILD 1
#else
#define HALYARD_SANITIZED_BUILD 0
#endif
#else
#define HALYARD_SANITIZED_BUILD 0
#endif

namespace halyard {

// A sanitized build's frames are several times an unsanitized one's (red zones around every
// local, the thread sanitizer's bookkeeping). A bound on native stack, and a thread's stack that
// must hold a given depth of calls, are this many times larger there, so that they stand for the
// same depth of calls as in the build a practice runs; 1 in that build.
inline constexpr std::size_t kSanitizedStackScale = HALYARD_SANITIZED_BUILD ? 4 : 1;

}  // namespace halyard
