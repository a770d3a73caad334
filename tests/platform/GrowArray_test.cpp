#include "platform/GrowArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace halyard {
namespace {

// Items pushed one by one and appended in runs keep their values and order while the block grows
// from a few items past the size the allocator maps on its own (tens of MB), and a moved list
// takes the items with it.
TEST(GrowArray, ItemsSurviveGrowthFromSmallToMappedBlocks) {
  TGrowArray<std::uint32_t> list;
  EXPECT_TRUE(list.empty());
  const std::uint32_t run[] = {7, 8, 9};
  std::size_t expected = 0;
  for (std::uint32_t index = 0; index < 12'000'000; ++index) {
    if (index % 1000 == 0) {
      list.append(run, 3);
      expected += 3;
    }
    list.push_back(index);
    ++expected;
  }
  list.append(run, 0);
  ASSERT_EQ(list.size(), expected);
  std::size_t at = 0;
  bool same = true;
  for (std::uint32_t index = 0; index < 12'000'000 && same; ++index) {
    if (index % 1000 == 0) {
      same = list[at] == 7 && list[at + 1] == 8 && list[at + 2] == 9;
      at += 3;
    }
    same = same && list[at++] == index;
  }
  EXPECT_TRUE(same);

  TGrowArray<std::uint32_t> moved(std::move(list));
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(moved.size(), expected);
  EXPECT_EQ(moved[moved.size() - 1], 11'999'999u);
  EXPECT_EQ(*moved.begin(), 7u);
}

// A run longer than the room left, and room asked for beforehand, both leave the items in place.
TEST(GrowArray, LongRunsAndReservedRoom) {
  struct TPair {
    std::uint64_t first;
    std::uint32_t second;
  };
  TGrowArray<TPair> list;
  list.reserve(5);
  list.emplace_back(TPair{1, 2});
  std::vector<TPair> many(1000);
  for (std::size_t index = 0; index < many.size(); ++index)
    many[index] = {index, static_cast<std::uint32_t>(index * 3)};
  list.append(many.data(), many.size());
  ASSERT_EQ(list.size(), 1001u);
  EXPECT_EQ(list[0].first, 1u);
  EXPECT_EQ(list[1000].first, 999u);
  EXPECT_EQ(list[1000].second, 2997u);
  list.reserve(2);
  EXPECT_EQ(list.size(), 1001u);
  EXPECT_EQ(list.data()[500].second, 1497u);
}

}  // namespace
}  // namespace halyard
