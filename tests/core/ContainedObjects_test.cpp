// The objects of a container: one taken out while a caller holds it lives until the container
// goes, and only then is freed.
#include "core/ContainedObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {
namespace {

class IItem : public virtual IInterface {
 public:
  virtual std::string Name() = 0;
};

// Writes its name into the caller's set when it is destroyed, which is how the tests see the
// moment of freeing. The set is kept by reference, so it must be declared before, and so outlive,
// whatever holds the items.
class TItem : public TebInterfacedObject, public virtual IItem {
 public:
  TItem(std::string name, std::set<std::string>& freed) : FName(std::move(name)), FFreed(freed) {}
  ~TItem() override { FFreed.insert(FName); }
  std::string Name() override { return FName; }

 private:
  std::string FName;
  std::set<std::string>& FFreed;
};

class IHolder : public virtual IInterface {};

class THolder : public TebInterfacedObject, public virtual IHolder {
 public:
  explicit THolder(std::set<std::string>& freed) : FFreed(freed) {}
  // The list owns the new item through the unique_ptr, while the answer is a counted reference to
  // the same item. Such a reference keeps the holder alive, not just the item.
  TRef<IItem> Add(const std::string& name) {
    return TRef<IItem>(&FItems.Add(std::unique_ptr<TItem>(
        CreateContained<TItem>(static_cast<IHolder*>(this), name, FFreed))));
  }
  TContainedObjects<TItem> FItems;

 private:
  std::set<std::string>& FFreed;
};

std::vector<std::string> Names(const TContainedObjects<TItem>& items) {
  std::vector<std::string> names;
  for (const std::unique_ptr<TItem>& item : items) names.push_back(item->Name());
  return names;
}

TEST(ContainedObjects, AnObjectTakenOutLivesAsLongAsItsContainer) {
  std::set<std::string> freed;
  TRef<IItem> held;
  TRef<IItem> removed;
  {
    TRef<THolder> holder = MakeRef<THolder>(freed);
    held = holder->Add("a");
    holder->Add("b");
    removed = holder->Add("c");
    holder->Add("d");
    // The index counts from zero, so 2 takes out "c", which `removed` still refers to. The rest
    // keep their order.
    holder->FItems.Remove(2);
    EXPECT_EQ(Names(holder->FItems), (std::vector<std::string>{"a", "b", "d"}));
    holder->FItems.Clear();
    EXPECT_TRUE(holder->FItems.empty());
    // Four are waiting to be freed: "c" from Remove, and "a", "b" and "d" from Clear.
    EXPECT_EQ(holder->FItems.RetiredCount(), 4u);
    std::vector<std::unique_ptr<TItem>> batch;
    batch.emplace_back(THolder::CreateContained<TItem>(static_cast<IHolder*>(holder.get()), "e",
                                                       freed));
    holder->FItems.Append(std::move(batch));
    EXPECT_EQ(Names(holder->FItems), (std::vector<std::string>{"e"}));
  }
  // The references on the objects keep the container, and so every object, alive.
  EXPECT_TRUE(freed.empty());
  EXPECT_EQ(held->Name(), "a");
  EXPECT_EQ(removed->Name(), "c");
  // The local `holder` is already gone, so `removed` is now the last reference that keeps the
  // container. Letting that go as well frees the four retired items together with "e", which was
  // still in the list.
  held = nullptr;
  EXPECT_TRUE(freed.empty());
  removed = nullptr;
  EXPECT_EQ(freed, (std::set<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(ContainedObjects, FreeRetiredFreesOnlyWhatWasTakenOut) {
  std::set<std::string> freed;
  TRef<THolder> holder = MakeRef<THolder>(freed);
  holder->Add("a");
  holder->Add("b");
  // The references that Add answered were dropped at once, so nobody uses "a" when FreeRetired
  // destroys it while the holder lives on.
  holder->FItems.Remove(0);
  holder->FItems.FreeRetired();
  EXPECT_EQ(freed, (std::set<std::string>{"a"}));
  EXPECT_EQ(Names(holder->FItems), (std::vector<std::string>{"b"}));
  EXPECT_EQ(holder->FItems.RetiredCount(), 0u);
}

}  // namespace
}  // namespace halyard
