// The per-list online status map and its background check, over the real provider cache and a
// fake server: what is asked of the server and when, the statuses and their letter case, the
// notifications and their brackets, failures, the checks a map queues itself, and readers that
// never wait for a blocked check (this test also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/ebPxaThread.h"
#include "hl7/types/HL7Validators.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFQTestSupport.h"
#include "hl7client/caches/OnlineCache.h"
#include "hl7client/caches/USTFCache.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

using namespace mfqtest;

// One STF segment with its closing carriage return, so that calls can be joined into one reply.
// ("PK1", "1234W", true) gives
// "STF|PK1|1234W^^^AUSHICPR^UPIN|Family^Given^^^Dr||||||1^^QD_ROUTABLE".
std::string OnlineCacheSTF(const std::string& key, const std::string& number, bool routable) {
  return "STF|" + key + "|" + number + "^^^AUSHICPR^UPIN|Family^Given^^^Dr||||||" +
         (routable ? "1" : "0") + "^^QD_ROUTABLE\r";
}

// A valid provider number of six digits: the location and check characters found by trying them.
std::string OnlineCacheProviderNumber(const std::string& digits) {
  // At most 32 x 15 = 480 candidates; the first one the validator takes is returned.
  for (char location : std::string("0123456789ABCDEFGHJKLMNPQRTUVWXY"))
    for (char check : std::string("ABCDEFGHJKLTWXY"))
      if (IsValidProviderNumber(digits + location + check)) return digits + location + check;
  // A non-fatal failure, since a function that returns a value cannot use ASSERT or FAIL; the bare
  // digits let the caller run on.
  ADD_FAILURE() << "no provider number for " << digits;
  return digits;
}

// An accepted reply holding the given segments, each of which must bring its own carriage return.
std::string OnlineCacheReply(const std::string& stfLines) {
  return std::string(kReplyMSH) + "MSA|AA\r" + stfLines;
}

class TOnlineCacheTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    THL7ClientTest::SetUp();
    FFolder = MakeTestFolder("onlinecache");
    RunningTestFramework().SetBaseDirectory(FFolder.string() + "/");
    // Drops the provider cache's own refresh jobs, so that the requests a test counts are those
    // its checks made.
    SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
    OpenSTFCache();
    FProviderCache = MakeRef<TSTFCache>();
    FProviderCache->Initialise();
    // Checks wait in the test's hands until it runs them.
    SetProviderCheckDispatcher([this](const TRef<IPxaThreadHandler>& job) {
      // The reference kept here holds the job alive until RunJobs; true reports it as taken.
      FJobs.push_back(job);
      return true;
    });
    FMap = MakeRef<TOnLineCache>(TRef<ISTFCache>(FProviderCache));
    FMap->SetonUpdate([this](IInterface* sender) {
      EXPECT_EQ(sender, static_cast<IInterface*>(FMap.get()));
      ++FNotified;
    });
  }
  void TearDown() override {
    // The dispatcher's lambda captures this fixture, so it goes before anything it could reach is
    // torn down.
    SetProviderCheckDispatcher(nullptr);
    FMap = nullptr;
    FProviderCache = nullptr;
    CloseSTFCache();
    SetSTFCacheDispatcher(nullptr);
    THL7ClientTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  // Runs the queued checks in order, as a worker would.
  void RunJobs() {
    // FJobs is emptied before the first job runs: a check queued by a running one lands in the
    // fresh list, does not disturb this loop and waits for the next RunJobs.
    std::vector<TRef<IPxaThreadHandler>> jobs = std::exchange(FJobs, {});
    for (const TRef<IPxaThreadHandler>& job : jobs) {
      // The thread object is only the argument ExecuteInThread needs; the job itself runs here, on
      // the test's thread, so its results are there when RunJobs returns.
      std::unique_ptr<TPxaThread> suspended(TPxaThread::CreateThread(job, true));
      job->ExecuteInThread(*suspended);
    }
  }
  // Queues a check and does not run it: RunJobs must follow before a status can be expected. A
  // failed ASSERT leaves this helper only, not the test.
  void Check(const std::vector<std::string>& ids) {
    TStringList list;
    for (const std::string& id : ids) list.Add(id);
    ASSERT_TRUE(TCheckProviderList::Execute(list, TRef<IOnlineCache>(FMap)));
  }
  std::vector<std::string> Bodies() {
    std::vector<std::string> bodies;
    for (const TFakeHL7Request& request : Main->Requests()) bodies.push_back(request.Body);
    return bodies;
  }

  std::filesystem::path FFolder;
  TRef<TSTFCache> FProviderCache;
  TRef<TOnLineCache> FMap;
  // Checks handed over and not yet run; its size shows whether a look-up queued one.
  std::vector<TRef<IPxaThreadHandler>> FJobs;
  int FNotified = 0;
};

TEST_F(TOnlineCacheTest, TheFirstCheckAsksOnceForTheRealNumbersAndStoresEveryStatus) {
  // Before any check nothing is known, stored or asked.
  EXPECT_EQ(FMap->ProviderIsOnline("1234W"), kProviderStatusUnknown);
  // The look-up above queued nothing because the map has had no completed check yet; after one,
  // the same look-up would queue a job.
  EXPECT_TRUE(FJobs.empty());
  EXPECT_FALSE(FMap->GetInitialised());

  Main->QueueReply(OnlineCacheReply(OnlineCacheSTF("PK1", "1234W", true) +
                                    OnlineCacheSTF("PK2", "2540617F", false)));
  // Two of these never reach the server: the empty number and 0000000Y are settled as not online
  // by the check itself. The other two share one query.
  Check({"0000000Y", "", "1234W", "2540617F"});
  ASSERT_EQ(FJobs.size(), 1u);
  EXPECT_TRUE(Main->Requests().empty()) << "the check runs on a worker, not in Execute";
  RunJobs();

  const std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 1u);
  // A substring search, so a number padded to 0001234W would match as well.
  EXPECT_NE(bodies[0].find("1234W"), std::string::npos);
  EXPECT_NE(bodies[0].find("2540617F"), std::string::npos);
  EXPECT_EQ(bodies[0].find("0000000Y"), std::string::npos);
  EXPECT_EQ(FNotified, 1);
  EXPECT_TRUE(FMap->GetInitialised());

  struct Case {
    const char* Id;
    std::uint8_t Status;
  };
  // The lower-case forms were not in the checked list; they find the status stored for the
  // upper-case ones.
  const Case cases[] = {
      {"0000000Y", kProviderNotOnline}, {"", kProviderNotOnline},
      {"1234W", kProviderOnline},       {"1234w", kProviderOnline},
      {"2540617F", kProviderNotOnline}, {"2540617f", kProviderNotOnline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(FMap->ProviderIsOnline(c.Id), c.Status);
  }
  // Known answers neither ask, queue nor notify.
  EXPECT_TRUE(FJobs.empty());
  EXPECT_EQ(Main->Requests().size(), 1u);
  EXPECT_EQ(FNotified, 1);
}

TEST_F(TOnlineCacheTest, AnEmptyListInitialisesAndNotifiesOnceWithoutAsking) {
  // An empty list still queues a job, and running it counts as a completed check. Other tests use
  // this as the shortest way to an initialised map.
  Check({});
  RunJobs();
  EXPECT_TRUE(FMap->GetInitialised());
  EXPECT_EQ(FNotified, 1);
  EXPECT_TRUE(Main->Requests().empty());
}

TEST_F(TOnlineCacheTest, StatusesShareLetterCaseAndBracketsHoldBackNotifications) {
  FMap->AddStatus("ab1234c", kProviderOnline);
  EXPECT_EQ(FNotified, 1);
  EXPECT_EQ(FMap->ProviderIsOnline("AB1234C"), kProviderOnline);
  // The same provider in the other case: the status is overwritten, not stored a second time
  // beside the first.
  FMap->AddStatus("AB1234C", kProviderNotOnline);
  EXPECT_EQ(FNotified, 2);
  EXPECT_EQ(FMap->ProviderIsOnline("ab1234c"), kProviderNotOnline);

  // Two brackets deep, two statuses added: the count stays at 2 through the inner EndUpdate and
  // rises by one, to 3, at the outer.
  FMap->BeginUpdate();
  FMap->BeginUpdate();
  FMap->AddStatus("X1", kProviderOnline);
  FMap->AddStatus("X2", kProviderOnline);
  FMap->EndUpdate();
  EXPECT_EQ(FNotified, 2) << "an inner bracket closing does not notify";
  FMap->EndUpdate();
  EXPECT_EQ(FNotified, 3);
  // No handler: nothing to call, nothing fails.
  FMap->SetonUpdate(nullptr);
  FMap->AddStatus("X3", kProviderOnline);
  EXPECT_EQ(FNotified, 3);
}

TEST_F(TOnlineCacheTest, AFailedFetchLeavesTheMapUninitialisedAndUntouched) {
  // The failure is raised when the check makes its request, inside RunJobs, and must not come out
  // of it.
  Main->QueueFailure([] { throw EHL7ConnectException("Server Connection Failed"); });
  Check({"1234W"});
  RunJobs();
  EXPECT_FALSE(FMap->GetInitialised());
  EXPECT_EQ(FNotified, 0);
  // Unknown, not "not online": a failed fetch must not be taken for an answer about the provider.
  EXPECT_EQ(FMap->ProviderIsOnline("1234W"), kProviderStatusUnknown);
  EXPECT_TRUE(FJobs.empty()) << "an uninitialised map queues nothing";
}

TEST_F(TOnlineCacheTest, ProvidersFirstAskedAfterTheCheckAreFetchedTogetherInTheBackground) {
  Check({});
  RunJobs();
  // The initialising check notified once; from here only the follow-up's notifications count.
  FNotified = 0;
  // Painting three new rows, twice: no server call on this thread, one queued check.
  for (int paint = 0; paint < 2; ++paint)
    for (const char* id : {"1234W", "2540617F", "0000000Y"})
      EXPECT_EQ(FMap->ProviderIsOnline(id), kProviderStatusUnknown);
  EXPECT_TRUE(Main->Requests().empty());
  // Six look-ups of three providers, one job. 0000000Y is unknown as well until that job runs,
  // though it needs no server.
  ASSERT_EQ(FJobs.size(), 1u);
  // Asked for while the check waits for a worker: joins the same query.
  const std::string late = OnlineCacheProviderNumber("443322");
  EXPECT_EQ(FMap->ProviderIsOnline(late), kProviderStatusUnknown);
  EXPECT_EQ(FJobs.size(), 1u);

  Main->QueueReply(OnlineCacheReply(OnlineCacheSTF("PK1", "1234W", true) +
                                    OnlineCacheSTF("PK2", "2540617F", false) +
                                    OnlineCacheSTF("PK3", late, true)));
  RunJobs();
  // ASSERT, because the next line indexes the first body.
  ASSERT_EQ(Bodies().size(), 1u);
  EXPECT_NE(Bodies()[0].find(late), std::string::npos);
  // Four statuses stored, one notification.
  EXPECT_EQ(FNotified, 1);
  EXPECT_EQ(FMap->ProviderIsOnline("1234W"), kProviderOnline);
  EXPECT_EQ(FMap->ProviderIsOnline("2540617F"), kProviderNotOnline);
  EXPECT_EQ(FMap->ProviderIsOnline("0000000Y"), kProviderNotOnline);
  EXPECT_EQ(FMap->ProviderIsOnline(late), kProviderOnline);
  EXPECT_TRUE(FJobs.empty());

  // A follow-up whose fetch fails stores nothing, and a later paint asks again.
  Main->QueueFailure([] { throw EHL7ConnectException("Server Connection Failed"); });
  EXPECT_EQ(FMap->ProviderIsOnline("5566778Z"), kProviderStatusUnknown);
  RunJobs();
  EXPECT_EQ(FNotified, 1);
  // The failed follow-up left no mark on the provider, so this look-up queues the single job
  // counted next; RunJobs had emptied the list.
  EXPECT_EQ(FMap->ProviderIsOnline("5566778Z"), kProviderStatusUnknown);
  EXPECT_EQ(FJobs.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Threads

// A provider cache whose fetch blocks until the test lets it go.
class TOnlineCacheBlockingSTFCache : public TebInterfacedObject, public virtual ISTFCache {
 public:
  TRef<IInterface> STFFromProviderNo(const std::string&, const std::string&, bool, bool) override {
    return nullptr;
  }
  bool CompleteXCN(const TRef<IHL7XCN>&, bool) override { return false; }
  // Tells WaitFetching that the worker has arrived, then blocks. The wait gives up the lock, so
  // Release can get in, and ends after 20 seconds so that a test that stops early does not leave
  // the worker blocked for good.
  std::int32_t RetrieveSTFifAbsent(const TStringList&) override {
    std::unique_lock<std::mutex> lock(FLock);
    FFetching = true;
    FChanged.notify_all();
    FChanged.wait_for(lock, std::chrono::seconds(20), [this] { return FReleased; });
    return 0;
  }
  // The status follows from the length alone: "P7" has two characters and is online, "P14" has
  // three and is not.
  TisOnline UserOnlineEx(const std::string& idNumber) override {
    return idNumber.size() % 2 == 0 ? TisOnline::onTrue : TisOnline::onFalse;
  }
  // False when no fetch began within 10 seconds. A fetch that began before the call is seen too,
  // since the flag is tested and not just the signal.
  bool WaitFetching() {
    std::unique_lock<std::mutex> lock(FLock);
    return FChanged.wait_for(lock, std::chrono::seconds(10), [this] { return FFetching; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(FLock);
    FReleased = true;
    FChanged.notify_all();
  }

 private:
  // Guards both flags below, which the worker and the test's thread share.
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FFetching = false;
  bool FReleased = false;
};

class TOnlineCacheThreadsTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    // No check dispatcher is set in this fixture: the checks run on real workers of this pool.
    RegisterGlobalThreadPool();
    THL7ClientTest::SetUp();
  }
};

TEST_F(TOnlineCacheThreadsTest, ReadersNeverWaitForACheckWhoseFetchBlocks) {
  auto providerCache = MakeRef<TOnlineCacheBlockingSTFCache>();
  auto map = MakeRef<TOnLineCache>(TRef<ISTFCache>(providerCache));
  // Atomic, because the handler is called from both readers and from the worker.
  std::atomic<int> notified{0};
  map->SetonUpdate([&](IInterface*) { ++notified; });
  TStringList ids;
  // P0, P7, P14 and so on up to P343.
  for (int n = 0; n < 50; ++n) ids.Add("P" + std::to_string(n * 7));
  ASSERT_TRUE(TCheckProviderList::Execute(ids, TRef<IOnlineCache>(map)));
  // Without this the readers could finish before the worker reached the fetch, and the test would
  // prove nothing.
  ASSERT_TRUE(providerCache->WaitFetching());

  // The painting thread and a second reader, while the worker holds the fetch.
  const auto started = std::chrono::steady_clock::now();
  auto read = [&map, &ids] {
    for (int round = 0; round < 2000; ++round) {
      EXPECT_EQ(map->ProviderIsOnline(ids[round % ids.Count()]), kProviderStatusUnknown);
      // Writes mixed with the reads. The OTHER names are not in the checked list, so the unknown
      // status expected above holds in both threads.
      map->AddStatus("OTHER" + std::to_string(round % 5), kProviderOnline);
    }
  };
  std::thread second(read);
  read();
  second.join();
  // Replacing the handler must not wait for the blocked check either.
  map->SetonUpdate([&](IInterface*) { ++notified; });
  // Below the fetch's own limit of 20 seconds, so a reader that waited for the fetch to end by
  // itself would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_FALSE(map->GetInitialised());
  // The readers' AddStatus calls have notified many times by now; only the difference from this
  // count belongs to the check.
  const int before = notified.load();

  providerCache->Release();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!map->GetInitialised() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(map->GetInitialised());
  // The map can show as initialised before the handler has been called, so the notification gets a
  // wait of its own, up to the same deadline.
  while (notified.load() == before && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(notified.load(), before + 1) << "one notification for the whole check";
  EXPECT_EQ(map->ProviderIsOnline("P7"), kProviderOnline);
  EXPECT_EQ(map->ProviderIsOnline("P14"), kProviderNotOnline);
  // The owner goes first: the handler is cleared while no check can call it.
  map->SetonUpdate(nullptr);
}

}  // namespace
}  // namespace halyard
