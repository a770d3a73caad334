// The crash reporter and the bridge: logging of unhandled exceptions, the answers by class, the
// mailing of reports and the process-wide hooks (terminate, top-level catch).
#include "ebobj/RegisterEbobj.h"
#include "ebobj/ebMadExceptLogger.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/StringList.h"
#include "core/ebFrame.h"
#include "core/ebHaltHandler.h"
#include "core/ebLogBase.h"
#include "ebobj/ebClientFramework.h"
#include "ebobj/ebTransportServices.h"
#include "store/RegisterStore.h"
#include "store/ebIniStore.h"
#include "support/RecordingMailer.h"
#include "support/ScopedFolder.h"
#include "util/ebCmdLine.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Turns a throwing call into an exception_ptr, so one table can hold exceptions of unrelated
// classes. The pointer keeps the thrown object's real type, which the handler needs to choose its
// answer. A call that throws nothing gives null.
std::exception_ptr Raised(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// This function is not noexcept, so the exception leaves it normally and meets the noexcept
// boundary only in the lambda that calls it.
void ThrowEscaped() {
  throw EQDException("Escaped to terminate");
}

// Collects the information boxes the bridge shows.
class BoxCapture {
 public:
  // The installed procedure captures this, so the object must stay where it is while boxes can be
  // shown. The procedure is a single slot: a second capture alive at the same time would take over
  // the boxes of the first.
  BoxCapture() {
    SetInformationBoxProc([this](const std::string& text) { Shown.push_back(text); });
  }
  ~BoxCapture() { SetInformationBoxProc(nullptr); }
  std::vector<std::string> Shown;
};

// Runs ExceptionHandler once for each row. Where the handler is expected to change the flag,
// handledBefore holds the opposite of handledAfter, so a handler that did nothing would fail. In
// the row for an HL7 error on a worker both are true, which shows the flag is left untouched.
TEST(MadExceptLoggerExceptionHandler, AnswersByClassAndHeadsOtherReportsWithTheUserName) {
  ExceptionFactory().SetUsername("jsmith");
  // Builds an error that carries the class name of another exception. With "eabort" the flag stays
  // true on the main thread, where the plain HL7 row turns it to false.
  auto hl7WithForeign = [](const char* foreign) {
    return Raised([foreign] {
      EForeignError error("wrapped");
      error.SetForeignClassName(foreign);
      throw error;
    });
  };
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool mainThread;
    bool handledBefore;
    bool handledAfter;
    std::vector<std::string> boxes;
    // True where no class-specific answer applied and the handler put the user name in front:
    // "REPORT" becomes "jsmith\r\nREPORT". This includes the printer error on a worker, which gets
    // no box there.
    bool userNameAdded;
  };
  const Case cases[] = {
      {"printer error on the main thread",
       Raised([] { throw EPrinter("Paper jam"); }),
       true,
       false,
       true,
       {"Paper jam"},
       false},
      {"printer error on a worker",
       Raised([] { throw EPrinter("Paper jam"); }),
       false,
       false,
       false,
       {},
       true},
      {"out of resources",
       Raised([] { throw EOutOfResources("GDI"); }),
       true,
       false,
       true,
       {kOutOfResourcesText},
       false},
      {"PKI error is shown but left to the reporter",
       Raised([] { throw EPKIException("Token missing"); }),
       true,
       true,
       false,
       {"Token missing"},
       false},
      {"transport error",
       Raised([] { throw EwltException("Timed out"); }),
       true,
       false,
       true,
       {"Server connection problem\r\nTimed out"},
       false},
      {"silent transport error",
       Raised([] { throw EidSilentException("Closed"); }),
       true,
       false,
       true,
       {},
       false},
      {"HL7 error on the main thread goes to the reporter",
       Raised([] { throw EHL7ValidationError("Bad PID"); }),
       true,
       true,
       false,
       {},
       false},
      {"HL7 error carrying an abort", hl7WithForeign("eabort"), true, true, true, {}, false},
      {"HL7 error on a worker is left alone",
       Raised([] { throw EHL7Exception("x"); }),
       false,
       true,
       true,
       {},
       false},
      {"any other exception",
       Raised([] { throw EQDException("Oops"); }),
       true,
       false,
       false,
       {},
       true},
      {"a foreign exception",
       Raised([] { throw std::runtime_error("boom"); }),
       true,
       false,
       false,
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so a box shown by one row cannot be counted in the next.
    BoxCapture boxes;
    TCrashReport report(c.error, "REPORT", c.mainThread);
    bool handled = c.handledBefore;
    TMadExceptLogger::ExceptionHandler(report, handled);
    EXPECT_EQ(handled, c.handledAfter);
    EXPECT_EQ(boxes.Shown, c.boxes);
    EXPECT_EQ(report.BugReport(), c.userNameAdded ? "jsmith\r\nREPORT" : "REPORT");
  }
}

// Keeps the strings the framework log receives.
class TCrashTestLog : public TebConsoleLog {
 public:
  using TebConsoleLog::SendString;
  // Joins the three parts with bars, giving for example "2|Unhandled exception|REPORT". The
  // using-declaration above keeps the other SendString overloads of the base reachable, which this
  // override would otherwise hide.
  void SendString(int level, const std::string& msg, const std::string& value) override {
    Strings.push_back(std::to_string(level) + "|" + msg + "|" + value);
  }
  std::vector<std::string> Strings;

 protected:
  // Left empty so that the log prints nothing during the tests.
  void WriteLine(int, const std::string&) override {}
};

// Registers everything the framework needs but does not start it, because several tests look at
// behaviour while it is stopped. A test that needs it running calls StartFramework itself.
class MadExceptLoggerFramework : public ::testing::Test {
 protected:
  void SetUp() override {
    FRoot = MakeTestFolder("crashbridge");
    SetCmdLineParams(std::vector<std::string>{"-target=" + (FRoot / "data").string() + "/"});
    SetFatalReportFolder(FRoot.string());
    ExceptionFactory().SetUsername("jsmith");
    RegisterStore();
    RegisterCreatableObject<TCrashTestLog>("TCrashTestLog");
    // Puts the recording log behind IebLog; Log() depends on this when it casts the framework's
    // log.
    Registrar().RegisterObject("IebLog", "TCrashTestLog", "ANY", TBaseClass::bcebObject);
    RegisterEbobj();
    FMailer = MakeRef<TRecordingMailer>();
    SetEMailSenderAccessor([this] { return TRef<IEMailSender>(FMailer); });
  }
  // The mailer accessor and the report window go first, since their lambdas refer to the fixture
  // and to locals of the finished test. The framework is stopped only if it runs, as some tests
  // never start it and one stops it itself.
  void TearDown() override {
    SetEMailSenderAccessor(nullptr);
    CrashReporter().SetReportWindow(nullptr);
    if (!IsFrameworkStopped()) StopFramework();
    FinalizeFramework();
    fs::remove_all(FRoot);
  }
  // The result of the cast is dereferenced at once, so call this only while the framework is
  // running with the log registered in SetUp.
  TCrashTestLog& Log() { return *dynamic_cast<TCrashTestLog*>(Framework()->Log().get()); }
  // Scans the folder afresh at each call and picks files by their name prefix, which skips the
  // data directory beside them. The order of a directory scan is unspecified, so check that there
  // is one file before using index 0.
  std::vector<fs::path> ReportFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(FRoot))
      if (entry.path().filename().string().rfind("exception-", 0) == 0)
        files.push_back(entry.path());
    return files;
  }

  fs::path FRoot;
  TRef<TRecordingMailer> FMailer;
};

TEST_F(MadExceptLoggerFramework, EveryReportIsLoggedWhileTheFrameworkRuns) {
  // An HL7 error off the main thread is left alone by the class answers, so the text stays
  // "REPORT" through both calls and the logged value has no user name in it.
  TCrashReport report(Raised([] { throw EHL7Exception("x"); }), "REPORT", false);
  bool handled = false;
  TMadExceptLogger::ExceptionHandler(report, handled);  // stopped: nothing to log to

  StartFramework();
  TMadExceptLogger::ExceptionHandler(report, handled);
  EXPECT_EQ(Log().Strings, std::vector<std::string>{"2|Unhandled exception|REPORT"});
}

// The flag starts as true in each row, so a false afterwards can only come from ActionHandler, as
// with a failed mailing or a stopped framework. For the rows that stay true, the number of mails
// tells a sent report from an ignored one.
TEST_F(MadExceptLoggerFramework, OnlyTheSendActionMailsAndOnlyWhileTheFrameworkRuns) {
  auto plain = Raised([] { throw EQDException("Oops"); });
  auto hl7 = Raised([] { throw EHL7Exception("x"); });
  struct Case {
    const char* name;
    bool running;
    int action;
    std::exception_ptr error;
    bool mailerFails;
    bool handledAfter;
    std::size_t mailed;
  };
  const Case cases[] = {
      {"send report", true, kCrashActionSendReport, plain, false, true, 1},
      {"another action", true, 1, plain, false, true, 0},  // handled left as it was (true)
      {"an HL7 exception is never mailed", true, kCrashActionSendReport, hl7, false, true, 0},
      {"a failed mailing leaves it to the reporter", true, kCrashActionSendReport, plain, true,
       false, 0},
      {"framework stopped", false, kCrashActionSendReport, plain, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework's state carries over from row to row, so it is started or stopped only when
    // the row needs the other state. In practice the first row starts it and the last one stops
    // it.
    if (c.running && IsFrameworkStopped()) StartFramework();
    if (!c.running && !IsFrameworkStopped()) StopFramework();
    FMailer->Sent.clear();
    FMailer->Fail = c.mailerFails;
    TCrashReport report(c.error, "REPORT", true);
    bool handled = true;
    TMadExceptLogger::ActionHandler(c.action, report, handled);
    EXPECT_EQ(handled, c.handledAfter);
    ASSERT_EQ(FMailer->Sent.size(), c.mailed);
    if (c.mailed) {
      EXPECT_EQ(FMailer->Sent[0], "REPORT||jsmith|none|text|");
    }
  }
}

TEST_F(MadExceptLoggerFramework, WithoutAMailerTheSendActionIsLeftToTheReporter) {
  StartFramework();
  SetEMailSenderAccessor(nullptr);
  TCrashReport report(Raised([] { throw EQDException("Oops"); }), "REPORT", true);
  bool handled = true;
  TMadExceptLogger::ActionHandler(kCrashActionSendReport, report, handled);
  EXPECT_FALSE(handled);
}

// Follows one exception along the whole route. EQDException has no answer of its own, so the
// bridge adds the user name, the reporter writes the file and opens the window, and the window's
// action comes back through PerformAction to the mailer.
TEST_F(MadExceptLoggerFramework, AnUnhandledReportIsWrittenAndShownAHandledOneIsNot) {
  StartFramework();
  StartMadExceptLogger();
  std::vector<std::string> shown;
  // This lambda refers to the local list of shown reports and stays installed until TearDown, so
  // nothing may be reported between the end of the test body and that point.
  CrashReporter().SetReportWindow([&](TCrashReport& report) {
    shown.push_back(report.BugReport());
    CrashReporter().PerformAction(kCrashActionSendReport, report);
  });

  EXPECT_FALSE(RunWithCrashReport([] { throw EQDException("Thread failed"); }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("jsmith\r\nUnhandled exception\r\n", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("exception class    : EQDException"), std::string::npos);
  EXPECT_NE(shown[0].find("exception message  : Thread failed"), std::string::npos);
  ASSERT_EQ(ReportFiles().size(), 1u);
  std::ifstream in(ReportFiles()[0]);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), shown[0]);
  ASSERT_EQ(FMailer->Sent.size(), 1u) << "the window's send action mails the report";

  // A transport error met off the main thread is not answered: it is reported too.
  // On the main thread it is answered with a box and nothing more is written.
  BoxCapture boxes;
  bool handled = CrashReporter().HandleException(Raised([] { throw EwltException("down"); }));
  EXPECT_TRUE(handled);  // this test runs on the process's main thread
  EXPECT_EQ(ReportFiles().size(), 1u);
  EXPECT_EQ(shown.size(), 1u);
  // A body that returns normally gives true, the opposite of the throwing one above.
  EXPECT_TRUE(RunWithCrashReport([] {}));
  StopMadExceptLogger();
}

TEST_F(MadExceptLoggerFramework, ReportFilesAreOwnerOnlyAndNeverReplaceOneAnother) {
  std::string first = TCrashReporter::WriteReportFile("first");
  std::string second = TCrashReporter::WriteReportFile("second");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    SCOPED_TRACE(path);
    // Compares the complete set of permission bits, so any right for the group or for others fails
    // the check, not just a missing owner right.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
  std::ifstream in(first);
  std::stringstream text;
  text << in.rdbuf();
  // Read after the second file was written, so a shared or reused file would show up here.
  EXPECT_EQ(text.str(), "first");

  // The folder is not created on demand; a report that cannot be written gives an empty path
  // instead of an exception.
  SetFatalReportFolder((FRoot / "missing").string());
  EXPECT_EQ(TCrashReporter::WriteReportFile("lost"), "");
}

// The forked child inherits the report folder set in SetUp, so its file appears where the parent
// looks. The handlers are installed in the child alone, which leaves the termination behaviour of
// the test process as it was.
TEST_F(MadExceptLoggerFramework, AnExceptionReachingTerminateIsReportedAndEndsTheProcessWith255) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallCrashReportHandlers();
    StartMadExceptLogger();
    // An exception leaving a noexcept function calls std::terminate, so it cannot reach the test
    // framework's own catch. Should the call return after all, the child ends with 0 and the exit
    // code check fails.
    auto escape = []() noexcept { ThrowEscaped(); };
    escape();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal, such as the abort that terminate raises by default, fails here
  // before its exit code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kFatalExitCode);
  std::vector<fs::path> files = ReportFiles();
  ASSERT_EQ(files.size(), 1u);
  // The name holds the process id: a child with id 1234 writes "exception-1234-...". This ties the
  // file to the child and not to the parent.
  EXPECT_NE(files[0].filename().string().find("exception-" + std::to_string(child) + "-"),
            std::string::npos);
  std::ifstream in(files[0]);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Escaped to terminate"), std::string::npos) << text.str();
}

// Runs after the statics made later than its registration are gone, as a late crash would.
void UseTheReporterLate() {
  // Adds a handler and removes it again, which uses the reporter without leaving a trace; it works
  // only if the reporter is still alive at that moment.
  CrashReporter().UnregisterExceptionHandler(
      CrashReporter().RegisterExceptionHandler([](TCrashReport&, bool&) {}));
}

// The program may end by any path without stopping the bridge first; the bridge then goes with
// the statics, after the reporter it unregisters from was made.
TEST(MadExceptLoggerDeathTest, EndingWithTheBridgeStillStartedIsClean) {
  // A fresh process, so that the reporter is made inside the statement below.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Functions given to atexit and the destructors of statics run in reverse order of registration.
  // UseTheReporterLate is registered first, so it runs after the destructors of statics first made
  // by StartMadExceptLogger. With the two calls swapped, it would run before them and prove
  // nothing.
  EXPECT_EXIT(
      {
        std::atexit(UseTheReporterLate);
        StartMadExceptLogger();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace halyard
