// The development environment's embedded modes, offscreen: a caller's text debugged first
// straight through and then, its "Debugging Filter" entry checked, stopped at its first statement
// with the other windows disabled; a text that does not compile; the context statement added to
// an empty editor and asked for (also for "context" in lower case); the line-list comparison of
// EmbeddedIDE both ways and a save; EditGelloFromDSR showing the window once; and a request from
// a worker thread through the lower libraries' hand-over, blocking until the period ends and
// reusing the page of its context id.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cds/ide/GelloIDE_Impl.h"
#include "gello/GelloDebugHandOver.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/RegisterGelloUI.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "gello_ui/ide/ebGelloV2IDE.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiPackageManagers.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kEmbeddedRule = "let n : Integer = 2\nn * 3\n";

// Waits for `done`, serving the event loop; false when it did not come within `ms`.
bool EmbeddedWaitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Runs `step` once `ready` holds (at the latest after ten seconds), from the event loop of
// whatever nested period is running; nothing runs once `owner` is gone.
void EmbeddedWhen(QObject* owner, std::function<bool()> ready, std::function<void()> step) {
  auto poll = std::make_shared<std::function<void()>>();
  auto tries = std::make_shared<int>(0);
  *poll = [owner, ready = std::move(ready), step = std::move(step), poll, tries] {
    if (ready() || ++*tries > 1000) {
      step();
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, owner, *poll);
  };
  QTimer::singleShot(0, owner, *poll);
}

// Counts the window's showings and closes it each time, once its modal period has begun.
class TEmbeddedShowCloser : public QObject {
 public:
  explicit TEmbeddedShowCloser(QWidget& window) : FWindow(window) { window.installEventFilter(this); }
  ~TEmbeddedShowCloser() override { FWindow.removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &FWindow && event->type() == QEvent::Show) {
      ++Shown;
      QTimer::singleShot(50, this, [this] { FWindow.close(); });
    }
    return QObject::eventFilter(watched, event);
  }
  int Shown = 0;

 private:
  QWidget& FWindow;
};

std::string EmbeddedResultText(const TRef<IOCLAny>& result) {
  TRef<IRTTIClassInstance> value = Supports<IRTTIClassInstance>(result);
  return value ? value->GetasString() : std::string("<null>");
}

class GelloIDEEmbeddedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterGello();
    SetGelloIDEFormFactory([this] {
      TGELLO_IDE* made = MakeIDE().release();
      Made.push_back(made);
      return made;
    });
  }
  void TearDown() override {
    ReleaseDebugIDE();
    SetGelloIDEFormFactory(nullptr);
  }
  // A window over the test's settings folder whose questions the test answers.
  std::unique_ptr<TGELLO_IDE> MakeIDE() {
    auto ide = std::make_unique<TGELLO_IDE>(Folder.Path());
    ide->Prompts().AskYesNo = [this](const std::string& caption, const std::string& question) {
      Questions.push_back(caption + ": " + question);
      return Agree;
    };
    ide->Prompts().AskSave = [this](const std::string&, const std::string& question) {
      Questions.push_back(question);
      return TGelloSaveAnswer::No;
    };
    ide->Prompts().AskOpenFile = [](const std::string&, const std::string&, std::string&) { return false; };
    ide->Prompts().ShowError = [this](const std::string& message) { Errors.push_back(message); };
    ide->Prompts().ShowWarning = [this](const std::string&, const std::string& message) { Errors.push_back(message); };
    return ide;
  }
  static QListWidgetItem* FilterEntry(TGELLO_IDE& ide, const std::string& contextID) {
    auto* list = ide.findChild<QListWidget*>("rzCheckListDebugFilter");
    const QList<QListWidgetItem*> found = list->findItems(QString::fromStdString(contextID), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
  }
  static bool StoppedInPeriod(TGELLO_IDE& ide) {
    return ide.EmbeddedDebugging() && !ide.Running() && ide.RunState().State() == TGelloRunState::Paused;
  }

  ScopedFolder Folder;
  std::vector<std::string> Questions;
  std::vector<std::string> Errors;
  std::vector<TGELLO_IDE*> Made;
  bool Agree = true;
};

TEST_F(GelloIDEEmbeddedTest, FirstDebugRunsStraightThroughThenTheCheckedEntryStopsAtTheFirstStatement) {
  auto ide = MakeIDE();
  TRef<IRTTIGlobals> globals = ide->BaseGlobals();
  TStringList source;
  source.SetText(kEmbeddedRule);

  TRef<IOCLAny> first = ide->EmbeddedDebug(source, nullptr, globals, "rule/1", false);
  EXPECT_EQ(EmbeddedResultText(first), "6");
  EXPECT_TRUE(ide->Embedded());
  EXPECT_FALSE(ide->EmbeddedDebugging());
  ASSERT_TRUE(ide->FindMemoByEmbeddedID("rule/1"));
  EXPECT_EQ(ide->MemoCount(), 1) << "the untouched new page made way";
  QListWidgetItem* entry = FilterEntry(*ide, "rule/1");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->checkState(), Qt::Unchecked);

  // Checked, the next request steps: it stops at the first statement with the other windows
  // disabled until "Resume...".
  entry->setCheckState(Qt::Checked);
  QWidget other;
  other.show();
  bool otherEnabledInPeriod = true;
  int markerInPeriod = -2;
  EmbeddedWhen(ide.get(), [&] { return StoppedInPeriod(*ide); },
               [&] {
                 otherEnabledInPeriod = other.isEnabled();
                 markerInPeriod = ide->CurrentMemo()->Memo()->LineMarker();
                 EXPECT_TRUE(ide->Action("actProgramResume")->isEnabled());
                 ide->Action("actProgramResume")->trigger();
               });
  TRef<IOCLAny> second = ide->EmbeddedDebug(source, nullptr, globals, "rule/1", false);
  EXPECT_EQ(markerInPeriod, 0);
  EXPECT_FALSE(otherEnabledInPeriod);
  EXPECT_TRUE(other.isEnabled());
  EXPECT_EQ(EmbeddedResultText(second), "6") << "resumed, the program ran to its end";
  EXPECT_FALSE(ide->EmbeddedDebugging());
  EXPECT_EQ(ide->MemoCount(), 1);
}

TEST_F(GelloIDEEmbeddedTest, ATextThatDoesNotCompileGivesNullAndLeavesTheMessages) {
  auto ide = MakeIDE();
  TStringList source;
  source.SetText("let n : Integer = \n");
  EXPECT_FALSE(ide->EmbeddedDebug(source, nullptr, ide->BaseGlobals(), "broken", false));
  EXPECT_FALSE(ide->MessageLines().empty());

  // Stepped too: the period waits for the user, who ends it with "Resume...".
  FilterEntry(*ide, "broken")->setCheckState(Qt::Checked);
  EmbeddedWhen(ide.get(), [&] { return ide->EmbeddedDebugging(); }, [&] { ide->ResumeEmbeddedDebug(); });
  EXPECT_FALSE(ide->EmbeddedDebug(source, nullptr, ide->BaseGlobals(), "broken", false));
  EXPECT_FALSE(ide->MessageLines().empty());
}

TEST_F(GelloIDEEmbeddedTest, APageKeepsACopyOfTheCallersLinesOnceTheCallReturns) {
  auto ide = MakeIDE();
  auto callerLines = std::make_unique<TStringList>();
  callerLines->SetText(kEmbeddedRule);
  ide->EmbeddedDebug(*callerLines, nullptr, ide->BaseGlobals(), "rule/kept", false);
  TGelloTabSheet* page = ide->FindMemoByEmbeddedID("rule/kept");
  ASSERT_TRUE(page);
  EXPECT_NE(page->EmbeddedSource(), callerLines.get());
  callerLines.reset();
  // A save after the call reaches the page's copy, not the list the caller let go.
  page->Memo()->SetText("1 + 1");
  page->SetModified(true);
  EXPECT_TRUE(ide->SaveEmbedded());
  EXPECT_FALSE(page->Modified());
  EXPECT_EQ(page->EmbeddedSource()->Text(), "1 + 1\r\n");

  // The next request for the id saves into its own caller's lines while it runs.
  TStringList next;
  next.SetText(kEmbeddedRule);
  FilterEntry(*ide, "rule/kept")->setCheckState(Qt::Checked);
  EmbeddedWhen(ide.get(), [&] { return StoppedInPeriod(*ide); },
               [&] {
                 page->Memo()->SetText("7");
                 ide->SaveEmbedded();
                 ide->ResumeEmbeddedDebug();
               });
  ide->EmbeddedDebug(next, nullptr, ide->BaseGlobals(), "rule/kept", false);
  EXPECT_EQ(next.Text(), "7\r\n");
  EXPECT_NE(page->EmbeddedSource(), &next);
}

TEST_F(GelloIDEEmbeddedTest, HidingOrClosingTheWindowEndsThePeriodAndDropsTheStoppedRun) {
  auto ide = MakeIDE();
  TStringList source;
  source.SetText(kEmbeddedRule);
  ide->EmbeddedDebug(source, nullptr, ide->BaseGlobals(), "rule/hidden", false);
  FilterEntry(*ide, "rule/hidden")->setCheckState(Qt::Checked);
  bool stopped = false;
  EmbeddedWhen(ide.get(), [&] { return StoppedInPeriod(*ide); },
               [&] {
                 stopped = StoppedInPeriod(*ide);
                 ide->hide();
               });
  ide->EmbeddedDebug(source, nullptr, ide->BaseGlobals(), "rule/hidden", false);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(ide->EmbeddedDebugging());
  EXPECT_NE(ide->RunState().State(), TGelloRunState::Paused) << "the next request starts afresh";

  // It does: shown again, the next request stops at the first statement once more.
  int marker = -2;
  EmbeddedWhen(ide.get(), [&] { return StoppedInPeriod(*ide); },
               [&] {
                 marker = ide->CurrentMemo()->Memo()->LineMarker();
                 ide->ResumeEmbeddedDebug();
               });
  EXPECT_EQ(EmbeddedResultText(ide->EmbeddedDebug(source, nullptr, ide->BaseGlobals(), "rule/hidden", false)), "6");
  EXPECT_EQ(marker, 0);

  // Closed while stopped: the page goes with the window's pages, and so does the run.
  EmbeddedWhen(ide.get(), [&] { return StoppedInPeriod(*ide); }, [&] { ide->close(); });
  EXPECT_FALSE(ide->EmbeddedDebug(source, nullptr, ide->BaseGlobals(), "rule/hidden", false));
  EXPECT_FALSE(ide->FindMemoByEmbeddedID("rule/hidden"));
  EXPECT_NE(ide->RunState().State(), TGelloRunState::Paused);
  EXPECT_FALSE(FilterEntry(*ide, "rule/hidden"));
}

// Knows one module, "Lib", by its text.
class TEmbeddedLibManager : public TBasePackageManager {
 public:
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool) override {
    fileName.clear();
    return name == "Lib" ? std::string("1 + 1\n") : std::string();
  }
};

TEST_F(GelloIDEEmbeddedTest, ModulesOpenAsFilesOrThroughThePackageManager) {
  auto ide = MakeIDE();
  // Outside an embedded page a file opens as a file.
  const std::string file = Folder.Write("module.gello", "2 + 2\n");
  ASSERT_TRUE(ide->OpenModule(file, nullptr));
  EXPECT_EQ(ide->CurrentMemo()->ModuleURI(), file);
  EXPECT_FALSE(ide->CurrentMemo()->IsEmbedded());

  // From an embedded page the page's package manager gives the module, in an embedded page of
  // its own hooked to the page that asked.
  auto manager = MakeRef<TEmbeddedLibManager>();
  auto rule = MakeRef<TGelloStringEditorContext>("rule/uses-lib", "3 + 3", false);
  ide->EmbeddedLoad(TRef<IGelloEditorContext>(rule.get()), nullptr, ide->BaseGlobals(), false,
                    TRef<IRTTIPackageManager>(manager.get()), true);
  TGelloTabSheet* asking = ide->CurrentMemo();
  EXPECT_EQ(ide->PackageManager().get(), static_cast<IRTTIPackageManager*>(manager.get()));
  EXPECT_FALSE(ide->OpenModule("Unknown", nullptr));
  EXPECT_EQ(ide->CurrentMemo(), asking);
  TGelloTabSheet* lib = ide->OpenModuleTab("Lib");
  ASSERT_TRUE(lib);
  EXPECT_NE(lib, asking);
  EXPECT_EQ(ide->FindMemoByEmbeddedID("Lib"), lib);
  EXPECT_EQ(lib->GetSourceCode(), "1 + 1\n");
  EXPECT_EQ(lib->RootModule(), asking);
  // Open already: the same page again.
  EXPECT_EQ(ide->OpenModuleTab("Lib"), lib);
  EXPECT_EQ(ide->OpenModuleTab("rule/uses-lib"), asking);
  EXPECT_EQ(ide->CurrentMemo(), asking);
  EXPECT_FALSE(ide->FindMemoByEmbeddedID("rule/none"));
  EXPECT_FALSE(ide->ActivateEmbedded("", true));
  // A double click on a "Debugging Filter" entry brings its page forward.
  ide->OpenModuleTab("Lib");
  ASSERT_EQ(ide->CurrentMemo(), lib);
  QListWidgetItem* entry = FilterEntry(*ide, "rule/uses-lib");
  ASSERT_TRUE(entry);
  emit entry->listWidget()->itemDoubleClicked(entry);
  EXPECT_EQ(ide->CurrentMemo(), asking);
}

class GelloIDEContextStatementTest : public GelloIDEEmbeddedTest {
 protected:
  // An instance of "Bed" in the package "Ward" of the registry's globals.
  TRef<IRTTIClassInstance> WardBed() {
    TOCLClassRegistry& registry = OCLRegistry();
    if (!registry.GetPackage("Ward")) registry.RegisterPackage("Ward", {});
    TRef<IRTTIPackage> ward = registry.GetPackage("Ward");
    auto bed = MakeRef<TRTTIClass>("Bed", registry.Globals()->Get_Any());
    bed->SetClassKind(rtti_class);
    ward->AddMember(TRef<IRTTIElement>(static_cast<IRTTIElement*>(bed.get())));
    return TRef<IRTTIClass>(bed.get())->CreateInstance();
  }
};

TEST_F(GelloIDEContextStatementTest, AnEmptyEditorGetsThePackagedContextUnmodified) {
  auto ide = MakeIDE();
  TRef<IRTTIClassInstance> bed = WardBed();
  auto context = MakeRef<TGelloStringEditorContext>("", "", false);
  TRef<IGelloModule> module = ide->EmbeddedLoad(TRef<IGelloEditorContext>(context.get()), Supports<IOCLAny>(bed),
                                                OCLRegistry().Globals(), false, nullptr, true);
  ASSERT_TRUE(module);
  TGelloTabSheet* tab = ide->CurrentMemo();
  EXPECT_EQ(tab->Memo()->Text(), "Context Ward::Bed\n\n");
  EXPECT_FALSE(tab->Modified());
  EXPECT_TRUE(Questions.empty());
  EXPECT_EQ(ide->windowTitle().toStdString(), "[Embedded GELLO - Context Ward::Bed]");
  EXPECT_EQ(tab->TestData().get(), bed.get());
  EXPECT_TRUE(ide->isVisible()) << "not modal: the window shows itself";
  // The page is the module; the next load closes it, empty and unmodified.
  module = nullptr;

  // Without data no statement; the caption says so.
  auto bare = MakeRef<TGelloStringEditorContext>("", "", false);
  ide->EmbeddedLoad(TRef<IGelloEditorContext>(bare.get()), nullptr, nullptr, false, nullptr, false);
  EXPECT_EQ(ide->CurrentMemo()->Memo()->Text(), "");
  EXPECT_EQ(ide->windowTitle().toStdString(), "[Embedded GELLO - no context]");
}

TEST_F(GelloIDEContextStatementTest, AMissingStatementIsAddedOnlyWhenTheUserAgrees) {
  const struct {
    const char* Name;
    const char* Text;
    bool Agree;
    bool Asked;
    const char* After;
  } cases[] = {
      {"lower-case context, yes", "context Ward::Bed\n1\n", true, true, "Context Ward::Bed\n\ncontext Ward::Bed\n1\n"},
      {"lower-case context, no", "context Ward::Bed\n1\n", false, true, "context Ward::Bed\n1\n"},
      {"no statement, yes", "1 + 2\n", true, true, "Context Ward::Bed\n\n1 + 2\n"},
      {"a statement", "Context Ward::Bed\n1\n", true, false, "Context Ward::Bed\n1\n"},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto ide = MakeIDE();
    Questions.clear();
    Agree = c.Agree;
    TRef<IRTTIClassInstance> bed = WardBed();
    auto context = MakeRef<TGelloStringEditorContext>("rule/" + std::to_string(++id), c.Text, false);
    ide->EmbeddedLoad(TRef<IGelloEditorContext>(context.get()), Supports<IOCLAny>(bed), OCLRegistry().Globals(),
                      false, nullptr, false);
    EXPECT_EQ(ide->CurrentMemo()->Memo()->Text(), c.After);
    EXPECT_EQ(ide->CurrentMemo()->Modified(), c.Asked && c.Agree);
    EXPECT_EQ(Questions, c.Asked ? std::vector<std::string>{std::string(kAddContextCaption) + ": " +
                                                             kAddContextQuestion}
                                 : std::vector<std::string>{});
  }
}

TEST_F(GelloIDEEmbeddedTest, EmbeddedIDEComparesTheLineListWithTheCallersText) {
  const struct {
    const char* Name;
    const char* Before;
    const char* Typed;  // saved before closing; null: closed without saving
    bool Changed;
    const char* After;
  } cases[] = {
      {"ends with CR LF, closed", "1 + 2\r\n", nullptr, false, "1 + 2\r\n"},
      {"no final line break, closed", "1 + 2", nullptr, true, "1 + 2\r\n"},
      {"saved", "1 + 2\r\n", "4 + 5", true, "4 + 5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Made.clear();
    bool saveEnabled = false;
    QObject scope;
    EmbeddedWhen(&scope, [this] { return !Made.empty() && Made.back()->isVisible(); },
                 [this, &c, &saveEnabled] {
                   TGELLO_IDE* form = Made.back();
                   if (c.Typed) {
                     form->CurrentMemo()->Memo()->SetText(c.Typed);
                     form->CurrentMemo()->SetModified(true);
                     saveEnabled = form->Action("actSave")->isEnabled();
                     form->Action("actSave")->trigger();
                   }
                   form->close();
                 });
    std::string code = c.Before;
    EXPECT_EQ(TGELLO_IDE::EmbeddedIDE(code, nullptr, nullptr), c.Changed);
    EXPECT_EQ(code, c.After);
    ASSERT_EQ(Made.size(), 1u);
    if (c.Typed) {
      EXPECT_TRUE(saveEnabled) << "an embedded page saves to its owner";
    }
  }
}

TEST_F(GelloIDEEmbeddedTest, EditGelloFromDSRShowsTheWindowOnce) {
  auto ide = MakeIDE();
  int chosen = 0;
  bool answer = false;
  ide->Prompts().ChooseGelloFromDSR = [&](const std::string& contentType, TRef<IGelloEditorContext>& context) {
    ++chosen;
    EXPECT_EQ(contentType, "QAP_GELLO");
    if (answer) context = MakeRef<TGelloStringEditorContext>("repo/QAP_GELLO:7", "1 + 2", false);
    return answer;
  };
  EXPECT_FALSE(ide->EditGelloFromDSR("QAP_GELLO", nullptr));
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(ide->isVisible());

  answer = true;
  TEmbeddedShowCloser closer(*ide);
  EXPECT_TRUE(ide->EditGelloFromDSR("QAP_GELLO", nullptr));
  EmbeddedWaitFor([] { return false; }, 300);
  EXPECT_EQ(closer.Shown, 1);
  EXPECT_FALSE(ide->isVisible());
  EXPECT_EQ(ide->windowModality(), Qt::NonModal) << "modal only for its period";
}

TEST_F(GelloIDEEmbeddedTest, AWorkerThreadsRequestWaitsForThePeriodAndReusesThePage) {
  RegisterGelloUI();
  ASSERT_TRUE(GelloDebugHandlerRegistered());
  TStringList source;
  source.SetText(kEmbeddedRule);
  // The first request, on the main thread, opens the page and runs straight through.
  TGELLO_IDE* debugIDE = GetDebugIDE();
  ASSERT_EQ(Made.size(), 1u);
  EXPECT_EQ(debugIDE, Made.front());
  TRef<IRTTIGlobals> globals = debugIDE->BaseGlobals();
  EXPECT_EQ(EmbeddedResultText(DebugGelloInIDE(source, nullptr, globals, "archetype/rule", true)), "6");
  EXPECT_EQ(GetDebugIDE(), debugIDE);
  TGelloTabSheet* page = debugIDE->FindMemoByEmbeddedID("archetype/rule");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->Memo()->isReadOnly());
  FilterEntry(*debugIDE, "archetype/rule")->setCheckState(Qt::Checked);

  std::atomic<bool> finished{false};
  std::string workerResult;
  std::string workerError;
  TStringList workerSource;
  workerSource.SetText(kEmbeddedRule);
  // The period runs inside the main thread's event loop: what the user does in it comes from
  // there.
  bool stopped = false;
  bool finishedInPeriod = true;
  int pagesInPeriod = 0;
  TGelloTabSheet* currentInPeriod = nullptr;
  EmbeddedWhen(debugIDE, [&] { return StoppedInPeriod(*debugIDE); },
               [&] {
                 stopped = StoppedInPeriod(*debugIDE);
                 finishedInPeriod = finished;
                 pagesInPeriod = debugIDE->MemoCount();
                 currentInPeriod = debugIDE->CurrentMemo();
                 debugIDE->Action("actProgramResume")->trigger();
               });
  std::thread worker([&] {
    try {
      workerResult = EmbeddedResultText(
          DebugGelloWithHandler(workerSource, nullptr, globals, "archetype/rule", true));
    } catch (const std::exception& e) {
      workerError = e.what();
    }
    finished = true;
  });
  EXPECT_TRUE(EmbeddedWaitFor([&] { return finished.load(); }, 20000));
  worker.join();
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(finishedInPeriod) << "the worker waits for the debugging period";
  EXPECT_EQ(pagesInPeriod, 1);
  EXPECT_EQ(currentInPeriod, page) << "the page of the context id is used again";
  EXPECT_EQ(workerError, "");
  EXPECT_EQ(workerResult, "6");
  EXPECT_EQ(Made.size(), 1u) << "one debug window for the process";

  UnregisterGelloUI();
  EXPECT_FALSE(GelloDebugHandlerRegistered());
  EXPECT_THROW(DebugGelloWithHandler(source, nullptr, globals, "archetype/rule", true), Exception);
}

}  // namespace
}  // namespace halyard
