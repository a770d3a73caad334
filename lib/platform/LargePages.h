// Large buffers backed by large pages (Linux transparent huge pages): memory filled once then
// costs one page fault per 2 MB instead of one per 4 KB.
#pragma once

#include <cstddef>
#include <new>

namespace halyard {

// The span of one large page.
inline constexpr std::size_t kLargePageSize = std::size_t(2) << 20;

// Asks the system to back the whole large-page stretches inside [memory, memory + size) with
// large pages when they are first touched; the bytes before the first and after the last
// boundary stay as they are. Advice only: the memory is used the same either way. Returns the
// bytes advised, 0 when no whole stretch fits or the system takes no such advice.
std::size_t AdviseLargePages(void* memory, std::size_t size) noexcept;

// Makes the pages of [memory, memory + size) present and writable in one call, as the first
// write of each would one fault at a time: a large room about to be filled gets its (large) pages
// at once, while the system has them at hand, instead of fault by fault while it is written.
// Advice only; returns false when the system takes no such call.
bool PrefaultPages(void* memory, std::size_t size) noexcept;

// Allocator of lists that may grow large: a buffer of kLargeBufferSize bytes or more is advised
// to large pages as it is made, so the pages a growing list copies itself into cost one fault
// per 2 MB.
inline constexpr std::size_t kLargeBufferSize = 2 * kLargePageSize;

template <class T>
struct TLargePageAllocator {
  using value_type = T;
  TLargePageAllocator() = default;
  template <class U>
  TLargePageAllocator(const TLargePageAllocator<U>&) {}
  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    T* memory = static_cast<T*>(::operator new(count * sizeof(T)));
    if (count * sizeof(T) >= kLargeBufferSize) AdviseLargePages(memory, count * sizeof(T));
    return memory;
  }
  void deallocate(T* memory, std::size_t) noexcept { ::operator delete(memory); }
  template <class U>
  bool operator==(const TLargePageAllocator<U>&) const {
    return true;
  }
};

}  // namespace halyard
