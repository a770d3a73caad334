// The GELLO compiler's package statements: a package of the globals opened (or the system
// package compiled into fresh globals), its pragma, imports and constant lets, the check at
// ENDPACKAGE that every class it uses was defined, and, for a module from a file that compiled
// without errors, its ".model" beside the source and its registration with the package
// manager. Pragmas and their arguments.
#include "gello/GelloActionsPackage.h"

#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiClassAlias.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackage.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiValues.h"
#include "util/ebString.h"

namespace halyard {

const char* const kUnknownPragma = "unknown pragma.";
const char* const kLetMustBeConstant = "Let variable must be constant.";
const char* const kPackageFileNameMismatch = "package name does not match package file name";
const char* const kInvalidPackageName = "invalid package name";

namespace {

constexpr const char* kXmlDirective = "xml";
constexpr const char* kModelExtension = ".model";
constexpr const char* kFreshGlobalsName = "Globals";

}  // namespace

bool IsPlainPackageName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

void Gello_rev2a_norwYaccClass::ApplyPragma(IRTTIElement* element, TGelloTreeElement* pragma, const char* message) {
  TRef<IRTTIPragma> value = Supports<IRTTIPragma>(pragma->NodeValue);
  if (!value) return;
  if (value->Getdirective() != kXmlDirective) {
    CompileError(pragma, message, ekError);
    return;
  }
  ApplyXmlPragma(element, value.get(), pragma);
}

void Gello_rev2a_norwYaccClass::PackageAction(int production, TGelloTreeElement& result) {
  switch (production) {
    case 194:  // PackageStatement_1 ::= Pragma, for the package
      ApplyPragma(TopScope().get(), El(0), kUnknownPragma);
      return;
    case 196: {  // PackageStatement_2 ::= ImportStatement
      TRef<IRTTIElementList> names = El(0)->Elems;
      if (!names || !FPackageScope) return;
      if (TRef<IRTTIElementList> imports = FPackageScope->GetImports())
        imports->Include(names);
      else
        FPackageScope->SetImports(names);
      result.Elems = nullptr;
      return;
    }
    case 199: {  // PackageStatement_3 ::= PackageStatement_3 LetStatement: constants only
      TGelloTreeElement* let = El(1);
      TRef<IRTTIProperty> variable = Supports<IRTTIProperty>(let->Elem);
      if (!variable) return;
      if (!IsConstant(variable->GetPropertyValue().get()))
        CompileError(ChildOrSelf(let, 1), kLetMustBeConstant, ekError);
      AddLetVariable(FPackageScope, let);
      result.Elem = nullptr;
      return;
    }
    case 206:
      EndPackage(result);
      return;
    case 207:
      OpenPackage(result);
      return;
    case 249:  // Pragma_1 ::= (empty)
      result.Elems = NewElementList();
      return;
    case 250:  // Pragma_2 ::= Pragma_2 , STRING_LITERAL
    case 251: {  // Pragma_2 ::= STRING_LITERAL
      TGelloTreeElement* text = El(production == 250 ? 2 : 0);
      if (production == 251 || !result.Elems) result.Elems = NewElementList();
      result.Elems->Add(MakeRef<TRTTIStringLiteral>(FGlobals->Get_String(), RemoveQuotes(text->GetValue())));
      return;
    }
    case 252:  // Pragma ::= PRAGMA ID Pragma_1 ]
      result.NodeValue = MakeRef<TRTTIPragma>(FGlobals->Get_String(), El(1)->GetValue(), El(2)->Elems);
      result.SetValue(El(1)->GetValue());
      result.Elems = nullptr;
      return;
    default:
      return;
  }
}

void Gello_rev2a_norwYaccClass::OpenPackage(TGelloTreeElement& result) {
  const std::string name = El(0)->GetValue();
  // The name becomes a file name beside the source: it must not lead anywhere else.
  if (!IsPlainPackageName(name)) CompileError(El(0), kInvalidPackageName, ekError);
  TRef<IRTTIPackage> package = Supports<IRTTIPackage>(FGlobals->Lookup(name, InterfaceIdOf<IRTTIPackage>()));
  if (package && package.get() == FGlobals->Get_System().get()) {
    // The system package itself: compiled into fresh globals of its own.
    TRef<IRTTIGlobals> previous = FGlobals;
    DetachSharedPackages();
    previous->Clear();
    FGlobals = TRTTIGlobals::Create(kFreshGlobalsName);
    package = FGlobals->Get_System();
    for (int i = 0; i < FScopeStack->GetCount(); ++i) {
      TRef<IRTTIElement> item = FScopeStack->GetItems(i);
      if (item.get() == static_cast<IRTTIElement*>(previous.get()))
        FScopeStack->SetItems(i, FGlobals);
      else if (FMainScope && item.get() == static_cast<IRTTIElement*>(FMainScope.get()))
        FScopeStack->SetItems(i, FGlobals->Get_Main());
    }
    ScopesChangedFrom(0);
    FMainScope = FGlobals->Get_Main();
    FMainScope->SetImports(NewElementList());
  }
  if (!package) {
    package = MakeRef<TRTTIPackage>(name);
    FGlobals->GetMembers()->Add(package);
  }
  PushScope(package);
  FPackageScope = package;
  result.Elem = nullptr;
}

void Gello_rev2a_norwYaccClass::EndPackage(TGelloTreeElement& result) {
  TRef<IRTTIPackage> package = Supports<IRTTIPackage>(TopScope());
  if (!package) package = FPackageScope;
  result.Elem = nullptr;
  result.Elems = nullptr;
  result.NodeValue = nullptr;
  if (!package) return;
  TRef<IRTTIPackage> system = FGlobals->Get_System();
  const bool isSystem = system && package->GetName() == system->GetName();
  TRef<IRTTIElementList> members = package->GetMembers();
  for (int i = 0; !isSystem && i < members->GetCount(); ++i) {
    TRef<IRTTIClass> cls = Supports<IRTTIClass>(members->GetItems(i));
    // An alias reports its own missing class where it is defined.
    if (!cls || Supports<IRTTIClassAlias>(cls) || cls->GetResolved()) continue;
    CompileError(El(6), "Class " + cls->GetName() + " has not been defined.", ekError);
  }
  package->Resolve(Supports<IRTTIScope>(FGlobals));
  if (FSortedModel) members->Sort();
  if (FErrorCount == 0 && !FSyntaxOnly) {
    const std::string name = El(1)->GetValue();
    if (!FModuleURI.empty() && IsPlainPackageName(name)) {
      if (ExtractFileNameWithoutExt(FModuleURI) != name && !FLastPackage)
        CompileError(El(1), kPackageFileNameMismatch, ekWarning);
      PackageManager()->SavePackage(package, ExtractFilePath(FModuleURI) + name + kModelExtension);
    }
    RegisterDeclaredPackage(package);
  }
  // A context statement inside the package left its class above the package: it ends with it.
  while (FScopeStack->GetCount() > 1 && TopScope().get() != static_cast<IRTTIScope*>(package.get())) {
    if (FContextClass && TopScope().get() == static_cast<IRTTIScope*>(FContextClass.get())) FContextClass = nullptr;
    PopScope();
  }
  if (FScopeStack->GetCount() > 1) PopScope();
  FLastPackage = package;
}

}  // namespace halyard
