// Globals: the built-in classes of the rule language in "System", views over other globals, and
// the look-ups across the packages they hold.
#include "rtti/model/RttiGlobals.h"

#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "util/ebSHA1.h"

namespace halyard {

// The built-in class fields stay empty here; BuildSystem or ShareImplementation fills them. The
// ownership flag also decides in Clear whether those fields are dropped.
TRTTIGlobals::TRTTIGlobals(const std::string& name, bool ownsMembers) : TRTTIPackage(name, ownsMembers) {}

TRef<TRTTIGlobals> TRTTIGlobals::Create(const std::string& name) {
  auto globals = MakeRef<TRTTIGlobals>(name);
  globals->BuildSystem();
  // The built-in classes must exist before this call, because the globals serve as their own scope
  // for resolving them.
  globals->Resolve(globals);
  return globals;
}

// The order of creation matters: each class receives its ancestor and element type from fields
// filled earlier. Any has to precede Real, Real has to precede Integer, and T has to precede the
// collections; a class made too early would get a null ancestor or element type.
void TRTTIGlobals::BuildSystem() {
  auto system = MakeRef<TRTTIPackage>("System");
  F_System = system;
  AddMember(system);
  auto generic = MakeRef<TRTTIGeneric>("System::T");
  F_T = generic;
  system->AddMember(generic);

  auto make = [&](const std::string& name, bool inSystem, const TRef<IRTTIClass>& ancestor,
                  const TRef<IRTTIClass>& elementType, const char* runtimeClass, TRTTIClassKind kind) {
    // With inSystem set, "Real" is stored as "System::Real"; otherwise the name is used unchanged
    // and the class is kept alive by its field alone.
    auto made = MakeRef<TRTTIClass>(inSystem ? system->GetName() + "::" + name : name, ancestor, elementType);
    made->SetXMLRTTIName(runtimeClass);
    if (inSystem) system->AddMember(made);
    made->SetClassKind(kind);
    return TRef<IRTTIClass>(made);
  };
  F_Undefined = make("_Undefined_", false, nullptr, nullptr, "OCLUndefined", rtti_undefined);
  F_Untyped = make(kUntypedClassName, false, nullptr, nullptr, "OCLUndefined", rtti_undefined);
  F_Any = make("Any", true, nullptr, nullptr, "OCLAny", rtti_class);
  F_Real = make("Real", true, F_Any, nullptr, "OCLReal", rtti_real);
  F_String = make("String", true, F_Any, nullptr, "OCLString", rtti_string);
  F_Boolean = make("Boolean", true, F_Any, nullptr, "OCLBoolean", rtti_boolean);
  F_Integer = make("Integer", true, F_Real, nullptr, "OCLInteger", rtti_integer);
  F_Base64 = make("Base64", true, F_Any, nullptr, "OCLBase64", rtti_base64);
  F_Collection = make("Collection(T)", true, F_Any, F_T, "OCLCollection", rtti_undefined);
  F_Set = make("Set(T)", true, F_Collection, F_T, "OCLSet", rtti_set);
  F_Bag = make("Bag(T)", true, F_Collection, F_T, "OCLBag", rtti_bag);
  F_Sequence = make("Sequence(T)", true, F_Collection, F_T, "OCLSequence", rtti_sequence);
  // Tuple shares the kind rtti_undefined with Collection(T), so the kind cannot identify it; the
  // flag set next does.
  F_Tuple = make("Tuple", true, F_Any, nullptr, "OCLTuple", rtti_undefined);
  F_Tuple->SetIsTuple(true);
}

TRef<TRTTIGlobals> TRTTIGlobals::CreateFromImplementation(const std::string& name,
                                                          const TRef<IRTTIGlobals>& implementation,
                                                          bool includeAllPackages) {
  // Passing false for ownership makes Clear on the view return before it touches the shared System
  // package.
  auto view = MakeRef<TRTTIGlobals>(name, false);
  view->ShareImplementation(implementation, includeAllPackages);
  return view;
}

// Takes a snapshot: packages added to the implementation later do not show up here. For an
// implementation holding System, Clinic and Lab, the view gets three packages with
// includeAllPackages and one without. The implementation must not be null.
void TRTTIGlobals::ShareImplementation(const TRef<IRTTIGlobals>& implementation, bool includeAllPackages) {
  TRef<IRTTIElementList> members = implementation->GetMembers();
  for (int index = 0; index < members->GetCount(); ++index) {
    auto package = Supports<IRTTIPackage>(members->GetItems(index));
    if (package && (includeAllPackages || package->GetName() == "System")) GetMembers()->Add(package);
  }
  F_System = implementation->Get_System();
  F_T = implementation->Get_T();
  F_Undefined = implementation->Get_Undefined();
  F_Untyped = implementation->Get_Untyped();
  F_Any = implementation->Get_Any();
  F_Real = implementation->Get_Real();
  F_String = implementation->Get_String();
  F_Boolean = implementation->Get_Boolean();
  F_Integer = implementation->Get_Integer();
  F_Base64 = implementation->Get_Base64();
  F_Collection = implementation->Get_Collection();
  F_Set = implementation->Get_Set();
  F_Bag = implementation->Get_Bag();
  F_Sequence = implementation->Get_Sequence();
  F_Tuple = implementation->Get_Tuple();
}

TRef<IRTTIPackage> TRTTIGlobals::Get_Main() {
  // The first request changes the member list, so code that walks the members by index may meet
  // one more package after calling this.
  if (!F_Main) {
    F_Main = MakeRef<TRTTIPackage>("Main");
    GetMembers()->Add(F_Main);
  }
  return F_Main;
}

TRef<IRTTIClass> TRTTIGlobals::BuildClass(const std::string& typeName) {
  if (typeName.empty()) return nullptr;
  // FindClass also searches nested packages, so a declared class is preferred over a placeholder
  // at whatever depth it lies.
  if (TRef<IRTTIClass> found = FindClass(typeName)) return found;
  return BuildClassRef(typeName);
}

// "Set" and "Integer" give the class "Set(Integer)" with ancestor "Set" and element type
// "Integer". The parentheses keep the combined name from being empty, so BuildClass cannot return
// null for it; an empty element name leaves the element type null. A newly made collection is not
// added to a package, so the caller has to keep it.
TRef<IRTTIClass> TRTTIGlobals::BuildCollection(const std::string& baseClassName,
                                               const std::string& elementClassName) {
  TRef<IRTTIClass> collection = BuildClass(baseClassName + "(" + elementClassName + ")");
  collection->SetAncestor(BuildClass(baseClassName));
  collection->SetElementType(BuildClass(elementClassName));
  return collection;
}

TRef<IRTTIPackage> TRTTIGlobals::FindPackage(const std::string& name) {
  return Supports<IRTTIPackage>(Find(name, InterfaceIdOf<IRTTIPackage>()));
}

int TRTTIGlobals::GetPackageCount() { return CountPackages(GetMembers()); }

TRef<IRTTIPackage> TRTTIGlobals::GetPackages(int index) { return PackageAt(GetMembers(), index); }

void TRTTIGlobals::Remove(const TRef<IRTTIPackage>&) {
  throw EebRTTIException("not allowed to remove package in Globals.");
}

void TRTTIGlobals::Replace(const TRef<IRTTIPackage>&) {
  throw EebRTTIException("not allowed to replace package in Globals.");
}

template <class Ask>
auto TRTTIGlobals::FirstOfOtherScopes(Ask ask) -> decltype(ask(TRef<IRTTIScope>())) {
  TRef<IRTTIElementList> members = GetMembers();
  for (int index = 0; index < members->GetCount(); ++index) {
    auto scope = Supports<IRTTIScope>(members->GetItems(index));
    // The globals may appear among their own members, and asking them again would repeat the
    // search that led here, without end for FindMethod. Both sides are compared as IRTTIScope
    // pointers because the different bases of one object can have different addresses.
    if (!scope || scope.get() == static_cast<IRTTIScope*>(this)) continue;
    if (auto found = ask(scope)) return found;
  }
  return nullptr;
}

// The globals' own members come first, then each member scope in order. If two packages declare
// the name, the earlier one wins; in globals made by Create that favours System, which is added
// first.
TRef<IRTTIElement> TRTTIGlobals::Lookup(const std::string& name, const TInterfaceID& intf) {
  if (TRef<IRTTIElement> found = Find(name, intf)) return found;
  return FirstOfOtherScopes([&](const TRef<IRTTIScope>& scope) { return scope->Find(name, intf); });
}

TRef<IRTTIMethod> TRTTIGlobals::FindMethod(const std::string& name, const TRef<IRTTIElementList>& params) {
  if (TRef<IRTTIMethod> found = TRTTIPackage::FindMethod(name, params)) return found;
  return FirstOfOtherScopes([&](const TRef<IRTTIScope>& scope) { return scope->FindMethod(name, params); });
}

// Computed anew on each call by printing every package, so it is not cheap. The texts are joined
// in member order, and the same packages in another order generally give another hash.
std::string TRTTIGlobals::GetSourceHash() {
  std::string source;
  TRef<IRTTIElementList> members = GetMembers();
  for (int index = 0; index < members->GetCount(); ++index) {
    if (auto package = Supports<IRTTIPackage>(members->GetItems(index))) source += package->asGello();
  }
  return "sha1:" + SHA1HexOfString(source);
}

void TRTTIGlobals::Resolve(const TRef<IRTTIScope>& scope) {
  // The local variable keeps the timer alive until Resolve returns; without it the timer would be
  // released before the work starts.
  TRef<IInterface> timer = StartMethodTimer("resolve globals " + GetName());
  TRTTIPackage::Resolve(scope);
}

void TRTTIGlobals::Clear() {
  TRTTIPackage::Clear();
  if (F_Main) F_Main->Clear();
  // A view stops here and keeps its references to the shared built-in classes.
  if (!GetOwnsMembers()) return;
  // Pointers to the fields are listed so that the loop resets the fields themselves, not copies.
  // F_Undefined and F_Untyped are not in the list and still answer afterwards.
  for (TRef<IRTTIClass>* held : {&F_T, &F_Any, &F_Integer, &F_Real, &F_String, &F_Boolean, &F_Base64,
                                 &F_Collection, &F_Bag, &F_Set, &F_Sequence, &F_Tuple}) {
    *held = nullptr;
  }
  // System is emptied before its reference is dropped, so views that share this package see it
  // emptied too. Globals filled by neither BuildSystem nor a reader have no System, hence the
  // test.
  if (F_System) F_System->Clear();
  F_System = nullptr;
}

}  // namespace halyard
