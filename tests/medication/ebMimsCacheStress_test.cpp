// The cache under a killed writer and under threads: a child process storing replies, images and
// new editions is killed at random points, after which every file of the folder is whole; and
// fetches from two threads while a third pushes images are served one exchange at a time, each
// reader keeping the bytes it was given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "MedicationTestSupport.h"
#include "medication/dmMimsIntf.h"
#include "medication/ebMimsCache.h"
#include "platform/AtomicFile.h"
#include "store/ebIniFiles.h"

namespace halyard {
namespace {

using testnet::TFakeDrugServer;

// A connection answering in this process, for a child that has no server thread.
class TInProcessDrugConnection : public TFakeHL7Connection {
 public:
  explicit TInProcessDrugConnection(TFakeDrugServer& server)
      : TFakeHL7Connection("DEFAULT"), FServer(server) {}
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType) override {
    return FServer.Respond(inMessage).value_or("");
  }

 private:
  TFakeDrugServer& FServer;
};

// An image that tells whether it is whole: its length, a colon, then that many bytes of one kind.
std::string ImageOf(std::size_t size, char fill) {
  const std::string head = std::to_string(size) + ":";
  return head + std::string(size, fill);
}

bool IsWholeImage(const std::string& bytes) {
  const std::size_t colon = bytes.find(':');
  if (colon == std::string::npos) return false;
  const std::string body = bytes.substr(colon + 1);
  return std::to_string(body.size()) == bytes.substr(0, colon) &&
         body.find_first_not_of(body.empty() ? ' ' : body[0]) == std::string::npos;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class MimsCacheStressTest : public TDrugServerTest {};

[[noreturn]] void StoreUntilKilled(TFakeDrugServer& server, TDrugConnections& connections,
                                   const std::string& folder) {
  connections.Servers["DEFAULT"] = MakeRef<TInProcessDrugConnection>(server);
  TMimsDiskCache cache(folder);
  cache.SetMaxMemElements(2);
  for (int round = 0;; ++round) {
    const char fill = static_cast<char>('a' + round % 26);
    cache.PushImage("T0" + std::to_string(round % 5), ImageOf(150000 + 7919 * (round % 13), fill));
    cache.ClearMemory();
    std::filesystem::remove(folder + "/MIMSBRIEF_PP100.hl7");
    cache.GetMimsQueryAbbrevProductByProdCode("P100");
    cache.GetMIMSCMIList("P200", "F2");
    if (round % 4 == 3)
      cache.CheckDataVersion("2024010" + std::to_string(round % 9), "20991231",
                             "V" + std::to_string(round));
  }
}

TEST_F(MimsCacheStressTest, AKilledWriterLeavesOnlyWholeFiles) {
  const std::string folder = CacheFolder();
  std::filesystem::create_directories(folder);
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> delay(1, 60);
  int killedWhileWriting = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) StoreUntilKilled(Server, *Connections, folder);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (TemporaryFileTarget(entry.path().filename().string()).size() > 0) ++killedWhileWriting;
    // What the next run's cache sweeps at its start: the killed writer's temporary files.
    RemoveUnheldTemporaryFiles(
        folder, [](std::string_view name) { return !TemporaryFileTarget(name).empty(); });
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      const std::string bytes = FileText(entry.path());
      SCOPED_TRACE(name);
      if (name == kMimsCacheIni || name == kMimsCacheAMTIni) {
        TSafeMemIniFile ini(entry.path().string());
        const std::string section =
            name == kMimsCacheIni ? kMimsCacheSection : kMimsCacheAMTSection;
        EXPECT_FALSE(ini.ReadString(section, kDataVersionReadKey, "").empty());
      } else if (name.starts_with("MIMS_T0")) {
        EXPECT_TRUE(IsWholeImage(bytes)) << bytes.size();
      } else {
        ASSERT_TRUE(name.ends_with(".hl7"));
        TRef<IMIMS_ACCESS> access = CreateMimsAccess(bytes);
        EXPECT_TRUE(bytes.ends_with("\r")) << "the whole reply";
        if (name.starts_with("MIMSBRIEF"))
          EXPECT_EQ(access->GetMIMS_ABBREV_DRUG()->GetPACKDAT_Count(), 1);
        else
          EXPECT_EQ(access->GetMIMS_CMIList()->GetCount(), 2);
      }
    }
  }
  RecordProperty("KilledWhileWriting", killedWhileWriting);
}

TEST_F(MimsCacheStressTest, ThreadsShareTheCacheAndEachReaderKeepsItsBytes) {
  TMimsDiskCache& cache = MimsDiskCache();
  cache.SetMaxMemElements(3);
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::atomic<int> images{0};
  auto fetcher = [&](int offset) {
    for (int i = 0; i < 40; ++i) {
      try {
        const std::string code = TFakeDrugServer::Catalogue()[(i + offset) % 3].ProdCode;
        if (cache.GetMimsQueryAbbrevProductByProdCode(code)
                ->GetMIMS_ABBREV_DRUG()
                ->GetPRODDAT()
                ->prodcode() != code)
          ++failures;
        if (i % 5 == 0) cache.ClearAll();
        TMimsBytes image;
        if (cache.GetMimsImage("T0" + std::to_string(i % 4), image)) {
          if (!IsWholeImage(*image)) ++failures;
          ++images;
        }
      } catch (const std::exception&) {
        ++failures;
      }
    }
  };
  std::thread pusher([&] {
    for (int i = 0; !stop; ++i)
      cache.PushImage("T0" + std::to_string(i % 4), ImageOf(1000 + i % 97, 'a' + i % 26));
  });
  std::thread first(fetcher, 0);
  std::thread second(fetcher, 1);
  first.join();
  second.join();
  stop = true;
  pusher.join();
  EXPECT_EQ(failures, 0);
  EXPECT_GT(Server.Requests("Mims_Query_Abbrev_Product_By_prodcode_Ex"), 2);
}

TEST_F(MimsCacheStressTest, ASlowServerHoldsUpOnlyItsOwnCaller) {
  TMimsDiskCache& cache = MimsDiskCache();
  const std::string code = TFakeDrugServer::Catalogue()[0].ProdCode;
  // The list first: its reply's edition is recorded, which empties the cache once.
  cache.GetMIMSCMIList("P200", "F2");
  cache.PushImage("T01", ImageOf(100, 'q'));
  Server.SetStallFor(std::chrono::milliseconds(1500));
  Server.SetMode("Mims_Query_Abbrev_Product_By_prodcode_Ex", TFakeDrugServer::TMode::Stall);
  std::atomic<bool> slowEnded{false};
  std::thread slow([&] {
    try {
      cache.GetMimsQueryAbbrevProductByProdCode(code);
    } catch (const std::exception&) {
      // The stalled query fails; what matters is what the other thread could do meanwhile.
    }
    slowEnded = true;
  });
  while (Server.Requests("Mims_Query_Abbrev_Product_By_prodcode_Ex") == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The window's thread reads the cache while the other thread waits for the server.
  const auto start = std::chrono::steady_clock::now();
  TMimsBytes image;
  EXPECT_TRUE(cache.GetMimsImage("T01", image));
  EXPECT_EQ(cache.GetMIMSCMIList("P200", "F2")->GetMIMS_CMIList()->GetCount(), 2);
  cache.PushImage("T02", ImageOf(50, 'r'));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(slowEnded.load()) << "the slow exchange was still under way";
  EXPECT_LT(waited, std::chrono::milliseconds(500));
  slow.join();
}

}  // namespace
}  // namespace halyard
