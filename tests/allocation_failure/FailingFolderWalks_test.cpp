// Folders read while allocations fail: the walk raises memory that ran out as std::bad_alloc and
// never ends the process, whether one allocation fails, every one from it on, or memory stays
// short for the whole job; once memory is back the next walk reads the whole folder, the drug
// cache emptied that way empties whole on the next try, and the e-mail loader's next scan reads
// the queue folder a failed one left. Each sweep runs in a child process, since the fault it
// looks for ends the process that meets it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AllocationSweep.h"
#include "email/EMailSender.h"
#include "email/EmailFixture.h"
#include "email/QueuedMessage.h"
#include "medication/MedicationTestSupport.h"
#include "medication/ebMimsCache.h"
#include "platform/FolderWalk.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace alloctest;

// Runs `sweep` in a child process and tells how the child ended: "" when it ran every case with
// no check failing.
std::string InChild(const std::function<void()>& sweep) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return "no child";
  if (child == 0) {
    sweep();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "the process ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return "a check failed in the child";
  return "";
}

std::vector<std::string> Names(const std::vector<fs::directory_entry>& entries) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : entries) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FailingFolderWalks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
    fs::create_directories(FFolder.File("sub/deeper"));
    for (int i = 0; i < 12; ++i) FFolder.Write("file" + std::to_string(i) + ".txt", "x");
    FFolder.Write("sub/inner.txt", "y");
    FFolder.Write("sub/deeper/innermost.txt", "z");
    fs::create_symlink(FFolder.File("sub"), FFolder.File("link"));
  }
  ScopedFolder FFolder{"walks"};
};

// Each walk, with each of its allocations failing once, every one from it on, and memory short
// for the whole walk: it answers the whole listing or raises memory that ran out, the process goes
// on, and once memory is back the next walk answers the whole listing.
TEST_F(FailingFolderWalks, AWalkRaisesMemoryThatRanOutAndNeverEndsTheProcess) {
  const std::string folder = FFolder.Path();
  const struct {
    const char* name;
    std::function<std::vector<std::string>()> walk;
  } walks[] = {
      {"a folder's entries", [&] { return Names(FolderEntries(folder)); }},
      {"a folder named with a trailing slash", [&] { return Names(FolderEntries(folder + "/")); }},
      {"a folder's entries, failures told",
       [&] {
         std::error_code error;
         std::vector<std::string> names = Names(FolderEntries(folder, error));
         if (error) names.push_back(error.message());
         return names;
       }},
      {"a folder's tree",
       [&] {
         std::error_code error;
         return Names(FolderTreeEntries(folder, error));
       }},
      {"a folder's names",
       [&] {
         std::vector<std::string> names;
         TFolderReader reader(folder);
         while (reader.Next()) names.push_back(folder + "/" + reader.Name());
         std::sort(names.begin(), names.end());
         return names;
       }},
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.name);
    const std::vector<std::string> whole = walk.walk();
    ASSERT_GE(whole.size(), 13u);
    const auto listing = [&](void (*arm)(std::uint64_t), std::uint64_t k) {
      std::vector<std::string> listed;
      const std::string thrown = ThrownWhileFailing([&] { listed = walk.walk(); }, arm, k);
      EXPECT_TRUE(thrown.empty() || thrown == "thrown: out of memory") << thrown;
      if (thrown.empty()) {
        EXPECT_EQ(listed, whole);
      }
      return thrown.empty() ? std::string("whole") : thrown;
    };
    TRoad road;
    road.Name = walk.name;
    road.Allocations = AllocationsOf([&] { walk.walk(); });
    road.Run = listing;
    // The walk is the whole job: memory stays short until it has ended, however it ends.
    road.Job = [&](std::uint64_t k) { return listing(FailFrom, k); };
    road.After = [&]() -> std::string {
      return walk.walk() == whole ? "" : "the next walk did not answer the whole listing";
    };
    EXPECT_EQ(InChild([&] { Sweep(road); }), "");
  }
}

class FailingDrugCacheFolder : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  }
  void Fill() {
    fs::create_directories(CacheFolder());
    for (int i = 0; i < 10; ++i)
      std::ofstream(CacheFolder() + "/MIMS_REPLY_" + std::to_string(i) + ".hl7") << "MSH|";
  }
};

// The drug cache emptied with its allocations failing once, every one from k on, and memory short
// for the whole emptying: the emptying ends whole or raises memory that ran out, the process goes
// on, and the next emptying leaves the folder empty.
TEST_F(FailingDrugCacheFolder, EmptyingTheCacheRaisesMemoryThatRanOutAndEmptiesNextTime) {
  Fill();
  MimsDiskCache().ClearDisk();
  ASSERT_EQ(CacheFiles(), std::vector<std::string>{});
  Fill();
  const auto emptying = [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    Fill();
    const std::string thrown = ThrownWhileFailing([] { MimsDiskCache().ClearDisk(); }, arm, k);
    EXPECT_TRUE(thrown.empty() || thrown == "thrown: out of memory") << thrown;
    if (thrown.empty()) {
      EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    }
    return thrown.empty() ? std::string("emptied") : thrown;
  };
  TRoad road;
  road.Name = "emptying the drug cache";
  road.Allocations = AllocationsOf([] { MimsDiskCache().ClearDisk(); });
  road.Run = [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    const std::string ended = emptying(arm, k);
    MimsDiskCache().ClearDisk();
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    return ended;
  };
  // The emptying is the whole job: memory stays short until it has ended, however it ends.
  road.Job = [&](std::uint64_t k) { return emptying(FailFrom, k); };
  road.After = [&]() -> std::string {
    MimsDiskCache().ClearDisk();
    return CacheFiles().empty() ? "" : "the next emptying left files in the cache folder";
  };
  EXPECT_EQ(InChild([&] { Sweep(road); }), "");
}

class FailingEMailQueueScan : public EmailTest {
 protected:
  void SetUp() override {
    EmailTest::SetUp();
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  }
  // Queue files of an earlier run, each past the loader's age (the clock below is a month on),
  // so that a scan that reads them deletes them; and a file no scan takes.
  void Fill() {
    for (int i = 1; i <= 3; ++i) {
      TBaseMessage message;
      message.Mailserver = "127.0.0.1";
      message.SetMailTo({"old@clinic.test"});
      message.SaveToFile(FQueue.File("0000000" + std::to_string(i) + "-1.HL7"));
    }
    FQueue.Write("notes.txt", "not a queue file");
  }
  std::vector<std::string> QueueFiles() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(FQueue.Path()))
      if (entry.path().extension() == ".HL7") names.push_back(entry.path().filename().string());
    return names;
  }
  // Options of a loader on the queue folder whose scans run through `around`; FDone tells when
  // the loader has read the whole folder.
  TEMailManagerOptions Options(std::function<void(const std::function<void()>&)> around) {
    FDone = false;
    TEMailManagerOptions options;
    options.Folder = FQueue.Path();
    options.ScanInterval = std::chrono::milliseconds(1);
    options.WaitUnit = std::chrono::milliseconds(1);
    options.Clock = [] { return Now() + 31; };
    options.LoaderDone = [this] { FDone = true; };
    options.AroundScan = std::move(around);
    return options;
  }
  // A loader whose first scan runs armed as `arm` says from `k` (none when null); waits until the
  // loader has read the whole folder, and keeps the armed scan's figures.
  void Load(void (*arm)(std::uint64_t), std::uint64_t k) {
    std::atomic<void (*)(std::uint64_t)> armNext{arm};
    TRef<IEMailManager> manager =
        CreateEMailManager(Options([&](const std::function<void()>& scan) {
          void (*const armed)(std::uint64_t) = armNext.exchange(nullptr);
          if (!armed) return scan();
          // Memory comes back as the scan leaves, before the loader tells of its failure.
          TKeepFigures keep{FFigures, true};
          armed(k);
          scan();
        }));
    EXPECT_TRUE(WaitUntil([&] { return FDone.load(); }, TestTimeouts::Long()));
    manager = nullptr;
  }
  // A loader whose first scan fails every allocation of the loader's thread from `k` on, memory
  // staying short past the scan, through the loader's handling of its failure, until memory is
  // given back; answers once the loader has gone on to its next scan (or read the folder whole).
  std::string StartShortOfMemory(std::uint64_t k) {
    FScans = 0;
    FJobManager = CreateEMailManager(Options([this, k](const std::function<void()>& scan) {
      if (FScans++ > 0) return scan();
      TKeepFigures keep{FFigures, false};
      FailFrom(k);
      scan();
    }));
    if (!WaitUntil([&] { return FScans >= 2 || FDone; }, TestTimeouts::Long()))
      return "the loader ended while memory was short";
    return FDone ? "the scan ended" : "the loader went on to its next scan";
  }
  // After StartShortOfMemory, memory back: "" once the loader has read the whole folder.
  std::string ReadOnceMemoryIsBack() {
    const bool done = WaitUntil([&] { return FDone.load(); }, TestTimeouts::Long());
    FJobManager = nullptr;
    if (!done) return "the loader never read the folder again";
    if (!QueueFiles().empty()) return "queue files past their age were left";
    if (!fs::exists(FQueue.File("notes.txt"))) return "the file no scan takes was deleted";
    return "";
  }

  // Figures of the armed scan, kept on the loader's thread as it leaves however it leaves.
  struct TFailingEMailQueueScanFigures {
    std::atomic<std::uint64_t> Allocations{0};
    std::atomic<bool> Failed{false};
  };
  struct TKeepFigures {
    TFailingEMailQueueScanFigures& Figures;
    bool Disarms;
    ~TKeepFigures() {
      Figures.Allocations = alloctest::Allocations();
      Figures.Failed = alloctest::Failed();
      if (Disarms) Disarm();
    }
  };
  TFailingEMailQueueScanFigures FFigures;
  std::atomic<bool> FDone{false};
  std::atomic<int> FScans{0};
  TRef<IEMailManager> FJobManager;
  ScopedFolder FQueue{"queue"};
};

// The loader's scan of the queue folder with its allocations failing once, every one from k on
// until the scan ends, and every one from k on past the scan until memory is given back: the scan
// raises memory that ran out into the loader, which goes on, and its next scan reads the whole
// folder (the queue files past their age are deleted, the other file stays).
TEST_F(FailingEMailQueueScan, AFailedScanEndsOnlyItselfAndTheNextReadsTheFolder) {
  // Counted after a first scan has made what the loader makes once: the fewest of a few scans.
  std::uint64_t allocations = UINT64_MAX;
  for (int run = 0; run < 4; ++run) {
    Fill();
    Load(+[](std::uint64_t) { CountOnly(); }, 0);
    ASSERT_EQ(QueueFiles(), std::vector<std::string>{});
    if (run > 0) allocations = std::min<std::uint64_t>(allocations, FFigures.Allocations);
  }
  TRoad road;
  road.Name = "scanning the e-mail queue";
  road.Allocations = allocations;
  road.Run = [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    Fill();
    Load(arm, k);
    EXPECT_EQ(QueueFiles(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(FQueue.File("notes.txt")));
    return std::string(FFigures.Failed ? "the scan failed" : "the scan ended");
  };
  road.Job = [&](std::uint64_t k) {
    Fill();
    return StartShortOfMemory(k);
  };
  road.After = [&] { return ReadOnceMemoryIsBack(); };
  road.Failed = [&] { return FFigures.Failed.load(); };
  EXPECT_EQ(InChild([&] { Sweep(road); }), "");
}

}  // namespace
}  // namespace halyard
