// The GELLO compiler's operators: constant folding over literal operands and resolution to an
// operator method of the operand's class.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/SysUtils.h"
#include "gello/GelloLetConstant.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/model/RTTITypes.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

namespace {

constexpr const char* kErrorInCalculation = "error in calculation";
constexpr const char* kDivideByZero = "divide by zero";

// A folded computation that cannot give a value.
class ECalculation : public Exception {
 public:
  using Exception::Exception;
};

IRTTILiteral* AsLiteral(const TRef<IRTTIValue>& value) { return dynamic_cast<IRTTILiteral*>(value.get()); }

std::string LiteralText(const TRef<IRTTIValue>& value) { return AsLiteral(value)->GetasString(); }

// Decimal text to a signed 64-bit integer, all of it.
std::int64_t ReadInteger(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end || text.empty()) throw ECalculation("'" + text + "' is not a valid integer value");
  return value;
}

double ReadReal(const TRef<IRTTIValue>& value) { return StringToReal(LiteralText(value)); }

// The null literal, or a constant let whose value is it (through lets of lets). Known by the
// literal's class, never by its text: a String may hold "null".
bool IsNullOperand(TRef<IRTTIValue> value) {
  while (TRef<IRTTIValue> let = GelloLetConstantValue(value)) value = let;
  return dynamic_cast<TRTTINullLiteral*>(value.get()) != nullptr;
}

// A constant let whose value is the null literal: no value to compute with, in any group. (The
// null literal itself is read as the numeric groups read it, and refused there.)
bool IsNullLet(const TRef<IRTTIValue>& value) { return GelloLetConstantValue(value) && IsNullOperand(value); }

// Rounded to the nearest integer, ties to even; it must fit in 64 bits.
std::int64_t RoundToInteger(double value) {
  const double rounded = std::nearbyint(value);
  constexpr double kTwo63 = 9223372036854775808.0;
  if (!(rounded >= -kTwo63 && rounded < kTwo63)) throw ECalculation("integer overflow");
  return static_cast<std::int64_t>(rounded);
}

// Row: left operand, column: right operand, both in the order false, true, unknown.
constexpr TRTTIExtendedBoolean kAnd[3][3] = {{rtti_false, rtti_false, rtti_false},
                                             {rtti_false, rtti_true, rtti_unknown},
                                             {rtti_false, rtti_unknown, rtti_unknown}};
constexpr TRTTIExtendedBoolean kOr[3][3] = {{rtti_false, rtti_true, rtti_unknown},
                                            {rtti_true, rtti_true, rtti_true},
                                            {rtti_unknown, rtti_true, rtti_unknown}};
constexpr TRTTIExtendedBoolean kXor[3][3] = {{rtti_false, rtti_true, rtti_unknown},
                                             {rtti_true, rtti_false, rtti_unknown},
                                             {rtti_unknown, rtti_unknown, rtti_unknown}};

TRTTIExtendedBoolean Not(TRTTIExtendedBoolean value) {
  return value == rtti_true ? rtti_false : value == rtti_false ? rtti_true : rtti_unknown;
}

// The first method named `name` among the members of `type` or its ancestors that `accepts`.
template <typename Accepts>
TRef<IRTTIMethod> FindOperatorMethod(TRef<IRTTIClass> type, const std::string& name, Accepts accepts) {
  for (; type; type = type->GetAncestor()) {
    TRef<IRTTIElementList> members = type->GetMembers();
    const int count = members ? members->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
      TRef<IRTTIElement> member = members->GetItems(i);
      if (!member || member->GetName() != name) continue;
      if (auto method = Supports<IRTTIMethod>(member); method && accepts(method)) return method;
    }
  }
  return nullptr;
}

int ParamCount(const TRef<IRTTIMethod>& method) {
  TRef<IRTTIElementList> params = method->GetParams();
  return params ? params->GetCount() : 0;
}

}  // namespace

void Gello_rev2a_norwYaccClass::UnaryOp(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* OpElem,
                                        TGelloTreeElement* X) {
  if (!X->NodeType) return;
  // A constant let of null is left to the machine, which answers as for a null the run computes.
  if (AsLiteral(X->NodeValue) && !IsNullLet(X->NodeValue)) {
    try {
      if (op == "-" && ConformsTo(X->NodeType, FGlobals->Get_Integer())) {
        R.NodeType = FGlobals->Get_Integer();
        const auto value = static_cast<std::uint64_t>(ReadInteger(LiteralText(X->NodeValue)));
        R.NodeValue = MakeRef<TRTTIIntegerLiteral>(R.NodeType, static_cast<std::int64_t>(0 - value));
        return;
      }
      if (op == "-" && ConformsTo(X->NodeType, FGlobals->Get_Real())) {
        R.NodeType = FGlobals->Get_Real();
        R.NodeValue = MakeRef<TRTTIRealLiteral>(R.NodeType, -ReadReal(X->NodeValue));
        return;
      }
      if (op == "not" && ConformsTo(X->NodeType, FGlobals->Get_Boolean())) {
        R.NodeType = FGlobals->Get_Boolean();
        R.NodeValue =
            MakeRef<TRTTIBooleanLiteral>(R.NodeType, Not(StringToExtendedBoolean(LiteralText(X->NodeValue))));
        return;
      }
    } catch (const Exception&) {
      CompileError(X, kErrorInCalculation, ekError);
      return;
    }
  }
  TRef<IRTTIMethod> method =
      FindOperatorMethod(X->NodeType, op, [](const TRef<IRTTIMethod>& m) { return ParamCount(m) == 0; });
  if (method) {
    R.NodeType = method->GetResultType();
    R.NodeValue = MakeRef<TRTTIMethodCall>(op, method->GetResultType(), X->NodeValue, NewElementList(), method);
    AttachDebugInfo(R.NodeValue.get(), OpElem);
    return;
  }
  CompileError(X, "unary operator " + op + " <" + X->NodeType->GetName() + "> is not supported.", ekError);
  R.NodeType = nullptr;
}

// Folds two literal operands; false when no group folded them (R may still have a type).
bool Gello_rev2a_norwYaccClass::FoldBinary(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* A,
                                           TGelloTreeElement* B) {
  const TRef<IRTTIClass>& left = A->NodeType;
  const TRef<IRTTIClass>& right = B->NodeType;
  auto both = [&](const TRef<IRTTIClass>& type) { return ConformsTo(left, type) && ConformsTo(right, type); };
  // A constant let of null is left to the machine, which answers as for a null the run computes.
  if (IsNullLet(A->NodeValue) || IsNullLet(B->NodeValue)) return false;
  try {
    if (both(FGlobals->Get_Integer())) {
      const TRef<IRTTIClass> type = FGlobals->Get_Integer();
      auto result = [&](std::int64_t value) {
        R.NodeValue = MakeRef<TRTTIIntegerLiteral>(type, value);
        return true;
      };
      if (op == "+" || op == "-" || op == "*") {
        R.NodeType = type;
        const double a = ReadReal(A->NodeValue);
        const double b = ReadReal(B->NodeValue);
        return result(RoundToInteger(op == "+" ? a + b : op == "-" ? a - b : a * b));
      }
      if (op == "div" || op == "mod") {
        R.NodeType = type;
        const std::int64_t a = ReadInteger(LiteralText(A->NodeValue));
        const std::int64_t b = ReadInteger(LiteralText(B->NodeValue));
        if (b == 0) {
          CompileError(B, kDivideByZero, ekError);
        } else {
          if (a == std::numeric_limits<std::int64_t>::min() && b == -1) throw ECalculation("integer overflow");
          return result(op == "div" ? a / b : a % b);
        }
      } else if (op == "min" || op == "max") {
        R.NodeType = type;
        const std::int64_t a = ReadInteger(LiteralText(A->NodeValue));
        const std::int64_t b = ReadInteger(LiteralText(B->NodeValue));
        return result(op == "min" ? std::min(a, b) : std::max(a, b));
      }
    }
    if (both(FGlobals->Get_Real())) {
      const bool arithmetic = op == "+" || op == "-" || op == "*" || op == "/" || op == "min" || op == "max";
      const bool comparison = op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
      if (arithmetic || comparison) {
        R.NodeType = arithmetic ? FGlobals->Get_Real() : FGlobals->Get_Boolean();
        const double a = ReadReal(A->NodeValue);
        const double b = ReadReal(B->NodeValue);
        if (comparison) {
          const bool value = op == "=" ? a == b : op == "<>" ? a != b : op == "<" ? a < b : op == ">" ? a > b
                                                                      : op == "<=" ? a <= b : a >= b;
          R.NodeValue = MakeRef<TRTTIBooleanLiteral>(R.NodeType, value);
          return true;
        }
        if (op == "/" && b == 0) {
          CompileError(B, kDivideByZero, ekError);
        } else {
          double value = 0;
          if (op == "+") value = a + b;
          else if (op == "-") value = a - b;
          else if (op == "*") value = a * b;
          else if (op == "/") value = a / b;
          else if (op == "min") value = b > a ? a : b;
          else value = a > b ? a : b;
          // A result past the largest Real is not folded: the rule computes it when run, where
          // the Real operation answers undefined with the reason ("Floating point overflow").
          if (std::isinf(value) && std::isfinite(a) && std::isfinite(b)) return false;
          R.NodeValue = MakeRef<TRTTIRealLiteral>(R.NodeType, value);
          return true;
        }
      }
    }
  } catch (const Exception&) {
    CompileError(A, kErrorInCalculation, ekError);
    throw ECalculation(kErrorInCalculation);
  }
  // A null operand is no value to compute with: the Boolean and String operators over it are
  // left to the machine, which answers as for a null the run computes.
  if (IsNullOperand(A->NodeValue) || IsNullOperand(B->NodeValue)) return false;
  if (both(FGlobals->Get_Boolean()) && (op == "and" || op == "or" || op == "xor" || op == "=" || op == "<>")) {
    R.NodeType = FGlobals->Get_Boolean();
    const TRTTIExtendedBoolean a = StringToExtendedBoolean(LiteralText(A->NodeValue));
    const TRTTIExtendedBoolean b = StringToExtendedBoolean(LiteralText(B->NodeValue));
    TRTTIExtendedBoolean value;
    if (op == "and") value = kAnd[a][b];
    else if (op == "or") value = kOr[a][b];
    else if (op == "xor") value = kXor[a][b];
    else value = (a == b) == (op == "=") ? rtti_true : rtti_false;
    R.NodeValue = MakeRef<TRTTIBooleanLiteral>(R.NodeType, value);
    return true;
  }
  if (both(FGlobals->Get_String()) && op == "+") {
    R.NodeType = FGlobals->Get_String();
    try {
      R.NodeValue = MakeRef<TRTTIStringLiteral>(R.NodeType, LiteralText(A->NodeValue) + LiteralText(B->NodeValue));
    } catch (const Exception&) {
      CompileError(A, kErrorInCalculation, ekError);
      throw ECalculation(kErrorInCalculation);
    }
    return true;
  }
  return false;
}

void Gello_rev2a_norwYaccClass::BinaryOp(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* A,
                                         TGelloTreeElement* OpElem, TGelloTreeElement* B) {
  if (!A->NodeType || !B->NodeType) return;
  if (AsLiteral(A->NodeValue) && AsLiteral(B->NodeValue)) {
    try {
      if (FoldBinary(op, R, A, B)) return;
    } catch (const ECalculation&) {
      return;
    }
  }
  // "=" and "<>" of two Booleans not both folded above are the Boolean's two-valued methods,
  // whichever side a literal stands on: `x = true` is not `x`, for over an unknown `x` it is
  // false, as `true = x` is. (Both operands constants the fold reads were folded above.)
  const TRef<IRTTIClass>& right = B->NodeType;
  TRef<IRTTIMethod> method = FindOperatorMethod(A->NodeType, op, [&](const TRef<IRTTIMethod>& m) {
    if (ParamCount(m) != 1) return false;
    auto param = Supports<IRTTIProperty>(m->GetParams()->GetItems(0));
    return param && right->IsClass(param->GetPropertyType());
  });
  if (method) {
    // A collection of T made by an operator on a collection holds the operand's elements.
    TRef<IRTTIClass> resultType = method->GetResultType();
    R.NodeType = resultType;
    TRef<IRTTIClass> operandElement = A->NodeType->IsCollection() ? A->NodeType->GetElementType() : nullptr;
    if (operandElement && resultType && resultType->IsCollection() &&
        resultType->GetElementType() == FGlobals->Get_T())
      R.NodeType = NewCollection(resultType, operandElement);
    TRef<IRTTIElementList> args = NewElementList();
    args->Add(B->NodeValue);
    R.NodeValue = MakeRef<TRTTIMethodCall>(op, resultType, A->NodeValue, args, method);
    AttachDebugInfo(R.NodeValue.get(), OpElem);
    return;
  }
  CompileError(A, "binary operator <" + A->NodeType->GetName() + "> " + op + " <" + B->NodeType->GetName() +
                      "> is not supported.",
               ekError);
  R.NodeType = nullptr;
}

}  // namespace halyard
