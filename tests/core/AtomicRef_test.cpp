// The counted slot threads read, make on first read and replace at once: several threads making
// the first value together, a maker or a change that throws, changes while others read, and a
// reader holding a value across a change.
#include "core/AtomicRef.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {
namespace {

std::atomic<int> gSlotValuesAlive{0};

// A value a slot holds: its number, and a mark its destructor clears, so that a reader can tell
// whether the object it was answered is still alive.
class TSlotValue : public TebInterfacedObject {
 public:
  static constexpr std::uint32_t kAlive = 0x5107;
  explicit TSlotValue(int value) : Value(value) { ++gSlotValuesAlive; }
  ~TSlotValue() override {
    Mark.store(0);
    --gSlotValuesAlive;
  }
  const int Value;
  std::atomic<std::uint32_t> Mark{kAlive};
};

using TSlot = TAtomicRef<TSlotValue>;

TRef<TSlotValue> NextOf(const TSlotValue* old) {
  return MakeRef<TSlotValue>(old ? old->Value + 1 : 0);
}

// Threads that find the slot empty at once each make a value (every maker runs before any
// publishes): the first published is answered to all and kept, the others' are dropped.
TEST(AtomicRef, ThreadsMakingTheFirstValueAtOnceAllGetThePublishedOne) {
  for (const int threads : {2, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    for (int round = 0; round < 20; ++round) {
      ASSERT_EQ(gSlotValuesAlive, 0);
      std::vector<TRef<TSlotValue>> answered(static_cast<std::size_t>(threads));
      std::atomic<int> made{0};
      {
        TSlot slot;
        std::barrier allMaking(threads);
        std::vector<std::thread> makers;
        for (int t = 0; t < threads; ++t)
          makers.emplace_back([&, t] {
            answered[static_cast<std::size_t>(t)] = slot.MakeOnce([&] {
              ++made;
              TRef<TSlotValue> value = MakeRef<TSlotValue>(t);
              allMaking.arrive_and_wait();
              return value;
            });
          });
        for (std::thread& maker : makers) maker.join();
        EXPECT_EQ(made, threads);
        ASSERT_TRUE(answered[0]);
        for (const TRef<TSlotValue>& value : answered) EXPECT_EQ(value.get(), answered[0].get());
        EXPECT_TRUE(slot.Holds(answered[0].get()));
        EXPECT_EQ(slot.Load().get(), answered[0].get());
        EXPECT_EQ(gSlotValuesAlive, 1);
        // The slot's reference and each answer's.
        EXPECT_EQ(answered[0]->Refcount(), threads + 1);
      }
      EXPECT_EQ(answered[0]->Refcount(), threads);
      answered.clear();
    }
  }
}

// A maker that throws, or makes its value and then throws, publishes nothing and leaves the slot
// free: the exception reaches the caller and the next read makes the value. A maker answering
// null publishes nothing either, and a made value is never made again.
TEST(AtomicRef, AMakerThatThrowsPublishesNothingAndALaterMakeWorks) {
  TSlot slot;
  EXPECT_THROW(slot.MakeOnce([]() -> TRef<TSlotValue> { throw std::runtime_error("no memory"); }),
               std::runtime_error);
  EXPECT_THROW(slot.MakeOnce([]() -> TRef<TSlotValue> {
                 const TRef<TSlotValue> made = MakeRef<TSlotValue>(1);
                 throw std::runtime_error("no memory");
               }),
               std::runtime_error);
  EXPECT_EQ(gSlotValuesAlive, 0);
  EXPECT_FALSE(slot);
  EXPECT_FALSE(slot.Load());
  EXPECT_FALSE(slot.MakeOnce([] { return TRef<TSlotValue>(); }));
  EXPECT_FALSE(slot.Load());

  const TRef<TSlotValue> made = slot.MakeOnce([] { return MakeRef<TSlotValue>(2); });
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Value, 2);
  EXPECT_TRUE(slot.Holds(made.get()));
  int calls = 0;
  EXPECT_EQ(slot.MakeOnce([&] {
    ++calls;
    return MakeRef<TSlotValue>(3);
  }).get(),
            made.get());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(gSlotValuesAlive, 1);
}

// A change that throws empties the slot (the value it held is dropped, the exception reaches the
// caller), so that the next read makes the value again; a change answering null keeps the value.
TEST(AtomicRef, AChangeThatThrowsEmptiesTheSlotAndANullChangeKeepsTheValue) {
  TSlot slot;
  slot = MakeRef<TSlotValue>(1);
  EXPECT_EQ(slot.LoadChanged([](TSlotValue*) { return TRef<TSlotValue>(); })->Value, 1);
  TRef<TSlotValue> held = slot.Load();
  EXPECT_THROW(slot.LoadChanged([](TSlotValue* old) -> TRef<TSlotValue> {
                 EXPECT_EQ(old->Value, 1);
                 throw std::runtime_error("no memory");
               }),
               std::runtime_error);
  EXPECT_FALSE(slot.Load());
  EXPECT_EQ(held->Refcount(), 1);
  held.reset();
  EXPECT_EQ(gSlotValuesAlive, 0);
  EXPECT_EQ(slot.MakeOnce([] { return MakeRef<TSlotValue>(5); })->Value, 5);
  EXPECT_EQ(slot.LoadChanged(NextOf)->Value, 6);
  slot = nullptr;
  EXPECT_FALSE(slot.Load());
  EXPECT_EQ(gSlotValuesAlive, 0);
}

// One thread replaces the value again and again (by assignment and by changing a copy) while
// others read: every read answers a live value, counted for the reader, and never one older than
// a read before it; every value but the last is freed once the readers let go.
TEST(AtomicRef, AChangeWhileOthersReadAnswersLiveValuesInOrder) {
  constexpr int kReaders = 3;
  constexpr int kChanges = 3000;
  {
    TSlot slot;
    slot = MakeRef<TSlotValue>(0);
    std::atomic<bool> changing{true};
    std::latch started(kReaders + 1);
    std::atomic<int> dead{0}, backwards{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
      readers.emplace_back([&, r] {
        started.arrive_and_wait();
        int last = 0;
        do {
          const TRef<TSlotValue> value =
              r % 2 ? slot.Load() : slot.MakeOnce([] { return TRef<TSlotValue>(); });
          if (!value || value->Mark.load() != TSlotValue::kAlive) {
            ++dead;
            continue;
          }
          if (value->Value < last) ++backwards;
          last = value->Value;
          ++reads;
        } while (changing.load());
      });
    started.arrive_and_wait();
    for (int change = 1; change <= kChanges; ++change) {
      if (change % 2)
        slot = MakeRef<TSlotValue>(change);
      else
        EXPECT_EQ(slot.LoadChanged(NextOf)->Value, change);
    }
    changing = false;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(dead, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_GE(reads, kReaders);
    EXPECT_EQ(slot.Load()->Value, kChanges);
    EXPECT_EQ(gSlotValuesAlive, 1);
  }
  EXPECT_EQ(gSlotValuesAlive, 0);
}

// A reader that holds the value it read, here on another thread, reads it unchanged while the
// slot is changed and replaced, and the value is freed only once the reader lets it go.
TEST(AtomicRef, AReaderHoldingTheOldValueReadsItUnchangedAndFreesItLast) {
  TSlot slot;
  slot = MakeRef<TSlotValue>(1);
  std::latch read(2), changed(2), readAgain(2), checked(2), letGo(2);
  std::atomic<TSlotValue*> old{nullptr};
  int valueAfterChange = 0;
  std::thread reader([&] {
    TRef<TSlotValue> held = slot.Load();
    old = held.get();
    read.arrive_and_wait();
    changed.arrive_and_wait();
    valueAfterChange = held->Value;
    readAgain.arrive_and_wait();
    checked.arrive_and_wait();
    held.reset();
    letGo.arrive_and_wait();
  });
  read.arrive_and_wait();
  EXPECT_EQ(slot.LoadChanged(NextOf)->Value, 2);
  slot = MakeRef<TSlotValue>(3);
  changed.arrive_and_wait();
  readAgain.arrive_and_wait();
  EXPECT_EQ(valueAfterChange, 1);
  // The old value and the slot's.
  EXPECT_EQ(gSlotValuesAlive, 2);
  EXPECT_EQ(old.load()->Mark.load(), TSlotValue::kAlive);
  checked.arrive_and_wait();
  letGo.arrive_and_wait();
  reader.join();
  EXPECT_EQ(gSlotValuesAlive, 1);
  EXPECT_EQ(slot.Load()->Value, 3);
}

}  // namespace
}  // namespace halyard
