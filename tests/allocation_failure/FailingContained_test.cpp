// A container's objects when memory runs out: taking objects out of the list, or putting a batch
// in, with any of its allocations failing, changes the list whole or leaves it as it was, every
// object still alive and in its place.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/ContainedObjects.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard {
namespace {

using namespace alloctest;

struct TItem {
  explicit TItem(int value) : Value(value) {}
  int Value;
};

struct TState {
  std::vector<const TItem*> Items;
  std::size_t Retired;
  bool operator==(const TState&) const = default;
};

TState StateOf(const TContainedObjects<TItem>& objects) {
  TState state{{}, objects.RetiredCount()};
  for (const std::unique_ptr<TItem>& item : objects) state.Items.push_back(item.get());
  return state;
}

TEST(FailingContained, AChangeThatRunsOutOfMemoryLeavesTheListAsItWas) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  struct TCase {
    const char* Name;
    std::function<void(TContainedObjects<TItem>&, std::vector<std::unique_ptr<TItem>>&)> Change;
  } cases[] = {
      {"remove", [](auto& objects, auto&) { objects.Remove(1); }},
      {"clear", [](auto& objects, auto&) { objects.Clear(); }},
      {"append", [](auto& objects, auto& batch) { objects.Append(std::move(batch)); }},
  };
  for (const TCase& c : cases) {
    bool changed = false;
    for (std::uint64_t k = 1; !changed; ++k) {
      SCOPED_TRACE(std::string(c.Name) + ", allocation " + std::to_string(k) + " failing");
      TContainedObjects<TItem> objects;
      for (int value = 0; value < 3; ++value) objects.Add(std::make_unique<TItem>(value));
      // Retired objects already there, so that a retiring change must make room.
      objects.Add(std::make_unique<TItem>(9));
      objects.Remove(3);
      std::vector<std::unique_ptr<TItem>> batch;
      for (int value = 3; value < 40; ++value) batch.push_back(std::make_unique<TItem>(value));
      const TState before = StateOf(objects);
      bool failed = false;
      try {
        TArmed armed;
        FailOnce(k);
        c.Change(objects, batch);
        failed = Failed();
      } catch (const std::bad_alloc&) {
        EXPECT_TRUE(StateOf(objects) == before);
        EXPECT_EQ(batch.size(), 37u);
        for (std::size_t index = 0; index < objects.size(); ++index)
          EXPECT_EQ(objects[index].Value, static_cast<int>(index));
        continue;
      }
      // No failure is swallowed: the change ran with every allocation it asked for, whole.
      ASSERT_FALSE(failed);
      changed = true;
      EXPECT_EQ(objects.size() + objects.RetiredCount(), 4u + (batch.empty() ? 37u : 0u));
    }
  }
}

// Taking objects out one at a time, from the end or from the front, or clearing the list after
// each object added, the retired list's room grows geometrically: past the objects' own, the
// allocations for n changes stay within a few per doubling, so that no change moves the whole
// retired list each time.
TEST(FailingContained, RoomGrowsGeometrically) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  constexpr std::uint64_t kObjects = 4096;  // a list that doubles its room grows 13 times
  constexpr std::uint64_t kGrowths = 2 * 13;
  const struct {
    const char* Name;
    std::function<void(TContainedObjects<TItem>&)> Change;
    std::uint64_t Own;  // the allocations of the objects the change adds
  } cases[] = {
      {"removing from the end", [](auto& objects) { while (!objects.empty()) objects.Remove(objects.size() - 1); }, 0},
      {"removing from the front", [](auto& objects) { while (!objects.empty()) objects.Remove(0); }, 0},
      {"clearing after each object added",
       [](auto& objects) {
         for (std::uint64_t n = 0; n < kObjects; ++n) {
           objects.Add(std::make_unique<TItem>(static_cast<int>(n)));
           objects.Clear();
         }
       },
       kObjects},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TContainedObjects<TItem> objects;
    for (std::uint64_t value = 0; value < kObjects; ++value) objects.Add(std::make_unique<TItem>(static_cast<int>(value)));
    std::uint64_t asked = 0;
    {
      TArmed armed;
      CountOnly();
      c.Change(objects);
      asked = Allocations();
    }
    EXPECT_LE(asked, c.Own + kGrowths) << "allocations for " << kObjects << " changes";
    EXPECT_EQ(objects.size() + objects.RetiredCount(), c.Own + kObjects);
  }
}

}  // namespace
}  // namespace halyard
