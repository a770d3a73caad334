/*
 * Builds, resolves, clears and prints the expression nodes that refer to the model. Resolve runs
 * the base step first and then passes the receiver, and a call's arguments, to ResolvePart; the
 * bound method or property is not passed on. Clear works the other way round, dropping the node's
 * own references before the base clears the rest. Printing recurses through the receiver, so a
 * chain of nodes reads from left to right.
 */
#include "rtti/values/RttiReferences.h"

#include <utility>

#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

namespace {

// The receiver's short text and "." before a member's name, nothing without a receiver.
std::string ReceiverPrefix(const TRef<IRTTIValue>& classref) {
  // A receiver that prints as "a.b" gives "a.b.", so a call of f on it becomes "a.b.f()".
  return classref ? classref->Print(style_gello, false, 0) + "." : std::string();
}

}  // namespace

TRTTIMethodCall::TRTTIMethodCall(const std::string& name, const TRef<IRTTIClass>& valueType,
                                 const TRef<IRTTIValue>& classref,
                                 const TRef<IRTTIElementList>& params,
                                 const TRef<IRTTIMethod>& methodref)
    : TRTTIValue(valueType) {
  // An empty name is not set, which leaves the element with whatever name the base gave it.
  if (!name.empty()) SetName(name);
  Setclassref(classref);
  Setparams(params);
  Setmethodref(methodref);
}

void TRTTIMethodCall::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  ResolvePart(Fparams, scope);
  ResolvePart(Fclassref, scope);
}

bool TRTTIMethodCall::IsLambda() {
  // Without a receiver, or with one that has no value type, the call counts as an ordinary one.
  if (!Fclassref) return false;
  TRef<IRTTIClass> receiverType = Fclassref->GetValueType();
  return receiverType && receiverType->IsLambda();
}

void TRTTIMethodCall::Clear() {
  Fclassref = nullptr;
  Fmethodref = nullptr;
  Fparams = nullptr;
  TRTTIValue::Clear();
}

std::string TRTTIMethodCall::Print(TOutputStyle, bool, int) {
  std::string text = ReceiverPrefix(Fclassref) + GetName() + "(";
  if (Fparams) {
    for (int index = 0; index < Fparams->GetCount(); ++index) {
      // The separator is added before the null check, so a null argument keeps its place: a, null,
      // b prints as "f(a, , b)".
      if (index) text += ", ";
      if (TRef<IRTTIElement> param = Fparams->GetItems(index)) {
        text += param->Print(style_gello, false, 0);
      }
    }
  }
  return text + ")";
}

TRTTIPropertyRef::TRTTIPropertyRef(const std::string& name, const TRef<IRTTIClass>& valueType,
                                   const TRef<IRTTIProperty>& propertyref,
                                   const TRef<IRTTIValue>& classref)
    : TRTTIValue(valueType) {
  if (!name.empty()) SetName(name);
  Setpropertyref(propertyref);
  Setclassref(classref);
}

void TRTTIPropertyRef::Clear() {
  Fclassref = nullptr;
  Fpropertyref = nullptr;
  TRTTIValue::Clear();
}

void TRTTIPropertyRef::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  ResolvePart(Fclassref, scope);
}

std::string TRTTIPropertyRef::Print(TOutputStyle, bool, int) {
  // With receiver "a", own name "x" and a property named "size", the text is "a.size".
  return ReceiverPrefix(Fclassref) + (Fpropertyref ? Fpropertyref->GetName() : GetName());
}

std::string TRTTIClassLiteral::Print(TOutputStyle, bool, int) {
  TRef<IRTTIClass> named = GetValueType();
  // A literal without a value type prints as empty text.
  return named ? named->GetName() : std::string();
}

TRTTIMethodRef::TRTTIMethodRef(const std::string& name, const TRef<IRTTIClass>& valueType,
                               const TRef<IRTTIValue>& classref)
    : TRTTIValue(valueType) {
  if (!name.empty()) SetName(name);
  Setclassref(classref);
}

void TRTTIMethodRef::Clear() {
  Fclassref = nullptr;
  TRTTIValue::Clear();
}

void TRTTIMethodRef::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  ResolvePart(Fclassref, scope);
}

}  // namespace halyard
