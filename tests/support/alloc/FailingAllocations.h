// Allocations that fail on purpose, for trying a program's failure paths: linked into a test
// program of its own (halyard_failing_allocations replaces the global operator new and delete),
// it counts the allocations of the thread that arms it and fails the one asked for, or every one
// from it on, as a heap that has run out would.
#pragma once

#include <cstdint>

// Under ThreadSanitizer the runtime has every form of the global operator new and delete as its
// own (its hooks observe allocations and cannot fail them), so this file defines none there: the
// arming functions below count and fail nothing, and a case that arms skips, saying why
// (kAllocationsCanFail, kWhyAllocationsCannotFail), while the program's other cases run as usual.
#if !defined(HALYARD_ALLOCATIONS_CAN_FAIL)
#if defined(__SANITIZE_THREAD__)
#define HALYARD_ALLOCATIONS_CAN_FAIL 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HALYARD_ALLOCATIONS_CAN_FAIL 0
#endif
#endif
#endif
#if !defined(HALYARD_ALLOCATIONS_CAN_FAIL)
#define HALYARD_ALLOCATIONS_CAN_FAIL 1
#endif

namespace halyard::alloctest {

inline constexpr bool kAllocationsCanFail = HALYARD_ALLOCATIONS_CAN_FAIL;
inline constexpr const char* kWhyAllocationsCannotFail =
    "ThreadSanitizer's runtime holds operator new and delete: no allocation can fail here";

// The n-th allocation of this thread from now fails (1: the next one); only that one.
void FailOnce(std::uint64_t n);
// The n-th allocation of this thread from now and every later one fail, until Disarm.
void FailFrom(std::uint64_t n);
// Counts this thread's allocations from now on and fails none.
void CountOnly();
// Stops counting and failing.
void Disarm();
// The allocations this thread asked for since it last armed.
std::uint64_t Allocations();
// Whether an allocation failed on purpose since this thread last armed.
bool Failed();
// Memory comes back for every thread: what any thread armed before fails nothing from now on
// (it still counts until that thread arms again or disarms).
void GiveMemoryBack();
// The allocations failed on purpose so far, on every thread.
std::uint64_t Refused();

// Disarms when it goes, whatever leaves the scope.
class TArmed {
 public:
  TArmed() = default;
  TArmed(const TArmed&) = delete;
  TArmed& operator=(const TArmed&) = delete;
  ~TArmed() { Disarm(); }
};

}  // namespace halyard::alloctest
