// The class registry of the rule language's values.
#include "ocl/ebOCLImpl.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "ocl/IOCLBase64Gen.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/IOCLTGen.h"
#include "ocl/IOCLTupleGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLNative.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLRegisterIntf.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "platform/DebuggerPresent.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiPackage.h"

namespace halyard {

namespace {

// The %s and %d marks in these texts are filled in order from the argument list at the throw or
// log call, so a change to a text has to keep step with its call.
constexpr const char* kNotInitialized = "Internal Error: OCL Registry has not been initialized.";
constexpr const char* kUnqualified = "AddIntf names must be qualified with package name (Name=%s,Intf=%s)";
constexpr const char* kRegisterFirst = "package %s must be registered first.";
constexpr const char* kNeedsPackage = "Class Name in OCL Registry must specify package Name (%s)";
constexpr const char* kAnonymous = "Registering anonymous class for interface %s.%s %s";
constexpr const char* kNullIntf = "GelloClass.InstanceIntf is Null";
constexpr const char* kNoTypeRecord = "GelloClass %s has no interface type record";
constexpr const char* kDuplicateKey = "Duplicate key in pointer map";
constexpr const char* kAlreadyRegistered = "register package: %s has already been registered.";
constexpr const char* kImportNotFound = "import package not found : %s";
constexpr const char* kInUse = "unable to unregister package %s because it's usecount is > 0 (usecount=%d)";
constexpr const char* kNoItem = "no item for class %s";
constexpr const char* kNoPackage = "no containing package for class %s";
constexpr const char* kImports = "%s imports %s";
constexpr const char* kKindUndefined = "Internal error: undefined class kind (%s)";
constexpr const char* kValidationTitle = "OCLRegistry Validation Errors";
constexpr const char* kValidationText = "OCLRegistry Validation failed. See codesite for details.";
constexpr const char* kValidationCaption = "OCLRegistry Validation";
constexpr const char* kUnresolvedAnonymous = "anonymous GELLO class not resolved for interface %s.%s %s";

// A function-local static is made at first use, so it does not depend on the order in which other
// files' statics are set up. It starts out null, and returning the pointer by reference lets
// CreateOCLRegistry replace the registry.
std::unique_ptr<TOCLClassRegistry>& Registry() {
  static std::unique_ptr<TOCLClassRegistry> registry;
  return registry;
}

// Starts out empty, so ValidateRegistry tests it before calling.
TOCLValidationWarning& ValidationWarning() {
  static TOCLValidationWarning warning;
  return warning;
}

// The text form of a GUID is the key of FGUIDIndex. Adding and looking up both go through this
// function, so that the keys agree.
std::string GuidKey(const TGUID& guid) { return GUIDToString(guid); }

template <class I>
TRef<I> As(const TRef<IRTTIElement>& element) {
  // Null when the element does not have the interface; callers use that as a type test.
  return TRef<I>(InterfaceCast<I>(element.get()));
}

// Collects problems in `lines` instead of raising, so one run reports them together. `deep`
// decides whether members are visited. Ancestors and property types are checked with it off, which
// stops the recursion when classes refer to each other: a class with a property of its own type is
// visited once more, but its members are not.
void Check(const std::string& path, const TRef<IRTTIElement>& element, bool deep,
           std::vector<std::string>& lines) {
  if (!element) return;
  if (!element->GetResolved()) lines.push_back("unresolved element: " + path);
  if (auto package = As<IRTTIPackage>(element)) {
    if (!deep) return;
    TRef<IRTTIElementList> members = package->GetMembers();
    for (int i = 0; members && i < members->GetCount(); ++i) {
      TRef<IRTTIElement> member = members->GetItems(i);
      // The path grows with the descent, so a message shows how an element was reached: a property
      // `age` of class Person in package Demo reads "Demo::Person.age", and its type
      // "Demo::Person.age: Integer".
      Check(path + "::" + member->GetName(), member, deep, lines);
    }
  } else if (auto aClass = As<IRTTIClass>(element)) {
    if (aClass->GetClassKind() == rtti_undefined) lines.push_back("undefined class: " + path);
    if (TRef<IRTTIClass> ancestor = aClass->GetAncestor()) {
      Check(path + " extends " + ancestor->GetName(), TRef<IRTTIElement>(ancestor.get()), false, lines);
    }
    for (int i = 0; i < aClass->GetPropertyCount(); ++i) {
      TRef<IRTTIProperty> prop = aClass->GetProperties(i);
      // A property's own index has to equal its place in the class. One at place 2 that reports 5
      // gives "is wrong (5) should be 2".
      if (prop && prop->GetPropertyIndex() != i) {
        lines.push_back(Format("property index for %s.%s is wrong (%d) should be %d",
                               {path, prop->GetName(), prop->GetPropertyIndex(), i}));
      }
    }
    if (deep) {
      TRef<IRTTIElementList> members = aClass->GetMembers();
      for (int i = 0; members && i < members->GetCount(); ++i) {
        TRef<IRTTIElement> member = members->GetItems(i);
        Check(path + "." + member->GetName(), member, deep, lines);
      }
    }
  } else if (auto prop = As<IRTTIProperty>(element)) {
    TRef<IRTTIClass> type = prop->GetPropertyType();
    if (type) Check(path + ": " + type->GetName(), TRef<IRTTIElement>(type.get()), false, lines);
  }
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Key lists and entries

int TOCLKeyList::ValueOf(const std::string& key) const {
  auto found = FItems.find(key);
  // -1 stands for "no such key", as positions start at 0. When several positions share a key, the
  // front one is answered.
  return found == FItems.end() || found->second.empty() ? -1 : found->second.front();
}

void TOCLKeyList::Remove(const std::string& key) {
  auto found = FItems.find(key);
  if (found == FItems.end()) return;
  // Takes off one position, the same one `ValueOf` would answer. The key goes when its last
  // position does, so no empty list stays behind.
  if (!found->second.empty()) found->second.pop_front();
  if (found->second.empty()) FItems.erase(found);
}

TOCLRegistryEntry::TOCLRegistryEntry(const TNativeInterfaceDesc* intfType,
                                     const TRef<IRTTIClass>& gelloClass,
                                     const TRef<IRTTIPackage>& containingPackage)
    : ContainingPackage(containingPackage), IntfType(intfType), GelloClass(gelloClass) {
  // An entry may be made without a class; there is then nothing to bind.
  if (!gelloClass) return;
  // Binding changes the class itself: it learns its interface id and its native type. `Id` is a
  // function pointer, so it is tested before it is called, and an interface without one gives the
  // class a null id.
  gelloClass->SetInstanceIntf(intfType && intfType->Id ? &intfType->Id() : nullptr);
  gelloClass->SetNativeType(intfType);
  // The checks read the values back from the class rather than testing the arguments, so they
  // cover what the class really kept. An entry with a class therefore has both a native type and
  // an id that is not the null GUID.
  if (!gelloClass->GetNativeType()) throw EAssertionFailed(Format(kNoTypeRecord, {gelloClass->GetName()}));
  const TInterfaceID* id = gelloClass->GetInstanceIntf();
  if (!id || IsNullGUID(id->Guid)) throw EAssertionFailed(kNullIntf);
}

// ----------------------------------------------------------------------------------------------
// The registry

TOCLClassRegistry::TOCLClassRegistry() {
  TRef<TRTTIGlobals> globals = TRTTIGlobals::Create("System Packages");
  FGlobals = TRef<IRTTIGlobals>(globals.get());
  TRef<IRTTIPackage> system = FGlobals->Get_System();
  // The built-in classes the System package already has, bound to their interfaces.
  RegisterInterface(IOCLAnyDesc, FGlobals->Get_Any(), system);
  RegisterInterface(IOCLTDesc, FGlobals->Get_T(), system);
  RegisterInterface(IOCLRealDesc, FGlobals->Get_Real(), system);
  RegisterInterface(IOCLBooleanDesc, FGlobals->Get_Boolean(), system);
  RegisterInterface(IOCLIntegerDesc, FGlobals->Get_Integer(), system);
  RegisterInterface(IOCLStringDesc, FGlobals->Get_String(), system);
  RegisterInterface(IOCLCollectionDesc, FGlobals->Get_Collection(), system);
  RegisterInterface(IOCLBagDesc, FGlobals->Get_Bag(), system);
  RegisterInterface(IOCLSetDesc, FGlobals->Get_Set(), system);
  RegisterInterface(IOCLSequenceDesc, FGlobals->Get_Sequence(), system);
  RegisterInterface(IOCLTupleDesc, FGlobals->Get_Tuple(), system);
}

TOCLClassRegistry::~TOCLClassRegistry() {
  if (FGlobals && FGlobals->GetMembers()) {
    // The globals' System package is the scope's own and stays a member.
    TRef<IRTTIElementList> members = FGlobals->GetMembers();
    // Runs from the end because Delete moves the later members down; going forwards would skip the
    // member after each deleted one.
    for (int i = members->GetCount() - 1; i >= 0; --i) {
      if (members->GetItems(i).get() != static_cast<IRTTIElement*>(FGlobals->Get_System().get())) {
        members->Delete(i);
      }
    }
  }
  // The indexes hold plain pointers to entries that FItems owns, so they are emptied before the
  // entries are destroyed.
  FClassIndex.clear();
  FIntfTypeIndex.clear();
  FItems.clear();
}

void TOCLClassRegistry::RegisterInterface(const TNativeInterfaceDesc& intf,
                                          const TRef<IRTTIClass>& aClass,
                                          const TRef<IRTTIPackage>& containingPackage) {
  // Making the entry binds the class to the interface, and Add then puts it into the indexes.
  Add(std::make_unique<TOCLRegistryEntry>(&intf, aClass, containingPackage));
}

void TOCLClassRegistry::Add(std::unique_ptr<TOCLRegistryEntry> entry) {
  // An interface and a class may each appear in one entry only. The test comes before any index is
  // touched, so a refused entry leaves the registry as it was. A missing class counts as a key
  // too, so a second entry without a class is refused.
  if (FIntfTypeIndex.count(entry->IntfType) || FClassIndex.count(entry->GelloClass.get())) {
    throw EListError(kDuplicateKey);
  }
  // The position the entry is about to take: with 11 entries held, the new one gets 11. The key
  // lists store this number, the two maps a pointer.
  int position = static_cast<int>(FItems.size());
  FIntfNameIndex.Add(std::string(entry->IntfType->Name), position);
  // The class's id is preferred to the interface's own GUID. Reindex makes the same choice, and
  // the two have to agree or a look-up would change after a removal.
  const TInterfaceID* id = entry->GelloClass ? entry->GelloClass->GetInstanceIntf() : nullptr;
  FGUIDIndex.Add(GuidKey(id ? id->Guid : entry->IntfType->Guid), position);
  FIntfTypeIndex[entry->IntfType] = entry.get();
  FClassIndex[entry->GelloClass.get()] = entry.get();
  // Has to be last, because the move empties `entry`, which the lines above still read.
  FItems.push_back(std::move(entry));
}

// Rebuilds only the lists that store positions. The two maps point at the entries themselves,
// which stay where they are on the heap when the vector closes a gap. After entry 3 is removed,
// for example, the former entry 4 has position 3.
void TOCLClassRegistry::Reindex() {
  FIntfNameIndex.Clear();
  FGUIDIndex.Clear();
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    const TOCLRegistryEntry& entry = *FItems[i];
    FIntfNameIndex.Add(std::string(entry.IntfType->Name), static_cast<int>(i));
    const TInterfaceID* id = entry.GelloClass ? entry.GelloClass->GetInstanceIntf() : nullptr;
    FGUIDIndex.Add(GuidKey(id ? id->Guid : entry.IntfType->Guid), static_cast<int>(i));
  }
}

void TOCLClassRegistry::Remove(TOCLRegistryEntry* item) {
  auto found = std::find_if(FItems.begin(), FItems.end(),
                            [item](const auto& entry) { return entry.get() == item; });
  // An item the registry does not hold is ignored.
  if (found == FItems.end()) return;
  // The map keys are read from `item`, so both erasures have to come before FItems.erase, which
  // destroys it.
  FIntfTypeIndex.erase(item->IntfType);
  FClassIndex.erase(item->GelloClass.get());
  FItems.erase(found);
  // Positions after the removed entry moved: the key lists follow the list.
  Reindex();
}

void TOCLClassRegistry::SetInstanceClass(const TNativeInterfaceDesc& intf,
                                         const TRTTIInstanceFactory* oclClass,
                                         const TRTTIInstanceFactory* nativeClass) {
  // An interface that is not registered is passed over without an error.
  TOCLRegistryEntry* entry = GetItemByTypeInfo(&intf);
  if (!entry) return;
  // The two factories go to different places: the native one stays in the registry entry, the OCL
  // one is set on the class, where FindImplementingClass reads it.
  entry->NativeClass = nativeClass;
  entry->GelloClass->SetInstanceImpl(oclClass);
}

// Answers the class for `intf`, registering it first if needed. The class comes from the existing
// entry, from an unbound class of that name, or is newly made. An empty name gives an anonymous
// class, which a later call with a name can still name and add to its package.
TRef<IRTTIClass> TOCLClassRegistry::AddIntf(const std::string& name, const TNativeInterfaceDesc& intf) {
  std::string packageName, shortName;
  TRef<IRTTIPackage> package;
  if (!name.empty()) {
    // "System::Base64" is split at 6 into "System" and "Base64". A name without "::" raises, while
    // one that begins with "::" passes with an empty package name and is looked up from the
    // globals.
    std::size_t separator = name.find("::");
    if (separator == std::string::npos) throw EOCLException(kUnqualified, {name, intf.Name});
    packageName = name.substr(0, separator);
    shortName = name.substr(separator + 2);
    if (!packageName.empty()) {
      package = GetPackage(packageName);
      if (!package) throw EOCLException(kRegisterFirst, {packageName});
    }
  }
  TRef<IRTTIClass> aClass;
  // The interface decides before the name does: once it is registered, its class is used whatever
  // name is given.
  if (TOCLRegistryEntry* entry = GetItemByTypeInfo(&intf)) {
    aClass = entry->GelloClass;
  } else {
    if (!name.empty()) {
      // Members carry their short names: "System::Base64" finds the built-in Base64.
      TRef<IRTTIElement> found = package ? package->Find(shortName, InterfaceIdOf<IRTTIClass>())
                                         : FGlobals->Lookup(name, InterfaceIdOf<IRTTIClass>());
      aClass = As<IRTTIClass>(found);
      // A class found by name but already bound to another interface is not taken over, because
      // Add would refuse the second entry. A new class is made instead.
      if (aClass && GetItemByClass(aClass)) aClass = nullptr;
    }
    if (!aClass) {
      if (name.empty()) {
        QDLogger().SendFmtMsg(kAnonymous, {intf.UnitName, intf.Name, GUIDToString(intf.Guid)});
      }
      auto made = MakeRef<TRTTIClass>();
      aClass = TRef<IRTTIClass>(made.get());
    }
    RegisterInterface(intf, aClass, package);
  }
  // A class that has a name keeps it, so repeated calls do not rename it. Without a given name
  // there is nothing further to do.
  if (!aClass->GetName().empty() || name.empty()) return aClass;
  // Naming a class needs a package to put it in, so a new class under a name that begins with "::"
  // ends here.
  if (!package) throw EOCLException(kNeedsPackage, {name});
  aClass->SetName(name);
  // Looks before adding, so a class the package already lists under that name is not added twice.
  if (!package->Find(aClass->GetName(), InterfaceIdOf<IRTTIClass>())) {
    package->AddMember(TRef<IRTTIElement>(aClass.get()));
  }
  return aClass;
}

// ----------------------------------------------------------------------------------------------
// Packages

TRef<IRTTIPackage> TOCLClassRegistry::GetPackage(const std::string& packageName) {
  TRef<IRTTIElementList> members = FGlobals->GetMembers();
  // Null when there is no member of that name, and also when the member is not a package.
  return members ? As<IRTTIPackage>(members->GetItemByName(packageName)) : nullptr;
}

// Makes the package if it is new, then records its imports. A name already registered is logged,
// and the imports are still added to the existing package.
void TOCLClassRegistry::RegisterPackage(const std::string& packageName,
                                        const std::vector<std::string>& importList) {
  TRef<IRTTIPackage> package = GetPackage(packageName);
  if (package) {
    QDLogger().SendFmtMsg(kAlreadyRegistered, {packageName});
  } else {
    auto made = MakeRef<TRTTIPackage>(packageName);
    package = TRef<IRTTIPackage>(made.get());
    package->SetResolved(true);
    // The package joins the globals before its imports are resolved, because GetPackage finds
    // packages among the globals' members.
    FGlobals->GetMembers()->Add(TRef<IRTTIElement>(package.get()));
  }
  for (const std::string& importName : importList) {
    TRef<IRTTIPackage> imported = GetPackage(importName);
    // An import has to be registered earlier, so packages must be registered in order of
    // dependence.
    if (!imported) throw EOCLException(kImportNotFound, {importName});
    // The use count keeps the imported package from being unregistered while this one refers to
    // it; UnregisterPackage gives it back through Unuse.
    imported->Use();
    if (!package->GetImports()) package->SetImports(TRef<IRTTIElementList>(MakeRef<TRTTIElementList>().get()));
    package->GetImports()->Add(TRef<IRTTIElement>(imported.get()));
  }
}

void TOCLClassRegistry::RegisterPackage(const TRef<IRTTIPackage>& aPackage) {
  if (!aPackage) return;
  // In contrast to the overload that takes a name, a duplicate ends the call, and the package
  // already registered stays in place.
  if (GetPackage(aPackage->GetName())) {
    QDLogger().SendFmtMsg(kAlreadyRegistered, {aPackage->GetName()});
    return;
  }
  FGlobals->GetMembers()->Add(TRef<IRTTIElement>(aPackage.get()));
}

void TOCLClassRegistry::UnregisterPackage(const std::string& packageName) {
  TRef<IRTTIPackage> package = GetPackage(packageName);
  if (!package) return;
  // Tested before anything is changed, so a refused call leaves the package and its imports as
  // they were.
  if (package->GetUseCount() > 0) throw EOCLException(kInUse, {packageName, package->GetUseCount()});
  if (TRef<IRTTIElementList> imports = package->GetImports()) {
    for (int i = 0; i < imports->GetCount(); ++i) {
      // Releases the holds taken when the imports were added, so that those packages can be
      // unregistered in turn.
      if (auto imported = As<IRTTIPackage>(imports->GetItems(i))) imported->Unuse();
    }
  }
  if (TRef<IRTTIElementList> members = package->GetMembers()) {
    for (int i = 0; i < members->GetCount(); ++i) {
      auto aClass = As<IRTTIClass>(members->GetItems(i));
      // The registry entries of the package's classes go as well; otherwise the look-ups would
      // still answer classes of a package that is gone. A member that is no class, or has no
      // entry, is passed over.
      if (TOCLRegistryEntry* entry = aClass ? GetItemByClass(aClass) : nullptr) Remove(entry);
    }
  }
  TRef<IRTTIElementList> globals = FGlobals->GetMembers();
  // The local `package` reference keeps the object alive while the globals let go of it.
  int index = globals->IndexOfElement(TRef<IRTTIElement>(package.get()));
  if (index >= 0) globals->Delete(index);
}

// Derives imports from the types of properties: when a class has a property whose type belongs to
// another package, that package is imported and its use count raised. It relies on registry
// entries to tell which package a type belongs to, so it has to run after the classes are
// registered.
void TOCLClassRegistry::BuildDependencies() {
  TRef<IRTTIElementList> members = FGlobals->GetMembers();
  for (int p = 0; members && p < members->GetCount(); ++p) {
    auto package = As<IRTTIPackage>(members->GetItems(p));
    if (!package) continue;
    if (!package->GetImports()) package->SetImports(TRef<IRTTIElementList>(MakeRef<TRTTIElementList>().get()));
    TRef<IRTTIElementList> imports = package->GetImports();
    TRef<IRTTIElementList> classes = package->GetMembers();
    for (int c = 0; classes && c < classes->GetCount(); ++c) {
      auto aClass = As<IRTTIClass>(classes->GetItems(c));
      TRef<IRTTIElementList> props = aClass ? aClass->GetMembers() : nullptr;
      for (int m = 0; props && m < props->GetCount(); ++m) {
        auto prop = As<IRTTIProperty>(props->GetItems(m));
        if (!prop) continue;
        TRef<IRTTIClass> type = prop->GetPropertyType();
        // The entry, not the type, knows the containing package. A property without a type has no
        // entry either and is logged with an empty name.
        TOCLRegistryEntry* entry = type ? GetItemByClass(type) : nullptr;
        std::string typeName = type ? type->GetName() : std::string();
        if (!entry) {
          QDLogger().SendFmtMsg(kNoItem, {typeName});
        } else if (!entry->ContainingPackage) {
          QDLogger().SendFmtMsg(kNoPackage, {typeName});
        } else if (entry->ContainingPackage.get() != package.get() &&
                   !imports->Exists(TRef<IRTTIElement>(entry->ContainingPackage.get()))) {
          imports->Add(TRef<IRTTIElement>(entry->ContainingPackage.get()));
          entry->ContainingPackage->Use();
        }
      }
    }
    // The list of imports is written only when a debugger is attached; the imports are built
    // either way.
    if (UnderDebugger()) {
      QDLogger().SendFmtMsg(kImports, {package->GetName(), imports->DelimitedList(", ")});
    }
  }
}

void TOCLClassRegistry::BuildHashes() {
  TRef<IRTTIElementList> members = FGlobals->GetMembers();
  for (int p = 0; members && p < members->GetCount(); ++p) {
    auto package = As<IRTTIPackage>(members->GetItems(p));
    // Fills in missing hashes only, so a package that already has one keeps it. The hash is taken
    // over the package's GELLO text, so packages should be complete before this runs.
    if (package && package->GetSourceHash().empty()) package->CalculateHash(package->asGello());
  }
}

// Gathers the findings first and reports them in one log block, followed by the warning callback
// if one is set. Nothing is raised, so the caller carries on with the registry as it is.
void TOCLClassRegistry::ValidateRegistry() {
  std::vector<std::string> lines;
  TRef<IRTTIElementList> members = FGlobals->GetMembers();
  for (int i = 0; members && i < members->GetCount(); ++i) {
    TRef<IRTTIElement> member = members->GetItems(i);
    Check(member->GetName(), member, true, lines);
  }
  for (const auto& entry : FItems) {
    // AddIntf can leave a class without a name. Such a class is in no package through that call,
    // so the walk over the packages would miss it and the entries are looked through as well.
    if (entry->GelloClass && entry->GelloClass->GetName().empty()) {
      lines.push_back(Format(kUnresolvedAnonymous, {entry->IntfType->UnitName, entry->IntfType->Name,
                                                    GUIDToString(entry->IntfType->Guid)}));
    }
  }
  if (lines.empty()) return;
  std::string block;
  for (const std::string& line : lines) block += line + "\n";
  QDLogger().SendFmtBlock(kValidationTitle, {}, block);
  if (ValidationWarning()) ValidationWarning()(kValidationText, kValidationCaption);
}

// ----------------------------------------------------------------------------------------------
// Look-ups

TOCLRegistryEntry* TOCLClassRegistry::GetItemByTypeInfo(const TNativeInterfaceDesc* intf) {
  // The key is the address of the descriptor, so a second descriptor with equal contents would not
  // be found.
  auto found = FIntfTypeIndex.find(intf);
  return found == FIntfTypeIndex.end() ? nullptr : found->second;
}

TOCLRegistryEntry* TOCLClassRegistry::GetItemByClass(const TRef<IRTTIClass>& aClass) {
  // Matches the class object itself, not its name. AddIntf depends on this to tell whether a class
  // it found is already bound.
  auto found = FClassIndex.find(aClass.get());
  return found == FClassIndex.end() ? nullptr : found->second;
}

TOCLRegistryEntry* TOCLClassRegistry::GetItemByGUID(const TGUID& intfID) {
  int position = FGUIDIndex.ValueOf(GuidKey(intfID));
  // The stored position is a valid index because Remove rebuilds the key lists after each removal.
  return position < 0 ? nullptr : FItems[static_cast<std::size_t>(position)].get();
}

TRef<IRTTIClass> TOCLClassRegistry::FindClassByGUID(const TGUID& intfID) {
  TOCLRegistryEntry* entry = GetItemByGUID(intfID);
  return entry ? entry->GelloClass : nullptr;
}

TRef<IRTTIClass> TOCLClassRegistry::FindClassByTypeInfo(const TNativeInterfaceDesc* intf) {
  TOCLRegistryEntry* entry = GetItemByTypeInfo(intf);
  return entry ? entry->GelloClass : nullptr;
}

const TNativeInterfaceDesc* TOCLClassRegistry::FindIntfTypeByName(const std::string& name) {
  int position = FIntfNameIndex.ValueOf(name);
  // If several interfaces share a name, the front position in the key list decides which one is
  // answered.
  return position < 0 ? nullptr : FItems[static_cast<std::size_t>(position)]->IntfType;
}

// Answers the factory set on this very class, without looking at ancestors;
// FindOCLImplementationClass does that climb.
const TRTTIInstanceFactory* TOCLClassRegistry::FindImplementingClass(const TRef<IRTTIClass>& aClass) {
  if (!aClass || !GetItemByClass(aClass)) return nullptr;
  const TRTTIInstanceFactory* impl = aClass->GetInstanceImpl();
  // The cast is a filter: a factory that is not a TOCLFactory is treated as if none were set, and
  // so is a null one.
  return dynamic_cast<const TOCLFactory*>(impl) ? impl : nullptr;
}

const TNativeInterfaceDesc* TOCLClassRegistry::FindRegisteredInterfaceType(
    const TNativeInterfaceDesc* intf) {
  for (const auto& entry : FItems) {
    // Asks the class for its native type, which the entry's constructor set, and searches the
    // entries one by one.
    if (entry->GelloClass && entry->GelloClass->GetNativeType() == intf) return intf;
  }
  return nullptr;
}

std::string TOCLClassRegistry::FindInterfaceNameByGUID(const TGUID& intfID) {
  for (const auto& entry : FItems) {
    const TInterfaceID* id = entry->GelloClass ? entry->GelloClass->GetInstanceIntf() : nullptr;
    const TNativeInterfaceDesc* type = entry->GelloClass ? entry->GelloClass->GetNativeType() : nullptr;
    // Takes the first entry whose class has the id. The placeholder below is answered instead of
    // an empty text, so the result can go straight into a message.
    if (id && type && id->Guid == intfID) return std::string(type->Name);
  }
  return "<unknown>";
}

// Logs the GELLO text of the globals, and with `printClasses` a line for each entry. An entry
// without a class raises in that second part, after the first block has been logged.
void TOCLClassRegistry::Dump(bool printClasses) {
  QDLogger().SendFmtBlock("OCL Registry", {}, FGlobals->Print(style_gello, true, 0));
  if (!printClasses) return;
  for (const auto& entry : FItems) {
    if (!entry->GelloClass) throw EAssertionFailed("Gello Class nil");
    TRef<IRTTIClass> ancestor = entry->GelloClass->GetAncestor();
    TRef<IRTTIClass> element = entry->GelloClass->GetImmediateElementType();
    const TNativeInterfaceDesc* type = entry->GelloClass->GetNativeType();
    QDLogger().SendFmtMsg("Registered GELLO class %s extends %s elementtype=%s intf=%s",
                          {entry->GelloClass->GetName(), ancestor ? ancestor->GetName() : "<null>",
                           element ? element->GetName() : "<null>",
                           type ? std::string(type->Name) : std::string("<null>")});
  }
}

void TOCLClassRegistry::DumpInterface(const std::string& gelloName, const TNativeInterfaceDesc& intf) {
  std::vector<std::string> lines;
  // Reads only the descriptor, so the interface need not be registered; the GELLO name serves just
  // as the title.
  ListInterfaceMethods(intf, lines);
  std::string block;
  for (const std::string& line : lines) block += line + "\n";
  QDLogger().SendFmtBlock("Interface List for %s", {gelloName}, block);
}

// ----------------------------------------------------------------------------------------------
// The process-wide registry

TOCLClassRegistry& OCLRegistry() {
  // For callers that cannot work without a registry. Those that can, such as OCLSystemClass, use
  // OCLRegistryOrNull and handle the null themselves.
  if (!Registry()) throw EOCLException(kNotInitialized);
  return *Registry();
}

TOCLClassRegistry* OCLRegistryOrNull() { return Registry().get(); }

// The pointer to member lets one function serve the kinds of class: the collections pass, for
// example, &TOCLSystemClasses::Bag. The class is read at call time, so a new registry is picked up
// without anything being refreshed.
TRef<IRTTIClass> OCLSystemClass(TRef<IRTTIClass> TOCLSystemClasses::*member) {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.*member : nullptr;
}

namespace {
// Kept apart from the registry, so the procedures outlive it and run again whenever
// CreateOCLRegistry builds a new one.
std::vector<void (*)()>& RegistryPackages() {
  static std::vector<void (*)()> procs;
  return procs;
}
}  // namespace

void AddOCLRegistryPackage(void (*registerProc)()) {
  std::vector<void (*)()>& procs = RegistryPackages();
  // Adds a procedure once, judged by its address, and does not run it. One added after
  // CreateOCLRegistry takes effect at the next creation.
  if (std::find(procs.begin(), procs.end(), registerProc) == procs.end()) procs.push_back(registerProc);
}

void CreateOCLRegistry() {
  // Moving the old registry out first leaves the shared pointer null while the old one is
  // destroyed, so code reached from its destructor that calls OCLRegistryOrNull gets null instead
  // of an object being torn down.
  std::unique_ptr<TOCLClassRegistry> old = std::move(Registry());
  old.reset();
  // Stored before it is filled, because the steps below reach the registry through the global
  // functions too.
  Registry() = std::make_unique<TOCLClassRegistry>();
  TOCLClassRegistry& registry = *Registry();
  // Any, T, Boolean, String, Real and Integer have entries from the constructor, so these calls
  // find them. Iterator, Base64 and the two Sequences get their entries here.
  registry.AddIntf("System::Any", IOCLAnyDesc);
  registry.AddIntf("System::T", IOCLTDesc);
  registry.AddIntf("System::Boolean", IOCLBooleanDesc);
  registry.AddIntf("System::String", IOCLStringDesc);
  registry.AddIntf("System::Real", IOCLRealDesc);
  registry.AddIntf("System::Integer", IOCLIntegerDesc);
  registry.AddIntf("System::Iterator", IOCLIteratorDesc);
  registry.AddIntf("System::Base64", IOCLBase64Desc);
  registry.AddIntf("System::Sequence(String)", ISequence_String_Desc);
  registry.AddIntf("System::Sequence(Tuple)", ISequence_Tuple_Desc);
  TOCLSystemClasses& classes = registry.SystemClasses;
  // One built-in class: its name, interface, factory, the interface of its elements or null, and
  // the member of SystemClasses that keeps the resulting class.
  struct TRow {
    const char* Name;
    const TNativeInterfaceDesc* Intf;
    const TRTTIInstanceFactory* Impl;
    const TNativeInterfaceDesc* Element;
    TRef<IRTTIClass> TOCLSystemClasses::*Keep;
  };
  // The order matters. Collection and the plain kinds come before the typed Sequences, and the
  // loop below counts rows, so a row put in or taken out above Iterator moves the point at which
  // the shared Booleans are made.
  const TRow rows[] = {
      {"System::Any", &IOCLAnyDesc, &TOCLAny::Factory(), nullptr, &TOCLSystemClasses::Any},
      {"System::T", &IOCLTDesc, &TOCLT::Factory(), nullptr, &TOCLSystemClasses::T},
      {"System::Boolean", &IOCLBooleanDesc, &TOCLBoolean::Factory(), nullptr, &TOCLSystemClasses::Boolean},
      {"System::Real", &IOCLRealDesc, &TOCLReal::Factory(), nullptr, &TOCLSystemClasses::Real},
      {"System::Integer", &IOCLIntegerDesc, &TOCLInteger::Factory(), nullptr, &TOCLSystemClasses::Integer},
      {"System::String", &IOCLStringDesc, &TOCLString::Factory(), nullptr, &TOCLSystemClasses::String},
      {"System::Base64", &IOCLBase64Desc, &TOCLBase64::Factory(), nullptr, &TOCLSystemClasses::Base64},
      {"System::Collection(T)", &IOCLCollectionDesc, &TOCLCollection::Factory(), &IOCLAnyDesc,
       &TOCLSystemClasses::Collection},
      {"System::Bag(T)", &IOCLBagDesc, &TOCLBag::Factory(), nullptr, &TOCLSystemClasses::Bag},
      {"System::Sequence(T)", &IOCLSequenceDesc, &TOCLSequence::Factory(), nullptr, &TOCLSystemClasses::Sequence},
      {"System::Set(T)", &IOCLSetDesc, &TOCLSet::Factory(), nullptr, &TOCLSystemClasses::Set},
      {"System::Tuple", &IOCLTupleDesc, &TOCLTuple::Factory(), nullptr, &TOCLSystemClasses::Tuple},
      {"System::Iterator", &IOCLIteratorDesc, &TOCLIterator::Factory(), nullptr, &TOCLSystemClasses::Iterator},
      {"System::Sequence(Any)", &ISequence_Any_Desc, &TSequence_Any_::Factory(), &IOCLAnyDesc,
       &TOCLSystemClasses::SequenceAny},
      {"System::Sequence(String)", &ISequence_String_Desc, &TSequence_String_::Factory(), &IOCLStringDesc,
       &TOCLSystemClasses::SequenceString},
      {"System::Sequence(Real)", &ISequence_Real_Desc, &TSequence_Real_::Factory(), &IOCLRealDesc,
       &TOCLSystemClasses::SequenceReal},
      {"System::Sequence(Integer)", &ISequence_Integer_Desc, &TSequence_Integer_::Factory(), &IOCLIntegerDesc,
       &TOCLSystemClasses::SequenceInteger},
      {"System::Sequence(Boolean)", &ISequence_Boolean_Desc, &TSequence_Boolean_::Factory(), &IOCLBooleanDesc,
       &TOCLSystemClasses::SequenceBoolean},
      {"System::Sequence(Tuple)", &ISequence_Tuple_Desc, &TSequence_Tuple_::Factory(), &IOCLTupleDesc,
       &TOCLSystemClasses::SequenceTuple},
  };
  // Row 13 is Iterator, so the shared Booleans are made after the plain classes are kept in
  // SystemClasses and before Sequence(Any) is registered.
  int number = 0;
  for (const TRow& row : rows) {
    // Once a row has run, OCLSystemClass can answer its class.
    classes.*row.Keep = registry.RegisterRTTIInterface(row.Name, *row.Intf, row.Impl, row.Element);
    // The shared Booleans come once Boolean and the classes they name are registered.
    if (++number == 13) MakeSharedBooleans();
  }
  // Classes without an implementing class of their own are made by their kind.
  RegisterOCLKindFactory(rtti_class, &TOCLTuple::Factory());
  RegisterOCLKindFactory(rtti_bag, &TOCLBag::Factory());
  RegisterOCLKindFactory(rtti_sequence, &TOCLSequence::Factory());
  RegisterOCLKindFactory(rtti_set, &TOCLSet::Factory());
  RegisterOCLKindFactory(rtti_string, &TOCLStringDescendant::Factory());
  RegisterOCLKindFactory(rtti_lambda, &TOCLNull::Factory());
  SetOCLNativeWrapperFactory(OCLNativeInterfaceFactory());
  // Run last and in the order they were added, when the system classes and the kind factories are
  // in place for them to use.
  for (void (*registerProc)() : RegistryPackages()) registerProc();
}

// Unregisters the packages other than System and releases the shared Booleans. The registry object
// itself stays, so OCLRegistry still answers afterwards.
void ReleaseOCLRegistry() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (!registry) return;
  TRef<IRTTIElementList> members = registry->Globals()->GetMembers();
  // Going backwards suits the deletions and also the use counts: RegisterPackage demands that
  // imports exist first, so a later package lets go of an earlier one before that one's turn
  // comes.
  for (int i = members ? members->GetCount() - 1 : -1; i >= 0; --i) {
    TRef<IRTTIElement> member = members->GetItems(i);
    if (member.get() == static_cast<IRTTIElement*>(registry->Globals()->Get_System().get())) continue;
    registry->UnregisterPackage(member->GetName());
  }
  ReleaseSharedBooleans();
}

void DeclareOCLPackage(const std::string&, void (*)()) {}

// Replaces the earlier callback; an empty one turns the warning off and leaves the log block.
void SetOCLValidationWarning(TOCLValidationWarning warning) { ValidationWarning() = std::move(warning); }

// ----------------------------------------------------------------------------------------------
// Helpers

bool OCLValueIsDefined(const TRef<IOCLAny>& value) { return value && !value->unDefined(); }
// The exact opposite of OCLValueIsDefined: a null reference counts as undefined, as does a value
// that says so itself.
bool OCLValueIsUndefined(const TRef<IOCLAny>& value) { return !value || value->unDefined(); }

// Tells a failure from a plain undefined value. A null or defined value has not failed; an
// undefined one has if some exception in its chain reports Failure.
bool OCLValueFailed(IOCLAny* value) {
  if (!value || !value->unDefined()) return false;
  // The whole chain is followed through Previous, since the failure may lie beneath a later
  // exception that is none itself.
  for (const TInternalOCLException* error = value->GetExceptions(); error; error = error->Previous())
    if (error->Failure()) return true;
  return false;
}

void OCLRaiseIfFailed(IOCLAny* value) {
  // Turns a failure carried inside a value back into an exception with that value's message. An
  // undefined value without a failure passes.
  if (OCLValueFailed(value)) throw EOCLFailedOperand(value->GetExceptionMessage());
}

bool OCLLimitRaised(const std::exception& error) {
  // The cast through a pointer yields null instead of throwing, and also accepts classes derived
  // from EOCLLimitException.
  return dynamic_cast<const EOCLLimitException*>(&error) != nullptr;
}

bool OCLValuesEqual(const TRef<IOCLAny>& a, const TRef<IOCLAny>& b) {
  // With two values the first one's isEqual decides, so its rules apply. Two nulls are equal, and
  // a null is unequal to a value.
  if (a && b) return a->isEqual(b);
  return !a && !b;
}

bool RemoveLeadingText(std::string& text, const std::string& prefix) {
  // `text` is changed only when the answer is true. With the prefix "Set(", "Set(T)" becomes "T)",
  // while "Bag(T)" stays as it is.
  if (text.size() < prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
  text.erase(0, prefix.size());
  return true;
}

const TRTTIInstanceFactory* FindOCLImplementationClass(const TRef<IRTTIClass>& aClass) {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (!registry) return nullptr;
  // Starts at the class itself and climbs, so the nearest implementation wins and a descendant
  // without its own factory is made by its ancestor's. A null class gives null.
  for (TRef<IRTTIClass> c = aClass; c; c = c->GetAncestor()) {
    if (const TRTTIInstanceFactory* impl = registry->FindImplementingClass(c)) return impl;
  }
  return nullptr;
}

// Chooses the factory for a class and, through `guid`, the interface to ask of the instance. A
// factory found on the class or an ancestor comes first; otherwise the kind of class decides.
// Where null is answered, `guid` keeps the value the caller gave it.
const TRTTIInstanceFactory* GetOCLImplementationClass(const TRef<IRTTIClass>& aClass,
                                                      const TInterfaceID*& guid) {
  if (const TRTTIInstanceFactory* impl = FindOCLImplementationClass(aClass)) {
    // The id comes from the class asked about, even if an ancestor supplied the factory. `aClass`
    // is not null here, because the search answers null for a null class.
    guid = aClass->GetInstanceIntf();
    return impl;
  }
  // A null class is treated as an undefined one, so it raises below with an empty name.
  TRTTIClassKind kind = aClass ? aClass->GetClassKind() : rtti_undefined;
  switch (kind) {
    case rtti_undefined:
      throw EOCLException(kKindUndefined, {aClass ? aClass->GetName() : std::string()});
    case rtti_string: guid = &InterfaceIdOf<IOCLString>(); return &TOCLString::Factory();
    case rtti_integer: guid = &InterfaceIdOf<IOCLInteger>(); return &TOCLInteger::Factory();
    case rtti_real: guid = &InterfaceIdOf<IOCLReal>(); return &TOCLReal::Factory();
    case rtti_boolean: guid = &InterfaceIdOf<IOCLBoolean>(); return &TOCLBoolean::Factory();
    case rtti_class:
      // Uses the factory registered for the kind, which CreateOCLRegistry sets to TOCLTuple's, and
      // answers null if none has been set.
      if (const TRTTIInstanceFactory* tuple = OCLKindFactory(rtti_class)) {
        guid = &InterfaceIdOf<IOCLTuple>();
        return tuple;
      }
      return nullptr;
    case rtti_bag: guid = &InterfaceIdOf<IOCLBag>(); return &TOCLBag::Factory();
    case rtti_sequence: guid = &InterfaceIdOf<IOCLSequence>(); return &TOCLSequence::Factory();
    case rtti_set: guid = &InterfaceIdOf<IOCLSet>(); return &TOCLSet::Factory();
    case rtti_base64:
    case rtti_lambda: return nullptr;
    default: return nullptr;
  }
}

const TInterfaceID* GetOCLClassInterfaceGUID(const TRef<IRTTIClass>& aClass) {
  const TInterfaceID* id = aClass ? aClass->GetInstanceIntf() : nullptr;
  // The class's own id is enough unless it is missing or the null GUID.
  if (id && !IsNullGUID(id->Guid)) return id;
  // Starting from `id` gives a defined answer even when GetOCLImplementationClass does not set
  // `guid`. That call can raise for a null class or one of undefined kind, and its factory is not
  // needed here.
  const TInterfaceID* guid = id;
  GetOCLImplementationClass(aClass, guid);
  return guid;
}

TRef<IInterface> QueryOCLInterface(const TRef<IInterface>& object, const TInterfaceID& guid) {
  // A class descendant answers its ancestor's interfaces with its parent instance.
  return QueryOCLDescendantInterface(object, guid);
}

TRef<IInterface> QueryOCLInterfaceOfClass(const TRef<IInterface>& object, const TInterfaceID& guid,
                                          const TRef<IRTTIClass>& aClass) {
  TRef<IInterface> found = QueryOCLInterface(object, guid);
  // The type is read from the object found, not from the one passed in, because the query may have
  // answered with a parent instance of another class.
  auto* instance = InterfaceCast<IRTTIClassInstance>(found.get());
  TRef<IRTTIClass> type = instance ? instance->GetInstanceType() : nullptr;
  if (!InstanceConformsTo(type, aClass)) return nullptr;
  return found;
}

std::string DescribeInterface(const TRef<IInterface>& reference) {
  if (!reference) return "<nil>";
  // A reference that leads to no object of this program's own classes has no class name to show.
  if (!InterfaceToObject(reference.get())) return "Unknown Class";
  // The dereference gives typeid an object expression of polymorphic type, so the name is that of
  // the dynamic class and not of IInterface.
  IInterface& object = *reference;
  std::string className = ClassNameOf(typeid(object));
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  std::string supports;
  for (int i = 0; registry && i < registry->Count(); ++i) {
    const TNativeInterfaceDesc* type = registry->Items(i).IntfType;
    // Each name is added with a space in front, so the result reads "X as A B" with the interfaces
    // in registry order. Without a registry the loop does not run, and the text for an unknown
    // interface is used.
    if (type && type->Id && type->Id().Supports(reference.get())) supports += " " + std::string(type->Name);
  }
  if (supports.empty()) return className + " as unknown interface. supports:";
  return className + " as" + supports;
}

std::string OCLClassName(const TRef<IRTTIClass>& aClass) {
  // A null class gives an empty text, so callers building messages need no test of their own.
  return aClass ? aClass->QualifiedName() : std::string();
}

}  // namespace halyard
