// A growing list of plain items whose large blocks grow without being copied.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace halyard {

// A list of plain items that only grows, kept in one block grown by realloc: once the block is
// large the system allocator moves its pages to the larger place instead of copying them, so a
// list of hundreds of MB costs its own pages once, not twice over in the copies of its growth.
// Small pages: a list filled front to back gets fresh large pages slower than small ones (the
// system first compacts memory to find them).
template <class T>
class TGrowArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TGrowArray() = default;
  TGrowArray(const TGrowArray&) = delete;
  TGrowArray& operator=(const TGrowArray&) = delete;
  TGrowArray(TGrowArray&& other) noexcept
      : FItems(std::exchange(other.FItems, nullptr)),
        FSize(std::exchange(other.FSize, 0)),
        FCapacity(std::exchange(other.FCapacity, 0)) {}
  ~TGrowArray() { std::free(FItems); }

  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T* data() { return FItems; }
  const T* data() const { return FItems; }
  T& operator[](std::size_t index) { return FItems[index]; }
  const T& operator[](std::size_t index) const { return FItems[index]; }
  const T* begin() const { return FItems; }
  const T* end() const { return FItems + FSize; }

  void reserve(std::size_t capacity) {
    if (capacity > FCapacity) Grow(capacity);
  }
  void push_back(const T& item) {
    if (FSize == FCapacity) Grow(FSize + 1);
    FItems[FSize++] = item;
  }
  template <class... A>
  void emplace_back(A&&... arguments) {
    push_back(T(std::forward<A>(arguments)...));
  }
  void append(const T* items, std::size_t count) {
    if (count > FCapacity - FSize) Grow(FSize + count);
    if (count > 0) std::memcpy(static_cast<void*>(FItems + FSize), items, count * sizeof(T));
    FSize += count;
  }

 private:
  void Grow(std::size_t least) {
    std::size_t capacity = FCapacity < 16 ? 16 : FCapacity;
    while (capacity < least) {
      if (capacity > static_cast<std::size_t>(-1) / (2 * sizeof(T)))
        throw std::bad_array_new_length();
      capacity *= 2;
    }
    void* grown = std::realloc(FItems, capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    FItems = static_cast<T*>(grown);
    FCapacity = capacity;
  }

  T* FItems = nullptr;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
};

}  // namespace halyard
