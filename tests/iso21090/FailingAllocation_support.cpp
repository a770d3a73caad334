// The test program's operator new, which fails one allocation when asked to (FailingAllocation.h).
#include "iso21090/FailingAllocation.h"

#include <cstdlib>
#include <new>

#include "core/SanitizedBuild.h"

#if !HALYARD_SANITIZED_BUILD

namespace {
thread_local int tAllocationsBeforeFailing = 0;
thread_local bool tFailArmed = false;

void* AllocateOrFail(std::size_t size) {
  if (tFailArmed && tAllocationsBeforeFailing-- == 0) {
    tFailArmed = false;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
}  // namespace

// The plain forms go through AllocateOrFail and free; the array and aligned forms keep the
// runtime's own, which pair with themselves.
void* operator new(std::size_t size) { return AllocateOrFail(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return AllocateOrFail(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

#endif

namespace halyard {

void FailAllocationAfter([[maybe_unused]] int allocations) {
#if !HALYARD_SANITIZED_BUILD
  tAllocationsBeforeFailing = allocations;
  tFailArmed = allocations >= 0;
#endif
}

bool AllocationsCanFail() { return !HALYARD_SANITIZED_BUILD; }

}  // namespace halyard
