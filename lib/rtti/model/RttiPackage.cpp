// Packages: class look-up by type name, the two-pass resolution, the user count, the source
// hash and the factory class.
#include "rtti/model/RttiPackage.h"

#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"
#include "util/ebSHA1.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr std::string_view kQualifier = "::";

// Asks the scope's own Find and does not walk nested packages as TRTTIPackage::FindClass does. A
// null scope gives null, which covers globals that have no System.
TRef<IRTTIClass> DirectClass(const TRef<IRTTIScope>& scope, const std::string& name) {
  return scope ? Supports<IRTTIClass>(scope->Find(name, InterfaceIdOf<IRTTIClass>())) : nullptr;
}

}  // namespace

TRTTIPackage::TRTTIPackage(const std::string& name, bool ownsMembers) : TRTTIScope(name, ownsMembers) {
  // Merging is the default for packages; the loading constructors switch it off again before they
  // read.
  GetMembers()->SetMergeElements(true);
}

std::string TRTTIPackage::PackageNameOfFile(const std::string& fileName) {
  return MakeIdentifier(ExtractFileNameWithoutExt(fileName));
}

namespace {

// The loading constructors read into a list that adds, never merges.
TRef<TRTTIPackage> LoadingPackage(const std::string& name) {
  // The constructor has just turned merging on, so it has to be turned off after construction and
  // before the loader adds its first member.
  auto package = MakeRef<TRTTIPackage>(name);
  package->GetMembers()->SetMergeElements(false);
  return package;
}

}  // namespace

TRef<TRTTIPackage> TRTTIPackage::CreateFromXML(const std::string& fileName, const TRef<IRTTIGlobals>& globals) {
  TRef<TRTTIPackage> package = LoadingPackage(PackageNameOfFile(fileName));
  package->LoadFromFile(fileName, globals);
  return package;
}

TRef<TRTTIPackage> TRTTIPackage::CreateFromMIF(const std::string& fileName, const TRef<IRTTIGlobals>& globals) {
  TRef<TRTTIPackage> package = LoadingPackage(PackageNameOfFile(fileName));
  package->LoadFromMIF(fileName, globals);
  return package;
}

TRef<TRTTIPackage> TRTTIPackage::CreateFromXSD(const std::string& fileName, const TRef<IRTTIGlobals>& globals,
                                               bool asSinglePackage, bool dottedAnonymousClasses,
                                               TStringList* messages, bool includesAsPackages) {
  TRef<TRTTIPackage> package = LoadingPackage(PackageNameOfFile(fileName));
  package->LoadFromXSD(fileName, globals, asSinglePackage, dottedAnonymousClasses, messages, includesAsPackages);
  return package;
}

TRef<TRTTIPackage> TRTTIPackage::CreateFromXMI(const std::string& fileName, const TRef<IRTTIGlobals>& globals) {
  // No name is taken from the file here, unlike for XML, MIF and XSD; the package is nameless
  // unless loading names it.
  TRef<TRTTIPackage> package = LoadingPackage(std::string());
  package->LoadFromXMI(fileName, globals);
  return package;
}

TRef<TRTTIPackage> TRTTIPackage::CreateFromImporter(const TRef<IRTTIPackageImporter>& importer,
                                                    const TRef<IRTTIGlobals>& globals) {
  TRef<TRTTIPackage> package = LoadingPackage(std::string());
  package->LoadFromImporter(importer, globals);
  return package;
}

void TRTTIPackage::LoadFromImporter(const TRef<IRTTIPackageImporter>& importer, const TRef<IRTTIGlobals>& globals) {
  // A null importer is not an error: CreateFromImporter then returns an empty, nameless package.
  if (importer) importer->Read(TRef<IRTTIPackage>(this), globals);
}

std::string TRTTIPackage::asNativeImpl() { return Print(style_native_impl, true, 0); }
std::string TRTTIPackage::asNativeIntf() { return Print(style_native_intf, true, 0); }
std::string TRTTIPackage::asGello() { return Print(style_gello, true, 0); }

// The hash covers the text the caller hands in, not the printed form of the package. It stays
// until the next call or Clear.
void TRTTIPackage::CalculateHash(const std::string& source) { FSourceHash = "sha1:" + SHA1HexOfString(source); }

void TRTTIPackage::Use() { ++FUseCount; }

void TRTTIPackage::Unuse() {
  // Compare and swap, so that two late callers cannot take the count below 0 between them.
  std::int32_t count = FUseCount.load();
  // With a count of 1 and two callers, both may load 1. The first swaps in 0; the second's
  // exchange fails and reloads count as 0, so its next round throws instead of storing -1. The
  // weak form may also fail without a competing change, which the loop simply retries.
  do {
    if (count <= 0) throw EebRTTIException("RTTI error - trying to unuse package when use count is 0 %s", {GetName()});
  } while (!FUseCount.compare_exchange_weak(count, count - 1));
}

// Searches depth first: this package's own classes, then each nested package in member order with
// everything inside it. An own class therefore hides one of the same name further down.
TRef<IRTTIClass> TRTTIPackage::FindClass(const std::string& name) {
  if (TRef<IRTTIClass> found = TRTTIScope::FindClass(name)) return found;
  TRef<IRTTIElementList> members = GetMembers();
  for (int index = 0; index < members->GetCount(); ++index) {
    if (auto package = Supports<IRTTIPackage>(members->GetItems(index))) {
      if (TRef<IRTTIClass> found = package->FindClass(name)) return found;
    }
  }
  return nullptr;
}

// Handles three forms of name: qualified ("Lab::Result"), plain or with parameters ("Result",
// "Set(Integer)"), and empty, which stands for an anonymous tuple. With create false the package
// is left unchanged.
TRef<IRTTIClass> TRTTIPackage::SearchClass(const std::string& typeName, const TRef<IRTTIGlobals>& globals,
                                           bool create) {
  std::string name = typeName;
  TRef<IRTTIClass> found;
  std::size_t separator = name.find(kQualifier);
  // A name with parentheses is not split, since its qualifier may belong to the element type:
  // "Set(System::Integer)" would otherwise yield the package "Set(System".
  if (separator != std::string::npos && name.find('(') == std::string::npos) {
    std::string packageName = name.substr(0, separator);
    // The split is at the first qualifier, so "A::B::C" looks for "B::C" in package "A".
    name = name.substr(separator + kQualifier.size());
    TRef<IRTTIElementList> packages = globals ? globals->GetMembers() : nullptr;
    for (int index = 0; !found && packages && index < packages->GetCount(); ++index) {
      TRef<IRTTIElement> member = packages->GetItems(index);
      // The loop goes on after a package of the right name that lacks the class, so a later
      // package with the same name still gets its turn.
      if (member && member->GetName() == packageName && Supports<IRTTIPackage>(member)) {
        found = DirectClass(Supports<IRTTIScope>(member), name);
      }
    }
  } else if (!name.empty()) {
    // The order sets precedence: this package, then System, then the other packages in member
    // order. A class declared here hides a built-in one, and a built-in one hides those of other
    // packages. The base version of FindClass is called so that nested packages are not searched
    // at this point.
    found = TRTTIScope::FindClass(name);
    if (!found && globals) found = DirectClass(globals->Get_System(), name);
    TRef<IRTTIElementList> packages = globals ? globals->GetMembers() : nullptr;
    for (int index = 0; !found && packages && index < packages->GetCount(); ++index) {
      if (auto package = Supports<IRTTIPackage>(packages->GetItems(index))) found = DirectClass(package, name);
    }
  } else {
    if (!create) return nullptr;
    // An anonymous tuple type: each use is its own class, kept by its user, not by the package.
    // It is complete as made: resolution must not swap it for System's Tuple, which would drop
    // the members its user gives it.
    auto tuple = MakeRef<TRTTIClass>("Tuple");
    tuple->SetIsTuple(true);
    tuple->SetResolved(true);
    return tuple;
  }
  if (found || !create) return found;
  // A qualified name whose package is unknown was made here before: give that class again
  // rather than a second one that the package would refuse to hold.
  if (TRef<IRTTIClass> existing = TRTTIScope::FindClass(name)) return existing;
  // Only the part after the qualifier is kept: "Lab::Result" with no such class in a package "Lab"
  // creates "Result" in this package. The class is not marked resolved, unlike the tuple above, so
  // it can stand for a class that is found later.
  auto made = MakeRef<TRTTIClass>(name);
  AddMember(made);
  return made;
}

// Does not return null, but may add a class to this package as a side effect; use LookupClass to
// ask without changing anything.
TRef<IRTTIClass> TRTTIPackage::FindOrCreateClass(const std::string& typeName, const TRef<IRTTIGlobals>& globals) {
  return SearchClass(typeName, globals, true);
}

TRef<IRTTIClass> TRTTIPackage::LookupClass(const std::string& typeName, const TRef<IRTTIGlobals>& globals) {
  return SearchClass(typeName, globals, false);
}

void TRTTIPackage::Resolve(const TRef<IRTTIScope>& scope) {
  if (GetResolved()) return;
  // The caller's scope is tried before the nested packages, which then follow in member order.
  TRTTIScope::Resolve(scope);
  // References of this package's own classes to classes declared directly in a nested package
  // are bound by a second pass with each nested package as the scope.
  TRef<IRTTIElementList> members = GetMembers();
  for (int index = 0; index < members->GetCount(); ++index) {
    if (auto nested = Supports<IRTTIPackage>(members->GetItems(index)))
      ResolvePart(members, TRef<IRTTIScope>(Supports<IRTTIScope>(nested)));
  }
}

void TRTTIPackage::SetXMLNamespaceURI(const std::string& value) {
  TRTTIScope::SetXMLNamespaceURI(value);
  TRef<IRTTIElementList> members = GetMembers();
  for (int index = 0; index < members->GetCount(); ++index) {
    auto aClass = Supports<IRTTIClass>(members->GetItems(index));
    // Only classes without a namespace take the new one. After setting "urn:a" and then "urn:b",
    // the package has "urn:b" while classes that took "urn:a" keep it. Classes added after the
    // call are not reached.
    if (aClass && aClass->GetXMLNamespaceURI().empty()) aClass->SetXMLNamespaceURI(value);
  }
}

// The use count is not reset, so each earlier Use still needs its Unuse after clearing.
void TRTTIPackage::Clear() {
  FImports = nullptr;
  FMainBlock = nullptr;
  FSourceHash.clear();
  TRTTIScope::Clear();
}

// Builds a class with one method per constructible class, named after it and returning it. Person
// with the properties name and age becomes Person(name, age). The result is new on each call and
// is not added to the package.
TRef<IRTTIClass> TRTTIPackage::BuildFactoryClass() {
  auto factory = MakeRef<TRTTIClass>("Factory");
  factory->SetResolved(true);
  TRef<IRTTIElementList> members = GetMembers();
  for (int index = 0; index < members->GetCount(); ++index) {
    auto aClass = Supports<IRTTIClass>(members->GetItems(index));
    // Parameterized classes such as "Set(Integer)" are left out, as their names could not serve as
    // method names.
    if (!aClass || aClass->GetName().find('(') != std::string::npos) continue;
    // Enumerations are skipped; a class whose enum list exists but is empty is still included.
    if (aClass->GetEnums() && aClass->GetEnums()->GetCount() > 0) continue;
    auto params = MakeRef<TRTTIElementList>();
    TRef<IRTTIElementList> own = aClass->GetMembers();
    for (int position = 0; position < own->GetCount(); ++position) {
      if (auto property = Supports<IRTTIProperty>(own->GetItems(position))) {
        // A new property with the same name and type serves as the parameter, so the class's own
        // property object is not placed in a second list.
        params->Add(MakeRef<TRTTIProperty>(property->GetName(), property->GetPropertyType()));
      }
    }
    // A class without properties of its own gets a single parameter "ancestor". If it has even
    // one, inherited properties are not represented; with neither properties nor ancestor, the
    // method takes no parameters.
    if (params->GetCount() == 0 && aClass->GetAncestor()) {
      params->Add(MakeRef<TRTTIProperty>("ancestor", aClass->GetAncestor()));
    }
    factory->AddMember(MakeRef<TRTTIMethod>(aClass->GetName(), aClass, params));
  }
  return factory;
}

// The temporary factory class lives until the end of this expression, long enough for Print to
// finish.
std::string TRTTIPackage::asGelloFactory() { return BuildFactoryClass()->Print(style_gello, true, 0); }

}  // namespace halyard
