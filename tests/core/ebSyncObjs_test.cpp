// The synchronisation layer: wait codes, kernel objects and their waits, critical sections and
// auto-lock guards, wait collections, condition monitors, the linked list and queue, and handler
// threads.
#include "core/ebSyncObjs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;

// Waits that a correct implementation ends at once use this bound; it is reached only on a hang.
constexpr std::uint32_t kBoundMs = 10000;
// A short time-out for waits that are meant to run out.
constexpr std::uint32_t kShortMs = 20;

// ---------------------------------------------------------------------------------------------
// Wait codes

TEST(ebSyncObjsWaitCodes, WaitCodeToResultClassifiesInTheDocumentedOrder) {
  struct Case {
    std::uint32_t code;
    std::uint32_t count;
    TPxaWaitResult expected;
  };
  // The count is looked at first: with count 0 even codes 0 and 128 mean that no wait took place.
  // After that, codes below the count are signalled (1 with count 2), and codes from 128 up to 128
  // + count - 1 are abandoned (129 with count 2). 258 is the time-out code.
  const Case cases[] = {
      {0, 0, TPxaWaitResult::pxaNoWait},          {128, 0, TPxaWaitResult::pxaNoWait},
      {1, 2, TPxaWaitResult::pxaSignaled},        {0, 1, TPxaWaitResult::pxaSignaled},
      {258, 1, TPxaWaitResult::pxaTimeout},       {129, 2, TPxaWaitResult::pxaAbandoned},
      {WAIT_FAILED, 3, TPxaWaitResult::pxaError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " count " << c.count);
    EXPECT_EQ(WaitCodeToResult(c.code, c.count), c.expected);
  }
}

TEST(ebSyncObjsWaitCodes, UndecodableCodeRaisesWithTheCodeButTheClassFunctionSaysError) {
  try {
    // With count 1 only 0 counts as signalled and only 128 as abandoned. 192 is neither of these,
    // nor the time-out or failure code, so it cannot be decoded.
    WaitCodeToResult(192, 1);
    FAIL() << "no exception";
  } catch (const EWaitableException& e) {
    EXPECT_STREQ(e.what(),
                 "Invalid Call to GetWaitResult - no waits have occurred, WaitResult=192");
  }
  // The class function answers pxaError where the free function raises. The two also differ for
  // count 0, so they cannot be exchanged for each other.
  EXPECT_EQ(TPxaSyncClass::WaitResult(192, 1), TPxaWaitResult::pxaError);
  EXPECT_EQ(TPxaSyncClass::WaitResult(0, 0), TPxaWaitResult::pxaError);  // count 0 not special
  EXPECT_EQ(TPxaSyncClass::WaitResult(130, 3), TPxaWaitResult::pxaAbandoned);
  // The index is the distance from the abandoned base: 130 - 128 = 2.
  EXPECT_EQ(TPxaSyncClass::AbandonedIndex(130), 2u);
  EXPECT_TRUE(IsWaitAbandoned(128, 1));
  // 129 would be the second handle of a wait, which a wait on one handle does not have.
  EXPECT_FALSE(IsWaitAbandoned(129, 1));
  EXPECT_FALSE(IsWaitAbandoned(5, 1));
}

// ---------------------------------------------------------------------------------------------
// Kernel objects

TEST(ebSyncObjsKernel, NamedObjectsAreSharedAndReportThatTheyExisted) {
  TPxaEvent first(true, false, "ebSyncObjsKernel.shared");
  EXPECT_EQ(first.dwStatus(), ERROR_SUCCESS);
  // This asks for an auto-reset event that starts signalled. Since the name exists, both settings
  // are ignored, and the time-out below shows that the event is still unsignalled.
  TPxaEvent second(false, true, "ebSyncObjsKernel.shared");  // settings of the existing one hold
  EXPECT_EQ(second.dwStatus(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(first.Handle(), second.Handle());
  EXPECT_EQ(second.Wait(0), WAIT_TIMEOUT);
  first.Signal();
  EXPECT_EQ(second.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(second.Wait(0), WAIT_OBJECT_0);  // manual reset, as made first

  auto opened = TPxaEvent::CreateExisting("ebSyncObjsKernel.shared");
  EXPECT_EQ(opened->dwStatus(), ERROR_SUCCESS);
  EXPECT_EQ(opened->Handle(), first.Handle());
}

TEST(ebSyncObjsKernel, OpeningAMissingNameOrAnotherKindRaisesTheSystemError) {
  EXPECT_THROW(TPxaEvent::CreateExisting("ebSyncObjsKernel.missing"), EOSError);
  // Events and mutexes share one set of names, so an event cannot be made under a name that a
  // mutex already holds. The mutex has to stay alive for the clash to happen.
  TPxaMutex mutex(false, "ebSyncObjsKernel.kind");
  try {
    TPxaEvent event(true, false, "ebSyncObjsKernel.kind");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_STREQ(e.what(), "System Error.  Code: 6.\nThe handle is invalid.");
  }
  EXPECT_THROW(TPxaSemaphore(2, 1), EOSError);  // initial count above the maximum
}

TEST(ebSyncObjsKernel, AnUnnamedObjectIsNewEachTime) {
  TPxaEvent a(true, false), b(true, false);
  EXPECT_NE(a.Handle(), b.Handle());
  EXPECT_EQ(a.dwStatus(), ERROR_SUCCESS);
}

TEST(ebSyncObjsKernel, AutoResetEventReleasesOneWaitAndManualResetAll) {
  // The arguments are manual reset, then initial state. The first wait succeeds and resets the
  // event in the same step, so the second one times out.
  TPxaEvent autoReset(false, true);
  EXPECT_EQ(autoReset.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(autoReset.Wait(0), WAIT_TIMEOUT);

  TPxaEvent manual(true, false);
  std::vector<std::future<std::uint32_t>> waits;
  for (int i = 0; i < 3; ++i)
    waits.push_back(std::async(std::launch::async, [&] { return manual.Wait(kBoundMs); }));
  // It does not matter whether the three waits have begun yet: a manual-reset event stays
  // signalled, so late ones succeed too. For the same reason Reset comes after all the results are
  // in.
  manual.Signal();
  for (auto& wait : waits) EXPECT_EQ(wait.get(), WAIT_OBJECT_0);
  manual.Reset();
  EXPECT_EQ(manual.Wait(0), WAIT_TIMEOUT);
}

TEST(ebSyncObjsKernel, PulseReleasesOnlyTheWaitsUnderWayAndLeavesTheEventReset) {
  struct Case {
    bool manualReset;
    int released;
  };
  for (const Case c : {Case{true, 2}, Case{false, 1}}) {
    SCOPED_TRACE(c.manualReset ? "manual reset" : "auto reset");
    TPxaEvent event(c.manualReset, false);
    event.Pulse();  // nobody waits: nothing is kept
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);

    std::vector<std::future<std::uint32_t>> waits;
    for (int i = 0; i < 2; ++i)
      waits.push_back(std::async(std::launch::async, [&] { return event.Wait(300); }));
    // A pulse is lost on threads that are not waiting yet, so both waits must be queued before it
    // is sent. The wait that is not released in the auto-reset case then runs out after its 300
    // ms.
    ASSERT_TRUE(WaitUntil([&] { return WaitingCount(event.Handle()) == 2; }, TestTimeouts::Long()));
    event.Pulse();
    int released = 0;
    for (auto& wait : waits) released += wait.get() == WAIT_OBJECT_0 ? 1 : 0;
    EXPECT_EQ(released, c.released);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  }
}

TEST(ebSyncObjsKernel, WaitAnyReportsAndTakesOnlyTheLowestSignalledIndex) {
  TPxaEvent first(false, false), second(false, true), third(false, true);
  // The object the method is called on has index 0 and the listed ones follow, so `second` is 1
  // and `third` is 2. Both are signalled, and the lower index is reported.
  EXPECT_EQ(first.WaitforMultiple({&second, &third}, false, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(second.Wait(0), WAIT_TIMEOUT);  // taken by the wait
  EXPECT_EQ(third.Wait(0), WAIT_OBJECT_0);  // left alone
  // All the auto-reset signals have been used up by now, so nothing is left to end this wait.
  EXPECT_EQ(first.WaitforTwo(second, false, kShortMs), WAIT_TIMEOUT);
}

TEST(ebSyncObjsKernel, WaitAllTakesEverythingTogetherOrNothing) {
  TPxaEvent event(false, true);
  TPxaSemaphore semaphore(0, 2);
  // The event alone is not enough, and the failed wait leaves it signalled.
  EXPECT_EQ(event.WaitforTwo(semaphore, true, kShortMs), WAIT_TIMEOUT);
  // This check consumes the signal itself, so the event must be set again before the next wait for
  // both objects.
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  event.Signal();

  auto waitAll =
      std::async(std::launch::async, [&] { return event.WaitforTwo(semaphore, true, kBoundMs); });
  // The release may come before or after the other thread starts waiting. The semaphore keeps its
  // count, so the wait succeeds in either order.
  semaphore.Release(1);
  EXPECT_EQ(waitAll.get(), WAIT_OBJECT_0);
  // Both objects were taken together: the event is reset and the semaphore count has gone from 1
  // back to 0.
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(semaphore.Wait(0), WAIT_TIMEOUT);

  // A wait for all objects must not name the same handle twice. An empty list and an empty handle
  // fail in the same way, through the returned code and without an exception.
  const THandle twice[2] = {event.Handle(), event.Handle()};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, true, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(0, twice, false, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(THandle(), 0), WAIT_FAILED);
}

TEST(ebSyncObjsKernel, SemaphoreCountsAndRefusesToPassItsMaximum) {
  TPxaSemaphore semaphore(1, 3);
  std::int32_t previous = -1;
  // The count goes from 1 to 3, which is the maximum, and the old count 1 is handed back. One more
  // release would make 4, so it is refused and `previous` keeps the -1 set before the call.
  EXPECT_TRUE(semaphore.Release(2, previous));
  EXPECT_EQ(previous, 1);
  previous = -1;
  EXPECT_FALSE(semaphore.Release(1, previous));
  EXPECT_EQ(previous, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(semaphore.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(semaphore.Wait(kShortMs), WAIT_TIMEOUT);
}

TEST(ebSyncObjsKernel, MutexIsRecursiveAndOwnedByItsThread) {
  // The creating thread owns the mutex from the start. Together with the wait below it holds two
  // levels, so two releases are needed before another thread can get in, and a third one fails.
  TPxaMutex mutex(true);
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);  // second level
  std::async(std::launch::async, [&] {
    EXPECT_EQ(mutex.Wait(0), WAIT_TIMEOUT);
    EXPECT_FALSE(mutex.Release());  // not the owner
  }).get();
  EXPECT_TRUE(mutex.Release());
  std::async(std::launch::async, [&] { EXPECT_EQ(mutex.Wait(0), WAIT_TIMEOUT); }).get();
  EXPECT_TRUE(mutex.Release());
  EXPECT_FALSE(mutex.Release());
  std::async(std::launch::async, [&] {
    // Each thread that takes the mutex must release it before it ends, or the mutex would count as
    // abandoned for the next owner.
    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    EXPECT_TRUE(mutex.Release());
  }).get();
}

TEST(ebSyncObjsKernel, MutexOfAThreadThatEndedIsAbandonedToTheNextWaiter) {
  TPxaMutex mutex(false);
  TPxaEvent other(true, false);
  // The thread ends without a release. Joining it makes sure that the mutex has been given up
  // before the wait below looks at it.
  std::thread([&] { EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0); }).join();
  // The abandoned mutex is index 1 of this wait; the new owner holds it normally afterwards.
  EXPECT_EQ(other.WaitforTwo(mutex, false, 0), WAIT_ABANDONED_0 + 1);
  // The abandoned wait already gave this thread one level and this call adds a second, hence the
  // two releases.
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
  EXPECT_TRUE(mutex.Release());
  EXPECT_TRUE(mutex.Release());
  std::async(std::launch::async, [&] {
    // The abandoned state is reported once. After a proper release the next owner gets the
    // ordinary code.
    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    mutex.Release();
  }).get();
}

TEST(ebSyncObjsKernel, AWaiterBlockedOnAMutexGetsItWhenTheOwnerEnds) {
  TPxaMutex mutex(false);
  TPxaEvent owned(true, false), finish(true, false);
  std::thread owner([&] {
    mutex.Wait(0);
    owned.Signal();
    // The owner ends while it still holds the mutex, after `owned` has told the test that the
    // mutex is taken. Without that signal the waiter could get the mutex first.
    finish.Wait(kBoundMs);
  });
  owned.Wait(kBoundMs);
  auto waiter = std::async(std::launch::async, [&] {
    std::uint32_t code = mutex.Wait(kBoundMs);
    mutex.Release();
    return code;
  });
  // The waiter may already be blocked or may just be starting. It receives the abandoned code in
  // both cases, so no further synchronisation is needed.
  finish.Signal();
  owner.join();
  EXPECT_EQ(waiter.get(), WAIT_ABANDONED_0);
}

// ---------------------------------------------------------------------------------------------
// Critical sections and auto-lock guards

TEST(ebSyncObjsAutoLock, NestedGuardsInOneThreadHoldUntilTheLastIsDropped) {
  TPxaCriticalSection cs;
  // The attempt has to come from another thread, because the section can be entered again by the
  // thread that holds it. A successful entry is left on that same thread, so the probe changes
  // nothing.
  auto otherCanEnter = [&] {
    return std::async(std::launch::async,
                      [&] {
                        bool entered = cs.CS().TryEnter();
                        if (entered) cs.Leave();
                        return entered;
                      })
        .get();
  };
  // The guard is reference counted: the section is left when the last reference goes, not at the
  // end of a particular scope. The result must be kept, since a discarded one would unlock at
  // once.
  TRef<IInterface> outer = AutoLock(cs);
  {
    TRef<IInterface> inner = AutoLock(cs);  // does not block
    EXPECT_FALSE(otherCanEnter());
  }
  EXPECT_FALSE(otherCanEnter());
  TRef<IInterface> copy = outer;
  outer = nullptr;
  EXPECT_FALSE(otherCanEnter());  // a reference is still held
  copy = nullptr;
  EXPECT_TRUE(otherCanEnter());
}

TEST(ebSyncObjsAutoLock, SemaphoreGuardRaisesItsMessageAndLeavesTheCount) {
  TPxaSemaphore semaphore(0, 1);
  // With a default wait of 0 the guard gives up immediately on the empty semaphore. The first pass
  // checks the built-in message, the second a message set by the caller.
  semaphore.SetDefaultWaitTime(0);
  for (const std::string message : {"Wait failed on Semaphore", "No free slot"}) {
    if (message != "Wait failed on Semaphore") semaphore.SetWaitErrorMessage(message);
    try {
      TPxaAutoLock guard(semaphore);
      FAIL() << "no exception";
    } catch (const EWaitableException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  EXPECT_FALSE(semaphore.Release(2));  // the count is still 0: only one release fits
  EXPECT_EQ(semaphore.Wait(0), WAIT_TIMEOUT);
}

TEST(ebSyncObjsAutoLock, SemaphoreAndMutexGuardsReleaseWhatTheyTook) {
  TPxaSemaphore semaphore(1, 1);
  TPxaMutex mutex(false);
  {
    auto semaphoreGuard = MakeRef<TPxaAutoLock>(semaphore);
    auto mutexGuard = MakeRef<TPxaAutoLock>(mutex);
    EXPECT_EQ(semaphoreGuard->WaitClass(), TWaitClass::wcSemaphore);
    EXPECT_EQ(mutexGuard->WaitClass(), TWaitClass::wcMutex);
    // The guard took the single count, so even the same thread cannot take it again. The mutex
    // below must be tried from another thread, because this one would simply enter a second level.
    EXPECT_EQ(semaphore.Wait(0), WAIT_TIMEOUT);
    std::async(std::launch::async, [&] { EXPECT_EQ(mutex.Wait(0), WAIT_TIMEOUT); }).get();
  }
  EXPECT_EQ(semaphore.Wait(0), WAIT_OBJECT_0);
  std::async(std::launch::async, [&] {
    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    mutex.Release();
  }).get();
}

// ---------------------------------------------------------------------------------------------
// Wait collections

// Runs until told to stop.
class TStoppableThread : public TWaitableThread {
 public:
  explicit TStoppableThread(std::atomic<int>* freed = nullptr)
      : TWaitableThread(false), FFreed(freed) {}
  // The thread must have finished before the members go, because Execute still uses FStop. A
  // thread that was not started is not waited for. The counter is raised last, so a count means
  // that the thread has ended as well.
  ~TStoppableThread() override {
    Terminate();
    if (Started()) WaitFor();
    if (FFreed) ++*FFreed;
  }
  void Stop() { FStop.Signal(); }

 protected:
  void Execute() override {
    // Each turn waits up to 5 ms for FStop and then looks at the termination flag, so both Stop
    // and Terminate end the loop. An auto-reset or longer wait is not needed.
    while (!Terminated() && FStop.Wait(5) == WAIT_TIMEOUT) {
    }
  }

 private:
  TPxaEvent FStop{true, false};
  // Not owned and may be null. The counter must outlive the thread, as the destructor writes to
  // it.
  std::atomic<int>* FFreed;
};

TEST(ebSyncObjsCollection, HoldsAtMost64Handles) {
  TPxaWaitableCollection collection;
  std::vector<std::unique_ptr<TPxaEvent>> events;
  for (int i = 0; i < 65; ++i) events.push_back(std::make_unique<TPxaEvent>(true, false));
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(collection.AddObject(*events[i]));
  EXPECT_FALSE(collection.AddObject(*events[64]));
  EXPECT_EQ(collection.Count(), 64);

  auto thread = std::make_unique<TStoppableThread>();
  thread->AfterConstruction();
  try {
    // A full collection refuses events by returning false but refuses an owned thread by raising.
    // Ownership does not pass in that case, so the unique_ptr remains responsible for the thread.
    collection.AddThreadOwned(thread.get());
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Can currenly only handle 64 threads");
  }
  thread->Stop();  // still ours

  // Signalling the last of the 64 handles proves that the wait covers the whole range: the code is
  // 0 + 63 and the position 63.
  events[63]->Signal();
  EXPECT_EQ(collection.Wait(false, 0), WAIT_OBJECT_0 + 63);
  EXPECT_EQ(collection.Succeeded_Position(), 63u);
}

TEST(ebSyncObjsCollection, EmptyOrUnwaitedCollectionReportsNoWait) {
  TPxaWaitableCollection collection;
  EXPECT_EQ(collection.GetWaitResult(), TPxaWaitResult::pxaNoWait);
  // There is nothing to wait for, so the wait fails. With count 0 the result is still reported as
  // no wait.
  EXPECT_EQ(collection.Wait(true, 0), WAIT_FAILED);
  EXPECT_EQ(collection.GetWaitResult(), TPxaWaitResult::pxaNoWait);

  TPxaEvent event(true, false);
  collection.AddObject(event);
  // The failure code of the earlier wait is still stored. Now that the count is 1 it is no longer
  // hidden by the empty collection and shows up as an error.
  EXPECT_EQ(collection.GetWaitResult(), TPxaWaitResult::pxaError);  // the failed empty wait

  TPxaWaitableCollection unwaited;
  unwaited.AddObject(event);
  // A collection that was filled but not waited on must not look signalled, although 0 is also the
  // code for the first handle. Asking for a position raises until a wait has succeeded.
  EXPECT_EQ(unwaited.GetWaitResult(), TPxaWaitResult::pxaNoWait);
  EXPECT_THROW(unwaited.Succeeded_Position(), EAssertionFailed);
  EXPECT_EQ(collection.Wait(true, 0), WAIT_TIMEOUT);
  EXPECT_EQ(collection.GetWaitResult(), TPxaWaitResult::pxaTimeout);
  EXPECT_THROW(collection.Succeeded_Position(), EAssertionFailed);
}

TEST(ebSyncObjsCollection, AssignAndAddCollectionCopyHandlesInOrder) {
  TPxaEvent a(true, false), b(true, false), c(true, false);
  TPxaWaitableCollection source;
  source.AddObject(a);
  source.AddObject(b);
  source.AddObject(c);

  TPxaWaitableCollection copy;
  copy.AddObject(c);
  // The handle that `copy` held before is replaced, so the count is 3 and not 4.
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.Handles(i), source.Handles(i));

  TPxaWaitableCollection almostFull;
  for (int i = 0; i < 62; ++i) almostFull.AddObject(a);
  // The same handle may be added repeatedly. Starting from 62, `a` and `b` fill places 62 and 63
  // and `c` is refused. The call returns false but keeps the two that fitted, so a caller cannot
  // take false to mean unchanged.
  EXPECT_FALSE(almostFull.AddCollection(source));  // two fit, the third does not
  EXPECT_EQ(almostFull.Count(), 64);
  EXPECT_EQ(almostFull.Handles(63), b.Handle());
  EXPECT_TRUE(copy.AddCollection(TPxaWaitableCollection()));

  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  // An index beyond the count gives an invalid handle and does not raise.
  EXPECT_FALSE(HandleIsValid(copy.Handles(0)));
}

TEST(ebSyncObjsCollection, OwnedThreadsAreFreedOnceTheWaitSucceeds) {
  // Declared before the collection, so it is destroyed after it and the owned threads can still
  // count themselves.
  std::atomic<int> freed{0};
  TPxaWaitableCollection collection;
  auto* first = NewThread<TStoppableThread>(&freed);
  auto* second = NewThread<TStoppableThread>(&freed);
  collection.AddThreadOwned(first);
  collection.AddThreadOwned(second);
  EXPECT_EQ(collection.Wait(true, kShortMs), WAIT_TIMEOUT);
  EXPECT_EQ(freed, 0);
  first->Stop();
  second->Stop();
  // Success of the wait for all threads is the moment at which the collection deletes them. After
  // the time-out above they were still running and had to be kept.
  EXPECT_EQ(collection.Wait(true, kBoundMs), WAIT_OBJECT_0);
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(collection.Count(), 2);  // the handles stay
  // The handles outlive the thread objects and stay signalled, so the collection can be waited on
  // again after the threads are gone.
  EXPECT_EQ(collection.Wait(true, 0), WAIT_OBJECT_0);
}

TEST(ebSyncObjsCollection, TerminateAllStopsOwnedThreadsWithoutWaiting) {
  TPxaWaitableCollection collection;
  TStoppableThread* thread = NewThread<TStoppableThread>();
  collection.AddThreadOwned(thread);
  TStoppableThread* selfFreeing = new TStoppableThread();
  selfFreeing->SetFreeOnTerminate(true);
  // A thread that frees itself would have two owners if the collection took it as well. The
  // refusal leaves it with the caller, hence the delete below.
  EXPECT_THROW(collection.AddThreadOwned(selfFreeing), EAssertionFailed);
  delete selfFreeing;  // never started
  // This just asks the threads to stop. TStoppableThread notices it after its current 5 ms wait,
  // and the following Wait sees the end.
  collection.TerminateAll();
  EXPECT_EQ(collection.Wait(false, kBoundMs), WAIT_OBJECT_0);
}

// ---------------------------------------------------------------------------------------------
// Conditions and condition monitors

// True once its flag is set; records the order in which the monitor hands it the lock.
class TFlagCondition : public TPxaCondition {
 public:
  TFlagCondition(std::atomic<bool>& flag, std::int32_t priority) : FFlag(flag) {
    SetPriority(priority);
  }
  // The monitor calls this, not the tests. The count lets a test see that a waiter has got as far
  // as having its condition checked.
  bool Condition() override {
    ++Evaluations;
    return FFlag;
  }
  std::atomic<int> Evaluations{0};

 private:
  // Refers to the test's own flag, so the flag must live until the last waiter has been joined.
  std::atomic<bool>& FFlag;
};

TEST(ebSyncObjsMonitor, PlainConditionMustBeOverridden) {
  auto condition = MakeRef<TPxaCondition>();
  try {
    condition->Condition();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "You must override Condition.Condition and not call inherited");
  }
}

TEST(ebSyncObjsMonitor, TrueConditionReturnsAtOnceKeepingTheLock) {
  auto monitor = MakeRef<TPxaConditionMonitor>();
  std::atomic<bool> flag{true};
  monitor->Enter();
  EXPECT_TRUE(monitor->WaitForCondition(MakeRef<TFlagCondition>(flag, 0)));
  std::atomic<bool> entered{false};
  std::thread other([&] {
    monitor->Enter();
    entered = true;
    monitor->Leave();
  });
  // Gives the other thread time to get in if the lock had been dropped by WaitForCondition.
  // `entered` turns true only after the Leave below.
  std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
  EXPECT_FALSE(entered);
  monitor->Leave();
  other.join();
  EXPECT_TRUE(entered);
  // A condition that is true at once needs no place in the queue, so no node was made.
  EXPECT_EQ(monitor->NodesAllocated(), 0);
}

TEST(ebSyncObjsMonitor, HandsTheLockByPriorityThenArrival) {
  auto monitor = MakeRef<TPxaConditionMonitor>();
  std::atomic<bool> ready{false};
  std::vector<std::string> order;  // written only while holding the monitor
  std::vector<std::thread> waiters;
  // The high priority arrives second, so the two rules can be told apart: by arrival alone the
  // order would be "first 0", "5", "second 0". The two equal priorities then show that arrival
  // decides between them.
  const std::pair<const char*, std::int32_t> arrivals[] = {
      {"first 0", 0}, {"5", 5}, {"second 0", 0}};
  for (const auto& [name, priority] : arrivals) {
    auto condition = MakeRef<TFlagCondition>(ready, priority);
    // The condition and the label are captured by value because both loop variables are gone
    // before the thread ends. The local reference also lets the loop poll the evaluation count.
    waiters.emplace_back([&monitor, &order, condition, label = std::string(name)] {
      monitor->Enter();
      monitor->WaitForCondition(condition);
      order.push_back(label);
      monitor->Leave();
    });
    // Queued once it has been found false; the next one cannot enter before it is queued.
    ASSERT_TRUE(WaitUntil([&] { return condition->Evaluations > 0; }, TestTimeouts::Long()));
  }
  monitor->Enter();
  ready = true;
  // Leave finds the conditions true and passes the lock to "5". Each waiter's own Leave then
  // passes it to the next, so one call here sets off the whole chain.
  monitor->Leave();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(order, (std::vector<std::string>{"5", "first 0", "second 0"}));
  // Three waiters were queued at the same time, and each needed a node of its own.
  EXPECT_EQ(monitor->NodesAllocated(), 3);
}

TEST(ebSyncObjsMonitor, WokenWaiterHoldsTheLockUntilItLeaves) {
  auto monitor = MakeRef<TPxaConditionMonitor>();
  std::atomic<bool> ready{false}, woken{false}, thirdEntered{false};
  TPxaEvent mayLeave(true, false);
  auto condition = MakeRef<TFlagCondition>(ready, 0);
  std::thread waiter([&] {
    monitor->Enter();
    monitor->WaitForCondition(condition);
    woken = true;
    mayLeave.Wait(kBoundMs);
    monitor->Leave();
  });
  ASSERT_TRUE(WaitUntil([&] { return condition->Evaluations > 0; }, TestTimeouts::Long()));
  // Entering works although the waiter has not left, because waiting on a false condition gives up
  // the lock.
  monitor->Enter();
  ready = true;
  monitor->Leave();  // hands the lock over instead of releasing it
  ASSERT_TRUE(WaitUntil([&] { return woken.load(); }, TestTimeouts::Long()));
  std::thread third([&] {
    monitor->Enter();
    thirdEntered = true;
    monitor->Leave();
  });
  // `third` gets time to enter wrongly. The waiter is held inside by `mayLeave`, so the lock must
  // still be taken at this point.
  std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
  EXPECT_FALSE(thirdEntered);
  mayLeave.Signal();
  waiter.join();
  third.join();
  EXPECT_TRUE(thirdEntered);
}

TEST(ebSyncObjsMonitor, NodesAreRecycledAcrossWaits) {
  auto monitor = MakeRef<TPxaConditionMonitor>();
  for (int cycle = 0; cycle < 20; ++cycle) {
    std::atomic<bool> ready{false};
    auto condition = MakeRef<TFlagCondition>(ready, 0);
    std::thread waiter([&] {
      monitor->Enter();
      monitor->WaitForCondition(condition);
      monitor->Leave();
    });
    ASSERT_TRUE(WaitUntil([&] { return condition->Evaluations > 0; }, TestTimeouts::Long()));
    monitor->Enter();  // a Leave with no true condition released the lock
    ready = true;
    monitor->Leave();
    // The waiter must be finished before the end of the loop body, where `ready`, to which its
    // condition refers, is destroyed.
    waiter.join();
  }
  // One waiter at a time needs one node, so 20 cycles with reuse still give a total of 1.
  EXPECT_EQ(monitor->NodesAllocated(), 1);
}

TEST(ebSyncObjsMonitor, SentinelsRefuseData) {
  // Sentinels mark the ends of a list and carry no payload, so asking one for data is an error in
  // walking the list and raises.
  TPxaConditionSentinal conditionSentinel;
  EXPECT_THROW(conditionSentinel.GetCondition(), ELinkedListError);
  TPxaSentinalNode listSentinel;
  try {
    listSentinel.GetData();
    FAIL() << "no exception";
  } catch (const ELinkedListError& e) {
    EXPECT_STREQ(e.what(), "Should not happen on sentinal node");
  }
}

// ---------------------------------------------------------------------------------------------
// Linked list and queue

void* Item(char name) {
  // The list stores bare pointers and these tests just compare them, so the character itself is
  // stored as the pointer value. Nothing is allocated, and such a pointer must not be
  // dereferenced.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(name));
}
char Name(void* data) {
  return static_cast<char>(reinterpret_cast<std::uintptr_t>(data));
}

TEST(ebSyncObjsLinkedList, HeadAndTailOrder) {
  struct Case {
    bool fromHead;
    std::string expected;
  };
  // A and B go to the head, giving B A, then C goes to the tail, giving B A C. Reading from the
  // head yields "BAC", from the tail "CAB".
  for (const Case& c : {Case{true, "BAC"}, Case{false, "CAB"}}) {
    SCOPED_TRACE(c.fromHead ? "from head" : "from tail");
    TPxaLinkedList list;
    list.PutonHeadofList(Item('A'));
    list.PutonHeadofList(Item('B'));
    list.PutonTailofList(Item('C'));
    EXPECT_EQ(list.Count(), 3);
    std::string taken;
    void* data = nullptr;
    while (c.fromHead ? list.GetFromHeadofList(data, 0) : list.GetFromTailofList(data, 0))
      taken += Name(data);
    EXPECT_EQ(taken, c.expected);
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(ebSyncObjsLinkedList, EmptyListTimesOutAndLeavesDataUntouched) {
  TPxaLinkedList list;
  // A recognisable value set beforehand shows that a failed take does not write to `data`.
  void* data = Item('Z');
  EXPECT_FALSE(list.GetFromHeadofList(data, 0));
  EXPECT_FALSE(list.GetFromTailofList(data, kShortMs));
  EXPECT_EQ(Name(data), 'Z');
  list.PutonTailofList(Item('A'));
  EXPECT_TRUE(list.GetFromHeadofList(data, 0));
  EXPECT_FALSE(list.GetFromHeadofList(data, 0));  // emptied: the next take waits again
  EXPECT_EQ(Name(data), 'A');
}

TEST(ebSyncObjsLinkedList, InterruptWinsOverDataAndWakesAWaitingReader) {
  TPxaLinkedList list;
  TPxaEvent interrupt(true, true);
  list.PutonTailofList(Item('A'));
  void* data = nullptr;
  // The interrupt is checked ahead of the data: the call returns false although an item is
  // present, and the item stays in the list.
  EXPECT_FALSE(list.GetFromHeadofList(data, kBoundMs, &interrupt));
  EXPECT_EQ(list.Count(), 1);

  interrupt.Reset();
  EXPECT_TRUE(list.GetFromHeadofList(data, kBoundMs, &interrupt));
  auto reader = std::async(std::launch::async, [&] {
    void* taken = nullptr;
    // The list is empty and the time-out infinite, so the interrupt is what ends this call. The
    // event is manual reset, so it works even if it is signalled before the reader starts to wait.
    return list.GetFromHeadofList(taken, INFINITE, &interrupt);
  });
  interrupt.Signal();
  EXPECT_FALSE(reader.get());
}

TEST(ebSyncObjsLinkedList, RemoveTakesTheFirstMatchFromTheHead) {
  TPxaLinkedList list;
  auto same = [](void* thisOne, void* nodeData) { return thisOne == nodeData; };
  void* data = nullptr;
  EXPECT_FALSE(list.Remove(Item('A'), same, data));
  list.PutonTailofList(Item('A'));
  list.PutonTailofList(Item('B'));
  list.PutonTailofList(Item('A'));
  // The list is A B A. Removing the first match leaves B A, while removing the last would leave A
  // B, so the rest read below shows which one went.
  EXPECT_TRUE(list.Remove(Item('A'), same, data));
  EXPECT_EQ(Name(data), 'A');
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.Remove(Item('C'), same, data));
  std::string rest;
  while (list.GetFromHeadofList(data, 0)) rest += Name(data);
  EXPECT_EQ(rest, "BA");
  list.PutonTailofList(Item('A'));
  EXPECT_TRUE(list.Remove(Item('A'), same, data));
  EXPECT_FALSE(list.GetFromHeadofList(data, 0));  // the last removal emptied it
}

TEST(ebSyncObjsLinkedList, TwoReadersAndOneItemNeitherFails) {
  TPxaLinkedList list;
  std::vector<std::future<std::pair<bool, void*>>> readers;
  for (int i = 0; i < 2; ++i)
    readers.push_back(std::async(std::launch::async, [&] {
      void* data = nullptr;
      bool taken = list.GetFromHeadofList(data, kBoundMs);
      return std::make_pair(taken, data);
    }));
  // Both readers have to be waiting before the item arrives, or the case of two woken readers and
  // one item would not occur.
  ASSERT_TRUE(WaitUntil([&] { return list.WaitingReaders() == 2; }, TestTimeouts::Long()));
  list.PutonTailofList(Item('A'));  // wakes both readers; one finds the list empty
  // One reader has taken A and the other has gone back to waiting after finding nothing. Only then
  // is B added, so the second reader must have survived its empty wake-up.
  ASSERT_TRUE(WaitUntil([&] { return list.Count() == 0 && list.WaitingReaders() == 1; },
                        TestTimeouts::Long()));
  list.PutonTailofList(Item('B'));
  std::string taken;
  for (auto& reader : readers) {
    auto [ok, data] = reader.get();
    EXPECT_TRUE(ok);
    taken += Name(data);
  }
  // Which reader gets which item is not fixed, so the letters are sorted before comparing.
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, "AB");
}

TEST(ebSyncObjsLinkedList, NodesAreReusedAfterWarmUp) {
  TPxaLinkedList list;
  void* data = nullptr;
  for (int round = 0; round < 10; ++round) {
    for (char c : std::string("ABC")) list.PutonTailofList(Item(c));
    while (list.GetFromHeadofList(data, 0)) {
    }
  }
  // 30 items were put in, but at most three were in the list at once. Nodes freed in one round
  // serve the next.
  EXPECT_EQ(list.NodesAllocated(), 3);
}

TEST(ebSyncObjsLinkedList, QueueIsFirstInFirstOut) {
  TPxaQueue queue;
  for (char c : std::string("XYZ")) queue.Put(Item(c));
  std::string taken;
  void* data = nullptr;
  while (queue.Get(data, 0)) taken += Name(data);
  EXPECT_EQ(taken, "XYZ");
}

// ---------------------------------------------------------------------------------------------
// Handler threads

class TTestHandler : public TPxaThreadHandler {
 public:
  // Written by the handler's thread and read by the test, hence atomic. The two plain flags below
  // are set before the thread is created and not changed afterwards.
  std::atomic<int> Runs{0};
  bool RunUntilTerminated = false;
  bool Raise = false;
  void ExecuteInThread(TPxaThread& thread) override {
    ++Runs;
    if (Raise) throw EWaitableException("handler failed");
    while (RunUntilTerminated && !thread.Terminated()) std::this_thread::sleep_for(1ms);
  }
};

TEST(ebSyncObjsThread, SuspendedThreadRunsItsHandlerOnlyOnceStarted) {
  auto handler = MakeRef<TTestHandler>();
  std::unique_ptr<TPxaThread> thread(TPxaThread::CreateThread(handler, true));
  EXPECT_TRUE(HandleIsValid(thread->Handle()));
  // A thread's handle is signalled when the thread has ended. It exists before the start, so a
  // time-out here means that the suspended thread has not run to its end.
  EXPECT_EQ(WaitForSingleObject(thread->Handle(), kShortMs), WAIT_TIMEOUT);
  EXPECT_EQ(handler->Runs, 0);
  thread->Start();
  EXPECT_EQ(WaitForSingleObject(thread->Handle(), kBoundMs), WAIT_OBJECT_0);
  EXPECT_EQ(handler->Runs, 1);
  EXPECT_EQ(thread->Handler()->MyClassname(), "TTestHandler");
}

TEST(ebSyncObjsThread, HandlerExceptionEndsTheThreadAndIsKept) {
  auto handler = MakeRef<TTestHandler>();
  handler->Raise = true;
  std::unique_ptr<TPxaThread> thread(TPxaThread::CreateThread(handler, false));
  EXPECT_EQ(WaitForSingleObject(thread->Handle(), kBoundMs), WAIT_OBJECT_0);
  // The pointer is checked with ASSERT because the next line dereferences it. The exception object
  // belongs to the thread, so the thread must still exist when it is read.
  ASSERT_NE(thread->FatalException(), nullptr);
  EXPECT_EQ(thread->FatalException()->Message(), "handler failed");
}

TEST(ebSyncObjsThread, DestructionStopsTheRunningHandlerBeforeDroppingIt) {
  auto handler = MakeRef<TTestHandler>();
  handler->RunUntilTerminated = true;
  auto* thread = TPxaThread::CreateThread(handler, false);
  // The handler must be in its loop before the delete, otherwise the test would not cover the
  // destruction of a running thread.
  ASSERT_TRUE(WaitUntil([&] { return handler->Runs == 1; }, TestTimeouts::Long()));
  // Copied before the delete, because the thread object cannot be asked afterwards. The handle
  // stays usable and shows without waiting that the thread had ended when delete returned.
  THandle finished = thread->Handle();
  delete thread;
  EXPECT_EQ(WaitForSingleObject(finished, 0), WAIT_OBJECT_0);
  EXPECT_EQ(handler->Refcount(), 1);  // only the test's reference is left
}

}  // namespace
}  // namespace halyard
