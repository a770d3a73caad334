// The development environment's model commands: importing class models from schemas, WSDL, MIF,
// compiled models and XMI into GELLO package files in the working folder, exporting the selected
// package as JSON, XMI, XSD, a factory text or a CSV table of its property structure, and the
// choice of the default model. The window gives the selection, the dialogs and the explorers
// through the host; tests answer instead.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cds/ide/GelloIDE_Impl.h"
#include "core/ebInterfaceBase.h"
#include "gello_ui/ide/GelloIDETabs.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

class IRTTIGlobals;
class IRTTIPackage;
class TStringList;

inline constexpr const char* kImportModelFilter =
    "XML Schema files (*.xsd)|*.xsd|MIF files (*.mif *.coremiif)|*.mif;*.coremif|"
    "Gello Model files (*.model)|*.model|WSDL files (*.wsdl)|*.wsdl";
inline constexpr const char* kImportXMIFilter = "XMI files (*.xmi *.xml)|*.xmi;*.xml";
inline constexpr const char* kExportXMIFilter = "xmi files|*.xmi";
inline constexpr const char* kExportXSDFilter = "xsd files|*.xsd";
inline constexpr const char* kCSVStructureFilter = "CSV files (*.csv)|*.csv";
inline constexpr const char* kDefaultModelFilter = "Model packages (*.model)|*.model";
inline constexpr const char* kCombineImportsQuestion =
    "Do you wish to combine this and all dependent import XSD as a single Package?";
inline constexpr const char* kCombineIncludesQuestion =
    "Do you wish to combine this and all dependent include XSD as a single Package?";
inline constexpr const char* kExportGelloModelCaption = "Export Gello Model";
inline constexpr const char* kSelectModelWarning = "please select a model from the Model explorer";
inline constexpr const char* kCompileFirstWarning = "please compile the current module first";
inline constexpr const char* kReadTestDataCaption = "Read Test Data";
inline constexpr const char* kSelectPackageWarning = "please select a package from the Model explorer";
inline constexpr const char* kCSVRootClassName = "InfrastructureRoot";
inline constexpr const char* kArchetypeImportMissing = "not implemented in this version of Tindle";
inline constexpr const char* kExportedModelExtension = "exported_gello";
inline constexpr const char* kExportedModelFilter = "exported model files|*.exported_gello";
inline constexpr const char* kExportModelHint = "Export this package so can be loaded as a model";

// What the model commands need of the window.
struct TGelloModelCommandsHost {
  // The package of the model explorer's selection, and the focused element itself (either null).
  std::function<TRef<IRTTIPackage>()> SelectedPackage;
  std::function<TRef<IRTTIElement>()> FocusedElement;
  // The globals whose members are the known packages (the CSV export's choices).
  std::function<TRef<IRTTIGlobals>()> Globals;
  // The globals of the current page's compiled module; null without a compiled page.
  std::function<TRef<IRTTIGlobals>()> CompiledGlobals;
  std::function<bool(const std::string& fileName, bool compileAfterLoad)> OpenFile;
  std::function<void()> ShowMessages;
  TStringList* Messages = nullptr;
  std::function<void(const std::string& text)> SetClipboardText;
  // Dialogs: `filter` in the "Caption|*.a;*.b" form; the file name comes in as the proposal.
  std::function<bool(const std::string& filter, const std::string& defaultExt, std::string& fileName)> AskOpenFile;
  std::function<bool(const std::string& filter, const std::string& defaultExt, std::string& fileName)> AskSaveFile;
  // A confirmation with Yes, No and Cancel, No the default button.
  std::function<TGelloSaveAnswer(const std::string& question)> AskYesNoCancel;
  std::function<void(const std::string& caption, const std::string& message)> ShowWarning;
  // The package selection dialog over `names`: the chosen names, or nothing when not confirmed.
  std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>& names)> SelectPackages;
  // Fills `root` with the property structure of `rootClass`, expanding only types of `filter`.
  std::function<void(const TRef<IRTTIScope>& root, const TRef<IRTTIClass>& rootClass,
                     const std::vector<TRef<IRTTIPackage>>& filter)> BuildStructure;
  // The WSDL import (a package from the file and the globals) and the source units of the selected
  // package: the schema import's and the exporter's.
  std::function<TRef<IRTTIPackage>(const std::string& fileName, const TRef<IRTTIGlobals>& globals)> ImportWSDL;
  std::function<void(const TRef<IRTTIPackage>& package)> ExportPackageUnits;
  // The default model: the current one, and what follows a change.
  std::function<std::string()> DefaultModelName;
  std::function<void(const std::string& fileName)> DefaultModelChanged;
};

// The CSV lines of a property structure: the header, then one line per property, walked from
// `root` with an empty path and indentation.
std::vector<std::string> StructureCSVLines(const TRef<IRTTIElement>& root);
// The class a package's data starts at: the type of the single property of the package's class
// "InfrastructureRoot"; null, with the warning's text in `message`, when the class is missing or
// has not exactly one property.
TRef<IRTTIClass> InfrastructureRootClass(const TRef<IRTTIPackage>& package, std::string& message);
// The file a package's GELLO source is imported to: its name + ".gello_model", no folder.
std::string ImportedModelFileName(const TRef<IRTTIPackage>& package);

class TGelloModelCommands {
 public:
  explicit TGelloModelCommands(TGelloModelCommandsHost host) : FHost(std::move(host)) {}

  TGelloModelCommandsHost& Host() { return FHost; }

  // "&Import Model...": false when nothing was imported (no file, or a question cancelled).
  bool ImportModel();
  bool ImportModelFile(const std::string& fileName);
  // "Import from XMI".
  bool ImportXMI();
  // "Import &Archetype": always raises.
  [[noreturn]] void ImportArchetype();
  // "&Export Model" and "Export Model (&sorted)": the selected package's GELLO text into a chosen
  // ".exported_gello" file (UTF-8, replaced when it exists); false when nothing was written.
  bool ExportModel(bool sorted);
  // "&Export Model" needs a focused node of the explorer; the sorted export is always enabled.
  bool ExportModelEnabled();
  // The exports of the selected package; false when nothing was written.
  bool ExportAsJSON();
  bool ExportAsXMI();
  bool ExportAsXSD();
  bool ExportDelphi();
  bool ExportFactoryToClipboard();
  bool CSVStructure();
  // "Default Model".
  bool SetModel();

 private:
  TRef<IRTTIPackage> RequireSelectedPackage();
  void WriteImported(const TRef<IRTTIPackage>& package, bool compileAfterLoad);

  TGelloModelCommandsHost FHost;
};

}  // namespace halyard
