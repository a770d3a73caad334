// The framework's log: the sinks it collects, the file log's settings from section "GENERAL"
// and the command line, its file name, and a message's road to the .csl file and the system log.
#include "ebobj/RegisterEbobj.h"
#include "logging/RegisterLogging.h"
#include "logging/ebMultiLogFramework.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/ebFrame.h"
#include "ebobj/ebClientFramework.h"
#include "logging/CslReader.h"
#include "logging/RecordingEventApi.h"
#include "logging/ebCSDirectLogFramework.h"
#include "logging/ebWinEventLogFramework.h"
#include "platform/KeyStore.h"
#include "store/RegisterStore.h"
#include "store/ebIniStore.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Every test gets a framework started on an empty folder. The data folder, key stores, command
// line and event API are process-wide, so SetUp points them at test values before a test starts
// the framework, and TearDown undoes most of them once it has stopped.
class FrameworkLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together make the folder unique, so test processes running
    // side by side do not delete each other's files.
    FRoot = fs::path(::testing::TempDir()) /
            ("fwlog-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FRoot);
    fs::create_directories(FRoot);
    setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
    SetKeyStoreFiles((FRoot / "user-registry").string(), (FRoot / "machine-registry").string());
    // The parameters outlive a test: the switch test leaves its last case in place, and without
    // this reset that case would reach the next test.
    SetCmdLineParams(std::vector<std::string>{});
    FEvents = MakeRef<TRecordingEventApi>();
    // Installed before a test can make a system-log sink, so that the sink's events land in
    // FEvents, where the test can read them.
    SetEventApi(TRef<IEventApi>(FEvents.get()));
    RegisterStore();
    RegisterLogging();
    RegisterEbobj();
  }
  void TearDown() override {
    // The shut-down test has already stopped the framework itself; the other tests leave that to
    // this line.
    if (!IsFrameworkStopped()) StopFramework();
    UnregisterLogging();
    UnregisterStore();
    FinalizeFramework();
    SetEventApi(nullptr);
    SetKeyStoreFiles("", "");
    fs::remove_all(FRoot);
  }

  // Starts the framework and stores these "GENERAL" and identity settings. Writing a setting
  // may already make the framework's log (the store records its changes there), so tests of the
  // settings make a file log of their own afterwards.
  void StartWith(const std::vector<std::pair<std::string, int>>& general,
                 const std::string& facility = "SITE") {
    // The settings need a running framework, since they are written through its global storage. An
    // empty facility is not written, which leaves the identifier absent rather than blank.
    StartFramework();
    TRef<IebStorage> global = Framework()->GlobalStorage();
    if (!facility.empty()) global->WriteString("MASTER IDENTIFIERS", "AF_NAMESPACEID", facility);
    for (const auto& [key, value] : general) global->WriteInteger("GENERAL", key, value);
  }
  // The cast yields an empty reference when the framework's log is not a TMultiLog, so a test can
  // assert on it first.
  TRef<TMultiLog> FrameworkLog() {
    return TRef<TMultiLog>(dynamic_cast<TMultiLog*>(Framework()->Log().get()));
  }
  // Relies on the order of the sinks: the file log is at index 0 and the system log at index 1.
  // at() throws when the sink is missing, and the cast gives null when it has another type. The
  // raw pointer holds no reference, so it is good only while the multi-log keeps the sink.
  static TebCSLogFramework* FileLog(const TRef<TMultiLog>& log) {
    return dynamic_cast<TebCSLogFramework*>(log->Loggers().at(0).get());
  }
  static TebWinEventLogFramework* EventLog(const TRef<TMultiLog>& log) {
    return dynamic_cast<TebWinEventLogFramework*>(log->Loggers().at(1).get());
  }
  std::string LogFolder() { return Framework()->Base_Directory() + "LOG/"; }

  fs::path FRoot;
  TRef<TRecordingEventApi> FEvents;
};

TEST_F(FrameworkLogTest, WithoutSettingsTheLogRunsAtErrorWithThreePartsOf4000KB) {
  StartFramework();
  TRef<TMultiLog> log = FrameworkLog();
  ASSERT_TRUE(log);
  ASSERT_EQ(log->Loggers().size(), 2u);
  TebCSLogFramework* file = FileLog(log);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(EventLog(log), nullptr);
  EXPECT_EQ(log->LogLevel(), 2);
  EXPECT_EQ(file->LogLevel(), 2);
  EXPECT_EQ(EventLog(log)->LogLevel(), 2);
  EXPECT_EQ(file->MaxLogSize(), 4000u);
  EXPECT_EQ(file->MaxLogParts(), 3u);
  // No facility is set up: the file is named by the empty name.
  EXPECT_EQ(file->LogFileName(), LogFolder() + ".csl");
  EXPECT_FALSE(file->LogExceptionBackTraces());
  EXPECT_TRUE(file->DumbTrace());
  EXPECT_TRUE(file->Started());
}

TEST_F(FrameworkLogTest, StoredSettingsReachTheFileLog) {
  StartWith({{"LOGLEVEL", 5}, {"LOGMAXSIZE", 10}, {"LOGMAXPARTS", 7}});
  // The settings are expected on a newly made log, so the file log is created after StartWith has
  // stored them.
  auto file = MakeRef<TebCSLogFramework>();
  EXPECT_EQ(file->LogLevel(), 5);
  EXPECT_EQ(file->MaxLogSize(), 10u);
  EXPECT_EQ(file->MaxLogParts(), 7u);
  EXPECT_EQ(file->LogFileName(), LogFolder() + "SITE.csl");
}

TEST_F(FrameworkLogTest, LevelOfTheFrameworkLogReachesBothSinksWithinTheSystemLogCap) {
  StartFramework();
  TRef<TMultiLog> log = FrameworkLog();
  // Level 5 is passed to both sinks, but the system-log sink cuts it to its own cap. The fresh
  // machine store names no cap, so that is 2.
  log->SetLogLevel(5);
  EXPECT_EQ(FileLog(log)->LogLevel(), 5);
  EXPECT_EQ(EventLog(log)->LogLevel(), 2);
}

TEST_F(FrameworkLogTest, LevelBelowErrorIsRaisedToErrorInTheStore) {
  StartWith({{"LOGLEVEL", 0}});
  auto file = MakeRef<TebCSLogFramework>();
  // The fallback of -1 tells a missing value from a corrected one: reading 2 shows that making the
  // log replaced the stored 0.
  EXPECT_EQ(Framework()->GlobalStorage()->ReadInteger("GENERAL", "LOGLEVEL", -1), 2);
  EXPECT_EQ(file->LogLevel(), 2);
}

TEST_F(FrameworkLogTest, FileIsNamedAfterTheFacilityMadeSafe) {
  // Angle brackets become square ones, a slash is dropped, and a space or an apostrophe stays. So
  // "A<1>" gives "A[1].csl" and "X/Y" gives "XY.csl".
  struct Case {
    const char* facility;
    const char* fileName;
  } cases[] = {
      {"A<1>", "A[1].csl"}, {"X/Y", "XY.csl"}, {"", ".csl"}, {"St Mary's", "St Mary's.csl"}};
  StartWith({}, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facility);
    Framework()->GlobalStorage()->WriteString("MASTER IDENTIFIERS", "AF_NAMESPACEID", c.facility);
    // A new log is made for every case because the name is expected from the facility stored at
    // that moment.
    auto file = MakeRef<TebCSLogFramework>();
    EXPECT_EQ(file->LogFileName(), LogFolder() + c.fileName);
  }
}

TEST_F(FrameworkLogTest, SwitchesSetLevelBackTracesAndDumbTrace) {
  // A level that is not a number, such as "loud", leaves the default of 2. With both back-trace
  // switches present the result is off, and the two switch prefixes "-" and "/" are both accepted.
  struct Case {
    std::vector<std::string> params;
    int level;
    bool backTraces;
    bool dumbTrace;
  } cases[] = {
      {{}, 2, false, true},
      {{"-loglevel=6"}, 6, false, true},
      {{"-loglevel", "4"}, 4, false, true},
      {{"-loglevel=loud"}, 2, false, true},
      {{"-enable_exceptionbacktracelogging"}, 2, true, true},
      {{"-enable_exceptionbacktracelogging", "/disable_exceptionbacktracelogging"}, 2, false, true},
      {{"/disable_dumbtrace"}, 2, false, false},
  };
  // No LOGLEVEL is stored, so a level other than 2 can come only from the switch.
  StartWith({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.empty() ? "-" : c.params.front());
    SetCmdLineParams(c.params);
    auto file = MakeRef<TebCSLogFramework>();
    EXPECT_EQ(file->LogLevel(), c.level);
    EXPECT_EQ(file->LogExceptionBackTraces(), c.backTraces);
    EXPECT_EQ(file->DumbTrace(), c.dumbTrace);
  }
}

TEST_F(FrameworkLogTest, NothingRegisteredUnderAnyIsRefused) {
  StartWith({});
  // With both sinks unregistered the framework log finds nothing to collect, and its constructor
  // must raise instead of giving a log that drops messages silently.
  UnregisterCSLogFramework();
  UnregisterWinEventLogFramework();
  try {
    auto log = MakeRef<TMultiLogFramework>();
    FAIL() << "made a log without sinks";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Nothing to implement logging with");
  }
  // Puts back what SetUp registered, so TearDown unregisters a complete set.
  RegisterCSLogFramework();
  RegisterWinEventLogFramework();
}

TEST_F(FrameworkLogTest, MessagesReachTheFileAndTheSystemLogAndSurviveTheShutDown) {
  StartFramework();
  TRef<TMultiLog> log = FrameworkLog();
  // Level 3 lets the "loaded" message into the file while it stays above the system log's cap of
  // 2. The two sinks therefore end up with different contents.
  log->SetLogLevel(3);
  // Three parts: part 1 is the file being written.
  std::string fileName = LogFolder() + "1.csl";
  ASSERT_EQ(FileLog(log)->LogFileName(), LogFolder() + ".csl");
  Exception outer("save failed");
  outer.SetInnerException(std::make_shared<Exception>("disk full"));
  log->SendString(3, "Templates", "loaded");
  log->SendException(outer, "Save", false);
  log->SendMsg(0, mtInfo, "Shutting down");
  // The test's own reference has to go before the framework stops. Otherwise the log would outlive
  // StopFramework, and the file could be read before the queued records are in it.
  log = nullptr;
  StopFramework();  // the kept-alive log goes here; what it still queued is written first

  std::vector<std::string> texts;
  for (const TCslRecord& record : ReadCslFile(fileName)) texts.push_back(record.Value("MsgText"));
  // The file's first record has no message text, hence the empty string at the front. The
  // exception gives two records, outer before inner, and both carry the location "Save".
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "", "Templates = 'loaded'", "Exception = 'Save:Exception:save failed'",
                       "Exception = 'Save:Exception:disk full'", "Shutting down"}));
  // The system-log sink keeps only levels up to 2: the two exception events and level 0.
  auto events = FEvents->Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].Value("DEPTH"), "0");
  EXPECT_EQ(events[1].Value("DEPTH"), "1");
  // Both exceptions belong to one chain and share its id. The check that follows rules out that
  // they match merely because both are empty.
  EXPECT_EQ(events[0].Value("CHAIN_ID"), events[1].Value("CHAIN_ID"));
  EXPECT_NE(events[0].Value("CHAIN_ID"), "");
  EXPECT_EQ(events[2].Value("MSG"), "Shutting down");
}

}  // namespace
}  // namespace halyard
