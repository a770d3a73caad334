// Allocations that fail on purpose, for trying a program's failure paths: linked into a test
// program of its own (halyard_failing_allocations replaces the global operator new and delete),
// it counts the allocations of the thread that arms it and fails the one asked for, or every one
// from it on, as a heap that has run out would.
#pragma once

#include <cstdint>

namespace halyard::alloctest {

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

// Disarms when it goes, whatever leaves the scope.
class TArmed {
 public:
  TArmed() = default;
  TArmed(const TArmed&) = delete;
  TArmed& operator=(const TArmed&) = delete;
  ~TArmed() { Disarm(); }
};

}  // namespace halyard::alloctest
