// Tokens, look-ups and the references the interface map holds.
#include "collections/InterfaceMap.h"

#include <gtest/gtest.h>

#include "core/Exception.h"

namespace halyard {
namespace {

// Counts how often its objects are destroyed, so a test sees every reference the map drops.
class TMapProbe : public TebInterfacedObject {
 public:
  explicit TMapProbe(int& destroyed) : FDestroyed(destroyed) {}
  ~TMapProbe() override { ++FDestroyed; }

 private:
  int& FDestroyed;
};

class InterfaceMapTest : public ::testing::Test {
 protected:
  TRef<IInterface> NewProbe() { return MakeRef<TMapProbe>(FDestroyed); }
  static std::int32_t RefsOf(const TRef<IInterface>& item) {
    return dynamic_cast<TebInterfacedObject*>(item.get())->Refcount();
  }
  int FDestroyed = 0;
  TInterfaceMap FMap;
};

TEST_F(InterfaceMapTest, TokensAreUpperCasedOnPutAndLookUp) {
  TRef<IInterface> item = NewProbe();
  EXPECT_EQ(FMap.Put("abc", item), 0);
  EXPECT_EQ(FMap.Indexof("ABC"), item);
  EXPECT_EQ(FMap.MapIndex("Abc"), 0);
  EXPECT_EQ(FMap.GetStrings(0), "ABC");
  EXPECT_EQ(FMap.MapIndex("abd"), -1);
  EXPECT_EQ(FMap.Indexof("abd"), nullptr);

  // Only ASCII letters fold; other bytes are kept as they are.
  FMap.Put("grüße", item);
  EXPECT_EQ(FMap.GetStrings(1), "GRüßE");
  EXPECT_EQ(FMap.Indexof("Grüße"), item);

  // Even a case-sensitive map finds entries whatever case the caller uses.
  FMap.SetCaseSensitive(true);
  EXPECT_EQ(FMap.MapIndex("aBc"), 0);
}

TEST_F(InterfaceMapTest, IntegerTokensAreTheirDecimalText) {
  TRef<IInterface> item = NewProbe();
  FMap.Put(17, item);
  EXPECT_EQ(FMap.Indexof("17"), item);
  EXPECT_EQ(FMap.Indexof(17), item);
  EXPECT_TRUE(FMap.Remove(17));
  EXPECT_EQ(FMap.Count(), 0);
  EXPECT_EQ(RefsOf(item), 1);
}

TEST_F(InterfaceMapTest, PutNeverReplacesAndRemoveTakesTheFirstEntry) {
  TRef<IInterface> first = NewProbe();
  TRef<IInterface> second = NewProbe();
  FMap.Put("key", first);
  FMap.Put("KEY", second);
  EXPECT_EQ(FMap.Count(), 2);
  EXPECT_EQ(FMap.Indexof("key"), first);

  TRef<IInterface> removed;
  EXPECT_TRUE(FMap.Remove("Key", removed));
  EXPECT_EQ(removed, first);
  EXPECT_EQ(FMap.Count(), 1);
  // The map's reference went to the caller: ours, the test's own and nothing else.
  EXPECT_EQ(RefsOf(first), 2);
  EXPECT_EQ(FMap.Indexof("key"), second);

  removed = NewProbe();
  EXPECT_FALSE(FMap.Remove("missing", removed));
  EXPECT_EQ(removed, nullptr);
}

TEST_F(InterfaceMapTest, HoldsExactlyOneReferencePerEntry) {
  {
    TRef<IInterface> shared = NewProbe();
    TRef<IInterface> single = NewProbe();
    FMap.Put("a", shared);
    FMap.Put("b", shared);
    FMap.Put("c", single);
    EXPECT_EQ(RefsOf(shared), 3);
    EXPECT_EQ(FMap.Item(2), single);
    EXPECT_EQ(RefsOf(single), 2);  // Item's reference is the caller's and went with it
  }
  EXPECT_EQ(FDestroyed, 0);
  FMap.Delete(0);
  EXPECT_EQ(FDestroyed, 0);
  FMap.Clear();
  EXPECT_EQ(FDestroyed, 2);
  EXPECT_EQ(FMap.Count(), 0);
}

TEST_F(InterfaceMapTest, DestructionDropsEveryReference) {
  {
    TInterfaceMap map;
    map.Put("x", NewProbe());
    map.Put("y", NewProbe());
    map.InsertItem(0, "z", NewProbe());
    EXPECT_EQ(FDestroyed, 0);
  }
  EXPECT_EQ(FDestroyed, 3);
}

TEST_F(InterfaceMapTest, SetItemAndInsertItemKeepTheTokenAsGiven) {
  TRef<IInterface> old = NewProbe();
  TRef<IInterface> replacement = NewProbe();
  FMap.Put("one", old);
  FMap.SetItem(0, "Mixed=Case", replacement);
  EXPECT_EQ(RefsOf(old), 1);
  EXPECT_EQ(RefsOf(replacement), 2);
  EXPECT_EQ(FMap.GetStrings(0), "Mixed=Case");
  EXPECT_EQ(FMap.GetNames(0), "Mixed");
  EXPECT_EQ(FMap.GetValueFromIndex(0), "Case");
  // The map compares without case by default, so the upper-cased look-up still finds it.
  EXPECT_EQ(FMap.Indexof("mixed=case"), replacement);

  // Replacing an entry by the interface it already holds keeps it alive.
  FMap.SetItem(0, "Same", FMap.Item(0));
  EXPECT_EQ(RefsOf(replacement), 2);

  FMap.InsertItem(0, "front", old);
  EXPECT_EQ(FMap.GetStrings(0), "front");
  EXPECT_EQ(FMap.Item(1), replacement);
  FMap.Exchange(0, 1);
  EXPECT_EQ(FMap.Item(0), replacement);
  FMap.SetStrings(1, "renamed");
  EXPECT_EQ(FMap.MapIndex("RENAMED"), 1);
}

TEST_F(InterfaceMapTest, SortOrdersByToken) {
  TRef<IInterface> b = NewProbe();
  TRef<IInterface> a = NewProbe();
  FMap.Put("b", b);
  FMap.Put("a", a);
  FMap.Sort();
  EXPECT_EQ(FMap.GetStrings(0), "A");
  EXPECT_EQ(FMap.Item(0), a);
  EXPECT_EQ(FMap.Item(1), b);
}

TEST_F(InterfaceMapTest, MisuseRaises) {
  TRef<IInterface> item = NewProbe();
  FMap.Put("a", item);
  EXPECT_THROW(FMap.Put("nil", nullptr), EAssertionFailed);
  EXPECT_THROW(FMap.Item(1), EListError);
  EXPECT_THROW(FMap.Delete(-1), EListError);
  EXPECT_THROW(FMap.SetItem(3, "x", item), EListError);
  EXPECT_THROW(FMap.Exchange(0, 1), EListError);
  EXPECT_THROW(FMap.GetStrings(1), EListError);
  EXPECT_EQ(RefsOf(item), 2);

  FMap.SetSorted(true);
  FMap.SetDuplicates(dupError);
  EXPECT_THROW(FMap.Put("A", item), EListError);
  // A sorted map that ignores duplicates stores nothing and so takes no reference.
  FMap.SetDuplicates(dupIgnore);
  EXPECT_EQ(FMap.Put("a", item), 0);
  EXPECT_EQ(FMap.Count(), 1);
  EXPECT_EQ(RefsOf(item), 2);
}

}  // namespace
}  // namespace halyard
