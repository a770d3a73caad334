// The module cache: always new modules, its work items and its size from the settings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "HL7PipelineFixture.h"
#include "collections/ebPxaPool.h"
#include "hl7server/HL7DM.h"
#include "hl7server/HL7ModuleCache.h"

namespace halyard {
namespace {

// Runs a job of the cache on the global pool and counts it when it has run.
class TCountedJob : public TPxaThreadHandler {
 public:
  // The counter is held by reference, so the fixture that owns it must outlive the jobs on the
  // pool.
  TCountedJob(TRef<IPxaThreadHandler> job, std::atomic<int>& done)
      : FJob(std::move(job)), FDone(done) {}
  void ExecuteInThread(TPxaThread& thread) override {
    // The count goes up after the wrapped job returns, so a test that sees the number it waited
    // for knows the jobs' effects are in place. A job that raises is not counted.
    FJob->ExecuteInThread(thread);
    ++FDone;
  }

 private:
  TRef<IPxaThreadHandler> FJob;
  std::atomic<int>& FDone;
};

class HL7ModuleCacheTest : public HL7PipelineTest {
 protected:
  // The process-wide cache goes first, while the framework that the base's TearDown stops is still
  // running.
  void TearDown() override {
    ReleaseModuleCache();
    HL7PipelineTest::TearDown();
  }
  // The class name is recorded on the calling thread before the job goes to the pool, so a test
  // can check Dispatched as soon as the cache call returns. Only Done is touched by pool threads,
  // hence the atomic.
  TModuleCacheDispatcher Counting() {
    return [this](const TRef<IPxaThreadHandler>& job) {
      Dispatched.push_back(job->MyClassname());
      DispatchToGlobalThreadPool(MakeRef<TCountedJob>(job, Done));
    };
  }
  // The count is cumulative over the test, since Done is not reset: after three jobs, waiting for
  // one more means passing 4. The deadline turns a lost job into a failed expectation instead of a
  // hang.
  void WaitForJobs(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Done < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Done.load(), count);
  }
  std::vector<std::string> Dispatched;
  std::atomic<int> Done{0};
};

TEST_F(HL7ModuleCacheTest, PopMakesNewModulesAndPushFreesThem) {
  auto cache = MakeRef<THL7ModuleCache>(2, 2, Counting());
  std::unique_ptr<THL7Module> first = cache->Pop();
  std::unique_ptr<THL7Module> second = cache->Pop();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  cache->Push(std::move(first));
  cache->AddFreshModule(std::move(second));
  EXPECT_EQ(cache->CacheSize(), 0);
  EXPECT_TRUE(Dispatched.empty());
  // A minimum of 3 above a maximum of 2 is refused on construction.
  EXPECT_THROW(MakeRef<THL7ModuleCache>(3, 2), EAssertionFailed);
}

TEST_F(HL7ModuleCacheTest, TheCreatorRunsOnceForEachMissingModule) {
  auto cache = MakeRef<THL7ModuleCache>(2, 4, Counting());
  cache->SetCacheSize(3);
  EXPECT_EQ(Dispatched, (std::vector<std::string>(3, "TModuleCreator")));
  WaitForJobs(3);
  EXPECT_EQ(cache->CacheSize(), 0);  // every fresh module was freed
  cache->SetCacheSize(0);
  EXPECT_EQ(Dispatched.size(), 3u);

  cache->FreeOldModules();  // nothing to free; fewer than the minimum ready
  // One call asks for one module, even though the minimum is 2 and none is ready.
  EXPECT_EQ(Dispatched.size(), 4u);
  WaitForJobs(4);
}

TEST_F(HL7ModuleCacheTest, TheProcessCacheSizeFollowsTheSetting) {
  struct TCase {
    const char* Stored;  // null: nothing stored
    int MaxCacheSize;
  };
  // The case with nothing stored has to run first, because the store keeps the values set by later
  // cases. A stored 3 gives a maximum of 4, while 0 and -5 give 2, the same as no setting.
  for (const TCase& test : {TCase{nullptr, 2}, TCase{"3", 4}, TCase{"0", 2}, TCase{"-5", 2}}) {
    SCOPED_TRACE(test.Stored ? test.Stored : "none");
    if (test.Stored) Global->Set("SERVER", "MaxSaveWorkLists", test.Stored);
    // Dropping the current cache makes the next ModuleCache() build one from the setting just
    // stored.
    ReleaseModuleCache();
    TRef<IHL7ModuleCache> cache = ModuleCache();
    auto* made = dynamic_cast<THL7ModuleCache*>(cache.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->MinCacheSize(), 2);
    EXPECT_EQ(made->MaxCacheSize(), test.MaxCacheSize);
    EXPECT_EQ(ModuleCache().get(), cache.get());
  }
}

}  // namespace
}  // namespace halyard
