#include "collections/LockedInterfaceList.h"

#include <gtest/gtest.h>

#include "core/Exception.h"

namespace halyard {
namespace {

TEST(LockedInterfaceList, KeepsOrderAndIdentityAndRefusesBadIndexes) {
  const TRef<TLockedInterfaceList> list = MakeRef<TLockedInterfaceList>();
  const TRef<IInterface> a = MakeRef<TebInterfacedObject>(), b = MakeRef<TebInterfacedObject>(), c = MakeRef<TebInterfacedObject>();
  EXPECT_FALSE(list->First());
  list->Add(a);
  list->Add(b);
  list->Insert(0, c);
  list->Exchange(1, 2);
  EXPECT_EQ(list->IndexOf(c), 0);
  EXPECT_EQ(list->IndexOf(b), 1);
  EXPECT_EQ(list->Last(), a);
  EXPECT_EQ(list->Remove(b), 1);
  EXPECT_EQ(list->Remove(b), -1);
  list->Lock();
  list->Put(0, b);
  list->Unlock();
  EXPECT_EQ(list->First(), b);
  list->SetCount(4);
  EXPECT_FALSE(list->Get(3));
  EXPECT_THROW(list->Get(4), EListError);
  EXPECT_THROW(list->Delete(-1), EListError);
  EXPECT_THROW(list->Insert(6, a), EListError);
  list->SetCount(1);
  EXPECT_EQ(list->GetCount(), 1);
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace
}  // namespace halyard
