// The main window: panels, actions and menus, settings and layout, compiling, running on the
// stepper timer, remote runs and test data.
#include "gello_ui/ide/FGelloIDE.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <iostream>
#include <new>

#include "cds/GelloStartup.h"
#include "cds/ide/GelloIDE_Impl.h"
#include "cds/modeldata/GelloDataIOImpl.h"
#include "cds/modeldata/VMRHL7V2ModelIO.h"
#include "cds/packages/GelloPackageManagers.h"
#include "cds/runners/VMRCache.h"
#include "cds/runners/ebGelloRemote.h"
#include "cds/runners/ebGelloRemoteHL7.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "gello_ui/editor/GelloCompletionPopup.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/editor/GelloTokenHints.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "gello_ui/models/KnownPackages.h"
#include "gello_ui/models/ModelExplorer.h"
#include "gello_ui/repository/fraGelloDSRepository.h"
#include "ocl/ebOCLImpl.h"
#include "platform/Paths.h"
#include "rtti/model/RttiSupport.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

QString IdeQ(const std::string& text) { return QString::fromStdString(text); }

// The editor's lines with one byte per character, so that positions counted on them are the
// editor's own; what matters of a character is only whether it is a blank.
std::vector<std::string> IdeEditorLines(const QTextDocument& document) {
  std::vector<std::string> lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    std::string line(static_cast<std::size_t>(text.size()), 'x');
    for (qsizetype i = 0; i < text.size(); ++i)
      if (text[i] == QLatin1Char(' ')) line[static_cast<std::size_t>(i)] = ' ';
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<int> IdeLineLengths(const QTextDocument& document) {
  std::vector<int> lengths;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    lengths.push_back(static_cast<int>(block.text().size()));
  return lengths;
}

TGelloMessageKind IdeMarkKind(const std::string& kind) {
  if (kind == "warning:") return TGelloMessageKind::Warning;
  if (kind == "error:" || kind == "fatal:" || kind == "exception:") return TGelloMessageKind::Error;
  return TGelloMessageKind::Hint;
}

std::string IdePanelObjectName(const std::string& caption) {
  std::string name = "dxDockPanel_";
  for (char c : caption)
    if (c != ' ') name += c;
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and destruction

TGELLO_IDE::TGELLO_IDE(const std::string& settingsFolder, QWidget* parent)
    : QMainWindow(parent),
      FSettings(IncludeTrailingPathDelimiter(settingsFolder.empty() ? TindleSettingsFolder() : settingsFolder) +
                    kTindleIniFileName,
                FolderOfFile(ExecutablePath())),
      FSettingsFolder(settingsFolder.empty() ? TindleSettingsFolder() : settingsFolder),
      FRun(*this) {
  setObjectName("TGELLO_IDE");
  setWindowTitle(kIDECaption);
  RegisterGelloIDE(TRef<IGelloIDE>(this));

  FPrompts.AskSave = [this](const std::string& caption, const std::string& question) {
    const auto answer =
        ShowPlainMessageBox(QMessageBox::Question, this, IdeQ(caption), IdeQ(question),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return TGelloSaveAnswer::Yes;
    if (answer == QMessageBox::No) return TGelloSaveAnswer::No;
    return TGelloSaveAnswer::Cancel;
  };
  FPrompts.AskYesNo = [this](const std::string& caption, const std::string& question) {
    return ShowPlainMessageBox(QMessageBox::Question, this, IdeQ(caption), IdeQ(question),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  FPrompts.AskOpenFile = [this](const std::string& title, const std::string& filter, std::string& fileName) {
    const QString chosen = QFileDialog::getOpenFileName(this, IdeQ(title), IdeQ(fileName), IdeQ(filter));
    if (chosen.isEmpty()) return false;
    fileName = chosen.toStdString();
    return true;
  };
  FPrompts.AskSaveFile = [this](const std::string& filter, std::string& fileName) {
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), IdeQ(fileName), IdeQ(filter));
    if (chosen.isEmpty()) return false;
    fileName = chosen.toStdString();
    return true;
  };
  FPrompts.AskText = [this](const std::string& caption, const std::string& prompt, std::string& text) {
    bool ok = false;
    const QString value = QInputDialog::getText(this, IdeQ(caption), AsPlainText(IdeQ(prompt)),
                                                QLineEdit::Normal, IdeQ(text), &ok);
    if (ok) text = value.toStdString();
    return ok;
  };
  FPrompts.ShowError = [this](const std::string& message) {
    ShowPlainMessageBox(QMessageBox::Critical, this, windowTitle(), IdeQ(message));
  };
  FPrompts.ShowWarning = [this](const std::string& caption, const std::string& message) {
    ShowPlainMessageBox(QMessageBox::Warning, this, IdeQ(caption), IdeQ(message));
  };

  MakePanels();
  MakeActions();
  MakeMenus();
  MakeDialogActions();
  FTabs = std::make_unique<TGelloIDETabs>(*this);

  // The model data formats, the record from HL7 v2 last.
  FModelFormats = CreateModelDataFormats();
  FModelFormats.push_back(TRef<IModelDataInputOutput>(MakeRef<TVMRv2HL7ModelInputOutput>().get()));
  for (const TRef<IModelDataInputOutput>& format : FModelFormats) RegisterModelDataIO(format);

  // Standard output goes into the Output panel while the window lives.
  FMemoTextOutput.SetMemo(FMemoOutput);
  FMemoTextOutput.AssignText(FOutputFile);
  FOutputFile.Rewrite();
  FCoutRedirect = std::make_unique<TStreamRedirect>(std::cout, FOutputFile);

  FSettings.Load();
  Action("actStopOnException")->setChecked(FSettings.StopOnExceptions());
  Action("actHideExceptions")->setChecked(FSettings.HideExceptions());
  Action("actDebugTiming")->setChecked(FSettings.DebugTiming());
  Action("actFastOptimizations")->setChecked(FSettings.FastOptimizations());
  Action("actNullChecking")->setChecked(FSettings.NullChecking());
  RebuildReopenMenu();

  RegisterDSGelloListFrame();
  RegisterStandardModels();
  HookEmbeddedModes();
  LoadLayout();

  FStepper.setInterval(0);
  connect(&FStepper, &QTimer::timeout, this, [this] { StepperTick(); });
  FTabs->New();
  UpdateRunActions();
}

TGELLO_IDE::~TGELLO_IDE() {
  FStepper.stop();
  FRun.Reset();
  while (FTabs->Count() > 0) {
    FTabs->SetCurrent(FTabs->Memos(FTabs->Count() - 1));
    if (!FTabs->CloseMemo(true)) break;
  }
  try {
    SaveLayout();
    FSettings.SaveIfModified();
  } catch (const std::exception&) {
    // A settings folder that cannot be written must not stop the window from closing.
  }
  if (FVMRSetupFrame) delete FVMRSetupFrame;
  FGlobals = nullptr;
  FRemoteGello = nullptr;
  for (const TRef<IModelDataInputOutput>& format : FModelFormats) UnregisterModelDataIO(format);
  FModelFormats.clear();
  FIDEPackageManager = nullptr;
  FFilePackageManager = nullptr;
  FDSRIDEPackageManager = nullptr;
  FGlobalsPackageManager = nullptr;
  ClearExplorerTrees();
  UnregisterStandardModels();
  FCoutRedirect.reset();
  FOutputFile.Close();
  try {
    if (GetGelloIDE().get() == static_cast<IGelloIDE*>(this)) UnregisterGelloIDE();
  } catch (const std::exception&) {
    // Nothing registered any more.
  }
}

void TGELLO_IDE::MakePanels() {
  setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
  for (const char* caption : kIDEPanelCaptions) {
    auto* dock = new QDockWidget(IdeQ(caption), this);
    dock->setObjectName(IdeQ(IdePanelObjectName(caption)));
    FPanels[caption] = dock;
  }
  FPageControl = new QTabWidget;
  FPageControl->setObjectName("RzPageControl1");
  FPageControl->setTabsClosable(true);
  FPageControl->setDocumentMode(true);
  connect(FPageControl, &QTabWidget::tabCloseRequested, this, [this](int index) {
    FTabs->SetCurrent(FTabs->Memos(index));
    FTabs->CloseMemo(false);
  });
  connect(FPageControl, &QTabWidget::currentChanged, this, [this](int) {
    TGelloTabSheet* tab = CurrentMemo();
    if (tab) ActivateMemo(tab->RootModule() == nullptr);
  });
  Panel("Editor")->setWidget(FPageControl);

  FModelExplorer = new TModelExplorerPanel;
  FModelExplorer->SetGlobalsSources([this] { return Globals(); }, [this] { return BaseGlobals(); });
  Panel("Model Explorer")->setWidget(FModelExplorer);
  FDataExplorer = MakeValueTreeView("DataExplorer", &FVirtualTreeRoot);
  Panel("Data Explorer")->setWidget(FDataExplorer);
  FResultsExplorer = MakeValueTreeView("ResultsExplorer", &FVirtualTreeRoot);
  Panel("Results Explorer")->setWidget(FResultsExplorer);
  FKnownPackages = new TKnownPackagesPanel;
  FKnownPackages->SetPackageManagerSource([this] { return IDEPackageManager(); });
  connect(FKnownPackages, &TKnownPackagesPanel::openPackageRequested, this,
          [this](const QString& location) {
            // A package file opens as a page; other locations (built-in packages) go to the host.
            if (FileExists(location.toStdString()))
              OpenFile(location.toStdString(), true);
            else
              OpenModule(location.toStdString());
          });
  Panel("Known Packages")->setWidget(FKnownPackages);
  FVMRExplorer = MakeValueTreeView("VMRExplorer", &FVirtualTreeRoot);
  Panel("VMR Data")->setWidget(FVMRExplorer);
  FStackExplorer = MakeValueTreeView("StackExplorer", &FVirtualTreeRoot);
  Panel("Stack")->setWidget(FStackExplorer);
  FDebugFilter = new QListWidget;
  FDebugFilter->setObjectName("rzCheckListDebugFilter");
  Panel("Debugging Filter")->setWidget(FDebugFilter);
  FVMRPIDHost = new QWidget;
  FVMRPIDHost->setObjectName("VMRPIDHost");
  new QVBoxLayout(FVMRPIDHost);
  FVMRPIDHost->layout()->setContentsMargins(0, 0, 0, 0);
  Panel("VMR PID")->setWidget(FVMRPIDHost);
  FErrorMessages = new QListWidget;
  FErrorMessages->setObjectName("ErrorMessages");
  FErrorMessages->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(FErrorMessages, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { GoToMessage(item->text().toStdString(), std::string(), true); });
  Panel("Messages")->setWidget(FErrorMessages);
  FMemoOutput = new QPlainTextEdit;
  FMemoOutput->setObjectName("MemoOutput");
  FMemoOutput->setReadOnly(true);
  Panel("Output")->setWidget(FMemoOutput);

  addDockWidget(Qt::LeftDockWidgetArea, Panel("Editor"));
  addDockWidget(Qt::RightDockWidgetArea, Panel("Model Explorer"));
  for (const char* caption : {"Data Explorer", "Results Explorer", "Known Packages", "VMR Data", "Stack"})
    tabifyDockWidget(Panel("Model Explorer"), Panel(caption));
  addDockWidget(Qt::RightDockWidgetArea, Panel("Debugging Filter"));
  tabifyDockWidget(Panel("Debugging Filter"), Panel("VMR PID"));
  addDockWidget(Qt::BottomDockWidgetArea, Panel("Messages"));
  tabifyDockWidget(Panel("Messages"), Panel("Output"));
  Panel("Model Explorer")->raise();
  Panel("Messages")->raise();
  resizeDocks({Panel("Editor"), Panel("Model Explorer")}, {640, 540}, Qt::Horizontal);
  resizeDocks({Panel("Model Explorer"), Panel("Debugging Filter")}, {420, 160}, Qt::Vertical);
  ResizeWithinScreen(*this, QSize(1200, 800));
  statusBar()->setObjectName("StatusBar1");
  // The VMR panels show only where a VMR cache exists.
  Panel("VMR Data")->setVisible(VMRCacheAssigned());
  Panel("VMR PID")->setVisible(false);
}

QAction* TGELLO_IDE::AddAction(const std::string& name, const std::string& caption, const std::string& category,
                               const QKeySequence& shortcut) {
  auto* action = new QAction(IdeQ(caption), this);
  action->setObjectName(IdeQ(name));
  action->setProperty("category", IdeQ(category));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  FActions[name] = action;
  return action;
}

void TGELLO_IDE::MakeActions() {
  // "&File"
  connect(AddAction("actNew", "&New", "File", QKeySequence::New), &QAction::triggered, this, [this] { FTabs->New(); });
  connect(AddAction("actOpen", "&Open", "File", QKeySequence::Open), &QAction::triggered, this, [this] { FTabs->Open(); });
  connect(AddAction("actSave", "&Save", "File", QKeySequence::Save), &QAction::triggered, this, [this] { FTabs->Save(); });
  connect(AddAction("actSaveAs", "Save &as", "File"), &QAction::triggered, this, [this] { FTabs->SaveAs(); });
  connect(AddAction("actClose", "&Close", "File"), &QAction::triggered, this, [this] { FTabs->Close(); });
  connect(AddAction("actExit", "E&xit", "File"), &QAction::triggered, this, [this] { close(); });
  // "&Edit"
  connect(AddAction("actUndo", "&Undo", "Edit"), &QAction::triggered, this, [this] { FTabs->Undo(); });
  connect(AddAction("actRedo", "&Redo", "Edit"), &QAction::triggered, this, [this] { FTabs->Redo(); });
  connect(AddAction("actCut", "Cu&t", "Edit", QKeySequence("Ctrl+X")), &QAction::triggered, this, [this] { FTabs->Cut(); });
  connect(AddAction("actCopy", "&Copy", "Edit", QKeySequence("Ctrl+C")), &QAction::triggered, this, [this] { FTabs->Copy(); });
  connect(AddAction("actPaste", "&Paste", "Edit", QKeySequence("Ctrl+V")), &QAction::triggered, this, [this] { FTabs->Paste(); });
  connect(AddAction("actDelete", "&Delete", "Edit", QKeySequence("Ctrl+Del")), &QAction::triggered, this,
          [this] { FTabs->Delete(); });
  // "&Search"
  connect(AddAction("actFind", "&Find...", "Search", QKeySequence::Find), &QAction::triggered, this, [this] { Find(false); });
  connect(AddAction("actReplace", "&Replace...", "Search", QKeySequence::Replace), &QAction::triggered, this,
          [this] { Find(true); });
  // "&View"
  const struct {
    const char* name;
    const char* caption;
    const char* panel;
  } views[] = {{"actViewDataExplorer", "&Data Explorer", "Data Explorer"},
               {"actViewResultsExplorer", "Res&ults", "Results Explorer"},
               {"actViewStack", "&Stack", "Stack"},
               {"actViewModelExplorer", "&Model Explorer", "Model Explorer"},
               {"actViewMessages", "Messa&ges", "Messages"},
               {"actViewOutput", "&Output", "Output"},
               {"actViewKnownPackages", "&Known Packages", "Known Packages"},
               {"actViewVMRPID", "VMR &PID", "VMR PID"},
               {"actViewVMRData", "VM&R Data", "VMR Data"},
               {"actViewDebugFilter", "Debugging Filter", "Debugging Filter"}};
  for (const auto& view : views) {
    const std::string panel = view.panel;
    connect(AddAction(view.name, view.caption, "View"), &QAction::triggered, this, [this, panel] { ShowDockPanel(panel); });
  }
  Action("actViewVMRPID")->setVisible(false);
  Action("actViewVMRData")->setVisible(VMRCacheAssigned());
  // "&Run"
  connect(AddAction("actProgramExecute", "Execute", "VM", QKeySequence(Qt::Key_F9)), &QAction::triggered, this,
          [this] { Run(false); });
  connect(AddAction("actProgramStep", "Step debug", "VM", QKeySequence(Qt::Key_F7)), &QAction::triggered, this,
          [this] { Run(true); });
  connect(AddAction("actProgramReset", "Program Reset", "VM"), &QAction::triggered, this, [this] { ResetRun(); });
  connect(AddAction("actProgramResume", "Resume...", "VM"), &QAction::triggered, this,
          [this] { ResumeEmbeddedDebug(); });
  Action("actProgramResume")->setEnabled(false);
  QAction* remote = AddAction("actRemoteExecute", "Remote Execute", "VM");
  remote->setToolTip(AsPlainText(kRemoteExecuteHint));
  connect(remote, &QAction::triggered, this, [this] { RemoteExecute(std::string(), std::string()); });
  QAction* remotePID = AddAction("actProgramExecuteRemotePID", kRemotePIDCaption, "VM");
  remotePID->setToolTip(AsPlainText(kRemotePIDHint));
  connect(remotePID, &QAction::triggered, this, [this] {
    std::string pid = FPID;
    if (!FPrompts.AskText(kRemotePIDCaption, kRemotePIDPrompt, pid)) return;
    FPID = pid;
    RemoteExecute(std::string(), PID());
  });
  connect(AddAction("actProgramExecuteWebUI", "Remote Execute for Web UI", "VM"), &QAction::triggered, this, [this] {
    std::string contextID = FLastContextID;
    if (!FPrompts.AskText(kRemoteWebUICaption, kRemoteWebUIPrompt, contextID)) return;
    FLastContextID = contextID;
    RemoteExecute(contextID, std::string());
  });
  AddAction("actRemoteDebuggerAttach", "Remote Debugger Attach", "VM")->setCheckable(true);
  const struct {
    const char* name;
    const char* caption;
    void (TTindleSettings::*setter)(bool);
  } flags[] = {{"actStopOnException", "Stop on Exception", &TTindleSettings::SetStopOnExceptions},
               {"actHideExceptions", "Hide Exceptions", &TTindleSettings::SetHideExceptions},
               {"actNullChecking", "Null Checking", &TTindleSettings::SetNullChecking},
               {"actDebugTiming", "Debug Timing", &TTindleSettings::SetDebugTiming},
               {"actFastOptimizations", "Fast Optimizations", &TTindleSettings::SetFastOptimizations}};
  for (const auto& flag : flags) {
    QAction* action = AddAction(flag.name, flag.caption, "VM");
    action->setCheckable(true);
    const char* name = flag.name;
    auto setter = flag.setter;
    connect(action, &QAction::triggered, this, [this, name, setter] { ToggleFlag(name, setter); });
  }
  // "&Build"
  connect(AddAction("actProgramCompile", "&Compile", "VM", QKeySequence("Ctrl+F9")), &QAction::triggered, this,
          [this] { Compile(false); });
  connect(AddAction("actBuildAll", "&Build All", "VM"), &QAction::triggered, this, [this] { Compile(true); });
  connect(AddAction("actFixGello", "&Fix Gello Source", "VM"), &QAction::triggered, this, [this] { FixGelloSource(); });
  // "&Tools" and "&Help"
  AddAction("actExportDelphi", "Export as Delphi", "Models")->setEnabled(false);
  MakeModelActions();
  MakeExplorerActions();
  AddAction("actHelp", "Gello &Help", "Help", QKeySequence(Qt::Key_F1));
  AddAction("actGelloWizard", "Edit Gello Wizard", "Wizards")->setVisible(false);
  AddAction("actGelloWizard2", "Run Gello &Wizard", "Wizards")->setVisible(false);
}

void TGELLO_IDE::MakeMenus() {
  auto addAll = [this](QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (std::string(name) == "-")
        menu->addSeparator();
      else
        menu->addAction(Action(name));
    }
  };
  QMenu* file = menuBar()->addMenu("&File");
  addAll(file, {"actNew", "actOpen"});
  FReopenMenu = file->addMenu("&Reopen");
  FReopenMenu->setObjectName("mnuReopen");
  addAll(file, {"actSave", "actSaveAs", "actClose", "-", "actExit"});
  addAll(menuBar()->addMenu("&Edit"), {"actUndo", "actRedo", "-", "actCut", "actCopy", "actPaste", "actDelete"});
  addAll(menuBar()->addMenu("&Search"), {"actFind", "actReplace"});
  FViewMenu = menuBar()->addMenu("&View");
  addAll(FViewMenu, {"actViewDataExplorer", "actViewResultsExplorer", "actViewStack", "actViewModelExplorer",
                     "actViewMessages", "actViewOutput", "actViewKnownPackages", "actViewVMRPID",
                     "actViewVMRData", "actViewDebugFilter", "-"});
  addAll(menuBar()->addMenu("&Run"),
         {"actProgramExecute", "actProgramStep", "actProgramReset", "actProgramResume", "-", "actRemoteExecute",
          "actProgramExecuteRemotePID", "actProgramExecuteWebUI", "actRemoteDebuggerAttach", "-",
          "actStopOnException", "actHideExceptions", "actNullChecking", "actDebugTiming", "actFastOptimizations"});
  QMenu* build = menuBar()->addMenu("&Build");
  addAll(build, {"actProgramCompile", "actBuildAll", "-", "actFixGello"});
  QMenu* wizards = menuBar()->addMenu("Wi&zards");
  addAll(wizards, {"actGelloWizard", "actGelloWizard2"});
  wizards->menuAction()->setVisible(false);
  AddModelMenus(menuBar()->addMenu("&Tools"), build);
  addAll(menuBar()->addMenu("&Help"), {"actHelp"});

  const struct {
    const char* caption;
    std::initializer_list<const char*> actions;
  } bars[] = {{"Standard", {"actNew", "actOpen", "actSave"}},
              {"Edit", {"actCut", "actCopy", "actPaste"}},
              {"Search", {"actFind", "actReplace"}},
              {"Debug", {"actProgramCompile", "actProgramExecute", "actProgramStep", "actProgramReset"}},
              {"Models", {"actSetModel", "actExportDelphi"}}};
  for (const auto& bar : bars) {
    QToolBar* toolBar = addToolBar(bar.caption);
    toolBar->setObjectName(QString("ToolBar") + bar.caption);
    for (const char* name : bar.actions) toolBar->addAction(Action(name));
  }
  auto* fixOnMessages = new QAction(Action("actFixGello")->text(), FErrorMessages);
  connect(fixOnMessages, &QAction::triggered, this, [this] { FixGelloSource(); });
  FErrorMessages->addAction(fixOnMessages);
  FErrorMessages->setContextMenuPolicy(Qt::ActionsContextMenu);
  MakeExplorerMenus();
}

QAction* TGELLO_IDE::Action(const std::string& name) const {
  auto found = FActions.find(name);
  return found == FActions.end() ? nullptr : found->second;
}

QDockWidget* TGELLO_IDE::Panel(const std::string& caption) const {
  auto found = FPanels.find(caption);
  return found == FPanels.end() ? nullptr : found->second;
}

void TGELLO_IDE::ShowDockPanel(const std::string& caption) {
  QDockWidget* dock = Panel(caption);
  if (!dock) return;
  if (dockWidgetArea(dock) == Qt::NoDockWidgetArea && !dock->isFloating())
    addDockWidget(Qt::RightDockWidgetArea, dock);
  dock->setVisible(true);
  dock->raise();
}

void TGELLO_IDE::ReloadPackages() {
  if (TRef<IRTTIPackageManager> manager = PackageManager()) manager->ResetRegistry();
  RefreshExplorers();
  RefreshModelExplorer();
  UpdateVMRPanels();
}

bool TGELLO_IDE::ShowVMCode() {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->vm()) return false;
  TStringList listing;
  tab->vm()->DumpCode(listing);
  FTabs->New();
  TGelloTabSheet* page = CurrentMemo();
  if (!page || page == tab) return false;
  page->Memo()->SetText(listing.Text());
  return true;
}

void TGELLO_IDE::closeEvent(QCloseEvent* event) {
  // Pages from the last to the first: a Cancel keeps that page and those before it open and the
  // window with them.
  if (!FTabs->CloseAll()) {
    event->ignore();
    return;
  }
  event->accept();
}

// ---------------------------------------------------------------------------------------------
// Layout

std::string TGELLO_IDE::LayoutFileName() const {
  return IncludeTrailingPathDelimiter(FSettingsFolder) + kTindleLayoutFileName;
}

void TGELLO_IDE::LoadLayout() {
  const TTindleLayout layout = ReadTindleLayout(LayoutFileName());
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  const QRect whole = screen ? screen->geometry() : desktop;
  // Without a saved layout the window starts in the middle of the desktop, not in its corner.
  TTindleWindowPlacement placement =
      layout.Found ? layout.Placement
                   : FirstWindowPlacement(width(), height(), desktop.left(), desktop.top(),
                                          desktop.width(), desktop.height());
  if (placement.Width <= 0) placement.Width = width();
  if (placement.Height <= 0) placement.Height = height();
  placement = ClampWindowPlacement(placement, desktop.width(), desktop.height(), whole.width(), whole.height());
  // Left and Top are the frame's corner, as the window manager draws it: the title bar stays on
  // the screen.
  resize(placement.Width, placement.Height);
  move(placement.Left, placement.Top);
  if (!layout.DockState.empty())
    restoreState(QByteArray::fromBase64(QByteArray::fromStdString(layout.DockState)));
  if (placement.WindowState == 2) setWindowState(Qt::WindowMaximized);
  if (placement.WindowState == 1) setWindowState(Qt::WindowMinimized);
}

void TGELLO_IDE::SaveLayout() {
  TTindleLayout layout;
  layout.Placement.WindowState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  const QRect bounds = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  // The frame's corner, as LoadLayout moves it: the client area sits inside the frame.
  const QPoint frame = geometry().topLeft() - pos();
  layout.Placement.Left = bounds.left() - frame.x();
  layout.Placement.Top = bounds.top() - frame.y();
  layout.Placement.Width = bounds.width();
  layout.Placement.Height = bounds.height();
  layout.DockState = saveState().toBase64().toStdString();
  layout.Geometry = saveGeometry().toBase64().toStdString();
  WriteTindleLayout(LayoutFileName(), layout);
}

// ---------------------------------------------------------------------------------------------
// IGelloIDE and the host faces

TRef<IInterface> TGELLO_IDE::BusyCursor() { return AutoWaitCursor(); }

int TGELLO_IDE::ModuleCount() { return FTabs ? FTabs->Count() : 0; }

TRef<IGelloModule> TGELLO_IDE::Modules(int index) {
  TGelloTabSheet* tab = Memos(index);
  return tab ? TRef<IGelloModule>(static_cast<IGelloModule*>(tab)) : nullptr;
}

TRef<IGelloSearchPaths> TGELLO_IDE::GetSearchPaths() {
  auto paths = MakeRef<TIDESearchPaths>();
  paths->Getpaths().AddStrings(FSettings.SearchPath());
  if (TGelloTabSheet* tab = CurrentMemo(); tab && !tab->FilePath().empty()) paths->Getpaths().Add(tab->FilePath());
  return TRef<IGelloSearchPaths>(paths.get());
}

TRef<IOCLAny> TGELLO_IDE::TestData() {
  TGelloTabSheet* tab = CurrentMemo();
  return tab ? Supports<IOCLAny>(tab->TestData()) : nullptr;
}

TRef<IRTTIPackageManager> TGELLO_IDE::DSRIDEPackageManager() {
  if (!FDSRIDEPackageManager) {
    auto manager = MakeRef<TIDEPackageManager>(TRef<IGelloIDE>(this));
    if (!FGlobalsPackageManager) FGlobalsPackageManager = TRef<IRTTIPackageManager>(MakeRef<TGlobalsPackageManager>().get());
    manager->AttachManager(FGlobalsPackageManager);
    manager->AttachManager(TRef<IRTTIPackageManager>(GlobalPackageManager().get()));
    FDSRIDEPackageManager = TRef<IRTTIPackageManager>(manager.get());
  }
  return FDSRIDEPackageManager;
}

TRef<IRTTIPackageManager> TGELLO_IDE::IDEPackageManager() {
  if (!FIDEPackageManager) {
    auto manager = MakeRef<TIDEPackageManager>(TRef<IGelloIDE>(this));
    if (!FGlobalsPackageManager) FGlobalsPackageManager = TRef<IRTTIPackageManager>(MakeRef<TGlobalsPackageManager>().get());
    if (!FFilePackageManager)
      FFilePackageManager = TRef<IRTTIPackageManager>(MakeRef<TIDEFilePackageManager>(TRef<IGelloIDE>(this)).get());
    manager->AttachManager(FGlobalsPackageManager);
    manager->AttachManager(FFilePackageManager);
    manager->AttachManager(TRef<IRTTIPackageManager>(GlobalPackageManager().get()));
    FIDEPackageManager = TRef<IRTTIPackageManager>(manager.get());
  }
  return FIDEPackageManager;
}

void TGELLO_IDE::RegisterPluginFrame(const TGelloPluginFrameFactory& factory, const std::string& caption) {
  auto* dock = new QDockWidget(IdeQ(caption), this);
  dock->setObjectName(IdeQ(IdePanelObjectName(caption)));
  dock->setWidget(factory(dock));
  addDockWidget(Qt::RightDockWidgetArea, dock);
  tabifyDockWidget(Panel("Debugging Filter"), dock);
  FPluginPanels.push_back(dock);
  QAction* item = FViewMenu->addAction(IdeQ(caption));
  connect(item, &QAction::triggered, this, [dock] {
    dock->setVisible(true);
    dock->raise();
  });
  Panel("Debugging Filter")->raise();
}

TCompilerStatusEvent TGELLO_IDE::StatusHandler() {
  return [this](const std::string& text) { SetStatusText(text); };
}

TRef<IRTTIGlobals> TGELLO_IDE::BaseGlobals() {
  TGelloTabSheet* tab = CurrentMemo();
  if (tab && tab->GelloYacc()) return tab->GelloYacc()->BaseGlobals();
  try {
    return OCLRegistry().Globals();
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return nullptr;
  }
}

void TGELLO_IDE::HideMessagesAndOutput() {
  Panel("Messages")->setVisible(false);
  Panel("Output")->setVisible(false);
}

void TGELLO_IDE::AddDebugFilterEntry(const std::string& contextID) {
  auto* item = new QListWidgetItem(IdeQ(contextID), FDebugFilter);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
}

void TGELLO_IDE::RemoveDebugFilterEntry(const std::string& contextID) {
  for (int i = 0; i < FDebugFilter->count(); ++i) {
    if (FDebugFilter->item(i)->text().toStdString() == contextID) {
      delete FDebugFilter->takeItem(i);
      return;
    }
  }
}

void TGELLO_IDE::ActivateMemo(bool refresh) {
  TGelloTabSheet* tab = CurrentMemo();
  // Embedded, only a caller's text saves (back to its owner), never a file.
  Action("actSave")->setEnabled(tab && (!FEmbedded || tab->IsEmbedded()) && tab->Modified());
  if (tab && tab->Memo() && !tab->Memo()->property("halyardIDEBound").toBool()) {
    // Each editor is bound once, the first time its page is activated.
    tab->Memo()->setProperty("halyardIDEBound", true);
    connect(tab->Memo(), &QPlainTextEdit::modificationChanged, this,
            [this, tab](bool modified) {
              Action("actSave")->setEnabled((!FEmbedded || tab->IsEmbedded()) && modified);
            });
    connect(tab->Memo(), &TGelloMemo::gutterClicked, this, [this](int line) { ToggleBreakpoint(line); });
    InstallGelloTokenHints(tab);
    new TGelloCompletionPopup(tab->Memo(), [this] { return AutoCompletePopup1GetAutoCompleteList(); });
  }
  if (FModelExplorer) FModelExplorer->ClearCustomModelView();
  if (refresh) {
    if (FModelExplorer) {
      FModelExplorer->SetModelViewKind(mvByClass);
      FModelExplorer->RefreshModelExplorer();
    }
    RefreshExplorers();
  }
  UpdateRunActions();
}

void TGELLO_IDE::ClearExplorerRoots() {
  if (TGelloTabSheet* tab = CurrentMemo()) {
    tab->SetDataExplorerRoot(nullptr);
    tab->SetResultsExplorerRoot(nullptr);
  }
  RefreshExplorers();
}

TRef<IRTTIPackage> TGELLO_IDE::SelectedPackage() const { return FModelExplorer->SelectedPackage(); }

void TGELLO_IDE::RefreshModelExplorer() { FModelExplorer->RefreshModelExplorer(); }

void TGELLO_IDE::RefreshExplorers() {
  RefreshDataExplorer();
  RefreshResultsExplorer();
  RefreshStackExplorer();
}

void TGELLO_IDE::AddRecentFile(const std::string& fileName, bool append) {
  FSettings.AddRecentFile(fileName, append);
  RebuildReopenMenu();
}

void TGELLO_IDE::RebuildReopenMenu() {
  FReopenMenu->clear();
  for (const std::string& file : FSettings.RecentFiles()) {
    QAction* item = FReopenMenu->addAction(IdeQ(file));
    connect(item, &QAction::triggered, this, [this, file] { OpenFile(file, true); });
  }
}

std::vector<std::string> TGELLO_IDE::ReopenItems() const {
  std::vector<std::string> items;
  for (QAction* item : FReopenMenu->actions()) items.push_back(item->text().toStdString());
  return items;
}

TGelloSaveAnswer TGELLO_IDE::AskSave(const std::string& caption, const std::string& question) {
  return FPrompts.AskSave(caption, question);
}

bool TGELLO_IDE::AskSaveFileName(std::string& fileName) {
  return FPrompts.AskSaveFile("GELLO files (*.gello,*.gello_model)|*.gello;*.gello_model;*.txt|OCL files (*.ocl)|*.ocl",
                              fileName);
}

bool TGELLO_IDE::AskOpenFileName(const std::string& title, std::string& fileName) {
  return FPrompts.AskOpenFile(title, "GELLO files (*.gello *.gello_model *.txt)", fileName);
}

void TGELLO_IDE::ShowError(const std::string& message) { FPrompts.ShowError(message); }

// ---------------------------------------------------------------------------------------------
// Pages

TGelloTabSheet* TGELLO_IDE::CurrentMemo() const { return FTabs ? FTabs->Current() : nullptr; }
TGelloTabSheet* TGELLO_IDE::Memos(int index) const { return FTabs ? FTabs->Memos(index) : nullptr; }
int TGELLO_IDE::MemoCount() const { return FTabs ? FTabs->Count() : 0; }

TRef<IGelloModule> TGELLO_IDE::FindModule(const std::string& name) {
  TGelloTabSheet* tab = FTabs->FindModule(name);
  return tab ? TRef<IGelloModule>(static_cast<IGelloModule*>(tab)) : nullptr;
}

bool TGELLO_IDE::OpenFile(const std::string& fileName, bool compileAfterLoad) {
  return FTabs->OpenFile(fileName, compileAfterLoad);
}

void TGELLO_IDE::OpenCommandLine(const std::vector<std::string>& arguments) {
  if (FEmbedded) return;
  for (const std::string& argument : arguments) {
    if (!argument.empty() && argument.front() == '-') {
      if (argument.substr(1) == kEnableDelphiExport) Action("actExportDelphi")->setEnabled(true);
      continue;
    }
    std::string fileName = argument;
    if (!FileExists(fileName)) fileName += kGelloFileExtension;
    if (FileExists(fileName)) OpenFile(fileName, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Status, messages and output

void TGELLO_IDE::SetStatusText(const std::string& text) { statusBar()->showMessage(IdeQ(text)); }

std::string TGELLO_IDE::StatusText() const { return statusBar()->currentMessage().toStdString(); }

void TGELLO_IDE::AddMessage(const std::string& text) {
  SetStatusText(text);
  FMessageLines.Add(text);
  FErrorMessages->addItem(IdeQ(text));
  ShowDockPanel("Messages");
}

std::vector<std::string> TGELLO_IDE::MessageLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < FErrorMessages->count(); ++i) lines.push_back(FErrorMessages->item(i)->text().toStdString());
  return lines;
}

std::string TGELLO_IDE::OutputText() const { return FMemoOutput->toPlainText().toStdString(); }

void TGELLO_IDE::SyncMessagesList() {
  // The compilers and the remote front end write into the lines; the list shows them.
  for (int i = FErrorMessages->count(); i < FMessageLines.Count(); ++i) FErrorMessages->addItem(IdeQ(FMessageLines[i]));
}

void TGELLO_IDE::ClearMessages() {
  FMessageLines.Clear();
  FErrorMessages->clear();
}

// ---------------------------------------------------------------------------------------------
// Compiling

TRef<IRTTIGlobals> TGELLO_IDE::Globals() {
  if (FGlobals) return FGlobals;
  TGelloTabSheet* tab = CurrentMemo();
  return tab && tab->Parser() ? tab->Parser()->GetGlobals() : nullptr;
}

void TGELLO_IDE::SetGlobals(const TRef<IRTTIGlobals>& value) { FGlobals = value; }

namespace {

// The status line's reason for a failed parse: the parser's first error message whole, or
// "failed." when it left none.
std::string FirstParseError(Gello_rev2a_norwYaccClass* yacc) {
  if (const TStringList* messages = yacc ? yacc->Messages() : nullptr)
    for (int i = 0; i < messages->Count(); ++i)
      if ((*messages)[i].find("Error: ") != std::string::npos) return (*messages)[i];
  return kCompileFailedText;
}

}  // namespace

bool TGELLO_IDE::CompileText(const std::string& text, std::string& errorText, bool buildAll) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->Parser()) return false;
  try {
    Gello_rev2a_norwYaccClass* yacc = tab->GelloYacc();
    yacc->SetDefaultModelName(DefaultModelName());
    yacc->SetBuildAll(buildAll);
    // The front end fails a text with compile errors too; the check tells a text whose grammar
    // failed from one that parsed with errors to report.
    bool ok = tab->Parser()->Parse(text);
    if (!ok && !yacc->ErrorInd() && yacc->ErrorCount() > 0) ok = true;
    errorText = ok ? std::string() : FirstParseError(yacc);
    return ok;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    errorText = e.what();
    return false;
  }
}

bool TGELLO_IDE::CompileCurrentMemo(bool buildAll) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab) return false;
  tab->Setvm(nullptr);
  SetResultsExplorerRoot(nullptr);
  RefreshStackExplorer();
  FMemoTextOutput.Clear();
  tab->ResetGutter();
  bool result = false;
  std::string errorText;
  if (CompileText(tab->Memo()->Text(), errorText, buildAll)) {
    if (tab->Parser()->GetErrorCount() != 0) {
      SetStatusText(kCompileHasErrors);
    } else {
      bool built = true;
      if (!tab->IsPackage()) {
        try {
          tab->Build(FastOptimizations());
          HookModuleTabs();
        } catch (const std::bad_alloc&) {
          tab->Setvm(nullptr);
          throw;
        } catch (const std::exception& e) {
          const auto* own = dynamic_cast<const Exception*>(&e);
          AddMessage(std::string(kBuildVMFailed) + (own ? own->ClassName() : std::string("Exception")) + ": " +
                     e.what());
          tab->Setvm(nullptr);
          built = false;
        }
      }
      if (built) {
        tab->Memo()->viewport()->update();
        SetStatusText(kCompileValid);
        result = true;
      }
    }
  } else {
    SetStatusText(kCompileParseFailed + errorText);
  }
  // Test data that no longer fits the module's context is dropped (an embedded caller's is kept).
  if (tab->TestData() && tab->ContextClass() && !FEmbedded &&
      tab->TestData()->GetInstanceType().get() != tab->ContextClass().get())
    tab->SetTestData(nullptr);
  return result;
}

bool TGELLO_IDE::Compile(bool buildAll) {
  if (buildAll) {
    TGelloTabSheet* tab = CurrentMemo();
    TRef<IRTTIPackageManager> manager =
        tab && tab->GelloYacc() ? tab->GelloYacc()->PackageManager() : IDEPackageManager();
    if (manager) manager->ResetRegistry();
  }
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab) return false;
  // The tree goes with the root: it would show the last run's values beside the new errors.
  SetResultsExplorerRoot(nullptr);
  FGlobals = nullptr;
  ClearMessages();
  const bool result = CompileCurrentMemo(buildAll);
  SyncMessagesList();
  Panel("Messages")->setVisible(FErrorMessages->count() > 0);
  Panel("Output")->setVisible(!FMemoOutput->toPlainText().isEmpty());
  if (tab->Memo()) tab->Memo()->ClearMessageMarks();
  bool jumped = false;
  for (const std::string& line : MessageLines()) {
    const bool isError = line.find("Error:") != std::string::npos || line.find("Fatal:") != std::string::npos;
    GoToMessage(line, std::string(), isError && !jumped);
    if (isError) jumped = true;
  }
  if (tab->Parser()->GetErrorCount() < 1) {
    FModelExplorer->RefreshModelExplorer();
    ShowDockPanel("Model Explorer");
  }
  else
    ShowDockPanel("Messages");
  if (CurrentMemo() && CurrentMemo()->Memo()) CurrentMemo()->Memo()->setFocus();
  return result;
}

void TGELLO_IDE::GoToMessage(const std::string& line, const std::string& moduleURI, bool jump) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->Memo()) return;
  TGelloMessageLine message = ParseMessageLine(line, tab->Memo()->document()->blockCount());
  const std::string module = moduleURI.empty() ? message.ModuleURI : moduleURI;
  if (!module.empty() && module != tab->ModuleURI()) {
    TGelloTabSheet* other = FTabs->FindModule(module);
    if (!other && FileExists(module) && FTabs->OpenFile(module, false)) other = FTabs->FindModule(module);
    if (!other) return;
    FTabs->SetCurrent(other);
    tab = other;
    message = ParseMessageLine(line, tab->Memo()->document()->blockCount());
  }
  if (IsGelloPositionKind(message.Kind)) {
    const std::optional<TGelloTextRange> range = MessageTextRange(IdeLineLengths(*tab->Memo()->document()), message);
    if (!range) return;
    if (jump) {
      QTextCursor cursor(tab->Memo()->document());
      cursor.setPosition(range->Position);
      cursor.setPosition(range->Position + range->Length, QTextCursor::KeepAnchor);
      tab->Memo()->setTextCursor(cursor);
      tab->Memo()->setFocus();
    } else {
      std::vector<TGelloMessageMark> marks = tab->Memo()->MessageMarks();
      const QTextBlock block = tab->Memo()->document()->findBlock(range->Position);
      marks.push_back({block.blockNumber(), range->Position - block.position(), range->Length, IdeMarkKind(message.Kind)});
      tab->Memo()->SetMessageMarks(marks);
    }
  } else if (message.Kind == "fail:" || message.Kind == "ok:") {
    std::string rest = message.Rest;
    OpenFile(rest.substr(0, rest.find(' ')), true);
  }
}

void TGELLO_IDE::FixGelloSource() {
  TGelloTabSheet* tab = CurrentMemo();
  QListWidgetItem* item = FErrorMessages->currentItem();
  if (!tab || !tab->Memo() || !item || !item->isSelected()) return;
  const std::optional<TGelloSourceFix> fix = GelloSourceFix(item->text().toStdString(), IdeEditorLines(*tab->Memo()->document()));
  if (!fix) return;
  QTextCursor cursor(tab->Memo()->document());
  cursor.setPosition(fix->Position);
  cursor.insertText(IdeQ(fix->Text));
  tab->Memo()->setTextCursor(cursor);
}

void TGELLO_IDE::HookModuleTabs() {
  TGelloTabSheet* current = CurrentMemo();
  if (!current || !current->vm()) return;
  TRef<IRTTIDebugInfoList> info = current->vm()->Getdebuginfo();
  std::vector<std::string> seen;
  for (int i = 0; info && i < info->Count(); ++i) {
    const std::string uri = info->GetItems(i)->GetSourceURI();
    if (uri.empty() || std::find(seen.begin(), seen.end(), uri) != seen.end()) continue;
    seen.push_back(uri);
    TGelloTabSheet* tab = FTabs->FindModule(uri);
    if (tab && tab != current) tab->HookRootMemo(current);
  }
}

// ---------------------------------------------------------------------------------------------
// Running

TGelloRunFlags TGELLO_IDE::RunFlags() const {
  TGelloRunFlags flags;
  flags.StopOnExceptions = StopOnExceptions();
  flags.HideExceptions = HideExceptions();
  flags.DebugTiming = DebugTiming();
  flags.NullChecking = NullChecking();
  return flags;
}

void TGELLO_IDE::Run(bool step) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || FRunning) return;
  if (tab->ReCompile() && !Compile(false)) return;
  TGelloTabSheet* root = tab->RootModule() ? tab->RootModule() : tab;
  TRef<IGelloVMDebug> vm = root->vm();
  if (!vm) return;
  FRun.SetFlags(RunFlags());
  const bool paused = FRun.VM().get() == vm.get() && FRun.State() == TGelloRunState::Paused && vm->Getrunning();
  if (!paused) {
    root->SetResultsExplorerRoot(nullptr);
    if (root->ContextClass()) {
      if (!FEmbedded && FVMRSetupFrameIntf && !root->TestData() && !FVMRSetupFrameIntf->PID().empty())
        FVMRSetupFrameIntf->LoadVMRForPatient();
      if (!FEmbedded && !root->TestData() && !LoadTestDataForClass(root->ContextClass(), std::string())) return;
      if (const auto mismatch = TGelloRunPresenter::TestDataMismatch(root->ContextClass(), root->TestData())) {
        FPrompts.ShowWarning(kGelloExecuteCaption, *mismatch);
        return;
      }
    }
    Panel("Results Explorer")->setVisible(true);
    Panel("Stack")->setVisible(true);
    ClearMessages();
    try {
      FRun.Start(vm, root->TestData(), root->ContextClass(), root->ModuleURI());
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      // A machine that cannot start is reported; it never ends the window.
      AddMessage(Format(kGelloVMException, {std::string(e.what())}));
      return;
    }
    root->SetVars(TRef<IRTTIClassInstance>(FRun.Vars().get()));
    root->SetResultsExplorerRoot(FRun.ResultsRoot());
  }
  FRun.Resume(step);
  SetRunning(true);
  FStepper.start();
}

void TGELLO_IDE::StepperTick() {
  // One machine step per timer round: the window's own events run between rounds, so nothing
  // here waits longer than the machine's 100 ms hand-over.
  TGelloTick tick = TGelloTick::Ended;
  try {
    tick = FRun.Tick();
  } catch (const std::bad_alloc&) {
    FRun.Reset();
    throw;
  } catch (const std::exception& e) {
    AddMessage(Format(kGelloVMException, {std::string(e.what())}));
    FRun.Reset();
  }
  if (tick == TGelloTick::Continue) return;
  FStepper.stop();
  ShowExecutionPoint(tick == TGelloTick::Stopped ? FRun.Location() : nullptr);
  SetRunning(false);
  if (tick == TGelloTick::Ended) EmbeddedRunEnded();
}

bool TGELLO_IDE::WaitForRunToSettle(int maxTicks) {
  for (int i = 0; i < maxTicks && FStepper.isActive(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return !FStepper.isActive();
}

void TGELLO_IDE::ShowExecutionPoint(const TRef<IRTTIDebugInfo>& location) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab) return;
  if (tab->Memo()) tab->Memo()->ClearMessageMarks();
  if (location && FRun.VM() && FRun.VM()->Getrunning()) {
    TGelloTabSheet* target = location->GetSourceURI().empty() ? tab : FTabs->FindModule(location->GetSourceURI());
    if (!target) target = tab;
    FTabs->SetCurrent(target);
    const int line = location->GetSourceY() - 1;
    const int column = std::max(0, location->GetSourceX() - 1);
    TGelloMemo* memo = target->Memo();
    const QTextBlock block = memo->document()->findBlockByNumber(line);
    if (block.isValid()) {
      QTextCursor cursor(memo->document());
      const int start = block.position() + std::min(column, static_cast<int>(block.length()) - 1);
      cursor.setPosition(start);
      memo->setTextCursor(cursor);
      memo->SetMessageMarks({{line, column, location->GetTokenLen(), TGelloMessageKind::Hint}});
    }
    memo->SetLineMarker(line);
  } else if (tab->Memo()) {
    tab->Memo()->SetLineMarker(-1);
  }
  if (tab->Memo()) tab->Memo()->viewport()->update();
  RefreshStackExplorer();
  ShowDockPanel("Stack");
  RefreshResultsExplorer();
  ShowDockPanel("Results Explorer");
}

void TGELLO_IDE::ResetRun() {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab) return;
  FStepper.stop();
  Panel("Results Explorer")->setVisible(true);
  Panel("Stack")->setVisible(true);
  FRun.Reset();
  ShowExecutionPoint(nullptr);
  SetRunning(false);
}

void TGELLO_IDE::SetRunning(bool state) {
  FRunning = state;
  UpdateRunActions();
}

void TGELLO_IDE::UpdateRunActions() {
  TGelloTabSheet* tab = CurrentMemo();
  const bool paused = tab && FRun.VM() && FRun.VM()->Getrunning() && !FRunning;
  Action("actProgramReset")->setEnabled(paused);
  Action("actProgramExecute")->setEnabled(!FRunning);
  Action("actProgramStep")->setEnabled(!FRunning);
}

bool TGELLO_IDE::AskContinueAfterException(const std::string& text) {
  ShowDockPanel("Messages");
  return FPrompts.AskYesNo(kGelloExceptionCaption, text);
}

void TGELLO_IDE::ShowTracePoint(const TRef<IRTTIDebugInfo>& location) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->Memo() || !location) return;
  tab->Memo()->SetLineMarker(location->GetSourceY() - 1);
}

void TGELLO_IDE::RunResultsChanged() { RefreshResultsExplorer(); }

void TGELLO_IDE::ToggleBreakpoint(int line) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->Executable(line)) return;
  tab->SetBreakPoint(line, !tab->BreakPoint(line));
  if (tab->Memo()) tab->Memo()->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Flags

bool TGELLO_IDE::StopOnExceptions() const { return Action("actStopOnException")->isChecked(); }
bool TGELLO_IDE::HideExceptions() const { return Action("actHideExceptions")->isChecked(); }
bool TGELLO_IDE::DebugTiming() const { return Action("actDebugTiming")->isChecked(); }
bool TGELLO_IDE::NullChecking() const { return Action("actNullChecking")->isChecked(); }
bool TGELLO_IDE::FastOptimizations() const { return Action("actFastOptimizations")->isChecked(); }

void TGELLO_IDE::SetStopOnExceptions(bool value) {
  Action("actStopOnException")->setChecked(value);
  FSettings.SetStopOnExceptions(value);
}
void TGELLO_IDE::SetHideExceptions(bool value) {
  Action("actHideExceptions")->setChecked(value);
  FSettings.SetHideExceptions(value);
}
void TGELLO_IDE::SetDebugTiming(bool value) {
  Action("actDebugTiming")->setChecked(value);
  FSettings.SetDebugTiming(value);
}
void TGELLO_IDE::SetNullChecking(bool value) {
  Action("actNullChecking")->setChecked(value);
  FSettings.SetNullChecking(value);
}
void TGELLO_IDE::SetFastOptimizations(bool value) {
  Action("actFastOptimizations")->setChecked(value);
  FSettings.SetFastOptimizations(value);
  RebuildVMForFastOptimizations();
}

void TGELLO_IDE::ToggleFlag(const char* actionName, void (TTindleSettings::*setter)(bool)) {
  // The action has already flipped its check mark.
  const bool value = Action(actionName)->isChecked();
  (FSettings.*setter)(value);
  if (std::string(actionName) == "actFastOptimizations") RebuildVMForFastOptimizations();
}

void TGELLO_IDE::RebuildVMForFastOptimizations() {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->vm()) return;
  FRun.Reset();
  tab->Build(FastOptimizations());
}

void TGELLO_IDE::SetEmbedded(bool state) {
  FEmbedded = state;
  Action("actSave")->setEnabled(!state);
  Action("actRemoteExecute")->setVisible(!state);
  if (QAction* editModel = Action("actEditModel")) editModel->setVisible(!state);
}

// ---------------------------------------------------------------------------------------------
// Remote runs and test data

std::string TGELLO_IDE::PID() { return FVMRSetupFrameIntf ? FVMRSetupFrameIntf->PID() : FPID; }

TRef<IGelloParserRemote> TGELLO_IDE::RemoteGello() {
  if (!FRemoteGello) {
    // Only the remote front ends of lib/cds: they hold the https and size rules.
    FRemoteGello = CreateGelloRemote(FSettings.RemoteURL());
    FRemoteGello->SetGlobals(Globals());
    FRemoteGello->SetPackageManager(IDEPackageManager());
    FRemoteGello->SetAcceptGZIPEncoding(FSettings.RemoteAcceptGZIPEncoding());
    FRemoteGello->SetErrorMessages(&FMessageLines);
    FRemoteGello->SetOnDoStatus([this](const std::string& text) { SetStatusText(text); });
  }
  return FRemoteGello;
}

void TGELLO_IDE::RemoteExecute(const std::string& contextID, const std::string& pid) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->Memo()) return;
  if (tab->ReCompile() && !Compile(false)) return;
  FRun.Reset();
  tab->Setvm(nullptr);
  TRef<IRTTIClass> contextClass = tab->ContextClass();
  if (contextClass && contextID.empty() && pid.empty() && !VMRCacheAssigned() && !tab->TestData() &&
      !LoadTestDataForClass(contextClass, std::string()))
    return;
  TRef<IGelloParserRemote> remote = RemoteGello();
  remote->SetGlobals(Globals());
  remote->SetPID(pid);
  remote->SetContextID(contextID);
  remote->SetAcceptGZIPEncoding(FSettings.RemoteAcceptGZIPEncoding());
  TRef<IInterface> busy = BusyCursor();
  ShowDockPanel("Model Explorer");
  try {
    const bool withoutData = !contextClass || !contextID.empty() || !pid.empty();
    remote->ExecuteGello(tab->Memo()->Text(), withoutData ? nullptr : Supports<IOCLAny>(tab->TestData()), nullptr,
                         gello_version_unspecified);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    FMessageLines.Add(e.what());
  }
  SyncMessagesList();
  FGlobals = remote->GetGlobals();
  tab->SetResultsExplorerRoot(TRef<IRTTIClassInstance>(remote->GetVars().get()));
  RefreshResultsExplorer();
  tab->SetReCompile(true);
  Panel("Messages")->setVisible(FErrorMessages->count() > 0);
  Panel("Output")->setVisible(!FMemoOutput->toPlainText().isEmpty());
  ShowDockPanel(FErrorMessages->count() == 0 ? "Results Explorer" : "Messages");
}

bool TGELLO_IDE::LoadTestDataForClass(const TRef<IRTTIClass>& aClass, const std::string& filter) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab) return false;
  const std::string dialogFilter = ModelDataDialogFilter(filter.empty() ? ModelDataReadFilter(aClass) : filter);
  std::string fileName = tab->TestDataName();
  if (!FPrompts.AskOpenFile("Test data", dialogFilter, fileName)) return false;
  tab->SetTestDataName(fileName);
  tab->SetTestData(nullptr);
  ClearMessages();
  TStringList errors;
  try {
    TRef<IModelDataInputOutput> format = ModelDataIOForRead(fileName);
    if (format) {
      ShowDockPanel("Data Explorer");
      TRef<IRTTIClassInstance> data = format->ReadModelData(aClass, fileName, errors);
      tab->SetTestData(data);
      tab->SetDataExplorerRoot(data);
      RefreshDataExplorer();
    }
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    errors.Add(e.what());
  }
  for (int i = 0; i < errors.Count(); ++i) AddMessage(errors[i]);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The VMR setup frame

void TGELLO_IDE::RegisterVMRSetupFrame(const std::string& className, const TVMRSetupFrameFactory& factory) {
  if (!FVMRSetupFrameClass.empty())
    throw EQDException(kVMRSetupAlreadyRegistered, {className, FVMRSetupFrameClass});
  FVMRSetupFrameClass = className;
  QWidget* frame = factory(nullptr);
  auto* intf = dynamic_cast<IVMRSetupFrame*>(frame);
  if (!intf) {
    delete frame;
    throw EQDException(kVMRSetupNoInterface, {className});
  }
  FVMRSetupFrame = frame;
  FVMRSetupFrameIntf = intf;
  FVMRPIDHost->layout()->addWidget(frame);
  intf->LoadSettings();
  Panel("VMR PID")->setVisible(VMRCacheAssigned());
  Action("actViewVMRPID")->setVisible(VMRCacheAssigned());
}

void TGELLO_IDE::UnregisterVMRSetupFrame(const std::string& className) {
  if (className != FVMRSetupFrameClass) throw EQDException(kVMRSetupNotRegistered, {className});
  FVMRSetupFrameIntf = nullptr;
  delete FVMRSetupFrame;
  FVMRSetupFrame = nullptr;
  FVMRSetupFrameClass.clear();
  Panel("VMR PID")->setVisible(false);
  Action("actViewVMRPID")->setVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Find and replace

void TGELLO_IDE::Find(bool replace) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab || !tab->Memo()) return;
  std::string text = tab->Memo()->textCursor().selectedText().toStdString();
  if (!FPrompts.AskText(replace ? "Replace" : "Find", "Search for", text) || text.empty()) return;
  if (!replace) {
    tab->Memo()->FindNext(IdeQ(text), TGelloSearchOptions());
    return;
  }
  std::string replacement;
  if (!FPrompts.AskText("Replace", "Replace with", replacement)) return;
  tab->Memo()->Replace(IdeQ(text), IdeQ(replacement), TGelloSearchOptions(), true,
                       [](const QString&) { return TGelloReplaceAnswer::All; });
}

}  // namespace halyard
