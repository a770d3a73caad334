// The administrative e-mail sender: what SendAdminMessage queues (or suppresses, or drops), the
// sending thread's order and waits, the loader of earlier runs' queue files, and the process's
// sender behind the transport services' seam.
#include "email/EMailSender.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "EmailFixture.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "email/QueuedMessage.h"
#include "platform/Paths.h"
#include "support/ByteSweep.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/net/FakeSmtpSink.h"
#include "support/net/TestPKI.h"
#include "tcp/TcpExceptions.h"
#include "util/UtilExceptions.h"
#include "wlt/wltCertStorage.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testnet::TFakeSmtpSink;
using testnet::TFamily;
using testnet::TTestPKI;
using testnet::TTlsOptions;

constexpr const char* kAdmin = "admin@clinic.test";
constexpr const char* kFrom = "client@clinic.test";

TTlsOptions SinkTls() {
  TTlsOptions tls;
  tls.Version = 0;
  return tls;
}

TRef<IwltCertStorage> TestRoot() {
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  store->Add(TX509Cert(TTestPKI::Shared().Root().Cert.get(), nullptr), false);
  return store;
}

std::vector<std::string> QueueFiles(const std::string& folder, const std::string& extension = ".HL7") {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TRef<TBaseMessage> LoadQueued(const std::string& path) {
  auto message = MakeRef<TBaseMessage>();
  message->LoadFromFile(path);
  return message;
}

class EMailManagerTest : public EmailTest {
 protected:
  void SetUp() override {
    EmailTest::SetUp();
    SetSetting("EMAIL", "ADMIN", kAdmin);
    SetSetting("EMAIL", "FROM", kFrom);
    SetSetting("EMAIL", "SMTPHOST", "127.0.0.1");
  }
  void TearDown() override {
    Manager = nullptr;
    EmailTest::TearDown();
  }
  // A sender on the test's folder that mails to `sink`, with short waits.
  TRef<IEMailManager> Start(const TFakeSmtpSink* sink = nullptr,
                            std::function<void()> loaderDone = {}) {
    TEMailManagerOptions options;
    options.LoaderDone = std::move(loaderDone);
    options.Folder = Folder.Path();
    options.ScanInterval = 20ms;
    options.WaitUnit = 1ms;
    if (sink) options.SmtpPort = sink->Port();
    options.TrustedCAs = [] { return TestRoot(); };
    Manager = CreateEMailManager(options);
    return Manager;
  }
  std::string Program() const { return ExecutablePath(); }

  ScopedFolder Folder;
  TRef<IEMailManager> Manager;
};

TEST_F(EMailManagerTest, SuppressedWhenAdminNotificationIsOff) {
  SetSetting("GENERAL", "AdminNotification", "0");
  Start()->SendAdminMessage("the body", "the attachment", "the subject", nullptr, false, "");
  EXPECT_TRUE(QueueFiles(Folder.Path()).empty());
  const std::pair<const char*, const char*> lines[] = {
      {"Suppressed admin email notification Subject: the subject", ""},
      {"Suppressed admin email notification Body: the body", ""},
      {"Suppressed admin email notification Attachment: the attachment", ""},
  };
  for (const auto& [message, value] : lines) {
    SCOPED_TRACE(message);
    EXPECT_EQ(Log->CallsWith(llDebug, message).size(), 1u);
  }
}

TEST_F(EMailManagerTest, SendsThroughTheMailServerAndDeletesTheQueueFile) {
  const TTlsOptions tls = SinkTls();
  TFakeSmtpSink sink(TFamily::IPv4, &tls);
  Start(&sink);
  TStringList extra;
  extra.Add("x@clinic.test");
  Manager->SendAdminMessage("Body line", "attached text", "Hello", &extra, false, "");
  Manager->SendAdminMessage("Second", "", "", nullptr, false, "primary@clinic.test");
  ASSERT_TRUE(sink.WaitForMessages(2, TestTimeouts::Long()));

  const auto messages = sink.Messages();
  EXPECT_TRUE(messages[0].Tls);
  EXPECT_EQ(messages[0].From, kFrom);
  EXPECT_EQ(messages[0].Recipients, (std::vector<std::string>{kAdmin, "x@clinic.test"}));
  EXPECT_NE(messages[0].Data.find("Subject: Hello " + Program()), std::string::npos);
  EXPECT_NE(messages[0].Data.find("Body line"), std::string::npos);
  // The attachment travels as a part of its own, in base 64.
  EXPECT_NE(messages[0].Data.find("YXR0YWNoZWQgdGV4dA=="), std::string::npos) << messages[0].Data;
  EXPECT_EQ(messages[1].Recipients, std::vector<std::string>{"primary@clinic.test"});
  EXPECT_NE(messages[1].Data.find("Subject: Admin Message: " + Program()), std::string::npos);
  EXPECT_TRUE(WaitUntil([&] { return QueueFiles(Folder.Path()).empty(); }));
}

TEST_F(EMailManagerTest, AttachmentLimits) {
  // A queue of no room keeps every message on disk, where the test reads it.
  SetSetting("EMAIL_MANAGER", "MaxQueueLength", "0");
  SetSetting("EMAIL", "MaxAdminEmailAttachmentSizeKB", "1");
  Start();
  Manager->SendAdminMessage("b", std::string(1024, 'a'), "at the limit", nullptr, false, "");
  Manager->SendAdminMessage("b", std::string(1025, 'a'), "one over", nullptr, false, "");
  // The size counts UTF-8 bytes: 512 two-byte characters are at the limit.
  std::string accents;
  for (int i = 0; i < 512; ++i) accents += "é";
  Manager->SendAdminMessage("b", accents, "accents", nullptr, false, "");
  Manager->SendAdminMessage("b", accents + "a", "accents over", nullptr, false, "");

  const auto files = QueueFiles(Folder.Path());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(LoadQueued(Folder.File(files[0]))->Subject, "at the limit " + Program());
  EXPECT_EQ(LoadQueued(Folder.File(files[1]))->Subject, "accents " + Program());
  const auto dropped = Log->CallsWith(llError, "Oversized admin email message dropped. Subject");
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0].Value, "one over " + Program());
  const auto sizes = Log->CallsWith(llError, "Oversized admin email message dropped. Size in bytes");
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].Value, "1025");
}

TEST_F(EMailManagerTest, QueuedFormOfNoticesAndReports) {
  SetSetting("EMAIL_MANAGER", "MaxQueueLength", "0");
  SetReportIdentitySource([] { return TReportIdentity{}; });
  Start();
  TStringList extra;
  extra.Add("b@clinic.test");
  extra.Add("a@clinic.test");
  Manager->SendAdminMessage("Body", "", "Plain", &extra, false, "first@clinic.test");
  SetEMailSenderAccessor([this] { return TRef<IEMailSender>(Manager); });
  CreateWatcherXML("nightlyCheck", false, TReportUrgency::reRoutine)->Send();
  SetEMailSenderAccessor(nullptr);

  const auto files = QueueFiles(Folder.Path());
  ASSERT_EQ(files.size(), 2u);
  TRef<TBaseMessage> plainRef = LoadQueued(Folder.File(files[0]));
  const TBaseMessage& plain = *plainRef;
  EXPECT_EQ(plain.Mailserver, "127.0.0.1");
  EXPECT_EQ(plain.MailFrom, kFrom);
  EXPECT_EQ(plain.MailTo(),
            (std::vector<std::string>{"a@clinic.test", "b@clinic.test", "first@clinic.test"}));
  EXPECT_EQ(plain.MessageBody, "Body");
  EXPECT_EQ(plain.AttachmentCount(), 0u);
  EXPECT_FALSE(plain.isXMLAdminMessage());

  TRef<TBaseMessage> reportRef = LoadQueued(Folder.File(files[1]));
  const TBaseMessage& report = *reportRef;
  EXPECT_EQ(report.Subject, "XML Admin Message " + Program());
  EXPECT_EQ(report.MessageBody, std::string("Automated XML Send\r\n") + kXMLReportMarker);
  EXPECT_TRUE(report.isXMLAdminMessage());
  EXPECT_NE(report.GetAttachment(0).find("reportName=\"nightlyCheck\""), std::string::npos);
}

TEST_F(EMailManagerTest, OversizedXmlReportBecomesANotice) {
  SetSetting("EMAIL_MANAGER", "MaxQueueLength", "0");
  SetSetting("EMAIL", "MaxAdminXmlReportSizeKB", "1");
  SetReportIdentitySource([] { return TReportIdentity{}; });
  Start();
  Manager->SendAdminMessage("", std::string(2000, 'x'), "Big report", nullptr, true, "");

  const auto files = QueueFiles(Folder.File(""));
  ASSERT_EQ(files.size(), 1u);
  TRef<TBaseMessage> noticeRef = LoadQueued(Folder.File(files[0]));
  const TBaseMessage& notice = *noticeRef;
  EXPECT_EQ(notice.Subject, "Oversized Xml Admin Report " + Program() + " " + Program());
  EXPECT_TRUE(notice.isXMLAdminMessage());
  TXMLDoc document;
  document.ReadFromString(notice.GetAttachment(0));
  EXPECT_EQ(document.Root()->GetAttributeByName("reportName"), "oversizedXmlAdminReport");
  EXPECT_EQ(document.Root()->GetAttributeByName("isError"), "True");
  EXPECT_EQ(document.Root()->GetAttributeByName("urgency"), "reError");
  TXMLNode* target = document.Root()->NodeByName("oversizedXmlAdminReport");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetAttributeByName("Subject"), "Big report " + Program());
  EXPECT_EQ(target->GetAttributeByName("ActualSizeBytes"), "2000");
  EXPECT_EQ(target->GetAttributeByName("ConfigSizeBytesMax"), "1024");
  EXPECT_EQ(Log->CallsWith(llError, "Oversized admin xml report dropped. Subject").size(), 1u);

  // A limit that not even the notice fits: the notice is dropped too, once.
  SetSetting("EMAIL", "MaxAdminXmlReportSizeKB", "0");
  Manager->SendAdminMessage("", "<r/>", "Tiny", nullptr, true, "");
  EXPECT_EQ(QueueFiles(Folder.Path()).size(), 1u);
  EXPECT_EQ(Log->CallsWith(llError, "Oversized admin xml report dropped. Subject").size(), 3u);
}

TEST_F(EMailManagerTest, UnsafeHeaderValuesAreRefusedBeforeAnythingIsWritten) {
  Start();
  const std::string unsafe[] = {"Hi\r\nBcc: x@evil.test", "line\nbreak", std::string("nul\0x", 5)};
  for (const std::string& value : unsafe) {
    SCOPED_TRACE(value.size());
    EXPECT_THROW(Manager->SendAdminMessage("b", "", value, nullptr, false, ""), EInvalidEMailHeader);
    EXPECT_THROW(Manager->SendAdminMessage("b", "", "s", nullptr, false, value), EInvalidEMailHeader);
    TStringList extra;
    extra.Add(value);
    EXPECT_THROW(Manager->SendAdminMessage("b", "", "s", &extra, false, ""), EInvalidEMailHeader);
  }
  ExpectRaises<EInvalidEMailHeader>(
      [&] { Manager->SendAdminMessage("b", "", "a\nb", nullptr, false, ""); },
      "Invalid e-mail header value: a\\nb " + Program());
  EXPECT_TRUE(QueueFiles(Folder.Path()).empty());
}

TEST_F(EMailManagerTest, QueueFileThatCannotBeWrittenRaisesToTheCaller) {
  Start();
  fs::remove_all(Folder.Path());
  EXPECT_THROW(Manager->SendAdminMessage("b", "", "s", nullptr, false, ""), Exception);
}

// A message that records its attempts and fails the first ones with the given exceptions.
class TScriptedMessage : public TBaseMessage {
 public:
  TScriptedMessage(std::string name, std::vector<std::string>& attempts, std::mutex& lock,
                   std::vector<int> failures)
      : FName(std::move(name)), FAttempts(attempts), FLock(lock), FFailures(std::move(failures)) {}
  void SendMessage() override {
    std::size_t attempt;
    {
      std::lock_guard<std::mutex> guard(FLock);
      FAttempts.push_back(FName);
      attempt = FCount++;
    }
    if (attempt >= FFailures.size()) return;
    if (FFailures[attempt] == 1) throw EHL7RoutingExternalError("mail host away");
    if (FFailures[attempt] == 3)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (FFailures[attempt] == 4) throw std::bad_alloc();
    throw EHL7FailedMethod("The Email could not be sent - 'refused'");
  }

 private:
  std::string FName;
  std::vector<std::string>& FAttempts;
  std::mutex& FLock;
  // 1: a routing failure outside the program, 3: std::system_error, 4: std::bad_alloc, else
  // another failure of the program's own
  std::vector<int> FFailures;
  std::size_t FCount = 0;
};

TEST_F(EMailManagerTest, FailingHeadBlocksLaterMessagesAndWaitsByItsKindOfFailure) {
  SetSetting("EMAIL_THREAD", "WaitTimeOnEHL7RoutingExternalError_Secs", "30");
  SetSetting("EMAIL_THREAD", "WaitTimeOnException_Secs", "20");
  struct Case {
    const char* Name;
    std::vector<int> Failures;
    std::vector<std::string> Waits;
  };
  const Case cases[] = {
      {"the program's failures", {1, 2}, {"30", "20"}},
      // Standard exceptions are waited out as other failures; the thread outlives them.
      {"standard exceptions", {3, 4}, {"20", "20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log->Clear();
    std::vector<std::string> attempts;
    std::mutex lock;
    Start();
    Manager->SendBaseMessage(MakeRef<TScriptedMessage>("head", attempts, lock, c.Failures));
    Manager->SendBaseMessage(MakeRef<TScriptedMessage>("next", attempts, lock, std::vector<int>{}));
    ASSERT_TRUE(WaitUntil([&] { return QueueFiles(Folder.Path()).empty(); }, TestTimeouts::Long()));
    Manager = nullptr;
    EXPECT_EQ(attempts, (std::vector<std::string>{"head", "head", "head", "next"}));
    const auto waits = Log->CallsWith(llError, "Email Routing Exception, will wait for seconds");
    ASSERT_EQ(waits.size(), c.Waits.size());
    for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_EQ(waits[i].Value, c.Waits[i]);
    EXPECT_EQ(Log->CallsWith(llError, "TEmailThread.Execute").size(), 2u);
  }
}

TEST_F(EMailManagerTest, StopEndsAWaitAtOnce) {
  std::vector<std::string> attempts;
  std::mutex lock;
  TEMailManagerOptions options;
  options.Folder = Folder.Path();
  TRef<IEMailManager> manager = CreateEMailManager(options);  // waits of 600 real seconds
  manager->SendBaseMessage(MakeRef<TScriptedMessage>("head", attempts, lock, std::vector<int>{2}));
  ASSERT_TRUE(WaitUntil([&] { return !Log->CallsWith(llError, "will wait for seconds").empty(); }));
  const auto start = std::chrono::steady_clock::now();
  manager = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - start, TestTimeouts::Short());
  // The failed message stays on disk for the next run.
  EXPECT_EQ(QueueFiles(Folder.Path()).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The loader

class EMailLoaderTest : public EMailManagerTest {
 protected:
  // A queue file of an earlier run for the sink's recipient `to`.
  std::string Earlier(const std::string& name, const std::string& to, int failCount = 0,
                      std::chrono::hours age = 0h) {
    TBaseMessage message;
    message.Mailserver = "127.0.0.1";
    message.SetMailTo({to});
    message.Subject = name;
    message.FailCount = failCount;
    const std::string path = Folder.File(name + ".HL7");
    message.SaveToFile(path);
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
  }
};

TEST_F(EMailLoaderTest, QueuesEarlierFilesDeletesTheTooOldAndTooOftenFailedAndKeepsTheDamaged) {
  const TTlsOptions tls = SinkTls();
  TFakeSmtpSink sink(TFamily::IPv4, &tls);
  Earlier("00000001-1", "kept@clinic.test", 100, 13 * 24h);
  Earlier("00000002-1", "failed@clinic.test", 101);
  Earlier("00000003-1", "old@clinic.test", 0, 14 * 24h + 1h);
  const std::string damaged = Folder.Write("00000004-1.HL7", std::string("\x06\x09mail", 6));
  Folder.Write("00000005-1.txt", "not a queue file");
  Start(&sink);

  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Long()));
  ASSERT_TRUE(WaitUntil([&] { return QueueFiles(Folder.Path()).empty(); }, TestTimeouts::Long()));
  EXPECT_EQ(sink.Messages().at(0).Recipients, std::vector<std::string>{"kept@clinic.test"});
  EXPECT_TRUE(fs::exists(Folder.File("00000005-1.txt")));

  const auto deleted = Log->CallsWith(llInfo, "TLoadAndQueueEmailsThread - Deleting email");
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[0].Message, "TLoadAndQueueEmailsThread - Deleting email exceeding FailCount = 101");
  EXPECT_EQ(deleted[0].Value, "File: " + Folder.File("00000002-1.HL7"));
  EXPECT_EQ(deleted[1].Message, "TLoadAndQueueEmailsThread - Deleting email exceeding FailCount = 0");
  const auto unreadable = Log->CallsWith(llError, "TLoadAndQueueEmailsThread.LoadFailedMessages");
  ASSERT_GE(unreadable.size(), 1u);
  EXPECT_EQ(unreadable[0].Value, "File: " + damaged);
  EXPECT_EQ(Log->CallsWith(llError, "TLoadAndQueueEmailsThread.LoadFailedMessages-2").size(), 1u);
  // Kept beside, byte for byte, under a name no later scan lists.
  EXPECT_EQ(KeptCopiesBeside(Folder.Path(), "00000004-1.HL7"),
            std::vector<std::string>{std::string("\x06\x09mail", 6)});
}

TEST_F(EMailLoaderTest, FullQueueIsFilledAgainUntilTheFolderIsDoneAndNoMessageGoesTwice) {
  SetSetting("EMAIL_MANAGER", "MaxQueueLength", "2");
  const TTlsOptions tls = SinkTls();
  TFakeSmtpSink sink(TFamily::IPv4, &tls);
  for (int i = 1; i <= 5; ++i) {
    Earlier("0000000" + std::to_string(i) + "-1", "m" + std::to_string(i) + "@clinic.test");
  }
  std::atomic<bool> loaderDone{false};
  Start(&sink, [&] { loaderDone = true; });
  ASSERT_TRUE(WaitUntil([&] { return loaderDone.load(); }, TestTimeouts::Long()));
  ASSERT_TRUE(WaitUntil([&] { return QueueFiles(Folder.Path()).empty(); }, TestTimeouts::Long()));
  // Whatever the loader queued is ahead of a message sent now: once that one is out, a message
  // queued twice would have gone too.
  Manager->SendAdminMessage("b", "", "last", nullptr, false, "");
  ASSERT_TRUE(sink.WaitForMessages(6, TestTimeouts::Long()));
  const auto messages = sink.Messages();
  ASSERT_EQ(messages.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].Recipients,
              std::vector<std::string>{"m" + std::to_string(i + 1) + "@clinic.test"});
  }
  EXPECT_EQ(messages[5].Recipients, std::vector<std::string>{kAdmin});
}

TEST_F(EMailLoaderTest, AScanEndedByAStandardExceptionIsLoggedAndTheNextScanGoesOn) {
  const TTlsOptions tls = SinkTls();
  TFakeSmtpSink sink(TFamily::IPv4, &tls);
  Earlier("00000001-1", "late@clinic.test");
  std::atomic<int> clockCalls{0};
  TEMailManagerOptions options;
  options.Folder = Folder.Path();
  options.ScanInterval = 20ms;
  options.WaitUnit = 1ms;
  options.SmtpPort = sink.Port();
  options.TrustedCAs = [] { return TestRoot(); };
  // The loader asks the clock for each file it reads: the first scan fails there.
  options.Clock = [&] {
    if (clockCalls++ == 0) throw std::runtime_error("clock unavailable");
    return Now();
  };
  Manager = CreateEMailManager(options);
  ASSERT_TRUE(sink.WaitForMessages(1, TestTimeouts::Long()));
  EXPECT_EQ(sink.Messages().at(0).Recipients, std::vector<std::string>{"late@clinic.test"});
  EXPECT_EQ(Log->CallsWith(llError, "TLoadAndQueueEmailsThread.Execute").size(), 1u);
}

TEST_F(EMailLoaderTest, TheFirstScanRemovesWhatKilledSendersLeft) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string name = "00000001-" + std::to_string(ended) + ".HL7";
  Folder.Write(name, "");  // reserved, never written
  Folder.Write("." + name + ".0123456789ab.tmp", "a whole queued message");
  std::atomic<bool> loaderDone{false};
  Start(nullptr, [&] { loaderDone = true; });
  ASSERT_TRUE(WaitUntil([&] { return loaderDone.load(); }, TestTimeouts::Long()));
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder.Path()))
    left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_TRUE(Log->CallsWith(llError, "TLoadAndQueueEmailsThread.LoadFailedMessages").empty());
}

// ---------------------------------------------------------------------------------------------
// The process's sender

class ProcessEMailSenderTest : public EMailManagerTest {
 protected:
  void SetUp() override {
    BaseDirectory = Data.Path() + "/";
    EMailManagerTest::SetUp();
  }
  void TearDown() override {
    ReleaseEMailSender();
    SetEMailSenderAccessor(nullptr);
    EMailManagerTest::TearDown();
  }
  ScopedFolder Data;
};

TEST_F(ProcessEMailSenderTest, OneSenderBehindTheSeamUntilReleased) {
  // Nothing is sent: messages stay on disk.
  SetSetting("EMAIL_MANAGER", "MaxQueueLength", "0");
  EXPECT_EQ(EMailSender(), nullptr);
  RegisterEMailSender();
  TRef<IEMailManager> first = GetEMailSender();
  EXPECT_EQ(TRef<IEMailSender>(first), EMailSender());
  EXPECT_EQ(first, GetEMailSender());
  EXPECT_TRUE(fs::is_directory(Data.File("EMAIL_OUT")));

  EMailSender()->SendAdminMessage("b", "", "via the seam", nullptr, false, "");
  EXPECT_EQ(QueueFiles(Data.File("EMAIL_OUT")).size(), 1u);

  first = nullptr;
  ReleaseEMailSender();
  TRef<IEMailManager> second = GetEMailSender();
  EXPECT_NE(second, nullptr);
}

TEST_F(ProcessEMailSenderTest, ExceptionNoticeTellsClassMessageAndStack) {
  SetSetting("EMAIL_MANAGER", "MaxQueueLength", "0");
  GetEMailSender()->SendExceptionStackTraceMessage(EHL7FailedMethod("it broke"), "Intro", "", "Crash",
                                                   nullptr, false);
  const auto files = QueueFiles(Data.File("EMAIL_OUT"));
  ASSERT_EQ(files.size(), 1u);
  TRef<TBaseMessage> noticeRef = LoadQueued(Data.File("EMAIL_OUT/" + files[0]));
  const TBaseMessage& notice = *noticeRef;
  EXPECT_EQ(notice.MailTo(), std::vector<std::string>{kAdmin});
  const std::string expected =
      "Intro\r\nAn unhandled exception occurred: EHL7FailedMethod\r\nException message: it broke"
      "\r\nStack Trace: \r\n";
  EXPECT_EQ(notice.MessageBody.substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace halyard
