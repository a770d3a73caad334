// The file log: which calls become which records, who and when each record names, the file
// closed after idle time, stopping that still writes what was queued (within a bound), and
// starting and stopping.
#include "logging/ebCSDirectLog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include "core/StringList.h"
#include "core/ebLogDataThreadElements.h"
#include "logging/CSFileDirectIntf.h"
#include "logging/CslReader.h"

#include "support/FormatCountingLog.h"
#include "support/RunAsUser.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Drives a real file log in a temporary folder and reads the written file back, mostly comparing
// records as "type:text" pairs. The fixture creates the log but does not start it, so a test can
// first choose its settings and writer. Tests of the queue put a gated writer between log and
// file: a closed gate holds the writer thread inside a write while the test fills the queue, and
// opening it lets the writes proceed or, when told to, fail. The last tests use logs of their own,
// one of them from two user accounts.
constexpr const char* kLostRecordsText =
    " log records were lost: the log file could not be written or could not keep up";

// Lets the test hold the writer thread inside a write until it opens the gate.
struct TWriteGate {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Open = true;
  // Writers now inside Pass, including one that is just going through an open gate.
  int Waiting = 0;
  int Writes = 0;
  // Read by the writer without the lock, after Pass. Change it only while the writer is held at
  // the gate; the locking in Release then makes the new value visible to it.
  std::chrono::milliseconds DelayPerWrite{0};
  // While set, every write that passes the gate writes nothing, as on a full disk.
  std::atomic<bool> Failing{false};
  std::atomic<int> FailedWrites{0};

  // Needs no notification, because nothing waits for the gate to close.
  void Close() {
    std::lock_guard<std::mutex> guard(Lock);
    Open = false;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(Lock);
    Open = true;
    Changed.notify_all();
  }
  // Blocks the calling writer while the gate is closed (never longer than five seconds).
  void Pass() {
    std::unique_lock<std::mutex> guard(Lock);
    // Counted and announced before blocking, so WaitForWaiter can see that the writer has arrived.
    // The wait gives up the lock, which lets Release in.
    ++Waiting;
    Changed.notify_all();
    // Returns at once when the gate is open. The time limit lets the writer go on when a failed
    // assertion ends a test before it reaches Release.
    Changed.wait_for(guard, std::chrono::seconds(5), [this] { return Open; });
    --Waiting;
    ++Writes;
  }
  // Close the gate first: through an open one a writer may come and go unseen. Gives false after
  // five seconds without a writer.
  bool WaitForWaiter() {
    std::unique_lock<std::mutex> guard(Lock);
    return Changed.wait_for(guard, std::chrono::seconds(5), [this] { return Waiting > 0; });
  }
};

// The real file writer with the gate in front of it. It shares ownership of the gate with the
// test, so either may be destroyed first.
class TGatedWriter : public TebCSFileDirect {
 public:
  explicit TGatedWriter(std::shared_ptr<TWriteGate> gate) : FGate(std::move(gate)) {}

 protected:
  std::int64_t WriteToLogFile(const void* buffer, std::int64_t count) override {
    FGate->Pass();
    if (FGate->DelayPerWrite.count() > 0) std::this_thread::sleep_for(FGate->DelayPerWrite);
    if (FGate->Failing) {
      ++FGate->FailedWrites;
      // Zero bytes written is how the failure is reported to the caller.
      return 0;
    }
    return TebCSFileDirect::WriteToLogFile(buffer, count);
  }

 private:
  std::shared_ptr<TWriteGate> FGate;
};

// Gives method records a class name to show, as in "Traced:Open".
class Traced : public TObject {};

class CSLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "cslog_XXXXXX";
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    // These values belong to the thread, so what an earlier test left here would otherwise appear
    // in this test's records.
    TLoggingThreadVars::Clear();
    Log = MakeRef<TebCSLog>(true);
    Log->SetLogFileName(Folder + "/LOG/Site");
    Log->SetMaxLogSize(0);
    Log->SetMaxLogParts(1);
  }
  void TearDown() override {
    // The log goes before the folder it writes in.
    Log.reset();
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }

  std::string FileName() const { return Folder + "/LOG/Site.csl"; }
  std::vector<TCslRecord> Records() const { return ReadCslFile(FileName()); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    // A separator has type 11 and no text, so it shows as "11:".
    for (const TCslRecord& record : Records())
      texts.push_back(record.Value("MsgType") + ":" + record.Value("MsgText"));
    return texts;
  }
  // True when this process holds the file open.
  bool FileIsOpen() const {
    std::error_code error;
    // On Linux each entry here is a link to the file behind an open descriptor. A descriptor may
    // vanish between listing and reading, so a link error just means no match.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
      std::error_code linkError;
      if (fs::read_symlink(entry.path(), linkError) == fs::path(FileName())) return true;
    }
    return false;
  }
  std::shared_ptr<TWriteGate> UseGatedWriter() {
    auto gate = std::make_shared<TWriteGate>();
    Log->SetFileWriterFactory([gate] { return std::make_unique<TGatedWriter>(gate); });
    return gate;
  }

  std::string Folder;
  TRef<TebCSLog> Log;
};

TEST(CSLogLevels, LevelsShowAsLevelMessageTypes) {
  // Levels 1, 4 and 6 expect 23 plus the level, level 0 expects 0, and the values outside that
  // range, 7 and -1, both expect 30.
  struct Case {
    int level;
    int type;
  } cases[] = {{0, 0}, {1, 24}, {4, 27}, {6, 29}, {7, 30}, {-1, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(TebCSLog::LeveltoColour(c.level), c.type);
  }
}

TEST_F(CSLogTest, AcceptedCallsBecomeRecordsAfterTheStartSeparator) {
  Log->SetLogLevel(4);
  Log->Start();
  TStringList list;
  list.Add("a");
  Log->SendString(3, "Name", "Value");
  // Level 5 is above the log level of 4. The next call, at exactly 4, is kept, so the limit is
  // inclusive.
  Log->SendInteger(5, "dropped", 1);
  Log->SendInteger(4, "Count", 12);
  Log->SendMsg(2, mtWarning, "careful");
  Log->SendFmtMsg(1, mtNote, "%d items", {3});
  Log->Send(0, mtInfo, "ok", true);
  Log->SendStringList(2, "Lines", list);
  Log->SendXMLData(4, "Doc", "<x/>");
  // Level 0 would be accepted, yet this call and the next two leave no record.
  Log->SendDateTime(0, mtInfo, "ignored", 1.0);
  Log->AddCheckPoint();
  Log->AddSeparator();
  Log->Stop();
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"11:", "26:Name = 'Value'", "27:Count = 12", "1:careful",
                                      "8:3 items", "0:ok = True", "25:Lines = 'a\r\n'", "27:Doc"}));
  // Index 0 is the separator and the dropped call takes no place, so 7 is the XML record. Its
  // content is in Details, while MsgText has only the message.
  EXPECT_EQ(Records()[7].Value("Details"), "<x/>");
}

TEST_F(CSLogTest, MethodsAreLoggedOnlyAboveInfo) {
  Traced traced;
  Log->SetLogLevel(3);
  Log->Start();
  Log->EnterMethod(&traced, "Quiet");
  EXPECT_FALSE(Log->EnterMethodAutoExit(nullptr, "Quiet"));
  Log->SetLogLevel(4);
  Log->EnterMethod(&traced, "Open");
  {
    // The exit record comes from releasing this reference at the closing brace, so the block must
    // end before Stop.
    TRef<IInterface> exit = Log->EnterMethodAutoExit(nullptr, "Run %d", {2});
    EXPECT_TRUE(exit);
  }
  Log->Stop();
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"11:", "9:Traced:Open", "9:Nil:Run 2", "10:Nil:Run 2"}));
}

TEST_F(CSLogTest, ExceptionsIgnoreTheLevelAndKeepOnlyGivenBackTraces) {
  Log->SetLogLevel(0);
  Log->Start();
  EQDException e("disk %s", {"full"});
  Log->SendException(e, "Save", true);  // back traces are off
  // A back trace passed in is logged even though the setting is off, on a new line after the
  // message.
  Log->SendExceptionBacktrace(e, "Load", "frame 1", 2, NewGUID());
  Log->Stop();
  auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].Value("MsgType"), "37");
  EXPECT_EQ(records[1].Value("MsgText"), "Exception = 'Save:EQDException:disk full'");
  EXPECT_EQ(records[2].Value("MsgText"), "Exception = 'Load:EQDException:disk full\r\nframe 1'");
}

TEST_F(CSLogTest, RecordsKeepTheCallersThreadIdAndContext) {
  Log->Start();
  std::uint32_t ids[2] = {};
  std::thread first([&] {
    ids[0] = CurrentThreadId();
    TLoggingThreadVars::UseRequestID("req-A");
    TLoggingThreadVars::PushAndUseAuthActor("alice");
    Log->SendMsg(2, mtInfo, "from-A");
  });
  // The thread may be gone before its record is written, so its id and context have to be taken
  // during the call. Joining here also fixes the order of the records.
  first.join();
  std::thread second([&] {
    ids[1] = CurrentThreadId();
    Log->SendMsg(2, mtInfo, "from-B");
  });
  second.join();
  Log->Stop();
  auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].Value("ThreadName"), std::to_string(ids[0]));
  EXPECT_EQ(records[1].Value("RequestID"), "req-A");
  EXPECT_EQ(records[1].Value("Category"), "req-A");
  EXPECT_EQ(records[1].Value("Actor"), "alice");
  EXPECT_EQ(records[2].Value("ThreadName"), std::to_string(ids[1]));
  EXPECT_FALSE(records[2].Has("RequestID"));
  EXPECT_FALSE(records[2].Has("Actor"));
  EXPECT_NE(ids[0], ids[1]);
}

TEST_F(CSLogTest, FileIsClosedAfterIdleTimeAndReopenedForTheNextRecord) {
  Log->SetMaxFileOpenMilliSecs(20);
  Log->Start();
  Log->SendMsg(2, mtInfo, "burst");
  ASSERT_TRUE(WaitUntil([&] { return Texts().size() == 2; }));
  EXPECT_TRUE(WaitUntil([&] { return !FileIsOpen(); }));
  Log->SendMsg(2, mtInfo, "again");
  ASSERT_TRUE(WaitUntil([&] { return Texts().size() == 3; }));
  EXPECT_TRUE(WaitUntil([&] { return !FileIsOpen(); }));
  Log->Stop();
  EXPECT_EQ(Texts().back(), "0:again");
}

TEST_F(CSLogTest, FileStaysOpenWhileRecordsKeepComing) {
  // A minute is far longer than the test runs, so only Stop can be what closes the file.
  Log->SetMaxFileOpenMilliSecs(60000);
  Log->Start();
  Log->SendMsg(2, mtInfo, "one");
  ASSERT_TRUE(WaitUntil([&] { return Texts().size() == 2; }));
  EXPECT_TRUE(FileIsOpen());
  Log->Stop();
  EXPECT_FALSE(FileIsOpen());
}

TEST_F(CSLogTest, StopWritesEverythingStillQueued) {
  auto gate = UseGatedWriter();
  Log->Start();  // the separator passes the open gate
  gate->Close();
  Log->SendMsg(2, mtInfo, "first");
  ASSERT_TRUE(gate->WaitForWaiter());  // the writer is held inside the first record
  for (int i = 0; i < 10; ++i) Log->SendMsg(2, mtInfo, "queued " + std::to_string(i));
  // The first record is already in the writer's hands and no longer counts as queued.
  EXPECT_EQ(Log->QueuedCount(), 10);

  // Stop waits for the writer, which is held at the gate, so it runs on another thread while this
  // one goes on to open the gate.
  auto stopped = std::async(std::launch::async, [&] { Log->Stop(); });
  // Started turns false before the queue is drained. Without this wait the next message could
  // still be accepted.
  ASSERT_TRUE(WaitUntil([&] { return !Log->Started(); }));
  Log->SendMsg(2, mtInfo, "after stop");  // dropped
  gate->Release();
  stopped.get();

  auto texts = Texts();
  // The separator, "first" and ten queued records; "after stop" is missing.
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[1], "0:first");
  EXPECT_EQ(texts[11], "0:queued 9");
  EXPECT_EQ(Log->QueuedCount(), 0);
}

TEST_F(CSLogTest, StopDrainsOnlyForItsBoundedTime) {
  auto gate = UseGatedWriter();
  Log->SetMaxStopDrainMilliSecs(30);
  Log->Start();
  gate->Close();
  Log->SendMsg(2, mtInfo, "first");
  ASSERT_TRUE(gate->WaitForWaiter());
  for (int i = 0; i < 50; ++i) Log->SendMsg(2, mtInfo, "queued");
  // Fifty writes of 10 ms need about 500 ms, far more than the 30 ms allowed for draining.
  gate->DelayPerWrite = std::chrono::milliseconds(10);
  auto began = Clock::now();
  auto stopped = std::async(std::launch::async, [&] { Log->Stop(); });
  ASSERT_TRUE(WaitUntil([&] { return !Log->Started(); }));
  gate->Release();
  stopped.get();
  EXPECT_LT(Clock::now() - began, std::chrono::seconds(2));
  std::size_t written = Texts().size();
  // The separator, "first" and the closing count make three, so more than three proves that some
  // queued records were written. With 6 written, 3 came from the queue and the count says 47.
  EXPECT_GT(written, 3u);
  EXPECT_LT(written, 52u);
  // The last record counts what the drain had no time for: 50 queued, written - 3 of them written.
  EXPECT_EQ(Texts().back(), "1:" + std::to_string(53 - written) + kLostRecordsText);
  // What was not written is released with the queue, not written later.
  Log.reset();
}

TEST_F(CSLogTest, FailingDiskKeepsTheQueueBoundedAndThenCountsTheLostRecords) {
  constexpr std::size_t kCapacity = 50;
  constexpr int kCalls = 1000;
  // Replaces the fixture's log to get a small queue, so the settings from SetUp have to be made
  // again.
  Log = new TebCSLog(true, kCapacity);
  Log->SetLogFileName(Folder + "/LOG/Site");
  Log->SetMaxLogSize(0);
  Log->SetMaxLogParts(1);
  auto gate = UseGatedWriter();
  Log->Start();
  gate->Close();
  gate->Failing = true;
  Log->SendMsg(2, mtInfo, "lost 0");
  ASSERT_TRUE(gate->WaitForWaiter());  // the writer holds nothing else in hand
  std::size_t mostQueued = 0;
  for (int i = 1; i < kCalls; ++i) {
    Log->SendMsg(2, mtInfo, "lost " + std::to_string(i));
    mostQueued = std::max(mostQueued, static_cast<std::size_t>(Log->QueuedCount()));
  }
  EXPECT_EQ(mostQueued, kCapacity);
  gate->Release();
  // One pause for the whole episode: the first failed write and the 50 still queued are tried
  // well within the wait, which one pause per record could not manage.
  ASSERT_TRUE(WaitUntil([&] { return gate->FailedWrites == 1 + static_cast<int>(kCapacity); }));
  // Cleared only after the queue has been tried, so that all earlier records are lost and the next
  // write succeeds.
  gate->Failing = false;
  Log->SendMsg(2, mtInfo, "after");
  ASSERT_TRUE(WaitUntil([&] { return Texts().size() == 3; }));
  // The 1000 lost are the 51 failed writes and the 949 calls that did not fit in the queue. Their
  // count is written before the next record.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"11:", "1:1000" + std::string(kLostRecordsText),
                                               "0:after"}));
}

TEST_F(CSLogTest, StartTwiceFailsAndRestartContinuesTheFile) {
  Log->Start();
  try {
    Log->Start();
    FAIL() << "second Start accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TebCSLog already started");
  }
  Log->SendMsg(2, mtInfo, "one");
  Log->Stop();
  Log->SendMsg(2, mtInfo, "while stopped");
  Log->Start();
  Log->SendMsg(2, mtInfo, "two");
  ASSERT_TRUE(WaitUntil([&] { return Texts().size() == 4; }));
  // The restarted writer keeps running: a later record is written without a stop.
  Log->SendMsg(2, mtInfo, "three");
  EXPECT_TRUE(WaitUntil([&] { return Texts().size() == 5; }));
  Log->Stop();
  // Each successful Start adds its own separator to the same file, and the message sent in between
  // is absent.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"11:", "0:one", "11:", "0:two", "0:three"}));
}

TEST_F(CSLogTest, NothingIsQueuedBeforeStart) {
  Log->SendMsg(0, mtInfo, "early");
  // Exceptions pass whatever the log level, but not before Start.
  Log->SendException(Exception("early"), "x", false);
  EXPECT_EQ(Log->QueuedCount(), 0);
  EXPECT_FALSE(fs::exists(FileName()));
}

TEST(CSLogFormatting, NothingIsFormattedBeforeStart) {
  auto log = MakeRef<TFormatCountingLog<TebCSLog>>(true);
  // This level would accept the calls below, so the missing Start is the only reason to refuse
  // them. Refusal must come before the formatting, which the counter checks.
  log->SetLogLevel(llDetails);
  log->SendString(llNone, "Sent %s", {"REF"}, "value");
  log->SendFmtMsg(llNone, mtInfo, "%d", {1});
  log->ExitMethod(nullptr, "Run %d", {2});
  EXPECT_FALSE(log->EnterMethodAutoExit(nullptr, "Run %d", {2}));
  EXPECT_EQ(log->Formatted, 0);
  EXPECT_EQ(log->QueuedCount(), 0);
}

TEST(CSLogDefaults, DefaultSettingsAndConnectionString) {
  auto log = MakeRef<TebCSLog>(true);
  EXPECT_EQ(log->LogLevel(), 4);
  EXPECT_EQ(log->MaxLogSize(), 50000u);
  EXPECT_EQ(log->MaxLogParts(), 10u);
  EXPECT_EQ(log->ConnectionString(), log->LogFileName());
  EXPECT_EQ(log->LogFileName().substr(log->LogFileName().size() - 4), "/Log");
  EXPECT_FALSE(log->LogExceptionBackTraces());
  EXPECT_FALSE(log->DumbTrace());
  // The setter is accepted without an error but changes nothing.
  log->SetConnectionString("ignored");
  EXPECT_NE(log->ConnectionString(), "ignored");
}

TEST(CSLogSharedInstallation, EveryUserOfAGroupSharedBaseFolderLogsAndAudits) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "needs root to become two users";
  constexpr uid_t kUsers[] = {12345, 12346};
  constexpr gid_t kGroup = 12345;
  ScopedFolder base("shared-base");
  // Full access for owner and group and none for others, plus the setgid bit, which gives entries
  // made inside the folder's group.
  ASSERT_EQ(::chmod(base.Path().c_str(), 02770), 0);
  ASSERT_EQ(::chown(base.Path().c_str(), ::geteuid(), kGroup), 0);
  struct Case {
    const char* LogName;  // under the base folder
    std::vector<const char*> MadeFolders;
  };
  const Case cases[] = {
      {"LOG/Site", {"LOG"}},
      {"CONFIG_AUDIT/Global Storage/Halyard", {"CONFIG_AUDIT", "CONFIG_AUDIT/Global Storage"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LogName);
    const std::string logName = base.File(c.LogName);
    for (int user = 0; user < 2; ++user) {
      const std::string text = "user " + std::to_string(user);
      const pid_t child =
          RunAsUser(kUsers[user], kGroup, base.File("run" + std::to_string(user)), [&] {
            ::umask(022);
            TRef<TebCSLog> log = MakeRef<TebCSLog>(true);
            log->SetLogFileName(logName);
            log->SetMaxLogSize(0);
            log->SetMaxLogParts(1);
            log->SetLogLevel(4);
            log->Start();
            log->SendString(1, "Writer", text);
            log->Stop();
            // A failed expectation in the child process would not reach the parent's test result,
            // so a missing file is raised as an exception.
            if (!fs::exists(logName + ".csl")) throw std::runtime_error("no log file");
          });
      EXPECT_TRUE(ChildSucceeded(child)) << text;
    }
    std::vector<std::string> writers;
    for (const TCslRecord& record : ReadCslFile(logName + ".csl")) {
      const std::string text = record.Value("MsgText");
      // Keeps only texts that begin with "Writer", which leaves out the separators from each
      // Start.
      if (text.rfind("Writer", 0) == 0) writers.push_back(text);
    }
    EXPECT_EQ(writers, (std::vector<std::string>{"Writer = 'user 0'", "Writer = 'user 1'"}));
    struct stat info {};
    for (const char* folder : c.MadeFolders) {
      SCOPED_TRACE(folder);
      ASSERT_EQ(::stat(base.File(folder).c_str(), &info), 0);
      // The child's umask of 022 would take away group write, so these bits show that the log sets
      // the mode itself. Without them the second user could not add to the first user's folders
      // and file.
      EXPECT_EQ(info.st_mode & 07777, 02770u);
      EXPECT_EQ(info.st_gid, kGroup);
    }
    ASSERT_EQ(::stat((logName + ".csl").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u);
  }
}

}  // namespace
}  // namespace halyard
