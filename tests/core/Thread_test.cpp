// The thread class: return values, terminate flag, captured exceptions, self-freeing threads,
// start rules, thread ids and names.
#include "core/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <set>

namespace halyard {
namespace {

constexpr auto kBound = std::chrono::seconds(10);  // never reached unless the code under test hangs

// Runs a given function as its work.
class TFunctionThread : public TThread {
 public:
  TFunctionThread(bool createSuspended, std::function<int(TFunctionThread&)> work)
      : TThread(createSuspended), FWork(std::move(work)) {}
  ~TFunctionThread() override { TerminateAndWait(); }
  using TThread::Terminated;

 protected:
  void Execute() override { SetReturnValue(FWork(*this)); }

 private:
  std::function<int(TFunctionThread&)> FWork;
};

TEST(Thread, WaitForReturnsTheReturnValueAndTheThreadHasItsOwnId) {
  std::uint32_t seenId = 0;
  std::unique_ptr<TFunctionThread> thread(NewThread<TFunctionThread>(false, [&](TFunctionThread&) {
    seenId = CurrentThreadId();
    return 42;
  }));
  EXPECT_EQ(thread->WaitFor(), 42);
  EXPECT_TRUE(thread->Finished());
  EXPECT_EQ(thread->ReturnValue(), 42);
  EXPECT_EQ(thread->FatalException(), nullptr);
  EXPECT_EQ(seenId, thread->ThreadID());
  EXPECT_NE(seenId, 0u);
  EXPECT_NE(seenId, CurrentThreadId());
  EXPECT_EQ(thread->WaitFor(), 42);  // waiting again returns at once
}

TEST(Thread, CurrentThreadIdIsStablePerThreadAndUnique) {
  std::uint32_t mine = CurrentThreadId();
  EXPECT_EQ(CurrentThreadId(), mine);
  std::set<std::uint32_t> ids{mine};
  std::mutex lock;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      std::uint32_t id = CurrentThreadId();
      std::lock_guard<std::mutex> guard(lock);
      ids.insert(id);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ids.size(), 9u);
  EXPECT_EQ(ids.count(0), 0u);
}

// Waits for Terminate, woken through TerminatedSet.
class TWaitingThread : public TThread {
 public:
  TWaitingThread() : TThread(true) {}
  ~TWaitingThread() override { TerminateAndWait(); }
  int terminatedSetCalls = 0;

  bool WaitUntilRunning() {
    std::unique_lock<std::mutex> guard(FLock);
    return FWake.wait_for(guard, kBound, [this] { return FRunning; });
  }

 protected:
  void Execute() override {
    std::unique_lock<std::mutex> guard(FLock);
    FRunning = true;
    FWake.notify_all();
    FWake.wait_for(guard, kBound, [this] { return Terminated(); });
    SetReturnValue(Terminated() ? 1 : 0);
  }
  void TerminatedSet() override {
    std::lock_guard<std::mutex> guard(FLock);
    ++terminatedSetCalls;
    FWake.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  bool FRunning = false;
};

TEST(Thread, ExecuteSeesTerminateAndTerminatedSetWakesIt) {
  TWaitingThread thread;
  thread.Start();
  ASSERT_TRUE(thread.WaitUntilRunning());
  EXPECT_FALSE(thread.Terminated());
  thread.Terminate();
  EXPECT_EQ(thread.WaitFor(), 1);
  EXPECT_GE(thread.terminatedSetCalls, 1);
}

TEST(Thread, ExceptionEscapingExecuteBecomesFatalException) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    std::string className;
    std::string message;
  };
  const Case cases[] = {
      {"own exception", [] { throw EConvertError("bad number"); }, "EConvertError", "bad number"},
      {"foreign exception", [] { throw std::runtime_error("foreign"); }, "Exception", "foreign"},
      {"anything else", [] { throw 7; }, "Exception", "Unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFunctionThread thread(true, [&](TFunctionThread&) -> int {
      c.raise();
      return 0;
    });
    thread.Start();
    thread.WaitFor();
    ASSERT_NE(thread.FatalException(), nullptr);
    EXPECT_EQ(thread.FatalException()->ClassName(), c.className);
    EXPECT_EQ(thread.FatalException()->Message(), c.message);
    EXPECT_TRUE(thread.Finished());
  }
}

// Reports its destruction.
class TReportingThread : public TFunctionThread {
 public:
  TReportingThread(std::promise<void>& destroyed, std::function<int(TFunctionThread&)> work)
      : TFunctionThread(true, std::move(work)), FDestroyed(destroyed) {}
  ~TReportingThread() override { FDestroyed.set_value(); }

 private:
  std::promise<void>& FDestroyed;
};

TEST(Thread, FreeOnTerminateCallsOnTerminateOnceThenDeletesItself) {
  std::promise<void> destroyed;
  std::future<void> destroyedFuture = destroyed.get_future();
  std::atomic<int> onTerminateCalls{0};
  std::atomic<bool> finishedInHandler{false};
  auto* thread = new TReportingThread(destroyed, [](TFunctionThread&) -> int {
    throw EConvertError("ignored");  // an exception does not stop the clean-up
  });
  thread->SetFreeOnTerminate(true);
  thread->SetOnTerminate([&](TThread& sender) {
    finishedInHandler = sender.Finished();
    ++onTerminateCalls;
  });
  thread->Start();
  ASSERT_EQ(destroyedFuture.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(onTerminateCalls, 1);
  EXPECT_TRUE(finishedInHandler);
}

TEST(Thread, StartRulesAndWaitForMisuse) {
  std::string fromItself;
  TFunctionThread thread(true, [&](TFunctionThread& self) {
    try {
      self.WaitFor();
    } catch (const EThread& e) {
      fromItself = e.Message();
    }
    return 3;
  });
  EXPECT_FALSE(thread.Started());
  try {
    thread.WaitFor();
    ADD_FAILURE() << "WaitFor on a thread never started did not raise";
  } catch (const EThread&) {
  }
  thread.AfterConstruction();  // created suspended: stays suspended
  EXPECT_FALSE(thread.Started());
  thread.Start();
  try {
    thread.Start();
    ADD_FAILURE() << "a second Start did not raise";
  } catch (const EThread& e) {
    EXPECT_EQ(e.Message(), "Cannot call Start on a running or suspended thread");
  }
  EXPECT_EQ(thread.WaitFor(), 3);
  EXPECT_EQ(fromItself, "Cannot call WaitFor on the current thread");
}

TEST(Thread, TerminatedBeforeStartSkipsExecuteButStillEnds) {
  bool ran = false;
  int onTerminateCalls = 0;
  TFunctionThread thread(true, [&](TFunctionThread&) {
    ran = true;
    return 1;
  });
  thread.SetOnTerminate([&](TThread&) { ++onTerminateCalls; });
  thread.Terminate();
  thread.Start();
  EXPECT_EQ(thread.WaitFor(), 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(onTerminateCalls, 1);
}

// Loops until terminated.
class TSpinningThread : public TThread {
 public:
  TSpinningThread() : TThread(false) {}
  ~TSpinningThread() override { TerminateAndWait(); }

 protected:
  void Execute() override {
    auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!Terminated() && std::chrono::steady_clock::now() < deadline) Sleep(1);
  }
};

TEST(Thread, DestroyingARunningThreadTerminatesAndWaitsForIt) {
  auto started = std::chrono::steady_clock::now();
  TSpinningThread* thread = NewThread<TSpinningThread>();
  EXPECT_TRUE(thread->Started());
  delete thread;
  // Ended by Terminate, not by the loop's own bound.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
}

TEST(Thread, NameThreadForDebuggingNamesAThreadByIdBeforeItRuns) {
  std::string seenName;
  TFunctionThread thread(true, [&](TFunctionThread&) {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seenName = name;
    return 0;
  });
  // 14 ASCII bytes and a two-byte character: the cut at 15 bytes must not split the character.
  TThread::NameThreadForDebugging("WLT poll threa\xC3\xA9xyz", thread.ThreadID());
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(seenName, "WLT poll threa");
}

// A thread asked for a small stack gets about that much (a size below 64 KiB is raised to that);
// one left at 0 gets the system's default, which is far larger.
TEST(Thread, StackSizeOptionSetsTheThreadsStack) {
  auto stackOf = [](std::size_t asked) {
    std::size_t seen = 0;
    std::unique_ptr<TFunctionThread> thread(new TFunctionThread(true, [&](TFunctionThread&) {
      pthread_attr_t attributes;
      if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &seen);
        pthread_attr_destroy(&attributes);
      }
      return 0;
    }));
    thread->SetStackSize(asked);
    EXPECT_EQ(thread->StackSize(), asked);
    thread->Start();
    thread->WaitFor();
    return seen;
  };
  std::size_t small = stackOf(256 * 1024);
  EXPECT_GE(small, 256u * 1024);
  // Sanitizer run-times add to every stack: the default one is the yardstick, not a fixed bound.
  EXPECT_LT(small, stackOf(0) / 4);
  std::size_t tiny = stackOf(1);
  EXPECT_GE(tiny, 64u * 1024);
  EXPECT_LE(tiny, small);
}

}  // namespace
}  // namespace halyard
