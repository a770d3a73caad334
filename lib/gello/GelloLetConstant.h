// A reference to a read-only let whose value is a constant stands for the value itself. Where
// the value's own class is not the let's class or a descendant of it (null, of the null literal's
// class, in a Boolean let; a Sequence of Integers in a let declared a Sequence of Reals; an
// enumeration's text), the reference is the value as the let's class: the code builder builds
// the value with the let's class as its place, as it builds the let itself, and makes the calls
// on it as on the let's class, as for a let computed at run time. A reference to a let of a
// tuple, a collection or a conditional is always marked as the let's (TGelloLetValue), so that
// the builder makes the let's one value wherever it is named.
#pragma once

#include <string>
#include <utility>

#include "rtti/model/RTTIProperty.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

class TGelloLetConstant {
 public:
  explicit TGelloLetConstant(TRef<IRTTIValue> value) : FValue(std::move(value)) {}
  virtual ~TGelloLetConstant() = default;
  const TRef<IRTTIValue>& GetLetValue() const { return FValue; }

 protected:
  TRef<IRTTIValue> FValue;
};

// Of a literal: itself a literal of the value's text, which the operators fold (or refuse, for
// null) as they fold the value's.
class TGelloLetLiteral final : public TRTTILiteral, public TGelloLetConstant {
 public:
  TGelloLetLiteral(const TRef<IRTTIClass>& letClass, const TRef<IRTTIValue>& value)
      : TRTTILiteral(letClass), TGelloLetConstant(value) {}

  std::string GetasString() override {
    auto* literal = dynamic_cast<IRTTILiteral*>(FValue.get());
    return literal ? literal->GetasString() : std::string();
  }
  void SetasString(const std::string&) override {}
  std::string Print(TOutputStyle style, bool full, int indent) override {
    return FValue ? FValue->Print(style, full, indent) : std::string();
  }
  void Clear() override {
    FValue = nullptr;
    TRTTILiteral::Clear();
  }
};

// Of another constant: a collection, a tuple or a conditional of constants.
class TGelloLetValue final : public TRTTIValue, public TGelloLetConstant {
 public:
  TGelloLetValue(const TRef<IRTTIClass>& letClass, const TRef<IRTTIValue>& value)
      : TRTTIValue(letClass), TGelloLetConstant(value) {}

  bool IsConstant() override { return true; }
  std::string Print(TOutputStyle style, bool full, int indent) override {
    return FValue ? FValue->Print(style, full, indent) : std::string();
  }
  void Clear() override {
    FValue = nullptr;
    TRTTIValue::Clear();
  }
};

// What a reference to `let`, read-only and of a constant value, stands for: a literal of the
// let's class is that literal; any other value (a tuple, a collection, a conditional) is marked
// as the let's, so that the code builder makes one value for every reference to it.
inline TRef<IRTTIValue> GelloLetConstantReference(const TRef<IRTTIProperty>& let) {
  TRef<IRTTIValue> value = let->GetPropertyValue();
  TRef<IRTTIClass> declared = let->GetPropertyType();
  TRef<IRTTIClass> own = value ? value->GetValueType() : nullptr;
  const bool literal = dynamic_cast<IRTTILiteral*>(value.get()) != nullptr;
  if (!value || !declared) return value;
  const bool ownClass = own && (own == declared || own->HasAncestor(declared));
  if (literal && ownClass) return value;
  if (literal) return MakeRef<TGelloLetLiteral>(declared, value);
  return MakeRef<TGelloLetValue>(ownClass ? own : declared, value);
}

// The let's value when `value` is such a reference; else null.
inline TRef<IRTTIValue> GelloLetConstantValue(const TRef<IRTTIValue>& value) {
  auto* let = dynamic_cast<TGelloLetConstant*>(value.get());
  return let ? let->GetLetValue() : nullptr;
}

}  // namespace halyard
