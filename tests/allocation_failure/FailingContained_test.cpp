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

#include "allocation_failure/AllocationSweep.h"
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
  // A list with retired objects already there, so that a retiring change must make room, and
  // a batch to put in.
  struct TList {
    TContainedObjects<TItem> Objects;
    std::vector<std::unique_ptr<TItem>> Batch;
    TList() {
      for (int value = 0; value < 3; ++value) Objects.Add(std::make_unique<TItem>(value));
      Objects.Add(std::make_unique<TItem>(9));
      Objects.Remove(3);
      for (int value = 3; value < 40; ++value) Batch.push_back(std::make_unique<TItem>(value));
    }
  };
  for (const TCase& c : cases) {
    std::uint64_t allocations = 0;
    {
      TList whole;
      allocations = AllocationsOf([&] { c.Change(whole.Objects, whole.Batch); });
      EXPECT_EQ(whole.Objects.size() + whole.Objects.RetiredCount(),
                4u + (whole.Batch.empty() ? 37u : 0u));
    }
    // No failure is swallowed: a change that ends ran with every allocation it asked for.
    Sweep(c.Name, allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
      TList list;
      const TState before = StateOf(list.Objects);
      EXPECT_EQ(Failing([&] { c.Change(list.Objects, list.Batch); }, arm, k), "out of memory");
      EXPECT_TRUE(StateOf(list.Objects) == before);
      EXPECT_EQ(list.Batch.size(), 37u);
      for (std::size_t index = 0; index < list.Objects.size(); ++index)
        EXPECT_EQ(list.Objects[index].Value, static_cast<int>(index));
      return std::string("left as it was");
    });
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
