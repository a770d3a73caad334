// Large buffers of the message store (batch segment records, field indexes, assembled text):
// where the system can, their memory is asked for in large pages, so that writing a fresh buffer
// of tens of megabytes takes a page fault per 2 MB instead of one per 4 KB.
#pragma once

#include <cstddef>
#include <new>

namespace halyard {

// From this size on a fresh buffer is worth large pages.
inline constexpr std::size_t kLargeBufferBytes = std::size_t(4) << 20;

// Advises the system that the whole large pages inside [data, data + bytes) will be written soon
// (Linux: transparent huge pages). Only a hint: nothing changes where it is not taken, and
// buffers below kLargeBufferBytes are left alone.
void AdviseLargePages(void* data, std::size_t bytes) noexcept;

// An allocator whose large allocations are advised as above before anything is written to them.
template <typename T>
struct TLargeBufferAllocator {
  using value_type = T;

  TLargeBufferAllocator() = default;
  template <typename U>
  TLargeBufferAllocator(const TLargeBufferAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    void* memory = ::operator new(count * sizeof(T));
    AdviseLargePages(memory, count * sizeof(T));
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t) noexcept { ::operator delete(memory); }

  template <typename U>
  bool operator==(const TLargeBufferAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace halyard
