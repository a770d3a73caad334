// The development environment's value trees: what each of "Data Explorer", "Results Explorer",
// "VMR Data" and "Stack" shows, the commands that choose, reload, convert and write their data,
// and their pop-up menus.
#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>

#include "cds/runners/VMRCache.h"
#include "core/Exception.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "gello_ui/models/ModelExplorer.h"
#include "json/JSONValueIntf.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

// Keeps four value trees in step with the current tab sheet, the debugger's virtual machine and
// the instance held in FVMR, and writes what they show to files. The roots of the data and results
// trees live in the tab sheet: a setter stores the root there, then a refresh reads it back and
// hands it to ShowInExplorer. The menus find their commands by name, so MakeExplorerActions comes
// before MakeExplorerMenus.
std::string ModelDataDialogFilter(const std::string& registryFilter) {
  std::string dialogFilter;
  std::string rest = registryFilter;
  // One pass takes a description and its pattern. "Text|*.txt|All|*.*" first gives "Text" and
  // "*.txt" and leaves "All|*.*", so the result is "Text (*.txt);;All (*.*)". An empty filter
  // gives an empty result.
  while (!rest.empty()) {
    const std::size_t first = rest.find('|');
    const std::string description = rest.substr(0, first);
    // The test for npos is what ends the loop: npos + 1 wraps to 0, and substr(0) would hand back
    // the whole text again.
    rest = first == std::string::npos ? std::string() : rest.substr(first + 1);
    const std::size_t second = rest.find('|');
    const std::string pattern = rest.substr(0, second);
    rest = second == std::string::npos ? std::string() : rest.substr(second + 1);
    if (!dialogFilter.empty()) dialogFilter += ";;";
    dialogFilter += description + " (" + pattern + ")";
  }
  return dialogFilter;
}

// ---------------------------------------------------------------------------------------------
// What the trees show

void TGELLO_IDE::ShowInExplorer(QTreeView* tree, const TRef<IRTTIClassInstance>& root) {
  TGelloValueTreeModel* model = ValueTreeModel(tree);
  if (!model) return;
  // A null root goes to the model as well; that is how callers in this file empty a tree.
  model->Show(root, HideNullsFor(tree));
  tree->viewport()->update();
}

// The test of tree itself keeps a null argument from matching an explorer member that is still
// null. Trees other than the two named here show their nulls.
bool TGELLO_IDE::HideNullsFor(const QTreeView* tree) const {
  if (tree && tree == FDataExplorer) return Action("actHideNullDataExplorer")->isChecked();
  if (tree && tree == FResultsExplorer) return Action("actHideNullResultsExplorer")->isChecked();
  return false;
}

void TGELLO_IDE::ClearExplorerTrees() {
  // The cache's notice of a record going must not reach a window that has gone.
  if (FVMR && VMRCacheAssigned())
    if (TRef<IVMRCacheSingleton_ForIDE> forIDE = Supports<IVMRCacheSingleton_ForIDE>(VMRCache()))
      forIDE->SetOnVMRDestroying(nullptr);
  // Set directly, since SetVMR would also go through UpdateVMRPanels and change the visibility of
  // panels and actions.
  FVMR = nullptr;
  for (QTreeView* tree : {FVMRExplorer, FDataExplorer, FStackExplorer, FResultsExplorer}) ShowInExplorer(tree, nullptr);
  FVirtualTreeRoot.Clear();
}

// The stack is shown while a tab is open and its machine reports itself running. Calling this
// after a run has ended therefore empties the tree.
void TGELLO_IDE::RefreshStackExplorer() {
  TGelloTabSheet* tab = CurrentMemo();
  TRef<IGelloVMDebug> vm = FRun.VM();
  ShowInExplorer(FStackExplorer,
                 tab && vm && vm->Getrunning() ? TRef<IRTTIClassInstance>(vm->GetVMStack().get()) : nullptr);
}

void TGELLO_IDE::RefreshResultsExplorer() {
  ShowInExplorer(FResultsExplorer, ResultsExplorerRoot());
  // The commands that write results depend on the same root, so they are updated along with the
  // tree.
  UpdateExplorerActions();
}

void TGELLO_IDE::RefreshDataExplorer() {
  const TRef<IRTTIClassInstance> root = DataExplorerRoot();
  ShowInExplorer(FDataExplorer, root);
  // The title gains the type's name in parentheses. Without a root, or with a root that has no
  // type, it falls back to the bare caption, so no name from an earlier root stays behind.
  TRef<IRTTIClass> type = root ? root->GetInstanceType() : nullptr;
  Panel("Data Explorer")->setWindowTitle(QString::fromStdString(
      type ? std::string(kDataExplorerCaption) + " (" + type->GetName() + ")" : std::string(kDataExplorerCaption)));
  UpdateExplorerActions();
}

// The answer belongs to the current tab, so it can change when another tab becomes current without
// any setter being called. The tree follows at the next RefreshDataExplorer.
TRef<IRTTIClassInstance> TGELLO_IDE::DataExplorerRoot() const {
  TGelloTabSheet* tab = CurrentMemo();
  return tab ? tab->DataExplorerRoot() : nullptr;
}

void TGELLO_IDE::SetDataExplorerRoot(const TRef<IRTTIClassInstance>& value) {
  TGelloTabSheet* tab = CurrentMemo();
  // Without a tab there is nowhere to keep the root, so the value is dropped and the tree stays as
  // it was.
  if (!tab) return;
  tab->SetDataExplorerRoot(value);
  RefreshDataExplorer();
}

TRef<IRTTIClassInstance> TGELLO_IDE::ResultsExplorerRoot() const {
  TGelloTabSheet* tab = CurrentMemo();
  return tab ? tab->ResultsExplorerRoot() : nullptr;
}

void TGELLO_IDE::SetResultsExplorerRoot(const TRef<IRTTIClassInstance>& value) {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab) return;
  tab->SetResultsExplorerRoot(value);
  RefreshResultsExplorer();
}

// Also reached from the handler that UpdateVMRPanels registers with the cache. That call passes
// null, which empties the tree, and the nested update registers nothing because FVMR is null by
// then.
void TGELLO_IDE::SetVMR(const TRef<IRTTIClassInstance>& value) {
  FVMR = value;
  UpdateVMRPanels();
}

void TGELLO_IDE::UpdateVMRPanels() {
  const bool cache = VMRCacheAssigned();
  // The PID panel needs both the cache and the setup frame, while the data panel needs the cache
  // alone. Each panel and the action that opens it are shown or hidden together.
  Panel("VMR PID")->setVisible(cache && FVMRSetupFrameIntf != nullptr);
  Action("actViewVMRPID")->setVisible(cache && FVMRSetupFrameIntf != nullptr);
  Panel("VMR Data")->setVisible(cache);
  Action("actViewVMRData")->setVisible(cache);
  ShowInExplorer(FVMRExplorer, FVMR);
  // A record the cache lets go leaves the tree with it.
  if (FVMR && cache)
    if (TRef<IVMRCacheSingleton_ForIDE> forIDE = Supports<IVMRCacheSingleton_ForIDE>(VMRCache()))
      forIDE->SetOnVMRDestroying([this](TObject*) { SetVMR(nullptr); });
}

// ---------------------------------------------------------------------------------------------
// Writing

void TGELLO_IDE::WriteDataElement(const TRef<IRTTIClassInstance>& instance) {
  if (!instance) return;
  std::string fileName;
  // The filter depends on the instance, so the dialog offers what ModelDataWriteFilter returns for
  // it. Cancelling ends here without a message.
  if (!FPrompts.AskSaveFile(ModelDataDialogFilter(ModelDataWriteFilter(instance)), fileName)) return;
  // Declared outside the try block so that lines gathered before an exception still reach the
  // message list below.
  TStringList errors;
  try {
    // The format follows from the file name that came back from the dialog, not from the filter
    // chosen there.
    TRef<IModelDataInputOutput> format = ModelDataIOForWrite(fileName);
    // Thrown so that a missing format ends in the same error box as a failed write.
    if (!format) throw EQDException(kNoModelDataFormats);
    format->WriteModelData(instance, fileName, errors);
  } catch (const std::exception& e) {
    // Comes before the error box, so an exception that it passes on is not also shown here.
    PassOnOutOfMemory(e);
    FPrompts.ShowError(e.what());
  }
  for (int i = 0; i < errors.Count(); ++i) AddMessage(errors[i]);
}

void TGELLO_IDE::WriteSelectedNode(QTreeView* tree) {
  TGelloValueTreeModel* model = ValueTreeModel(tree);
  // A tree without a value model and a tree without a current node both end in the no-selection
  // warning.
  const TGelloDataNode* node = model ? model->Node(tree->currentIndex()) : nullptr;
  if (!node) {
    FPrompts.ShowWarning(windowTitle().toStdString(), kWriteNodeNoSelection);
    return;
  }
  // A node can be selected and still carry no instance. WriteDataElement would return silently for
  // it, so the user is told here.
  if (!node->Value) {
    FPrompts.ShowWarning(windowTitle().toStdString(), kWriteNodeNoData);
    return;
  }
  WriteDataElement(node->Value);
}

// ---------------------------------------------------------------------------------------------
// Test data

TRef<IRTTIClass> TGELLO_IDE::TestDataClassFor(const TRef<IRTTIElement>& focused, std::string& message) {
  // A package stands for its infrastructure root class, while a class stands for itself. When the
  // result is null, message is what the caller shows, so a path that fails has to fill it.
  if (TRef<IRTTIPackage> package = Supports<IRTTIPackage>(focused)) return InfrastructureRootClass(package, message);
  if (TRef<IRTTIClass> aClass = Supports<IRTTIClass>(focused)) return aClass;
  // Nothing focused reads as a package without its root class.
  if (!focused) return InfrastructureRootClass(nullptr, message);
  message = kTestDataSelectElement;
  return nullptr;
}

void TGELLO_IDE::actReadTestDataExecute() {
  if (!CurrentMemo()) return;
  // The host's callback may be unset; that counts as nothing focused and leads to the message for
  // a missing root class.
  const auto& focused = FModelCommands->Host().FocusedElement;
  std::string message;
  TRef<IRTTIClass> aClass = TestDataClassFor(focused ? focused() : nullptr, message);
  if (!aClass) {
    FPrompts.ShowWarning(kReadTestDataCaption, message);
    return;
  }
  LoadTestDataForClass(aClass, std::string());
}

void TGELLO_IDE::actReloadDataExplorerExecute() {
  TGelloTabSheet* tab = CurrentMemo();
  if (!tab) return;
  // The class comes from the tab's own context here, whereas actReadTestDataExecute takes it from
  // the element focused in the Model Explorer.
  if (TRef<IRTTIClass> contextClass = tab->ContextClass())
    LoadTestDataForClass(contextClass, std::string());
  else
    FPrompts.ShowWarning(kReadTestDataCaption, kTestDataNoContextClass);
}

void TGELLO_IDE::actToJSONExecute() {
  // Converts the root of the Data Explorer, also when the command is chosen from the pop-up of the
  // VMR tree.
  const TRef<IRTTIClassInstance> root = DataExplorerRoot();
  if (!root) return;
  TRef<IJSONValue> json = root->GetasCompactJSON();
  // A null JSON value clears the output text, so the result of an earlier conversion does not
  // remain on view.
  FMemoOutput->setPlainText(QString::fromStdString(json ? json->GetasText() : std::string()));
  ShowDockPanel("Output");
}

// ---------------------------------------------------------------------------------------------
// Commands and menus

void TGELLO_IDE::MakeExplorerActions() {
  connect(AddAction("actReadTestData", "Read Test Data for class...", "Data"), &QAction::triggered, this,
          [this] { actReadTestDataExecute(); });
  connect(AddAction("actReloadDataExplorer", "Reload context data from file", "Data"), &QAction::triggered, this,
          [this] { actReloadDataExplorerExecute(); });
  connect(AddAction("actReadArchetypeData", "Read Archetype Data", "Data"), &QAction::triggered, this, [this] {
    // The application's handler would show the error; Qt's event loop carries none.
    try {
      throw EQDException(kArchetypeImportMissing);
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      FPrompts.ShowError(e.what());
    }
  });
  // Puts the tab's test data back as the root, replacing whatever the Data Explorer showed before.
  connect(AddAction("actViewData", "View &Data", "Data"), &QAction::triggered, this, [this] {
    if (TGelloTabSheet* tab = CurrentMemo()) SetDataExplorerRoot(tab->TestData());
  });
  connect(AddAction("actViewResult", "View &Result", "Data"), &QAction::triggered, this, [this] {
    if (TGelloTabSheet* tab = CurrentMemo()) SetResultsExplorerRoot(tab->Vars());
  });
  connect(AddAction("actToJSON", "Convert to JSON", "Data"), &QAction::triggered, this, [this] { actToJSONExecute(); });
  QAction* hideData = AddAction("actHideNullDataExplorer", "Hide Null Data", "Data");
  hideData->setCheckable(true);
  // Qt changes the check mark before it emits triggered, so the refresh already reads the new
  // state through HideNullsFor.
  connect(hideData, &QAction::triggered, this, [this] { RefreshDataExplorer(); });
  QAction* hideResults = AddAction("actHideNullResultsExplorer", "Hide Null Results", "Data");
  hideResults->setCheckable(true);
  connect(hideResults, &QAction::triggered, this, [this] { RefreshResultsExplorer(); });
  connect(AddAction("actWriteDataExplorerRoot", "Write all data to file", "Data"), &QAction::triggered, this,
          [this] { WriteDataElement(DataExplorerRoot()); });
  connect(AddAction("actWriteResultsExplorerRoot", "Write all results to file", "Data"), &QAction::triggered, this,
          [this] { WriteDataElement(ResultsExplorerRoot()); });
  // Three action names share one caption and one slot; UpdateExplorerActions enables and disables
  // them together.
  for (const char* name : {"actWriteDataExplorerNode", "actWriteDataItemToFile", "actWriteSelectedDataElement"})
    connect(AddAction(name, "Write selected data element to file", "Data"), &QAction::triggered, this,
            [this] { WriteSelectedNode(FDataExplorer); });
  connect(AddAction("actWriteResultsExplorerNode", "Write selected results element to file", "Data"),
          &QAction::triggered, this, [this] { WriteSelectedNode(FResultsExplorer); });
  connect(AddAction("actWriteStackExplorerNode", "Write selected stack element to file", "Data"),
          &QAction::triggered, this, [this] { WriteSelectedNode(FStackExplorer); });
  // Has to stay last, because it looks up by name the actions added above. It gives them their
  // first enabled state.
  UpdateExplorerActions();
}

void TGELLO_IDE::UpdateExplorerActions() {
  const bool data = DataExplorerRoot() != nullptr;
  // The node commands follow the root and not the selection, so they can be chosen with nothing
  // selected; WriteSelectedNode then gives the warning.
  for (const char* name : {"actWriteDataExplorerRoot", "actWriteDataExplorerNode", "actWriteDataItemToFile",
                           "actWriteSelectedDataElement"})
    Action(name)->setEnabled(data);
  Action("actWriteResultsExplorerRoot")->setEnabled(ResultsExplorerRoot() != nullptr);
}

QMenu* TGELLO_IDE::ExplorerPopupMenu(const QTreeView* tree) const {
  // Looks up with find because operator[] would insert an entry, which a const method cannot do. A
  // tree without a pop-up gives null.
  auto found = FExplorerPopups.find(tree);
  return found == FExplorerPopups.end() ? nullptr : found->second;
}

void TGELLO_IDE::MakeExplorerMenus() {
  // The order of the names is the order in the menu, and "-" stands for a separator. Any other
  // name has to be that of an existing action.
  const struct {
    QTreeView* tree;
    std::initializer_list<const char*> actions;
  } menus[] = {
      {FDataExplorer,
       {"actReloadDataExplorer", "actReadArchetypeData", "-", "actHideNullDataExplorer", "-",
        "actWriteDataExplorerRoot", "actWriteDataExplorerNode"}},
      {FResultsExplorer,
       {"actReloadDataExplorer", "-", "actHideNullResultsExplorer", "-", "actWriteResultsExplorerRoot",
        "actWriteResultsExplorerNode"}},
      {FVMRExplorer, {"actViewData", "actViewResult", "-", "actToJSON"}},
      {FStackExplorer, {"actWriteStackExplorerNode"}},
  };
  for (const auto& entry : menus) {
    // The tree is the parent, so Qt deletes the menu with it. FExplorerPopups holds a plain
    // pointer and owns nothing.
    auto* popup = new QMenu(entry.tree);
    popup->setObjectName(entry.tree->objectName() + "Popup");
    for (const char* name : entry.actions) {
      if (std::string(name) == "-")
        popup->addSeparator();
      else
        popup->addAction(Action(name));
    }
    FExplorerPopups[entry.tree] = popup;
    // With this policy Qt emits customContextMenuRequested in place of opening a menu itself;
    // without it the slot below would not run.
    entry.tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A copy of the pointer for the slot to capture, since entry refers into a local array that is
    // gone when the signal arrives.
    QTreeView* tree = entry.tree;
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree, popup](const QPoint& position) {
      UpdateExplorerActions();
      // For a scrolling view Qt gives the position in viewport coordinates, so mapping from the
      // tree itself would shift the menu by the header and frame.
      popup->popup(tree->viewport()->mapToGlobal(position));
    });
  }
  if (FModelExplorer) FModelExplorer->PopupMenu()->addAction(Action("actReadTestData"));
}

}  // namespace halyard
