/*
 * Checks that the guard keeps its holds per thread: Enter records the calling thread, and Leave
 * removes that thread's hold and no other. Different threads may hold it together, while a second
 * Enter on one thread raises at once instead of waiting. ThreadIds shows the current holders,
 * which lets the tests see that a failed call changed nothing.
 */
#include "parsers/ParserGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/Thread.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(ParserGuard, EnterAndLeaveOnOneThread) {
  TParserGuard guard;
  guard.Enter();
  guard.Leave();
  guard.Enter();
  guard.Leave();
  EXPECT_TRUE(guard.ThreadIds().empty());
}

TEST(ParserGuard, RecursionFailsAndTheOuterHoldStays) {
  TParserGuard guard;
  guard.Enter();
  ExpectRaises<Exception>([&] { guard.Enter(); }, "Parsing recursion is not allowed");
  EXPECT_EQ(guard.ThreadIds(), std::vector<std::uint32_t>{CurrentThreadId()});
  guard.Leave();
  EXPECT_TRUE(guard.ThreadIds().empty());
}

TEST(ParserGuard, LeaveWithoutEnterFailsAndChangesNothing) {
  TParserGuard guard;
  ExpectRaises<Exception>([&] { guard.Leave(); }, "You do not have a lock on Parser!");
  // The other thread ends without leaving, so its hold remains, and this thread's Leave must still
  // fail.
  std::thread other([&] { guard.Enter(); });
  other.join();
  ExpectRaises<Exception>([&] { guard.Leave(); }, "You do not have a lock on Parser!");
  EXPECT_EQ(guard.ThreadIds().size(), 1u);
}

TEST(ParserGuard, TwoThreadsHoldItAtOnceAndLeaveOnlyTheirOwn) {
  TParserGuard guard;
  // Passes turns between the threads: 1 means A holds the guard, 2 that B holds it too, 3 that B
  // may leave, 4 that B has left.
  std::atomic<int> step{0};
  std::thread b([&] {
    WaitUntil([&] { return step.load() == 1; });
    guard.Enter();  // while A holds it: no waiting, no failure
    step = 2;
    WaitUntil([&] { return step.load() == 3; });
    guard.Leave();
    step = 4;
  });
  guard.Enter();
  step = 1;
  ASSERT_TRUE(WaitUntil([&] { return step.load() == 2; }));
  EXPECT_EQ(guard.ThreadIds().size(), 2u);
  step = 3;
  ASSERT_TRUE(WaitUntil([&] { return step.load() == 4; }));
  b.join();
  // B's Leave did not release A.
  EXPECT_EQ(guard.ThreadIds(), std::vector<std::uint32_t>{CurrentThreadId()});
  ExpectRaises<Exception>([&] { guard.Enter(); }, "Parsing recursion is not allowed");
  guard.Leave();
}

TEST(ParserGuard, OneProcessWideGuard) {
  TRef<IParserGuard> first = ParserGuard();
  TRef<IParserGuard> second;
  std::thread other([&] { second = ParserGuard(); });
  other.join();
  EXPECT_EQ(first.get(), second.get());
  // The guard is shared by the whole process, so the test must leave it without a hold.
  first->Enter();
  first->Leave();
}

}  // namespace
}  // namespace halyard
