// Large-page advice through madvise(MADV_HUGEPAGE), and prefaulting through
// madvise(MADV_POPULATE_WRITE).
#include "platform/LargePages.h"

#include <sys/mman.h>
#include <unistd.h>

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

bool PrefaultPages(void* memory, std::size_t size) noexcept {
#ifdef MADV_POPULATE_WRITE
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (memory == nullptr || size == 0 || start > UINTPTR_MAX - size) return false;
  const std::uintptr_t first = start & ~(page - 1);
  return madvise(reinterpret_cast<void*>(first), start + size - first, MADV_POPULATE_WRITE) == 0;
#else
  (void)memory;
  (void)size;
  return false;
#endif
}

}  // namespace halyard
