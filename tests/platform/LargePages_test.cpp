#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace halyard {
namespace {

// Only the whole large-page stretches inside a buffer are advised, and the buffer is used as
// before. Where the system takes no advice every answer is 0.
TEST(LargePages, OnlyWholeStretchesInsideTheBufferAreAdvised) {
  constexpr std::size_t kPage = kLargePageSize;
  std::unique_ptr<char, decltype(&std::free)> block(
      static_cast<char*>(std::aligned_alloc(kPage, 8 * kPage)), &std::free);
  ASSERT_TRUE(block);
  char* const base = block.get();
  const bool advised = AdviseLargePages(base, 8 * kPage) != 0;
  struct Case {
    const char* Name;
    std::size_t Offset;
    std::size_t Size;
    std::size_t Advised;
  };
  const Case cases[] = {
      {"aligned, whole", 0, 8 * kPage, 8 * kPage},
      {"aligned, a page and a half", 0, kPage + kPage / 2, kPage},
      {"off by 4 KB", 4096, 6 * kPage, 5 * kPage},
      {"off by 4 KB, two pages less 8 KB", 4096, 2 * kPage - 8192, 0},
      {"under one page", kPage, kPage - 1, 0},
      {"empty", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AdviseLargePages(base + c.Offset, c.Size), advised ? c.Advised : 0);
  }
  EXPECT_EQ(AdviseLargePages(nullptr, 8 * kPage), 0u);
  std::memset(base, 0x5A, 8 * kPage);
  EXPECT_EQ(base[0], 0x5A);
  EXPECT_EQ(base[8 * kPage - 1], 0x5A);
}

}  // namespace
}  // namespace halyard
