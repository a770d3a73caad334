// Methods: signatures, resolution and the walk over their types.
#include "rtti/model/RTTIMethod.h"

#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

// Keeps a method's parameter list, result type and result value, and answers conformance questions
// through the result type. Compatible and Derives hand the question to that type, while Resolve,
// WalkClasses and SerializeParts also cover the parameters. FParams is never null once
// constructed: the constructor and SetParams both put an empty list in place of null, and Clear
// empties the list but keeps it, so the loops use it untested.
TRTTIMethod::TRTTIMethod(const std::string& name, const TRef<IRTTIClass>& resultType,
                         const TRef<IRTTIElementList>& params)
    : TRTTIElement(name), FParams(params ? params : NewElementList()),
      FResultType(resultType) {}

TRTTIMethod::~TRTTIMethod() { TRTTIMethod::Clear(); }

void TRTTIMethod::SetParams(const TRef<IRTTIElementList>& value) {
  FParams = value ? value : NewElementList();
}

void TRTTIMethod::Clear() {
  FResultType = nullptr;
  FResultValue = nullptr;
  if (FParams) FParams->Reset();
}

// A method without a result type conforms to no class.
bool TRTTIMethod::Compatible(const TRef<IRTTIClass>& aClass) {
  return FResultType && FResultType->Compatible(aClass);
}

bool TRTTIMethod::Derives(const TRef<IRTTIClass>& aClass, const TRef<IRTTIElementList>& closure) {
  return FResultType && FResultType->Derives(aClass, closure);
}

// Parameter names play no part: the counts, the types position by position and then the result
// types must match. A parameter that is no property or has no type counts as null, and null equals
// null.
bool TRTTIMethod::SameSignature(const TRef<IRTTIMethod>& other) {
  if (!other) return false;
  TRef<IRTTIElementList> theirs = other->GetParams();
  int count = FParams->GetCount();
  if (!theirs || theirs->GetCount() != count) return false;
  for (int index = 0; index < count; ++index) {
    TRef<IRTTIProperty> mine = Supports<IRTTIProperty>(FParams->GetItems(index));
    TRef<IRTTIProperty> their = Supports<IRTTIProperty>(theirs->GetItems(index));
    TRef<IRTTIClass> myType = mine ? mine->GetPropertyType() : nullptr;
    TRef<IRTTIClass> theirType = their ? their->GetPropertyType() : nullptr;
    if (myType != theirType) return false;
  }
  return FResultType == other->GetResultType();
}

void TRTTIMethod::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIElement::Resolve(scope);
  ResolvePart(FParams, scope);
  ResolveClass(scope, FResultType);
  ResolvePart(FResultValue, scope);
}

void TRTTIMethod::WalkClasses(const TRef<IRTTIElementList>& closure) {
  int count = FParams->GetCount();
  for (int index = 0; index < count; ++index) {
    if (TRef<IRTTIElement> param = FParams->GetItems(index)) param->WalkClasses(closure);
  }
  if (FResultType) FResultType->WalkClasses(closure);
}

void TRTTIMethod::SerializeParts(const TRef<IRTTISerializer>& serializer) {
  serializer->SerializeName(GetName());
  // The reference is sent even when the result type is null, so it comes between the name and the
  // parameters in either case.
  serializer->SerializeReference(TRef<IInterface>(static_cast<IInterface*>(FResultType.get())));
  int count = FParams->GetCount();
  for (int index = 0; index < count; ++index) {
    if (TRef<IRTTIElement> param = FParams->GetItems(index)) param->SerializeParts(serializer);
  }
}

}  // namespace halyard
