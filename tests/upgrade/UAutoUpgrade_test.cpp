// The background upgrade client with a recording status manager: the check's three answers, a
// download that ends on the main thread, the two failure events of a failed download, a download
// shut down by force that reports nothing, "UpgradeID.txt", and the changeover.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "hl7client/HL7ClientFixture.h"
#include "platform/ChildProcess.h"
#include "platform/TempFiles.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/MainThreadQueue.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "upgrade/QDSecurePackageTrust.h"
#include "upgrade/ReleasePackages.h"
#include "upgrade/UAutoUpgrade.h"
#include "upgrade/UUpgradeDownloader.h"
#include "upgrade/UpgradeFixture.h"
#include "upgrade/UpgradeVersionCheck.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using testnet::TPackagePKI;

std::string Description(const std::string& sha256, const std::string& profile = "") {
  const TPackagePKI& pki = TPackagePKI::Shared();
  const std::string manifest =
      "[HALYARD]\r\nName=HALYARD\r\nTargetPlatform=" + UpgradeBuildPlatform() +
      "\r\nTargetEnvironment=production\r\nSHA256=" + sha256 +
      "\r\nDate=202401021234\r\nMajorVersion=3\r\nMinorVersion=6\r\nReleaseVersion=0\r\n"
      "BuildNumber=12\r\nBuildProfile=" + profile + "\r\n";
  testnet::TSignatureRequest request;
  request.Signer = pki.Signer.get();
  request.Carried.push_back(pki.Intermediate.get());
  return Base64EncodeAnsi(testnet::ZipOf(
      {{"META", manifest}, {"SIG\\a.p7s", testnet::SignDetached(manifest, request)}}));
}

class TAutoUpgradeTest : public TUpgradeFixture {
 protected:
  void SetUp() override {
    TUpgradeFixture::SetUp();
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TQueueDispatcher>(MainThread); });
  }
  void TearDown() override {
    SetMainThreadDispatcherFactory(nullptr);
    TUpgradeFixture::TearDown();
  }

  void Offer(const std::string& description, const std::string& url,
             const std::string& version = "3.6.0.12") {
    Main->DefaultReply =
        "MSH|^~\\&|SRV^1.2^ISO|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
        "RDF|17|Client Name^ST\rRDT|x|md5||||202401021234|" + version + "|" +
        UpgradeBuildPlatform() + "|HALYARD|False|" + url + "||" + description + "||||False\r";
  }

  bool WaitForEvents(std::size_t count) {
    return WaitUntil([&] { return Status->Events().size() >= count; }, std::chrono::seconds(10));
  }

  TMainThreadQueue MainThread;
};

TEST_F(TAutoUpgradeTest, TheVersionCheckAnswersWithTheStatusEvent) {
  struct Case {
    const char* Name;
    std::string Version;
    std::string Profile;
    std::string Event;
  };
  const Case cases[] = {
      {"a newer release", "3.6.0.12", "", "4 1 Upgrade is available"},
      {"a release of version 0.0.0.0", "0.0.0.0", "", "4 0 No upgrades are available at this time"},
      {"another build profile", "3.6.0.12", "CLINIC", "4 2 Upgrade check failed"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    const std::size_t before = Status->Events().size();
    Offer(Description(std::string(64, 'a'), testCase.Profile), "", testCase.Version);
    TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
    client->StartBackgroundVersionCheck();
    ASSERT_TRUE(WaitForEvents(before + 1));
    EXPECT_EQ(Status->Events()[before], testCase.Event);
    // A failed check leaves its cause for the manager to name; the others leave none.
    EXPECT_EQ(client->LastCheckFailure().empty(), testCase.Event.rfind("4 2", 0) != 0)
        << client->LastCheckFailure();
  }
}

TEST_F(TAutoUpgradeTest, ADownloadEndsOnTheMainThread) {
  const std::string release = "the new release";
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", release)});
  Offer(Description(testnet::Sha256Hex(release)), Http.Url("/r"));
  TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
  std::atomic<int> completions{0};
  const std::thread::id mainThread = std::this_thread::get_id();
  client->SetOnDownloadComplete([&](IAutoUpgradeClient&) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++completions;
  });
  client->DownloadAsynch();
  ASSERT_TRUE(MainThread.PumpUntil([&] { return completions > 0; }, std::chrono::seconds(10)));
  std::ifstream in(client->LocalUpgradeTempFile(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), release);
}

TEST_F(TAutoUpgradeTest, AFailedDownloadSendsTwoFailureEvents) {
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", "not the release")});
  Offer(Description(testnet::Sha256Hex("the release")), Http.Url("/r"));
  TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
  client->SetOnDownloadComplete([](IAutoUpgradeClient&) { ADD_FAILURE() << "completed"; });
  client->DownloadAsynch();
  ASSERT_TRUE(MainThread.PumpUntil([&] { return Status->Events().size() >= 2; },
                                   std::chrono::seconds(10)));
  EXPECT_EQ(Status->Events(), (std::vector<std::string>{"4 2 Download of upgrade failed",
                                                        "4 2 Upgrade Failed"}));
}

TEST_F(TAutoUpgradeTest, ADownloadShutDownByForceReportsNothing) {
  testnet::THttpReply slow = testnet::THttpReply::Text(200, "OK", "x");
  slow.HeadDelayMs = 3000;
  Http.On("GET", "/slow", {slow});
  TStringList urls;
  urls.Add(Http.Url("/slow"));
  THashes hashes;
  hashes[haSHA256] = std::string(64, 'a');
  auto downloader = std::make_unique<TUpgradeDownloader>(
      "HALYARD:x|", hashes, urls, nullptr, 45000.0, false, false, Target, "", false,
      THL7MessageType::mtORU_W);
  std::atomic<int> reports{0};
  auto* thread = new TDownloadThread([&](const std::string&) { ++reports; }, std::move(downloader));
  thread->SetFreeOnTerminate(false);
  thread->Start();
  ASSERT_TRUE(Http.WaitForRequests(1, std::chrono::seconds(5)));
  thread->ForcedShutdown();
  thread->WaitFor();
  delete thread;
  EXPECT_EQ(reports.load(), 0);
}

TEST_F(TAutoUpgradeTest, TheChangeoverRecordsTheMachineAndStartsTheInstaller) {
  const std::string release = "the new release";
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", release)});
  Offer(Description(testnet::Sha256Hex(release)), Http.Url("/r"));
  TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
  bool completed = false;
  client->SetOnDownloadComplete([&](IAutoUpgradeClient&) { completed = true; });
  client->DownloadAsynch();
  ASSERT_TRUE(MainThread.PumpUntil([&] { return completed; }, std::chrono::seconds(10)));
  std::ofstream(Base.File("UpgradeID.txt")) << "an earlier file";
  client->InitiateChangeoverAndTerminateApplication();
  ASSERT_EQ(Spawned.size(), 1u);
  EXPECT_EQ(Spawned[0][0], client->LocalUpgradeTempFile());
  EXPECT_EQ(Spawned[0][1], "install=" + Target);
  EXPECT_EQ(Terminations, 1);
  EXPECT_EQ(Halts, 0);

  std::ifstream in(Base.File("UpgradeID.txt"), std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const char* labels[] = {"Date & Time:      ", "Computer name:    ", "Base Directory:   ",
                          "Removable Device: ", "Operating System: "};
  std::size_t at = 0;
  for (const char* label : labels) {
    SCOPED_TRACE(label);
    ASSERT_EQ(std::string(label).size(), 18u);
    ASSERT_EQ(text.compare(at, 18, label), 0) << text;
    at = text.find("\r\n", at);
    ASSERT_NE(at, std::string::npos);
    at += 2;
  }
  EXPECT_EQ(at, text.size());
  EXPECT_NE(text.find("Base Directory:   " + Base.Path() + "/\r\n"), std::string::npos);

  EXPECT_TRUE(IsServiceManagerParent("systemd"));
  EXPECT_FALSE(IsServiceManagerParent("Systemd"));
  EXPECT_FALSE(IsServiceManagerParent("services.exe"));
}

}  // namespace
}  // namespace halyard
