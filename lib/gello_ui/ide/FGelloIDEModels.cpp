// The development environment's model import and export commands: their actions, their place in
// the "&Tools" and "&Build" menus, the Models tool bar and the Model Explorer's pop-up menu, and
// the dialogs through which they ask.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

#include "cds/ide/ModelViewBuilder.h"
#include "cds/packages/UXSDImport.h"
#include "cds/packages/ebRTTIPackageExporter.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "gello_ui/models/FVMREditMain.h"
#include "gello_ui/models/GelloModelCommands.h"
#include "gello_ui/models/ModelExplorer.h"
#include "gello_ui/models/PackagesSelect.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/model/RttiPackageManagers.h"
#include "ui/PlainText.h"

namespace halyard {

// Joins TGelloModelCommands to the window through a host of callbacks and puts its commands behind
// named actions. MakeModelActions calls MakeModelCommands first, because its slots refer to the
// object created there. Those slots run inside a guard that turns exceptions into an error box.
// AddModelMenus finds the actions by name and so comes after MakeModelActions.
void TGELLO_IDE::MakeModelCommands() {
  TGelloModelCommandsHost host;
  host.SelectedPackage = [this] { return SelectedPackage(); };
  // Reads the tree's current index at the time of the call, so a command acts on the element
  // focused then.
  host.FocusedElement = [this]() -> TRef<IRTTIElement> {
    if (!FModelExplorer) return nullptr;
    return FModelExplorer->Model()->Element(FModelExplorer->Tree()->currentIndex());
  };
  host.Globals = [this] { return Globals(); };
  // Null unless the current tab counts as compiled and has a parser, so commands get no globals
  // from text that has not been compiled.
  host.CompiledGlobals = [this]() -> TRef<IRTTIGlobals> {
    TGelloTabSheet* tab = CurrentMemo();
    if (!tab || !tab->Compiled() || !tab->Parser()) return nullptr;
    return tab->Parser()->GetGlobals();
  };
  host.OpenFile = [this](const std::string& fileName, bool compile) { return OpenFile(fileName, compile); };
  host.ShowMessages = [this] { ShowDockPanel("Messages"); };
  // The host keeps a pointer to the window's own list, not a copy, so the list has to outlive
  // FModelCommands.
  host.Messages = &FMessageLines;
  host.SetClipboardText = [](const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); };
  // The second argument of AskGelloDialogFile tells the two dialogs apart: false to open, true to
  // save.
  host.AskOpenFile = [this](const std::string& filter, const std::string& defaultExt, std::string& fileName) {
    return AskGelloDialogFile(this, false, filter, defaultExt, fileName);
  };
  host.AskSaveFile = [this](const std::string& filter, const std::string& defaultExt, std::string& fileName) {
    return AskGelloDialogFile(this, true, filter, defaultExt, fileName);
  };
  host.AskYesNoCancel = [this](const std::string& question) {
    const auto answer = ShowPlainMessageBox(
        QMessageBox::Question, this, windowTitle(), QString::fromStdString(question),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer == QMessageBox::Yes) return TGelloSaveAnswer::Yes;
    if (answer == QMessageBox::No) return TGelloSaveAnswer::No;
    // Whatever is neither Yes nor No counts as Cancel, so a box closed without a choice does not
    // let the command go on.
    return TGelloSaveAnswer::Cancel;
  };
  host.ShowWarning = [this](const std::string& caption, const std::string& message) {
    FPrompts.ShowWarning(caption, message);
  };
  host.SelectPackages = [this](const std::vector<std::string>& names) -> std::optional<std::vector<std::string>> {
    TPackagesSelect dialog(names, this);
    // A cancelled dialog gives nullopt, which differs from an accepted one with nothing chosen:
    // that gives an empty vector.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.SelectedNames();
  };
  host.BuildStructure = [](const TRef<IRTTIScope>& root, const TRef<IRTTIClass>& rootClass,
                           const std::vector<TRef<IRTTIPackage>>& filter) {
    // The builder takes a list of elements, so the packages are added to one as their base
    // interface. An empty filter arrives as an empty list, not as null.
    auto packages = MakeRef<TRTTIElementList>();
    for (const TRef<IRTTIPackage>& package : filter)
      packages->Add(TRef<IRTTIElement>(static_cast<IRTTIElement*>(package.get())));
    BuildStructure(root, rootClass, TRef<IRTTIElementList>(packages.get()));
  };
  host.ImportWSDL = [](const std::string& fileName, const TRef<IRTTIGlobals>& globals) {
    // Filled by the import through its first parameter; if the import leaves it alone, the caller
    // gets null.
    TRef<IRTTIPackage> package;
    ImportSchemaDefinitions(package, fileName, globals);
    return package;
  };
  host.ExportPackageUnits = [this](const TRef<IRTTIPackage>& package) {
    TVeskerUnitExportHooks hooks;
    hooks.Location = [this](const TRef<IRTTIPackage>& exported) {
      return IDEPackageManager()->FindPackageFile(exported->GetName());
    };
    hooks.Status = [this](const std::string& text) { SetStatusText(text); };
    // The hook passes the question first, while AskYesNo takes the caption first, so the two
    // change places here.
    hooks.ConfirmOverwrite = [this](const std::string& question, const std::string& caption) {
      return FPrompts.AskYesNo(caption, question);
    };
    // Read at each export, so the export gets the base globals of that moment and not those from
    // when the host was built.
    hooks.BaseGlobals = BaseGlobals();
    ExportPackageUnits(package, Globals(), true, hooks);
  };
  host.DefaultModelName = [this] { return DefaultModelName(); };
  host.DefaultModelChanged = [this](const std::string& fileName) { ChangeDefaultModel(fileName); };
  // Replacing this object later would leave the slots made in MakeModelActions with a reference to
  // a deleted one.
  FModelCommands = std::make_unique<TGelloModelCommands>(std::move(host));
}

void TGELLO_IDE::ChangeDefaultModel(const std::string& fileName) {
  // Stored before the registry is emptied and the tab reset, so the setting already holds the new
  // name while those steps run.
  FSettings.SetDefaultModelName(fileName);
  // Packages load again against the new model.
  if (TRef<IRTTIPackageList> registry = IDEPackageManager()->GetPackageRegistry()) registry->Clear();
  if (TGelloTabSheet* tab = CurrentMemo()) {
    // The parser gets the new name before the tab is reset. A tab may have no parser yet, and then
    // the reset alone is done.
    if (Gello_rev2a_norwYaccClass* yacc = tab->GelloYacc()) yacc->SetDefaultModelName(fileName);
    tab->Reset();
  }
  // Both trees read their roots from the tab again, since they may still show what it held before
  // the reset.
  RefreshDataExplorer();
  RefreshResultsExplorer();
  // Comes last, so an exception in a step above leaves the new name in memory but not saved by
  // this call.
  FSettings.SaveIfModified();
}

void TGELLO_IDE::MakeModelActions() {
  // Has to come first: FModelCommands is dereferenced below.
  MakeModelCommands();
  // Commands of the model explorer's selection report a missing one themselves; an error of the
  // loaders or of writing goes to the error box.
  auto guarded = [this](const std::function<void()>& command) {
    // The command is captured by copy because the parameter is a reference to a temporary, which
    // is gone long before the action is triggered.
    return [this, command] {
      try {
        command();
      } catch (const std::exception& e) {
        PassOnOutOfMemory(e);
        FPrompts.ShowError(e.what());
      }
    };
  };
  // The slots capture the object this refers to, which FModelCommands owns, so they stay valid
  // after this method returns.
  TGelloModelCommands& commands = *FModelCommands;
  // The table is local, but guarded copies each run function, so nothing in a slot points back
  // into it.
  const struct {
    const char* name;
    const char* caption;
    std::function<void()> run;
  } entries[] = {
      {"actImportModel", "&Import Model...", [&commands] { commands.ImportModel(); }},
      {"actImportXMI", "Import from XMI", [&commands] { commands.ImportXMI(); }},
      {"actImportArchetype", "Import &Archetype", [&commands] { commands.ImportArchetype(); }},
      {"actExportModel", "&Export Model", [&commands] { commands.ExportModel(false); }},
      {"actExportModelSorted", "Export Model (&sorted)", [&commands] { commands.ExportModel(true); }},
      {"actExportasJSON", "Export As &JSON", [&commands] { commands.ExportAsJSON(); }},
      {"actExportasXMI", "Export as &XMI", [&commands] { commands.ExportAsXMI(); }},
      {"actExportasXSD", "Export as XS&D", [&commands] { commands.ExportAsXSD(); }},
      {"actExportFactoryToClipboard", "Export Factory to Clipboard", [&commands] { commands.ExportFactoryToClipboard(); }},
      {"actCSVStructure", "Generate Structure as CSV", [&commands] { commands.CSVStructure(); }},
      {"actSetModel", "Default Model", [&commands] { commands.SetModel(); }},
  };
  connect(AddAction("actEditModel", "&Model Editor", "Models"), &QAction::triggered, this,
          guarded([this] { EditModel(); }));
  for (const auto& entry : entries)
    connect(AddAction(entry.name, entry.caption, "Models"), &QAction::triggered, this, guarded(entry.run));
  // This action is looked up and not added, so it has to exist before this method runs.
  connect(Action("actExportDelphi"), &QAction::triggered, this, guarded([&commands] { commands.ExportDelphi(); }));
  for (const char* name : {"actExportModel", "actExportModelSorted"}) Action(name)->setStatusTip(kExportModelHint);
  // Stays disabled until UpdateModelActions first runs and asks the commands whether an export is
  // possible.
  Action("actExportModel")->setEnabled(false);
  if (FModelExplorer) {
    QMenu* popup = FModelExplorer->PopupMenu();
    popup->addSeparator();
    for (const std::string& name : ModelExplorerPopupActions()) popup->addAction(Action(name));
    connect(popup, &QMenu::aboutToShow, this, [this] { UpdateModelActions(); });
    // Qt gives a view a new selection model when setModel is called, so this connection holds as
    // long as the tree keeps its present model. After a change of model it would have to be made
    // again.
    connect(FModelExplorer->Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateModelActions(); });
  }
  // Commands without behaviour in this version, kept off every menu.
  for (const auto& [name, caption] : {std::pair{"actCompareModels", "Compare Models"},
                                      std::pair{"actGelloPlugins", "Gello Plugins..."},
                                      std::pair{"actImportMIF", "Import MIF"}})
    AddAction(name, caption, "Models")->setVisible(false);
}

bool TGELLO_IDE::EditModel() {
  TRef<IRTTIPackage> package = FModelCommands->Host().SelectedPackage();
  if (!package) {
    FPrompts.ShowWarning(kModelEditorWarningCaption, kSelectModelWarning);
    return false;
  }
  // Lives on the stack, so the form is destroyed when this method returns.
  TfrmGelloModel form(this);
  form.LoadFromPackage(package, nullptr);
  // Here the form shows the package; it does not load or save.
  form.ToolBar()->hide();
  // When the hook is set, it takes the place of the modal loop. It receives a reference to a local
  // form and must not keep it. The result is true in both cases and says that a package was found,
  // not how the dialog was closed.
  if (ModelEditorShown) ModelEditorShown(form);
  else form.exec();
  return true;
}

void TGELLO_IDE::UpdateModelActions() {
  Action("actExportModel")->setEnabled(FModelCommands->ExportModelEnabled());
  // The sorted export stays enabled whatever is selected; a missing selection is reported when the
  // command runs.
  Action("actExportModelSorted")->setEnabled(true);
}

void TGELLO_IDE::AddModelMenus(QMenu* tools, QMenu* build) {
  // The names stand in menu order, with "-" for a separator. Names that belong to hidden actions
  // take up no visible place in the menu.
  for (const char* name : {"actImportModel", "actImportXMI", "actImportArchetype", "-", "actExportModel",
                           "actExportModelSorted", "actExportasJSON", "actExportasXMI", "actExportasXSD",
                           "actExportDelphi", "actExportFactoryToClipboard", "actCSVStructure", "-", "actEditModel",
                           "actCompareModels", "actGelloPlugins"}) {
    if (std::string(name) == "-")
      tools->addSeparator();
    else
      tools->addAction(Action(name));
  }
  build->addSeparator();
  build->addAction(Action("actSetModel"));
  // Qt emits aboutToShow before the menu appears, so the enabled states are up to date when the
  // user sees them.
  connect(tools, &QMenu::aboutToShow, this, [this] { UpdateModelActions(); });
}

std::vector<std::string> TGELLO_IDE::ModelExplorerPopupActions() {
  // The order here is the order in the pop-up. MakeModelActions looks these names up after adding
  // its own actions, so a new name needs an action by that point.
  return {"actExportModel", "actExportModelSorted", "actExportasXMI", "actExportasXSD", "actExportDelphi"};
}

}  // namespace halyard
