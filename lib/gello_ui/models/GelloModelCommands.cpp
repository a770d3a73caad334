/*
 * Runs the model commands entirely through callbacks in FHost, so dialogs, selection and clipboard
 * stay with the window. An import reads a file into a package under fresh globals, writes its
 * GELLO text to a file and then has the host open it. The exports start from the selected package,
 * except that XMI takes the compiled globals and the CSV table the focused element. A command
 * returns false when the user cancels or a needed selection is missing, and raises when a form or
 * service it depends on is absent. Some callbacks are tested before use; the dialogs and
 * ShowWarning are called outright, so the host must always set those.
 */
#include "gello_ui/models/GelloModelCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cds/ide/ModelViewBuilder.h"
#include "core/Exception.h"
#include "json/JSONText.h"
#include "json/JSONValueIntf.h"
#include "platform/AtomicFile.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackage.h"

namespace halyard {

namespace {

constexpr const char* kModelCommandsGlobalsName = "Globals";

// Gives the last extension with its dot in lower case, so "Types.XSD" yields ".xsd" and a name
// without an extension yields an empty string. The unsigned char parameter matters because
// std::tolower is undefined for negative char values.
std::string ModelCommandLowerExtension(const std::string& fileName) {
  std::string extension = std::filesystem::path(fileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// A new globals object per call keeps the packages of one import apart from those of another and
// from the host's own globals.
TRef<IRTTIGlobals> ModelCommandsNewGlobals() {
  return TRef<IRTTIGlobals>(TRTTIGlobals::Create(kModelCommandsGlobalsName).get());
}

// Walks depth first, parent before members. The caller passes a path that already ends in the
// element's own name, empty for the root. A root R of class R with member b of class B, itself
// holding c of class C, gives "R,R,", then "  b,B,b", then "    c,C,b.c". Nothing here stops a
// cycle, so the structure must be finite.
void WalkStructureCSV(const TRef<IRTTIElement>& element, std::string path, const std::string& indentation,
                      std::vector<std::string>& lines) {
  // A property without a type gets no line of its own, but its members are still walked.
  if (auto property = Supports<IRTTIProperty>(element)) {
    if (TRef<IRTTIClass> type = property->GetPropertyType())
      lines.push_back(indentation + element->GetName() + "," + type->GetName() + "," + path);
  }
  // The dot is added only after the element's own line is made, so no printed path ends in one,
  // and the root's empty path leaves first-level names without a leading dot.
  if (!path.empty()) path += ".";
  auto scope = Supports<IRTTIScope>(element);
  if (!scope) return;
  TRef<IRTTIElementList> members = scope->GetMembers();
  if (!members) return;
  for (int index = 0; index < members->GetCount(); ++index) {
    TRef<IRTTIElement> member = members->GetItems(index);
    if (member) WalkStructureCSV(member, path + member->GetName(), indentation + "  ", lines);
  }
}

}  // namespace

std::vector<std::string> StructureCSVLines(const TRef<IRTTIElement>& root) {
  std::vector<std::string> lines{"\"Model Property\",\"Class\",\"Path\""};
  if (root) WalkStructureCSV(root, std::string(), std::string(), lines);
  return lines;
}

std::string ImportedModelFileName(const TRef<IRTTIPackage>& package) {
  return package->GetName() + kGelloModelExtension;
}

// A missing callback and an empty selection end alike: the user is warned here and null comes
// back, so callers just return false without a second message.
TRef<IRTTIPackage> TGelloModelCommands::RequireSelectedPackage() {
  TRef<IRTTIPackage> package = FHost.SelectedPackage ? FHost.SelectedPackage() : nullptr;
  if (!package) FHost.ShowWarning(kExportGelloModelCaption, kSelectModelWarning);
  return package;
}

void TGelloModelCommands::WriteImported(const TRef<IRTTIPackage>& package, bool compileAfterLoad) {
  const std::string fileName = ImportedModelFileName(package);
  // The file must exist before OpenFile runs, because the host receives only its name. The host's
  // answer is ignored, so the import counts as done even if the file is not opened.
  WriteFileAtomically(fileName, package->asGello());
  if (FHost.OpenFile) FHost.OpenFile(fileName, compileAfterLoad);
}

bool TGelloModelCommands::ImportModel() {
  std::string fileName;
  if (!FHost.AskOpenFile(kImportModelFilter, "xsd", fileName)) return false;
  return ImportModelFile(fileName);
}

bool TGelloModelCommands::ImportModelFile(const std::string& fileName) {
  // The extension alone picks the reader. Whatever is not listed below, including no extension at
  // all, is read as compiled model XML.
  const std::string extension = ModelCommandLowerExtension(fileName);
  TRef<IRTTIGlobals> globals = ModelCommandsNewGlobals();
  // The same globals seen as a scope, which is the form Resolve takes.
  TRef<IRTTIScope> scope(static_cast<IRTTIScope*>(globals.get()));
  TRef<IRTTIPackage> package;
  if (extension == ".wsdl") {
    if (!FHost.ImportWSDL) throw EQDException("WSDL import is not available");
    package = FHost.ImportWSDL(fileName, globals);
  } else if (extension == ".xsd") {
    // The includes question follows only a Yes to the first, so Yes then No combines imports but
    // not includes, and a first No combines neither. Cancel at either question returns before the
    // schema is read.
    const TGelloSaveAnswer imports = FHost.AskYesNoCancel(kCombineImportsQuestion);
    if (imports == TGelloSaveAnswer::Cancel) return false;
    bool combineIncludes = false;
    if (imports == TGelloSaveAnswer::Yes) {
      const TGelloSaveAnswer includes = FHost.AskYesNoCancel(kCombineIncludesQuestion);
      if (includes == TGelloSaveAnswer::Cancel) return false;
      combineIncludes = includes == TGelloSaveAnswer::Yes;
    }
    package = TRef<IRTTIPackage>(TRTTIPackage::CreateFromXSD(fileName, globals, imports == TGelloSaveAnswer::Yes,
                                                             true, FHost.Messages, combineIncludes)
                                     .get());
    package->Resolve(scope);
  } else if (extension == ".mif" || extension == ".coremif") {
    package = TRef<IRTTIPackage>(TRTTIPackage::CreateFromMIF(fileName, globals).get());
    package->Resolve(scope);
  } else {
    package = TRef<IRTTIPackage>(TRTTIPackage::CreateFromXML(fileName, globals).get());
    package->Resolve(scope);
  }
  // The file is opened without compiling, and the messages are shown last, once reading and
  // opening are over.
  WriteImported(package, false);
  if (FHost.ShowMessages) FHost.ShowMessages();
  return true;
}

bool TGelloModelCommands::ImportXMI() {
  std::string fileName;
  if (!FHost.AskOpenFile(kImportXMIFilter, "xmi", fileName)) return false;
  TRef<IRTTIPackage> package(TRTTIPackage::CreateFromXMI(fileName, ModelCommandsNewGlobals()).get());
  // Unlike the other imports, this one asks the host to compile the file after loading it.
  WriteImported(package, true);
  return true;
}

void TGelloModelCommands::ImportArchetype() { throw EQDException(kArchetypeImportMissing); }

bool TGelloModelCommands::ExportModel(bool sorted) {
  TRef<IRTTIPackage> package = RequireSelectedPackage();
  if (!package) return false;
  // Sorted, the members go into a view of their own, so the selected package keeps its order.
  TRef<IRTTIPackage> exported = sorted ? SortedPackageView(package) : package;
  // The proposal for a package named Core is "Core.exported_gello"; the dialog may overwrite
  // fileName with the user's choice.
  std::string fileName = package->GetName() + "." + kExportedModelExtension;
  if (!FHost.AskSaveFile(kExportedModelFilter, kExportedModelExtension, fileName)) return false;
  WriteFileAtomically(fileName, exported->asGello());
  return true;
}

bool TGelloModelCommands::ExportModelEnabled() { return FHost.FocusedElement && FHost.FocusedElement(); }

bool TGelloModelCommands::ExportAsJSON() {
  TRef<IRTTIPackage> package = RequireSelectedPackage();
  if (!package) return false;
  // The JSON form comes from a separate interface that a package may lack. That raises, whereas a
  // missing selection only warns.
  auto adapter = Supports<IJSONAdapter>(package);
  if (!adapter) throw EQDException("package %s has no JSON form", {package->GetName()});
  // No dialog here: the text goes to a name without a folder, hence into the working folder, and
  // is then opened.
  const std::string fileName = package->GetName() + ".json";
  WriteFileAtomically(fileName, TJSONText::Create(adapter->GetasJSON())->GetasText());
  if (FHost.OpenFile) FHost.OpenFile(fileName, false);
  return true;
}

bool TGelloModelCommands::ExportAsXMI() {
  // The whole compiled model is written, so there must be one.
  TRef<IRTTIGlobals> globals = FHost.CompiledGlobals ? FHost.CompiledGlobals() : nullptr;
  if (!globals) {
    FHost.ShowWarning(kExportGelloModelCaption, kCompileFirstWarning);
    return false;
  }
  std::string fileName;
  if (!FHost.AskSaveFile(kExportXMIFilter, "xmi", fileName)) return false;
  globals->SaveToXMI(fileName);
  return true;
}

bool TGelloModelCommands::ExportAsXSD() {
  TRef<IRTTIPackage> package = RequireSelectedPackage();
  if (!package) return false;
  std::string fileName = package->GetName() + ".xsd";
  if (!FHost.AskSaveFile(kExportXSDFilter, "xsd", fileName)) return false;
  package->SaveToXSD(fileName);
  return true;
}

bool TGelloModelCommands::ExportDelphi() {
  TRef<IRTTIPackage> package = RequireSelectedPackage();
  if (!package) return false;
  // Tested after the selection, so a user with nothing selected gets the warning rather than this
  // exception.
  if (!FHost.ExportPackageUnits) throw EQDException("the unit export is not available");
  FHost.ExportPackageUnits(package);
  return true;
}

bool TGelloModelCommands::ExportFactoryToClipboard() {
  TRef<IRTTIPackage> package = RequireSelectedPackage();
  if (!package) return false;
  FHost.SetClipboardText(package->asGelloFactory());
  return true;
}

TRef<IRTTIClass> InfrastructureRootClass(const TRef<IRTTIPackage>& package, std::string& message) {
  const std::string quoted = std::string("\"") + kCSVRootClassName + "\"";
  TRef<IRTTIClass> infrastructure = package ? package->FindClass(kCSVRootClassName) : nullptr;
  if (!infrastructure) {
    message = "package does not contain the required class " + quoted;
    return nullptr;
  }
  // The count is checked before index 0 is read. No property, several, or one without a type all
  // end in a null class and the same message; on success the message is left untouched.
  TRef<IRTTIProperty> property = infrastructure->GetPropertyCount() == 1 ? infrastructure->GetProperties(0) : nullptr;
  TRef<IRTTIClass> rootClass = property ? property->GetPropertyType() : nullptr;
  if (!rootClass) message = "class " + quoted + " must have a single property";
  return rootClass;
}

bool TGelloModelCommands::CSVStructure() {
  TRef<IRTTIElement> focused = FHost.FocusedElement ? FHost.FocusedElement() : nullptr;
  auto package = Supports<IRTTIPackage>(focused);
  if (!package) {
    FHost.ShowWarning(kReadTestDataCaption, kSelectPackageWarning);
    return false;
  }
  std::string message;
  TRef<IRTTIClass> rootClass = InfrastructureRootClass(package, message);
  if (!rootClass) {
    FHost.ShowWarning(kReadTestDataCaption, message);
    return false;
  }

  TRef<IRTTIGlobals> globals = FHost.Globals ? FHost.Globals() : nullptr;
  std::vector<std::string> names;
  if (globals) {
    TRef<IRTTIElementList> members = globals->GetMembers();
    for (int index = 0; members && index < members->GetCount(); ++index) {
      auto other = Supports<IRTTIPackage>(members->GetItems(index));
      // The focused package is not offered as a choice because it is always the first entry of the
      // filter.
      if (other && other.get() != package.get()) names.push_back(other->GetName());
    }
  }
  // No value means cancelled, while an empty list is a valid answer that expands only the focused
  // package's types.
  std::optional<std::vector<std::string>> chosen = FHost.SelectPackages(names);
  if (!chosen) return false;
  std::vector<TRef<IRTTIPackage>> filter{package};
  for (const std::string& name : *chosen) {
    if (!globals) break;
    // The dialog returns names, so each is looked up again; one that no longer leads to a package
    // is skipped.
    if (auto other = Supports<IRTTIPackage>(globals->GetMembers()->GetItemByName(name))) filter.push_back(other);
  }

  // An artificial property, named after the root class and typed with it, gives the walk a single
  // starting point and the table its first row.
  auto root = MakeRef<TRTTIScopedProperty>(rootClass->GetName());
  root->SetPropertyType(rootClass);
  TRef<IRTTIScope> rootScope(static_cast<IRTTIScope*>(root.get()));
  if (!FHost.BuildStructure) throw EQDException("the structure view is not available");
  // Must run before StructureCSVLines, which only reads what has been filled in under the root.
  FHost.BuildStructure(rootScope, rootClass, filter);

  std::string text;
  for (const std::string& line : StructureCSVLines(TRef<IRTTIElement>(static_cast<IRTTIElement*>(rootScope.get()))))
    text += line + "\n";
  std::string fileName = package->GetName() + "_StructureView.csv";
  if (!FHost.AskSaveFile(kCSVStructureFilter, "csv", fileName)) return false;
  WriteFileAtomically(fileName, text);
  return true;
}

bool TGelloModelCommands::SetModel() {
  // The current default serves as the dialog's proposal, and the host hears of a change only after
  // the user confirms.
  std::string fileName = FHost.DefaultModelName ? FHost.DefaultModelName() : std::string();
  if (!FHost.AskOpenFile(kDefaultModelFilter, ".model", fileName)) return false;
  if (FHost.DefaultModelChanged) FHost.DefaultModelChanged(fileName);
  return true;
}

}  // namespace halyard
