// The thread-safe queues and lists: order, references held, waiting with time-outs and
// interrupts, sorted insertion, iterators and the factory's configuration checks.
#include "collections/ebStructures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "support/TestHelpers.h"

namespace halyard {
namespace {

// An interfaced item with a key, recording its destruction.
class IKeyed : public virtual IInterface {
 public:
  virtual int Key() = 0;
};

class TKeyed : public TebInterfacedObject, public virtual IKeyed {
 public:
  TKeyed(int key, std::atomic<int>* destroyed = nullptr) : FKey(key), FDestroyed(destroyed) {}
  ~TKeyed() override {
    if (FDestroyed) ++*FDestroyed;
  }
  int Key() override { return FKey; }

 private:
  int FKey;
  std::atomic<int>* FDestroyed;
};

// An interface whose object does not count references.
class TUncounted : public virtual IInterface {
 public:
  // Returns -1, the answer of an object that does not count; the calls are tallied so a test can
  // see that they balance.
  std::int32_t _AddRef() override {
    ++FAddRefs;
    return -1;
  }
  std::int32_t _Release() override {
    ++FReleases;
    return -1;
  }
  int FAddRefs = 0;
  int FReleases = 0;
};

// An object item with a key.
class TKeyObject : public TObject {
 public:
  TKeyObject(int key, int tag, int* destroyed = nullptr)
      : FKey(key), FTag(tag), FDestroyed(destroyed) {}
  ~TKeyObject() override {
    if (FDestroyed) ++*FDestroyed;
  }
  int FKey;
  // Not looked at by the compare function, so it can tell two items with equal keys apart.
  int FTag;
  int* FDestroyed;
};

TRef<IInterface> Keyed(int key, std::atomic<int>* destroyed = nullptr) {
  return MakeRef<TKeyed>(key, destroyed);
}

int KeyOf(const TRef<IInterface>& item) {
  return Supports<IKeyed>(item)->Key();
}

// Taken by reference, so that the call does not add to the count it reports. The item must be a
// TebInterfacedObject.
std::int32_t RefsOf(const TRef<IInterface>& item) {
  return dynamic_cast<TebInterfacedObject*>(item.get())->Refcount();
}

// The pointers must have been made from IInterface pointers, since that is what they are cast back
// to. Each TRef holds a reference for the length of the comparison, so the items must already have
// one, or the release would destroy them.
int CompareKeyed(void* a, void* b) {
  return KeyOf(TRef<IInterface>(static_cast<IInterface*>(a))) -
         KeyOf(TRef<IInterface>(static_cast<IInterface*>(b)));
}

int CompareKeyObjects(void* a, void* b) {
  return static_cast<TKeyObject*>(a)->FKey - static_cast<TKeyObject*>(b)->FKey;
}

// Copies the keys from head to tail, so that a test can compare the whole order at once; the
// iterator keeps other threads out of the list meanwhile.
std::vector<int> KeysForward(const TRef<IInterfacedLinkedList>& list) {
  std::vector<int> keys;
  TRef<IInterfaceIterator> iterator = list->Iterator(TIteratorType::itForward);
  for (; !iterator->IsDone(); iterator->Next()) keys.push_back(KeyOf(iterator->CurrentInterface()));
  return keys;
}

// The message of the exception `action` raises, for messages checked by their beginning.
template <typename E>
std::string MessageOf(const std::function<void()>& action) {
  // Another type of exception passes through and fails the test. If nothing is raised, the text
  // returned below fails the caller's check and shows up in its output.
  try {
    action();
  } catch (const E& error) {
    return error.what();
  }
  return "<no exception>";
}

// ---------------------------------------------------------------------------------------------
// Queues

TEST(ThreadSafeQueue, KeepsOrderAndOneReferencePerItem) {
  TRef<IInterfacedQueue> queue = StructureFactory()->InterfacedQueue();
  TRef<IInterface> a = Keyed(1), b = Keyed(2);
  EXPECT_TRUE(queue->Put(a));
  EXPECT_TRUE(queue->Put(b));
  EXPECT_FALSE(queue->Put(nullptr));
  EXPECT_EQ(queue->Count(), 2);
  EXPECT_EQ(RefsOf(a), 2);

  TRef<IInterface> peeked;
  ASSERT_TRUE(queue->Peek(peeked, 0));
  EXPECT_EQ(peeked, a);
  EXPECT_EQ(RefsOf(a), 3);  // ours, the queue's and the peeked one
  // Dropped so that the counts after the pop show just our reference and the one in `popped`.
  peeked = nullptr;

  TRef<IInterface> popped;
  ASSERT_TRUE(queue->Pop(popped, 0));
  EXPECT_EQ(popped, a);
  EXPECT_EQ(RefsOf(a), 2);  // the queue's reference went to `popped`
  ASSERT_TRUE(queue->Pop(popped, 0));
  EXPECT_EQ(popped, b);
  EXPECT_TRUE(queue->IsEmpty());
  // `popped` still holds b here; a failed Pop sets it to null rather than leave the old item.
  EXPECT_FALSE(queue->Pop(popped, 0));
  EXPECT_EQ(popped, nullptr);
}

TEST(ThreadSafeQueue, PushedItemComesOutFirst) {
  TRef<IInterfacedDeQueue> queue = StructureFactory()->InterfacedDeQueue();
  queue->Put(Keyed(1));
  queue->Put(Keyed(2));
  // Put adds at the tail and Push at the head, hence 3, 1, 2.
  queue->Push(Keyed(3));
  std::vector<int> keys;
  for (TRef<IInterface> item; queue->Pop(item, 0);) keys.push_back(KeyOf(item));
  EXPECT_EQ(keys, (std::vector<int>{3, 1, 2}));
}

TEST(ThreadSafeQueue, UncountedItemFailsTheAssertionAndIsNotKept) {
  TRef<IInterfacedQueue> queue = StructureFactory()->InterfacedQueue();
  TUncounted uncounted;
  const std::string message =
      MessageOf<EAssertionFailed>([&] { queue->Put(TRef<IInterface>(&uncounted)); });
  EXPECT_EQ(message.rfind("Queue item has no refcount (lib/collections/ebStructures", 0), 0u)
      << message;
  // Each reference taken on the way to the refusal has been given back.
  EXPECT_EQ(uncounted.FAddRefs, uncounted.FReleases);
  EXPECT_EQ(queue->Count(), 0);
}

TEST(ThreadSafeQueue, EmptyAndDestructionReleaseWhatTheQueueHolds) {
  std::atomic<int> destroyed{0};
  {
    TRef<IInterfacedQueue> queue = StructureFactory()->InterfacedQueue();
    queue->Put(Keyed(1, &destroyed));
    queue->Put(Keyed(2, &destroyed));
    queue->Empty();
    // The queue held the sole references, so Empty destroys both items at once. The Pop after it
    // shows that no signal of data is left behind, and the third item that the queue can be used
    // again.
    EXPECT_EQ(destroyed, 2);
    TRef<IInterface> item;
    EXPECT_FALSE(queue->Pop(item, 0));
    queue->Put(Keyed(3, &destroyed));
  }
  EXPECT_EQ(destroyed, 3);
}

TEST(ThreadSafeQueue, PointerQueueDisposesOnlyWhenItOwnsItsData) {
  int a = 1, b = 2;
  std::vector<void*> disposed;
  // Records the pointer instead of freeing it, as the data are locals.
  auto dispose = [&](void* item) { disposed.push_back(item); };
  {
    TRef<IPointerQueue> owner = StructureFactory()->PointerQueue(true, dispose);
    owner->Put(&a);
    owner->Put(&b);
    void* item = nullptr;
    ASSERT_TRUE(owner->Pop(item, 0));
    EXPECT_EQ(item, &a);
    EXPECT_TRUE(disposed.empty());  // popped items are the caller's
  }
  EXPECT_EQ(disposed, (std::vector<void*>{&b}));
  disposed.clear();
  {
    TRef<IPointerQueue> borrower = StructureFactory()->PointerQueue(false, dispose);
    borrower->Put(&a);
  }
  EXPECT_TRUE(disposed.empty());
}

TEST(ThreadSafeQueue, CloneTakesItsOwnReferences) {
  std::atomic<int> destroyed{0};
  auto source = MakeRef<TThreadSafeQueue>(true, TebDataType::dtInterface);
  // The class carries several queue interfaces; the cast picks the one whose Put takes a counted
  // item.
  static_cast<IInterfacedQueue&>(*source).Put(Keyed(1, &destroyed));
  static_cast<IInterfacedQueue&>(*source).Put(Keyed(2, &destroyed));
  auto clone = MakeRef<TThreadSafeQueue>(*source, true, TebDataType::dtInterface);
  // With the source gone, the items live on by the clone's references alone.
  source = nullptr;
  EXPECT_EQ(destroyed, 0);
  TRef<IInterface> item;
  ASSERT_TRUE(static_cast<IInterfacedQueue&>(*clone).Pop(item, 0));
  EXPECT_EQ(KeyOf(item), 1);
  item = nullptr;
  clone = nullptr;
  EXPECT_EQ(destroyed, 2);

  // Two owners of the same pointers would free them twice.
  int value = 5;
  auto owner = MakeRef<TThreadSafeQueue>(true, TebDataType::dtPointer);
  owner->Container()->SetDisposeData([](void*) {});
  static_cast<IPointerQueue&>(*owner).Put(&value);
  EXPECT_THROW(TThreadSafeQueue(*owner, true, TebDataType::dtPointer), EAssertionFailed);
}

// ---------------------------------------------------------------------------------------------
// Waiting

TEST(ThreadSafeWaiting, SignalledInterruptWinsOverData) {
  TRef<IInterfacedQueue> queue = StructureFactory()->InterfacedQueue();
  TPxaEvent interrupt(true, true);
  queue->Put(Keyed(1));
  // Filled beforehand, so that the null afterwards proves that Pop cleared it.
  TRef<IInterface> item = Keyed(9);
  EXPECT_FALSE(queue->Pop(item, INFINITE, &interrupt));
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(queue->Count(), 1);
  interrupt.Reset();
  EXPECT_TRUE(queue->Pop(item, INFINITE, &interrupt));
}

TEST(ThreadSafeWaiting, InterruptWakesAWaitingConsumer) {
  TRef<IInterfacedQueue> queue = StructureFactory()->InterfacedQueue();
  TPxaEvent interrupt(true, false);
  std::atomic<int> result{-1};
  std::thread consumer([&] {
    TRef<IInterface> item;
    result = queue->Pop(item, INFINITE, &interrupt) ? 1 : 0;
  });
  // May come before or after the consumer starts to wait; Pop has to give up in both cases, or the
  // join would hang.
  interrupt.Signal();
  consumer.join();
  EXPECT_EQ(result, 0);
}

TEST(ThreadSafeWaiting, ConsumerGetsAnItemPutWhileItWaits) {
  TRef<IInterfacedQueue> queue = StructureFactory()->InterfacedQueue();
  std::atomic<int> key{0};
  std::thread consumer([&] {
    TRef<IInterface> item;
    if (queue->Pop(item, 10000)) key = KeyOf(item);
  });
  queue->Put(Keyed(42));
  consumer.join();
  EXPECT_EQ(key, 42);
}

TEST(ThreadSafeWaiting, TwoConsumersAndOneItem) {
  TRef<IInterfacedQueue> queue = StructureFactory()->InterfacedQueue();
  std::atomic<int> got{0}, timedOut{0};
  auto consume = [&] {
    TRef<IInterface> item;
    // Both may wake for the one item. The loser has to go on waiting and time out, not return true
    // without an item.
    if (queue->Pop(item, 300))
      ++got;
    else
      ++timedOut;
  };
  std::thread first(consume), second(consume);
  queue->Put(Keyed(1));
  first.join();
  second.join();
  EXPECT_EQ(got, 1);
  EXPECT_EQ(timedOut, 1);
  EXPECT_EQ(queue->Count(), 0);
}

TEST(ThreadSafeWaiting, ProducersAndConsumersHandOverEveryItemOnce) {
  TRef<IInterfacedQueue> queue = StructureFactory()->InterfacedQueue();
  constexpr int kProducers = 3, kPerProducer = 200, kConsumers = 3;
  std::atomic<int> destroyed{0};
  std::vector<std::vector<int>> received(kConsumers);
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p)
    threads.emplace_back([&, p] {
      // Keys do not overlap: producer 0 puts 0 to 199, producer 2 puts 400 to 599.
      for (int i = 0; i < kPerProducer; ++i) queue->Put(Keyed(p * kPerProducer + i, &destroyed));
    });
  std::atomic<int> taken{0};
  // Ends the consumers if an item is lost and `taken` cannot reach 600.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int c = 0; c < kConsumers; ++c)
    threads.emplace_back([&, c] {
      TRef<IInterface> item;
      while (taken < kProducers * kPerProducer && std::chrono::steady_clock::now() < deadline) {
        // The wait is short because another consumer may take the last item; this one must then
        // look at `taken` again instead of waiting on an empty queue.
        if (!queue->Pop(item, 20)) continue;
        received[c].push_back(KeyOf(item));
        ++taken;
      }
    });
  for (std::thread& thread : threads) thread.join();

  std::set<int> all;
  std::size_t total = 0;
  for (const std::vector<int>& keys : received) {
    total += keys.size();
    all.insert(keys.begin(), keys.end());
  }
  // A total of 600 and as many different keys together mean that no item was lost and none handed
  // over twice.
  EXPECT_EQ(total, std::size_t{kProducers * kPerProducer});
  EXPECT_EQ(all.size(), total);
  // The threads have ended and the queue is empty, so nothing holds a reference any more.
  EXPECT_EQ(destroyed, kProducers * kPerProducer);
}

// ---------------------------------------------------------------------------------------------
// Lists

TEST(ThreadSafeLinkedList, HeadAndTailPutsAndRemove) {
  TRef<IInterfacedLinkedList> list = StructureFactory()->InterfaceList();
  list->PutOnTailofList(Keyed(2));
  list->PutonHeadofList(Keyed(1));
  list->PutOnTailofList(Keyed(3));
  EXPECT_FALSE(list->PutOnTailofList(nullptr));
  EXPECT_EQ(KeysForward(list), (std::vector<int>{1, 2, 3}));

  TRef<IInterface> item;
  ASSERT_TRUE(list->Peek(item, 0));
  EXPECT_EQ(KeyOf(item), 1);
  ASSERT_TRUE(list->Pop(item, 0));
  EXPECT_EQ(KeyOf(item), 1);
  EXPECT_EQ(RefsOf(item), 1);

  // A plain list has no compare function to search with.
  EXPECT_THROW(list->Remove(item, item), EEZAssertionError);
}

TEST(ThreadSafeLinkedList, SortedInsertGoesAfterEqualItems) {
  int destroyed = 0;
  TRef<ISortedObjectList> list = StructureFactory()->SortedObjectList(CompareKeyObjects, true);
  for (int key : {7, 1, 5}) list->InsertSorted(new TKeyObject(key, 0, &destroyed));
  list->InsertSorted(new TKeyObject(5, 1, &destroyed));
  list->InsertSorted(new TKeyObject(9, 0, &destroyed));

  std::vector<std::pair<int, int>> order;
  {
    TRef<IObjectIterator> iterator = list->Iterator(TOIteratorType::itOForward);
    for (; !iterator->IsDone(); iterator->Next()) {
      auto* item = static_cast<TKeyObject*>(iterator->CurrentObject());
      order.emplace_back(item->FKey, item->FTag);
    }
  }
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 0}, {5, 0}, {5, 1}, {7, 0}, {9, 0}}));

  // Found by the compare function, not by address, so a probe with the same key is enough.
  TKeyObject probe(7, 0);
  TObject* removed = nullptr;
  ASSERT_TRUE(list->Remove(&probe, removed));
  EXPECT_EQ(static_cast<TKeyObject*>(removed)->FKey, 7);
  // Remove hands the object to the caller. This delete and the four left in the list make up the 5
  // counted at the end.
  delete removed;
  EXPECT_EQ(list->Count(), 4);
  list = nullptr;
  EXPECT_EQ(destroyed, 5);
}

TEST(ThreadSafeLinkedList, SortedAndUnsortedListsRefuseTheOtherKindOfPut) {
  TRef<IPointerList> plain = StructureFactory()->PointerList(false, nullptr);
  int value = 1;
  EXPECT_THROW(plain->InsertSorted(&value), EEZAssertionError);

  auto sorted = MakeRef<TThreadSafeLinkedList>(false, TebDataType::dtPointer);
  // A put at head or tail could break the sort order, so a list marked as sorted refuses it, here
  // before anything is stored.
  sorted->Container()->SetCompare([](void*, void*) { return 0; });
  sorted->Container()->SetIsSorted(true);
  EXPECT_THROW(static_cast<IPointerList&>(*sorted).PutonHeadofList(&value), EEZAssertionError);
  EXPECT_THROW(static_cast<IPointerList&>(*sorted).PutOnTailofList(&value), EEZAssertionError);
  EXPECT_EQ(sorted->Count(), 0);
}

TEST(ThreadSafeLinkedList, RemoveOnAnEmptyListAnswersAtOnce) {
  TRef<ISortedInterfacedList> list = StructureFactory()->SortedInterfacedlist(CompareKeyed);
  TRef<IInterface> removed = Keyed(0);
  // Remove takes no time-out: on an empty list it returns false without waiting, and clears the
  // result.
  EXPECT_FALSE(list->Remove(Keyed(3), removed));
  EXPECT_EQ(removed, nullptr);

  TRef<IInterface> three = Keyed(3);
  list->InsertSorted(three);
  list->InsertSorted(Keyed(1));
  EXPECT_FALSE(list->Remove(Keyed(2), removed));
  // The probe is another object with key 3. Writing the result to its variable drops the probe, so
  // the search must be over by then; what comes back is the list's own item.
  removed = Keyed(3);
  ASSERT_TRUE(list->Remove(removed, removed));  // one variable for the probe and the result
  EXPECT_EQ(removed, three);
  EXPECT_EQ(RefsOf(three), 2);  // ours and `removed`
  ASSERT_TRUE(list->Remove(Keyed(1), removed));
  EXPECT_TRUE(list->IsEmpty());
  // The list is empty again, so a waiting consumer waits.
  EXPECT_FALSE(list->Pop(removed, 0));
}

TEST(ThreadSafeLinkedList, FactoryChecksItsConfiguration) {
  TRef<IStructureFactory> factory = StructureFactory();
  auto noop = [](void*) {};
  ExpectRaises<ELinkedListError>([&] { factory->PointerList(true, nullptr); },
                                 "If you are the Dataowner you need a dispose procedure!");
  ExpectRaises<ELinkedListError>(
      [&] { factory->SortedPointerList(CompareKeyObjects, true, nullptr); },
      "You must define a dispose proc if you are a dataowner");
  ExpectRaises<EQueueError>([&] { factory->PointerQueue(true, nullptr); },
                            "You must have a dispose data procedure");
  // Ownership is off where it can be given, so the missing compare function is the one thing to
  // object to.
  for (const auto& action :
       std::vector<std::function<void()>>{[&] { factory->SortedPointerList(nullptr, false, noop); },
                                          [&] { factory->SortedObjectList(nullptr, false); },
                                          [&] { factory->SortedInterfacedlist(nullptr); }}) {
    const std::string message = MessageOf<EAssertionFailed>(action);
    EXPECT_EQ(message.rfind("Must assign a compare function for a sorted list (", 0), 0u)
        << message;
  }
  ExpectRaises<EQueueError>([] { TThreadSafeQueue(true, static_cast<TebDataType>(7)); },
                            "Unknown Data type");
  ExpectRaises<ELinkedListError>([] { TThreadSafeLinkedList(true, static_cast<TebDataType>(7)); },
                                 "Unknown Data type");
}

// ---------------------------------------------------------------------------------------------
// Iterators

class ListIteratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FList = StructureFactory()->InterfaceList();
    // The list holds the sole reference to each item, so FDestroyed shows at once when it lets one
    // go.
    for (int key : {1, 2, 3}) FList->PutOnTailofList(Keyed(key, &FDestroyed));
  }
  // Declared before the list and so destroyed after it: items still in the list at the end of a
  // test count themselves here.
  std::atomic<int> FDestroyed{0};
  TRef<IInterfacedLinkedList> FList;
};

TEST_F(ListIteratorTest, WalksInEitherDirection) {
  std::vector<int> keys;
  TRef<IInterfaceIterator> iterator = FList->Iterator(TIteratorType::itBackward);
  for (; !iterator->IsDone(); iterator->Next()) keys.push_back(KeyOf(iterator->CurrentInterface()));
  EXPECT_EQ(keys, (std::vector<int>{3, 2, 1}));
  // First works after the end has been reached, and going backwards it means the tail.
  iterator->First();
  EXPECT_FALSE(iterator->IsDone());
  EXPECT_EQ(KeyOf(iterator->CurrentInterface()), 3);
}

TEST_F(ListIteratorTest, DeleteMovesToTheFollowingItemAndDropsTheReference) {
  struct Case {
    TIteratorType direction;
    int followingKey;
    std::vector<int> remaining;
  };
  const Case cases[] = {{TIteratorType::itForward, 3, {1, 3}},
                        {TIteratorType::itBackward, 1, {1, 3}}};
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.direction));
    // A fresh list for each direction. Replacing the old list destroys its items, which are
    // counted, so the counter is set to 0 afterwards.
    SetUp();
    FDestroyed = 0;
    {
      TRef<IInterfaceIterator> iterator = FList->Iterator(test.direction);
      iterator->Next();  // on 2 either way
      // From 2 the following item is 3 going forward and 1 going backward; the list left is the
      // same.
      iterator->DeleteInterface();
      EXPECT_EQ(KeyOf(iterator->CurrentInterface()), test.followingKey);
    }
    EXPECT_EQ(FDestroyed, 1);
    EXPECT_EQ(KeysForward(FList), test.remaining);
  }
}

TEST_F(ListIteratorTest, DeleteAtTheEndRaisesNoItemSelected) {
  TRef<IInterfaceIterator> iterator = FList->Iterator(TIteratorType::itForward);
  for (; !iterator->IsDone(); iterator->Next()) {
  }
  ExpectRaises<Exception>([&] { iterator->DeleteInterface(); }, "No Item Selected");
}

TEST_F(ListIteratorTest, InsertsFollowTheDirectionOfIteration) {
  {
    TRef<IInterfaceIterator> forward = FList->Iterator(TIteratorType::itForward);
    forward->Next();  // on 2
    forward->InsertBefore(Keyed(20));
    forward->InsertAfter(Keyed(21));
    // Two iterators at a time work because both belong to this thread. The list is 1, 20, 2, 21, 3
    // at this point; 30 goes behind 3 and 31 in front of it, which gives the order below.
    TRef<IInterfaceIterator> backward = FList->Iterator(TIteratorType::itBackward);
    backward->InsertBefore(Keyed(30));  // on 3: "before" going backwards is after it
    backward->InsertAfter(Keyed(31));
  }
  EXPECT_EQ(KeysForward(FList), (std::vector<int>{1, 20, 2, 21, 31, 3, 30}));
}

TEST_F(ListIteratorTest, IteratorOfADestroyedListRaisesDataNoLongerExists) {
  TRef<IInterfaceIterator> iterator = FList->Iterator(TIteratorType::itForward);
  // The iterator does not keep the list alive, so the items go now, and the iterator has to notice
  // it in later calls.
  FList = nullptr;
  EXPECT_EQ(FDestroyed, 3);
  const std::vector<std::function<void()>> actions = {
      [&] { iterator->First(); },
      [&] { iterator->Next(); },
      [&] { iterator->IsDone(); },
      [&] { iterator->CurrentInterface(); },
      [&] { iterator->InsertAfter(Keyed(4)); },
      [&] { iterator->DeleteInterface(); },
  };
  for (std::size_t index = 0; index < actions.size(); ++index) {
    SCOPED_TRACE(index);
    ExpectRaises<EIteratorError>(actions[index], "Data No Longer Exists");
  }
  // The one call here that must not raise, so an iterator can be let go whatever became of its
  // list.
  iterator->ReleaseIterator();
}

TEST_F(ListIteratorTest, IteratorStepsOffAnItemTheListRemoves) {
  TRef<IInterfaceIterator> iterator = FList->Iterator(TIteratorType::itForward);
  TRef<IInterface> popped;
  // Pop takes 1, the item the iterator stands on, and the iterator moves on to 2; without that it
  // would point at a removed entry.
  ASSERT_TRUE(FList->Pop(popped, 0));  // this thread holds the lock already
  EXPECT_EQ(KeyOf(iterator->CurrentInterface()), 2);
  FList->Empty();
  EXPECT_TRUE(iterator->IsDone());
}

TEST_F(ListIteratorTest, IteratorKeepsOtherThreadsOut) {
  TRef<IInterfaceIterator> iterator = FList->Iterator(TIteratorType::itForward);
  std::atomic<bool> putDone{false};
  std::thread producer([&] {
    FList->PutOnTailofList(Keyed(4));
    putDone = true;
  });
  // Gives the producer time to reach the lock. If it is slower than that, the check still passes,
  // so a busy machine causes no false failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(putDone);
  EXPECT_EQ(FList->Count(), 3);
  // Has to come before the join, as the producer is waiting for the lock the iterator holds.
  iterator->ReleaseIterator();
  producer.join();
  EXPECT_EQ(FList->Count(), 4);
}

}  // namespace
}  // namespace halyard
