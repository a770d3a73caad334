/*
 * Implements the common base of expressions and the literals, whose printing goes through the
 * virtual `GetasString`. Integer and real literals keep a number and a text: the text wins once it
 * is there, and the number only supplies it when it is empty.
 */
#include "rtti/values/RttiValues.h"

#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

namespace {
constexpr std::string_view kNotYetImplemented = "<not-yet-implemented>";
}  // namespace

TRTTIValue::TRTTIValue(const TRef<IRTTIClass>& valueType) : FValueType(valueType) {}

TRTTIValue::~TRTTIValue() = default;

void TRTTIValue::Clear() {
  FValueType = nullptr;
  TRTTIElement::Clear();
}

void TRTTIValue::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIElement::Resolve(scope);
  ResolveClass(scope, FValueType);
  // A value may have no type, and then there is no lambda definition to resolve.
  if (FValueType) {
    ResolvePart(FValueType->GetLambdaDef(), scope);
  }
}

std::string TRTTIValue::Print(TOutputStyle, bool, int) { return std::string(kNotYetImplemented); }

// Serves the literals that don't override it: a null literal prints null, a boolean its
// three-valued text.
std::string TRTTILiteral::Print(TOutputStyle, bool, int) { return GetasString(); }

TRTTIStringLiteral::TRTTIStringLiteral(const TRef<IRTTIClass>& valueType, const std::string& value)
    : TRTTILiteral(valueType), FValue(value) {}

std::string TRTTIStringLiteral::Print(TOutputStyle, bool, int) { return "'" + FValue + "'"; }

TRTTIIntegerLiteral::TRTTIIntegerLiteral(const TRef<IRTTIClass>& valueType, std::int64_t value)
    : TRTTILiteral(valueType), FValue(value) {}

// Only the text is set, so `GetValue` answers 0 here, even for "16".
TRTTIIntegerLiteral::TRTTIIntegerLiteral(const TRef<IRTTIClass>& valueType,
                                         const std::string& value)
    : TRTTILiteral(valueType), FasString(value) {}

std::string TRTTIIntegerLiteral::GetasString() {
  // Empty means not yet written: a literal made from 42 stores "42" on the first read and returns
  // that from then on.
  if (FasString.empty()) FasString = std::to_string(FValue);
  return FasString;
}

void TRTTIIntegerLiteral::SetasString(const std::string& value) {
  // The old number is dropped with the old text, so writing an empty text makes the next read give
  // "0".
  FasString = value;
  FValue = 0;
}

TRTTIRealLiteral::TRTTIRealLiteral(const TRef<IRTTIClass>& valueType, double value)
    : TRTTILiteral(valueType), FValue(value) {}

TRTTIRealLiteral::TRTTIRealLiteral(const TRef<IRTTIClass>& valueType, const std::string& value)
    : TRTTILiteral(valueType), FasString(value) {}

std::string TRTTIRealLiteral::GetasString() {
  if (FasString.empty()) FasString = RealToString(FValue, true);
  return FasString;
}

void TRTTIRealLiteral::SetasString(const std::string& value) {
  FasString = value;
  FValue = 0;
}

TRTTIBooleanLiteral::TRTTIBooleanLiteral(const TRef<IRTTIClass>& valueType,
                                         TRTTIExtendedBoolean value)
    : TRTTILiteral(valueType), FValue(value) {}

// A `bool` can only give true or false; the unknown value needs the other constructor.
TRTTIBooleanLiteral::TRTTIBooleanLiteral(const TRef<IRTTIClass>& valueType, bool value)
    : TRTTILiteral(valueType), FValue(value ? rtti_true : rtti_false) {}

}  // namespace halyard
