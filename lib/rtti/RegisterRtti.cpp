// The class-model library's one registration call.
#include "rtti/RegisterRtti.h"

#include "core/LibraryRegistration.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiClassAlias.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"
#include "util/ebCommon.h"

namespace halyard {

// Fills the element-class registry, so that a reader can turn a kind name such as "Method" into a
// new, empty element. RegisterRtti hands a single callback to gRegistration; the callback
// registers the exception classes, calls GlobalPackageManager and then enters the kind names one
// after another. What the registry stores per name is a maker function taking the element's name:
// an instance of MakeElement for a class that is simply constructed, or MakeGlobals where creation
// has to go through TRTTIGlobals::Create.
#define HALYARD_EXCEPTION_TABLE "rtti/RttiExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

// T needs a default constructor, because the name is applied afterwards with SetName. An empty
// name skips that call, so the element keeps whatever name its constructor gave it.
template <class T>
TRef<IRTTIElement> MakeElement(const std::string& name) {
  auto element = MakeRef<T>();
  if (!name.empty()) element->SetName(name);
  return element;
}

// Globals made by a reader hold their System like any other.
TRef<IRTTIElement> MakeGlobals(const std::string& name) { return TRTTIGlobals::Create(name); }

// A kind that is already present is left as it is, so the maker registered first stays in force.
template <class T>
void RegisterKind(const std::string& kind) {
  // The registry is process-wide; a later registration round finds the kinds in place.
  if (!ElementClassRegistered(kind)) RegisterElementClass(kind, &MakeElement<T>);
}

}  // namespace

void RegisterRtti() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    GlobalPackageManager();
    RegisterKind<TRTTIElement>("Element");
    RegisterKind<TRTTIScope>("Scope");
    RegisterKind<TRTTIPackage>("Package");
    // Repeats the presence test of RegisterKind by hand, because that template can enter nothing
    // but MakeElement<T>, and globals must come from TRTTIGlobals::Create.
    if (!ElementClassRegistered("Globals")) RegisterElementClass("Globals", &MakeGlobals);
    RegisterKind<TRTTIClass>("Class");
    RegisterKind<TRTTIGeneric>("Generic");
    RegisterKind<TRTTIMethod>("Method");
    RegisterKind<TRTTIProperty>("Property");
    RegisterKind<TRTTIValue>("Value");
    RegisterKind<TRTTILiteral>("Literal");
    RegisterKind<TRTTIStringLiteral>("StringLiteral");
    RegisterKind<TRTTIIntegerLiteral>("IntegerLiteral");
    RegisterKind<TRTTIRealLiteral>("RealLiteral");
    RegisterKind<TRTTIBooleanLiteral>("BooleanLiteral");
    RegisterKind<TRTTINullLiteral>("NullLiteral");
    RegisterKind<TRTTIMethodCall>("MethodCall");
    RegisterKind<TRTTIPropertyRef>("PropertyRef");
    RegisterKind<TRTTIClassLiteral>("ClassLiteral");
    RegisterKind<TRTTIMethodRef>("MethodRef");
    RegisterKind<TRTTIClassAlias>("ClassAlias");
    RegisterKind<TRTTIPragma>("Pragma");
    RegisterKind<TRTTIFactory>("Factory");
    RegisterKind<TRTTIStatements>("Statements");
    RegisterKind<TRTTIConditional>("Conditional");
    RegisterKind<TRTTITupleValue>("TupleValue");
    RegisterKind<TRTTICollectionValue>("CollectionValue");
    RegisterKind<TRTTICollectionMethod>("CollectionMethod");
    RegisterKind<TRTTIEnumLiteral>("EnumLiteral");
  });
}

}  // namespace halyard
