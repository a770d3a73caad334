// The per-thread table behind InterfaceCast (core/ebInterfaceBase.h).
#include <cstddef>
#include <cstdint>

#include "core/ebInterfaceBase.h"

namespace halyard::detail {

namespace {

struct TCastEntry {
  const std::type_info* Dynamic = nullptr;
  const std::type_info* Target = nullptr;
  std::ptrdiff_t Offset = 0;
  bool Found = false;
};

constexpr std::size_t kCastEntries = 512;  // a power of two
thread_local TCastEntry gCastTable[kCastEntries];

std::size_t Slot(const std::type_info& dynamicType, const std::type_info& target) {
  const auto a = reinterpret_cast<std::uintptr_t>(&dynamicType);
  const auto b = reinterpret_cast<std::uintptr_t>(&target);
  std::uintptr_t h = (a >> 3) * 0x9E3779B97F4A7C15ull ^ (b >> 3);
  h ^= h >> 29;
  return static_cast<std::size_t>(h) & (kCastEntries - 1);
}

}  // namespace

void* CachedInterfaceCast(void* full, const std::type_info& dynamicType,
                          const std::type_info& target, void* source, void* (*cast)(void*)) {
  TCastEntry& entry = gCastTable[Slot(dynamicType, target)];
  if (entry.Dynamic == &dynamicType && entry.Target == &target)
    return entry.Found ? static_cast<char*>(full) + entry.Offset : nullptr;
  void* result = cast(source);
  entry.Dynamic = &dynamicType;
  entry.Target = &target;
  entry.Found = result != nullptr;
  entry.Offset = result ? static_cast<char*>(result) - static_cast<char*>(full) : 0;
  return result;
}

}  // namespace halyard::detail

namespace halyard {

namespace {

struct TSameEntry {
  const std::type_info* A = nullptr;
  const std::type_info* B = nullptr;
  bool Same = false;
};

constexpr std::size_t kSameEntries = 256;  // a power of two
thread_local TSameEntry gSameTable[kSameEntries];

}  // namespace

bool detail::SameClassByName(const std::type_info& a, const std::type_info& b) {
  const auto x = reinterpret_cast<std::uintptr_t>(&a);
  const auto y = reinterpret_cast<std::uintptr_t>(&b);
  std::uintptr_t h = (x >> 3) * 0x9E3779B97F4A7C15ull ^ (y >> 3);
  h ^= h >> 29;
  TSameEntry& entry = gSameTable[static_cast<std::size_t>(h) & (kSameEntries - 1)];
  if (entry.A == &a && entry.B == &b) return entry.Same;
  const bool same = a == b;
  entry = {&a, &b, same};
  return same;
}

}  // namespace halyard
