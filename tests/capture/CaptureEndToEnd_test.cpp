// The capture printer end to end: a private cupsd with the built backend and PPD, a file queue
// "Forward", and the receiver of this test. What is printed reaches the receiver as PDF and comes
// out on "Forward" whole; with no receiver it comes out unchanged. On the main road a printed
// order form is sent once and comes out stamped with its retrieval key.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/CaptureOrderFakes.h"
#include "capture/CaptureTestQtPDF.h"
#include "capture/CapturedOrderMapper.h"
#include "editing/EditingTestSupport.h"
#include "capture/CaptureQtApplication.h"
#include "capture/CaptureTestPDF.h"
#include "capture/CaptureTestPDFFields.h"
#include "HalyardCaptureBackend/HalyardCaptureBackend.h"
#include "capture/ForwardedJobNotes.h"
#include "capture/UPDFPageText.h"
#include "capture/QdPrnHalyardServer.h"
#include "core/ScopedFd.h"
#include "core/Streams.h"
#include "platform/ChildProcess.h"
#include "hl7/RegisterHL7.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/orders/MessageKey.h"
#include "hl7client/handlers/ORMHandler.h"
#include "images/PDFReadBack.h"
#include "util/ebBase64.h"
#include "platform/Paths.h"
#include "support/Cupsd.h"
#include "support/RunAsUser.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Two pages of PostScript, each saying "Page <n>".
constexpr const char* kEndToEndPostScript =
    "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n"
    "%%Page: 1 1\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (Page 1) show showpage\n"
    "%%Page: 2 2\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (Page 2) show showpage\n"
    "%%EOF\n";

std::string UserName(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry ? entry->pw_name : std::to_string(uid);
}

class CaptureEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
    FTarget = "end-to-end-" + std::to_string(::getpid());
    // The queue as it is installed: its own operation policy (with the default authentication
    // of a system's server), and the backend run as root, becoming each job's user. The backend
    // finds the receiver's folder as the program does.
    std::ifstream policy(HALYARD_CAPTURE_POLICY);
    TCupsd::TOptions options;
    options.JobEnvironment = {"HALYARD_CAPTURE_TARGET=" + FTarget,
                              "XDG_RUNTIME_DIR=" + RuntimeDir()};
    options.Configuration = "DefaultAuthType Basic\n" +
                            std::string(std::istreambuf_iterator<char>(policy), {});
    options.BackendsAsRoot = true;
    FCupsd = std::make_unique<TCupsd>(
        std::vector<std::pair<std::string, std::string>>{
            {"halyard-capture", HALYARD_CAPTURE_BACKEND}},
        options);
    std::string output;
    // The forward queue takes PDF as it comes too (a queue without a driver prints nothing on a
    // file device), and writes it into a file.
    ASSERT_EQ(FCupsd->RunTool({"/usr/sbin/lpadmin", "-p", "Forward", "-E", "-v",
                               "file://" + ForwardFile(), "-P", HALYARD_CAPTURE_PPD},
                              output),
              0)
        << output;
    ASSERT_EQ(FCupsd->RunTool({"/usr/sbin/lpadmin", "-p", "HalyardCapture", "-E", "-v",
                               "halyard-capture:/?forward=Forward", "-P", HALYARD_CAPTURE_PPD,
                               "-o", "printer-op-policy=halyard-capture"},
                              output),
              0)
        << output;
    TPrintTargetEvents events;
    events.OnReceivedSpoolStreamEvent = [this](TStream& stream) {
      std::string page(static_cast<std::size_t>(stream.Size()), '\0');
      stream.SetPosition(0);
      page.resize(static_cast<std::size_t>(stream.Read(page.data(), stream.Size())));
      std::lock_guard<std::mutex> guard(FLock);
      FReceived.push_back(page.substr(0, 5));
      FReceivedPages.push_back(page);
    };
    FReceiver = MakeReceiver(events);
    FReceiver->SetEvents(events);
    FReceiver->Start(FTarget);
  }

  void TearDown() override {
    if (FReceiver) FReceiver->StopPrintReceiver();
  }

  // No definitions and no mapper: every page passes through.
  virtual TRef<TQdPrnTargetServer> MakeReceiver(TPrintTargetEvents&) {
    return MakeRef<TQdPrnTargetServer>(nullptr, nullptr);
  }

  std::string ForwardFile() const { return FCupsd->File("spool/tmp/forward.pdf"); }

  // Prints `content` on the capture queue and gives what came out on "Forward".
  std::string Print(const std::string& fileName, const std::string& content) {
    const std::string path = FCupsd->File(fileName);
    std::ofstream(path, std::ios::binary) << content;
    ::unlink(ForwardFile().c_str());
    std::string output;
    EXPECT_EQ(FCupsd->RunTool({"/usr/bin/lp", "-d", "HalyardCapture", path}, output), 0) << output;
    EXPECT_TRUE(FCupsd->WaitForJobsDone(TestTimeouts::Long() * 3)) << FCupsd->ErrorLog();
    EXPECT_TRUE(WaitUntil([&] { return !ReadForward().empty(); }, TestTimeouts::Long()));
    return ReadForward();
  }

  std::string ReadForward() {
    std::ifstream in(ForwardFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string Tool(const std::vector<std::string>& argv) {
    std::string output;
    EXPECT_EQ(FCupsd->RunTool(argv, output), 0) << output;
    return output;
  }

  void ExpectTwoPages() {
    const std::string info = Tool({"/usr/bin/pdfinfo", ForwardFile()});
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 2) << info;
    const std::string text = Tool({"/usr/bin/pdftotext", ForwardFile(), "-"});
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
  }

  std::string FTarget;
  std::unique_ptr<TCupsd> FCupsd;
  TRef<TQdPrnTargetServer> FReceiver;
  std::mutex FLock;
  std::vector<std::string> FReceived;
  std::vector<std::string> FReceivedPages;
};

TEST_F(CaptureEndToEnd, PrintedDocumentsReachTheReceiverAsPDFAndComeOutWhole) {
  struct Case {
    const char* File;
    std::string Content;
  };
  const std::vector<Case> cases = {{"two-pages.pdf", CaptureTestPDF(2)},
                                   {"two-pages.ps", kEndToEndPostScript}};
  std::size_t jobs = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.File);
    const std::string forwarded = Print(test.File, test.Content);
    ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
    ExpectTwoPages();
    std::lock_guard<std::mutex> guard(FLock);
    ASSERT_EQ(FReceived.size(), ++jobs) << FCupsd->ErrorLog();
    EXPECT_EQ(FReceived.back(), "%PDF-");
  }
  EXPECT_EQ(FCupsd->ErrorLog().find("forwarded unchanged"), std::string::npos);
}

// Another local user prints under the name of the receiver's user ("lp -U"): the queue's policy
// makes the job that user's own, so it reaches no receiver; the user's own job does.
TEST_F(CaptureEndToEnd, AJobUnderAnotherUsersNameReachesNoReceiver) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "needs root to print as another user";
  const std::string path = FCupsd->File("claimed.pdf");
  std::ofstream(path, std::ios::binary) << CaptureTestPDF(2);
  ::chmod(path.c_str(), 0644);
  const std::string me = UserName(::geteuid());
  const std::string runtime = "/tmp/halyard-e2e-nobody-" + std::to_string(::getpid());
  const pid_t other = RunAsUser(65534, 65534, runtime, [&] {
    ::setenv("CUPS_SERVER", FCupsd->Socket().c_str(), 1);
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::execl("/usr/bin/lp", "lp", "-U", me.c_str(), "-d", "HalyardCapture", path.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(9);
  });
  ChildSucceeded(other);
  std::filesystem::remove_all(runtime);
  EXPECT_TRUE(FCupsd->WaitForJobsDone(TestTimeouts::Long() * 3)) << FCupsd->ErrorLog();
  {
    std::lock_guard<std::mutex> guard(FLock);
    EXPECT_TRUE(FReceived.empty()) << "a job claimed under another name was handed in";
  }
  const std::string forwarded = Print("own.pdf", CaptureTestPDF(2));
  ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
  std::lock_guard<std::mutex> guard(FLock);
  EXPECT_EQ(FReceived.size(), 1u) << FCupsd->ErrorLog();
}

// A filled form as a program prints it: its fields drawing their values. Whatever the print path
// makes of the fields (kept, or drawn into the page), the page the receiver reads gives each
// value once.
TEST_F(CaptureEndToEnd, AFilledFormGivesEachValueOnce) {
  const std::vector<std::string> values = {"Smith", "Anna", "2123456701"};
  std::vector<TCaptureTestField> fields;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double top = 700 - 40.0 * static_cast<double>(i);
    fields.push_back({"Field" + std::to_string(i), values[i], 300, top - 20, 450, top});
  }
  const std::string form = CaptureAddPDFTextFields(CaptureTestPDF(1), fields);
  const std::string forwarded = Print("form.pdf", form);
  ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
  std::lock_guard<std::mutex> guard(FLock);
  ASSERT_EQ(FReceivedPages.size(), 1u) << FCupsd->ErrorLog();
  TPDFPageText page(FReceivedPages.front());
  std::string texts;
  page.Process({0, 0, 21000, 29700},
               [&](const TCapturedTextPiece& piece) { texts += "[" + piece.FullText + "]"; });
  EXPECT_NE(texts.find("[Page 1]"), std::string::npos) << texts;
  for (const std::string& value : values) {
    const std::size_t first = texts.find(value);
    EXPECT_NE(first, std::string::npos) << value << " " << texts;
    EXPECT_EQ(texts.find(value, first + 1), std::string::npos) << value << " " << texts;
  }
}

// The program hears of the job when it runs next: the backend's note, under the job's title.
TEST_F(CaptureEndToEnd, WithoutAReceiverTheJobIsForwardedUnchangedAndTheProgramHearsOfIt) {
  FReceiver->StopPrintReceiver();
  TakeForwardedJobNotes();
  const std::string forwarded = Print("two-pages.pdf", CaptureTestPDF(2));
  ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
  ExpectTwoPages();
  EXPECT_NE(FCupsd->ErrorLog().find("Halyard capture: forwarded unchanged (Halyard was not "
                                    "running)"),
            std::string::npos)
      << FCupsd->ErrorLog();
  EXPECT_TRUE(FReceived.empty());
  const std::vector<TForwardedPrintJob> notes = FReceiver->TakeForwardedJobs();
  ASSERT_EQ(notes.size(), 1u) << FCupsd->ErrorLog();
  EXPECT_EQ(notes[0].Title, "two-pages.pdf");
  EXPECT_EQ(notes[0].Reason, "Halyard was not running");
  EXPECT_EQ(notes[0].When.size(), 16u) << notes[0].When;
}

// The main road: a repository row with one PDF definition, the form recognised, the order built
// (fake mapper) and sent (recording handler), and the page stamped on its way to "Forward".
class CaptureMainRoad : public CaptureEndToEnd {
 protected:
  void SetUp() override {
    CaptureEnsureQtApplication();
    RegisterHL7();
    InstallMessageKeyHash();
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    CaptureEndToEnd::SetUp();
  }
  void TearDown() override {
    CaptureEndToEnd::TearDown();
    StopTestFramework();
  }

  TRef<TQdPrnTargetServer> MakeReceiver(TPrintTargetEvents& events) override {
    auto definitions = std::make_unique<TCaptureFakeDefinitions>();
    definitions->TableRows = {{"Pathology", Base64EncodeString(kCaptureFakePDFFormDefinition)}};
    events.OnSendOrderMessage = [this](THL7ComboBase& order) {
      std::lock_guard<std::mutex> guard(FLock);
      FSent.push_back(order.AsString());
      return true;
    };
    return MakeRef<TQdPrnTargetServer>(
        [this] { return std::make_unique<TCaptureFakeOrderMapper>(FMapperLog, true); },
        std::move(definitions),
        [](const std::string& pdf) { return std::make_unique<TCaptureFakePDFFormText>(pdf); });
  }

  std::string RetrievalKeyOf(const std::string& order) {
    TRef<IORMAccess> access = CreateORMHandlerAccess(order);
    return MessageKeyHash(access->ORM());
  }

  TCaptureFakeMapperLog FMapperLog;
  std::vector<std::string> FSent;
};

TEST_F(CaptureMainRoad, PrintedOrderFormIsSentOnceAndComesOutStamped) {
  const std::string forwarded = Print("order.pdf", testing::HandMadePDF("PATHOLOGY REQUEST", 1));
  ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
  std::lock_guard<std::mutex> guard(FLock);
  ASSERT_EQ(FSent.size(), 1u) << FCupsd->ErrorLog();
  EXPECT_NE(FSent.front().find("\rPID|1||||SMITH^John\r"), std::string::npos) << FSent.front();
  EXPECT_NE(FSent.front().find("\rORC|NW|P1||G-777"), std::string::npos);
  EXPECT_EQ(FMapperLog.PDFHead, "%PDF-");
  const std::string key = RetrievalKeyOf(FSent.front());
  const std::string text = Tool({"/usr/bin/pdftotext", ForwardFile(), "-"});
  EXPECT_NE(text.find("PATHOLOGY REQUEST 1"), std::string::npos) << text;
  EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
  EXPECT_NE(text.find("G-777"), std::string::npos) << text;
}

TEST_F(CaptureMainRoad, PageMatchingNoFormComesOutWholeAndNothingIsSent) {
  const std::string forwarded = Print("two-pages.pdf", CaptureTestPDF(2));
  ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
  ExpectTwoPages();
  std::lock_guard<std::mutex> guard(FLock);
  EXPECT_TRUE(FSent.empty());
  EXPECT_EQ(FMapperLog.Built, 0);
}


// The main road with the program's own pieces: the form's PDF page read by the PDF page text,
// recognised by its definition, mapped into the editing model's ORM^O01 by the order mapper,
// sent and stamped.
class CaptureMainRoadReal : public CaptureEndToEnd {
 protected:
  void SetUp() override {
    CaptureEnsureQtApplication();
    TTestServices services;
    services.HL7Registrar = MakeRef<TEditingRegistrar>();
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    RunningTestFramework().FSecurity = MakeRef<TEditingLogin>();
    RegisterHL7();
    RegisterORMAccess();
    InstallMessageKeyHash();
    CaptureEndToEnd::SetUp();
  }
  void TearDown() override {
    CaptureEndToEnd::TearDown();
    SetMessageKeyHashFunction(nullptr);
    UnregisterORMAccess();
    StopTestFramework();
  }

  TRef<TQdPrnTargetServer> MakeReceiver(TPrintTargetEvents& events) override {
    auto definitions = std::make_unique<TCaptureFakeDefinitions>();
    definitions->TableRows = {{"Pathology", Base64EncodeString(kRealFormDefinition)}};
    events.OnSendOrderMessage = [this](THL7ComboBase& order) {
      std::lock_guard<std::mutex> guard(FLock);
      FSent.push_back(order.AsString());
      return true;
    };
    return MakeRef<TQdPrnTargetServer>(
        [] { return NewCapturedOrderMapper(); }, std::move(definitions),
        [](const std::string& pdf) { return std::make_unique<TPDFPageText>(pdf); });
  }

  // The title, the patient's family name and the tests at known places on an A4 page.
  static constexpr const char* kRealFormDefinition =
      "FFD=1\r\n"
      "Title,500,500,12000,2000,0,-1,^PATHOLOGY REQUEST\\r\\n$\r\n"
      "Patient Family names,2500,2500,12000,3500,0,0,,1\r\n"
      "Ordered Tests,2500,5500,15000,6500,0,0,,1\r\n"
      "Quandrel Retrieval Code,2000,20000,19000,21000,0,0,,1\r\n"
      "Quandrel Placer Order Group Identifier Text,2000,22000,19000,23000,0,0,,1\r\n";
  std::vector<std::string> FSent;
};

TEST_F(CaptureMainRoadReal, APrintedFormBecomesTheMappersOrderAndComesOutStamped) {
  const std::string form = CaptureQtPDF({{"PATHOLOGY REQUEST", 1000, 1300},
                                         {"CITIZEN", 3000, 3300},
                                         {"FBC", 3000, 6300}});
  const std::string forwarded = Print("order.pdf", form);
  ASSERT_EQ(forwarded.substr(0, 5), "%PDF-") << FCupsd->ErrorLog();
  std::lock_guard<std::mutex> guard(FLock);
  ASSERT_EQ(FSent.size(), 1u) << FCupsd->ErrorLog();
  const std::string& order = FSent.front();
  EXPECT_NE(order.find("ORM^O01"), std::string::npos) << order;
  EXPECT_NE(order.find("|CITIZEN"), std::string::npos) << order;
  EXPECT_NE(order.find("FBC"), std::string::npos) << order;
  TRef<IORMAccess> access = CreateORMHandlerAccess(order);
  const std::string key = MessageKeyHash(access->ORM());
  const std::string text = Tool({"/usr/bin/pdftotext", ForwardFile(), "-"});
  EXPECT_NE(text.find("CITIZEN"), std::string::npos) << text;
  EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
}

// A backend killed while it copies a job for the forward queue (a job too large for the receiver,
// read from a FIFO that stays open) leaves nothing in its temporary folder: the copy has no name
// even while it is written.
TEST(CaptureBackendCopy, AKilledBackendLeavesNoCopyOfTheJobBehind) {
  ScopedFolder folder("backend-copy");
  const std::string temporary = folder.File("tmp");
  std::filesystem::create_directories(temporary);
  const std::string fifo = folder.File("job");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ScopedEnv tmpdir("TMPDIR", temporary);
  ScopedEnv uri("DEVICE_URI", std::string("halyard-capture:/?forward=nowhere"));
  TSpawnRequest request;
  // The job is this test's own user's, so the backend keeps its identity and its folders.
  const passwd* self = ::getpwuid(::geteuid());
  ASSERT_NE(self, nullptr);
  request.Arguments = {HALYARD_CAPTURE_BACKEND, "7", self->pw_name, "job", "1", "", fifo};
  // The FIFO's reader is killed below: a write after that must fail, not end this process.
  struct TPipeSignalIgnored {
    void (*Before)(int) = std::signal(SIGPIPE, SIG_IGN);
    ~TPipeSignalIgnored() { std::signal(SIGPIPE, Before); }
  } pipeSignal;
  TChildProcess backend(request);
  std::atomic<bool> written{false};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    TScopedFd job(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
    const std::string piece(1 << 20, 'x');
    // More than the backend keeps in memory: the rest goes to the copy.
    for (std::int64_t sent = 0; job && sent <= kBackendMaxJobBytes && !done;
         sent += static_cast<std::int64_t>(piece.size()))
      if (::write(job.Get(), piece.data(), piece.size()) < 0) break;
    written = true;
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  // The backend is copying once it holds a file of the folder open.
  auto holdsACopy = [&] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(backend.Id()) + "/fd", error)) {
      std::error_code ignored;
      if (std::filesystem::read_symlink(entry.path(), ignored).string().rfind(temporary, 0) == 0)
        return true;
    }
    return false;
  };
  const bool copying = WaitUntil([&] { return written && holdsACopy(); }, TestTimeouts::Long());
  auto leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporary))
      names.push_back(entry.path().filename().string());
    return names;
  };
  EXPECT_TRUE(copying) << "the backend never started its copy";
  EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "the copy has a name while it is written";
  ::kill(backend.Id(), SIGKILL);
  backend.Wait(10000);
  done = true;
  writer.join();
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// The install script into the server it is given: a private cupsd named by its folders (and
// CUPS_SERVER), whose configuration gains the queue's policy when it lacks it; the system's CUPS
// files and service are never touched (a "systemctl" on the script's path records any call).
TEST(InstallCaptureScript, InstallsIntoTheServerItIsGivenAndLeavesTheSystemAlone) {
  if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  std::ifstream policyFile(HALYARD_CAPTURE_POLICY);
  const std::string policy(std::istreambuf_iterator<char>(policyFile), {});
  const auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(none)");
  };
  const auto policies = [](const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find("<Policy halyard-capture>"); at != std::string::npos;
         at = text.find("<Policy halyard-capture>", at + 1))
      ++count;
    return count;
  };
  struct Case {
    const char* name;
    bool serverHasPolicy;
    bool bothFolders;
    int status;
    bool queueMade;
  };
  const Case cases[] = {
      {"a server that holds the policy gets the backend and the queue", true, true, 0, true},
      {"a server without it gains the policy and is to be restarted first", false, true, 3,
       false},
      {"one folder alone names no server", true, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string systemConf = readAll("/etc/cups/cupsd.conf");
    const std::string systemBackend = readAll("/usr/lib/cups/backend/halyard-capture");
    TCupsd::TOptions options;
    options.Configuration = "DefaultAuthType Basic\n" + (c.serverHasPolicy ? policy : "");
    TCupsd cupsd({}, options);
    std::string output;
    ASSERT_EQ(cupsd.RunTool({"/usr/sbin/lpadmin", "-p", "Forward", "-E", "-v",
                             "file://" + cupsd.File("spool/tmp/forward.pdf"), "-P",
                             HALYARD_CAPTURE_PPD},
                            output),
              0)
        << output;
    const std::string fakeBin = cupsd.File("fake-bin");
    std::filesystem::create_directories(fakeBin);
    std::ofstream(fakeBin + "/systemctl") << "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/calls\"\n";
    ::chmod((fakeBin + "/systemctl").c_str(), 0755);
    std::vector<std::string> command = {"/usr/bin/env", "PATH=" + fakeBin + ":/usr/sbin:/usr/bin:/sbin:/bin",
                                        "/bin/sh", HALYARD_INSTALL_CAPTURE, "--server-root",
                                        cupsd.File("conf")};
    if (c.bothFolders) command.insert(command.end(), {"--server-bin", cupsd.File("bin")});
    command.insert(command.end(), {"Forward", HALYARD_CAPTURE_BACKEND});
    EXPECT_EQ(cupsd.RunTool(command, output), c.status) << output;

    const std::string conf = readAll(cupsd.File("conf/cupsd.conf"));
    EXPECT_EQ(policies(conf), c.bothFolders ? 1 : (c.serverHasPolicy ? 1 : 0)) << conf;
    struct stat installed {};
    const bool backend = ::stat(cupsd.File("bin/backend/halyard-capture").c_str(), &installed) == 0;
    EXPECT_EQ(backend, c.bothFolders);
    if (backend) { EXPECT_EQ(installed.st_mode & 07777, 0700u); }
    std::string printers;
    cupsd.RunTool({"/usr/bin/lpstat", "-v", "HalyardCapture"}, printers);
    EXPECT_EQ(printers.find("halyard-capture:/?forward=Forward") != std::string::npos,
              c.queueMade)
        << printers;
    EXPECT_EQ(readAll("/etc/cups/cupsd.conf"), systemConf);
    EXPECT_EQ(readAll("/usr/lib/cups/backend/halyard-capture"), systemBackend);
    EXPECT_EQ(readAll(fakeBin + "/calls"), "(none)") << "no system service is restarted";
  }
}

}  // namespace
}  // namespace halyard
