/*
 * Puts a second name on a class by holding one reference and passing class questions on to it.
 * Each forwarder tests that reference first, so an alias with no class gives an empty answer
 * instead of failing. The reference comes from the constructor or SetActualClass and may start as
 * an unresolved placeholder. Resolve then exchanges the placeholder for the class its scope knows
 * under that name, and from then on the same forwarders reach the real class. Clear drops the
 * reference, so a cleared alias needs SetActualClass before it can be resolved again.
 */
#include "rtti/model/RttiClassAlias.h"

#include "core/Exception.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

namespace {

[[noreturn]] void AliasAssertion() { throw EAssertionFailed("Assertion failure"); }

}  // namespace

// An empty class is accepted here, unlike in SetActualClass, so an alias can be made first and
// given its class later. Resolve raises if none has arrived by then.
TRTTIClassAlias::TRTTIClassAlias(const std::string& name, const TRef<IRTTIClass>& actualClass)
    : TRTTIScope(name, true), FActualClass(actualClass) {}

TRTTIClassAlias::~TRTTIClassAlias() = default;

void TRTTIClassAlias::SetActualClass(const TRef<IRTTIClass>& value) {
  // The test comes before the assignment, so a rejected call leaves the earlier class in place.
  if (!value) AliasAssertion();
  FActualClass = value;
}

// The descendant is registered with the actual class, not with the alias. Without a class the call
// is dropped and is not repeated when a class is set later.
void TRTTIClassAlias::AddDescendant(const TRef<IRTTIClass>& aClass) {
  if (FActualClass) FActualClass->AddDescendant(aClass);
}

void TRTTIClassAlias::BuildPropertyList(const TRef<IRTTIElementList>& propList) {
  if (FActualClass) FActualClass->BuildPropertyList(propList);
}

void TRTTIClassAlias::RebuildPropertyList() {
  if (FActualClass) FActualClass->RebuildPropertyList();
}

TRef<IRTTIClassInstance> TRTTIClassAlias::CreateInstance() {
  return FActualClass ? FActualClass->CreateInstance() : nullptr;
}

TRef<IRTTIClassInstance> TRTTIClassAlias::CreateInstanceFromString(const std::string& value) {
  return FActualClass ? FActualClass->CreateInstanceFromString(value) : nullptr;
}

TRef<IRTTIClassInstance> TRTTIClassAlias::CreateNullInstance() {
  return FActualClass ? FActualClass->CreateNullInstance() : nullptr;
}

std::string TRTTIClassAlias::DerivedNamespaceURI() {
  return FActualClass ? FActualClass->DerivedNamespaceURI() : std::string();
}

void TRTTIClassAlias::ClearInstanceFields(const TRef<IRTTIClassInstance>& instance) {
  if (FActualClass) FActualClass->ClearInstanceFields(instance);
}

TRef<IRTTIClass> TRTTIClassAlias::FindDescendant(const std::string& className) {
  return FActualClass ? FActualClass->FindDescendant(className) : nullptr;
}

TRef<IRTTIClass> TRTTIClassAlias::GetElementType() {
  return FActualClass ? FActualClass->GetElementType() : nullptr;
}

TRef<IRTTIClass> TRTTIClassAlias::GetImmediateElementType() {
  return FActualClass ? FActualClass->GetImmediateElementType() : nullptr;
}

// The index goes through unchecked; its valid range is that of the actual class, as
// GetPropertyCount reports it.
TRef<IRTTIProperty> TRTTIClassAlias::GetProperties(int index) {
  return FActualClass ? FActualClass->GetProperties(index) : nullptr;
}

TRef<IRTTIProperty> TRTTIClassAlias::GetPropertyByName(const std::string& name) {
  return FActualClass ? FActualClass->GetPropertyByName(name) : nullptr;
}

const TNativeSlotTable* TRTTIClassAlias::GetLazyLoaderVTable() {
  return FActualClass ? FActualClass->GetLazyLoaderVTable() : nullptr;
}

bool TRTTIClassAlias::HasAncestor(const TRef<IRTTIClass>& anAncestor) {
  return FActualClass && FActualClass->HasAncestor(anAncestor);
}

// The candidate is passed on as it is: if it is itself an alias, it is not unwrapped here.
bool TRTTIClassAlias::IsClass(const TRef<IRTTIClass>& candidate) {
  return FActualClass && FActualClass->IsClass(candidate);
}

bool TRTTIClassAlias::IsCollection() { return FActualClass && FActualClass->IsCollection(); }

bool TRTTIClassAlias::IsConstraint() { return FActualClass && FActualClass->IsConstraint(); }

bool TRTTIClassAlias::IsGeneric() { return FActualClass && FActualClass->IsGeneric(); }

bool TRTTIClassAlias::IsLambda() { return FActualClass && FActualClass->IsLambda(); }

void TRTTIClassAlias::RemoveDescendant(const TRef<IRTTIClass>& aClass) {
  if (FActualClass) FActualClass->RemoveDescendant(aClass);
}

void TRTTIClassAlias::WalkRefs(const TRef<IRTTIElementList>& closure) {
  if (FActualClass) FActualClass->WalkRefs(closure);
}

// The search runs in the actual class alone; methods added to the alias's own scope are not
// considered here.
TRef<IRTTIMethod> TRTTIClassAlias::FindMethod(const std::string& name,
                                              const TRef<IRTTIElementList>& params) {
  return FActualClass ? FActualClass->FindMethod(name, params) : nullptr;
}

TRef<IRTTIScope> TRTTIClassAlias::FindContainer(const TRef<IRTTIElement>& element) {
  return FActualClass ? FActualClass->FindContainer(element) : nullptr;
}

TRef<IRTTIClass> TRTTIClassAlias::GetAncestor() {
  return FActualClass ? FActualClass->GetAncestor() : nullptr;
}

std::string TRTTIClassAlias::GetXMLRTTIName() {
  return FActualClass ? FActualClass->GetXMLRTTIName() : std::string();
}

const TNativeInterfaceDesc* TRTTIClassAlias::GetNativeType() {
  return FActualClass ? FActualClass->GetNativeType() : nullptr;
}

TRef<IRTTIElementList> TRTTIClassAlias::GetEnums() {
  return FActualClass ? FActualClass->GetEnums() : nullptr;
}

const TInterfaceID* TRTTIClassAlias::GetInstanceIntf() {
  return FActualClass ? FActualClass->GetInstanceIntf() : nullptr;
}

// rtti_undefined does not prove that the alias is empty: a real class can have that kind too, as
// the built-in Collection(T) does.
TRTTIClassKind TRTTIClassAlias::GetClassKind() {
  return FActualClass ? FActualClass->GetClassKind() : rtti_undefined;
}

TRef<IRTTIElementList> TRTTIClassAlias::GetDescendants() {
  return FActualClass ? FActualClass->GetDescendants() : nullptr;
}

const TRTTIInstanceFactory* TRTTIClassAlias::GetInstanceImpl() {
  return FActualClass ? FActualClass->GetInstanceImpl() : nullptr;
}

// With no class the count is 0, so a loop over the properties ends before it asks GetProperties
// for anything.
int TRTTIClassAlias::GetPropertyCount() {
  return FActualClass ? FActualClass->GetPropertyCount() : 0;
}

bool TRTTIClassAlias::GetIsTuple() { return FActualClass && FActualClass->GetIsTuple(); }

TRef<IRTTIMethod> TRTTIClassAlias::GetLambdaDef() {
  return FActualClass ? FActualClass->GetLambdaDef() : nullptr;
}

TRef<IRTTIDebugInfo> TRTTIClassAlias::GetDebugInfo() {
  return FActualClass ? FActualClass->GetDebugInfo() : nullptr;
}

// The alias keeps no resolved state of its own, since SetResolved is ignored; the answer changes
// when the actual class is resolved or exchanged.
bool TRTTIClassAlias::GetResolved() { return FActualClass && FActualClass->GetResolved(); }

void TRTTIClassAlias::Clear() {
  FActualClass = nullptr;
  TRTTIScope::Clear();
}

void TRTTIClassAlias::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIScope::Resolve(scope);
  // An unresolved class is a loader's placeholder for a name: the scope must know the name, or
  // the alias stands for nothing.
  if (scope && FActualClass && !FActualClass->GetResolved()) {
    // Only the name of the placeholder is used: one named "Patient" is replaced by whatever class
    // the scope finds as "Patient". A miss, or an element that is not a class, leaves the
    // reference empty, which raises below. A class that is already resolved is never looked up
    // again, and without a scope the placeholder stays.
    FActualClass = Supports<IRTTIClass>(
        scope->Lookup(FActualClass->GetName(), InterfaceIdOf<IRTTIClass>()));
  }
  if (!FActualClass) AliasAssertion();
}

}  // namespace halyard
