// Memory of the light XML model. Parsing makes many small objects at once (elements, their lists,
// attributes, text nodes); while a TXMLParseArena is open on a thread, the model's objects and
// list buffers made on that thread are cut from large blocks instead of one heap allocation each.
// Every object is still freed one by one through its owner (unique_ptr, list), and may outlive
// its document or move to another thread: a block set is returned to the heap when the last
// object cut from it is freed. Objects made outside a parse come from the heap as usual.
#pragma once

#include <cstddef>
#include <new>

namespace halyard {

// Memory for one object or buffer of the model, aligned for pointers (types needing more use the
// global aligned allocation): from the open parse arena, else the heap.
void* XMLLiteAllocate(std::size_t size);
// Frees memory from XMLLiteAllocate, wherever it came from; null is ignored.
void XMLLiteFree(void* memory) noexcept;

// Routes the model's allocations on this thread into a new block set while it lives. Scopes nest
// (the inner one wins until it closes). Not copyable.
class TXMLParseArena {
 public:
  TXMLParseArena();
  ~TXMLParseArena();
  TXMLParseArena(const TXMLParseArena&) = delete;
  TXMLParseArena& operator=(const TXMLParseArena&) = delete;

 private:
  struct TXMLLiteArena* FArena;
  struct TXMLLiteArena* FPrevious;
};

// The allocator of the model's list buffers.
template <class T>
struct TXMLLiteAllocator {
  using value_type = T;
  TXMLLiteAllocator() = default;
  template <class U>
  TXMLLiteAllocator(const TXMLLiteAllocator<U>&) {}
  static_assert(alignof(T) <= alignof(void*));
  T* allocate(std::size_t count) { return static_cast<T*>(XMLLiteAllocate(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t) noexcept { XMLLiteFree(memory); }
  template <class U>
  bool operator==(const TXMLLiteAllocator<U>&) const {
    return true;
  }
};

}  // namespace halyard
