// The global allocation functions of a program that tries its failure paths: plain malloc and
// free, with the failures FailingAllocations.h arms counted per thread.
#include "support/alloc/FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace halyard::alloctest {
namespace {

// Each GiveMemoryBack starts a new span; a plan armed in an earlier one no longer fails.
std::atomic<std::uint64_t> gSpan{0};
// Allocations failed on purpose, on every thread.
std::atomic<std::uint64_t> gRefused{0};

// One thread's plan. Arming replaces it whole, while disarming clears only Armed, so Count and
// Failed can still be read afterwards.
struct TPlan {
  bool Armed = false;
  bool Persistent = false;
  bool Failed = false;
  std::uint64_t Count = 0;
  std::uint64_t FailAt = 0;  // 0: none
  // The value of gSpan at arming; once gSpan has moved on, the plan fails nothing more.
  std::uint64_t Span = 0;
};
// Constant-initialised, so reading it from operator new needs nothing made first.
thread_local TPlan tPlan;

void Arm(std::uint64_t failAt, bool persistent) {
  tPlan = TPlan{true, persistent, false, 0, failAt, gSpan.load()};
}

#if HALYARD_ALLOCATIONS_CAN_FAIL
// Whether this allocation is to fail; counts it.
bool FailsNow() noexcept {
  TPlan& plan = tPlan;
  if (!plan.Armed) return false;
  // Counted before the tests below, so a CountOnly plan (FailAt 0) and a plan from an earlier span
  // still count.
  ++plan.Count;
  if (plan.FailAt == 0) return false;
  if (plan.Span != gSpan.load(std::memory_order_relaxed)) return false;
  // With FailAt 3, a single failure hits allocation 3 only; a persistent plan fails 3, 4, 5 and so
  // on.
  const bool fails = plan.Persistent ? plan.Count >= plan.FailAt : plan.Count == plan.FailAt;
  if (fails) {
    plan.Failed = true;
    gRefused.fetch_add(1, std::memory_order_relaxed);
  }
  return fails;
}

void* Allocate(std::size_t size) {
  if (FailsNow()) throw std::bad_alloc();
  // malloc(0) may answer null, which would look like exhausted memory here, so a request for no
  // bytes takes one.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (FailsNow()) throw std::bad_alloc();
  const auto align = static_cast<std::size_t>(alignment);
  // Rounds up to a multiple of the alignment, as aligned_alloc may require: 20 bytes at 16 give
  // (20 + 15) / 16 * 16 = 32. A size of 0 stays 0 and is replaced by one whole alignment below.
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* memory = std::aligned_alloc(align, rounded ? rounded : align)) return memory;
  throw std::bad_alloc();
}
#endif

}  // namespace

void FailOnce(std::uint64_t n) { Arm(n, false); }
void FailFrom(std::uint64_t n) { Arm(n, true); }
void CountOnly() { Arm(0, false); }
void Disarm() { tPlan.Armed = false; }
std::uint64_t Allocations() { return tPlan.Count; }
bool Failed() { return tPlan.Failed; }
// Plans are thread-local, so another thread's cannot be reached from here; moving the shared span
// on makes all of them stale at once.
void GiveMemoryBack() { gSpan.fetch_add(1); }
std::uint64_t Refused() { return gRefused.load(); }

}  // namespace halyard::alloctest

#if HALYARD_ALLOCATIONS_CAN_FAIL
using halyard::alloctest::Allocate;
using halyard::alloctest::AllocateAligned;

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Goes through the throwing path and turns the exception into null, so nothrow allocations are
// counted and failed by the same plan.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
// Every form of delete ends in free, which takes memory from malloc and aligned_alloc alike, so
// size and alignment are ignored. None of them touches the plan: freeing is neither counted nor
// failed.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
// The nothrow forms of delete are called by the language itself, when a constructor throws after a
// nothrow new.
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
#endif  // HALYARD_ALLOCATIONS_CAN_FAIL
