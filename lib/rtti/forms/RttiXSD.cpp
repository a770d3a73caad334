// XML Schema import and export. The import walks a schema file, follows its includes and
// imports, and turns named types into classes, elements and attributes into properties,
// derivations into ancestors, lists into set types and enumerations into literals, reporting
// what it does to the caller's message list. A type used before its declaration is the same
// object that the declaration later fills in.
#include "rtti/forms/RttiXSD.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "XML/XMLLite.h"
#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "platform/AtomicFile.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/values/RttiStatements.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Reads XML Schema files into packages and writes a package back as a schema. LoadFromXSD makes
// one TXSDImport per load and calls Import, then Finish. Import parses a file and passes its root
// to Visit, which picks a branch by node name and recurses through Children; TVisit carries what
// holds at one depth, TSchemaFile what holds for one file. FClassRefs and FSchemas last for the
// whole load, so types and references are matched across included files. The export runs from
// WriteXSD through package, class and property, with XSDTypeName turning class names back into
// schema types.
constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
// References followed inside one another, per file.
constexpr int kMaxReferenceDepth = 5;
// References followed in one load: a schema whose references fan out cannot make the walk
// run for ever.
constexpr int kMaxReferences = 10000;

// Picks the class name that TypeMapping builds around an element type: an xsd list asks for Set,
// repeated elements and attributes ask for Sequence.
enum class TCollectionKind { Bag, Sequence, Set };

// Made anew by each Import call, so an included file has its own prefix and target namespace even
// when it fills the same package. The package pointer is borrowed and must stay valid until Import
// returns.
struct TSchemaFile {
  // Includes the colon, as in "xs:", so it can be compared with the start of a node name directly.
  // It stays empty when no xmlns: attribute names the schema namespace.
  std::string prefix;
  std::string targetNamespace;
  std::string fileName;
  // Number of references being followed at this moment, not a total; FollowReference takes its
  // step back even on an exception.
  int depth = 0;
  TRTTIPackage* package = nullptr;
};

// Passed to Visit by value, so what a node changes holds for itself and its descendants and does
// not reach its siblings. A null `current` means that the walk is outside every type.
struct TVisit {
  TRef<IRTTIClass> current;
  std::string ns;
  // Turned off below a restriction, where elements and attributes are skipped.
  bool fields = true;
  // Set by maxOccurs on the node or on one around it, so the elements of a repeated sequence count
  // as repeated too.
  bool many = false;
  bool choice = false;
};

// Clears the class on every way out of the scope, including a throw from the walk below it. While
// aClass is null it does nothing.
struct TUnkeptClass {
  TRef<IRTTIClass> aClass;
  ~TUnkeptClass() {
    if (aClass) aClass->Clear();
  }
};

// The document sits behind a pointer because nested imports append to FSchemas while outer ones
// are still walking. When the vector moves its entries, the documents and their nodes stay where
// they are.
struct TLoadedSchema {
  std::string baseName;
  std::unique_ptr<TXMLDoc> document;
};

// Shared by the whole process and read at each include or import node, so a change made during a
// load counts from the next such node on.
std::atomic<bool> gIncludesFollowed{true};

bool IsRemote(const std::string& location) { return location.find("://") != std::string::npos; }

// Counts the class's own member list without following the ancestor, so a class that merely
// inherits properties gives 0, as do a null class and one without a list.
int CountProperties(const TRef<IRTTIClass>& aClass) {
  int count = 0;
  TRef<IRTTIElementList> members = aClass ? aClass->GetMembers() : nullptr;
  for (int index = 0; members && index < members->GetCount(); ++index) {
    if (Supports<IRTTIProperty>(members->GetItems(index))) ++count;
  }
  return count;
}

class TXSDImport {
 public:
  TXSDImport(const TRef<IRTTIGlobals>& globals, bool asSinglePackage, bool dotted, TStringList* messages,
             bool includesAsPackages)
      : FGlobals(globals),
        FAsSinglePackage(asSinglePackage),
        FDotted(dotted),
        FMessages(messages),
        FIncludesAsPackages(includesAsPackages),
        FClassRefs(NewElementList()) {}

  void Import(const std::string& fileName, TRTTIPackage& package) {
    std::string baseName = ExtractFileNameWithoutExt(fileName);
    // Schemas are told apart by base name, without folder or extension, so common.xsd counts as
    // read whichever folder it is named from.
    if (FindSchema(baseName)) {
      Message("Info: already imported XSD from %s - ignoring", {fileName});
      return;
    }
    Message("Info: Importing XSD from %s", {fileName});
    try {
      package.SetAnnotation("Imported from " + fileName + " " + DateTimeToStr(Now()));
      // The schema is registered before it is parsed and walked. A file that includes itself,
      // directly or through others, therefore finds its own entry and stops instead of recursing
      // without end.
      FSchemas.push_back({baseName, std::make_unique<TXMLDoc>()});
      TXMLDoc& document = *FSchemas.back().document;
      document.LoadFromFile(fileName);
      TXMLNode* root = document.Root();
      TSchemaFile file;
      file.fileName = fileName;
      file.package = &package;
      file.targetNamespace = root->GetAttributeByName("targetNamespace");
      package.SetXMLNamespaceURI(file.targetNamespace);
      TXMLAttributeList* attributes = root->Attributes();
      for (int index = 0; attributes && index < attributes->Count(); ++index) {
        TXMLAttribute* attribute = attributes->Items(index);
        // Searching backwards from position 0 is a starts-with test. For xmlns:xs bound to the
        // schema namespace, dropping the first 6 characters leaves xs, and the prefix becomes
        // "xs:".
        if (attribute->Name().rfind("xmlns:", 0) == 0 && attribute->ValueAsString() == kSchemaNamespace) {
          file.prefix = attribute->Name().substr(6) + ":";
          break;
        }
      }
      // A document with any other root is not walked, so it adds no classes, though the package
      // has already taken its annotation and namespace.
      if (root->Name() == file.prefix + "schema") {
        TVisit visit;
        visit.ns = file.targetNamespace;
        Visit(file, root, visit);
      }
      package.GetMembers()->Sort();
    } catch (...) {
      // Sent before the exception goes on, so the caller's list shows the file as closed on
      // failure as well. With nested files, each level adds its own closing line.
      Message("Info: End of Import XSD from %s", {fileName});
      throw;
    }
    Message("Info: End of Import XSD from %s", {fileName});
  }

  void Finish(TRTTIPackage& package, const std::string& fileName) {
    package.Resolve(FGlobals);
    // FClassRefs holds the classes that were used or declared by name. One that is still
    // unresolved was used without its declaration being met, which is reported but does not fail
    // the load.
    for (int index = 0; index < FClassRefs->GetCount(); ++index) {
      TRef<IRTTIElement> reference = FClassRefs->GetItems(index);
      if (!reference->GetResolved()) Message("Info: Unresolved class reference. %s", {reference->GetName()});
    }
    // Extra packages are written to the folder of the top file, even when their schemas were read
    // from elsewhere. An included common.xsd ends up there as common.gello_model.
    std::string folder = ExtractFilePath(fileName);
    for (const TRef<IRTTIPackage>& extra : FExtraPackages) {
      WriteFileAtomically(folder + extra->GetName() + ".gello_model", extra->asGello());
    }
  }

 private:
  // Every message goes to the log; the caller's list is optional and gets the same text when there
  // is one.
  void Message(const char* format, const TArgs& args) {
    QDLogger().SendFmtMsg(format, args);
    if (FMessages) FMessages->Add(Format(format, args));
  }

  TXMLDoc* FindSchema(const std::string& baseName) {
    for (const TLoadedSchema& schema : FSchemas) {
      if (schema.baseName == baseName) return schema.document.get();
    }
    return nullptr;
  }

  // Without globals or a System package nothing is found, and the callers go on to FClassRefs and
  // then to a new class.
  TRef<IRTTIClass> SystemClass(const std::string& name) {
    TRef<IRTTIPackage> system = FGlobals ? FGlobals->Get_System() : nullptr;
    return system ? Supports<IRTTIClass>(system->Find(name, InterfaceIdOf<IRTTIClass>())) : nullptr;
  }

  // Used where a class is declared, so the result belongs in the file's package. If a property
  // used Address earlier, LookUp left a placeholder in FClassRefs; the declaration finds that same
  // object and adds it to the package, and the property needs no update.
  TRef<IRTTIClass> FindOrCreate(TSchemaFile& file, const std::string& name) {
    if (TRef<IRTTIClass> found = SystemClass(name)) return found;
    if (auto found = Supports<IRTTIClass>(FClassRefs->GetItemByName(name))) {
      if (!file.package->GetMembers()->Exists(found)) file.package->GetMembers()->Add(found);
      return found;
    }
    TRef<IRTTIClass> made = file.package->FindOrCreateClass(name, FGlobals);
    FClassRefs->Add(made);
    return made;
  }

  // Used where a type is merely mentioned. Unlike FindOrCreate it leaves the package alone, as a
  // placeholder becomes a member when its declaration turns up.
  TRef<IRTTIClass> LookUp(const std::string& name) {
    if (TRef<IRTTIClass> found = SystemClass(name)) return found;
    if (auto found = Supports<IRTTIClass>(FClassRefs->GetItemByName(name))) return found;
    auto placeholder = MakeRef<TRTTIClass>(name);
    FClassRefs->Add(placeholder);
    return placeholder;
  }

  // With the prefix "xs:", the name xs:int gives Integer and tns:Address gives Address. If `many`
  // is set with the Sequence kind, tns:Address gives a class named Sequence(Address) whose element
  // type is Address.
  TRef<IRTTIClass> TypeMapping(TSchemaFile& file, const std::string& typeName, bool many, TCollectionKind kind) {
    std::string name;
    if (typeName.empty()) {
      Message("Warning: TypeName is empty .  defaulting to String", {});
      name = "String";
    } else if (!file.prefix.empty() && typeName.rfind(file.prefix, 0) == 0) {
      std::string local = typeName.substr(file.prefix.size());
      if (local == "anyType") {
        name = "Any";
      } else if (local == "integer" || local == "int" || local == "short" || local == "long" || local == "byte" ||
                 local == "unsignedInt" || local == "unsignedShort" || local == "unsignedLong" ||
                 local == "unsignedByte") {
        name = "Integer";
      } else if (local == "float" || local == "double") {
        name = "Real";
      } else if (local == "boolean") {
        name = "Boolean";
      } else if (local == "string") {
        name = "String";
      } else {
        // Despite the word Error the import goes on: xs:date, for one, is not in the list above
        // and becomes String.
        Message("Error: XSD TypeName \"%s\" unrecognized.  defaulting to String", {local});
        name = "String";
      }
    } else {
      std::size_t colon = typeName.find(':');
      name = MakeIdentifier(colon == std::string::npos ? typeName : typeName.substr(colon + 1));
    }
    if (!many) return LookUp(name);
    const char* wrapper = kind == TCollectionKind::Bag ? "Bag(" : kind == TCollectionKind::Set ? "Set(" : "Sequence(";
    // Going through FindOrCreate means that a second use of the same collection gets the same
    // class object. It also becomes a package member, which WriteXSD later skips because of the
    // bracket in its name.
    TRef<IRTTIClass> collection = FindOrCreate(file, wrapper + name + ")");
    collection->SetElementType(LookUp(name));
    return collection;
  }

  void Children(TSchemaFile& file, TXMLNode* node, const TVisit& visit) {
    for (int index = 0; index < node->NodeCount(); ++index) Visit(file, node->Nodes()->GetElement(index), visit);
  }

  // The property of an element or attribute, named and given its namespace.
  TRef<IRTTIProperty> MakeProperty(TSchemaFile& file, TXMLNode* node, const TRef<IRTTIClass>& owner,
                                   const TRef<IRTTIClass>& type, const TVisit& visit) {
    auto property = MakeRef<TRTTIProperty>(MakeIdentifier(node->GetAttributeByName("name")), type);
    // A property carries a namespace of its own only if it differs from its owner's, and an owner
    // without one counts as being in the file's target namespace. With target A, a local element
    // stores nothing, while one reached by a reference into B stores B.
    std::string ownerNamespace = owner->GetXMLNamespaceURI();
    if (ownerNamespace.empty()) ownerNamespace = file.targetNamespace;
    if (visit.ns != ownerNamespace) property->SetXMLNamespaceURI(visit.ns);
    return property;
  }

  // Elements and attributes declared outside every type still need an owner, so they are collected
  // as properties of one class, InfrastructureRoot.
  TRef<IRTTIClass> FieldOwner(TSchemaFile& file, const TVisit& visit) {
    TRef<IRTTIClass> owner = visit.current ? visit.current : FindOrCreate(file, "InfrastructureRoot");
    if (file.targetNamespace != file.package->GetXMLNamespaceURI()) owner->SetXMLNamespaceURI(file.targetNamespace);
    return owner;
  }

  TRef<IRTTIClass> NamedType(TSchemaFile& file, TXMLNode* node) {
    TRef<IRTTIClass> aClass = FindOrCreate(file, MakeIdentifier(node->GetAttributeByName("name")));
    if (file.targetNamespace != file.package->GetXMLNamespaceURI()) aClass->SetXMLNamespaceURI(file.targetNamespace);
    // Marked as soon as the declaration is met, before its content is walked, so a placeholder
    // made by an earlier use is no longer reported by Finish.
    aClass->SetResolved(true);
    return aClass;
  }

  std::string Location(TSchemaFile& file, TXMLNode* node) {
    std::string location = node->GetAttributeByName("schemaLocation");
    // Relative locations are taken from the folder of the file that names them.
    if (!location.empty() && location.front() != '/') location = ExtractFilePath(file.fileName) + location;
    return location;
  }

  // The import list holds bare elements that carry just the package name, not the package itself.
  void AddImport(TSchemaFile& file, const std::string& packageName) {
    if (!file.package->GetImports()) file.package->SetImports(NewElementList());
    // A file named twice is imported once.
    if (file.package->GetImports()->IndexOf(packageName) < 0) file.package->GetImports()->Add(MakeRef<TRTTIElement>(packageName));
  }

  // A package of its own for an included or imported file; null when the globals have one.
  TRef<TRTTIPackage> NewPackage(const std::string& packageName) {
    if (FGlobals && FGlobals->FindPackage(packageName)) return nullptr;
    auto package = MakeRef<TRTTIPackage>(packageName);
    // The package joins the globals before its file is read, so an include met further down that
    // names the same package gets null from here and does not start a second read.
    if (FGlobals) FGlobals->AddMember(package);
    return package;
  }

  void ReadSeparately(const std::string& location, const TRef<TRTTIPackage>& package) {
    Import(location, *package);
    package->Resolve(FGlobals);
    // Added after the file has been read, so packages from nested includes come first in the list
    // and Finish writes them in that order.
    FExtraPackages.push_back(package);
  }

  void Include(TSchemaFile& file, TXMLNode* node, bool isImport) {
    std::string written = node->GetAttributeByName("schemaLocation");
    if (written.empty() || !gIncludesFollowed.load()) {
      Message("Warning: XML node %s ignored.", {node->Name()});
      return;
    }
    // Tests the location as written, because Location would put the local folder in front of it.
    if (IsRemote(written)) {
      Message("Error: remote schema location %s not loaded", {written});
      return;
    }
    std::string location = Location(file, node);
    // A device, a pipe or a folder is never read as a schema.
    std::error_code error;
    // Both calls take an error code and so report trouble without throwing. A path that does not
    // exist passes this test and is left to LoadFromFile.
    if (std::filesystem::exists(location, error) && !std::filesystem::is_regular_file(location, error)) {
      Message("Error: schema location %s is not a file", {location});
      return;
    }
    const std::string& including = file.package->GetName();
    std::string packageName = MakeIdentifier(ExtractFileNameWithoutExt(location));
    // An imported file gets a package of its own whatever the options say; the choice between
    // merging and separate packages below is for includes.
    if (isImport) {
      Message("Info: %s imports %s", {including, location});
      Message("%s imports package %s", {including, packageName});
      AddImport(file, packageName);
      if (TRef<TRTTIPackage> package = NewPackage(packageName)) {
        if (!FindSchema(ExtractFileNameWithoutExt(location))) {
          Message("processing XSD include file %s", {location});
          ReadSeparately(location, package);
        } else {
          Message("XSD include file %s already processed.", {location});
        }
      }
      return;
    }
    Message("Info: %s includes %s", {including, location});
    // An include is merged into the including package only when a single package is asked for and
    // includes are not wanted as packages. The other three combinations of the two flags read it
    // separately.
    if (!FAsSinglePackage || FIncludesAsPackages) {
      Message("Info: %s includes package %s", {including, packageName});
      AddImport(file, packageName);
      if (TRef<TRTTIPackage> package = NewPackage(packageName)) ReadSeparately(location, package);
    } else {
      Import(location, *file.package);
    }
  }

  // True means the node has been dealt with, also when its target was not found, and Visit stops
  // there. False means that there is no reference or that five are already open, and Visit handles
  // the node as an ordinary one.
  bool FollowReference(TSchemaFile& file, TXMLNode* node, const TVisit& visit) {
    if (!node->HasAttribute("ref") || file.depth >= kMaxReferenceDepth) return false;
    std::string reference = node->GetAttributeByName("ref");
    std::size_t colon = reference.find(':');
    std::string prefix = colon == std::string::npos ? std::string() : reference.substr(0, colon);
    std::string local = colon == std::string::npos ? reference : reference.substr(colon + 1);
    TXMLNode* target = nullptr;
    for (std::size_t index = 0; !target && index < FSchemas.size(); ++index) {
      TXMLDoc& document = *FSchemas[index].document;
      if (document.HasRoot()) target = document.Root()->NodeByAttributeValue(node->Name(), "name", local, false);
    }
    // The count goes up only when a target was found, because the test stops at a missing one.
    // Once 10000 references have been followed, each later one is reported as missing and skipped,
    // which bounds the work of the whole load.
    if (!target || ++FReferences > kMaxReferences) {
      Message("Error: XML ref node missing %s, ref=%s", {node->Name(), reference});
      return true;
    }
    // The declaration is walked with the state of the node that refers to it, so an element with a
    // ref and an unbounded maxOccurs gives a collection property on the referring type. Only the
    // namespace changes, to the one bound to the reference's prefix.
    TVisit inner = visit;
    inner.ns = node->LookupNamespace(prefix);
    ++file.depth;
    try {
      Visit(file, target, inner);
    } catch (...) {
      --file.depth;
      throw;
    }
    --file.depth;
    return true;
  }

  void Visit(TSchemaFile& file, TXMLNode* node, TVisit visit) {
    // Has to come before the reference is followed, since the referenced declaration takes its
    // repetition from this node.
    if (IsMultipleOccurs(node->GetAttributeByName("maxOccurs"))) visit.many = true;
    // A node with another prefix is skipped together with everything below it. An empty prefix
    // matches every name.
    if (node->Name().rfind(file.prefix, 0) != 0) {
      Message("Warning: XML node %s ignored.", {node->Name()});
      return;
    }
    if (FollowReference(file, node, visit)) return;
    std::string kind = node->Name().substr(file.prefix.size());
    if (kind == "schema" || kind == "complexContent" || kind == "sequence") {
      Children(file, node, visit);
    } else if (kind == "complexType" || kind == "simpleType") {
      if (node->HasAttribute("name")) {
        visit.current = NamedType(file, node);
        // Mixed content has text between its child elements, so the class is given both options.
        if (kind == "complexType" && node->GetAttributeByName("mixed") == "true") {
          TXML_Options options = visit.current->GetXMLOptions();
          options.Include(xml_Element);
          options.Include(xml_Text);
          visit.current->SetXMLOptions(options);
        }
      } else if (kind == "simpleType") {
        // An unnamed complexType fills the class already current, such as the one made for an
        // anonymous element. An unnamed simpleType drops it, so that a restriction inside does not
        // change the ancestor of the class around it.
        visit.current = nullptr;
      }
      Children(file, node, visit);
    } else if (kind == "list") {
      TRef<IRTTIClass> owner = visit.current ? visit.current : TRef<IRTTIClass>(MakeRef<TRTTIClass>());
      // The type becomes a descendant of a set class: an itemType of xs:int gives the ancestor
      // Set(Integer).
      owner->SetAncestor(TypeMapping(file, node->GetAttributeByName("itemType"), true, TCollectionKind::Set));
    } else if (kind == "extension" || kind == "restriction" || kind == "union") {
      std::string base = node->GetAttributeByName("base");
      if (kind == "union") {
        std::string members = node->GetAttributeByName("memberTypes");
        // A class has one ancestor, so a union is represented by its first member type: "xs:int
        // xs:string" gives xs:int. With a single member no space is found and the whole text is
        // taken.
        base = members.substr(0, members.find(' '));
      }
      // A derivation outside every type acts on a class that nothing keeps; its own literals and
      // properties refer back to it, so it is cleared once its content has been walked.
      TUnkeptClass unkept;
      // The guard is declared outside this block because the temporary class has to live until
      // Children returns.
      if (!base.empty()) {
        if (!visit.current) {
          visit.current = MakeRef<TRTTIClass>();
          unkept.aClass = visit.current;
          visit.current->SetAncestor(TypeMapping(file, base, false, TCollectionKind::Sequence));
        } else if (visit.current->GetAncestor() && visit.current->GetAncestor()->GetName() != base) {
          TArgs args{visit.current->GetName(), visit.current->GetAncestor()->GetName(), base};
          const char* text = "XSD import overrides Class %s Ancestor=%s, New Ancestor=%s";
          Message(text, args);
          // Most problems in the walk are reported and passed over, but this one ends the load.
          throw EebRTTIException(text, args);
        } else {
          visit.current->SetAncestor(TypeMapping(file, base, false, TCollectionKind::Sequence));
        }
      }
      // A restriction in a schema restates fields that the base type already has, so they are not
      // added again. Enumerations do not look at this flag and are still read.
      if (kind == "restriction") visit.fields = false;
      Children(file, node, visit);
    } else if (kind == "choice") {
      if (node->HasAttribute("base") && visit.current) {
        visit.current->SetAncestor(TypeMapping(file, node->GetAttributeByName("base"), false, TCollectionKind::Sequence));
      }
      visit.choice = true;
      Children(file, node, visit);
    } else if (kind == "element") {
      if (!visit.fields) return;
      TRef<IRTTIClass> owner = FieldOwner(file, visit);
      TRef<IRTTIClass> type;
      if (node->HasAttribute("type")) {
        type = TypeMapping(file, node->GetAttributeByName("type"), visit.many, TCollectionKind::Sequence);
      } else if (node->NodeCount() == 0) {
        // An element with neither a type nor any content is taken as text.
        type = LookUp("String");
      } else {
        std::string elementName = node->GetAttributeByName("name");
        // For an owner Order and an element item the dotted form gives Order.item. Without dots
        // the name is item, and anonymous elements of that name under different owners share one
        // class through FindOrCreate.
        std::string anonymousName = FDotted ? owner->GetName() + "." + elementName : elementName;
        TRef<IRTTIClass> anonymous = FindOrCreate(file, anonymousName);
        Message("Info: Created anonymous class %s", {anonymousName});
        anonymous->SetResolved(true);
        TVisit inner = visit;
        inner.current = anonymous;
        Children(file, node, inner);
        type = anonymous;
        if (visit.many) {
          // The content was walked into the anonymous class itself, and the collection is wrapped
          // round it afterwards. This wrapper is not entered in FClassRefs or the package, so it
          // is marked resolved on the spot.
          type = MakeRef<TRTTIClass>("Sequence(" + anonymousName + ")", nullptr, anonymous);
          type->SetResolved(true);
        }
      }
      TRef<IRTTIProperty> property = MakeProperty(file, node, owner, type, visit);
      TXML_Options options = property->GetXMLOptions();
      // In a choice, a property of type String gets both xml_Element and xml_Ordered, while one of
      // a collection type gets just xml_Ordered.
      if (!type || !type->IsCollection()) options.Include(xml_Element);
      if (visit.choice) options.Include(xml_Ordered);
      property->SetXMLOptions(options);
      owner->AddMember(property);
    } else if (kind == "attribute") {
      if (!visit.fields) return;
      TRef<IRTTIClass> owner = FieldOwner(file, visit);
      TRef<IRTTIClass> type =
          TypeMapping(file, node->GetAttributeByName("type"), visit.many, TCollectionKind::Sequence);
      TRef<IRTTIProperty> property = MakeProperty(file, node, owner, type, visit);
      owner->AddMember(property);
      TVisit inner = visit;
      inner.current = type;
      Children(file, node, inner);
    } else if (kind == "enumeration") {
      std::string value = node->GetAttributeByName("value");
      if (!visit.current) {
        Message("Warning: enumeration %s outside a type ignored.", {value});
        return;
      }
      if (!visit.current->GetEnums()) visit.current->SetEnums(NewElementList());
      visit.current->GetEnums()->Add(MakeRef<TRTTIEnumLiteral>(value, visit.current, 0));
    } else if (kind == "include" || kind == "import") {
      Include(file, node, kind == "import");
    } else if (kind == "annotation") {
    } else if (kind == "group" || kind == "attributeGroup") {
      // When reached through a reference, the content is walked with the referring type still
      // current, so the fields of the group become properties of that type.
      if (node->HasAttribute("name")) Children(file, node, visit);
    } else {
      Message("Warning: XML node %s ignored.", {node->Name()});
    }
  }

  TRef<IRTTIGlobals> FGlobals;
  bool FAsSinglePackage;
  bool FDotted;
  // Borrowed from the caller and may be null.
  TStringList* FMessages;
  bool FIncludesAsPackages;
  // Holds classes outside System by name and is searched before a new one is made; this is what
  // joins a use to its declaration across files.
  TRef<IRTTIElementList> FClassRefs;
  std::vector<TLoadedSchema> FSchemas;
  std::vector<TRef<IRTTIPackage>> FExtraPackages;
  // Total for the whole load, counted across files and not lowered again, unlike the depth in
  // TSchemaFile.
  int FReferences = 0;
};

// Not an exact reverse of TypeMapping: xs:int and xs:short both come in as Integer and go out as
// xsd:integer. A name that is not built in is written without a prefix, and a null class counts as
// anyType.
std::string XSDTypeName(const TRef<IRTTIClass>& aClass) {
  if (!aClass) return "xsd:anyType";
  const std::string& name = aClass->GetName();
  if (name == "Any") return "xsd:anyType";
  if (name == "Integer") return "xsd:integer";
  if (name == "Real") return "xsd:double";
  if (name == "String") return "xsd:string";
  if (name == "Boolean") return "xsd:boolean";
  return name;
}

// The bracket marks a generated collection such as Sequence(Address), which is written at the
// property that uses it. A collection with a plain name has a type declaration of its own.
bool IsNamedCollection(const TRef<IRTTIClass>& aClass) {
  return aClass && aClass->IsCollection() && aClass->GetName().find('(') != std::string::npos;
}

// Has to run before other children are added to the node, because XML Schema expects the
// annotation to come first.
void WriteElementPart(IRTTIElement* element, TXMLNode* node) {
  if (!element->GetName().empty()) node->AttributeAdd("name", element->GetName());
  if (!element->GetAnnotation().empty()) {
    node->NodeNew("xsd:annotation")->NodeNew("xsd:documentation")->SetValueAsString(element->GetAnnotation());
  }
}

// Renames the node, which the package writer created as a complexType, and returns the inner
// restriction node, where the caller adds its content.
TXMLNode* Restriction(TXMLNode* node, const std::string& base) {
  node->SetName("xsd:simpleType");
  TXMLNode* restriction = node->NodeNew("xsd:restriction");
  restriction->AttributeAdd("base", base);
  return restriction;
}

// The form is settled in order: a set becomes a list, a class with enums becomes a restriction
// with its values, and everything else is written by ancestor and properties. The first two return
// early, so members of such a class are not written.
void WriteClassXSD(IRTTIClass* aClass, TXMLNode* node) {
  WriteElementPart(aClass, node);
  if (aClass->IsCollection() && aClass->GetClassKind() == rtti_set) {
    node->SetName("xsd:simpleType");
    node->NodeNew("xsd:list")->AttributeAdd("itemType", XSDTypeName(aClass->GetElementType()));
    return;
  }
  TRef<IRTTIElementList> enums = aClass->GetEnums();
  if (enums && enums->GetCount() > 0) {
    TXMLNode* restriction = Restriction(node, XSDTypeName(aClass->GetAncestor()));
    for (int index = 0; index < enums->GetCount(); ++index) {
      restriction->NodeNew("xsd:enumeration")->AttributeAdd("value", enums->GetItems(index)->GetName());
    }
    return;
  }
  TRef<IRTTIClass> ancestor = aClass->GetAncestor();
  bool hasProperties = CountProperties(TRef<IRTTIClass>(aClass)) > 0;
  TXMLNode* content = node;
  // Any counts as having no ancestor. With a real ancestor, a class that has properties becomes an
  // extension inside complexContent and one without becomes a restriction. With no ancestor, the
  // properties go straight onto the node, and a class that has none restricts anyType.
  if (ancestor && ancestor->GetName() != "Any") {
    if (hasProperties) {
      content = node->NodeNew("xsd:complexContent")->NodeNew("xsd:extension");
      content->AttributeAdd("base", XSDTypeName(ancestor));
    } else {
      content = Restriction(node, XSDTypeName(ancestor));
    }
  } else if (!hasProperties) {
    content = Restriction(node, "xsd:anyType");
  }
  // Made when the first element turns up, so a class with attributes alone gets no empty sequence.
  TXMLNode* sequence = nullptr;
  TRef<IRTTIElementList> members = aClass->GetMembers();
  for (int index = 0; members && index < members->GetCount(); ++index) {
    auto property = Supports<IRTTIProperty>(members->GetItems(index));
    if (!property) continue;
    TRef<IRTTIClass> type = property->GetPropertyType();
    // A property whose type has properties of its own, or is a generated collection, needs an
    // element. The rest fit into an attribute, so a String property becomes an attribute and an
    // Address with a Street property becomes an element.
    bool asElement = CountProperties(type) > 0 || IsNamedCollection(type);
    if (asElement && !sequence) sequence = content->NodeNew("xsd:sequence");
    Supports<IXSDAdapter>(property)->WriteXSD((asElement ? sequence : content)->NodeNew(asElement ? "xsd:element" : "xsd:attribute"));
  }
}

void WritePropertyXSD(IRTTIProperty* property, TXMLNode* node) {
  WriteElementPart(property, node);
  TRef<IRTTIClass> type = property->GetPropertyType();
  // The collection shows as repetition rather than as a type: Sequence(Address) is written as type
  // Address with an unbounded maxOccurs, which the import turns back into a Sequence.
  if (IsNamedCollection(type)) {
    node->AttributeAdd("type", XSDTypeName(type->GetElementType()));
    node->AttributeAdd("minOccurs", "0");
    node->AttributeAdd("maxOccurs", "unbounded");
  } else {
    node->AttributeAdd("type", XSDTypeName(type));
  }
}

}  // namespace

void SetXSDIncludesFollowed(bool value) { gIncludesFollowed.store(value); }
bool XSDIncludesFollowed() { return gIncludesFollowed.load(); }

void TRTTIElement::WriteXSD(TXMLNode* node) {
  if (auto* package = dynamic_cast<IRTTIPackage*>(this)) {
    TRef<IRTTIElementList> members = package->GetMembers();
    for (int index = 0; index < members->GetCount(); ++index) {
      auto aClass = Supports<IRTTIClass>(members->GetItems(index));
      // Generated collections get no declaration, because the properties that use them name the
      // element type instead.
      if (!aClass || (aClass->IsCollection() && aClass->GetName().find('(') != std::string::npos)) continue;
      // Each class starts out as a complexType; WriteClassXSD renames the node when the class
      // turns out to be a simple type.
      Supports<IXSDAdapter>(aClass)->WriteXSD(node->NodeNew("xsd:complexType"));
    }
  } else if (auto* aClass = dynamic_cast<IRTTIClass*>(this)) {
    WriteClassXSD(aClass, node);
  } else if (auto* property = dynamic_cast<IRTTIProperty*>(this)) {
    WritePropertyXSD(property, node);
  } else {
    WriteElementPart(this, node);
  }
}

void TRTTIPackage::LoadFromXSD(const std::string& fileName, const TRef<IRTTIGlobals>& globals, bool asSinglePackage,
                               bool dottedAnonymousClasses, TStringList* messages, bool includesAsPackages) {
  // The importer lives for this one load and frees the parsed schemas when it ends. Import has to
  // come first, since Finish resolves and reports what the walk collected.
  TXSDImport import(globals, asSinglePackage, dottedAnonymousClasses, messages, includesAsPackages);
  import.Import(fileName, *this);
  import.Finish(*this, fileName);
}

void TRTTIPackage::SaveToXSD(const std::string& fileName) {
  TXMLDoc document("xsd:schema");
  document.SetXMLFormat(xfReadable);
  // The writers above use the prefix xsd as fixed text, so the declaration here has to bind
  // exactly that prefix.
  document.Root()->AttributeAdd("xmlns:xsd", kSchemaNamespace);
  WriteXSD(document.Root());
  document.SaveToFile(fileName);
}

}  // namespace halyard
