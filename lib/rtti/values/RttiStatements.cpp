#include "rtti/values/RttiStatements.h"

namespace halyard {

namespace {

bool Constant(const TRef<IRTTIValue>& part) { return part && part->IsConstant(); }

std::string ShortForm(const TRef<IRTTIValue>& part) {
  return part ? part->Print(style_gello, false, 0) : std::string();
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// TRTTIStatements

TRTTIStatements::TRTTIStatements(const TRef<IRTTIClass>& valueType,
                                 const TRef<IRTTIElementList>& declaratives,
                                 const TRef<IRTTIValue>& returnValue)
    : TRTTIValue(valueType) {
  SetDeclaratives(declaratives);
  SetReturnValue(returnValue);
}

void TRTTIStatements::Clear() {
  FDeclaratives = nullptr;
  FReturnValue = nullptr;
  TRTTIValue::Clear();
}

void TRTTIStatements::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  if (FDeclaratives) FDeclaratives->Resolve(scope);
  if (FReturnValue) FReturnValue->Resolve(scope);
}

// ----------------------------------------------------------------------------------------------
// TRTTIConditional

TRTTIConditional::TRTTIConditional(const TRef<IRTTIClass>& valueType,
                                   const TRef<IRTTIValue>& condition,
                                   const TRef<IRTTIValue>& thenPart,
                                   const TRef<IRTTIValue>& elsePart)
    : TRTTIValue(valueType) {
  SetCondition(condition);
  SetThenPart(thenPart);
  SetElsePart(elsePart);
}

void TRTTIConditional::Clear() {
  FCondition = nullptr;
  FThenPart = nullptr;
  FElsePart = nullptr;
  TRTTIValue::Clear();
}

void TRTTIConditional::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  if (FCondition) FCondition->Resolve(scope);
  if (FThenPart) FThenPart->Resolve(scope);
  if (FElsePart) FElsePart->Resolve(scope);
}

bool TRTTIConditional::IsConstant() {
  return Constant(FCondition) && Constant(FThenPart) && Constant(FElsePart);
}

std::string TRTTIConditional::Print(TOutputStyle, bool, int) {
  return "if " + ShortForm(FCondition) + " then " + ShortForm(FThenPart) + " else " +
         ShortForm(FElsePart) + " endif";
}

// ----------------------------------------------------------------------------------------------
// TRTTITupleValue

TRTTITupleValue::TRTTITupleValue(const TRef<IRTTIClass>& valueType,
                                 const TRef<IRTTIValue>& baseReference,
                                 const TRef<IRTTIElementList>& values)
    : TRTTIValue(valueType) {
  SetValues(values);
  SetBaseReference(baseReference);
}

void TRTTITupleValue::Clear() {
  FBaseReference = nullptr;
  FValues = nullptr;
  TRTTIValue::Clear();
}

void TRTTITupleValue::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  if (FValues) FValues->Resolve(scope);
}

bool TRTTITupleValue::IsConstant() {
  if (FBaseReference && !FBaseReference->IsConstant()) return false;
  if (!FValues) return false;
  for (int index = 0; index < FValues->GetCount(); ++index) {
    TRef<IRTTIProperty> member = Supports<IRTTIProperty>(FValues->GetItems(index));
    if (!member || !Constant(member->GetPropertyValue())) return false;
  }
  return true;
}

std::string TRTTITupleValue::Print(TOutputStyle, bool, int) {
  return "Tuple{" + (FValues ? FValues->DelimitedList(",") : std::string()) + "}";
}

// ----------------------------------------------------------------------------------------------
// TRTTICollectionValue

TRTTICollectionValue::TRTTICollectionValue(const TRef<IRTTIClass>& valueType,
                                           const TRef<IRTTIElementList>& elements)
    : TRTTIValue(valueType) {
  SetElements(elements);
}

void TRTTICollectionValue::Clear() {
  FElements = nullptr;
  TRTTIValue::Clear();
}

void TRTTICollectionValue::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  if (FElements) FElements->Resolve(scope);
}

bool TRTTICollectionValue::IsConstant() {
  int count = FElements ? FElements->GetCount() : 0;
  for (int index = 0; index < count; ++index) {
    if (!Constant(Supports<IRTTIValue>(FElements->GetItems(index)))) return false;
  }
  return true;
}

// ----------------------------------------------------------------------------------------------
// TRTTICollectionMethod

TRTTICollectionMethod::TRTTICollectionMethod(const std::string& name,
                                             const TRef<IRTTIClass>& valueType,
                                             const TRef<IRTTIValue>& classref,
                                             const TRef<IRTTIProperty>& iterator,
                                             const TRef<IRTTIProperty>& accum,
                                             const TRef<IRTTIElementList>& params)
    : TRTTIValue(valueType) {
  if (!name.empty()) SetName(name);
  Setclassref(classref);
  Setiterator(iterator);
  Setaccum(accum);
  Setparams(params);
}

void TRTTICollectionMethod::Clear() {
  Faccum = nullptr;
  Fclassref = nullptr;
  Fiterator = nullptr;
  Fparams = nullptr;
  TRTTIValue::Clear();
}

void TRTTICollectionMethod::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  if (Fclassref) Fclassref->Resolve(scope);
  if (Faccum) Faccum->Resolve(scope);
  if (Fiterator) Fiterator->Resolve(scope);
  if (Fparams) Fparams->Resolve(scope);
}

// ----------------------------------------------------------------------------------------------
// TRTTIEnumLiteral

TRTTIEnumLiteral::TRTTIEnumLiteral(const std::string& name, const TRef<IRTTIClass>& valueType,
                                   std::int32_t value)
    : TRTTILiteral(valueType), FValue(value) {
  if (!name.empty()) SetName(name);
}

}  // namespace halyard
