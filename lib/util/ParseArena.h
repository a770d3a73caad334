// Memory of document models built by parsers (the light XML model, the JSON values). Parsing makes
// many small objects at once; while a TParseArena is open on a thread, the objects and list
// buffers of such models made on that thread are cut from large blocks instead of one heap
// allocation each. Every object is still freed one by one through its owner (reference count,
// unique_ptr, list), and may outlive its document or move to another thread: a block set is
// returned to the heap when the last object cut from it is freed. Objects made outside a parse
// come from the heap as usual.
#pragma once

#include <cstddef>
#include <new>

namespace halyard {

// Memory for one object or buffer of a model, aligned for pointers (types needing more use the
// global aligned allocation): from the open parse arena, else the heap.
void* ParseArenaAllocate(std::size_t size);
// Frees memory from ParseArenaAllocate, wherever it came from; null is ignored.
void ParseArenaFree(void* memory) noexcept;
// ParseArenaFree of memory allocated with `size`: on the thread whose parse cut it, while that
// parse runs, a small piece is kept for the next allocation of the same size.
void ParseArenaFreeSized(void* memory, std::size_t size) noexcept;

// Routes the models' allocations on this thread into a new block set while it lives. Scopes nest
// (the inner one wins until it closes). Not copyable.
class TParseArena {
 public:
  TParseArena();
  ~TParseArena();
  TParseArena(const TParseArena&) = delete;
  TParseArena& operator=(const TParseArena&) = delete;

 private:
  struct TParseBlockSet* FArena;
  struct TParseBlockSet* FPrevious;
};

// While alive on a thread, the frees of pieces on that thread are counted there and taken off
// their block set's count together: when the outermost batch closes, or when a piece of another
// block set is freed. A model freed inside a batch then needs no locked instruction per object.
// A block set goes back to the heap only once its count is taken off, so at the latest when the
// batch closes. Batches nest; not copyable.
class TParseArenaFreeBatch {
 public:
  TParseArenaFreeBatch() noexcept;
  ~TParseArenaFreeBatch();
  TParseArenaFreeBatch(const TParseArenaFreeBatch&) = delete;
  TParseArenaFreeBatch& operator=(const TParseArenaFreeBatch&) = delete;
};

// Base of a model's classes: their objects come from the open parse arena (over-aligned classes
// from the heap). Deleting through a virtual destructor finds these operators.
struct TParseArenaObject {
  static void* operator new(std::size_t size) { return ParseArenaAllocate(size); }
  static void operator delete(void* memory) noexcept { ParseArenaFree(memory); }
  static void* operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
  }
  static void operator delete(void* memory, std::align_val_t alignment) noexcept {
    ::operator delete(memory, alignment);
  }
};

// The allocator of a model's list buffers.
template <class T>
struct TParseArenaAllocator {
  using value_type = T;
  TParseArenaAllocator() = default;
  template <class U>
  TParseArenaAllocator(const TParseArenaAllocator<U>&) {}
  static_assert(alignof(T) <= alignof(void*));
  T* allocate(std::size_t count) { return static_cast<T*>(ParseArenaAllocate(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t count) noexcept {
    ParseArenaFreeSized(memory, count * sizeof(T));
  }
  template <class U>
  bool operator==(const TParseArenaAllocator<U>&) const {
    return true;
  }
};

}  // namespace halyard
