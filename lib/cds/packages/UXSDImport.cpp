/*
 * Turns an XSD or WSDL file into an RTTI package: the file is parsed, transformed by a style sheet
 * into a definitions document, and that document is read into classes, properties, enumeration
 * literals and web service methods. One TSchemaDefinitionsReader serves a whole import, so the
 * main file and the files it imports share the documents and packages collected. Imports are
 * followed through a hook that calls back into the reader, before the importing file's own classes
 * are read. The style sheet folder is process-wide state behind a mutex.
 */
#include "cds/packages/UXSDImport.h"

#include <libxml/tree.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "XML/LibxmlSetup.h"
#include "XML/LibxmlStyle.h"
#include "cds/repository/DataRepositoryGello.h"
#include "core/Exception.h"
#include "core/ebLogIntf.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"
#include "util/ebString.h"

#ifndef HALYARD_GELLO_XSLT_FOLDER
#define HALYARD_GELLO_XSLT_FOLDER "/usr/local/share/halyard/xslt/"
#endif

namespace halyard {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchemaExtension = ".xsd";
constexpr const char* kGelloModelExtension = ".gello_model";
constexpr const char* kAnyClassName = "Any";
constexpr const char* kSoapVersion = "SOAP12";
constexpr const char* kLocationLiteral = "location";
constexpr const char* kNestedTooDeeply = "schema definitions nested too deeply in %s";
// Nested definitions and "ref" chains deeper than this are a damaged or cyclic document.
constexpr int kMaxDefinitionDepth = 64;

// Override is the folder set by a caller, empty for the default. Trusted is the one last
// registered with AddTrustedXMLFolder, remembered so that it can be withdrawn when another takes
// its place. Both are used with Lock held.
struct TSchemaSheetFolder {
  std::mutex Lock;
  std::string Override;
  std::string Trusted;
};

TSchemaSheetFolder& SchemaSheetFolderState() {
  static TSchemaSheetFolder state;
  return state;
}

std::string SchemaWithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Accepts ASCII letters, digits and "_". An empty name passes too, so QuoteSchemaName returns it
// without quotes.
bool IsPlainSchemaName(const std::string& name) {
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

// Element children of a node in document order.
template <class Visit>
void ForEachSchemaChild(const TRef<ILibxmlNode>& node, Visit visit) {
  if (!node) return;
  TRef<IlibxmlIterator> children = node->GetIterator();
  TRef<ILibxmlNode> child;
  while (children && children->Next(child))
    if (child) visit(child);
}

TRef<ILibxmlNode> FirstSchemaChild(const TRef<ILibxmlNode>& node, const std::string& localName) {
  TRef<ILibxmlNode> found;
  ForEachSchemaChild(node, [&](const TRef<ILibxmlNode>& child) {
    if (!found && child->GetLocalName() == localName) found = child;
  });
  return found;
}

// A null node reads as an empty attribute, which lets ReadPortType treat a missing input or output
// like one without the attribute.
std::string SchemaAttribute(const TRef<ILibxmlNode>& node, const std::string& name) {
  return node ? node->GetAttributeByName(name) : std::string();
}

// Getroot of a document without a root element is an assertion failure: ask libxml2 first.
bool SchemaDocumentHasRoot(const TRef<ILibxmlDocument>& document) {
  return document && document->GetxmlDoc() && xmlDocGetRootElement(document->GetxmlDoc()) != nullptr;
}

std::string SchemaFileBaseName(const std::string& fileName) { return fs::path(fileName).stem().string(); }

TRef<IRTTIElementList> NewSchemaList() { return TRef<IRTTIElementList>(MakeRef<TRTTIElementList>().get()); }

// Gives the spelling under which `loaded` compares files: "/s/a/../b.xsd" becomes "/s/b.xsd". This
// works on the text alone, so symbolic links are not followed.
std::string AbsoluteSchemaPath(const std::string& fileName) {
  return fs::absolute(fs::path(fileName)).lexically_normal().string();
}

// One file: parsed, transformed and read. `loaded` holds the files of this import already read,
// so that a schema that imports itself under another name is not read again.
TRef<IRTTIPackage> LoadSchemaFile(TSchemaDefinitionsReader& reader, const std::string& fileName,
                                  std::set<std::string>& loaded) {
  const std::string absolute = AbsoluteSchemaPath(fileName);
  // Entered before the file is parsed: its imports are followed inside ReadDefinitions below, and
  // a file that leads back to this one must find it here, or the recursion could go on without
  // end.
  loaded.insert(absolute);
  auto source = MakeRef<TLibXMLDoc>();
  source->LoadFromFile(absolute);
  TRef<ILibxmlStyle> style(TLibXMLStyle::CreateFromFile(SchemaStyleSheetFor(absolute)).get());
  TRef<ILibxmlDocument> definitions = source->Transform(style);
  if (!SchemaDocumentHasRoot(definitions))
    throw EQDException(kUnableToTransformDocument, {TVarRec(absolute)});
  const std::string baseName = SchemaFileBaseName(absolute);
  QDLogger().SendFmtMsg("wsdl/xsd:%s", {TVarRec(baseName)});
  QDLogger().SendFmtMsg("defs:%s", {TVarRec(baseName)});
  return reader.ReadDefinitions(definitions, absolute);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Style sheets

std::string SchemaStyleSheetFolder() {
  TSchemaSheetFolder& state = SchemaSheetFolderState();
  std::lock_guard<std::mutex> guard(state.Lock);
  std::string chosen = state.Override;
  if (chosen.empty()) {
    std::error_code error;
    chosen = std::filesystem::is_directory(HALYARD_GELLO_XSLT_FOLDER, error)
                 ? std::string(HALYARD_GELLO_XSLT_FOLDER)
                 : std::string(HALYARD_GELLO_XSLT_SOURCE_FOLDER);
  }
  const std::string folder = SchemaWithSlash(chosen);
  // When the choice changes, the old folder is withdrawn before the new one is added, so this
  // function keeps one folder registered at a time. While it stays the same, the registration is
  // left alone.
  if (folder != state.Trusted) {
    if (!state.Trusted.empty()) RemoveTrustedXMLFolder(state.Trusted);
    AddTrustedXMLFolder(folder);
    state.Trusted = folder;
  }
  return folder;
}

void SetSchemaStyleSheetFolder(const std::string& folder) {
  TSchemaSheetFolder& state = SchemaSheetFolderState();
  std::lock_guard<std::mutex> guard(state.Lock);
  // Stored as an absolute path, so a later change of the current folder does not move it. An empty
  // argument brings back the default. The registration follows at the next SchemaStyleSheetFolder
  // call.
  state.Override = folder.empty() ? std::string() : SchemaWithSlash(AbsoluteSchemaPath(folder));
}

std::string SchemaStyleSheetFor(const std::string& fileName) {
  const bool schema = fs::path(fileName).extension().string() == kSchemaExtension;
  return SchemaStyleSheetFolder() + (schema ? kXSDStyleSheetFile : kWSDLStyleSheetFile);
}

// "Order_1" stays as it is, "my-type" becomes "'my-type'" and "a'b" becomes "'a''b'". A class name
// must pass through here both where it is defined and where it is referred to, or the two
// spellings would differ.
std::string QuoteSchemaName(const std::string& name) {
  if (IsPlainSchemaName(name)) return name;
  std::string quoted = "'";
  for (char c : name) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

// ---------------------------------------------------------------------------------------------
// The import

void ImportSchemaDefinitions(TRef<IRTTIPackage>& package, const std::string& fileName,
                             const TRef<IRTTIGlobals>& globals) {
  std::set<std::string> loaded;
  TSchemaDefinitionsReader reader(globals, [&loaded](TSchemaDefinitionsReader& self, const std::string& importingFile,
                                                     const std::string& location) {
    const fs::path locationPath(location);
    // The location is taken relative to the importing file: "../common/types.xsd" in
    // "/s/orders/main.wsdl" gives "/s/orders/../common", then "/s/common" and finally
    // "/s/common/types.xsd". An absolute location replaces the importing folder, as the path
    // operator "/" does.
    const std::string initial = (fs::path(importingFile).parent_path() / locationPath.parent_path()).string();
    QDLogger().SendFmtMsg("initial import file %s", {TVarRec(initial)});
    const std::string folder = AbsoluteSchemaPath(initial);
    QDLogger().SendFmtMsg("import dir %s", {TVarRec(folder)});
    const std::string finalName = (fs::path(folder) / locationPath.filename()).lexically_normal().string();
    QDLogger().SendFmtMsg("final import file %s", {TVarRec(finalName)});
    if (loaded.count(finalName)) return;
    TRef<IRTTIPackage> imported = LoadSchemaFile(self, finalName, loaded);
    // The name comes from the imported file: only its file-name part names the file, so the
    // model stays in the current folder whatever the name holds.
    const std::string modelFile = GelloFilePlainName(imported->GetName() + kGelloModelExtension);
    if (!modelFile.empty()) SaveStringToFile(modelFile, imported->asGello());
  });
  package = LoadSchemaFile(reader, fileName, loaded);
}

// ---------------------------------------------------------------------------------------------
// Reading definitions

TSchemaDefinitionsReader::TSchemaDefinitionsReader(const TRef<IRTTIGlobals>& globals, TImportHook importHook)
    : FGlobals(globals),
      FImportHook(std::move(importHook)),
      FDocuments(TRef<ILibxmlDocumentList>(MakeRef<TLibxmlDocumentList>().get())) {}

bool TSchemaDefinitionsReader::HasDocument(const std::string& packageName) {
  return FDocuments->IndexOf(packageName) >= 0;
}

TRef<IRTTIPackage> TSchemaDefinitionsReader::ReadDefinitions(const TRef<ILibxmlDocument>& definitions,
                                                             const std::string& fileName) {
  if (!SchemaDocumentHasRoot(definitions)) throw EQDException(kUnableToTransformDocument, {TVarRec(fileName)});
  TRef<ILibxmlNode> root = definitions->Getroot();
  const std::string tns = root->GetAttributeByName("targetNamespace");
  const std::string rootName = root->GetAttributeByName("name");
  // With a target namespace starting with "urn:", or without a root name, the file name decides:
  // "/s/my-types.xsd" gives "'my-types'". Otherwise the root's name is used as it stands, without
  // quoting.
  const std::string packageName =
      (tns.starts_with("urn:") || rootName.empty()) ? QuoteSchemaName(SchemaFileBaseName(fileName)) : rootName;

  auto made = MakeRef<TRTTIPackage>(packageName);
  TRef<IRTTIPackage> package(static_cast<IRTTIPackage*>(made.get()));
  FGlobals->AddMember(TRef<IRTTIElement>(package.get()));
  FPackages.push_back(package);
  // Entered before the imports are followed, so an import that names this package again does not
  // reach the hook, and ResolveRef can find elements of this very document.
  FDocuments->AddKey(packageName, definitions);

  // Imports go before the classes, because ResolveRef searches just the documents read so far. A
  // name is put in the import list even when its document is already known and the hook is not
  // called.
  ForEachSchemaChild(root, [&](const TRef<ILibxmlNode>& child) {
    const std::string kind = child->GetLocalName();
    if (kind != "import" && kind != "include") return;
    if (!package->GetImports()) package->SetImports(NewSchemaList());
    const std::string importName = child->GetAttributeByName("name");
    package->GetImports()->Add(TRef<IRTTIElement>(MakeRef<TRTTIElement>(importName).get()));
    if (!HasDocument(importName) && FImportHook) FImportHook(*this, fileName, child->GetAttributeByName("location"));
  });

  // A class may be named as an ancestor or a type before its own definition comes up, so it is
  // asked for by name in both places and filled at its definition. Resolve runs after this loop,
  // once the definitions of this document have been read.
  ForEachSchemaChild(root, [&](const TRef<ILibxmlNode>& child) {
    const std::string kind = child->GetLocalName();
    QDLogger().SendFmtMsg("root %s", {TVarRec(child->GetAttributeByName("name"))});
    if (kind == "class" || kind == "message") {
      // A class without a name cannot be referred to; the class model would make it a tuple of
      // no package, which its enumeration literals then keep alive for ever.
      const std::string className = child->GetAttributeByName("name");
      if (className.empty()) return;
      TRef<IRTTIClass> aClass = package->FindOrCreateClass(QuoteSchemaName(className), FGlobals);
      const std::string ancestor = child->GetAttributeByName("ancestor");
      aClass->SetAncestor(
          package->FindOrCreateClass(ancestor.empty() ? std::string(kAnyClassName) : QuoteSchemaName(ancestor), FGlobals));
      aClass->SetXMLNamespaceURI(tns);
      ReadMembers(package, aClass, child, fileName, 0);
    } else if (kind == "portType") {
      ReadPortType(package, child, tns);
    }
  });

  package->Resolve(TRef<IRTTIScope>(FGlobals.get()));
  return package;
}

// Looks through the top-level "element" nodes of the documents read so far for the wanted name in
// the wanted namespace; the first match wins. Without one the property itself comes back, and the
// caller reads what that holds.
TRef<ILibxmlNode> TSchemaDefinitionsReader::ResolveRef(const TRef<ILibxmlNode>& property) {
  const std::string ref = property->GetAttributeByName("ref");
  const std::string refNamespace = property->GetAttributeByName("refnamespace");
  for (int index = 0; index < FDocuments->GetCount(); ++index) {
    TRef<ILibxmlDocument> document = FDocuments->GetItems(index);
    TRef<ILibxmlNode> root = document->Getroot();
    if ( root->GetAttributeByName("targetNamespace") != refNamespace) continue;
    TRef<ILibxmlNode> found;
    ForEachSchemaChild(root, [&](const TRef<ILibxmlNode>& child) {
      if (!found && child->GetLocalName() == "element" && child->GetAttributeByName("name") == ref) found = child;
    });
    if (found) return found;
  }
  return property;
}

void TSchemaDefinitionsReader::ReadMembers(const TRef<IRTTIPackage>& package, const TRef<IRTTIClass>& aClass,
                                           const TRef<ILibxmlNode>& node, const std::string& fileName, int depth) {
  // Reading starts at depth 0, so depth 64 is still read and 65 throws. An element whose content
  // refers back to itself would otherwise recurse until the stack is used up.
  if (depth > kMaxDefinitionDepth) throw EQDException(kNestedTooDeeply, {TVarRec(fileName)});
  ForEachSchemaChild(node, [&](const TRef<ILibxmlNode>& child) {
    const std::string kind = child->GetLocalName();
    if (kind == "property") {
      TRef<ILibxmlNode> element = child->GetAttributeByName("ref").empty() ? child : ResolveRef(child);
      const std::string typeName = element->GetAttributeByName("type");
      // A property without a type is read as an inline definition: its children go straight into
      // aClass and no property is added for it. A "ref" to such an element is handled alike,
      // through the children of the element found.
      if (typeName.empty()) {
        ReadMembers(package, aClass, element, fileName, depth + 1);
        return;
      }
      TRef<IRTTIClass> type = package->FindOrCreateClass(QuoteSchemaName(typeName), FGlobals);
      // The referring property carries the occurrence of a "ref": either says collection.
      if (element->GetAttributeByName("isCollection") == "true" || child->GetAttributeByName("isCollection") == "true") {
        // The element type is wrapped: "Item" becomes "Sequence(Item)". The wrapper is not added
        // to the package here, and it is marked resolved by hand since its element type is given
        // directly.
        auto sequence = MakeRef<TRTTIClass>("Sequence(" + type->GetName() + ")", nullptr, type);
        sequence->SetResolved(true);
        type = TRef<IRTTIClass>(sequence.get());
      }
      // The name is that of the element found, not of the referring property.
      auto property = MakeRef<TRTTIProperty>(QuoteSchemaName(element->GetAttributeByName("name")), type);
      aClass->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(property.get())));
    } else if (kind == "enum") {
      if (!aClass->GetEnums()) aClass->SetEnums(NewSchemaList());
      auto literal = MakeRef<TRTTIEnumLiteral>(child->GetAttributeByName("value"), aClass, 0);
      aClass->GetEnums()->Add(TRef<IRTTIElement>(static_cast<IRTTIValue*>(literal.get())));
    }
  });
}

void TSchemaDefinitionsReader::ReadPortType(const TRef<IRTTIPackage>& package, const TRef<ILibxmlNode>& node,
                                            const std::string& tns) {
  const std::string portName = node->GetAttributeByName("name");
  // A port type becomes a class under "Any". Each "operation" child becomes a method on it that
  // takes one parameter, "input", of the input message's class and returns the output message's
  // class.
  auto made = MakeRef<TRTTIClass>(portName, package->FindOrCreateClass(kAnyClassName, FGlobals));
  TRef<IRTTIClass> portType(made.get());
  package->AddMember(TRef<IRTTIElement>(portType.get()));
  ForEachSchemaChild(node, [&](const TRef<ILibxmlNode>& operation) {
    if (operation->GetLocalName() != "operation") return;
    TRef<ILibxmlNode> input = FirstSchemaChild(operation, "input");
    TRef<ILibxmlNode> output = FirstSchemaChild(operation, "output");
    const std::string inputMessage = SchemaAttribute(input, "message");
    const std::string outputMessage = SchemaAttribute(output, "message");
    TRef<IRTTIClass> inputClass = package->FindOrCreateClass(QuoteSchemaName(inputMessage), FGlobals);
    TRef<IRTTIClass> outputClass = package->FindOrCreateClass(QuoteSchemaName(outputMessage), FGlobals);

    TRef<IRTTIElementList> params = NewSchemaList();
    params->Add(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(MakeRef<TRTTIProperty>("input", inputClass).get())));
    auto method = MakeRef<TRTTIMethod>(QuoteSchemaName(operation->GetAttributeByName("name")), outputClass, params);

    std::string inputAction = SchemaAttribute(input, "action");
    // An action that is not given is built from namespace, port and message: "urn:orders",
    // "OrderPort" and "GetOrder" give "urn:orders/OrderPort/GetOrder".
    if (inputAction.empty()) inputAction = tns + "/" + portName + "/" + inputMessage;
    std::string outputAction = SchemaAttribute(output, "action");
    if (outputAction.empty()) outputAction = tns + "/" + portName + "/" + outputMessage;
    TRef<IRTTIElementList> literals = NewSchemaList();
    // The literals carry no names, so their order tells them apart: version, location, input
    // action, output action. The second is the fixed word "location", not an address.
    for (const std::string& text : {std::string(kSoapVersion), std::string(kLocationLiteral), inputAction, outputAction})
      literals->Add(TRef<IRTTIElement>(static_cast<IRTTIValue*>(MakeRef<TRTTIStringLiteral>(FGlobals->Get_String(), text).get())));
    auto pragma = MakeRef<TRTTIPragma>(outputClass, kWebServicePragma, literals);
    method->SetResultValue(TRef<IRTTIValue>(static_cast<IRTTIValue*>(pragma.get())));
    portType->AddMember(TRef<IRTTIElement>(static_cast<IRTTIMethod*>(method.get())));
  });
}

}  // namespace halyard
