// The per-thread table behind InterfaceCast (core/ebInterfaceBase.h).
#include <cstddef>
#include <cstdint>

#include "core/ebInterfaceBase.h"

namespace halyard::detail {

std::size_t PairCacheSlot(const void* a, const void* b, std::size_t entries) {
  // The first address spread by a multiply, the second folded in, then the 64-bit finaliser of
  // MurmurHash3 so that high bits of either address move the low bits the slot is taken from.
  std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a)) *
                        0x9E3779B97F4A7C15ull ^
                    static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h) & (entries - 1);
}

namespace {

struct TCastEntry {
  const std::type_info* Dynamic = nullptr;
  const std::type_info* Target = nullptr;
  std::ptrdiff_t Offset = 0;
  bool Found = false;
};

constexpr std::size_t kCastEntries = 512;  // a power of two
thread_local TCastEntry gCastTable[kCastEntries];

}  // namespace

void* CachedInterfaceCast(void* full, const std::type_info& dynamicType,
                          const std::type_info& target, void* source, void* (*cast)(void*)) {
  TCastEntry& entry = gCastTable[PairCacheSlot(&dynamicType, &target, kCastEntries)];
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
  TSameEntry& entry = gSameTable[PairCacheSlot(&a, &b, kSameEntries)];
  if (entry.A == &a && entry.B == &b) return entry.Same;
  const bool same = a == b;
  entry = {&a, &b, same};
  return same;
}

}  // namespace halyard
