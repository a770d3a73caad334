// The global thread pool: its settings, first use, registration and shut-down.
#include "collections/ebPxaPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A job that counts its runs.
class TCountingJob : public TPxaThreadHandler {
 public:
  explicit TCountingJob(std::atomic<int>& runs) : FRuns(runs) {}
  void ExecuteInThread(TPxaThread&) override { ++FRuns; }

 private:
  // The job keeps a reference to the counter, not a copy, so the counter must outlive the job.
  std::atomic<int>& FRuns;
};

// Gives each test a started framework with its own log and storage. The pool is global, so
// TearDown stops the framework and then waits for the pool's engines to go.
class GlobalThreadPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGlobalThreadPool();
    StartTestFramework({.Log = FLog, .GlobalStorage = FStorage});
  }
  void TearDown() override {
    if (!FStopped) StopTestFramework();
    // Engines may still be winding down when the stop returns, so the count is polled. A leftover
    // engine would also upset the test that expects a count of 0.
    EXPECT_TRUE(WaitUntil([] { return _TPxaGrowableThreadPool::LiveEngineCount() == 0; },
                          TestTimeouts::Long()));
  }
  void Stop() {
    StopTestFramework();
    FStopped = true;
  }

  TRef<TLinesLog> FLog{new TLinesLog};
  TRef<TFakeStorage> FStorage{new TFakeStorage};
  bool FStopped = false;
};

TEST_F(GlobalThreadPoolTest, RegistersItsShutdownAtPriorityTwo) {
  int found = 0;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures()) {
    // Other units may register procedures too. Counting the matches would expose a second entry
    // from a repeated registration, as SetUp registers before each test.
    if (proc.UnitName != "ebPxaPool") continue;
    ++found;
    EXPECT_EQ(proc.Priority, 2);
    EXPECT_FALSE(proc.Startup);
    EXPECT_TRUE(proc.Shutdown);
  }
  EXPECT_EQ(found, 1);
}

// With nothing stored, the pool is made from the read defaults 2, 30 and 10000, while 5, 30 and
// 20000 are written to the storage. The first run thus has a minimum of 2 threads where the next
// would have 5.
TEST_F(GlobalThreadPoolTest, FreshInstallationRunsOnReadDefaultsAndStoresInstallationValues) {
  TRef<IPoolController> pool = GlobalThreadPool();
  auto* container = dynamic_cast<TPxaGrowableThreadPool*>(pool.get());
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->MinimumThreads(), 2);
  EXPECT_EQ(container->MaximumThreads(), 30);
  EXPECT_EQ(container->ThreadLifeTime(), 100000u);  // the read 10000 raised to the floor
  EXPECT_EQ(container->ThreadCount(), 2);
  // The next run reads these rather than the defaults the pool was made from.
  EXPECT_EQ(FStorage->Values(), (std::map<std::string, std::string>{
                                    {"THREADING/MAXIMUMTHREADS", "30"},
                                    {"THREADING/MINIMUMTHREADS", "5"},
                                    {"THREADING/THREADTIMEOUT", "20000"},
                                }));
}

TEST_F(GlobalThreadPoolTest, FirstUseMakesThePoolFromDefaultsAndStoresTheInstallationValues) {
  // The stored 3 wins over both the read default 2 and the installation value 5; the two missing
  // keys are still filled in.
  FStorage->Set(kThreadingSection, kMinimumThreadsKey, "3");
  // Stored values are read, not replaced; a stored 3 minimum stays.
  TRef<IPoolController> pool = GlobalThreadPool();
  // A second call gives the same object, not a second pool.
  EXPECT_EQ(GlobalThreadPool().get(), pool.get());
  auto* container = dynamic_cast<TPxaGrowableThreadPool*>(pool.get());
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->MinimumThreads(), 3);
  EXPECT_EQ(container->MaximumThreads(), 30);
  EXPECT_EQ(container->ThreadLifeTime(), 100000u);
  EXPECT_EQ(container->ThreadCount(), 3);
  EXPECT_EQ(FStorage->Values(), (std::map<std::string, std::string>{
                                    {"THREADING/MAXIMUMTHREADS", "30"},
                                    {"THREADING/MINIMUMTHREADS", "3"},
                                    {"THREADING/THREADTIMEOUT", "20000"},
                                }));
}

TEST_F(GlobalThreadPoolTest, SettingsOutOfRangeAreLoggedAndReplacedByTheirDefaults) {
  struct Case {
    std::map<std::string, std::string> stored;
    std::int32_t minimum;
    std::int32_t maximum;
    std::uint32_t timeout;
    std::string logged;  // empty: nothing logged
  };
  // Reading checks each value on its own. A stored maximum of 15 comes back as 30 although 14 is
  // taken as it stands, neither with a log line. A minimum of 8 over a maximum of 4 also passes
  // here and is refused when the pool is made. The timeout is returned as read, 10000, without the
  // floor of 100000 that the pool applies.
  const Case cases[] = {
      {{}, 2, 30, 10000, ""},
      {{{kMaximumThreadsKey, "15"}}, 2, 30, 10000, ""},
      {{{kMaximumThreadsKey, "14"}}, 2, 14, 10000, ""},
      {{{kThreadTimeoutKey, "200000"}}, 2, 30, 200000, ""},
      {{{kMinimumThreadsKey, "8"}, {kMaximumThreadsKey, "4"}}, 8, 4, 10000, ""},
      {{{kMinimumThreadsKey, "0"}},
       2,
       30,
       10000,
       "Thread pool setting MINIMUMTHREADS out of range; default 2 used = 0"},
      {{{kMaximumThreadsKey, "-1"}},
       2,
       30,
       10000,
       "Thread pool setting MAXIMUMTHREADS out of range; default 30 used = -1"},
      {{{kThreadTimeoutKey, "1000"}},
       2,
       30,
       10000,
       "Thread pool setting THREADTIMEOUT out of range; default 10000 used = 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged.empty() ? "valid settings" : c.logged);
    FStorage->Clear();
    for (const auto& [key, value] : c.stored) FStorage->Set(kThreadingSection, key, value);
    // The log runs on through all the cases, so each one checks how many lines it added.
    const std::size_t loggedBefore = FLog->LinesWith("out of range").size();

    TThreadPoolSettings settings = ReadGlobalThreadPoolSettings();
    EXPECT_EQ(settings.MinimumThreads, c.minimum);
    EXPECT_EQ(settings.MaximumThreads, c.maximum);
    EXPECT_EQ(settings.ThreadTimeout, c.timeout);
    const std::vector<std::string> logged = FLog->LinesWith("out of range");
    ASSERT_EQ(logged.size(), loggedBefore + (c.logged.empty() ? 0 : 1));
    if (!c.logged.empty()) {
      EXPECT_EQ(logged.back(), c.logged);
    }
  }
}

TEST_F(GlobalThreadPoolTest, ABadSettingStillGivesAWorkingPool) {
  FStorage->Set(kThreadingSection, kMinimumThreadsKey, "0");
  std::atomic<int> runs{0};
  ASSERT_TRUE(DispatchToGlobalThreadPool(MakeRef<TCountingJob>(runs)));
  EXPECT_TRUE(WaitUntil([&] { return runs == 1; }));
}

TEST_F(GlobalThreadPoolTest, AMinimumAboveTheMaximumIsRefusedWithAClearText) {
  FStorage->Set(kThreadingSection, kMinimumThreadsKey, "8");
  FStorage->Set(kThreadingSection, kMaximumThreadsKey, "4");
  // The failure is not remembered: the second call reads the settings again and raises the same
  // text.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt == 0 ? "first use" : "a later use tries again");
    ExpectRaises<EPxaPoolError>([] { GlobalThreadPool(); },
                                "Thread pool setting MINIMUMTHREADS 8 is above MAXIMUMTHREADS 4");
  }
  EXPECT_EQ(_TPxaGrowableThreadPool::LiveEngineCount(), 0) << "no pool was started";
}

TEST_F(GlobalThreadPoolTest, AfterShutdownDispatchIsRefusedAndNoPoolIsMade) {
  std::atomic<int> runs{0};
  ASSERT_TRUE(DispatchToGlobalThreadPool(MakeRef<TCountingJob>(runs)));
  // The first job has to be done before the stop, so that the final count of 1 proves the refused
  // job did not run.
  ASSERT_TRUE(WaitUntil([&] { return runs == 1; }));

  Stop();  // runs the registered shut-down procedure
  auto refused = MakeRef<TCountingJob>(runs);
  EXPECT_FALSE(DispatchToGlobalThreadPool(refused));
  // Just our own reference is left, so a refused job is not kept by the pool.
  EXPECT_EQ(refused->Refcount(), 1);
  try {
    GlobalThreadPool();
    ADD_FAILURE() << "a pool was made after shut-down";
  } catch (const EAssertionFailed& e) {
    // The message goes on with the place of the assertion, so its beginning is compared; rfind
    // from position 0 matches there or nowhere.
    EXPECT_EQ(e.Message().rfind("Pool is nil and may be shutdown (lib/collections/ebPxaPool", 0),
              0u)
        << e.Message();
  }
  EXPECT_EQ(runs, 1);
}

TEST_F(GlobalThreadPoolTest, DispatchesRacingTheShutdownAreRunOrRefusedButNeverRaise) {
  std::atomic<int> runs{0};
  std::atomic<int> accepted{0};
  std::atomic<int> failures{0};
  std::atomic<bool> shuttingDown{false};
  std::vector<std::thread> dispatchers;
  for (int thread = 0; thread < 4; ++thread) {
    // Each dispatches until it is refused after the shut-down has begun.
    dispatchers.emplace_back([&] {
      for (int job = 0; job < 100000; ++job) {
        try {
          if (DispatchToGlobalThreadPool(MakeRef<TCountingJob>(runs))) {
            ++accepted;
          } else if (shuttingDown) {
            return;
          }
        } catch (...) {
          ++failures;
          return;
        }
      }
    });
  }
  // Makes sure the pool exists and is in use before it is shut down.
  EXPECT_TRUE(WaitUntil([&] { return accepted >= 20; }));
  // Set before the shut-down begins; a dispatcher refused while it is false simply tries its next
  // job.
  shuttingDown = true;
  ShutdownGlobalThreadPool();
  for (std::thread& dispatcher : dispatchers) dispatcher.join();

  EXPECT_EQ(failures, 0);
  // Accepted jobs may be dropped by the shut-down, so fewer runs than accepted are allowed, but
  // not more. The dispatchers are joined first because each counts a job after its dispatch, when
  // it may already have run.
  EXPECT_LE(runs, accepted);
  EXPECT_FALSE(DispatchToGlobalThreadPool(MakeRef<TCountingJob>(runs)));
}

}  // namespace
}  // namespace halyard
