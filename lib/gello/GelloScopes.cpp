// The compiler's set-up before every parse, its scope and `with` stacks and the name searches
// over them, package import, collection classes and the type-compatibility test.
#include <algorithm>
#include <functional>
#include <typeinfo>
#include <vector>

#include "core/Exception.h"

#include "core/SysUtils.h"
#include "gello/GelloActionsTop.h"
#include "gello/GelloBuiltCopy.h"
#include "gello/GelloCompileLimits.h"
#include "gello/GelloExceptions.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello/ebGellov2Parser.h"
#include "ocl/ebOCLImpl.h"
#include "parsers/SSTables.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/model/RttiPackage.h"
#include "rtti/values/RttiStatements.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Only A to Z are changed, so the result does not depend on the locale: ".GELLO_MODEL" becomes
// ".gello_model", and letters outside ASCII stay as they are.
std::string LowerCase(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

const char* const kFinalExpressionMissing =
    "final expression appears to be missing (or you might need to use \"in\" operator to disambiguate it) ";

// Globals set on this compiler win over those of the OCL registry. With neither the result is
// null, so callers have to test it, as Initialize and ImportPackage do.
TRef<IRTTIGlobals> Gello_rev2a_norwYaccClass::BaseGlobals() const {
  if (FBaseGlobals) return FBaseGlobals;
  if (auto* registry = OCLRegistryOrNull()) return registry->Globals();
  return nullptr;
}

// The global manager is taken on first use and then kept, so a manager meant to replace it has to
// be set before the first call.
TRef<IRTTIPackageManager> Gello_rev2a_norwYaccClass::PackageManager() {
  if (!FPackageManager) FPackageManager = GlobalPackageManager();
  return FPackageManager;
}

void Gello_rev2a_norwYaccClass::SetDefaultModelName(const std::string& value) {
  // The cached model belongs to the old name and is dropped when the name changes; setting the
  // same name again keeps it.
  if (value != FDefaultModelName) FDefaultModel = nullptr;
  FDefaultModelName = value;
}

Gello_rev2a_norwYaccClass::~Gello_rev2a_norwYaccClass() { DetachSharedPackages(); }

void Gello_rev2a_norwYaccClass::DetachSharedPackages() {
  // Imported packages belong to the package manager (or the base globals) and outlive this
  // compilation: they leave the globals before globals that own their members clear them.
  if (FGlobals && !FSharedPackages.empty()) {
    TRef<IRTTIElementList> members = FGlobals->GetMembers();
    // Counting down keeps the remaining indices valid: deleting item 2 of 4 moves item 3 into its
    // place, and item 3 has already been looked at.
    for (int i = members->GetCount() - 1; i >= 0; --i) {
      TRef<IRTTIPackage> package = Supports<IRTTIPackage>(members->GetItems(i));
      if (package && std::find(FSharedPackages.begin(), FSharedPackages.end(), package) != FSharedPackages.end())
        members->Delete(i);
    }
  }
  FSharedPackages.clear();
}

// Sharing is decided by identity, not by name: a package counts only if the manager or the base
// globals hold this very object under its name. A null package, such as a failed cast in
// SetGlobals, and the globals' own System are not shared.
bool Gello_rev2a_norwYaccClass::IsSharedPackage(IRTTIGlobals& globals, IRTTIPackage* package) {
  if (!package || package == globals.Get_System().get()) return false;
  const std::string& name = package->GetName();
  if (PackageManager()->FindPackage(name).get() == package) return true;
  TRef<IRTTIGlobals> base = BaseGlobals();
  return base && Supports<IRTTIPackage>(base->Find(name, InterfaceIdOf<IRTTIPackage>())).get() == package;
}

void Gello_rev2a_norwYaccClass::AttachPackage(const TRef<IRTTIPackage>& package) {
  // The room is made first because growing the list can throw. If that happened after AddMember,
  // the package would sit in the globals without being noted, and DetachSharedPackages would leave
  // it there to be cleared with them.
  FSharedPackages.reserve(FSharedPackages.size() + 1);
  const bool shared = IsSharedPackage(*FGlobals, package.get());
  FGlobals->AddMember(package);
  if (shared) FSharedPackages.push_back(package);  // within the room made above
}

// Entering the package in the manager's registry makes it outlive this compilation, so it must
// also be noted as shared. One that is already noted is replaced in the registry but not listed
// twice.
void Gello_rev2a_norwYaccClass::RegisterDeclaredPackage(const TRef<IRTTIPackage>& package) {
  // The System package stays with the globals that made it.
  const bool noted = package.get() == FGlobals->Get_System().get() ||
                     std::find(FSharedPackages.begin(), FSharedPackages.end(), package) != FSharedPackages.end();
  if (!noted) FSharedPackages.reserve(FSharedPackages.size() + 1);
  PackageManager()->GetPackageRegistry()->Replace(package);
  if (!noted) FSharedPackages.push_back(package);  // within the room made above
}

void Gello_rev2a_norwYaccClass::SetGlobals(const TRef<IRTTIGlobals>& globals) {
  // The list is gathered in a local before either field changes, so an exception on the way leaves
  // the old globals paired with their own list. Null globals end up with an empty list.
  std::vector<TRef<IRTTIPackage>> shared;
  if (globals) {
    TRef<IRTTIElementList> members = globals->GetMembers();
    for (int i = 0; i < members->GetCount(); ++i) {
      TRef<IRTTIPackage> package = Supports<IRTTIPackage>(members->GetItems(i));
      if (IsSharedPackage(*globals, package.get())) shared.push_back(package);
    }
  }
  FGlobals = globals;
  FSharedPackages = std::move(shared);
}

void Gello_rev2a_norwYaccClass::Reset() {
  SSYacc::Reset();
  FPackageScope = nullptr;
  FLastPackage = nullptr;
  // Detaching has to come before Clear, which would otherwise reach packages that others still
  // use. Initialize detaches again, but by then the list is empty and the call does nothing.
  DetachSharedPackages();
  if (FGlobals) FGlobals->Clear();
  Initialize();
}

void Gello_rev2a_norwYaccClass::Initialize() {
  FErrorCount = 0;
  FIsPackage = false;
  FIteratorID = 0;
  const TGelloDeadline& rule = GelloRuleDeadlineSlot();
  // A deadline already set for the rule is shared by this parse, so compiling gets no fresh
  // allowance on top of it. Without one the parse has its own budget, counted from now.
  FCompileDeadline = rule ? *rule : std::chrono::steady_clock::now() + kGelloRuleTimeBudget;
  FCompileCountdown = kGelloCompileStride;
  FTupleLiteralClasses.clear();
  FCollectionsOfOwnElements.clear();
  TRef<TRTTIElementStack> scopes = MakeRef<TRTTIElementStack>();
  TRef<TRTTIElementStack> withs = MakeRef<TRTTIElementStack>();
  // These are plain pointers into the stacks that FScopeStack and FWithStack own, used for ItemAt.
  // Pointer and owner must be replaced together, or the pointer would outlive its stack.
  FScopeItems = scopes.get();
  FWithItems = withs.get();
  FScopeStack = scopes;
  // The lists hold bare pointers to entries of the old stack and are matched to places by index
  // alone, so they would be taken for lists of the new stack if they stayed.
  FScopeDistinct.clear();
  FWithStack = withs;
  FFactory = nullptr;
  DetachSharedPackages();
  FGlobals = nullptr;
  FMainScope = nullptr;
  FMainValue = nullptr;
  FResultClass = nullptr;
  // Without base globals (no OCL registry) the program's globals stand on their own System.
  TRef<IRTTIGlobals> base = BaseGlobals();
  FGlobals = base ? TRef<IRTTIGlobals>(TRTTIGlobals::CreateFromImplementation("Application", base, false))
                  : TRef<IRTTIGlobals>(TRTTIGlobals::Create("Application"));
  FMainScope = FGlobals->Get_Main();
  FMainScope->SetImports(NewElementList());
  FContextClass = nullptr;
  FSortedModel = true;
  // A module that is itself a .gello_model file does not import the default model. For other
  // modules a default of "models/clinic.gello_model" is imported as package "clinic".
  const bool isModel = !FModuleURI.empty() && LowerCase(ExtractFileExt(FModuleURI)) == ".gello_model";
  if (!FDefaultModelName.empty() && !isModel) {
    const std::string name = ExtractFileNameWithoutExt(FDefaultModelName);
    if (!FMainScope->Find(name, InterfaceIdOf<IRTTIPackage>())) {
      // With compiling off, the default model comes from a package already known or from a MIF
      // file, not from source. The import attaches to FGlobals, which is why the globals are made
      // first.
      TRef<IRTTIPackage> model = ImportPackage(nullptr, name, false, ExtractFilePath(FDefaultModelName));
      if (model) FMainScope->GetImports()->Add(MakeRef<TRTTIElement>(model->GetName()));
    }
  }
  // The order sets the search order: the main scope lies on top and answers first, the globals
  // after it. NextScope also relies on there being two entries.
  PushScope(Supports<IRTTIScope>(FGlobals));
  PushScope(FMainScope);
  FPackageScope = FMainScope;
  SetHint(nullptr, nullptr, HintKinds(kindVars));
}

// ---------------------------------------------------------------------------------------------

void Gello_rev2a_norwYaccClass::PushScope(const TRef<IRTTIScope>& scope) {
  // Each kept list depends on its own place and those below it, so a push at the current count
  // leaves all valid lists alone. PopScope cuts after the pop, and SetTopScope cuts from the top
  // place, whose entry has changed.
  ScopesChangedFrom(FScopeStack->GetCount());
  FScopeStack->Push(scope);
}

void Gello_rev2a_norwYaccClass::PopScope() {
  FScopeStack->Pop();
  ScopesChangedFrom(FScopeStack->GetCount());
}

TRef<IRTTIScope> Gello_rev2a_norwYaccClass::TopScope() { return Supports<IRTTIScope>(FScopeStack->GetTop()); }

void Gello_rev2a_norwYaccClass::SetTopScope(const TRef<IRTTIScope>& scope) {
  FScopeStack->SetTop(scope);
  ScopesChangedFrom(FScopeStack->GetCount() - 1);
}

// Keeps the lists below the given place and drops the rest: with lists for places 0 to 4, a change
// at place 3 leaves 0 to 2. The next search rebuilds what is missing.
void Gello_rev2a_norwYaccClass::ScopesChangedFrom(int place) {
  if (place < 0) place = 0;
  if (static_cast<std::size_t>(place) < FScopeDistinct.size()) FScopeDistinct.resize(static_cast<std::size_t>(place));
}

// Hands the distinct entries to the visitor from the top of the stack down. The visitor returns
// true to stop, and the result tells whether it did; an empty stack gives false.
bool Gello_rev2a_norwYaccClass::VisitDistinctScopes(const std::function<bool(IRTTIElement*)>& visit) {
  // Lists longer than this are not kept (an empty list stands for one), so that a text of many
  // distinct scopes nested in one another costs a walk of the stack per search, not a list of
  // its depth per place.
  constexpr std::size_t kKeptDistinctScopes = 16;
  const int count = FScopeStack->GetCount();
  ScopesChangedFrom(count);
  // Each place's list is its own scope, then the list below it without that scope.
  for (int place = static_cast<int>(FScopeDistinct.size()); place < count; ++place) {
    // For a stack of G, M, C, M from the bottom up, the lists become [G], [M, G], [C, M, G] and
    // [M, C, G]: the second M moves to the front and is left out of the rest.
    IRTTIElement* entry = FScopeItems->ItemAt(place);
    std::vector<IRTTIElement*> distinct;
    // An empty list below says nothing about which scopes lie there, so no list can be built on
    // it. Once a place passes 16 distinct scopes, the places above it stay empty too, until the
    // stack is cut back below that place.
    if (place == 0 || !FScopeDistinct.back().empty()) {
      distinct.push_back(entry);
      if (place > 0) {
        for (IRTTIElement* below : FScopeDistinct.back())
          if (below != entry) distinct.push_back(below);
      }
      if (distinct.size() > kKeptDistinctScopes) distinct.clear();
    }
    FScopeDistinct.push_back(std::move(distinct));
  }
  if (count == 0) return false;
  if (!FScopeDistinct.back().empty()) {
    // A copy: a look-up may import a package, whose compile changes the stack.
    const std::vector<IRTTIElement*> scopes = FScopeDistinct.back();
    for (IRTTIElement* entry : scopes)
      if (visit(entry)) return true;
    return false;
  }
  // The walk of the stack, from the top: the first few distinct entries are remembered, which
  // are the ones held again.
  constexpr int kRemembered = 8;
  IRTTIElement* asked[kRemembered];
  int remembered = 0;
  for (int place = count - 1; place >= 0; --place) {
    IRTTIElement* entry = FScopeItems->ItemAt(place);
    // Only the first eight distinct entries are remembered. A repeat of a later one is simply
    // asked again, which keeps the memory fixed at the price of some extra look-ups.
    if (std::find(asked, asked + remembered, entry) != asked + remembered) continue;
    if (remembered < kRemembered) asked[remembered++] = entry;
    if (visit(entry)) return true;
  }
  return false;
}

// Needs at least two entries on the stack. Right after Initialize it gives the globals, which lie
// under the main scope.
TRef<IRTTIScope> Gello_rev2a_norwYaccClass::NextScope() {
  return Supports<IRTTIScope>(FScopeStack->GetItems(FScopeStack->GetCount() - 2));
}

TRef<IRTTIElement> Gello_rev2a_norwYaccClass::SearchScopeStack(const std::string& name, const TInterfaceID& intf,
                                                             TRef<IRTTIScope>& container) {
  container = nullptr;
  // A scope held again lower down answers as it did higher up: each is asked once, so a search
  // costs the distinct scopes it passes, not the depth of the nesting.
  TRef<IRTTIElement> found;
  VisitDistinctScopes([&](IRTTIElement* entry) {
    TRef<IRTTIScope> scope = Supports<IRTTIScope>(TRef<IRTTIElement>(entry));
    if (!scope) return false;
    found = scope->Lookup(name, intf);
    if (!found) return false;
    // The container is what the answering scope names as the owner of the element, not simply that
    // scope. It stays null when nothing is found.
    container = scope->FindContainer(found);
    return true;
  });
  return found;
}

// Helpers are found under the joined name "Class.name". For Circle with ancestor Shape and the
// name area, "Circle.area" is sought through all the scopes before "Shape.area", so a nearer class
// beats a nearer scope.
TRef<IRTTIElement> Gello_rev2a_norwYaccClass::SearchHelperScopeStack(const TRef<IRTTIClass>& helperClass,
                                                                   const std::string& name,
                                                                   const TInterfaceID& intf,
                                                                   TRef<IRTTIScope>& container) {
  container = nullptr;
  // Without a class, each class on the scope stack takes its turn as the helper class, innermost
  // first. The inner call gets a class that is not null, so the recursion goes one level deep.
  if (!helperClass) {
    TRef<IRTTIElement> found;
    VisitDistinctScopes([&](IRTTIElement* entry) {
      TRef<IRTTIClass> cls = Supports<IRTTIClass>(TRef<IRTTIElement>(entry));
      if (cls) found = SearchHelperScopeStack(cls, name, intf, container);
      return found != nullptr;
    });
    return found;
  }
  // A malformed model could chain a class to itself: each class is tried once.
  std::vector<IRTTIClass*> seen;
  for (TRef<IRTTIClass> cls = helperClass; cls; cls = cls->GetAncestor()) {
    if (std::find(seen.begin(), seen.end(), cls.get()) != seen.end()) break;
    seen.push_back(cls.get());
    const std::string wanted = cls->GetName() + "." + name;
    TRef<IRTTIElement> found;
    VisitDistinctScopes([&](IRTTIElement* entry) {
      TRef<IRTTIScope> scope = Supports<IRTTIScope>(TRef<IRTTIElement>(entry));
      found = scope ? scope->Lookup(wanted, intf) : nullptr;
      return found != nullptr;
    });
    if (found) {
      // The container is the class whose name matched, possibly an ancestor of the one asked for,
      // and not the scope that holds the helper.
      container = Supports<IRTTIScope>(cls);
      return found;
    }
  }
  return nullptr;
}

void Gello_rev2a_norwYaccClass::push_withstack(const TRef<IRTTIProperty>& prop) { FWithStack->Push(prop); }

void Gello_rev2a_norwYaccClass::pop_withstack() { FWithStack->Pop(); }

TRef<IRTTIProperty> Gello_rev2a_norwYaccClass::withstack_top() {
  if (FWithStack->Empty()) return nullptr;
  return Supports<IRTTIProperty>(FWithStack->GetTop());
}

// Returns the innermost `with` property whose type has the member, not the member itself, so the
// caller can read the member through that property. Null means that no entry offers it.
TRef<IRTTIProperty> Gello_rev2a_norwYaccClass::find_withstack(const std::string& childName, const TInterfaceID& intf) {
  // The iterators of nested collection operations share their element type: a type that has no
  // such member has none for the entries below either, and is asked once.
  constexpr int kRemembered = 8;
  IRTTIClass* asked[kRemembered];
  int remembered = 0;
  for (int i = FWithStack->GetCount() - 1; i >= 0; --i) {
    TRef<IRTTIProperty> prop = Supports<IRTTIProperty>(TRef<IRTTIElement>(FWithItems->ItemAt(i)));
    if (!prop) continue;
    TRef<IRTTIClass> type = prop->GetPropertyType();
    if (!type || std::find(asked, asked + remembered, type.get()) != asked + remembered) continue;
    if (type->Lookup(childName, intf)) return prop;
    // A type gets here only after its look-up failed, so meeting it again can be skipped without
    // losing an answer.
    if (remembered < kRemembered) asked[remembered++] = type.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

TRef<IRTTIPackage> Gello_rev2a_norwYaccClass::ImportPackage(SSYaccStackElement* node, const std::string& packageName,
                                                          bool allowCompile, const std::string& packageDir) {
  TRef<IRTTIPackageManager> manager = PackageManager();
  TRef<IRTTIPackage> pkg = manager->FindPackage(packageName);
  if (!pkg) {
    if (TRef<IRTTIGlobals> base = BaseGlobals())
      pkg = Supports<IRTTIPackage>(base->Find(packageName, InterfaceIdOf<IRTTIPackage>()));
  }
  // A package that is found is still loaded afresh when the manager reports it modified. One found
  // in the base globals goes through the same test.
  const bool reload = !pkg || manager->IsPackageModified(packageName);
  if (reload) {
    pkg = MakeRef<TRTTIPackage>(packageName);
    TRef<IRTTIPackageList> registry = manager->GetPackageRegistry();
    // The new package enters the registry before its source is compiled, so look-ups of this name
    // made meanwhile meet it rather than the outdated one.
    registry->Replace(pkg);
    try {
      std::string sourceFile;
      const std::string source = manager->GetPackageSource(packageName, sourceFile, false);
      // Each suffix on its own, so managers that take one suffix at a time find either form.
      std::string mifFile;
      bool haveMif = false;
      for (const char* extension : {".mif", ".coremif"}) {
        if ((haveMif = manager->FindFile(packageName, extension, mifFile))) break;
      }
      // Source wins over a MIF file when both exist and compiling is allowed. With compiling off
      // or no source the MIF file is loaded, and with neither the import ends in a fatal error.
      if (allowCompile && !source.empty()) {
        TRef<IGellov2Parser> nested = CreateGelloParser();
        // The nested compiler has its own globals and stacks but shares the message list, the
        // manager and the base globals, so its messages and packages reach this compilation. All
        // of it is set before Parse because the set-up of a parse reads these fields.
        Gello_rev2a_norwYaccClass* compiler = nested->GetGelloYacc();
        compiler->SetBuildParseTree(FBuildParseTree);
        compiler->SetMessages(FMessages);
        compiler->SetBuildAll(FBuildAll);
        compiler->SetBaseGlobals(BaseGlobals());
        compiler->SetPackageManager(manager);
        if (FBuildAll) DoCompilerStatus("rebuilding package " + packageName);
        compiler->SetModuleURI(sourceFile);
        nested->SetModuleURI(sourceFile);
        nested->Parse(source);
        // The parse may have registered a package of its own under this name, which then takes the
        // place of the empty one made above.
        if (TRef<IRTTIPackage> compiled = manager->FindPackage(packageName)) pkg = compiled;
      } else if (haveMif) {
        pkg->LoadFromMIF(mifFile, FGlobals);
        pkg->Resolve(Supports<IRTTIScope>(FGlobals));
      } else {
        // The empty package is taken out before the error is raised; left in, a later import would
        // find it and take it for a loaded one.
        registry->Remove(pkg);
        CompileError(node, "unable to load package " + packageName, ekFatal);
      }
    } catch (const ECompilerFatalError&) {
      // This handler must come first: the general one below would turn a fatal error into an
      // ordinary one and let the compilation go on.
      throw;
    } catch (const std::exception& e) {
      CompileError(node,
                   "Exception " + ClassNameOf(typeid(e)) + ": " + e.what() + " importing package " + packageName,
                   ekError);
    }
  }
  // Attaching comes before the package's own imports are followed, which ends cycles. If A and B
  // import each other, A is attached, B is imported and attached, and B's import of A is then
  // found in the globals.
  if (!FGlobals->Find(pkg->GetName(), InterfaceIdOf<IRTTIPackage>())) AttachPackage(pkg);
  // Imports of a package may be compiled from source even when the package itself was asked for
  // with compiling off.
  if (TRef<IRTTIElementList> imports = pkg->GetImports()) {
    for (int i = 0; i < imports->GetCount(); ++i) {
      TRef<IRTTIElement> import = imports->GetItems(i);
      if (import && !FGlobals->Find(import->GetName(), InterfaceIdOf<IRTTIPackage>()))
        ImportPackage(node, import->GetName(), true, packageDir);
    }
  }
  // A freshly loaded package is resolved once its imports are attached, so that its references can
  // find them.
  if (reload) pkg->Resolve(Supports<IRTTIScope>(FGlobals));
  return pkg;
}

TRef<IRTTIClass> Gello_rev2a_norwYaccClass::NewCollection(const TRef<IRTTIClass>& baseType,
                                                        const TRef<IRTTIClass>& elementType) {
  HALYARD_ASSERT(baseType != nullptr, "NewCollection BaseType must be defined.");
  HALYARD_ASSERT(elementType != nullptr, "NewCollection ElementType must be defined.");
  const std::string baseName = baseType->GetName();
  // The element part of the base name is replaced: "Set(T)" with element Integer gives
  // "Set(Integer)". A base name without a bracket is taken whole.
  const std::string name = baseName.substr(0, baseName.find('(')) + "(" + elementType->GetName() + ")";
  TRef<IRTTIScope> container;
  auto found = Supports<IRTTIClass>(SearchScopeStack(name, InterfaceIdOf<IRTTIClass>(), container));
  if (found && found->GetElementType() == elementType) return found;
  // The class of this name holds another element class: this element class gets one of its own,
  // kept aside, since the name finds the other.
  TRef<IRTTIClass>* own = nullptr;
  if (found) {
    // The key joins the name with the element class's address, so two classes with equal names get
    // separate collections. The look-up creates an empty slot, filled below once the class exists.
    own = &FCollectionsOfOwnElements[{name, elementType.get()}];
    if (*own) return *own;
  }
  auto cls = MakeRef<TRTTIClass>(PackageQualifiedName(name), baseType, elementType);
  cls->SetInstanceIntf(baseType->GetInstanceIntf());
  cls->SetResolved(true);
  if (own) {
    *own = cls;
  } else {
    // As a member of the package scope the class can be found by name, so the next request for the
    // same element class gets this object while that scope is searched.
    FPackageScope->AddMember(cls);
  }
  return cls;
}

TRef<IRTTIClass> Gello_rev2a_norwYaccClass::ResultCollectionType(const TRef<IRTTIClass>& receiverType,
                                                                const TRef<IRTTIClass>& resultType) {
  if (!receiverType || !resultType) return resultType ? resultType : receiverType;
  // A receiver that already conforms is the more exact type and is kept, as it is when both are of
  // the same kind. Otherwise the result's kind is joined to the receiver's element: Set(Integer)
  // with a result of Sequence(T) gives Sequence(Integer).
  if (receiverType->IsClass(resultType)) return receiverType;
  const TRef<IRTTIClass> kinds[] = {FGlobals->Get_Sequence(), FGlobals->Get_Set(), FGlobals->Get_Bag()};
  for (const TRef<IRTTIClass>& kind : kinds)
    if (receiverType->IsClass(kind) && resultType->IsClass(kind)) return receiverType;
  // A receiver that holds no elements has none to give the result: it stays a collection of T.
  TRef<IRTTIClass> element = receiverType->GetElementType();
  if (!element) return resultType;
  TRef<IRTTIClass> base = resultType->IsClass(kinds[0]) ? kinds[0] : resultType->IsClass(kinds[1]) ? kinds[1] : kinds[2];
  return NewCollection(base, element);
}

TRef<IRTTIClass> Gello_rev2a_norwYaccClass::CallCollectionType(const TRef<IRTTIMethod>& method,
                                                              const TRef<IRTTIClass>& receiverType,
                                                              const TRef<IRTTIClass>& resultType,
                                                              const TRef<IRTTIElementList>& args,
                                                              SSYaccStackElement* at) {
  TRef<IRTTIClass> type = ResultCollectionType(receiverType, resultType);
  const int count = args ? args->GetCount() : 0;
  if (!method || !GelloBuildsFromArgument(method->GetName()) || count == 0 || !type || !type->IsCollection())
    return type;
  TRef<IRTTIClass> element = type->GetElementType();
  // The last argument is the one that counts as added. If it is not a value, GelloAddedClass is
  // asked with a null class.
  auto last = Supports<IRTTIValue>(args->GetItems(count - 1));
  TRef<IRTTIClass> added = GelloAddedClass(method->GetName(), last ? last->GetValueType() : nullptr);
  // A receiver of the template's element class keeps it, as does one given no element class (an
  // empty literal's elements).
  if (!element || !added || element->IsGeneric() || IsUntypedClass(added) || added->IsGeneric() ||
      ConformsTo(added, element))
    return type;
  const TRef<IRTTIClass> base = type->IsClass(FGlobals->Get_Sequence()) ? FGlobals->Get_Sequence()
                                : type->IsClass(FGlobals->Get_Set())    ? FGlobals->Get_Set()
                                                                        : FGlobals->Get_Bag();
  // A receiver of no element class yet (an empty literal's) takes the added one's, as a literal
  // takes its first element's.
  if (IsUntypedClass(element)) return NewCollection(base, added);
  // The added class does not conform to the element class, so the result is built on a wider class
  // that takes both. This is a warning, not an error, and the call keeps a usable type.
  TRef<IRTTIClass> widened = WidenedElementType(element, added);
  CompileError(at, kGelloDemotedElementClass + widened->GetName(), ekWarning);
  return NewCollection(base, widened);
}

// Covers the loose cases alone: a value of type T, or an untyped collection of the same class kind
// as the target. Integer into Integer gives false here, so ordinary conformance has to be tested
// separately.
bool Gello_rev2a_norwYaccClass::AssignCompat(const TRef<IRTTIClass>& targetType, const TRef<IRTTIClass>& valueType) {
  if (!valueType) return false;
  const TRef<IRTTIClass> genericT = FGlobals->Get_T();
  if (valueType == genericT) return true;
  // An empty literal (`Sequence{}`, element type _Untyped) starts a typed collection too, as an
  // accumulator or a let does; refusing it rejected the usual way to begin one.
  const TRef<IRTTIClass> elementType = valueType->GetElementType();
  return targetType && targetType->IsCollection() && targetType->GetClassKind() == valueType->GetClassKind() &&
         (elementType == genericT || IsUntypedClass(elementType));
}

std::string Gello_rev2a_norwYaccClass::IncompatibleTypes(const TRef<IRTTIClass>& targetType,
                                                         const TRef<IRTTIClass>& valueType,
                                                         const std::string& plain) {
  const std::string targetInFull = ClassNameInFull(targetType);
  const std::string valueInFull = ClassNameInFull(valueType);
  // When the full names equal the short ones they would add nothing, and the caller's plain text
  // is returned. Otherwise the message gives both in full, to tell apart classes whose short names
  // may look alike.
  if (targetInFull == (targetType ? targetType->GetName() : std::string()) &&
      valueInFull == (valueType ? valueType->GetName() : std::string()))
    return plain;
  return "incompatible types: " + valueInFull + " does not conform to " + targetInFull;
}

bool Gello_rev2a_norwYaccClass::IsClassCompatible(const TRef<IRTTIClass>& formalType,
                                                  const TRef<IRTTIClass>& actualType) {
  if (!formalType || !actualType) return false;
  TRef<IRTTIClass> genericT = FGlobals->Get_T();
  if (formalType.get() == genericT.get()) return true;
  if (formalType->IsCollection()) {
    bool result = actualType->IsClass(formalType);
    TRef<IRTTIClass> formalElement = formalType->GetImmediateElementType();
    // A formal element of T accepts whatever the actual collection holds, so Sequence(Integer)
    // passes for Sequence(T) on the first test. For other elements the actual element class must
    // conform as well, and a missing one fails.
    if (result && formalElement.get() != genericT.get()) {
      TRef<IRTTIClass> actualElement = actualType->GetElementType();
      result = actualElement && formalElement && actualElement->IsClass(formalElement);
    }
    return result;
  }
  return actualType->IsClass(formalType);
}

bool Gello_rev2a_norwYaccClass::IsConstant(IRTTIValue* value) { return value && value->IsConstant(); }

std::string Gello_rev2a_norwYaccClass::PackageQualifiedName(const std::string& name) {
  // In a package named Main, "Set(Integer)" becomes "Main::Set(Integer)"; with no package scope
  // the name begins with "::".
  return (FPackageScope ? FPackageScope->GetName() : std::string()) + "::" + name;
}

void Gello_rev2a_norwYaccClass::DoCompilerStatus(const std::string& msg) {
  if (FOnCompilerStatus) FOnCompilerStatus(msg);
}

void Gello_rev2a_norwYaccClass::SetHint(const TRef<IRTTIScope>& scope, const TRef<IRTTIClass>& cls,
                                        THintKinds kinds) {
  FHintScope = scope;
  FHintClass = cls;
  FHintKind = kinds;
}

std::string Gello_rev2a_norwYaccClass::PrintProduction(SSYaccStackElement* node) const {
  // Terminals and null nodes have no production and give an empty string. Others read like
  // "ImportList::= ImportName", with missing children left out.
  if (!node || node->Symbol() < grammar::kFirstNonterminal) return std::string();
  std::string text = SymbolToString(node->Symbol()) + "::=";
  for (int i = 0; i < node->SubTreeSize(); ++i) {
    if (SSYaccStackElement* child = node->GetSubTree(i)) text += " " + SymbolToString(child->Symbol());
  }
  return text;
}

// ---------------------------------------------------------------------------------------------

void Gello_rev2a_norwYaccClass::DeclarativesAndImports(int production, TGelloTreeElement& result) {
  // The cases are production numbers of the grammar, so they must change with it. El(n) is the
  // n-th symbol on the right-hand side, counted from 0 and including tokens such as IN or the
  // comma.
  switch (production) {
    case 3:  // OuterExpression_1 ::= OuterExpression_1 Declarative
      // Elem is null after an import, because production 13 clears it, and so imports do not enter
      // the list of declarations.
      if (El(1)->Elem) {
        if (!result.Elems) result.Elems = NewElementList();
        result.Elems->Add(El(1)->Elem);
      }
      return;
    case 4:  // OuterExpression_1 ::= Declarative
      result.Elems = NewElementList();
      if (El(0)->Elem) result.Elems->Add(El(0)->Elem);
      return;
    case 6:  // OuterExpression_2 ::= IN Expression
      result.NodeType = El(1)->NodeType;
      result.NodeValue = El(1)->NodeValue;
      return;
    case 9: {  // OuterExpression ::= OuterExpression_1 OuterExpression_2
      TRef<IRTTIElementList> declarations = El(0)->Elems ? El(0)->Elems : NewElementList();
      result.NodeType = El(1)->NodeType;
      // The statements node takes the type of the final expression. Missing declarations are
      // passed as an empty list, not as null.
      result.NodeValue = MakeRef<TRTTIStatements>(result.NodeType, declarations, El(1)->NodeValue);
      AttachDebugInfo(result.NodeValue.get(), El(1));
      return;
    }
    case 13:  // Declarative ::= ImportStatement; an import is no declaration
      if (El(0)->Elems) FMainScope->GetImports()->Include(El(0)->Elems);
      result.Elems = nullptr;
      result.Elem = nullptr;
      SetHint(nullptr, nullptr, HintKinds(kindVars));
      return;
    case 25:  // ImportStatement_1 ::= IMPORTS
      // The hint changes as soon as the keyword is reduced, so it offers packages while the names
      // are being read. Production 13 turns it back to variables.
      SetHint(Supports<IRTTIScope>(BaseGlobals()), nullptr, HintKinds(kindPackages));
      return;
    case 26:  // ImportStatement ::= ImportStatement_1 ImportList
      result.Elems = El(1)->Elems;
      return;
    case 27:  // ImportList ::= ImportList , ImportName
      if (!result.Elems) result.Elems = NewElementList();
      result.Elems->Add(MakeRef<TRTTIElement>(El(2)->GetValue()));
      return;
    case 28:  // ImportList ::= ImportName
      result.Elems = NewElementList();
      result.Elems->Add(MakeRef<TRTTIElement>(El(0)->GetValue()));
      return;
    case 30:  // ImportName ::= Name EQUAL TupleLiteral
      // Nothing reads the parameters yet: say so rather than drop them silently.
      CompileError(El(2), kImportParametersIgnored, ekWarning);
      [[fallthrough]];
    case 31: {  // ImportName ::= Name
      const std::string name = El(0)->GetValue();
      // The name is stored in the result because the ImportList productions read it from there. A
      // package already in the globals is not imported again but is still listed.
      result.SetValue(name);
      if (!FGlobals->Find(name, InterfaceIdOf<IRTTIPackage>())) ImportPackage(El(0), name, true, std::string());
      return;
    }
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------------------

void Gello_rev2a_norwYaccClass::FinishMainBlock(TGelloTreeElement& result) {
  // Cleared first, so a block without a final expression leaves no result class from an earlier
  // one.
  FResultClass = nullptr;
  FMainValue = result.NodeValue;
  if (result.NodeValue && FMainScope) {
    FMainScope->SetMainBlock(result.NodeValue);
    FMainValue = FMainScope->GetMainBlock();
    if (auto* statements = dynamic_cast<IRTTIStatements*>(FMainValue.get())) {
      if (statements->GetReturnValue()) {
        FResultClass = statements->GetReturnValue()->GetValueType();
      } else if (!FIsPackage) {
        CompileError(result.GetTail(), kFinalExpressionMissing, ekWarning);
      }
    }
  }
  // Output is saved for a named module that compiled without errors, is not a package and was not
  // merely checked for syntax. For "rules/bmi.gello" the name is "rules/bmi.gello_output".
  if (!FModuleURI.empty() && FErrorCount == 0 && !FSyntaxOnly && !FIsPackage && FMainScope) {
    const std::string outputName =
        ExtractFilePath(FModuleURI) + ExtractFileNameWithoutExt(FModuleURI) + ".gello_output";
    PackageManager()->SavePackage(FMainScope, outputName);
  }
}

}  // namespace halyard
