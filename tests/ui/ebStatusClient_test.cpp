// The status client: reports from any thread are raised on the main thread, in order, in batches;
// reports made before activation come with the first batch after it.
#include "ebobj/RegisterEbobj.h"
#include "store/RegisterStore.h"
#include "ui/ebStatusClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <deque>
#include <filesystem>
#include <thread>

#include "core/ebFrame.h"
#include "ebobj/ebClientFramework.h"
#include "store/ebIniStore.h"
#include "support/ScopedFolder.h"
#include "ui/ebMainThreadDispatcher.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// QApplication keeps references to argc and argv for its whole life, so they are static. The
// application is made once, shared by the tests and not deleted here.
void MakeStatusApplication() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// A dispatcher the test turns by hand: posted work waits until Pump.
class TManualDispatcher : public IMainThreadDispatcher {
 public:
  // The queue belongs to the fixture, so work already posted stays there even if the dispatcher
  // goes away.
  explicit TManualDispatcher(std::deque<std::function<void()>>& posted) : FPosted(posted) {}
  void Post(std::function<void()> work) override { FPosted.push_back(std::move(work)); }

 private:
  std::deque<std::function<void()>>& FPosted;
};

// A status client that journals its events and whose failures stay in the test.
class TJournalStatusClient : public TStatusClient {
 public:
  // Each handler turns its event into one line of text, for example text:Loading:1 for message and
  // panel, so a test can compare the whole order of events at once.
  TJournalStatusClient() {
    SetOnNewStatusText([this](TObject* sender, const std::string& message, int panel) {
      Record(sender, "text:" + message + ":" + std::to_string(panel));
    });
    SetOnNewStatusGlyph([this](TObject* sender, const std::string& message, int target, int glyph) {
      Record(sender,
             "glyph:" + message + ":" + std::to_string(target) + ":" + std::to_string(glyph));
    });
    SetOnStatusChange(
        [this](TObject* sender, int type, const std::string& text, int value, TObject* object) {
          Record(sender, "event:" + std::to_string(type) + ":" + text + ":" +
                             std::to_string(value) + ":" + (object ? "obj" : "nil"));
        });
  }
  ~TJournalStatusClient() override = default;

  std::vector<std::string> Journal;
  std::vector<std::string> Failures;
  // The exact journal line at which Record throws. Left empty it matches none, as each line starts
  // with its kind.
  std::string FailOn;
  bool AllOnMainThread = true;
  bool SenderIsSelf = true;

 protected:
  // Rethrowing is the way to get at the message inside an exception_ptr. Keeping it in Failures
  // lets a test check the error.
  void HandleDispatchException(std::exception_ptr error) override {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      Failures.push_back(e.Message());
    }
  }

 private:
  void Record(TObject* sender, const std::string& line) {
    // The two flags only ever turn false, so one wrong call among many is still seen at the end.
    if (std::this_thread::get_id() != FMainThread) AllOnMainThread = false;
    if (sender != this) SenderIsSelf = false;
    // Thrown before the line is added, so a failed event is missing from the journal.
    if (line == FailOn) throw Exception("handler failed on " + line);
    Journal.push_back(line);
  }
  const std::thread::id FMainThread = std::this_thread::get_id();  // made on the main thread
};

class StatusClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeStatusApplication();
    FRoot = MakeTestFolder("statusclient");
    // Points the data folder into the test's own folder, which TearDown removes. It is set before
    // the framework starts.
    SetCmdLineParams(std::vector<std::string>{"-target=" + (FRoot / "data").string() + "/"});
    RegisterStore();
    RegisterBootstrapLog();
    RegisterEbobj();
    RegisterStatusManagerClasses();
    // The classes are registered first, so that the framework can find them when it starts, and
    // the client is made only once the framework is running.
    StartFramework();
    FClient = std::make_unique<TJournalStatusClient>();
  }
  void TearDown() override {
    // The client goes first, because its destruction unregisters it from the status manager, which
    // the framework must still hold.
    FClient.reset();
    // The factory set by UseManualDispatcher captures this fixture, so it must not outlive the
    // test.
    SetMainThreadDispatcherFactory(nullptr);
    StopFramework();
    FinalizeFramework();
    fs::remove_all(FRoot);
  }
  TRef<IStatusManager> Manager() { return Framework()->StatusManager(); }
  int RegisteredClients() { return dynamic_cast<TStatusManager*>(Manager().get())->ClientCount(); }
  // Call it before SetActive: a client has no dispatcher until it is activated.
  void UseManualDispatcher() {
    SetMainThreadDispatcherFactory([this] { return std::make_unique<TManualDispatcher>(FPosted); });
  }
  void Pump() {
    while (!FPosted.empty()) {
      std::function<void()> work = std::move(FPosted.front());
      // The entry is moved out and removed before it runs, so work may post more work. The loop
      // then runs that too, until the queue is empty.
      FPosted.pop_front();
      work();
    }
  }
  // Runs the Qt event loop until the journal has `count` lines, for at most about five seconds.
  void ProcessUntil(std::size_t count) {
    // Running out of time is not reported here; the caller's comparison of the journal then fails.
    for (int i = 0; i < 5000 && FClient->Journal.size() < count; ++i) {
      QCoreApplication::processEvents();
      if (FClient->Journal.size() < count)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  fs::path FRoot;
  std::deque<std::function<void()>> FPosted;
  std::unique_ptr<TJournalStatusClient> FClient;
};

TEST_F(StatusClientTest, ReportsFromAWorkerAreRaisedInOrderOnTheMainThread) {
  FClient->SetActive(true);
  // Only its address travels with the report, so it is declared outside the thread and lives until
  // the event has been raised.
  TObject object;
  std::thread worker([&] {
    Manager()->SetText("Loading");
    Manager()->SetStatusGylph("%d Tasks Active", {3}, 2, 3);
    Manager()->TriggerStatusEvent(7, "Connected", 1, &object);
  });
  // The worker has finished, but the event loop has not turned yet, so an empty journal shows that
  // the reports are waiting.
  worker.join();
  EXPECT_TRUE(FClient->Journal.empty()) << "nothing is raised on the reporting thread";
  ProcessUntil(3);
  EXPECT_EQ(FClient->Journal,
            (std::vector<std::string>{"text:Loading:1", "glyph:3 Tasks Active:2:3",
                                      "event:7:Connected:1:obj"}));
  EXPECT_TRUE(FClient->AllOnMainThread);
  EXPECT_TRUE(FClient->SenderIsSelf);
}

TEST_F(StatusClientTest, ReportsBeforeActivationArriveWithTheFirstBatchAfterIt) {
  UseManualDispatcher();
  // Goes to the client directly, since an inactive client is not registered and the manager would
  // not reach it.
  IStatusClient& direct = *FClient;
  direct.SetStatusText("Early", 4);
  direct.SetStatusGlyph("%s done", {"Half"}, 1, 2);
  EXPECT_EQ(FClient->QueuedCount(), 2);
  EXPECT_TRUE(FPosted.empty()) << "with no dispatcher yet nothing can be posted";

  FClient->SetActive(true);
  Pump();
  EXPECT_TRUE(FClient->Journal.empty()) << "activation itself raises nothing";

  // This report starts the batch, which also carries the two waiting ones, oldest first.
  Manager()->SetStatusText("Next", 1);
  Pump();
  EXPECT_EQ(FClient->Journal,
            (std::vector<std::string>{"text:Early:4", "glyph:Half done:1:2", "text:Next:1"}));
  EXPECT_EQ(FClient->QueuedCount(), 0);
}

TEST_F(StatusClientTest, ActivationRegistersOneClientAndDeactivationRemovesIt) {
  UseManualDispatcher();
  FClient->SetActive(true);
  // Activating twice must not register twice, or each report would arrive double.
  FClient->SetActive(true);
  EXPECT_EQ(RegisteredClients(), 1);
  FClient->SetActive(false);
  EXPECT_EQ(RegisteredClients(), 0);
  // Made while no client is registered, so it is lost rather than kept for the next activation.
  Manager()->SetText("Unseen");
  Pump();
  EXPECT_TRUE(FClient->Journal.empty());
  FClient->SetActive(true);
  EXPECT_EQ(RegisteredClients(), 1);
  FClient.reset();
  EXPECT_EQ(RegisteredClients(), 0) << "destruction unregisters";
}

TEST_F(StatusClientTest, AFailingHandlerLosesTheRestOfItsBatchButNotLaterReports) {
  UseManualDispatcher();
  FClient->SetActive(true);
  FClient->FailOn = "text:Second:1";
  Manager()->SetText("First");
  Manager()->SetText("Second");
  // All three reports wait before Pump and form one batch. Second throws, so Third is dropped with
  // it.
  Manager()->SetText("Third");
  Pump();
  EXPECT_EQ(FClient->Journal, std::vector<std::string>{"text:First:1"});
  EXPECT_EQ(FClient->Failures, std::vector<std::string>{"handler failed on text:Second:1"});
  // A new report starts a new batch, so the earlier failure does not block the client.
  Manager()->SetText("Fourth");
  Pump();
  EXPECT_EQ(FClient->Journal, (std::vector<std::string>{"text:First:1", "text:Fourth:1"}));
}

TEST_F(StatusClientTest, FormattedReportsAreFormattedBeforeTheyAreQueued) {
  UseManualDispatcher();
  FClient->SetActive(true);
  // The arguments fill the text and the last number is the panel: 2 and 5 with panel 3 give text:2
  // of 5:3.
  Manager()->SetStatusText("%d of %d", {2, 5}, 3);
  Manager()->TriggerStatusEvent(1, "Row %s", {"A"}, 9, nullptr);
  Pump();
  EXPECT_EQ(FClient->Journal, (std::vector<std::string>{"text:2 of 5:3", "event:1:Row A:9:nil"}));
}

TEST_F(StatusClientTest, UnassignedEventsAreSkipped) {
  UseManualDispatcher();
  // A plain client with only a text handler. The fixture's own client stays inactive and takes no
  // part.
  TStatusClient textOnly;
  std::vector<std::string> shown;
  textOnly.SetOnNewStatusText([&](TObject*, const std::string& message, int panel) {
    shown.push_back(message + ":" + std::to_string(panel));
  });
  textOnly.SetActive(true);
  Manager()->SetStatusGylph("No glyph handler", 1, 2);
  Manager()->TriggerStatusEvent(4, "No event handler", 5, nullptr);
  Manager()->SetText("Shown");
  Pump();
  EXPECT_EQ(shown, std::vector<std::string>{"Shown:1"});
  EXPECT_EQ(textOnly.QueuedCount(), 0) << "skipped reports are not kept either";
}

TEST(TebStatusClient, AssertsThatAComponentIsGiven) {
  try {
    TebStatusClient client(nullptr);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // rfind with position 0 can only match at the start, so this checks the beginning of the
    // message and allows more text after it.
    EXPECT_EQ(e.Message().rfind("Component must be valued", 0), 0u);
  }
}

}  // namespace
}  // namespace halyard
