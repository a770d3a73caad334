// What a build compiled with the address or thread sanitizer changes: the stack it needs, and
// whether it is one.
#pragma once

#include <cstddef>

namespace halyard {

// Whether this build is compiled with the address or thread sanitizer (GCC names them with
// macros, clang with __has_feature): their runtimes replace the C heap, reserve shadow memory
// up front and pad every global and local with red zones.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// A sanitized build's frames are several times an unsanitized one's (red zones around every
// local, the thread sanitizer's bookkeeping). A bound on native stack, and a thread's stack that
// must hold a given depth of calls, are this many times larger there, so that they stand for the
// same depth of calls as in the build a practice runs; 1 in that build.
inline constexpr std::size_t kSanitizedStackScale = kSanitizedBuild ? 4 : 1;

}  // namespace halyard
