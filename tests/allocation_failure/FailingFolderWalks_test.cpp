// Folders read while allocations fail: the walk raises memory that ran out as std::bad_alloc and
// never ends the process, whether one allocation fails or every one from it on; the drug cache
// emptied that way empties whole on the next try. Each sweep runs in a child process, since the
// fault it looks for ends the process that meets it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AllocationSweep.h"
#include "medication/MedicationTestSupport.h"
#include "medication/ebMimsCache.h"
#include "platform/FolderWalk.h"
#include "support/ScopedFolder.h"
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

// Each walk, with each of its allocations failing once and every one from it on: it answers the
// whole listing or raises memory that ran out, and the process goes on.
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
    const std::uint64_t allocations = AllocationsOf([&] { walk.walk(); });
    EXPECT_EQ(InChild([&] {
                Sweep(walk.name, allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
                  std::vector<std::string> listed;
                  const std::string thrown =
                      ThrownWhileFailing([&] { listed = walk.walk(); }, arm, k);
                  EXPECT_TRUE(thrown.empty() || thrown == "thrown: out of memory") << thrown;
                  if (thrown.empty()) {
                    EXPECT_EQ(listed, whole);
                  }
                  return thrown.empty() ? std::string("whole") : thrown;
                });
              }),
              "");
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

// The drug cache emptied with its allocations failing: the emptying ends whole or raises memory
// that ran out, the process goes on, and the next emptying leaves the folder empty.
TEST_F(FailingDrugCacheFolder, EmptyingTheCacheRaisesMemoryThatRanOutAndEmptiesNextTime) {
  Fill();
  MimsDiskCache().ClearDisk();
  ASSERT_EQ(CacheFiles(), std::vector<std::string>{});
  Fill();
  const std::uint64_t allocations = AllocationsOf([] { MimsDiskCache().ClearDisk(); });
  EXPECT_EQ(InChild([&] {
              Sweep("emptying the drug cache", allocations,
                    [&](void (*arm)(std::uint64_t), std::uint64_t k) {
                      Fill();
                      const std::string thrown =
                          ThrownWhileFailing([] { MimsDiskCache().ClearDisk(); }, arm, k);
                      EXPECT_TRUE(thrown.empty() || thrown == "thrown: out of memory") << thrown;
                      if (thrown.empty()) {
                        EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
                      }
                      MimsDiskCache().ClearDisk();
                      EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
                      return thrown.empty() ? std::string("emptied") : thrown;
                    });
            }),
            "");
}

}  // namespace
}  // namespace halyard
