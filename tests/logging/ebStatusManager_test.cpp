// The status manager: every report is logged, then handed to the clients in registration order.
#include "core/ebRegistrar.h"
#include "logging/ebStatusManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ebFrame.h"
#include "core/ebLogBase.h"
#include "core/ebStatusIntf.h"
#include "logging/RecordingLog.h"

namespace halyard {
namespace {

// Writes each call it receives into the shared journal as "<name>.<operation>(<arguments>)".
class TJournalClient : public TebInterfacedObject, public virtual IStatusClient {
 public:
  // Keeps a reference to the journal, not a copy, so the journal must outlive the client.
  TJournalClient(std::string name, std::vector<std::string>& journal)
      : FName(std::move(name)), FJournal(journal) {}

  // Arms a single failure: the next report to this client throws, and later ones are recorded
  // again.
  void FailNextCall() { FFail = true; }

  void SetStatusGlyph(const std::string& newMessage, int target, int glyphNumber) override {
    Record("Glyph", newMessage + "," + std::to_string(target) + "," + std::to_string(glyphNumber));
  }
  void SetStatusText(const std::string& newMessage, int panel) override {
    Record("Text", newMessage + "," + std::to_string(panel));
  }
  void SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                      TObject* aObject) override {
    // The object is noted as "obj" or "nil" because its address would differ from run to run.
    Record("Event", std::to_string(eventType) + "," + stringParam + "," + std::to_string(newValue) +
                        "," + (aObject ? "obj" : "nil"));
  }
  // The overloads with arguments record under a name ending in "Fmt", so the journal shows which
  // overload the manager chose.
  void SetStatusEvent(int eventType, const std::string& stringParamFmt, const TArgs& args,
                      int newValue, TObject* aObject) override {
    Record("EventFmt", std::to_string(eventType) + "," + stringParamFmt + "," + ArgsText(args) +
                           "," + std::to_string(newValue) + "," + (aObject ? "obj" : "nil"));
  }
  void SetStatusGlyph(const std::string& newMessageFmt, const TArgs& args, int target,
                      int glyphNumber) override {
    Record("GlyphFmt", newMessageFmt + "," + ArgsText(args) + "," + std::to_string(target) + "," +
                           std::to_string(glyphNumber));
  }
  void SetStatusText(const std::string& newMessageFmt, const TArgs& args, int panel) override {
    Record("TextFmt", newMessageFmt + "," + ArgsText(args) + "," + std::to_string(panel));
  }

 private:
  void Record(const std::string& operation, const std::string& arguments) {
    if (FFail) {
      // Reset before the throw, otherwise the client would go on failing. A failed call also
      // leaves no line in the journal.
      FFail = false;
      throw Exception("client failed");
    }
    FJournal.push_back(FName + "." + operation + "(" + arguments + ")");
  }

  std::string FName;
  std::vector<std::string>& FJournal;
  bool FFail = false;
};

// The log and both clients write into one journal, which is how the tests can see that logging
// comes before the clients. The manager is given a function that returns the log, not the log
// itself.
class StatusManagerTest : public ::testing::Test {
 protected:
  StatusManagerTest()
      : FLog(MakeRef<TRecordingLog>("log.", &FJournal)),
        FManager(MakeRef<TStatusManager>([this] { return TRef<IebLog>(FLog); })),
        FFirst(MakeRef<TJournalClient>("first", FJournal)),
        FSecond(MakeRef<TJournalClient>("second", FJournal)) {}

  // First in the class because the log and the clients take its address in the constructor, and
  // because it must still exist when they are destroyed.
  std::vector<std::string> FJournal;
  TRef<TRecordingLog> FLog;
  TRef<TStatusManager> FManager;
  TRef<TJournalClient> FFirst;
  TRef<TJournalClient> FSecond;
};

TEST_F(StatusManagerTest, EachReportIsLoggedThenPassedToEveryClientInOrder) {
  // Lives outside the table since the state-change case captures it by reference and runs later,
  // in the loop.
  TObject object;
  struct Case {
    const char* name;
    std::function<void(IStatusManager&)> report;
    std::vector<std::string> expected;
  };
  // Reports are logged at level 4 under "StatusLog:" plus the kind. The log gets just the text:
  // panel, target and glyph number reach the clients alone. Formatted reports go to both sides as
  // format and arguments, so "%d Tasks Active" with 5 is not turned into text by the manager.
  const Case cases[] = {
      {"SetText reaches the clients as panel 1",
       [](IStatusManager& m) { m.SetText("Ready"); },
       {"log.SendString(4,StatusLog:Text,Ready)", "first.Text(Ready,1)", "second.Text(Ready,1)"}},
      {"status text",
       [](IStatusManager& m) { m.SetStatusText("Saving", 3); },
       {"log.SendString(4,StatusLog:Text,Saving)", "first.Text(Saving,3)",
        "second.Text(Saving,3)"}},
      {"glyph",
       [](IStatusManager& m) { m.SetStatusGylph("2 Tasks Active", 2, 2); },
       {"log.SendString(4,StatusLog:Glyph,2 Tasks Active)", "first.Glyph(2 Tasks Active,2,2)",
        "second.Glyph(2 Tasks Active,2,2)"}},
      {"formatted glyph stays unformatted",
       [](IStatusManager& m) { m.SetStatusGylph("%d Tasks Active", {5}, 2, 5); },
       {"log.SendStringValueFmt(4,StatusLog:Glyph,%d Tasks Active,[5])",
        "first.GlyphFmt(%d Tasks Active,[5],2,5)", "second.GlyphFmt(%d Tasks Active,[5],2,5)"}},
      {"formatted text stays unformatted",
       [](IStatusManager& m) {
         m.SetStatusText("%s of %d", {"one", 7}, 4);
       },
       {"log.SendStringValueFmt(4,StatusLog:Text,%s of %d,[one,7])",
        "first.TextFmt(%s of %d,[one,7],4)", "second.TextFmt(%s of %d,[one,7],4)"}},
      {"state change",
       [&](IStatusManager& m) { m.TriggerStatusEvent(9, "Connected", 1, &object); },
       {"log.SendString(4,StatusLog:Event,Connected)", "first.Event(9,Connected,1,obj)",
        "second.Event(9,Connected,1,obj)"}},
      {"formatted state change",
       [](IStatusManager& m) { m.TriggerStatusEvent(4, "Row %d", {12}, 0, nullptr); },
       {"log.SendStringValueFmt(4,StatusLog:Event,Row %d,[12])",
        "first.EventFmt(4,Row %d,[12],0,nil)", "second.EventFmt(4,Row %d,[12],0,nil)"}},
  };
  // The order of these two calls decides the order of the client lines in each expected list.
  FManager->RegisterStatusClient(FFirst);
  FManager->RegisterStatusClient(FSecond);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same manager serves all the cases, so lines of the previous case have to go first.
    FJournal.clear();
    c.report(*FManager);
    EXPECT_EQ(FJournal, c.expected);
  }
}

// Having no clients is a normal state, not an error: the log line is written and nothing else
// happens.
TEST_F(StatusManagerTest, WithoutClientsAReportIsOnlyLogged) {
  FManager->SetText("Idle");
  EXPECT_EQ(FJournal, std::vector<std::string>{"log.SendString(4,StatusLog:Text,Idle)"});
}

TEST_F(StatusManagerTest, RegistrationKeepsOneEntryPerClientAndIgnoresNullAndStrangers) {
  FManager->RegisterStatusClient(FFirst);
  // Registering a client a second time must not add an entry, or it would receive each report
  // twice. A null client is dropped at registration, so it is not counted.
  FManager->RegisterStatusClient(FFirst);
  FManager->RegisterStatusClient(nullptr);
  FManager->UnregisterStatusClient(FSecond);  // never registered: nothing happens
  EXPECT_EQ(FManager->ClientCount(), 1);
  FManager->SetStatusText("Once", 1);
  EXPECT_EQ(FJournal, (std::vector<std::string>{"log.SendString(4,StatusLog:Text,Once)",
                                                "first.Text(Once,1)"}));

  FManager->UnregisterStatusClient(FFirst);
  FJournal.clear();
  FManager->SetStatusText("Gone", 1);
  EXPECT_EQ(FJournal, std::vector<std::string>{"log.SendString(4,StatusLog:Text,Gone)"});
  // The manager held the only other reference; it is released on unregistering.
  EXPECT_EQ(FFirst->Refcount(), 1);
}

TEST_F(StatusManagerTest, AFailingClientEndsTheReportAndTheLockIsReleased) {
  FManager->RegisterStatusClient(FFirst);
  FManager->RegisterStatusClient(FSecond);
  FFirst->FailNextCall();
  // The exception passes through to the caller. The log line is already written by then, while the
  // second client gets nothing, so a report can be logged without having reached every client.
  EXPECT_THROW(FManager->SetText("Lost"), Exception);
  EXPECT_EQ(FJournal, std::vector<std::string>{"log.SendString(4,StatusLog:Text,Lost)"});

  // Registering needs the write lock: it would hang if the failed report had kept the read lock.
  FManager->UnregisterStatusClient(FFirst);
  FJournal.clear();
  // The manager stays usable after the failure: the next report is logged and goes to the client
  // that is left.
  FManager->SetText("Next");
  EXPECT_EQ(FJournal, (std::vector<std::string>{"log.SendString(4,StatusLog:Text,Next)",
                                                "second.Text(Next,1)"}));
}

// Logging comes first and its failure is not caught, so no client shows a status that the log
// refused. The journal stays empty because the failing log records nothing either.
TEST_F(StatusManagerTest, AFailingLogStopsTheReportBeforeTheClients) {
  FManager->RegisterStatusClient(FFirst);
  FLog->FailOn("SendString");
  EXPECT_THROW(FManager->SetText("Unlogged"), Exception);
  EXPECT_TRUE(FJournal.empty());
}

// A console log that keeps its lines instead of writing them.
class TLineLog : public TebConsoleLog {
 public:
  using TebConsoleLog::TebConsoleLog;
  // Public so that the test can read the lines directly; WriteLine is the only code here that
  // fills it.
  std::vector<std::string> Lines;

 protected:
  // Replaces the output step alone. The threshold check and the formatting stay those of the
  // console log, which is what the test needs to exercise.
  void WriteLine(int, const std::string& line) override { Lines.push_back(line); }
};

TEST_F(StatusManagerTest, BelowTheDebugThresholdReportsAreNotLoggedButClientsStillGetThem) {
  // llInfo lies below the level at which reports are logged, so the console log drops them until
  // the threshold is raised.
  auto log = MakeRef<TLineLog>(llInfo);
  auto manager = MakeRef<TStatusManager>([&] { return TRef<IebLog>(log); });
  manager->RegisterStatusClient(FFirst);
  manager->SetStatusText("%d left", {4}, 2);
  EXPECT_TRUE(log->Lines.empty());
  // The client's copy does not depend on the log level, and it still holds the format with its
  // argument 4 rather than finished text.
  EXPECT_EQ(FJournal, std::vector<std::string>{"first.TextFmt(%d left,[4],2)"});
  // The change acts on the next report without a new manager. This time the log does the
  // formatting, turning "%d left" and 3 into "3 left".
  log->SetLogLevel(llDebug);
  manager->SetStatusText("%d left", {3}, 2);
  EXPECT_EQ(log->Lines, std::vector<std::string>{"StatusLog:Text = 3 left"});
}

TEST(StatusManagerRegistration, TheRegistrarMakesTheManagerForIStatusManager) {
  RegisterStatusManagerClasses();
  TRef<IStatusManager> manager =
      Supports<IStatusManager>(Registrar().CreateObject("IStatusManager", "ANY", false));
  ASSERT_TRUE(manager);
  EXPECT_NE(dynamic_cast<TStatusManager*>(manager.get()), nullptr);
  // The registrar is shared by the whole process, so the test takes its registration back and
  // checks that the name is gone.
  UnregisterStatusManagerClasses();
  EXPECT_FALSE(Registrar().HaveObject("IStatusManager", "ANY"));
}

TEST(MainThreadDispatcherSeam, CreatingWithoutAnInstalledFactoryRaises) {
  // The factory is process-wide; clearing it first makes the test independent of what was
  // installed before.
  SetMainThreadDispatcherFactory(nullptr);
  EXPECT_FALSE(HasMainThreadDispatcherFactory());
  // Caught by hand instead of with EXPECT_THROW because the message is checked too. FAIL covers
  // the case where no exception comes.
  try {
    CreateMainThreadDispatcher();
    FAIL() << "no exception";
  } catch (const EQDException& e) {
    EXPECT_EQ(e.Message(), "No main-thread dispatcher is installed");
  }
}

}  // namespace
}  // namespace halyard
