// The development environment's embedded modes: texts that other parts of the program hold,
// opened in pages of their own (one per context id) to be edited, loaded from the repository or
// debugged, the modal period, and the modules that compiling or a message brings in.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QEventLoop>
#include <QListWidget>
#include <QPointer>
#include <QShowEvent>

#include <memory>
#include <vector>

#include "cds/ide/GelloIDE_Impl.h"
#include "core/SysUtils.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/dialogs/FLoadFromDSR.h"
#include "gello_ui/dialogs/GelloWizardTerminologyLookups.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "gello_ui/ide/ebGelloV2IDE.h"
#include "platform/Paths.h"
#include "rtti/model/RTTIElementIntf.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// The editor context over a caller's lines. The window keeps its pages after the call that
// opened them, while the caller's list may go when the call returns: at that point the context
// takes a copy of the lines, so that a later save writes into the copy, never into a freed list.
class TEmbeddedCallerContext : public TGelloEditorContext {
 public:
  TEmbeddedCallerContext(std::string contextID, TStringList* source, bool readOnly)
      : TGelloEditorContext(std::move(contextID), source, readOnly) {}
  // The caller's lines again, for the length of a new call.
  void AttachCallerLines(TStringList* source) { FGelloSource = source; }
  void DetachCallerLines() {
    if (!FGelloSource || FGelloSource == &FKept) return;
    FKept.Assign(*FGelloSource);
    FGelloSource = &FKept;
  }

 private:
  TStringList FKept;
};

TEmbeddedCallerContext* EmbeddedCallerContextOf(TGelloTabSheet* tab) {
  return tab ? dynamic_cast<TEmbeddedCallerContext*>(tab->EditorContext().get()) : nullptr;
}

// Lets the callers' lines go when a call ends, however it ends.
class TEmbeddedCallerLines {
 public:
  TEmbeddedCallerLines() = default;
  TEmbeddedCallerLines(const TEmbeddedCallerLines&) = delete;
  TEmbeddedCallerLines& operator=(const TEmbeddedCallerLines&) = delete;
  ~TEmbeddedCallerLines() {
    for (const TRef<IGelloEditorContext>& context : FContexts)
      if (auto* caller = dynamic_cast<TEmbeddedCallerContext*>(context.get())) caller->DetachCallerLines();
  }
  void Hold(TEmbeddedCallerContext* context) {
    if (context) FContexts.push_back(TRef<IGelloEditorContext>(context));
  }

 private:
  std::vector<TRef<IGelloEditorContext>> FContexts;
};

// Ends a nested loop when the window it watches is hidden.
class TEmbeddedHideWatcher : public QObject {
 public:
  explicit TEmbeddedHideWatcher(QEventLoop& loop) : FLoop(loop) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) FLoop.quit();
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& FLoop;
};

// Every other visible top-level window disabled while it lives; those it disabled come back.
class TEmbeddedOtherWindowsDisabled {
 public:
  explicit TEmbeddedOtherWindowsDisabled(QWidget* keep) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window == keep || !window->isVisible() || !window->isEnabled()) continue;
      window->setEnabled(false);
      FDisabled.emplace_back(window);
    }
    keep->setEnabled(true);
  }
  TEmbeddedOtherWindowsDisabled(const TEmbeddedOtherWindowsDisabled&) = delete;
  TEmbeddedOtherWindowsDisabled& operator=(const TEmbeddedOtherWindowsDisabled&) = delete;
  ~TEmbeddedOtherWindowsDisabled() {
    for (const QPointer<QWidget>& window : FDisabled)
      if (window) window->setEnabled(true);
  }

 private:
  std::vector<QPointer<QWidget>> FDisabled;
};

// Serves a nested event loop until `window` is hidden or the loop, published in `slot` while it
// runs, is told to quit.
void RunEmbeddedNestedLoop(QWidget& window, QEventLoop*& slot) {
  QEventLoop loop;
  TEmbeddedHideWatcher watcher(loop);
  window.installEventFilter(&watcher);
  slot = &loop;
  loop.exec();
  slot = nullptr;
  window.removeEventFilter(&watcher);
}

bool SameEmbeddedObject(const void* a, const void* b) { return a == b; }

// The name of the data's type, after its package's name and "::" when the globals hold the type
// in a package of their own.
std::string EmbeddedContextName(const TRef<IRTTIClassInstance>& data, const TRef<IRTTIGlobals>& globals) {
  TRef<IRTTIClass> type = data ? data->GetInstanceType() : nullptr;
  if (!type) return std::string();
  std::string name = type->GetName();
  if (!globals) return name;
  TRef<IRTTIPackage> package =
      Supports<IRTTIPackage>(globals->FindContainer(TRef<IRTTIElement>(static_cast<IRTTIElement*>(type.get()))));
  if (package && !package->GetName().empty() &&
      !SameEmbeddedObject(dynamic_cast<const void*>(package.get()), dynamic_cast<const void*>(globals.get())))
    name = package->GetName() + "::" + name;
  return name;
}

}  // namespace

void TGELLO_IDE::HookEmbeddedModes() {
  // The rule wizard's look-ups are the process's: the first window registers them.
  EnsureFrameworkLookups();
  connect(FDebugFilter, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ActivateEmbedded(item->text().toStdString(), true); });
}

void TGELLO_IDE::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous() || !FEmbedded) return;
  TGelloTabSheet* tab = CurrentMemo();
  if (tab && tab->Memo() && !tab->Memo()->Text().empty()) Action("actProgramCompile")->trigger();
}

// ---------------------------------------------------------------------------------------------
// Pages of editor contexts

TGelloTabSheet* TGELLO_IDE::FindMemoByEmbeddedID(const std::string& contextID) const {
  for (int i = 0; i < MemoCount(); ++i) {
    TGelloTabSheet* tab = Memos(i);
    if (tab && tab->EditorContext() && tab->EmbeddedID() == contextID) return tab;
  }
  return nullptr;
}

bool TGELLO_IDE::ActivateEmbedded(const std::string& contextID, bool refresh) {
  if (contextID.empty()) return false;
  TGelloTabSheet* tab = FindMemoByEmbeddedID(contextID);
  if (!tab) return false;
  FTabs->SetCurrent(tab);
  ActivateMemo(refresh);
  return true;
}

bool TGELLO_IDE::SaveEmbedded() {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->IsEmbedded()) return false;
  return tab->SaveEmbedded();
}

TRef<IRTTIPackageManager> TGELLO_IDE::PackageManager() {
  TGelloTabSheet* tab = CurrentMemo();
  if (tab && tab->GelloYacc())
    if (TRef<IRTTIPackageManager> manager = tab->GelloYacc()->PackageManager()) return manager;
  return IDEPackageManager();
}

TRef<IGelloModule> TGELLO_IDE::EmbeddedLoad(const TRef<IGelloEditorContext>& editorContext,
                                            const TRef<IOCLAny>& contextData,
                                            const TRef<IRTTIGlobals>& baseGlobals, bool modal,
                                            const TRef<IRTTIPackageManager>& packageManager, bool doCompile) {
  SetEmbedded(true);
  if (!isVisible() && !modal) show();
  const TRef<IRTTIClassInstance> data = Supports<IRTTIClassInstance>(contextData);
  const std::string contextID = editorContext ? editorContext->GetContextID() : std::string();
  if (ActivateEmbedded(contextID, true)) {
    CurrentMemo()->SetTestData(data);
  } else {
    FTabs->CloseEmptyMemo();
    FTabs->NewEmbeddedMemo(editorContext, data, baseGlobals, doCompile, packageManager);
  }
  QPointer<TGelloTabSheet> tab = CurrentMemo();
  std::string contextName;
  if (data && tab && tab->Memo()) {
    contextName = EmbeddedContextName(data, baseGlobals);
    const std::string header = kContextStatementStart + contextName;
    TGelloMemo* memo = tab->Memo();
    const std::string text = memo->Text();
    if (text.empty()) {
      memo->SetText(header + "\n\n");
      tab->SetModified(false);
    } else if (text.find(kContextStatementStart) == std::string::npos &&
               FPrompts.AskYesNo(kAddContextCaption, kAddContextQuestion)) {
      // The letter case counts: "context" alone is no statement.
      memo->SetText(header + "\n\n" + text);
      tab->SetModified(true);
    }
  }
  if (contextID.empty())
    setWindowTitle(QString::fromStdString(data ? Format(kEmbeddedCaptionContext, {contextName})
                                               : std::string(kEmbeddedCaptionNoContext)));
  if (tab) tab->SetTestData(data);
  if (modal) RunModal();
  // Closing the window closes its pages: a page gone by now is no module to hand back.
  return tab ? TRef<IGelloModule>(static_cast<IGelloModule*>(tab.data())) : nullptr;
}

void TGELLO_IDE::EmbeddedEdit(TStringList& gelloSource, const TRef<IOCLAny>& contextData,
                              const TRef<IRTTIGlobals>& baseGlobals, const std::string& contextID) {
  TEmbeddedCallerLines lines;
  auto context = MakeRef<TEmbeddedCallerContext>(contextID, &gelloSource, false);
  lines.Hold(context.get());
  // A page already open for the id edits these lines now.
  if (!contextID.empty())
    if (TEmbeddedCallerContext* open = EmbeddedCallerContextOf(FindMemoByEmbeddedID(contextID))) {
      open->AttachCallerLines(&gelloSource);
      lines.Hold(open);
    }
  EmbeddedLoad(TRef<IGelloEditorContext>(context.get()), contextData, baseGlobals, true, nullptr, true);
}

bool TGELLO_IDE::EmbeddedIDE(std::string& gelloCode, const TRef<IOCLAny>& contextData,
                             const TRef<IRTTIGlobals>& baseGlobals) {
  std::unique_ptr<TGELLO_IDE> form(MakeGelloIDEForm());
  TStringList lines;
  lines.SetText(gelloCode);
  form->EmbeddedEdit(lines, contextData, baseGlobals, std::string());
  form.reset();
  // The lines end each with CR LF: a text without a final line break comes back with one.
  const std::string text = lines.Text();
  if (text == gelloCode) return false;
  gelloCode = text;
  return true;
}

bool TGELLO_IDE::EditGelloFromDSR(const std::string& contentType, const TRef<IRTTIClassInstance>& contextData) {
  TRef<IGelloEditorContext> context;
  const bool chosen = FPrompts.ChooseGelloFromDSR ? FPrompts.ChooseGelloFromDSR(contentType, context)
                                                  : TfrmLoadGelloFromDSR::LoadGelloFromDSR(contentType, context);
  if (!chosen || !context) return false;
  // The modal load is the one modal period: the window does not come back once the user closed it.
  EmbeddedLoad(context, Supports<IOCLAny>(contextData), BaseGlobals(), true, DSRIDEPackageManager(), true);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The modal period

void TGELLO_IDE::RunModal() {
  if (FModalLoop) return;
  QPointer<QWidget> previous = QApplication::activeWindow();
  const bool wasVisible = isVisible();
  std::unique_ptr<TEmbeddedOtherWindowsDisabled> others;
  if (wasVisible) {
    others = std::make_unique<TEmbeddedOtherWindowsDisabled>(this);
    activateWindow();
  } else {
    // Over the window that asked (the one in front without it), which has the focus back after.
    BelongToWindow(*this, ShownOwnerWindow(previous));
    setWindowModality(Qt::ApplicationModal);
    show();
  }
  if (isVisible()) RunEmbeddedNestedLoop(*this, FModalLoop);
  if (!wasVisible && !isVisible()) setWindowModality(Qt::NonModal);
  others.reset();
  if (previous && previous != this) previous->activateWindow();
}

// ---------------------------------------------------------------------------------------------
// Debugging a caller's text

bool TGELLO_IDE::EmbeddedDebugging() const { return Action("actProgramResume")->isEnabled(); }

void TGELLO_IDE::SetEmbeddedDebugging(bool value) { Action("actProgramResume")->setEnabled(value); }

void TGELLO_IDE::ResumeEmbeddedDebug() {
  if (!EmbeddedDebugging()) return;
  FEmbeddedDebugComplete = true;
  if (FEmbeddedDebugLoop) FEmbeddedDebugLoop->quit();
}

void TGELLO_IDE::EmbeddedRunEnded() {
  if (!EmbeddedDebugging()) return;
  FEmbeddedDebugComplete = true;
  if (FEmbeddedDebugLoop) FEmbeddedDebugLoop->quit();
}

void TGELLO_IDE::RunEmbeddedDebugPeriod() {
  TEmbeddedOtherWindowsDisabled others(this);
  if (FEmbeddedDebugComplete || !isVisible()) return;
  RunEmbeddedNestedLoop(*this, FEmbeddedDebugLoop);
}

TRef<IOCLAny> TGELLO_IDE::EmbeddedDebug(TStringList& gelloSource, const TRef<IOCLAny>& contextData,
                                        const TRef<IRTTIGlobals>& baseGlobals, const std::string& contextID,
                                        bool readOnly) {
  SetEmbedded(true);
  if (!isVisible()) show();
  ShowDockPanel("Debugging Filter");
  const TRef<IRTTIClassInstance> data = Supports<IRTTIClassInstance>(contextData);
  const QList<QListWidgetItem*> entries = FDebugFilter->findItems(QString::fromStdString(contextID), Qt::MatchExactly);
  bool interactive = entries.isEmpty() || entries.first()->checkState() == Qt::Checked;

  TEmbeddedCallerLines lines;
  if (interactive) {
    if (TGelloTabSheet* open = FindMemoByEmbeddedID(contextID)) {
      FTabs->SetCurrent(open);
      ActivateMemo(true);
      open->SetTestData(data);
      if (TEmbeddedCallerContext* caller = EmbeddedCallerContextOf(open)) {
        caller->AttachCallerLines(&gelloSource);
        lines.Hold(caller);
      }
    } else {
      FTabs->CloseEmptyMemo();
      auto context = MakeRef<TEmbeddedCallerContext>(contextID, &gelloSource, readOnly);
      lines.Hold(context.get());
      FTabs->NewEmbeddedMemo(TRef<IGelloEditorContext>(context.get()), data, baseGlobals, true, IDEPackageManager());
      // A text seen for the first time runs straight through; its entry now waits unchecked.
      interactive = false;
    }
  }

  TRef<IOCLAny> result;
  if (interactive) {
    SetEmbeddedDebugging(true);
    FEmbeddedDebugComplete = false;
    QPointer<TGelloTabSheet> tab = CurrentMemo();
    if (tab && tab->GelloYacc() && tab->GelloYacc()->BaseGlobals().get() != baseGlobals.get()) {
      tab->GelloYacc()->SetBaseGlobals(baseGlobals);
      Compile(false);
    }
    Run(true);
    RunEmbeddedDebugPeriod();
    if (tab && tab->Compiled()) {
      TRef<IGelloVMDebug> vm = tab->vm();
      auto paused = [this, &vm] {
        return FRun.VM().get() == vm.get() && FRun.State() == TGelloRunState::Paused && vm->Getrunning();
      };
      if (FEmbeddedDebugComplete) {
        // "Resume..." on a stopped program runs it to its end (each stop at a breakpoint too).
        for (int round = 0; round < 10000 && paused(); ++round) {
          FTabs->SetCurrent(tab);
          Run(false);
          if (!WaitForRunToSettle()) break;
        }
      } else if (paused()) {
        // Hidden while stopped: the run is dropped, so that the next request starts afresh.
        ResetRun();
      }
      result = vm->GetLastResult();
    } else if (FRun.State() == TGelloRunState::Paused) {
      // The page went with its program stopped (closing the window closes its pages): the run
      // goes too.
      FStepper.stop();
      FRun.Reset();
      SetRunning(false);
    }
  } else {
    setEnabled(true);
    TGelloTabSheet* tab = FindMemoByEmbeddedID(contextID);
    if (tab && tab->Compiled()) {
      if (tab->GelloYacc() && tab->GelloYacc()->BaseGlobals().get() != baseGlobals.get()) {
        tab->GelloYacc()->SetBaseGlobals(baseGlobals);
        FTabs->SetCurrent(tab);
        Compile(false);
      }
      tab->SetTestData(data);
      tab->SetDataExplorerRoot(data);
      tab->SetVars(TRef<IRTTIClassInstance>(TGelloRunPresenter::NewResultsTuple().get()));
      result = tab->Execute();
      if (tab == CurrentMemo()) {
        tab->SetResultsExplorerRoot(tab->Vars());
        RefreshExplorers();
        ShowDockPanel("Results Explorer");
      }
    }
  }
  SetEmbeddedDebugging(false);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Modules

bool TGELLO_IDE::OpenModule(const std::string& name, const TRef<IRTTIGlobals>& globals) {
  TGelloTabSheet* tab = CurrentMemo();
  if ((!tab || !tab->IsEmbedded()) && FileExists(name)) return OpenFile(name, false);
  TRef<IRTTIPackageManager> manager = PackageManager();
  if (!manager) return false;
  std::string fileName;
  const std::string source = manager->GetPackageSource(name, fileName, false);
  if (source.empty()) return false;
  TRef<IGelloEditorContext> context;
  if (TRef<IGelloIDEPackageManager> ideManager = Supports<IGelloIDEPackageManager>(manager))
    context = ideManager->CreateEditorContext(name);
  if (!context) context = MakeRef<TGelloStringEditorContext>(name, source, false);
  EmbeddedLoad(context, nullptr, globals, false, manager, true);
  return true;
}

void TGELLO_IDE::OpenModule(const std::string& location) { OpenModule(location, Globals()); }

TGelloTabSheet* TGELLO_IDE::OpenModuleTab(const std::string& uri) {
  TGelloTabSheet* previous = CurrentMemo();
  if (TGelloTabSheet* tab = FTabs->FindModule(uri)) {
    if (tab != previous) {
      FTabs->SetCurrent(tab);
      ActivateMemo(false);
    }
    return tab;
  }
  OpenModule(uri, Globals());
  TGelloTabSheet* tab = uri.empty() ? nullptr : FTabs->FindModule(uri);
  if (tab && previous && tab != previous) tab->HookRootMemo(previous);
  return tab;
}

}  // namespace halyard
