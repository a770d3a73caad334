// Large-page advice through madvise(MADV_HUGEPAGE).
#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace halyard {

std::size_t AdviseLargePages(void* memory, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  if (memory == nullptr || size < kLargePageSize || start > UINTPTR_MAX - size) return 0;
  const std::uintptr_t first = (start + kLargePageSize - 1) & ~(kLargePageSize - 1);
  const std::uintptr_t last = (start + size) & ~(kLargePageSize - 1);
  if (last <= first) return 0;
  if (madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0) return 0;
  return last - first;
#else
  (void)memory;
  (void)size;
  return 0;
#endif
}

}  // namespace halyard
