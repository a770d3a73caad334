// The package source exporter: identifiers, class order and the text of the two units.
#include "cds/packages/ebRTTIPackageExporter.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/Guid.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "platform/AtomicFile.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

namespace {

// Turns a package of the class model into the text of two Pascal units, one of interfaces and one
// of classes, and writes them to disk. ExportPackageUnits walks a package and, on request, its
// imports, with a fresh exporter for each unit. Build starts a TUnitBuild, whose Run settles the
// class identifiers, the class order and the imports before it emits text into the exporter's
// buffer. The emitting methods share the class map and a property map that holds one class at a
// time, so that map is rebuilt before a class's fields are named. Model errors are raised as
// exceptions before that unit's file is written.
const TInterfaceID& ClassIntf() { return InterfaceIdOf<IRTTIClass>(); }

std::string VeskerBlanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// The run of entries equal to `name` without regard to case starts at the first such entry.
int VeskerRunStart(const TObjectStringList& map, const std::string& name) {
  // Find may land anywhere in a run of equal names, so the loop below steps back to its start. The
  // list has to be sorted, or equal names would not stand side by side.
  int index = 0;
  if (!map.Find(name, index)) return -1;
  while (index > 0 && CompareText(map[index - 1], name) == 0) --index;
  return index;
}

// The identifier of `aClass` in the run of its source name, or nullptr when the run lacks it.
const std::string* VeskerNameInRun(const TObjectStringList& map, const std::string& name,
                                   const TRef<IRTTIClass>& aClass) {
  // Several classes can share a source name, so the name only narrows the search and the object's
  // identity decides. The pointer returned points into the map's container and holds until the map
  // is rebuilt.
  int index = VeskerRunStart(map, name);
  if (index < 0) return nullptr;
  for (; index < map.Count() && CompareText(map[index], name) == 0; ++index) {
    auto* container = static_cast<TIRTTIClassContainer*>(map.Object(index));
    if (container && container->RTTIClass().get() == aClass.get()) return &container->NewVeskerName();
  }
  return nullptr;
}

std::string VeskerLiteralText(const TRef<IRTTIElement>& element) {
  // A literal gives its string value, any other element its name, and a null element an empty
  // string.
  if (auto literal = Supports<IRTTILiteral>(element)) return literal->GetasString();
  return element ? element->GetName() : std::string();
}

void VeskerCollectImports(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals,
                          std::vector<TRef<IRTTIPackage>>& closure) {
  TRef<IRTTIElementList> imports = package->GetImports();
  for (int index = 0; imports && index < imports->GetCount(); ++index) {
    TRef<IRTTIElement> import = imports->GetItems(index);
    if (!import) continue;
    const std::string& name = import->GetName();
    bool known = false;
    // Packages are told apart by name here, not by object, so a second package of a name already
    // held is passed over.
    for (const TRef<IRTTIPackage>& held : closure) known = known || held->GetName() == name;
    if (known) continue;
    // An import that the globals do not know is left out without an error, and so are the packages
    // it would have led to.
    TRef<IRTTIPackage> found = globals->FindPackage(name);
    if (!found) continue;
    // The package is added before its own imports are followed. This ends the recursion when
    // packages import each other, and gives an order in which each package stands ahead of those
    // first reached through it.
    closure.push_back(found);
    VeskerCollectImports(found, globals, closure);
  }
}

// The class's own members offering I, in member order.
template <class I>
std::vector<TRef<I>> VeskerOwnMembers(const TRef<IRTTIClass>& aClass) {
  std::vector<TRef<I>> found;
  TRef<IRTTIElementList> members = aClass->FindAll(std::string(), InterfaceIdOf<I>());
  for (int index = 0; index < members->GetCount(); ++index) {
    if (auto member = Supports<I>(members->GetItems(index))) found.push_back(member);
  }
  return found;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Identifiers and order

std::string VeskerSourceName(IRTTIClass& aClass) {
  // The XML name wins over the class name when there is one. Everything that looks a class up in a
  // name map has to go through this function, because the maps are keyed by its result.
  std::string name = aClass.GetXMLRTTIName();
  if (name.empty()) name = aClass.GetName();
  // A parameterised name becomes a plain identifier by replacing the first opening parenthesis and
  // the last character, which is expected to be the closing one: "Bag(Item)" becomes "Bag_Item_".
  std::size_t open = name.find('(');
  if (open != std::string::npos) {
    name[open] = '_';
    name.back() = '_';
  }
  for (char& ch : name) {
    if (ch == '.') ch = '_';
  }
  return name;
}

std::string VeskerEscapePropertyName(const std::string& name) {
  // These words cannot serve as Pascal identifiers here, and Pascal ignores case, so the
  // comparison does too. "Type" becomes "_Type_", keeping its own spelling.
  static const char* const kReserved[] = {"unit", "type", "string", "class", "case", "procedure", "object"};
  std::string escaped = name;
  for (const char* word : kReserved) {
    if (SameText(name, word)) {
      escaped = "_" + name + "_";
      break;
    }
  }
  // Runs after the reserved word test, on the text with any underscores already added:
  // "birth-date.low" becomes "birth_date_low". Two different names can end up equal this way,
  // which BuildVeskerPropertyNameMap sorts out for properties.
  for (char& ch : escaped) {
    if (ch == '.' || ch == '-') ch = '_';
  }
  return escaped;
}

std::string VeskerMethodName(const std::string& name) {
  // Operators are not valid function names in Pascal, so each gets a word between underscores. The
  // lookup is exact in case: "mod" gives "_MOD_", while "Mod" comes back unchanged like any other
  // name.
  static const std::map<std::string, std::string> kOperators = {
      {"=", "_EQ_"},        {"<>", "_NE_"},    {"<", "_LT_"},         {">", "_GT_"},
      {"<=", "_LE_"},       {">=", "_GE_"},    {"+", "_PLUS_"},       {"-", "_MINUS_"},
      {"*", "_MULTIPLY_"},  {"/", "_DIVIDE_"}, {"mod", "_MOD_"},      {"div", "_DIV_"},
      {"and", "_AND_"},     {"or", "_OR_"},    {"xor", "_XOR_"},      {"not", "_NOT_"},
      {"implies", "_IMPLIES_"}};
  auto found = kOperators.find(name);
  return found == kOperators.end() ? name : found->second;
}

std::string VeskerXMLOptionsText(TXML_Options options) {
  // The set's members as the units' source spells them, in bit order.
  static const char* const kOptionNames[kXMLOptionCount] = {
      "xml_Element",      "xml_Attribute", "xml_List", "xml_Required", "xml_Collection", "xml_Base64Binary",
      "xml_anyType",      "xml_Text",      "xml_cdata", "xml_Ordered", "xml_Nillable"};
  std::string text;
  for (int option = 0; option < kXMLOptionCount; ++option) {
    if (!options.Has(static_cast<TXML_Option>(option))) continue;
    // An empty set gives an empty string, which the callers take as the sign to write no
    // XMLOptions line at all.
    if (!text.empty()) text += ", ";
    text += kOptionNames[option];
  }
  return text;
}

void BuildVeskerClassNameMap(const TRef<IRTTIPackage>& package, TObjectStringList& map) {
  map.Clear();
  map.SetSorted(false);
  map.SetCaseSensitive(false);
  // Only classes that are both reached by WalkClasses and found by LookupAll get an entry. Run
  // picks its classes by the same two tests, so each class it emits has an identifier in the map;
  // the two places have to change together.
  auto closure = MakeRef<TRTTIElementList>();
  TRef<IRTTIElementList> closureList(closure.get());
  package->WalkClasses(closureList);
  TRef<IRTTIElementList> classes = package->LookupAll(std::string(), ClassIntf());
  for (int index = 0; index < classes->GetCount(); ++index) {
    TRef<IRTTIClass> aClass = Supports<IRTTIClass>(classes->GetItems(index));
    if (!aClass || !closure->Exists(TRef<IRTTIElement>(aClass.get()))) continue;
    map.AddObject(VeskerSourceName(*aClass), new TIRTTIClassContainer(aClass));
  }
  // Sorting after the filling brings names that differ only in case next to each other. The run
  // count below and VeskerRunStart both depend on that.
  map.SetSorted(true);
  int runLength = 0;
  for (int index = 0; index < map.Count(); ++index) {
    // Counts the place within a run of equal names, starting at 0. For three classes whose source
    // names equal "Item", the lengths are 0, 1 and 2, and the identifiers are "Item", "_Item_" and
    // "__Item__".
    runLength = index > 0 && CompareText(map[index - 1], map[index]) == 0 ? runLength + 1 : 0;
    std::string marks = VeskerBlanks(runLength);
    for (char& mark : marks) mark = '_';
    // The map's key stays the plain source name and only the container gets the marked identifier,
    // so lookups by source name still reach the whole run.
    static_cast<TIRTTIClassContainer*>(map.Object(index))->SetNewVeskerName(marks + map[index] + marks);
  }
}

void BuildVeskerPropertyNameMap(const TRef<IRTTIClass>& aClass, TStringList& map) {
  // The caller sets up the list; this function checks the settings but does not change them. Model
  // names may differ only in case, and Field must be able to tell them apart.
  HALYARD_ASSERT(map.CaseSensitive(), kVeskerNameMapCaseSensitive);
  HALYARD_ASSERT(map.Sorted(), kVeskerNameMapSorted);
  map.Clear();
  TObjectStringList properties(true);
  for (int index = 0; index < aClass->GetPropertyCount(); ++index) {
    TRef<IRTTIProperty> property = aClass->GetProperties(index);
    if (property) properties.AddObject(property->GetName(), new TRTTIClassPropertyContainer(property));
  }
  // Holds, in lower case, the identifiers already taken in the class together with their "get" and
  // "set" forms, since each property also produces two accessor methods and Pascal ignores case.
  std::set<std::string> used;
  for (int index = 0; index < properties.Count(); ++index) {
    auto* container = static_cast<TRTTIClassPropertyContainer*>(properties.Object(index));
    std::string escaped = VeskerEscapePropertyName(container->Prop()->GetName());
    std::string candidate;
    // Adds one more underscore on both sides until the name and both accessor names are free. With
    // "Name" taken first, "GetName" clashes with the getter of "Name" and becomes "_GetName_"; in
    // the opposite order "GetName" stays and "Name" becomes "_Name_".
    for (std::string marks;; marks += '_') {
      candidate = marks + escaped + marks;
      std::string lower = LowerCase(candidate);
      if (!used.count(lower) && !used.count("set" + lower) && !used.count("get" + lower)) break;
    }
    std::string lower = LowerCase(candidate);
    used.insert(lower);
    used.insert("set" + lower);
    used.insert("get" + lower);
    // Stored as "model name=identifier", the form that IndexOfName and ValueFromIndex read back in
    // Field and ParameterField.
    map.Add(container->Prop()->GetName() + "=" + candidate);
  }
}

TRef<IRTTIPackage> VeskerOwnPackage(const TRef<IRTTIClass>& aClass, const TRef<IRTTIGlobals>& globals) {
  if (!aClass || !globals) return nullptr;
  // Gives null for a class that no container in the globals holds, and for a container that is not
  // a package. Callers treat null as an unknown owner.
  return Supports<IRTTIPackage>(globals->FindContainer(TRef<IRTTIElement>(aClass.get())));
}

std::vector<TRef<IRTTIPackage>> VeskerImportClosure(const TRef<IRTTIPackage>& package,
                                                    const TRef<IRTTIGlobals>& globals) {
  std::vector<TRef<IRTTIPackage>> closure;
  VeskerCollectImports(package, globals, closure);
  return closure;
}

void VeskerOrderClasses(std::vector<TRef<IRTTIClass>>& classes) {
  // The ancestry has no cycles (SetAncestor refuses them), so every exchange brings an ancestor
  // forward for good and the pass ends.
  std::size_t position = 0;
  // Pascal needs a base class fully declared before the class that derives from it. With C
  // deriving from B and B from A, the list C, B, A becomes B, C, A, then A, C, B, and finally A,
  // B, C.
  while (position + 1 < classes.size()) {
    TRef<IRTTIClass> ancestor = classes[position]->GetAncestor();
    std::size_t found = classes.size();
    // An ancestor outside the list leaves found at classes.size(), so it has no effect on the
    // order; it is reached through the uses clause instead.
    for (std::size_t other = 0; ancestor && other < classes.size(); ++other) {
      if (classes[other].get() == ancestor.get()) {
        found = other;
        break;
      }
    }
    if (found != classes.size() && found > position) {
      // The position does not advance after an exchange, because the class just brought forward
      // may itself have an ancestor further back.
      std::swap(classes[position], classes[found]);
    } else {
      ++position;
    }
  }
}

int VeskerOverloadCount(const TRef<IRTTIClass>& aClass, const std::string& name) {
  int count = 0;
  // Counts members of this name, of any kind, in the class and all its ancestors. The class's own
  // member counts too, so 1 means the name is used once and a higher number that it needs the
  // overload directive.
  for (TRef<IRTTIClass> level = aClass; level; level = level->GetAncestor()) {
    TRef<IRTTIElementList> members = level->GetMembers();
    for (int index = 0; members && index < members->GetCount(); ++index) {
      TRef<IRTTIElement> member = members->GetItems(index);
      if (member && member->GetName() == name) ++count;
    }
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// One unit build

class TRTTIPackageExportVesker::TUnitBuild {
 public:
  TUnitBuild(TRTTIPackageExportVesker& out, const TRef<IRTTIPackage>& package,
             const TRef<IRTTIGlobals>& globals, bool doIntf)
      : Out(out), Package(package), Globals(globals), DoIntf(doIntf), Prefix(doIntf ? "I" : "T"),
        ClassMap(true) {
    // BuildVeskerPropertyNameMap asserts both settings, so they have to be in place before the
    // first class is emitted.
    PropertyMap.SetCaseSensitive(true);
    PropertyMap.SetSorted(true);
  }

  void Run();

 private:
  void Emit(const std::string& s) { Out.Emit(s); }
  void EmitLn(const std::string& s) { Out.EmitLn(s); }

  const TObjectStringList& MapOf(const TRef<IRTTIPackage>& package);
  std::string Ident(const TRef<IRTTIClass>& aClass);
  std::string Qualifier(const TRef<IRTTIClass>& aClass, bool intf);
  std::string Typed(const TRef<IRTTIClass>& aClass, const std::string& owner);
  std::string Field(const std::string& name);
  std::string ParameterField(const std::string& name);
  std::string OwningPackageName(const TRef<IRTTIClass>& aClass);
  std::string Overload(const TRef<IRTTIClass>& aClass, const std::string& name) {
    // For properties the name passed in is the model name without "Get" or "Set", so one answer
    // serves both accessors.
    return VeskerOverloadCount(aClass, name) > 1 ? " overload;" : "";
  }

  static std::vector<TRef<IRTTIProperty>> OwnProperties(const TRef<IRTTIClass>& aClass) {
    return VeskerOwnMembers<IRTTIProperty>(aClass);
  }
  static std::vector<TRef<IRTTIMethod>> OwnMethods(const TRef<IRTTIClass>& aClass) {
    return VeskerOwnMembers<IRTTIMethod>(aClass);
  }
  void EmitValuedParameters(const std::vector<TRef<IRTTIProperty>>& properties);
  void EmitMethodParameters(const TRef<IRTTIMethod>& method, bool breakLines);

  void EmitHeading();
  void EmitDeclaration(const TRef<IRTTIClass>& aClass);
  void EmitImplementation(const TRef<IRTTIClass>& aClass);
  void EmitMethodBody(const TRef<IRTTIClass>& aClass, const TRef<IRTTIMethod>& method);
  void EmitRegistration();
  void EmitXMLSettings(const std::string& target, IRTTIElement& element, int optionsIndent);

  // The exporter that owns the text buffer. It has to outlive this object, which keeps only a
  // reference.
  TRTTIPackageExportVesker& Out;
  TRef<IRTTIPackage> Package;
  TRef<IRTTIGlobals> Globals;
  bool DoIntf;
  std::string Prefix;
  std::string PackageName;
  // Filled and ordered by Run, ancestors first. Declarations, Class_ variables, bodies and
  // registration calls all follow this one order. Run appends without clearing, so an object
  // serves for one run.
  std::vector<TRef<IRTTIClass>> Classes;
  TObjectStringList ClassMap;
  // The maps of the other packages that classes are found in, made on first need.
  std::map<IRTTIPackage*, std::unique_ptr<TObjectStringList>> OtherMaps;
  // Covers the class being emitted and no other. EmitDeclaration and EmitImplementation rebuild it
  // at their start, and Field gives wrong or missing names if that step is skipped.
  TStringList PropertyMap;
  std::vector<TRef<IRTTIPackage>> Imports;
};

const TObjectStringList& TRTTIPackageExportVesker::TUnitBuild::MapOf(const TRef<IRTTIPackage>& package) {
  // The slot is taken by reference so that the new list stays in OtherMaps. Since the lists sit
  // behind pointers, a returned reference stays good when maps for further packages are added.
  std::unique_ptr<TObjectStringList>& map = OtherMaps[package.get()];
  if (!map) {
    map = std::make_unique<TObjectStringList>(true);
    BuildVeskerClassNameMap(package, *map);
  }
  return *map;
}

std::string TRTTIPackageExportVesker::TUnitBuild::Ident(const TRef<IRTTIClass>& aClass) {
  std::string name = VeskerSourceName(*aClass);
  // Remembered for the choice of error below: a name that is present here but belongs to other
  // classes is reported as a missing mapping, a name that is absent as a missing package.
  bool inMap = VeskerRunStart(ClassMap, name) >= 0;
  if (const std::string* found = VeskerNameInRun(ClassMap, name, aClass)) return *found;
  // A class of another package may share its name with one of this package: its own package's
  // map decides its identifier then, as it does for a name this package lacks.
  TRef<IRTTIPackage> own = VeskerOwnPackage(aClass, Globals);
  if (!own) {
    if (inMap) throw EQDException(kVeskerClassMappingNotFound, {aClass->GetName()});
    throw EQDException(kVeskerPackageNotFound, {aClass->GetName()});
  }
  // The unit's own package was already searched through ClassMap, so a second search is made only
  // for a foreign class. A class of this package that ClassMap lacks goes straight to the error.
  if (own.get() != Package.get()) {
    if (const std::string* found = VeskerNameInRun(MapOf(own), name, aClass)) return *found;
  }
  throw EQDException(kVeskerClassMappingNotFound, {aClass->GetName()});
}

std::string TRTTIPackageExportVesker::TUnitBuild::Qualifier(const TRef<IRTTIClass>& aClass, bool intf) {
  TRef<IRTTIPackage> own = VeskerOwnPackage(aClass, Globals);
  // Classes of the package being exported need no unit prefix, because they are declared in this
  // unit or in the interface unit it uses.
  if (own && own->GetName() == PackageName) return std::string();
  // The "System" package lives in units named after "ebOCL", so its classes are prefixed
  // "ebOCLIntf." or "ebOCLImpl.". A class without an owning package gets "unknown" as its unit
  // name.
  std::string unit = !own ? "unknown" : own->GetName() == "System" ? "ebOCL" : own->GetName();
  return unit + (intf ? "Intf." : "Impl.");
}

std::string TRTTIPackageExportVesker::TUnitBuild::Typed(const TRef<IRTTIClass>& aClass, const std::string& owner) {
  // The owner is the member or class being written and serves only the error text. Without this
  // test a missing type would reach Ident, which dereferences the class.
  if (!aClass) throw EQDException("No type given for %s", {owner});
  // Types in signatures are interface types in both units. A class of package "Lab" with
  // identifier "Result" is written "LabIntf.IResult" from elsewhere and "IResult" within "Lab".
  return Qualifier(aClass, true) + "I" + Ident(aClass);
}

std::string TRTTIPackageExportVesker::TUnitBuild::Field(const std::string& name) {
  int index = PropertyMap.IndexOfName(name);
  // A miss is an error here, unlike in ParameterField, because a property of the class must have
  // been given an identifier by the last rebuild of PropertyMap.
  if (index < 0) throw EQDException(kVeskerPropertyNotFound, {name});
  return PropertyMap.ValueFromIndex(index);
}

// A parameter named like a property of the class shares its identifier; any other parameter
// (the registered model packages have many, "ArchetypeSubID" for one) is written by its escaped
// name instead of failing the whole unit.
std::string TRTTIPackageExportVesker::TUnitBuild::ParameterField(const std::string& name) {
  int index = PropertyMap.IndexOfName(name);
  return index < 0 ? VeskerEscapePropertyName(name) : PropertyMap.ValueFromIndex(index);
}

std::string TRTTIPackageExportVesker::TUnitBuild::OwningPackageName(const TRef<IRTTIClass>& aClass) {
  auto spelled = [](const std::string& name) { return name == "System" ? std::string("ebOCL") : name; };
  TRef<IRTTIElement> element(aClass.get());
  // The package itself comes first, then its imports in closure order. Membership is tested by
  // element, so classes of equal name in different packages are not confused.
  if (Package->GetMembers()->IndexOfElement(element) >= 0) return spelled(PackageName);
  for (const TRef<IRTTIPackage>& import : Imports) {
    if (import->GetMembers()->IndexOfElement(element) >= 0) return spelled(import->GetName());
  }
  // An element class of a package that is not imported (String of System, for one) is named by
  // the package that holds it, as its declarations are.
  if (TRef<IRTTIPackage> own = VeskerOwnPackage(aClass, Globals)) return spelled(own->GetName());
  return "unknown";
}

void TRTTIPackageExportVesker::TUnitBuild::EmitValuedParameters(const std::vector<TRef<IRTTIProperty>>& properties) {
  for (std::size_t index = 0; index < properties.size(); ++index) {
    if (index > 0) {
      Emit("; ");
      // The length is tested after the separator, so a line breaks between two parameters and
      // never inside one. A line can therefore run past the limit by its last parameter.
      if (Out.LineLen() > kVeskerMaxLineLength) EmitLn(std::string());
    }
    const TRef<IRTTIProperty>& property = properties[index];
    // The "A" prefix keeps the parameter apart from the property and its "F" field.
    // EmitImplementation relies on the same spelling when it writes the assignments in
    // CreateValued.
    Emit("A" + Field(property->GetName()) + ": " + Typed(property->GetPropertyType(), property->GetName()));
  }
}

void TRTTIPackageExportVesker::TUnitBuild::EmitMethodParameters(const TRef<IRTTIMethod>& method, bool breakLines) {
  TRef<IRTTIElementList> params = method->GetParams();
  // A method without parameters is written without parentheses, which Pascal accepts both in the
  // declaration and in the body's heading.
  if (!params || params->GetCount() == 0) return;
  Emit("(");
  for (int index = 0; index < params->GetCount(); ++index) {
    TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(index));
    if (!param) throw EQDException(kVeskerPropertyNotFound, {params->GetItems(index)->GetName()});
    std::string text = ParameterField(param->GetName()) + ": " + Typed(param->GetPropertyType(), param->GetName());
    if (index + 1 < params->GetCount()) text += "; ";
    Emit(text);
    if (breakLines && Out.LineLen() > kVeskerMaxLineLength) EmitLn(std::string());
  }
  Emit(")");
}

void TRTTIPackageExportVesker::TUnitBuild::EmitHeading() {
  // The current time goes into the heading, so two exports of an unchanged package do not give
  // identical text.
  EmitLn("unit " + PackageName + (DoIntf ? "Intf" : "Impl") + "; // Imported from GELLO package " +
         PackageName + " " + DateTimeToStr(Now()));
  EmitLn(std::string());
  EmitLn("interface");
  EmitLn(std::string());
  if (DoIntf) {
    Emit("uses ebOCLIntf");
    for (const TRef<IRTTIPackage>& import : Imports) {
      EmitLn(std::string());
      // The line is left open after each name, so that the closing semicolon follows the last
      // import, or "ebOCLIntf" itself when there are none.
      Emit("  ," + import->GetName() + "Intf");
    }
  } else {
    // The class unit uses its own package's interface unit too, which is why Qualifier can leave
    // the prefix off for the package's own interfaces.
    Emit("uses ebOCLIntf, ebOCLImpl, ebRTTIIntf, " + PackageName + "Intf");
    for (const TRef<IRTTIPackage>& import : Imports) {
      EmitLn(std::string());
      Emit("  ," + import->GetName() + "Intf ," + import->GetName() + "Impl");
    }
  }
  EmitLn(";");
  EmitLn(std::string());
}

void TRTTIPackageExportVesker::TUnitBuild::EmitDeclaration(const TRef<IRTTIClass>& aClass) {
  std::string ident = Ident(aClass);
  TRef<IRTTIClass> ancestor = aClass->GetAncestor();
  if (DoIntf) {
    Emit("  I" + ident + " = interface");
    if (ancestor) Emit("(" + Qualifier(ancestor, true) + "I" + Ident(ancestor) + ")");
  } else {
    Emit("  T" + ident + " = class");
    if (ancestor) {
      Emit("(" + Qualifier(ancestor, false) + "T" + Ident(ancestor) + "," + Qualifier(aClass, true) + "I" +
           ident + ")");
    }
  }
  EmitLn(std::string());
  // A new GUID is made on each build, so exporting the interface unit again gives every interface
  // a new identity, and code compiled against the earlier one no longer matches it.
  if (DoIntf) EmitLn("  ['" + GUIDToString(NewGUID()) + "']");
  if (!DoIntf) EmitLn("    function GetInstanceType: IRTTIClass; override;");

  // A class with an immediate element type is a collection and gets indexed access. The type
  // written in the signatures comes from GetElementType.
  if (aClass->GetImmediateElementType()) {
    std::string element = Typed(aClass->GetElementType(), aClass->GetName());
    // "reintroduce" is a directive for class methods and has no place in an interface, so only the
    // class unit carries it.
    std::string reintroduce = DoIntf ? "" : " reintroduce;";
    if (!DoIntf) EmitLn("  protected");
    EmitLn("    function GetItems(Index: Integer): " + element + ";" + reintroduce + " overload; stdcall;");
    EmitLn("    procedure SetItems(Index: Integer; Value: " + element + ");" + reintroduce + " overload; stdcall;");
    if (!DoIntf) EmitLn("  public");
    EmitLn("    property Items[Index: Integer]: " + element + " read GetItems write SetItems; default;");
  }

  // Must come before the first use of Field below, since the map still holds the previous class.
  BuildVeskerPropertyNameMap(aClass, PropertyMap);
  std::vector<TRef<IRTTIProperty>> properties = OwnProperties(aClass);
  if (!properties.empty()) {
    EmitLn("  // properties");
    if (!DoIntf) {
      EmitLn("  private");
      // Storage, constructors and visibility sections belong to the class unit alone; a Pascal
      // interface can hold none of them. The accessors and the property lines are written for both
      // units.
      for (const TRef<IRTTIProperty>& property : properties) {
        EmitLn("    F" + Field(property->GetName()) + ": " +
               Typed(property->GetPropertyType(), property->GetName()) + ";");
      }
      EmitLn("  protected");
    }
    for (const TRef<IRTTIProperty>& property : properties) {
      EmitLn("    function Get" + Field(property->GetName()) + ": " +
             Typed(property->GetPropertyType(), property->GetName()) + ";" +
             Overload(aClass, property->GetName()) + " stdcall;");
    }
    for (const TRef<IRTTIProperty>& property : properties) {
      EmitLn("    procedure Set" + Field(property->GetName()) + "(Value: " +
             Typed(property->GetPropertyType(), property->GetName()) + ");" +
             Overload(aClass, property->GetName()) + " stdcall;");
    }
    if (!DoIntf) {
      EmitLn("  public");
      EmitLn("    constructor Create; override;");
      Emit("    constructor CreateValued(");
      // This parameter list is produced again for the constructor's body in EmitImplementation.
      // Both come from the same method and the same property order, so the two headings agree.
      EmitValuedParameters(properties);
      EmitLn(");");
    }
    for (const TRef<IRTTIProperty>& property : properties) {
      std::string field = Field(property->GetName());
      EmitLn("    property " + field + ": " + Typed(property->GetPropertyType(), property->GetName()) + " read Get" +
             field + " write Set" + field + ";");
    }
  }

  std::vector<TRef<IRTTIMethod>> methods = OwnMethods(aClass);
  if (!methods.empty()) {
    EmitLn("  // methods");
    if (!DoIntf) EmitLn("  public");
    for (const TRef<IRTTIMethod>& method : methods) {
      Emit("    function " + VeskerMethodName(method->GetName()));
      // Long declarations are broken over several lines here, while the heading of the body is
      // kept on one line. The break changes only the layout.
      EmitMethodParameters(method, true);
      EmitLn(": " + Typed(method->GetResultType(), method->GetName()) + ";" + Overload(aClass, method->GetName()) +
             " stdcall;");
    }
  }
  EmitLn("  end;");
  EmitLn(std::string());
}

void TRTTIPackageExportVesker::TUnitBuild::EmitMethodBody(const TRef<IRTTIClass>& aClass,
                                                          const TRef<IRTTIMethod>& method) {
  std::string operation = VeskerMethodName(method->GetName());
  TRef<IRTTIPragma> pragma = Supports<IRTTIPragma>(method->GetResultValue());
  if (!pragma) {
    EmitLn("  // TODO - T" + Ident(aClass) + "." + operation);
    return;
  }
  if (pragma->Getdirective() != "webservice") return;
  TRef<IRTTIElementList> literals = pragma->Getpragmas();
  int count = literals ? literals->GetCount() : 0;
  if (count == 0) return;
  std::string first = VeskerLiteralText(literals->GetItems(0));
  TRef<IRTTIElementList> params = method->GetParams();
  int paramCount = params ? params->GetCount() : 0;
  TRef<IRTTIClass> result = method->GetResultType();
  // The GET form has exactly two literals, the word itself and the address.
  if (count == 2 && first == "GET") {
    std::string names, fields;
    for (int index = 0; index < paramCount; ++index) {
      const std::string& name = params->GetItems(index)->GetName();
      // The first list carries the model's parameter names as text, the second the Pascal
      // identifiers that hold the values, in the same order. For parameters "id" and "type" that
      // are not properties of the class, the lists are ['id', 'type'] and [id, _type_].
      names += (index ? ", " : "") + ("'" + name + "'");
      fields += (index ? ", " : "") + ParameterField(name);
    }
    std::string typed = Typed(result, method->GetName());
    EmitLn("result := HttpGETMessage('" + VeskerLiteralText(literals->GetItems(1)) + "',[" + names + "],[" + fields +
           "],Class_" + Ident(result) + ") as " + typed + ";");
  } else if (count > 1 && first == "SOAP12") {
    HALYARD_ASSERT(paramCount == 1, "Assertion failure");
    std::string action = VeskerLiteralText(literals->GetItems(1));
    std::string address = VeskerLiteralText(literals->GetItems(2));
    std::string envelope = VeskerLiteralText(literals->GetItems(3));
    std::string typed = Typed(result, method->GetName());
    EmitLn("result := HttpSOAPMessage('" + action + "','" + address + "','" + envelope + "'," +
           ParameterField(params->GetItems(0)->GetName()) + ",Class_" + Ident(result) + ") as " + typed + ";");
  }
}

void TRTTIPackageExportVesker::TUnitBuild::EmitImplementation(const TRef<IRTTIClass>& aClass) {
  std::string ident = Ident(aClass);
  // All declarations were emitted before the first body, so the map now describes some other
  // class. Building it again for the same class gives the same identifiers as in the declaration.
  BuildVeskerPropertyNameMap(aClass, PropertyMap);
  EmitLn("{ T" + ident + " }");
  EmitLn(std::string());
  std::vector<TRef<IRTTIProperty>> properties = OwnProperties(aClass);
  if (!properties.empty()) {
    EmitLn("constructor T" + ident + ".Create;");
    EmitLn("begin");
    EmitLn("  inherited;");
    EmitLn("end;");
    EmitLn(std::string());
    Emit("constructor T" + ident + ".CreateValued(");
    EmitValuedParameters(properties);
    EmitLn(");");
    EmitLn("begin");
    EmitLn("  inherited Create;");
    for (const TRef<IRTTIProperty>& property : properties) {
      std::string field = Field(property->GetName());
      EmitLn("  F" + field + ":= A" + field + ";");
    }
    EmitLn("end;");
    EmitLn(std::string());
  }
  EmitLn("function T" + ident + ".GetInstanceType: IRTTIClass;");
  EmitLn("begin");
  EmitLn("  Result := Class_" + ident + ";");
  EmitLn("end;");
  EmitLn(std::string());
  // The test matches the one in EmitDeclaration, so each accessor declared there has a body here.
  if (TRef<IRTTIClass> immediate = aClass->GetImmediateElementType()) {
    std::string element = Typed(aClass->GetElementType(), aClass->GetName());
    EmitLn("function T" + ident + ".GetItems(Index: Integer): " + element + ";");
    EmitLn("begin");
    // The inherited accessor returns a more general type, so the value read is cast to the element
    // interface; on writing, no cast is needed.
    EmitLn("  Result := inherited Items[Index] as " + Typed(immediate, aClass->GetName()) + ";");
    EmitLn("end;");
    EmitLn(std::string());
    EmitLn("procedure T" + ident + ".SetItems(Index: Integer; Value: " + element + ");");
    EmitLn("begin");
    EmitLn("  inherited Items[Index] := Value;");
    EmitLn("end;");
    EmitLn(std::string());
  }
  for (const TRef<IRTTIProperty>& property : properties) {
    std::string field = Field(property->GetName());
    EmitLn("function T" + ident + ".Get" + field + ": " + Typed(property->GetPropertyType(), property->GetName()) +
           ";");
    EmitLn("begin");
    EmitLn("  Result := F" + field + ";");
    EmitLn("end;");
    EmitLn(std::string());
  }
  for (const TRef<IRTTIProperty>& property : properties) {
    std::string field = Field(property->GetName());
    EmitLn("procedure T" + ident + ".Set" + field + "(Value: " +
           Typed(property->GetPropertyType(), property->GetName()) + ");");
    EmitLn("begin");
    EmitLn("  F" + field + " := Value;");
    EmitLn("end;");
    EmitLn(std::string());
  }
  for (const TRef<IRTTIMethod>& method : OwnMethods(aClass)) {
    Emit("function T" + ident + "." + VeskerMethodName(method->GetName()));
    EmitMethodParameters(method, false);
    EmitLn(": " + Typed(method->GetResultType(), method->GetName()) + ";");
    EmitLn("begin");
    EmitMethodBody(aClass, method);
    EmitLn("end;");
    EmitLn(std::string());
  }
}

void TRTTIPackageExportVesker::TUnitBuild::EmitXMLSettings(const std::string& target, IRTTIElement& element,
                                                           int optionsIndent) {
  // Each setting is written only when it has a value, so an element without XML settings leaves no
  // line and does not set the exporter's emitted flag.
  if (!element.GetXMLNamespaceURI().empty()) {
    EmitLn("  " + target + ".XMLNamespaceURI := '" + element.GetXMLNamespaceURI() + "';");
  }
  std::string options = VeskerXMLOptionsText(element.GetXMLOptions());
  // The indent applies to this line alone; it is layout and has no effect on the generated code.
  if (!options.empty()) EmitLn(VeskerBlanks(optionsIndent) + target + ".XMLOptions := [" + options + "];");
  TRef<IXMLNamespaces> namespaces = element.GetXMLNamespaces();
  // The namespaces object is created in the generated code before the first Add, and not at all
  // for a null or empty list.
  if (namespaces && namespaces->GetCount() > 0) {
    EmitLn("  " + target + ".XMLNamespaces := TXMLNamespaces.Create;");
    for (int index = 0; index < namespaces->GetCount(); ++index) {
      TNamespacePrefixPair pair = namespaces->GetNamespacePrefixPair(index);
      EmitLn("  " + target + ".XMLNamespaces.Add('" + pair.prefix + "', '" + pair.namespace_ + "');");
    }
  }
}

void TRTTIPackageExportVesker::TUnitBuild::EmitRegistration() {
  const std::string packageVar = "Package_" + PackageName;
  EmitLn("procedure RegisterInterfaces;");
  EmitLn("var");
  EmitLn("  " + packageVar + ": IRTTIPackage;");
  EmitLn("begin");
  // The package is registered before it is looked up, and the settings written further down use
  // the variable filled by that lookup.
  EmitLn("  OCLRegistry.RegisterPackage('" + PackageName + "',[]);");
  EmitLn("  " + packageVar + " := OCLRegistry.Globals.FindPackage('" + PackageName + "');");
  EmitLn(std::string());
  for (const TRef<IRTTIClass>& aClass : Classes) {
    // The registry key uses the model name of the class, while the Pascal type uses its
    // identifier. For a second class of a repeated name the two differ, as in "Item" and "_Item_".
    EmitLn("  OCLRegistry.AddIntf('" + PackageName + "::" + aClass->GetName() + "',TypeInfo(" + PackageName +
           "Intf.I" + Ident(aClass) + "));");
  }
  // Fills the Class_ variables, which the XML settings below and the GetInstanceType bodies read.
  // Since the classes are ordered, an ancestor from this package is registered ahead of its
  // descendants.
  for (const TRef<IRTTIClass>& aClass : Classes) {
    std::string ident = Ident(aClass);
    std::string text = "  Class_" + ident + " := OCLRegistry.RegisterRTTIInterface('" + PackageName + "::" +
                       aClass->GetName() + "',TypeInfo(" + PackageName + "Intf.I" + ident + ")," + PackageName +
                       "Impl.T" + ident;
    // A collection passes its element's interface as an additional argument. The unit name is
    // always written out here, even for a class of this package.
    if (TRef<IRTTIClass> immediate = aClass->GetImmediateElementType()) {
      text += ",TypeInfo(" + OwningPackageName(immediate) + "Intf.I" + Ident(immediate) + ")";
    }
    EmitLn(text + ");");
  }
  EmitLn(std::string());
  EmitLn(std::string());
  // From here on the emitted flag tells whether the last element wrote anything. A blank line is
  // put in only after one that did, so a row of classes without settings leaves no gap.
  Out.ClearEmitted();
  EmitXMLSettings(packageVar, *Package, 4);
  for (const TRef<IRTTIClass>& aClass : Classes) {
    if (Out.Emitted()) EmitLn(std::string());
    Out.ClearEmitted();
    std::string classVar = "Class_" + Ident(aClass);
    EmitXMLSettings(classVar, *aClass, 2);
    for (int index = 0; index < aClass->GetPropertyCount(); ++index) {
      TRef<IRTTIProperty> property = aClass->GetProperties(index);
      if (!property) continue;
      // Property settings are written directly, with the indent inside the target, because
      // EmitXMLSettings would also write namespaces, which are not wanted per property.
      std::string target = "    " + classVar + ".PropertyByName['" + property->GetName() + "']";
      if (!property->GetXMLNamespaceURI().empty()) {
        EmitLn(target + ".XMLNamespaceURI := '" + property->GetXMLNamespaceURI() + "';");
      }
      std::string options = VeskerXMLOptionsText(property->GetXMLOptions());
      if (!options.empty()) EmitLn(target + ".XMLOptions := [" + options + "];");
    }
  }
  EmitLn(std::string());
  EmitLn("end;");
  EmitLn(std::string());
  EmitLn("procedure UnRegisterInterfaces;");
  EmitLn("begin");
  EmitLn("  OCLRegistry.UnregisterPackage('" + PackageName + "');");
  EmitLn("end;");
  EmitLn(std::string());
}

void TRTTIPackageExportVesker::TUnitBuild::Run() {
  // PackageName and ClassMap come first because Qualifier and Ident read them, and Imports must be
  // known before the heading and before OwningPackageName is called.
  PackageName = Package->GetName();
  BuildVeskerClassNameMap(Package, ClassMap);
  auto closure = MakeRef<TRTTIElementList>();
  Package->WalkClasses(TRef<IRTTIElementList>(closure.get()));
  TRef<IRTTIElementList> members = Package->LookupAll(std::string(), ClassIntf());
  for (int index = 0; index < members->GetCount(); ++index) {
    TRef<IRTTIClass> aClass = Supports<IRTTIClass>(members->GetItems(index));
    if (aClass && closure->Exists(TRef<IRTTIElement>(aClass.get()))) Classes.push_back(aClass);
  }
  VeskerOrderClasses(Classes);
  Imports = VeskerImportClosure(Package, Globals);

  EmitHeading();
  EmitLn("type");
  for (const TRef<IRTTIClass>& aClass : Classes) {
    // Each class is announced before any is declared in full, so that members can refer to classes
    // further down. Pascal requires the full declarations in the same type section, so no other
    // section may come between.
    EmitLn("  " + Prefix + Ident(aClass) + (DoIntf ? " = interface;" : " = class;"));
  }
  EmitLn(std::string());
  for (const TRef<IRTTIClass>& aClass : Classes) EmitDeclaration(aClass);
  if (!DoIntf) {
    EmitLn("var");
    for (const TRef<IRTTIClass>& aClass : Classes) EmitLn("  Class_" + Ident(aClass) + ": IRTTIClass;");
    EmitLn(std::string());
    EmitLn("procedure RegisterInterfaces;");
    EmitLn("procedure UnRegisterInterfaces;");
    EmitLn(std::string());
  }
  EmitLn("implementation");
  EmitLn(std::string());
  EmitLn("uses ");
  EmitLn("  ebRTTIImpl;");
  EmitLn(std::string());
  if (!DoIntf) {
    // Bodies and registration go into the class unit; the implementation part of the interface
    // unit holds only its uses clause.
    for (const TRef<IRTTIClass>& aClass : Classes) EmitImplementation(aClass);
    EmitRegistration();
  }
  EmitLn("end.");
}

// ---------------------------------------------------------------------------------------------
// The exporter

TRTTIPackageExportVesker::TRTTIPackageExportVesker(const std::string& fileName)
    : FBuffer(4096, 4096), FFileName(fileName) {
  // Line breaks are CRLF on every platform, so the units do not depend on where the export runs.
  FBuffer.SetTextLineBreakStyle(tlbsCRLF);
}

TRTTIPackageExportVesker::~TRTTIPackageExportVesker() = default;

std::string TRTTIPackageExportVesker::asString() { return FBuffer.Peek(); }

bool TRTTIPackageExportVesker::Write(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) {
  // Build runs to its end before the file is touched, so an exception from it leaves an existing
  // file as it was.
  bool built = Build(package, globals);
  WriteFileAtomically(FFileName, asString());
  return built;
}

bool TRTTIPackageExportVesker::BuildVeskerUnit(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals,
                                               bool doIntf) {
  // Failure is reported by exception, never by the result. The text is added to whatever the
  // buffer already holds, so a second build on the same exporter would follow the first one's
  // text.
  TUnitBuild(*this, package, globals, doIntf).Run();
  return true;
}

void TRTTIPackageExportVesker::Emit(const std::string& s) {
  FBuffer.AddString(s);
  // Counts the bytes since the last line break that EmitLn made. The text passed in should hold no
  // line break of its own, or the count would be too high.
  FLineLen += static_cast<int>(s.size());
  FEmitted = true;
}

void TRTTIPackageExportVesker::EmitLn(const std::string& s) {
  FBuffer.AddString(s);
  FBuffer.AddLineBreak();
  FLineLen = 0;
  FEmitted = true;
}

bool TRTTIPackageExportVeskerIntf::Build(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) {
  return BuildVeskerUnit(package, globals, true);
}

bool TRTTIPackageExportVeskerImpl::Build(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) {
  return BuildVeskerUnit(package, globals, false);
}

// ---------------------------------------------------------------------------------------------
// Writing the units of a package

std::string VeskerUnitBase(const std::string& location, const std::string& packageName) {
  std::size_t colon = location.find(':');
  // Whatever stands before the first colon is dropped as a prefix, then the last extension:
  // "file:models/Base.gello_model" gives "models/Base", and the units become "models/BaseIntf.pas"
  // and "models/BaseImpl.pas".
  std::string path = colon == std::string::npos ? location : location.substr(colon + 1);
  std::filesystem::path file(path);
  std::string stem = file.stem().string();
  // An empty location, or one that ends in a slash, names no file, so the package name is used:
  // "models/" with package "Lab" gives "models/Lab".
  if (stem.empty()) return (file.has_filename() ? file.string() : (file / packageName).string());
  return (file.parent_path() / stem).string();
}

void ExportPackageUnits(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals, bool recursive,
                        const TVeskerUnitExportHooks& hooks) {
  std::vector<TRef<IRTTIPackage>> work{package};
  std::vector<IRTTIPackage*> done;
  while (!work.empty()) {
    TRef<IRTTIPackage> next = work.front();
    work.erase(work.begin());
    // A package can be queued more than once when several others import it. It is dropped here on
    // its second turn, which also ends the walk when packages import each other.
    if (!next || std::find(done.begin(), done.end(), next.get()) != done.end()) continue;
    done.push_back(next.get());
    const std::string& name = next->GetName();
    std::string base = VeskerUnitBase(hooks.Location ? hooks.Location(next) : std::string(), name);
    for (bool intf : {true, false}) {
      std::string fileName = base + (intf ? "Intf.pas" : "Impl.pas");
      if (hooks.Status) hooks.Status("Exporting " + name + " to " + fileName);
      if (std::filesystem::exists(fileName)) {
        std::string question = Format(intf ? kVeskerOverwriteIntf : kVeskerOverwriteImpl, {name});
        // Without a ConfirmOverwrite hook an existing file is kept. Refusing one unit skips that
        // file alone; the other unit and the imports are still handled.
        if (!hooks.ConfirmOverwrite || !hooks.ConfirmOverwrite(question, kVeskerOverwriteCaption)) continue;
      }
      TRef<TRTTIPackageExportVesker> exporter;
      if (intf) {
        // The exporter gets no file name because its Write is not used here; the text is fetched
        // and written below under the name worked out above.
        exporter = MakeRef<TRTTIPackageExportVeskerIntf>(std::string());
      } else {
        exporter = MakeRef<TRTTIPackageExportVeskerImpl>(std::string());
      }
      exporter->Build(next, globals);
      WriteFileAtomically(fileName, exporter->asString());
    }
    if (!recursive) continue;
    TRef<IRTTIElementList> imports = next->GetImports();
    for (int index = 0; imports && index < imports->GetCount(); ++index) {
      TRef<IRTTIPackage> imported = globals->FindPackage(imports->GetItems(index)->GetName());
      if (!imported) continue;
      // Packages held by the base globals are not exported, and since they are not queued, their
      // imports are not followed from here either. The package the caller passed in is not tested
      // against them.
      if (hooks.BaseGlobals &&
          hooks.BaseGlobals->GetMembers()->IndexOfElement(TRef<IRTTIElement>(imported.get())) >= 0) {
        continue;
      }
      work.push_back(imported);
    }
  }
}

}  // namespace halyard
