// The tray form: which clipboard documents are offered, ignored or sent straight on, the first
// tick's initialisation and its failures, the data-repository update's pace, closing, the hot key,
// restarting and the print-capture logs.
#include <gtest/gtest.h>

#include <QMimeData>

#include <chrono>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/ebException.h"
#include "collections/HDValue.h"
#include "ebobj/PrintTargetServer.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "shell_ui/CapturedOrder.h"
#include "shell_ui/ClipboardWatcher.h"
#include "shell_ui/TrayFormPresenter.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Records what the tray form asks of its world; the clipboard and the clock are the test's.
class TRecordingTraySite : public ITrayFormSite {
 public:
  // What the next tick finds on the clipboard; a default snapshot stands for an empty one.
  TClipboardSnapshot Current;
  // The calls in the order they came, which some tests compare as a whole. Errors, messages sent,
  // notifications and repository updates are kept in members of their own.
  std::vector<std::string> Calls;
  bool MainWindow = false;
  bool FailEnvironment = false;
  bool RefuseDispatch = false;
  // The result of starting a second copy: 0 means that it did not start.
  int CopyResult = 4242;
  std::string CopyFailure;
  int Dispatched = 0;
  std::string StoredSearch = "re:";
  std::string Answer;
  // False is a cancelled question, which leaves the value as it was.
  bool AnswerOk = false;
  std::vector<std::string> Errors;
  std::vector<std::string> Params{"Halyard"};
  // A TDateTime counts in days, so a test moves on by one second by adding 1.0 / 86400.
  TDateTime Clock = 46000.0;
  std::string Folder = "/tmp/";
  bool LogPdf = false;
  bool LogPrintJob = false;

  // Goes through the real MakeClipboardSnapshot, so the presenter gets the same lower-cased text
  // and digest as it would outside the test.
  void Copy(const std::string& text) { Current = MakeClipboardSnapshot(true, text); }

  TClipboardSnapshot Clipboard() override { return Current; }
  void ShowLogo() override { Calls.push_back("ShowLogo"); }
  void HideLogo() override { Calls.push_back("HideLogo"); }
  void SetTimerInterval(int ms) override { Calls.push_back("Interval " + std::to_string(ms)); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  void RestorePosition() override {}
  void SavePosition() override { Calls.push_back("SavePosition"); }
  bool MainWindowExists() override { return MainWindow; }
  void CreateMainWindow() override {
    Calls.push_back("CreateMainWindow");
    // Remembered, so that MainWindowExists() answers true from here on.
    MainWindow = true;
  }
  void MainWindowCapture() override { Calls.push_back("Capture"); }
  void ShowMainWindow(bool stayOnTop) override {
    Calls.push_back(stayOnTop ? "ShowMainWindow on top" : "ShowMainWindow");
  }
  void MainWindowSetupForPDF(const std::string& name) override { Calls.push_back("PDF " + name); }
  void CloseMainWindow() override { Calls.push_back("CloseMainWindow"); }
  bool EnableTrayIcon() override {
    Calls.push_back("EnableTrayIcon");
    return true;
  }
  void SetupEnvironment() override {
    // Fails part of the first tick's initialisation, with a text the tests look for in the error
    // shown and in the log.
    if (FailEnvironment) throw EQDException("data folder is read-only");
  }
  std::string ReadSearchString() override { return StoredSearch; }
  void SaveSearchString(const std::string& value) override { StoredSearch = value; }
  bool AskSearchString(std::string& value) override {
    Calls.push_back("Ask " + value);
    if (AnswerOk) value = Answer;
    return AnswerOk;
  }
  bool ReadLogPdf() override { return LogPdf; }
  bool ReadLogPrintJob() override { return LogPrintJob; }
  bool RegisterHotKey() override {
    Calls.push_back("RegisterHotKey");
    return HotKeyFree;
  }
  void TellHotKeyUnavailable() override { Calls.push_back("TellHotKeyUnavailable"); }
  bool HotKeyFree = true;
  void UnregisterHotKey() override { Calls.push_back("UnregisterHotKey"); }
  void SendSelectAllCopyEnd() override { Calls.push_back("SelectAllCopyEnd"); }
  bool DispatchRepositoryUpdate() override {
    // Refused attempts count as well, which lets a test see a retry.
    ++Dispatched;
    return !RefuseDispatch;
  }
  TDateTime Now() override { return Clock; }
  // The reason is written at every call and is empty when there is none to give.
  int StartOwnCopy(std::string& reason) override {
    reason = CopyFailure;
    return CopyResult;
  }
  void TerminateApplication() override { Calls.push_back("Terminate"); }
  void StartDesktopShortcuts() override { Calls.push_back("Shortcuts"); }
  std::vector<std::string> CommandLine() override { return Params; }
  std::string DataFolder() override { return Folder; }
  bool EnsureLoggedIntoLocalServer() override { return LoggedIn; }
  TRef<IHL7HD> PracticeFacility() override {
    return MakeRef<TDefaultHD>("PRACTICE", "1.2.36.99", "ISO");
  }
  std::string SendToDefaultServer(const std::string& message) override {
    Sent.push_back(message);
    return Reply;
  }
  // Runs the work at once on the calling thread and counts it; no thread is changed, so the count
  // is the evidence that the presenter asked for the main thread.
  bool RunOnMainThread(const std::function<bool()>& work) override {
    ++MainThreadRuns;
    return work();
  }
  // "title | text" of each notification about printed requests.
  std::vector<std::string> Told;
  void TellPrintedRequest(const std::string& title, const std::string& text) override {
    Told.push_back(title + " | " + text);
  }

  bool LoggedIn = false;
  std::string Reply;
  std::vector<std::string> Sent;
  int MainThreadRuns = 0;

  // Compares the whole text: "ShowMainWindow" does not match "ShowMainWindow on top".
  bool Called(const std::string& call) const {
    for (const std::string& entry : Calls)
      if (entry == call) return true;
    return false;
  }
};

// A print server that only keeps its events and hands out a recognisable header.
class TFakePrintServer : public TebInterfacedObject, public virtual IPrintTargetServer {
 public:
  // The presenter's callbacks. The tests call them directly, in place of a print job arriving.
  TPrintTargetEvents Events;
  std::vector<std::string> Started;
  bool Stopped = false;
  void SetEvents(const TPrintTargetEvents& events) override { Events = events; }
  void StartPrintReceiver(const std::string& name) override { Started.push_back(name); }
  void StopPrintReceiver() override { Stopped = true; }
  std::vector<std::uint8_t> SpoolHeader(int recordKind) override {
    // 56 bytes, zero except for the first, which holds the record kind, so a logged file shows
    // which kind was asked for.
    std::vector<std::uint8_t> header(56, 0);
    header[0] = static_cast<std::uint8_t>(recordKind);
    return header;
  }
  std::vector<TForwardedPrintJob> Forwarded;
  std::vector<TForwardedPrintJob> TakeForwardedJobs() override {
    // Hands over the list and leaves it empty, so the same job cannot be taken twice.
    return std::exchange(Forwarded, {});
  }
};

class TrayFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FLog = MakeRef<TLinesLog>();
    TTestServices services;
    services.Log = FLog;
    StartTestFramework(services);
    // The permission to close is not held by the presenter, so one test's AllowTrayFormClose()
    // would carry over to the next. It is reset on both sides of each test.
    ResetTrayFormClose();
  }
  void TearDown() override {
    ResetTrayFormClose();
    StopTestFramework();
  }
  // Creates the form with `atStart` on the clipboard and runs the first tick.
  void Start(const std::string& atStart) {
    // An empty text leaves the default snapshot in place, that is, no document on the clipboard.
    if (!atStart.empty()) FSite.Copy(atStart);
    FPresenter.FormCreate();
    // The first tick initialises the form. Its calls are cleared below, so a test sees only what
    // it causes itself.
    FPresenter.Tick();
    FSite.Calls.clear();
  }
  // The tick's action on the logo and the main window, as one word.
  std::string TickOutcome() {
    FSite.Calls.clear();
    FPresenter.Tick();
    // Capture is looked for first, and "hidden" is what remains. It therefore also covers a tick
    // that touched neither the logo nor the main window.
    if (FSite.Called("Capture")) return "sent";
    if (FSite.Called("ShowLogo")) return "offered";
    return "hidden";
  }

  TRef<TLinesLog> FLog;
  // Declared before FPresenter, which is built with a reference to it and is destroyed first.
  TRecordingTraySite FSite;
  // Built together with the fixture, before SetUp starts the framework, so the presenter's
  // constructor has to do without it. The null pointer means no print server.
  TTrayFormPresenter FPresenter{FSite, nullptr};
};

TEST_F(TrayFormTest, OffersMatchingDocumentsExceptTheOneOnTheClipboardAtStart) {
  struct Step {
    const char* copied;
    const char* expected;
  };
  // The steps share one presenter and follow on from each other, so their order matters.
  const Step steps[] = {
      {"Dear Dr Smith, re: John Citizen", "hidden"},     // there before the start
      {"Dear Dr Smith, re: John Citizen", "hidden"},     // the same text copied again
      {"RE: Jane Citizen, born 1970", "offered"},        // capitals match the default "re:"
      {"A shopping list", "hidden"},                     // no search string in it
      {"Dear Dr Jones\nRe: Mary Citizen", "offered"},
  };
  Start(steps[0].copied);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.copied);
    FSite.Copy(step.copied);
    EXPECT_EQ(TickOutcome(), step.expected);
  }
}

TEST_F(TrayFormTest, AnEmptySearchStringOffersEveryDocumentButNotAnEmptyClipboard) {
  FSite.StoredSearch = "";
  Start("");
  FSite.Copy("A shopping list");
  EXPECT_EQ(TickOutcome(), "offered");
  // An empty search string matches any text, but there must be a document: with none, the logo
  // goes away again.
  FSite.Current = TClipboardSnapshot{};
  EXPECT_EQ(TickOutcome(), "hidden");
}

TEST_F(TrayFormTest, EscapeIgnoresThatTextUntilAnotherIsIgnored) {
  Start("");
  FSite.Copy("re: letter one");
  EXPECT_EQ(TickOutcome(), "offered");
  // True tells the caller that the key was used.
  EXPECT_TRUE(FPresenter.KeyDown(TTrayFormPresenter::TTrayKey::tkEscape));
  EXPECT_EQ(TickOutcome(), "hidden");
  FSite.Copy("re: letter two");
  EXPECT_EQ(TickOutcome(), "offered");
  // Another letter was offered in between without being ignored, so the first one's digest is
  // still the one kept.
  FSite.Copy("re: letter one");
  EXPECT_EQ(TickOutcome(), "hidden");
  // The ignored text is kept as its digest, never as the text.
  EXPECT_EQ(FPresenter.IgnoreHash().size(), 64u);
  EXPECT_EQ(FPresenter.IgnoreHash().find("letter"), std::string::npos);
}

TEST_F(TrayFormTest, SendingCapturesIntoTheMainWindowAndNeverOffersThatLetterAgain) {
  Start("");
  FSite.Copy("re: letter");
  // Enter sends what is on the clipboard without waiting for a tick to offer it.
  EXPECT_TRUE(FPresenter.KeyDown(TTrayFormPresenter::TTrayKey::tkEnter));
  // The logo goes first and the window is shown last, when it already holds the letter.
  EXPECT_EQ(FSite.Calls,
            (std::vector<std::string>{"HideLogo", "Capture", "ShowMainWindow"}));
  EXPECT_TRUE(FPresenter.Extracting());
  EXPECT_EQ(TickOutcome(), "hidden");
  // While a document is being extracted the tick leaves the logo and the window alone, so nothing
  // at all is recorded.
  EXPECT_TRUE(FSite.Calls.empty());
  // The window hid (its send done, or still under way): the letter it took stays unoffered.
  FPresenter.SetExtracting(false);
  EXPECT_EQ(TickOutcome(), "hidden");
  FSite.Copy("re: the next letter");
  EXPECT_EQ(TickOutcome(), "offered");
  // Taken from the hot key's copy, too.
  FPresenter.HotKey();
  FSite.Copy("re: a letter through the hot key");
  // SkipBigM is set by HotKey() and makes the next matching text go straight to the main window,
  // without the logo.
  EXPECT_EQ(TickOutcome(), "sent");
  FPresenter.SetExtracting(false);
  EXPECT_EQ(TickOutcome(), "hidden");
}

TEST_F(TrayFormTest, AfterTheHotKeyTheNextMatchingDocumentGoesStraightToTheMainWindow) {
  Start("");
  FPresenter.HotKey();
  EXPECT_EQ(FSite.Calls, std::vector<std::string>{"SelectAllCopyEnd"});
  FSite.Copy("A shopping list");
  EXPECT_EQ(TickOutcome(), "hidden");
  // Text that does not match leaves the mode on. Only the matching letter below uses it up, so the
  // copy may arrive some ticks after the key.
  EXPECT_TRUE(FPresenter.SkipBigM());
  FSite.Copy("re: letter from the word processor");
  EXPECT_EQ(TickOutcome(), "sent");
  EXPECT_FALSE(FSite.Called("ShowLogo"));
  EXPECT_FALSE(FPresenter.SkipBigM());
}

TEST_F(TrayFormTest, FirstTickInitialisesOnceAndShowsOnlyTheFirstFailure) {
  FSite.FailEnvironment = true;
  FPresenter.FormCreate();
  FPresenter.Tick();
  // The failed environment step does not keep the main window from being created.
  EXPECT_TRUE(FSite.Called("CreateMainWindow"));
  EXPECT_EQ(FSite.Errors, std::vector<std::string>{"data folder is read-only"});
  FSite.Calls.clear();
  FPresenter.Tick();
  // Initialisation does not run twice; the tray icon, not yet set, is tried on every tick.
  EXPECT_FALSE(FSite.Called("CreateMainWindow"));
  EXPECT_TRUE(FSite.Called("EnableTrayIcon"));
  // The site would still fail, yet no second message appears, because the environment is not set
  // up again.
  EXPECT_EQ(FSite.Errors.size(), 1u);
  EXPECT_EQ(FLog->LinesWith("data folder is read-only").size(), 1u);
}

TEST_F(TrayFormTest, InitialisationSetsTheTimerHotKeyAndPrintReceiver) {
  auto printer = MakeRef<TFakePrintServer>();
  // A presenter of its own, because the fixture's has no print server.
  TTrayFormPresenter presenter(FSite, printer);
  FSite.StoredSearch = "Dear DR";
  presenter.FormCreate();
  presenter.Tick();
  EXPECT_TRUE(FSite.Called("Interval 1000"));
  EXPECT_TRUE(FSite.Called("RegisterHotKey"));
  EXPECT_EQ(printer->Started, std::vector<std::string>{"HALYARD"});
  // The stored "Dear DR" is lower-cased when read, to be compared with the clipboard's lower-cased
  // text.
  EXPECT_EQ(presenter.SearchString(), "dear dr");
  // Takes back what initialisation claimed: the print receiver and the hot key.
  presenter.FormDestroy();
  EXPECT_TRUE(printer->Stopped);
  EXPECT_TRUE(FSite.Called("UnregisterHotKey"));
}

// A hot key another program holds (or a desktop that gives none) is told once; a free one is not.
TEST_F(TrayFormTest, AHotKeyThatCannotBeHadIsToldOnce) {
  for (bool free : {true, false}) {
    SCOPED_TRACE(free ? "free" : "held by another program");
    TRecordingTraySite site;
    site.HotKeyFree = free;
    TTrayFormPresenter presenter(site, nullptr);
    presenter.FormCreate();
    presenter.Tick();
    // The second tick would repeat the message if the hot key were tried again.
    presenter.Tick();
    int told = 0;
    // The comparison adds 1 for each matching entry, so a repeated message would show as 2.
    for (const std::string& call : site.Calls) told += call == "TellHotKeyUnavailable";
    EXPECT_EQ(told, free ? 0 : 1);
    presenter.FormDestroy();
  }
}

TEST_F(TrayFormTest, DesktopShortcutsStartUnlessSwitchedOff) {
  struct Case {
    std::vector<std::string> params;
    bool started;
  };
  // The switch is taken with "-" or "/" and in any case, but the whole parameter must match: with
  // "=1" added it is not recognised and the shortcuts start.
  const Case cases[] = {
      {{"Halyard"}, true},
      {{"Halyard", "-doNotCreateDesktopShortcuts"}, false},
      {{"Halyard", "/DONOTCREATEDESKTOPSHORTCUTS"}, false},
      {{"Halyard", "-doNotCreateDesktopShortcuts=1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.back());
    TRecordingTraySite site;
    site.Params = c.params;
    TTrayFormPresenter presenter(site, nullptr);
    // The shortcuts are decided when the form is created; no tick is needed.
    presenter.FormCreate();
    EXPECT_EQ(site.Called("Shortcuts"), c.started);
  }
}

TEST_F(TrayFormTest, RepositoryUpdateFromTheSecondTickAtMostOnceAMinute) {
  FPresenter.FormCreate();
  FPresenter.Tick();
  // The first tick is left to initialisation and asks for no update.
  EXPECT_EQ(FSite.Dispatched, 0);
  FPresenter.Tick();
  EXPECT_EQ(FSite.Dispatched, 1);
  // 59 seconds after the update is still within the minute, so the tick asks for nothing. The 2
  // seconds added below make 61.
  FSite.Clock += 59.0 / 86400;
  FPresenter.Tick();
  EXPECT_EQ(FSite.Dispatched, 1);
  FSite.Clock += 2.0 / 86400;
  FSite.RefuseDispatch = true;
  FPresenter.Tick();
  FPresenter.Tick();
  // A refused update does not start a new minute: both ticks tried again, which takes the count
  // from 1 to 3.
  EXPECT_EQ(FSite.Dispatched, 3);
  FSite.RefuseDispatch = false;
  FPresenter.Tick();
  FPresenter.Tick();
  // The first of the two ticks is accepted, making 4, and starts the minute that holds back the
  // second.
  EXPECT_EQ(FSite.Dispatched, 4);
  // Also while the main window shows a captured document.
  FPresenter.SetExtracting(true);
  FSite.Clock += 61.0 / 86400;
  FPresenter.Tick();
  EXPECT_EQ(FSite.Dispatched, 5);
  // The line is written per attempt, so the two refused ones are among the five.
  EXPECT_EQ(FLog->LinesWith("Updating data repository.").size(), 5u);
}

TEST_F(TrayFormTest, CloseHidesIgnoresAndClosesTheMainWindowUntilAllowed) {
  Start("");
  FSite.Copy("re: letter");
  // False refuses the close: the form stays alive, and the letter on the clipboard is ignored from
  // now on.
  EXPECT_FALSE(FPresenter.FormClose());
  EXPECT_EQ(FSite.Calls, (std::vector<std::string>{"CloseMainWindow", "HideLogo"}));
  EXPECT_EQ(TickOutcome(), "hidden");
  // After this the same call is let through, so it has to come before the close that really ends
  // the program.
  AllowTrayFormClose();
  EXPECT_TRUE(FPresenter.FormClose());
}

TEST_F(TrayFormTest, ResetSearchStringStoresTheAnswerLowerCasedAndCancelKeepsIt) {
  Start("");
  // AnswerOk is still false, so F1 asks with the current string and the cancelled answer changes
  // nothing.
  FPresenter.KeyDown(TTrayFormPresenter::TTrayKey::tkF1);
  EXPECT_EQ(FSite.Calls, std::vector<std::string>{"Ask re:"});
  EXPECT_EQ(FPresenter.SearchString(), "re:");
  FSite.AnswerOk = true;
  FSite.Answer = "Referral:";
  FPresenter.ResetSearchString();
  EXPECT_EQ(FPresenter.SearchString(), "referral:");
  // The lower-cased form is what is saved, not the text as typed.
  EXPECT_EQ(FSite.StoredSearch, "referral:");
}

// A restart that did not start leaves the program running and tells the person why; one that
// started ends it.
TEST_F(TrayFormTest, RestartLogsItsOutcomeAndEndsOnlyWhenTheCopyStarted) {
  struct Case {
    int result;
    std::string failure;
    const char* logged;
    int level;
    bool terminated;
    std::vector<std::string> told;
  };
  // Result 0 is a failure, told with the system's reason or, when that is empty, with a sentence
  // of its own. Any reason text is left out of the log line checked here.
  const Case cases[] = {
      {0, "No such file or directory", "Restart Halyard Failed.", llError, false,
       {"Halyard could not be restarted: No such file or directory"}},
      {0, "", "Restart Halyard Failed.", llError, false,
       {"Halyard could not be restarted: the new copy did not start"}},
      {4242, "", "Relaunched Halyard successful. Terminating.", llInfo, true, {}}};
  for (const Case& c : cases) {
    // The brackets make a std::string first; two plain character pointers could not be added.
    SCOPED_TRACE(c.logged + (" " + c.failure));
    FSite.Calls.clear();
    FSite.Errors.clear();
    // All three cases share the fixture's log, and the count of 1 below holds only if it starts
    // empty.
    FLog->Clear();
    FSite.CopyResult = c.result;
    FSite.CopyFailure = c.failure;
    EXPECT_EQ(FPresenter.AppRestart(), c.terminated);
    EXPECT_EQ(FSite.Called("Terminate"), c.terminated);
    EXPECT_EQ(FSite.Errors, c.told);
    EXPECT_EQ(FLog->CallsWith(c.level, c.logged).size(), 1u);
    EXPECT_EQ(FLog->LinesWith("ShellExecute Result = " + std::to_string(c.result)).size(), 1u);
  }
}

TEST_F(TrayFormTest, LaunchFromPDFShowsTheMainWindowOnTop) {
  FPresenter.FormCreate();
  // Works straight after FormCreate, before any tick has run.
  FPresenter.LaunchFromPDF("/home/user/letter.pdf");
  EXPECT_TRUE(FSite.Called("PDF /home/user/letter.pdf"));
  // Showing comes last, so the window already has the PDF when it appears.
  EXPECT_EQ(FSite.Calls.back(), "ShowMainWindow on top");
}

TEST_F(TrayFormTest, PrintCaptureLogsFollowTheirSettings) {
  struct Case {
    bool logPrintJob;
    bool logPdf;
    std::vector<std::string> files;
  };
  // The two settings are independent, and each one writes its own kind of file.
  const Case cases[] = {
      {true, false, {"20260102030405.prn"}},
      {false, true, {"20260102030405.pdf"}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.logPrintJob) + std::to_string(c.logPdf));
    ScopedFolder folder;
    // A fresh folder for each case, so the listing below holds that case's files alone. The LOG
    // folder is made here before the events write into it.
    fs::create_directories(fs::path(folder.Path()) / "LOG");
    auto printer = MakeRef<TFakePrintServer>();
    TRecordingTraySite site;
    site.Folder = folder.Path() + "/";
    site.LogPrintJob = c.logPrintJob;
    site.LogPdf = c.logPdf;
    // The clock gives the file its name: 2 January 2026, 03:04:05 becomes 20260102030405.
    site.Clock = EncodeDateTime(2026, 1, 2, 3, 4, 5, 0);
    TTrayFormPresenter presenter(site, printer);
    presenter.FormCreate();
    TMemoryStream job;
    job.WriteBuffer("%!PS job", 8);
    // Left in the middle on purpose. The log must hold the job from its first byte, yet give the
    // stream back at position 3, where its reader goes on.
    job.SetPosition(3);
    printer->Events.OnReceivedSpoolStreamEvent(job);
    EXPECT_EQ(job.Position(), 3);
    printer->Events.OnLogProducedPDFToFile(job);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(folder.Path()) / "LOG"))
      files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, c.files);
    if (c.logPrintJob) {
      std::ifstream logged(folder.Path() + "/LOG/20260102030405.prn", std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(logged)), {});
      // 56 bytes of header and the 8 bytes of "%!PS job" make 64.
      ASSERT_EQ(bytes.size(), 64u);
      // The header was asked for with record kind 1, and the job follows it unchanged from byte
      // 56.
      EXPECT_EQ(bytes[0], '\x01');
      EXPECT_EQ(bytes.substr(56), "%!PS job");
    }
  }
}

TEST_F(TrayFormTest, CapturedOrderIsSentOnTheMainThreadOnlyWhenLoggedInAndThePersonIsTold) {
  RegisterHL7();
  auto printer = MakeRef<TFakePrintServer>();
  TTrayFormPresenter presenter(FSite, printer);
  presenter.FormCreate();
  // Two tests named in different ways: the first has only a text (^FBE^L), the second only a code
  // (UEC^^L). Both appear in the notification as "FBE, UEC".
  const char kOrder[] =
      "MSH|^~\\&|PRINTER|SOMEWHERE|LAB|LAB|20260102030405||ORM^O01|7|P|2.3.1\r"
      "PID|1||2950123481^^^AUSHIC^MC||CITIZEN^JANE\rORC|NW\rOBR|1|||^FBE^L\rORC|NW\r"
      "OBR|2|||UEC^^L\r";
  const char kAccepted[] = "MSH|^~\\&|LAB|LAB|||20260102030406||ACK|8|P|2.3.1\rMSA|AA|7\r";
  const char kRejected[] =
      "MSH|^~\\&|LAB|LAB|||20260102030406||ACK|8|P|2.3.1\rMSA|AE|7||||^Unknown test\r";
  // The opening shared by the two failures; what follows it is the reason, fixed when nobody is
  // logged in and taken from the server's reply when it refused.
  const std::string notSent = std::string(kPrintedRequestNotSentTitle) + " | Jane Citizen: FBE, UEC. ";
  const std::string unstamped =
      " The page prints without the order's code; print the request again once this is put "
      "right.";
  struct Case {
    bool loggedIn;
    const char* reply;
    bool sent;
    bool result;
    std::string toldStart;
    std::string toldEnd;
  };
  // Logged out, nothing is sent, although the reply in store is an acceptance. Logged in, MSA|AA
  // gives true and MSA|AE gives false.
  const Case cases[] = {
      {false, kAccepted, false, false, notSent + kPrintedRequestNotLoggedIn, unstamped},
      {true, kAccepted, true, true,
       std::string(kPrintedRequestSentTitle) + " | Jane Citizen: FBE, UEC.",
       " The page prints with the order's code."},
      {true, kRejected, true, false, notSent, unstamped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loggedIn ? "logged in, " : "logged out, ") + c.reply);
    FSite.LoggedIn = c.loggedIn;
    FSite.Reply = c.reply;
    FSite.Sent.clear();
    FSite.Told.clear();
    THL7ComboBase order;
    order.LoadFromString(kOrder);
    // The result goes back to the print server; the notification says whether the page carries the
    // order's code.
    EXPECT_EQ(printer->Events.OnSendOrderMessage(order), c.result);
    ASSERT_EQ(FSite.Sent.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      // The practice's facility has been put into the message, whose sending facility was
      // SOMEWHERE when captured.
      EXPECT_NE(FSite.Sent[0].find("|PRACTICE^1.2.36.99^ISO|"), std::string::npos);
    }
    ASSERT_EQ(FSite.Told.size(), 1u);
    const std::string& told = FSite.Told.front();
    // Only the start and the end are compared, since the middle can hold the server's own words.
    EXPECT_EQ(told.substr(0, c.toldStart.size()), c.toldStart) << told;
    // Fatal, because the subtraction below would wrap round for a text shorter than the expected
    // end.
    ASSERT_GE(told.size(), c.toldEnd.size());
    EXPECT_EQ(told.substr(told.size() - c.toldEnd.size()), c.toldEnd) << told;
  }
  // The server's own words say why it refused.
  EXPECT_NE(FSite.Told.front().find("Unknown test"), std::string::npos) << FSite.Told.front();
  // One run per order, the logged-out one included.
  EXPECT_EQ(FSite.MainThreadRuns, 3);
  EXPECT_EQ(FLog->LinesWith("SendCapturedPrintedOrderMessage").size(), 1u);
}

TEST(CapturedOrderSummary, NamesThePatientAndTheTestsAsAPersonReadsThem) {
  RegisterHL7();
  struct Case {
    const char* name;
    const char* segments;
    const char* patient;
    const char* tests;
  };
  // A test's text is preferred to its code, and the code is used when the text is empty. A patient
  // without a name is given by the identifier, and where nothing can be read a fixed wording
  // stands in. Names are turned round and put in capitals and small letters: CITIZEN^JANE becomes
  // Jane Citizen.
  const Case cases[] = {
      {"name and texts", "PID|1||123^^^X^MR||CITIZEN^JANE\rOBR|1|||^FBE^L\rOBR|2|||UEC^Urea^L\r",
       "Jane Citizen", "FBE, Urea"},
      {"a code without text", "PID|1||||SMITH^JOHN\rOBR|1|||UEC^^L\r", "John Smith", "UEC"},
      {"no name, an identifier", "PID|1||2950123481^^^AUSHIC^MC\rOBR|1|||^FBE^L\r",
       "2950123481", "FBE"},
      {"nothing named", "PID|1\rOBR|1\r", kCapturedOrderNoName, kCapturedOrderNoTest},
      {"no PID at all", "ORC|NW\r", kCapturedOrderNoName, kCapturedOrderNoTest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7ComboBase order;
    order.LoadFromString(std::string("MSH|^~\\&|P|F|L|L|20260102030405||ORM^O01|7|P|2.3.1\r") +
                         c.segments);
    const TCapturedOrderSummary summary = SummariseCapturedOrder(order);
    EXPECT_EQ(summary.Patient, c.patient);
    EXPECT_EQ(summary.Tests, c.tests);
  }
}

TEST_F(TrayFormTest, ARequestThatGaveNoOrderIsToldOnTheMainThread) {
  auto printer = MakeRef<TFakePrintServer>();
  TTrayFormPresenter presenter(FSite, printer);
  presenter.FormCreate();
  ASSERT_TRUE(printer->Events.OnOrderNotTaken);
  // The reason is put into the middle of a sentence that adds its own full stop, so it is given
  // without one.
  printer->Events.OnOrderNotTaken("no patient, or no test, could be read from it");
  EXPECT_EQ(FSite.MainThreadRuns, 1);
  ASSERT_EQ(FSite.Told.size(), 1u);
  EXPECT_EQ(FSite.Told.front(),
            std::string(kPrintedRequestNotSentTitle) +
                " | The request could not be read as an order: no patient, or no test, could be "
                "read from it. The page prints without the order's code.");
}

// Jobs the capture printer passed on while nothing took them are told once the program runs,
// each once; a long list ends in one more notification.
TEST_F(TrayFormTest, JobsPassedOnUnstampedAreToldOnceTheProgramRuns) {
  auto printer = MakeRef<TFakePrintServer>();
  TTrayFormPresenter presenter(FSite, printer);
  presenter.FormCreate();
  const TForwardedPrintJob job{"request.pdf", "2026-01-02 03:04", "Halyard was not running"};
  printer->Forwarded = {job};
  // The first tick already takes the forwarded jobs, once initialisation is done.
  presenter.Tick();
  ASSERT_TRUE(presenter.Initialized());
  ASSERT_EQ(FSite.Told.size(), 1u);
  EXPECT_EQ(FSite.Told.front(),
            std::string(kForwardedJobTitle) +
                " | \"request.pdf\", printed 2026-01-02 03:04, went to the printer as it came: "
                "Halyard was not running. A request in it was not sent as an order; print it "
                "again to send it.");
  // The print server gave up its list at the first tick, so nothing is left to tell.
  presenter.Tick();
  EXPECT_EQ(FSite.Told.size(), 1u) << "told once";
  FSite.Told.clear();
  // Two above the limit: the jobs up to the limit are told one by one and the other two share a
  // closing notification, one more than the limit in all.
  printer->Forwarded.assign(kForwardedJobsToldSingly + 2, job);
  presenter.Tick();
  ASSERT_EQ(FSite.Told.size(), kForwardedJobsToldSingly + 1);
  EXPECT_EQ(FSite.Told.back(),
            std::string(kForwardedJobTitle) +
                " | 2 more printed jobs went to the printer as they came; requests in them were "
                "not sent as orders.");
}

TEST(ClipboardDocument, ReadsTextOrTheRTFsTextAndRefusesOversizedRTF) {
  EnsureApplication();
  const std::string rtf = "{\\rtf1\\ansi {\\b Re:} John Citizen\\par}";
  struct Case {
    const char* name;
    bool withText;
    bool withRTF;
    std::int64_t maximum;
    bool document;
    bool tooLarge;
    const char* text;
  };
  // Plain text wins when both formats are there. The limit looks at the RTF: its 38 bytes exceed
  // 10, so the clipboard is refused as a whole, with the plain text beside it left unread.
  const Case cases[] = {
      {"text only", true, false, 1000, true, false, "Plain re: letter"},
      {"rtf only", false, true, 1000, true, false, "Re: John Citizen"},
      {"both", true, true, 1000, true, false, "Plain re: letter"},
      {"rtf too large", true, true, 10, false, true, ""},
      {"nothing", false, false, 1000, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData data;
    if (c.withText) data.setText(QStringLiteral("Plain re: letter"));
    if (c.withRTF) data.setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(rtf));
    const TClipboardDocument document = ReadClipboardDocument(&data, c.maximum);
    EXPECT_EQ(document.HasDocument, c.document);
    EXPECT_EQ(document.TooLarge, c.tooLarge);
    // Only the first line is compared, since text taken from RTF may end in a line break. Without
    // one, find() gives npos and the whole text is compared.
    EXPECT_EQ(document.Text.substr(0, document.Text.find('\n')), c.text);
  }
}

TEST(ClipboardDocument, SnapshotIsLowerCasedWithTheTextsSHA256) {
  const TClipboardSnapshot snapshot = MakeClipboardSnapshot(true, "abc");
  // The digest is written in lower-case hexadecimal, the form in which an ignored letter is
  // remembered.
  EXPECT_EQ(snapshot.Digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(MakeClipboardSnapshot(true, "Re: X").LowerText, "re: x");
  // Without a document the digest is empty, not the digest of an empty text, so an empty clipboard
  // cannot be taken for an ignored letter.
  EXPECT_TRUE(MakeClipboardSnapshot(false, "").Digest.empty());
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// Prints how long one tick takes with a 1 MB letter on the clipboard (the tick reads the
// snapshot kept since the clipboard last changed), and how long renewing that snapshot takes on a
// change, beside a plain copy of the same text. A figure, not a check.
TEST(TrayFormTiming, TickWithAMegabyteClipboardText) {
  // This test has no fixture, so it starts a framework of its own before the presenter is used.
  TScopedLogFramework framework;
  std::string text(1 << 20, 'x');
  // The matching words stand near the very end, so a search from the front has to pass almost the
  // whole megabyte.
  text.replace(text.size() - 64, 24, "Re: John Citizen letter");
  TRecordingTraySite site;
  TTrayFormPresenter presenter(site, nullptr);
  presenter.FormCreate();
  const auto snapshotStart = std::chrono::steady_clock::now();
  site.Current = MakeClipboardSnapshot(true, text);
  const auto snapshotEnd = std::chrono::steady_clock::now();
  std::string copy = text;
  const auto copyEnd = std::chrono::steady_clock::now();
  // The first tick carries the initialisation and is kept out of the measured loop.
  presenter.Tick();
  constexpr int kTicks = 50;
  const auto tickStart = std::chrono::steady_clock::now();
  // The site's clock stands still, so at most one repository update falls within these fifty
  // ticks.
  for (int tick = 0; tick < kTicks; ++tick) presenter.Tick();
  const auto tickEnd = std::chrono::steady_clock::now();
  const auto micros = [](auto from, auto to) {
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
  };
  std::printf("tick with 1 MB clipboard text: %lld us; snapshot on change: %lld us; "
              "copy of the text: %lld us\n",
              static_cast<long long>(micros(tickStart, tickEnd) / kTicks),
              static_cast<long long>(micros(snapshotStart, snapshotEnd)),
              static_cast<long long>(micros(snapshotEnd, copyEnd)));
  // Reads the copy, so that making it is not work without a use.
  EXPECT_EQ(copy.size(), text.size());
  // Shows that the letter was matched and offered, so the ticks measured did the full comparison.
  EXPECT_TRUE(site.Called("ShowLogo"));
}

}  // namespace
}  // namespace halyard
