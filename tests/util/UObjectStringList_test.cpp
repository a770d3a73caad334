// The object string list: an owning list frees the objects of deleted and cleared entries and
// those it still holds when it goes; a list that does not own them leaves them alive.
#include <gtest/gtest.h>

#include "util/UObjectStringList.h"

namespace halyard {
namespace {

// Counts how many of its kind are alive.
class TCountedObject : public TObject {
 public:
  explicit TCountedObject(int& alive) : FAlive(alive) { ++FAlive; }
  ~TCountedObject() override { --FAlive; }

 private:
  int& FAlive;
};

TEST(ObjectStringList, OwningAndNotOwning) {
  struct {
    bool owns;
    int aliveAfterDelete;  // of three, after deleting one
    int aliveAfterClear;   // after clearing the rest
  } cases[] = {{true, 2, 0}, {false, 3, 3}};
  for (const auto& c : cases) {
    int alive = 0;
    TCountedObject* objects[3];
    {
      TObjectStringList list(c.owns);
      EXPECT_EQ(list.OwnsObjects(), c.owns);
      for (auto*& object : objects) list.AddObject("entry", object = new TCountedObject(alive));
      list.Delete(1);
      EXPECT_EQ(alive, c.aliveAfterDelete) << c.owns;
      EXPECT_EQ(list.Count(), 2);
      EXPECT_EQ(list.Object(1), objects[2]);
      list.Clear();
      EXPECT_EQ(alive, c.aliveAfterClear) << c.owns;
      EXPECT_EQ(list.Count(), 0);
    }
    if (!c.owns)
      for (TCountedObject* object : objects) delete object;
    EXPECT_EQ(alive, 0);
  }
}

TEST(ObjectStringList, DestroyingAnOwningListFreesWhatItHolds) {
  int alive = 0;
  {
    TObjectStringList list(true);
    list.AddObject("a", new TCountedObject(alive));
    list.AddObject("b", nullptr);
    list.Add("c");
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
  // Ownership may be given after the objects were added.
  {
    TObjectStringList list;
    list.AddObject("a", new TCountedObject(alive));
    list.SetOwnsObjects(true);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace halyard
