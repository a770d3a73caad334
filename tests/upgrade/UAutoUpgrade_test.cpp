// The background upgrade client with a recording status manager: the check's three answers, a
// download that ends on the main thread, the two failure events of a failed download, a download
// shut down by force that reports nothing, "UpgradeID.txt", and the changeover.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "core/Streams.h"
#include "hl7client/HL7ClientFixture.h"
#include "platform/ChildProcess.h"
#include "platform/ModuleVersion.h"
#include "platform/TempFiles.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/MainThreadQueue.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/RecordingThreadManager.h"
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

// Runs the upgrade clients against a fake query server that answers with a release row and a fake
// HTTP server that holds the file, then checks what was reported, fetched and started. Description
// signs the metadata, Row wraps it into the server's answer and Offer installs that answer for the
// client under test. Completed downloads are reported through calls queued on MainThread, so the
// download tests pump that queue, while the version-check test only waits for its status event.
// The inherited Status, Http, Main and Spawned record what happened.
std::string Description(const std::string& sha256, const std::string& profile = "",
                        const std::string& extra = "") {
  return SignedDescription("HALYARD", MetadataKeys("HALYARD", UpgradeBuildPlatform(), sha256,
                                                   "BuildProfile=" + profile + "\r\n" + extra));
}

class TAutoUpgradeTest : public TUpgradeFixture {
 protected:
  void SetUp() override {
    TUpgradeFixture::SetUp();
    // Calls meant for the main thread are collected in MainThread and run only when a test pumps
    // it, which makes the test's own thread the main thread.
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TQueueDispatcher>(MainThread); });
  }
  void TearDown() override {
    // The factory captured `this`, so it has to be gone before the fixture and its queue are
    // destroyed.
    SetMainThreadDispatcherFactory(nullptr);
    TUpgradeFixture::TearDown();
  }

  // The server's "Client_Version" row: its version, URL, digest column and description.
  static std::string Row(const std::string& description, const std::string& url,
                         const std::string& version = "3.6.0.12",
                         const std::string& sha256 = "") {
    // The RDT segment carries 17 fields, matching the count in RDF: the version is the 7th, the
    // URL the 11th, the digest column the 12th and the description the 13th. The values go in
    // unescaped, so a field separator inside one would shift all that follow.
    return "MSH|^~\\&|SRV^1.2^ISO|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
           "RDF|17|Client Name^ST\rRDT|x|md5||||202401021234|" + version + "|" +
           UpgradeBuildPlatform() + "|HALYARD|False|" + url + "|" + sha256 + "|" + description +
           "||||False\r";
  }
  // Sets the default reply, so the check and the download's own query see the same row. A test
  // that needs them to differ queues its replies instead.
  void Offer(const std::string& description, const std::string& url,
             const std::string& version = "3.6.0.12") {
    Main->DefaultReply = Row(description, url, version);
  }

  // Does not run MainThread, so it suits only events that reach Status without a queued call.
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
  const TRef<TRecordingThreadManager> threads = MakeRef<TRecordingThreadManager>();
  RunningTestFramework().FThreadManager = threads;
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    // The recorders keep their entries across the cases, so each case remembers the old sizes and
    // looks at the entry added after them.
    const std::size_t before = Status->Events().size();
    const std::size_t ended = threads->Outcomes().size();
    Offer(Description(std::string(64, 'a'), testCase.Profile), "", testCase.Version);
    TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
    client->StartBackgroundVersionCheck();
    ASSERT_TRUE(WaitForEvents(before + 1));
    EXPECT_EQ(Status->Events()[before], testCase.Event);
    // A failed check leaves its cause for the manager to name; the others leave none.
    EXPECT_EQ(client->LastCheckFailure().empty(), testCase.Event.rfind("4 2", 0) != 0)
        << client->LastCheckFailure();
    // The process status lists a failed check as failed, with its cause; never as done.
    ASSERT_TRUE(WaitUntil([&] { return threads->Outcomes().size() > ended; },
                          std::chrono::seconds(10)));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Finding no upgrade still counts as a successful check; only the "4 2" case is a failed
    // one.
    const bool failed = testCase.Event.rfind("4 2", 0) == 0;
    EXPECT_EQ(threads->Outcomes()[ended], !failed);
    EXPECT_EQ(threads->Unregistered()[ended],
              failed ? "Error: " + client->LastCheckFailure()
                     : std::string("Upgrade Version check successful"));
  }
  // The framework object outlives this test, so the recording manager is taken out again.
  RunningTestFramework().FThreadManager = nullptr;
}

TEST_F(TAutoUpgradeTest, ADownloadEndsOnTheMainThread) {
  const std::string release = "the new release";
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", release)});
  Offer(Description(testnet::Sha256Hex(release)), Http.Url("/r"));
  TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
  // Atomic because a callback arriving on the wrong thread would count from there, while this
  // thread reads the value.
  std::atomic<int> completions{0};
  const std::thread::id mainThread = std::this_thread::get_id();
  client->SetOnDownloadComplete([&](IAutoUpgradeClient&) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++completions;
  });
  client->DownloadAsynch();
  // The callback waits in the queue until this call runs it, on this thread. Called straight from
  // the download thread, it would fail the thread comparison above.
  ASSERT_TRUE(MainThread.PumpUntil([&] { return completions > 0; }, std::chrono::seconds(10)));
  std::ifstream in(client->LocalUpgradeTempFile(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), release);
}

TEST_F(TAutoUpgradeTest, AFailedDownloadSendsTwoFailureEvents) {
  // The reply is a normal 200, so the transfer itself succeeds; what fails is the comparison with
  // the digest in the signed description.
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", "not the release")});
  Offer(Description(testnet::Sha256Hex("the release")), Http.Url("/r"));
  TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
  client->SetOnDownloadComplete([](IAutoUpgradeClient&) { ADD_FAILURE() << "completed"; });
  client->DownloadAsynch();
  ASSERT_TRUE(MainThread.PumpUntil([&] { return Status->Events().size() >= 2; },
                                   std::chrono::seconds(10)));
  // Compares the whole list, so the order counts, and an extra event recorded by then, such as one
  // from the download's own version query, would fail the test too.
  EXPECT_EQ(Status->Events(), (std::vector<std::string>{"4 2 Download of upgrade failed",
                                                        "4 2 Upgrade Failed"}));
}

TEST_F(TAutoUpgradeTest, ADownloadShutDownByForceReportsNothing) {
  testnet::THttpReply slow = testnet::THttpReply::Text(200, "OK", "x");
  // Holds back the response head for three seconds, so the shutdown arrives while the download is
  // still waiting for its answer.
  slow.HeadDelayMs = 3000;
  Http.On("GET", "/slow", {slow});
  TStringList urls;
  urls.Add(Http.Url("/slow"));
  auto downloader = std::make_unique<TUpgradeDownloader>(
      "HALYARD:x|", VerifiedRelease(std::string(64, 'a')), urls, nullptr, 45000.0, false, false, Target, "", false,
      THL7MessageType::mtORU_W);
  std::atomic<int> reports{0};
  auto* thread = new TDownloadThread([&](const std::string&) { ++reports; }, std::move(downloader));
  // The thread object must survive its own end, because WaitFor and delete are still called on it
  // here.
  thread->SetFreeOnTerminate(false);
  thread->Start();
  // Without this wait the shutdown could come before the download had begun, and the silence
  // checked below would prove nothing.
  ASSERT_TRUE(Http.WaitForRequests(1, std::chrono::seconds(5)));
  thread->ForcedShutdown();
  // Once the thread has ended no late report can arrive, so the count is final; the callback also
  // refers to a local of this test.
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
  // The temporary stream closes at the end of the statement, so the old file is on disk before the
  // changeover. The checks below start at offset 0 and must end at the file's size, so they would
  // notice old text kept before or after the new.
  std::ofstream(Base.File("UpgradeID.txt")) << "an earlier file";
  client->InitiateChangeoverAndTerminateApplication();
  ASSERT_EQ(Spawned.size(), 1u);
  // What gets started is a file in the ".verified" folder beside the download, not the download
  // itself, so its content is compared with the release as well.
  EXPECT_EQ(Spawned[0][0], client->LocalUpgradeTempFile() + ".verified/HALYARD.upgrade");
  EXPECT_EQ(ReadFileToString(Spawned[0][0]), release);
  EXPECT_EQ(Spawned[0][1], "install=" + Target);
  // The changeover ends the application by the terminate road exactly once and does not also halt
  // it.
  EXPECT_EQ(Terminations, 1);
  EXPECT_EQ(Halts, 0);

  std::ifstream in(Base.File("UpgradeID.txt"), std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const char* labels[] = {"Date & Time:      ", "Computer name:    ", "Base Directory:   ",
                          "Removable Device: ", "Operating System: "};
  // `at` is the start of the current line. A first line of 18 label characters and a 5-character
  // value has its line end at 23, so the next label is expected at 25.
  std::size_t at = 0;
  for (const char* label : labels) {
    SCOPED_TRACE(label);
    ASSERT_EQ(std::string(label).size(), 18u);
    ASSERT_EQ(text.compare(at, 18, label), 0) << text;
    at = text.find("\r\n", at);
    ASSERT_NE(at, std::string::npos);
    at += 2;
  }
  // Nothing may follow the fifth line.
  EXPECT_EQ(at, text.size());
  EXPECT_NE(text.find("Base Directory:   " + Base.Path() + "/\r\n"), std::string::npos);

  // The name is compared case-sensitively, and the Windows service host is not taken for a service
  // manager here.
  EXPECT_TRUE(IsServiceManagerParent("systemd"));
  EXPECT_FALSE(IsServiceManagerParent("Systemd"));
  EXPECT_FALSE(IsServiceManagerParent("services.exe"));
}

// A server (or whoever answers as it) that replays a genuine signed description for the check and
// then answers the download's query with a row of its own: nothing is downloaded or started.
TEST_F(TAutoUpgradeTest, TheDownloadTakesOnlyTheReleaseTheCheckVerified) {
  const std::string genuine = "the signed release";
  const std::string foreign = "#!/bin/sh\necho nobody signed this\n";
  Http.On("GET", "/signed", {testnet::THttpReply::Text(200, "OK", genuine)});
  Http.On("GET", "/foreign", {testnet::THttpReply::Text(200, "OK", foreign)});
  // The same genuine description is used for the check in all three cases and again inside the
  // first case's second row.
  const std::string replayed = Description(testnet::Sha256Hex(genuine));
  struct Case {
    const char* Name;
    std::string Row;
  };
  // In the first two cases the digest column matches the foreign file but no signature vouches for
  // it. In the third the foreign release is properly signed, so a valid signature alone is not
  // enough: it has to be the release that the check found.
  const Case cases[] = {
      {"version 0.0.0.0 with a digest of its own",
       Row(replayed, Http.Url("/foreign"), "0.0.0.0", testnet::Sha256Hex(foreign))},
      {"version 0.0.0.0 without a description",
       Row("", Http.Url("/foreign"), "0.0.0.0", testnet::Sha256Hex(foreign))},
      {"another signed release than the check found",
       Row(Description(testnet::Sha256Hex(foreign)), Http.Url("/foreign"))},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    // Replies are used in order: this one answers IsNewVersionAvailable, the next one the query
    // that DownloadAsynch makes.
    Main->QueueReply(Row(replayed, Http.Url("/signed")));
    Main->QueueReply(testCase.Row);
    TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
    client->SetOnDownloadComplete([](IAutoUpgradeClient&) { ADD_FAILURE() << "completed"; });
    ASSERT_TRUE(client->IsNewVersionAvailable());
    // The refusal is raised on the calling thread, before any download thread could report it.
    ExpectRaises<Exception>([&] { client->DownloadAsynch(); }, kNotTheVerifiedRelease);
    // The condition is never true, so this simply pumps for 200 ms and gives a wrongly queued
    // completion the chance to run and fail the test.
    MainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    // A refused download leaves the client with no verified file, so the changeover must refuse as
    // well.
    ExpectRaises<Exception>([&] { client->InitiateChangeoverAndTerminateApplication(); },
                            kNotTheVerifiedRelease);
    // Not even the genuine URL may have been asked for: the refusal comes before the first HTTP
    // request.
    EXPECT_TRUE(Http.Requests().empty());
    EXPECT_FALSE(fs::exists(client->LocalUpgradeTempFile()));
    EXPECT_TRUE(Spawned.empty());
    EXPECT_EQ(Terminations + Halts, 0);
  }
}

// The running program stands in for a versioned installation; a signed release older than it is
// neither downloaded nor started, on the background road or the synchronous one.
TEST_F(TAutoUpgradeTest, AnOlderSignedReleaseIsNeverDownloaded) {
  // copy_file without an overwrite option fails when the destination exists, so the fixture's file
  // has to go first.
  fs::remove(Target);
  fs::copy_file("/proc/self/exe", Target);
  const TModuleVersion running(Target);
  ASSERT_TRUE(running.IsNewerThanOrSameAs(0, 0, 0, 2)) << running.RawVersionString();
  const std::string older = "#!/bin/sh\necho an older version\n";
  Http.On("GET", "/older", {testnet::THttpReply::Text(200, "OK", older)});
  // Written out key by key because Description takes no version numbers for the signed text. The
  // digest fits the served file and the build profile is read from the installed program, which
  // leaves the age as the reason for refusing.
  const std::string description = SignedDescription(
      "HALYARD", "Name=HALYARD\r\nTargetPlatform=" + UpgradeBuildPlatform() +
                     "\r\nTargetEnvironment=production\r\nSHA256=" + testnet::Sha256Hex(older) +
                     "\r\nDate=202401021234\r\nMajorVersion=0\r\nMinorVersion=0\r\n"
                     "ReleaseVersion=0\r\nBuildNumber=1\r\nBuildProfile=" +
                     ReadBuildProfile(Target) + "\r\n");
  Main->DefaultReply = Row(description, Http.Url("/older"), "0.0.0.1");

  TRef<TAutoUpgradeClient> client = MakeRef<TAutoUpgradeClient>(Target);
  EXPECT_FALSE(client->IsNewVersionAvailable());
  ExpectRaises<Exception>([&] { client->DownloadAsynch(); }, kNotTheVerifiedRelease);
  // The synchronous client makes its own query, and the default reply gives it the same older
  // release.
  TSynchVersionCheckClient check("", Target, "");
  EXPECT_FALSE(check.CheckForUpdatesAndChangeover());

  // One query each for the check, the download and the synchronous client. This shows that all
  // three roads asked the server and refused its answer, instead of stopping before they had seen
  // the offer.
  EXPECT_GE(Main->Requests().size(), 3u);
  EXPECT_TRUE(Http.Requests().empty());
  EXPECT_FALSE(fs::exists(client->LocalUpgradeTempFile()));
  EXPECT_TRUE(Spawned.empty());
}

}  // namespace
}  // namespace halyard
