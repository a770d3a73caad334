// The GELLO development environment's main window: the editor pages, the explorers, the Messages
// list and the Output panel as dock panels, its settings and layout, the compile check, running
// and stepping on the machine's debug thread, and the menus that drive them.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QTimer>

#include "cds/ide/GelloIDE_Intf.h"
#include "cds/modeldata/GelloDataIO.h"
#include "cds/runners/ebGelloRemote.h"
#include "gello_ui/dialogs/VMRSetupFrame.h"
#include "gello_ui/ide/GelloIDEHostIntf.h"
#include "gello_ui/ide/GelloIDETabs.h"
#include "gello_ui/ide/GelloMessageLines.h"
#include "gello_ui/ide/GelloRunPresenter.h"
#include "gello_ui/ide/GelloValueTree.h"
#include "gello_ui/ide/MemoTextFile.h"
#include "gello_ui/ide/TindleSettings.h"
#include "gello_ui/models/GelloModelCommands.h"

class QAction;
class QDockWidget;
class QEventLoop;
class QListWidget;
class QMenu;
class QTabWidget;
class QTreeView;

namespace halyard {

class TGelloTabSheet;
class TKnownPackagesPanel;
class TModelExplorerPanel;
class TGelloCompletionPopup;
struct TGelloCompletionLists;

// Texts of the window.
inline constexpr const char* kIDECaption = "Tindle - GELLO IDE";
inline constexpr const char* kCompileValid =
    "GELLO is valid, no compile errors found in context of current model";
inline constexpr const char* kCompileHasErrors = "GELLO syntax is OK, but has compile errors.";
inline constexpr const char* kCompileParseFailed = "GELLO syntax parse failed: ";
inline constexpr const char* kCompileFailedText = "failed.";
inline constexpr const char* kBuildVMFailed = "internal error building execution VM. ";
inline constexpr const char* kEnableDelphiExport = "enable_delphi_export";
inline constexpr const char* kGelloFileExtension = ".gello";
inline constexpr const char* kRemotePIDCaption = "Remote Execute with PID";
inline constexpr const char* kRemotePIDPrompt = "Enter PID";
inline constexpr const char* kRemoteWebUICaption = "Test Web UI";
inline constexpr const char* kRemoteWebUIPrompt = "Enter Context ID";
inline constexpr const char* kRemoteExecuteHint = "Remote execute with xml patient data";
inline constexpr const char* kRemotePIDHint = "Execute against Pellion with PID ID";
inline constexpr const char* kDataExplorerCaption = "Data Explorer";
// Texts of the value trees' commands.
inline constexpr const char* kTestDataSelectElement = "please select a package or class from the Model explorer";
inline constexpr const char* kTestDataNoContextClass = "current Gello does not have a context class";
inline constexpr const char* kWriteNodeNoSelection = "Please select a data element to save first.";
inline constexpr const char* kWriteNodeNoData = "Node has no associated data.";

// The model data registry's filter ("description|*ext|...") as a file dialog's
// ("description (*ext);;...").
std::string ModelDataDialogFilter(const std::string& registryFilter);

// The panels of the window, in the order they are made.
inline constexpr const char* kIDEPanelCaptions[] = {
    "Editor", "Model Explorer", "Data Explorer", "Results Explorer", "Known Packages", "VMR Data",
    "Stack", "Debugging Filter", "VMR PID", "Messages", "Output"};

// Where the window asks the user; each has a dialog by default, and tests answer instead.
struct TGelloIDEPrompts {
  std::function<TGelloSaveAnswer(const std::string& caption, const std::string& question)> AskSave;
  std::function<bool(const std::string& caption, const std::string& question)> AskYesNo;
  std::function<bool(const std::string& title, const std::string& filter, std::string& fileName)> AskOpenFile;
  std::function<bool(const std::string& filter, std::string& fileName)> AskSaveFile;
  std::function<bool(const std::string& caption, const std::string& prompt, std::string& text)> AskText;
  std::function<void(const std::string& message)> ShowError;
  std::function<void(const std::string& caption, const std::string& message)> ShowWarning;
  // The repository's GELLO of a content type chosen in the "Load Gello from DSR" dialog (unset:
  // that dialog).
  std::function<bool(const std::string& contentType, TRef<IGelloEditorContext>& editorContext)> ChooseGelloFromDSR;
};

// Texts of the embedded modes.
inline constexpr const char* kContextStatementStart = "Context ";
inline constexpr const char* kAddContextCaption = "Add Context statement";
inline constexpr const char* kAddContextQuestion = "context statement is missing.  do you wish to add it?";
inline constexpr const char* kEmbeddedCaptionContext = "[Embedded GELLO - Context %s]";
inline constexpr const char* kEmbeddedCaptionNoContext = "[Embedded GELLO - no context]";

class TGELLO_IDE : public QMainWindow,
                   public virtual IGelloIDE,
                   public virtual IGelloIDEHost,
                   public IGelloTabHost,
                   public IGelloRunView {
  Q_OBJECT

 public:
  // `settingsFolder` holds "tindle.ini" and "tindle.layout" (empty: the user's configuration
  // folder). The window registers itself as the process's IDE while it lives.
  explicit TGELLO_IDE(const std::string& settingsFolder = std::string(), QWidget* parent = nullptr);
  ~TGELLO_IDE() override;

  // The count never frees the window: its life is the window's.
  std::int32_t _AddRef() override { return ++FRefCount; }
  std::int32_t _Release() override { return --FRefCount; }

  // ---- IGelloIDE
  TRef<IInterface> BusyCursor() override;
  int ModuleCount() override;
  TRef<IGelloModule> Modules(int index) override;
  TRef<IGelloSearchPaths> GetSearchPaths() override;

  // ---- IGelloIDEHost
  TRef<IGelloModule> EmbeddedLoad(const TRef<IGelloEditorContext>& editorContext,
                                  const TRef<IOCLAny>& contextData,
                                  const TRef<IRTTIGlobals>& baseGlobals, bool modal,
                                  const TRef<IRTTIPackageManager>& packageManager,
                                  bool doCompile) override;
  TRef<IOCLAny> TestData() override;
  TRef<IRTTIPackageManager> DSRIDEPackageManager() override;
  void RegisterPluginFrame(const TGelloPluginFrameFactory& factory, const std::string& caption) override;

  // ---- IGelloTabHost
  QTabWidget* PageControl() override { return FPageControl; }
  TStringList* ErrorMessages() override { return &FMessageLines; }
  TCompilerStatusEvent StatusHandler() override;
  TRef<IRTTIGlobals> BaseGlobals() override;
  TRef<IRTTIPackageManager> IDEPackageManager() override;
  void DropIDEPackageManager() override { FIDEPackageManager = nullptr; }
  std::string DefaultModelName() override { return FSettings.DefaultModelName(); }
  void HideMessagesAndOutput() override;
  void AddDebugFilterEntry(const std::string& contextID) override;
  void RemoveDebugFilterEntry(const std::string& contextID) override;
  QListWidget* MessagesList() override { return FErrorMessages; }
  void ActivateMemo(bool refresh) override;
  void CompileCurrent() override { Compile(false); }
  void CompileEmbedded() override { Compile(false); }
  void ClearExplorerRoots() override;
  void RefreshExplorers() override;
  void AddRecentFile(const std::string& fileName, bool append) override;
  bool EmbeddedMode() override { return FEmbedded; }
  TGelloSaveAnswer AskSave(const std::string& caption, const std::string& question) override;
  bool AskSaveFileName(std::string& fileName) override;
  bool AskOpenFileName(const std::string& title, std::string& fileName) override;
  void ShowError(const std::string& message) override;

  // ---- IGelloRunView
  void AddRunMessage(const std::string& text) override { AddMessage(text); }
  void SetRunStatus(const std::string& text) override { SetStatusText(text); }
  bool AskContinueAfterException(const std::string& text) override;
  void ShowTracePoint(const TRef<IRTTIDebugInfo>& location) override;
  void RunResultsChanged() override;

  // ---- the window's own operations
  TGelloIDEPrompts& Prompts() { return FPrompts; }
  TTindleSettings& Settings() { return FSettings; }
  TGelloIDETabs& Tabs() { return *FTabs; }
  TGelloRunPresenter& RunState() { return FRun; }
  TGelloTabSheet* CurrentMemo() const;
  TGelloTabSheet* Memos(int index) const;
  int MemoCount() const;
  TRef<IGelloModule> FindModule(const std::string& name);
  // The command line (without the program's name): "-enable_delphi_export" enables the export;
  // other words are files, ".gello" added when only that name exists.
  void OpenCommandLine(const std::vector<std::string>& arguments);
  bool OpenFile(const std::string& fileName, bool compileAfterLoad);
  std::vector<std::string> ReopenItems() const;

  // The status bar's text, the Messages list and the Output panel.
  void SetStatusText(const std::string& text);
  std::string StatusText() const;
  void AddMessage(const std::string& text);
  std::vector<std::string> MessageLines() const;
  std::string OutputText() const;

  // Compiling (the compile check of the current page; BuildAll reloads every package first).
  bool Compile(bool buildAll);
  bool CompileCurrentMemo(bool buildAll);
  bool CompileText(const std::string& text, std::string& errorText, bool buildAll);
  // Shows a message line's source position: selected with `jump`, else marked.
  void GoToMessage(const std::string& line, const std::string& moduleURI, bool jump);
  // "&Fix Gello Source" on the selected Messages line.
  void FixGelloSource();

  // Running: a run or a step goes on on the stepper timer until it stops or ends.
  void Run(bool step);
  void ResetRun();
  bool Running() const { return FRunning; }
  void SetRunning(bool state);
  // Ticks the stepper until the run stops or ends, waiting for the window's events in between
  // (for tests and the smoke test); false when it did not settle within `maxTicks`.
  bool WaitForRunToSettle(int maxTicks = 2000);
  void ToggleBreakpoint(int line);

  // Remote runs.
  void RemoteExecute(const std::string& contextID, const std::string& pid);
  // The remote front end for `RemoteURL`, made on first use.
  TRef<IGelloParserRemote> RemoteGello();
  void SetRemoteGello(const TRef<IGelloParserRemote>& value) { FRemoteGello = value; }
  std::string PID();

  // Test data for a class: asked for through the open dialog with the formats that read it.
  bool LoadTestDataForClass(const TRef<IRTTIClass>& aClass, const std::string& filter);

  // The VMR setup frame ("VMR PID" panel).
  void RegisterVMRSetupFrame(const std::string& className, const TVMRSetupFrameFactory& factory);
  void UnregisterVMRSetupFrame(const std::string& className);
  IVMRSetupFrame* GetVMRSetupFrame() { return FVMRSetupFrameIntf; }

  // Flags of the "&Run" menu; each setter marks the settings modified.
  bool StopOnExceptions() const;
  void SetStopOnExceptions(bool value);
  bool HideExceptions() const;
  void SetHideExceptions(bool value);
  bool DebugTiming() const;
  void SetDebugTiming(bool value);
  bool NullChecking() const;
  void SetNullChecking(bool value);
  bool FastOptimizations() const;
  void SetFastOptimizations(bool value);

  bool Embedded() const { return FEmbedded; }
  void SetEmbedded(bool state);

  // ---- the embedded modes (FGelloIDEEmbedded.cpp): texts other parts of the program hold,
  // edited or debugged in a page of their own, one per context id.
  // A new window for one call: true when the user saved a changed text into `gelloCode`.
  static bool EmbeddedIDE(std::string& gelloCode, const TRef<IOCLAny>& contextData,
                          const TRef<IRTTIGlobals>& baseGlobals);
  // `gelloSource` in a page, modally; a save writes the page's text into it.
  void EmbeddedEdit(TStringList& gelloSource, const TRef<IOCLAny>& contextData,
                    const TRef<IRTTIGlobals>& baseGlobals, const std::string& contextID);
  // Runs `gelloSource` in the page of `contextID`: stepped interactively when its "Debugging
  // Filter" entry is checked (or missing), else executed at once; the program's result or null.
  TRef<IOCLAny> EmbeddedDebug(TStringList& gelloSource, const TRef<IOCLAny>& contextData,
                              const TRef<IRTTIGlobals>& baseGlobals, const std::string& contextID,
                              bool readOnly);
  // A text of `contentType` chosen from the repository, edited modally; false when none chosen.
  bool EditGelloFromDSR(const std::string& contentType, const TRef<IRTTIClassInstance>& contextData);
  // A module by file name (outside an embedded page) or through the package manager.
  bool OpenModule(const std::string& name, const TRef<IRTTIGlobals>& globals);
  void OpenModule(const std::string& location) override;
  // The page of a module URI, opened when needed and hooked to the page that was current.
  TGelloTabSheet* OpenModuleTab(const std::string& uri);
  TGelloTabSheet* FindMemoByEmbeddedID(const std::string& contextID) const;
  bool ActivateEmbedded(const std::string& contextID, bool refresh);
  bool SaveEmbedded();
  // Shows the window modally, or, when it is visible already, keeps the other windows disabled
  // until it is hidden.
  void RunModal();
  // The current page's package manager, else the IDE's.
  TRef<IRTTIPackageManager> PackageManager();
  bool EmbeddedDebugging() const;
  void SetEmbeddedDebugging(bool value);
  bool EmbeddedDebugComplete() const { return FEmbeddedDebugComplete; }
  // "Resume...": the interactive debugging period ends.
  void ResumeEmbeddedDebug();
  TRef<IRTTIGlobals> Globals();
  void SetGlobals(const TRef<IRTTIGlobals>& value);

  // The model import and export commands; the model explorer gives them its selection through
  // their host. UpdateModelActions is the two GELLO exports' update handler.
  TGelloModelCommands& ModelCommands() { return *FModelCommands; }
  void UpdateModelActions();
  void ChangeDefaultModel(const std::string& fileName);
  // "&Model Editor" on the selected package, shown modally (tests look at the form instead).
  bool EditModel();
  std::function<void(class TfrmGelloModel& form)> ModelEditorShown;
  // The commands of the Model Explorer's pop-up menu, in menu order.
  static std::vector<std::string> ModelExplorerPopupActions();
  // The "Model Explorer" and "Known Packages" panels; the package of the Model Explorer's focused
  // node (null when that node is no package).
  TModelExplorerPanel* ModelExplorer() const { return FModelExplorer; }
  TKnownPackagesPanel* KnownPackagesPanel() const { return FKnownPackages; }
  TRef<IRTTIPackage> SelectedPackage() const;
  void RefreshModelExplorer();

  // ---- the value trees ("Data Explorer", "Results Explorer", "VMR Data", "Stack") and their
  // commands (FGelloIDEExplorers.cpp)
  QTreeView* DataExplorer() const { return FDataExplorer; }
  QTreeView* ResultsExplorer() const { return FResultsExplorer; }
  QTreeView* VMRExplorer() const { return FVMRExplorer; }
  QTreeView* StackExplorer() const { return FStackExplorer; }
  // The root shown by each tree.
  TInterfaceMapper& VirtualTreeRoot() { return FVirtualTreeRoot; }
  // Clears the tree and shows `root` at its top (a nil root removes the tree's entry).
  void ShowInExplorer(QTreeView* tree, const TRef<IRTTIClassInstance>& root);
  // "Hide Null Data" for the Data Explorer, "Hide Null Results" for the Results Explorer.
  bool HideNullsFor(const QTreeView* tree) const;
  // The current page's roots; setting one refreshes its tree (no page: nothing).
  TRef<IRTTIClassInstance> DataExplorerRoot() const;
  void SetDataExplorerRoot(const TRef<IRTTIClassInstance>& value);
  TRef<IRTTIClassInstance> ResultsExplorerRoot() const;
  void SetResultsExplorerRoot(const TRef<IRTTIClassInstance>& value);
  // The virtual medical record shown in "VMR Data" (the VMR setup frame loads it).
  TRef<IRTTIClassInstance> VMR() const { return FVMR; }
  void SetVMR(const TRef<IRTTIClassInstance>& value);
  void UpdateVMRPanels();
  // Asks for a file among the formats that write `instance` and writes it.
  void WriteDataElement(const TRef<IRTTIClassInstance>& instance);
  // Writes the instance of the tree's focused node.
  void WriteSelectedNode(QTreeView* tree);
  // The class whose test data "Read Test Data for class..." reads for a focused model element;
  // null with the warning's text in `message` when there is none.
  static TRef<IRTTIClass> TestDataClassFor(const TRef<IRTTIElement>& focused, std::string& message);
  // The pop-up menu of a value tree.
  QMenu* ExplorerPopupMenu(const QTreeView* tree) const;

  QAction* Action(const std::string& name) const;
  QDockWidget* Panel(const std::string& caption) const;
  // Shows a panel and raises it in its group.
  void ShowDockPanel(const std::string& caption);
  // The panels other windows bring forward: "VMR Data", "Data Explorer", "Results Explorer".
  void ShowVMRData() { ShowDockPanel("VMR Data"); }
  void FocusDataExplorer() { ShowDockPanel("Data Explorer"); }
  void FocusResultsExplorer() { ShowDockPanel("Results Explorer"); }
  // Forgets every package the package manager has read, then shows the explorers, the model
  // explorer and the VMR panels anew (packages changed on disc are read again when next used).
  void ReloadPackages();
  // With a program compiled on the current page: a new page holding the program's machine code
  // listing; false (and nothing opened) without one.
  bool ShowVMCode();
  void SaveLayout();
  void LoadLayout();
  std::string LayoutFileName() const;

  // ---- Completion (FGelloIDECompletion.cpp) and the small dialogs (FGelloIDEDialogs.cpp)
  // The lists at the current page's caret: the Output panel cleared, the text before the caret
  // compiled, then what the compiler's hint state offers.
  TGelloCompletionLists AutoCompletePopup1GetAutoCompleteList();
  // The pop-up of the current page's editor, made when the page is first activated.
  TGelloCompletionPopup* AutoCompletePopup1() const;
  void actSettingsExecute();
  void actLoadGelloFromDSRExecute();
  void actServerConfigExecute();
  void actAboutExecute();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void MakePanels();
  void MakeActions();
  void MakeMenus();
  void MakeModelCommands();
  void MakeModelActions();
  void MakeDialogActions();
  void AddModelMenus(QMenu* tools, QMenu* build);
  QAction* AddAction(const std::string& name, const std::string& caption, const std::string& category,
                     const QKeySequence& shortcut = QKeySequence());
  void RebuildReopenMenu();
  void UpdateRunActions();
  void StepperTick();
  void ShowExecutionPoint(const TRef<IRTTIDebugInfo>& location);
  void HookModuleTabs();
  void RefreshStackExplorer();
  void RefreshResultsExplorer();
  void RefreshDataExplorer();
  void MakeExplorerActions();
  void MakeExplorerMenus();
  void UpdateExplorerActions();
  void actReadTestDataExecute();
  void actReloadDataExplorerExecute();
  void actToJSONExecute();
  // At the window's end: every tree and root let go, the VMR cache's notice detached.
  void ClearExplorerTrees();
  void ClearMessages();
  void SyncMessagesList();
  TGelloRunFlags RunFlags() const;
  void ToggleFlag(const char* actionName, void (TTindleSettings::*setter)(bool));
  void RebuildVMForFastOptimizations();
  void Find(bool replace);
  void HookEmbeddedModes();
  void EmbeddedRunEnded();
  void RunEmbeddedDebugPeriod();

  TTindleSettings FSettings;
  std::string FSettingsFolder;
  TGelloIDEPrompts FPrompts;
  TStringList FMessageLines;
  std::unique_ptr<TGelloIDETabs> FTabs;
  TGelloRunPresenter FRun;
  QTimer FStepper;
  bool FRunning = false;
  bool FEmbedded = false;
  bool FClosingRefused = false;
  bool FEmbeddedDebugComplete = false;
  QEventLoop* FEmbeddedDebugLoop = nullptr;
  QEventLoop* FModalLoop = nullptr;
  std::atomic<std::int32_t> FRefCount{0};

  QTabWidget* FPageControl = nullptr;
  QListWidget* FErrorMessages = nullptr;
  QPlainTextEdit* FMemoOutput = nullptr;
  QListWidget* FDebugFilter = nullptr;
  QWidget* FVMRPIDHost = nullptr;
  TInterfaceMapper FVirtualTreeRoot;
  QTreeView* FStackExplorer = nullptr;
  QTreeView* FResultsExplorer = nullptr;
  QTreeView* FDataExplorer = nullptr;
  QTreeView* FVMRExplorer = nullptr;
  std::map<const QTreeView*, QMenu*> FExplorerPopups;
  TRef<IRTTIClassInstance> FVMR;
  TModelExplorerPanel* FModelExplorer = nullptr;
  TKnownPackagesPanel* FKnownPackages = nullptr;
  QMenu* FReopenMenu = nullptr;
  QMenu* FViewMenu = nullptr;
  std::map<std::string, QDockWidget*> FPanels;
  std::map<std::string, QAction*> FActions;
  std::vector<QDockWidget*> FPluginPanels;

  TMemoTextfile FMemoTextOutput;
  TMemoTextFileVar FOutputFile;
  std::unique_ptr<TStreamRedirect> FCoutRedirect;

  std::unique_ptr<TGelloModelCommands> FModelCommands;
  std::vector<TRef<IModelDataInputOutput>> FModelFormats;
  TRef<IRTTIGlobals> FGlobals;
  TRef<IRTTIPackageManager> FIDEPackageManager;
  TRef<IRTTIPackageManager> FFilePackageManager;
  TRef<IRTTIPackageManager> FGlobalsPackageManager;
  TRef<IRTTIPackageManager> FDSRIDEPackageManager;
  TRef<IGelloParserRemote> FRemoteGello;
  std::string FPID;
  std::string FLastContextID;

  std::string FVMRSetupFrameClass;
  QWidget* FVMRSetupFrame = nullptr;
  IVMRSetupFrame* FVMRSetupFrameIntf = nullptr;
};

}  // namespace halyard
