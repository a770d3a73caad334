// The behaviour of ANY, BL, QTY, INT, REAL and PQ, and the package registration.
#include "iso21090/iso_21090_datatypesImpl.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

#include "core/LibraryRegistration.h"
#include "ocl/OCLExceptions.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {

namespace {

constexpr const char* kQTYLtAbstract = "QTY.lt(QTY) is abstract";
constexpr const char* kQTYLeAbstract = "QTY.le(QTY) is abstract";
constexpr const char* kQTYGeAbstract = "QTY.ge(QTY) is abstract";
constexpr const char* kQTYGtAbstract = "QTY.gt(QTY) is abstract";
constexpr const char* kQTYMinusAbstract = "QTY.minus(QTY) is abstract";
constexpr const char* kQTYPlusAbstract = "QTY.plus(QTY) is abstract";
constexpr const char* kQTYIsDifferenceAbstract = "QTY.isDifference(QTY) is abstract";
constexpr const char* kREALLtIncompatible = "REAL.LT(QTY) - incompatible types";
constexpr const char* kREALLeIncompatible = "REAL.LE(QTY) incompatible types";
constexpr const char* kREALGeIncompatible = "REAL.GE(QTY) incompatible types";
constexpr const char* kREALGtIncompatible = "REAL.GT(QTY) incompatible types";
constexpr const char* kREALToInterval = "REAL.toInterval not implemented yet.";
constexpr const char* kPQLtIncompatible = "PQ.LT(QTY) - incompatible types";
constexpr const char* kPQLeIncompatible = "PQ.LE(QTY) incompatible types";
constexpr const char* kPQGeIncompatible = "PQ.GE(QTY) incompatible types";
constexpr const char* kPQGtIncompatible = "PQ.GT(QTY) incompatible types";
constexpr const char* kPQToInterval = "PQ.toInterval not implemented yet.";
// These three end in a blank because GetasString appends the exception message straight after
// them.
constexpr const char* kINTNullText = "<null:INT.value> ";
constexpr const char* kREALNullText = "<null:REAL.value> ";
constexpr const char* kPQNullText = "<null:PQ.measure> ";
constexpr const char* kInterfaceNotSupported = "Interface not supported";

// Answers null both for a null value and for one without the interface, so callers test the result
// once.
template <class I>
TRef<I> As(IInterface* value) {
  return TRef<I>(value ? InterfaceCast<I>(value) : nullptr);
}

// The platform's interface-cast failure for a value of another kind.
template <class I>
TRef<I> CastOrRaise(const TRef<IOCLAny>& value) {
  // A null value would end in the throw as well, so callers answer for an absent other before they
  // come here.
  TRef<I> cast = As<I>(value.get());
  if (!cast) throw EInvalidCast(kInterfaceNotSupported);
  return cast;
}

TRef<IINT> NewINT(const TRef<IOCLInteger>& value) {
  return TRef<IINT>(TINT::CreateValued(value).get());
}
TRef<IREAL> NewREAL(const TRef<IOCLReal>& value) {
  return TRef<IREAL>(TREAL::CreateValued(value).get());
}
TRef<IINT> NullINT() {
  return TRef<IINT>(TINT::CreateNullFlavor(kNullFlavorNI).get());
}
TRef<IREAL> NullREAL() {
  return TRef<IREAL>(TREAL::CreateNullFlavor(kNullFlavorNI).get());
}
TRef<IPQ> NullPQ() {
  return TRef<IPQ>(TPQ::CreateNullFlavor(kNullFlavorNI).get());
}
TRef<IPQ> NewPQ(const TRef<IGelloMeasure>& measure) {
  return TRef<IPQ>(TPQ::CreateValued(measure).get());
}

// The PQ of arithmetic over finite operands: a value past the range of a Real (an infinity) is
// refused as the Real's arithmetic refuses it, a limit.
TRef<IPQ> ComputedPQ(const TRef<IGelloMeasure>& result, bool finiteOperands) {
  // Only a result that left the range during the operation is refused: 1e308 times 10 raises,
  // while an operand that was already infinite passes its infinity on. NaN from finite operands is
  // refused too, since it is not finite.
  if (result && finiteOperands && !std::isfinite(result->ValueOf())) throw EOCLLimitException(kOCLOverflow);
  return NewPQ(result);
}

// A new PQ of op(mine, theirs); null flavour "NI" when either side has no measure.
template <class F>
TRef<IPQ> Combine(const TRef<IGelloMeasure>& theirs, const TRef<IGelloMeasure>& mine, F op) {
  // The parameters come as theirs, mine, but op receives mine first. The order matters for minus
  // and divide: 5 g minus 3 g must call op(5 g, 3 g).
  if (!theirs || !mine) return NullPQ();
  return ComputedPQ(op(mine.get(), theirs.get()),
                    std::isfinite(mine->ValueOf()) && std::isfinite(theirs->ValueOf()));
}

// An absent object and an object without value both become null, which lets the comparisons treat
// them alike.
TRef<IOCLInteger> ValueOf(const TRef<IINT>& value) {
  return value ? value->Getvalue() : nullptr;
}
TRef<IOCLReal> ValueOf(const TRef<IREAL>& value) {
  return value ? value->Getvalue() : nullptr;
}
// The same object seen through its Real interface; no number is converted or copied, and null
// stays null.
TRef<IOCLReal> AsReal(const TRef<IOCLInteger>& value) {
  return TRef<IOCLReal>(value.get());
}

// An absent value does not count as zero: it passes the guards of the divisions and reaches the
// OCL operation as null.
bool IntegerIsZero(const TRef<IOCLInteger>& value) {
  return value && value->GetasInt64() == 0;
}
bool RealIsZero(const TRef<IOCLReal>& value) {
  // Negative zero compares equal to 0.0 and is caught as well; NaN is not.
  return value && value->GetasExtended() == 0.0;
}

// The class with its constraint classes taken off.
TRef<IRTTIClass> Unconstrained(TRef<IRTTIClass> aClass) {
  // The guard ends the climb after 1000 steps, so a chain of ancestors that loops cannot hang the
  // comparison.
  for (int guard = 0; aClass && aClass->IsConstraint() && guard < 1000; ++guard)
    aClass = aClass->GetAncestor();
  return aClass;
}

// The text of a REAL: 15 significant digits, "." whatever the settings.
std::string RealText(double value) {
  // Fifteen digits drop the binary tail of a double: 0.1 + 0.2 is stored as 0.30000000000000004,
  // whose last digit lies beyond them.
  return RealToString(value, false, -1);
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// NullFlavor and ANY

TRef<INullFlavor> TANY::GetnullFlavor() {
  if (!Loaded()) EnsureLoaded();
  if (FnullFlavor) return FnullFlavor;
  // A value that failed without being given a null flavour reports "NI". The flavour is made for
  // this answer and not stored, so FnullFlavor stays empty.
  if (GetExceptions()) return TRef<INullFlavor>(TNullFlavor::CreateValued(kNullFlavorNI).get());
  return nullptr;
}

// The answer is true or false, never unknown, even when one side is undefined.
TRef<IBL> TANY::equals(const TRef<IANY>& other) {
  return TBL::BooleanValue(iso_isEqual(other));
}

TRef<IBL> TANY::isNull() {
  // Only the stored null flavour counts: a value that merely carries an exception is undefined for
  // unDefined, yet not null here.
  return TBL::BooleanValue(FnullFlavor != nullptr);
}

TRef<IBL> TANY::notNull() {
  return TBL::BooleanValue(FnullFlavor == nullptr);
}

bool TANY::unDefined() {
  if (!Loaded()) EnsureLoaded();
  return GetExceptions() != nullptr || FnullFlavor != nullptr;
}

// Equality by content: the type's own isEqual may accept at once; otherwise both must be of one
// class and agree in each property. Because isEqual is tried first, a type such as PQ can accept
// values whose properties differ.
bool TANY::iso_isEqual(const TRef<IANY>& other) {
  if (isEqual(TRef<IOCLAny>(other.get()))) return true;
  if (!other || other->unDefined()) return false;
  // Constraint classes are taken off on both sides, so a value of a constrained type can equal one
  // of the type it constrains.
  TRef<IRTTIClass> mine = Unconstrained(GetInstanceType());
  TRef<IRTTIClass> theirs = Unconstrained(other->GetInstanceType());
  if (mine.get() != theirs.get()) return false;
  int count = GetPropertyCount();
  for (int i = 0; i < count; ++i) {
    TRef<IOCLAny> a = As<IOCLAny>(GetPropertyValue(i).get());
    TRef<IOCLAny> b = As<IOCLAny>(other->GetPropertyValue(i).get());
    // Covers the same object on both sides and a property absent on both. If only a is absent the
    // next line decides; if only b is absent, a's isEqual is asked about null.
    if (a.get() == b.get()) continue;
    if (!a) return false;
    TRef<IANY> isoA = As<IANY>(a.get());
    TRef<IANY> isoB = As<IANY>(b.get());
    if (isoA && isoB) {
      // Nested ISO values are compared by content in turn, so two separately built but alike trees
      // are equal; other values go by their own isEqual.
      if (!isoA->iso_isEqual(isoB)) return false;
    } else if (!a->isEqual(b)) {
      return false;
    }
  }
  return true;
}

TRef<IRTTIClassInstance> TANY::CreateNullOfClass(const TRef<IRTTIClass>& aClass) {
  TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(aClass);
  // An instance that is no ANY has no null flavour to set and is returned as it was created.
  if (TRef<IANY> iso = As<IANY>(made.get()))
    iso->SetnullFlavor(TRef<INullFlavor>(TNullFlavor::CreateValued(kNullFlavorNI).get()));
  return made;
}

// ----------------------------------------------------------------------------------------------
// BL

TRef<TBL> TBL::CreateValued_Internal(TRTTIExtendedBoolean value) {
  // Goes through CreateValued and not through the shared constants, whose value cannot be set
  // afterwards.
  return CreateValued(TOCLBoolean::BooleanValue(value));
}

TRef<IBL> TBL::BooleanValue(TRTTIExtendedBoolean value) {
  // Made once; they live as long as the program (the unit's lifetime).
  static const TRef<IBL> constants[3] = {TRef<IBL>(MakeRef<TBLConstant>(rtti_false).get()),
                                         TRef<IBL>(MakeRef<TBLConstant>(rtti_true).get()),
                                         TRef<IBL>(MakeRef<TBLConstant>(rtti_unknown).get())};
  // The array has to stand in the order of the enumeration's numbers, since the value itself is
  // the index. A number outside 0 to 2 answers unknown and never reads past the array.
  int index = static_cast<int>(value);
  return constants[index >= 0 && index <= 2 ? index : 2];
}

TRef<IBL> TBL::BooleanValue(bool value) {
  return BooleanValue(value ? rtti_true : rtti_false);
}

TRef<IBL> TBL::BooleanValue(const TRef<IOCLBoolean>& value) {
  // An absent OCL boolean is unknown, not false, which keeps the third truth value through the
  // logical operations.
  return BooleanValue(value ? static_cast<TRTTIExtendedBoolean>(value->asOCLBoolean())
                            : rtti_unknown);
}

// Gives the logical operations a receiver even when this BL has no value: the absent value takes
// part as unknown, so the call never goes through null.
TRef<IOCLBoolean> TBL::Operand() {
  TRef<IOCLBoolean> value = Getvalue();
  return value ? value : TOCLBoolean::BooleanValue(rtti_unknown);
}

namespace {
// The other side is not replaced by unknown as the receiver is; null is passed on and the OCL
// operation settles it.
TRef<IOCLBoolean> OtherValue(const TRef<IBL>& other) {
  return other ? other->Getvalue() : nullptr;
}
}  // namespace

// The logical operations share one path: unwrap both sides, let the OCL boolean decide, then map
// the answer onto one of the shared constants. They therefore create no BL of their own.
TRef<IBL> TBL::_AND_(const TRef<IBL>& other) {
  return BooleanValue(Operand()->_AND_(OtherValue(other)));
}
TRef<IBL> TBL::_OR_(const TRef<IBL>& other) {
  return BooleanValue(Operand()->_OR_(OtherValue(other)));
}
TRef<IBL> TBL::_XOR_(const TRef<IBL>& other) {
  return BooleanValue(Operand()->_XOR_(OtherValue(other)));
}
TRef<IBL> TBL::_IMPLIES_(const TRef<IBL>& other) {
  return BooleanValue(Operand()->implies(OtherValue(other)));
}
TRef<IBL> TBL::_NOT_() {
  return BooleanValue(Operand()->_NOT_());
}

void TBLConstant::Setvalue(const TRef<IOCLBoolean>&) {
  // BooleanValue hands the same three objects to all callers, so a change to one would alter every
  // answer given before.
  throw EOCLException(kBLConstantChange);
}

// ----------------------------------------------------------------------------------------------
// QTY

TRef<IOCLBoolean> TQTY::_LT_(const TRef<IQTY>&) {
  // The base has no number to work with, so ordering, arithmetic and isDifference raise here
  // instead of answering unknown or "NI". A descendant that supports one of them has to override
  // it.
  throw EOCLException(kQTYLtAbstract);
}
TRef<IOCLBoolean> TQTY::_LE_(const TRef<IQTY>&) {
  throw EOCLException(kQTYLeAbstract);
}
TRef<IOCLBoolean> TQTY::_GE_(const TRef<IQTY>&) {
  throw EOCLException(kQTYGeAbstract);
}
TRef<IOCLBoolean> TQTY::_GT_(const TRef<IQTY>&) {
  throw EOCLException(kQTYGtAbstract);
}
TRef<IQTY> TQTY::_MINUS_(const TRef<IQTY>&) {
  throw EOCLException(kQTYMinusAbstract);
}
TRef<IQTY> TQTY::_PLUS_(const TRef<IQTY>&) {
  throw EOCLException(kQTYPlusAbstract);
}
TRef<IBL> TQTY::isDifference(const TRef<IQTY>&) {
  throw EOCLException(kQTYIsDifferenceAbstract);
}

TRef<IBL> TQTY::comparable(const TRef<IQTY>& other) {
  // Without an override, two quantities are comparable only when their class objects are
  // identical. Constraint classes are not taken off here, unlike in iso_isEqual.
  if (!other) return TBL::BooleanValue(false);
  TRef<IRTTIClass> mine = GetInstanceType();
  return TBL::BooleanValue(mine && mine.get() == other->GetInstanceType().get());
}

TRef<IOCLString> TQTY::toString() {
  // GetasString is overridden by INT, REAL and PQ, so this one method gives the text of each.
  return OCLNewString(GetasString());
}

// ----------------------------------------------------------------------------------------------
// INT

TRef<IINT> TINT::_PLUS_(const TRef<IINT>& other) {
  // The pattern of the INT arithmetic: an absent own value or an absent other object answers "NI",
  // while an INT that exists without a value is handed to the OCL operation as null.
  if (!Getvalue() || !other) return NullINT();
  return NewINT(Getvalue()->_ADD_(other->Getvalue()));
}

TRef<IINT> TINT::_MINUS_(const TRef<IINT>& other) {
  if (!Getvalue() || !other) return NullINT();
  return NewINT(Getvalue()->_SUBTRACT_(other->Getvalue()));
}

TRef<IINT> TINT::_MINUS_() {
  if (!Getvalue()) return NullINT();
  return NewINT(Getvalue()->IntegerNegate());
}

TRef<IINT> TINT::_MULTIPLY_(const TRef<IINT>& other) {
  if (!Getvalue() || !other) return NullINT();
  return NewINT(Getvalue()->_MULTIPLY_(other->Getvalue()));
}

TRef<IREAL> TINT::_DIVIDE_(const TRef<IINT>& other) {
  // A zero divisor answers "NI" before the OCL division is reached, so dividing by zero does not
  // raise.
  if (!Getvalue() || !other || IntegerIsZero(other->Getvalue())) return NullREAL();
  // Both sides go through the Real interface because the quotient is a REAL: 7 divided by 2 is
  // 3.5, where _DIV_ answers 3.
  return NewREAL(AsReal(Getvalue())->_DIVIDE_(AsReal(other->Getvalue())));
}

TRef<IREAL> TINT::_DIVIDE_(const TRef<IREAL>& other) {
  if (!Getvalue() || !other || RealIsZero(other->Getvalue())) return NullREAL();
  return NewREAL(AsReal(Getvalue())->_DIVIDE_(other->Getvalue()));
}

TRef<IINT> TINT::abs() {
  if (!Getvalue()) return NullINT();
  return NewINT(Getvalue()->IntegerAbs());
}

TRef<IBL> TINT::comparable(const TRef<IQTY>& other) {
  // An absent other casts to null and so is not comparable.
  return TBL::BooleanValue(As<IINT>(other.get()) != nullptr);
}
TRef<IBL> TINT::isDifference(const TRef<IQTY>& other) {
  return comparable(other);
}

TRef<IINT> TINT::_DIV_(const TRef<IINT>& other) {
  if (!Getvalue() || !other || IntegerIsZero(other->Getvalue())) return NullINT();
  return NewINT(Getvalue()->_DIV_(other->Getvalue()));
}

TRef<IINT> TINT::_MOD_(const TRef<IINT>& other) {
  // Guards zero as _DIV_ does. The two belong together: 7 gives quotient 3 and remainder 1 for the
  // divisor 2.
  if (!Getvalue() || !other || IntegerIsZero(other->Getvalue())) return NullINT();
  return NewINT(Getvalue()->_MOD_(other->Getvalue()));
}

TRef<IINT> TINT::min(const TRef<IINT>& other) {
  // An absent other makes the answer "NI"; it is not skipped in favour of the own value. The same
  // holds for max.
  if (!Getvalue() || !other) return NullINT();
  return NewINT(Getvalue()->min(other->Getvalue()));
}

TRef<IINT> TINT::max(const TRef<IINT>& other) {
  if (!Getvalue() || !other) return NullINT();
  return NewINT(Getvalue()->max(other->Getvalue()));
}

namespace {
// x, the receiver's value as a Real; an absent value reaches the OCL comparison as an absent
// receiver would not, so it answers unknown.
template <class F>
TRef<IOCLBoolean> CompareReal(const TRef<IOCLReal>& x, const TRef<IOCLReal>& y, F op) {
  // Only the receiver is tested, since calling through null is what has to be avoided; an absent y
  // goes on to the OCL comparison.
  if (!x) return OCLBooleanUnknown();
  return op(x, y);
}
}  // namespace

// Makes two overloads per operator, one for an INT and one for an OCL integer. Both sides are
// passed as Reals, so CompareReal serves INT and REAL alike.
#define HALYARD_INT_COMPARE(OP)                                                                    \
  TRef<IOCLBoolean> TINT::OP(const TRef<IINT>& other) {                                            \
    return CompareReal(AsReal(Getvalue()), AsReal(ValueOf(other)),                                 \
                       [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->OP(y); }); \
  }                                                                                                \
  TRef<IOCLBoolean> TINT::OP(const TRef<IOCLInteger>& other) {                                     \
    return CompareReal(AsReal(Getvalue()), AsReal(other),                                          \
                       [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->OP(y); }); \
  }
HALYARD_INT_COMPARE(_GE_)
HALYARD_INT_COMPARE(_GT_)
HALYARD_INT_COMPARE(_LE_)
HALYARD_INT_COMPARE(_LT_)
#undef HALYARD_INT_COMPARE

bool TINT::_LessThanZero() {
  // An absent value is not below zero, so false does not imply that there is a number.
  return Getvalue() && Getvalue()->GetasInt64() < 0;
}

std::string TINT::GetasString() {
  if (!Loaded()) EnsureLoaded();
  if (!unDefined() && Fvalue) return std::to_string(Fvalue->GetasInt64());
  return kINTNullText + GetExceptionMessage();
}

bool TINT::_LessThan(const TRef<IOCLAny>& other) {
  if (!other) return false;
  // A value of another kind raises even when this INT has no value, because the cast precedes that
  // test. Swapping the two would hide the error.
  TRef<IINT> cast = CastOrRaise<IINT>(other);
  if (!Getvalue()) return false;
  return Getvalue()->_LessThan(TRef<IOCLAny>(cast->Getvalue().get()));
}

// ----------------------------------------------------------------------------------------------
// REAL

namespace {
// RealOf, Absent and IsZero are overloaded for the four operand types of REAL's operators, so the
// single macro body below compiles for each of them. A new operand type needs all three if it is
// used in arithmetic.
TRef<IOCLReal> RealOf(const TRef<IREAL>& v) {
  return ValueOf(v);
}
TRef<IOCLReal> RealOf(const TRef<IOCLReal>& v) {
  return v;
}
TRef<IOCLReal> RealOf(const TRef<IINT>& v) {
  return AsReal(ValueOf(v));
}
TRef<IOCLReal> RealOf(const TRef<IOCLInteger>& v) {
  return AsReal(v);
}
// Asks about the object alone. A REAL or INT that exists without a value is not absent; RealOf
// turns it into null for the OCL operation.
bool Absent(const TRef<IREAL>& v) {
  return !v;
}
bool Absent(const TRef<IINT>& v) {
  return !v;
}
bool Absent(const TRef<IOCLReal>& v) {
  return !v;
}
bool Absent(const TRef<IOCLInteger>& v) {
  return !v;
}
bool IsZero(const TRef<IREAL>& v) {
  return RealIsZero(ValueOf(v));
}
bool IsZero(const TRef<IOCLReal>& v) {
  return RealIsZero(v);
}
bool IsZero(const TRef<IINT>& v) {
  return IntegerIsZero(ValueOf(v));
}
bool IsZero(const TRef<IOCLInteger>& v) {
  return IntegerIsZero(v);
}
}  // namespace

// ZERO is a compile-time switch: with false the IsZero test is cut short and never runs, with true
// a zero divisor answers "NI".
#define HALYARD_REAL_ARITH(OP, OCLOP, TYPE, ZERO)                                   \
  TRef<IREAL> TREAL::OP(const TRef<TYPE>& other) {                                  \
    if (!Getvalue() || Absent(other) || (ZERO && IsZero(other))) return NullREAL(); \
    return NewREAL(Getvalue()->OCLOP(RealOf(other)));                               \
  }
#define HALYARD_REAL_ARITH4(OP, OCLOP, ZERO)    \
  HALYARD_REAL_ARITH(OP, OCLOP, IREAL, ZERO)    \
  HALYARD_REAL_ARITH(OP, OCLOP, IOCLReal, ZERO) \
  HALYARD_REAL_ARITH(OP, OCLOP, IINT, ZERO)     \
  HALYARD_REAL_ARITH(OP, OCLOP, IOCLInteger, ZERO)
// Division alone passes true. min and max are made for the ISO types only, not for the bare OCL
// numbers.
HALYARD_REAL_ARITH4(_PLUS_, _ADD_, false)
HALYARD_REAL_ARITH4(_MINUS_, _SUBTRACT_, false)
HALYARD_REAL_ARITH4(_MULTIPLY_, _MULTIPLY_, false)
HALYARD_REAL_ARITH4(_DIVIDE_, _DIVIDE_, true)
HALYARD_REAL_ARITH(min, min, IREAL, false)
HALYARD_REAL_ARITH(min, min, IINT, false)
HALYARD_REAL_ARITH(max, max, IREAL, false)
HALYARD_REAL_ARITH(max, max, IINT, false)
#undef HALYARD_REAL_ARITH4
#undef HALYARD_REAL_ARITH

TRef<IREAL> TREAL::_MINUS_() {
  if (!Getvalue()) return NullREAL();
  return NewREAL(Getvalue()->_NEGATE_());
}

#define HALYARD_REAL_COMPARE(OP, TYPE)                                                             \
  TRef<IOCLBoolean> TREAL::OP(const TRef<TYPE>& other) {                                           \
    return CompareReal(Getvalue(), RealOf(other),                                                  \
                       [](const TRef<IOCLReal>& x, const TRef<IOCLReal>& y) { return x->OP(y); }); \
  }
// Adds the QTY overload that replaces the raising one of the base. It casts and then calls the
// REAL overload; an other that is no REAL raises the message, and so does an absent one, because
// it casts to null.
#define HALYARD_REAL_COMPARE4(OP, MESSAGE)               \
  HALYARD_REAL_COMPARE(OP, IREAL)                        \
  HALYARD_REAL_COMPARE(OP, IOCLReal)                     \
  HALYARD_REAL_COMPARE(OP, IINT)                         \
  HALYARD_REAL_COMPARE(OP, IOCLInteger)                  \
  TRef<IOCLBoolean> TREAL::OP(const TRef<IQTY>& other) { \
    TRef<IREAL> real = As<IREAL>(other.get());           \
    if (!real) throw EOCLException(MESSAGE);             \
    return OP(real);                                     \
  }
HALYARD_REAL_COMPARE4(_LT_, kREALLtIncompatible)
HALYARD_REAL_COMPARE4(_LE_, kREALLeIncompatible)
HALYARD_REAL_COMPARE4(_GE_, kREALGeIncompatible)
HALYARD_REAL_COMPARE4(_GT_, kREALGtIncompatible)
#undef HALYARD_REAL_COMPARE4
#undef HALYARD_REAL_COMPARE

TRef<IREAL> TREAL::abs() {
  return Getvalue() ? NewREAL(Getvalue()->abs()) : NullREAL();
}
// The three roundings to a whole number leave REAL and answer an INT: for -2.5 the ceiling is -2
// and the floor is -3.
TRef<IINT> TREAL::ceiling() {
  return Getvalue() ? NewINT(Getvalue()->ceiling()) : NullINT();
}
TRef<IINT> TREAL::floor() {
  return Getvalue() ? NewINT(Getvalue()->floor()) : NullINT();
}
TRef<IINT> TREAL::round() {
  return Getvalue() ? NewINT(Getvalue()->round()) : NullINT();
}
TRef<IREAL> TREAL::inverted() {
  // Zero is not tested here as it is in _DIVIDE_; the OCL inverted decides what becomes of it.
  return Getvalue() ? NewREAL(Getvalue()->inverted()) : NullREAL();
}

TRef<IREAL> TREAL::power(const TRef<IREAL>& other) {
  if (!Getvalue() || !other) return NullREAL();
  return NewREAL(Getvalue()->power(other->Getvalue()));
}

TRef<IIVL_REAL> TREAL::toInterval() {
  throw EOCLException(kREALToInterval);
}

TRef<IBL> TREAL::comparable(const TRef<IQTY>& other) {
  return TBL::BooleanValue(As<IREAL>(other.get()) != nullptr);
}
TRef<IBL> TREAL::isDifference(const TRef<IQTY>& other) {
  return comparable(other);
}

bool TREAL::_LessThanZero() {
  // Strictly below zero: negative zero and NaN both answer false.
  return Getvalue() && Getvalue()->GetasExtended() < 0.0;
}

std::string TREAL::GetasString() {
  if (!Loaded()) EnsureLoaded();
  if (!unDefined() && Fvalue) return RealText(Fvalue->GetasExtended());
  return kREALNullText + GetExceptionMessage();
}

bool TREAL::_LessThan(const TRef<IOCLAny>& other) {
  if (!other) return false;
  TRef<IREAL> cast = CastOrRaise<IREAL>(other);
  if (!Getvalue()) return false;
  return Getvalue()->_LessThan(TRef<IOCLAny>(cast->Getvalue().get()));
}

// ----------------------------------------------------------------------------------------------
// PQ

TRef<TPQ> TPQ::CreateValued(const TRef<IOCLReal>& value, const TRef<IOCLString>& unit) {
  auto made = MakeRef<TPQ>();
  // The fields are set directly and hold the caller's objects. The measure is left empty and is
  // made from them when GetasMeasure first needs it.
  made->Fvalue = value;
  made->F_unit_ = unit;
  return made;
}

TRef<TPQ> TPQ::CreateValued(const TRef<IGelloMeasure>& measure) {
  auto made = MakeRef<TPQ>();
  // A copy that keeps the exact value arithmetic made (1 h + 20 min is 4/3 h).
  if (measure) made->SetasMeasure(CopyGelloMeasure(measure.get()));
  return made;
}

TRef<TPQ> TPQ::CreateValued(double value, const std::string& units) {
  auto made = MakeRef<TPQ>();
  // The measure is new and belongs to this PQ alone, so it is set without the copy the overload
  // above makes.
  made->SetasMeasure(NewGelloMeasure(value, GetUnitsByName(units).get()));
  return made;
}

// The measure is a cache over value and unit. Setters empty it; a change made inside the value or
// unit object is noticed through its modified flag. If the value 5 of "5 mg" is set to 7 in place,
// the next read finds the flag and puts a copy with 7 in place of the kept measure.
TRef<IGelloMeasure> TPQ::GetasMeasure() {
  if (!FasMeasure) return MadeMeasure();
  // The flags are read and the changed measure put in while the measure is held, so a read that
  // follows a change in place sees it even when another read cleared the flags; another thread
  // may be reading the kept measure, so the changed one is a copy put in its place.
  TRef<IGelloMeasure> measure =
      FasMeasure.LoadChanged([this](IGelloMeasure* kept) -> TRef<IGelloMeasure> {
        if (!kept) return nullptr;
        // A unit still held as its text alone has no String a caller could have changed.
        const bool valueChanged = Fvalue && Fvalue->WasModified();
        // Both flags are read before either is tested, because reading clears them. Joined in one
        // condition, a changed value would skip the unit's flag and leave it set for a later read.
        const bool unitChanged = F_unit_ && !F_unit_.HoldsTextAlone() && F_unit_->WasModified();
        // Null tells LoadChanged that nothing changed, and the kept measure stays.
        if (!valueChanged && !unitChanged) return nullptr;
        TRef<IGelloMeasure> changed = CopyGelloMeasure(kept);
        if (valueChanged) changed->SetValue(Fvalue->GetasExtended());
        if (unitChanged) changed->SetMeasureUnit(GetUnitsByName(F_unit_->GetasString()).get());
        return changed;
      });
  // Emptied meanwhile by a setter.
  return measure ? measure : MadeMeasure();
}

TRef<IGelloMeasure> TPQ::MadeMeasure() {
  if (!Loaded()) EnsureLoaded();
  // A unit without a value makes no measure; the operations then answer "NI", unknown or false.
  if (!Fvalue) return nullptr;
  return FasMeasure.MakeOnce([this] {
    // Made from the value and unit as they are, it is what their modified flags would ask of a
    // kept measure: they are cleared before it is published, so no reader changes it again.
    Fvalue->WasModified();
    if (F_unit_ && !F_unit_.HoldsTextAlone()) F_unit_->WasModified();
    return NewGelloMeasure(Fvalue->GetasExtended(),
                           GetUnitsByName(F_unit_ ? F_unit_->GetasString() : std::string()).get());
  });
}

void TPQ::SetasMeasure(const TRef<IGelloMeasure>& value) {
  // Setting the measure already held changes nothing, so value, unit and waiting translation stay
  // untouched.
  if (FasMeasure.Holds(value.get())) return;
  MakePendingTranslation();  // it holds the value object as it was
  // The measure is kept as given, without a copy, so a caller who goes on using it has to pass a
  // copy, as CreateValued does. Value and unit are written to the fields below, because Setvalue
  // and Set_unit_ would empty the measure just stored.
  FasMeasure = value;
  if (!value) {
    Fvalue = nullptr;
    F_unit_ = nullptr;
    return;
  }
  // The value as its shortest decimal: 0.1 g + 0.2 g is written 0.3 g. An existing value object
  // takes it in place without its modified flag (an Integer takes the number alone).
  const double number = value->Value();
  const std::string digits = OCLShortestRealToString(number);
  // An existing value object is updated, not replaced, so whoever holds it sees the new number.
  if (!Fvalue) {
    Fvalue = TRef<IOCLReal>(MakeRef<TOCLReal>(digits).get());
  } else if (InterfaceCast<IOCLInteger>(Fvalue.get())) {
    Fvalue->SetasExtended(number);
  } else {
    Fvalue->SetasString(digits);
    // Called for its side effect: it clears the flag SetasString raised. Left set, the next
    // GetasMeasure would take the number back from the digits and lose the exact value the measure
    // holds.
    Fvalue->WasModified();
  }
  // A measure without units leaves an empty unit text, whereas a null measure removes the unit
  // altogether.
  TRef<IGelloMeasureUnits> units = value->MeasureUnit();
  std::string text = units ? units->ToString() : std::string();
  if (F_unit_)
    F_unit_->SetasString(text);
  else
    F_unit_ = OCLNewString(text);
}

std::string TPQ::GetUnits() {
  return F_unit_ ? F_unit_->GetasString() : std::string();
}

namespace {
// Taken by the one thread that makes a PQ's waiting translation; the makings are rare and short.
std::mutex& TranslationLock() {
  // One mutex serves all PQs, so no instance carries its own. As a static local it is made at
  // first use, which the language guarantees to be thread-safe.
  static std::mutex lock;
  return lock;
}
}  // namespace

// Puts off building the translation: the maker and its source are kept until someone asks for the
// translation or the value is about to change.
void TPQ::SetTranslationMaker(TTranslationMaker make, std::string_view source) {
  std::lock_guard<std::mutex> lock(TranslationLock());
  Ftranslation = nullptr;
  FTranslationSource = TOCLText(source);
  // Stored last, so a thread that sees the maker finds the source already in place.
  FTranslationMaker.store(make, std::memory_order_release);
}

void TPQ::MakePendingTranslation() {
  // The quick way out without the lock, for the usual case that nothing is waiting.
  if (!TranslationPending()) return;
  std::lock_guard<std::mutex> lock(TranslationLock());
  TTranslationMaker make = FTranslationMaker.load(std::memory_order_relaxed);
  // Asked again under the lock: another thread may have made the translation between the first
  // test and here.
  if (!make) return;
  // The maker runs while the lock is held, and a std::mutex must not be locked twice by one
  // thread: the maker must not set a translation or ask for a waiting one, on this or any other
  // PQ. If it throws, maker and source are still there and the next call tries again.
  Ftranslation = make(*this, FTranslationSource.View());
  FTranslationSource = TOCLText();
  // Cleared only after the translation is stored, so a thread that finds nothing waiting can read
  // the finished one.
  FTranslationMaker.store(nullptr, std::memory_order_release);
}

TRef<ISequence_PQR_> TPQ::Gettranslation() {
  MakePendingTranslation();
  return TPQGen<TQTY, TPQ>::Gettranslation();
}

void TPQ::Settranslation(const TRef<ISequence_PQR_>& value) {
  {
    // Drops a waiting maker, which would otherwise overwrite the translation set here at the next
    // read. The block ends before the inherited setter runs, so that setter is called without the
    // lock.
    std::lock_guard<std::mutex> lock(TranslationLock());
    FTranslationMaker.store(nullptr, std::memory_order_release);
    FTranslationSource = TOCLText();
  }
  TPQGen<TQTY, TPQ>::Settranslation(value);
}

void TPQ::Setvalue(const TRef<IOCLReal>& value) {
  // The maker is given this PQ, so it has to run before the value is replaced; afterwards it would
  // see the new one.
  MakePendingTranslation();
  Fvalue = value;
  // The kept measure still has the old number; emptied, it is made again from the fields on the
  // next read.
  FasMeasure = nullptr;
}

void TPQ::Set_unit_(const TRef<IOCLString>& value) {
  // The number is not converted: 5 with its unit changed from g to mg is 5 mg, not 5000 mg. Use
  // convert to keep the quantity.
  F_unit_ = value;
  FasMeasure = nullptr;
}

TRef<IGelloMeasure> TPQ::OtherMeasure(const TRef<IPQ>& other) {
  // Null when either side lacks a measure, so one test of the result vouches for both. Compare
  // depends on that test.
  if (!other || !GetasMeasure()) return nullptr;
  return other->GetasMeasure();
}

TRef<IPQ> TPQ::abs() {
  TRef<IGelloMeasure> measure = GetasMeasure();
  if (!measure) return NullPQ();
  // A value that is not negative answers this very object, not a copy; changing the result then
  // changes this PQ. Only a negative one, such as -3 g, gives a new PQ.
  if (measure->Value() >= 0) return TRef<IPQ>(this);
  return _MINUS_();
}

TRef<IPQ> TPQ::convert(const TRef<IOCLString>& unit) {
  TRef<IGelloMeasure> measure = GetasMeasure();
  // An absent target unit answers "NI"; whether the units fit each other is left to Convert.
  if (!measure || !unit) return NullPQ();
  return NewPQ(measure->Convert(GetUnitsByName(unit->GetasString()).get()));
}

TRef<IPQ> TPQ::canonical() {
  TRef<IGelloMeasure> measure = GetasMeasure();
  // Without a measure the PQ itself is the answer, with its own null flavour if it has one, where
  // the other operations make a new "NI".
  if (!measure) return TRef<IPQ>(this);
  return NewPQ(measure->ToBaseScale());
}

TRef<IPQ> TPQ::inverted() {
  TRef<IGelloMeasure> measure = GetasMeasure();
  if (!measure) return NullPQ();
  // The inverse is formed as 1 divided by the measure, so the unit is inverted along with the
  // number: 4 s gives 0.25 per second.
  TRef<IGelloMeasure> one = NewGelloMeasure(1.0, GetUnitsByName(std::string()).get());
  return ComputedPQ(one->OperatorDivide(measure.get()), std::isfinite(measure->ValueOf()));
}

// Negative when this is the smaller, zero when equal. Both measures must exist, since neither is
// tested here; callers ask OtherMeasure first.
int TPQ::Compare(const TRef<IPQ>& other) {
  return GetasMeasure()->CompareTo(other->GetasMeasure().get());
}

TRef<IPQ> TPQ::max(const TRef<IPQ>& other) {
  if (!OtherMeasure(other)) return NullPQ();
  // The result is one of the two operands itself, in its own unit: of 1 h and 50 min it is the 1 h
  // object. On a tie both max and min answer the other.
  return Compare(other) <= 0 ? other : TRef<IPQ>(this);
}

TRef<IPQ> TPQ::min(const TRef<IPQ>& other) {
  if (!OtherMeasure(other)) return NullPQ();
  return Compare(other) < 0 ? TRef<IPQ>(this) : other;
}

TRef<IPQ> TPQ::roundTo(const TRef<IOCLInteger>& numPlaces) {
  if (!GetasMeasure() || !numPlaces) return NullPQ();
  // Rounds the written number in its own unit, so 1.26 g to one place is 1.3 g. A measure exists
  // only together with a value, so Fvalue needs no test of its own.
  return TRef<IPQ>(CreateValued(Fvalue->roundTo(numPlaces), F_unit_).get());
}

TRef<IIVL_PQ> TPQ::toInterval() {
  throw EOCLException(kPQToInterval);
}

TRef<IPQ> TPQ::_DIVIDE_(const TRef<IOCLInteger>& other) {
  // An Integer is seen as a Real, and null stays null for the overload below to answer.
  return _DIVIDE_(AsReal(other));
}

TRef<IPQ> TPQ::_DIVIDE_(const TRef<IOCLReal>& other) {
  if (!GetasMeasure() || !other) return NullPQ();
  // A zero divisor is not turned into "NI" here as INT and REAL do; if the division of finite
  // numbers yields an infinity, ComputedPQ raises the limit error.
  return ComputedPQ(GetasMeasure()->OperatorDivide(other->GetasExtended()),
                    std::isfinite(GetasMeasure()->ValueOf()) && std::isfinite(other->GetasExtended()));
}

TRef<IPQ> TPQ::_DIVIDE_(const TRef<IPQ>& other) {
  return Combine(OtherMeasure(other), GetasMeasure(),
                 [](IGelloMeasure* a, IGelloMeasure* b) { return a->OperatorDivide(b); });
}

// TEST is an expression over the local c, pasted into the body. A missing side answers unknown in
// the PQ overload, but the QTY overload raises for an absent other, since that casts to null. For
// 1 h and 60 min c is 0, so only _LE_ and _GE_ hold.
#define HALYARD_PQ_COMPARE(OP, TEST, MESSAGE)             \
  TRef<IOCLBoolean> TPQ::OP(const TRef<IPQ>& other) {     \
    if (!other) return OCLBooleanUnknown();               \
    if (!OtherMeasure(other)) return OCLBooleanUnknown(); \
    int c = Compare(other);                               \
    return TOCLBoolean::BooleanValue(TEST);               \
  }                                                       \
  TRef<IOCLBoolean> TPQ::OP(const TRef<IQTY>& other) {    \
    TRef<IPQ> pq = As<IPQ>(other.get());                  \
    if (!pq) throw EOCLException(MESSAGE);                \
    return OP(pq);                                        \
  }
HALYARD_PQ_COMPARE(_LT_, c < 0, kPQLtIncompatible)
HALYARD_PQ_COMPARE(_LE_, c <= 0, kPQLeIncompatible)
HALYARD_PQ_COMPARE(_GE_, c >= 0, kPQGeIncompatible)
HALYARD_PQ_COMPARE(_GT_, c > 0, kPQGtIncompatible)
#undef HALYARD_PQ_COMPARE

TRef<IPQ> TPQ::_MINUS_() {
  if (!GetasMeasure()) return NullPQ();
  // Needs no range check: changing the sign of a finite double cannot overflow.
  return NewPQ(GetasMeasure()->OperatorMultiply(-1.0));
}

TRef<IPQ> TPQ::_MINUS_(const TRef<IPQ>& other) {
  return Combine(OtherMeasure(other), GetasMeasure(),
                 [](IGelloMeasure* a, IGelloMeasure* b) { return a->OperatorMinus(b); });
}

TRef<IPQ> TPQ::_MULTIPLY_(const TRef<IOCLInteger>& other) {
  return _MULTIPLY_(AsReal(other));
}

TRef<IPQ> TPQ::_MULTIPLY_(const TRef<IOCLReal>& other) {
  if (!GetasMeasure() || !other) return NullPQ();
  return ComputedPQ(GetasMeasure()->OperatorMultiply(other->GetasExtended()),
                    std::isfinite(GetasMeasure()->ValueOf()) && std::isfinite(other->GetasExtended()));
}

TRef<IPQ> TPQ::_MULTIPLY_(const TRef<IPQ>& other) {
  return Combine(OtherMeasure(other), GetasMeasure(),
                 [](IGelloMeasure* a, IGelloMeasure* b) { return a->OperatorMultiply(b); });
}

TRef<IPQ> TPQ::_PLUS_(const TRef<IPQ>& other) {
  return Combine(OtherMeasure(other), GetasMeasure(),
                 [](IGelloMeasure* a, IGelloMeasure* b) { return a->OperatorPlus(b); });
}

TRef<IBL> TPQ::equals(const TRef<IANY>& other) {
  TRef<IPQ> pq = As<IPQ>(other.get());
  if (!pq) return TBL::BooleanValue(false);
  // A side without value or unit has nothing to compare: not equal, unless it is this value.
  if (pq.get() == static_cast<IPQ*>(this)) return TBL::BooleanValue(true);
  // Both sides need a value and a unit, so two PQs with the same number but no unit are not equal
  // here. The identity test has to come first, or such a PQ would not even equal itself.
  if (!Fvalue || !F_unit_ || !pq->Getvalue() || !pq->Get_unit_()) return TBL::BooleanValue(false);
  return TBL::BooleanValue(EqualQuantity(pq));
}

bool TPQ::EqualQuantity(const TRef<IPQ>& other) {
  TRef<IGelloMeasure> mine = GetasMeasure();
  TRef<IGelloMeasure> theirs = other ? other->GetasMeasure() : nullptr;
  return mine && theirs && mine->IsEqual(theirs.get());
}

bool TPQ::isEqual(const TRef<IOCLAny>& other) {
  // The inherited test may accept at once; only when it does not are the quantities compared.
  if (TQTY::isEqual(other)) return true;
  TRef<IPQ> pq = As<IPQ>(other.get());
  if (!pq) return false;
  // Quantities of different dimensions are not equal; only their ordering is an error.
  TRef<IGelloMeasure> mine = GetasMeasure();
  TRef<IGelloMeasure> theirs = pq->GetasMeasure();
  if (!mine || !theirs) return false;
  TRef<IGelloMeasureUnits> units = mine->MeasureUnit();
  TRef<IGelloMeasureUnits> otherUnits = theirs->MeasureUnit();
  // Checked before the quantities are compared, so that grams against metres answers false without
  // reaching the comparison.
  if (!units || !units->Compatible(otherUnits.get())) return false;
  return EqualQuantity(pq);
}

bool TPQ::_LessThanZero() {
  // Looks at the written value, so no measure has to be made to learn the sign.
  return Fvalue && Fvalue->GetasExtended() < 0.0;
}

std::string TPQ::GetasString() {
  // A null flavour or an exception gives the inherited text; the PQ null text below is for a
  // defined PQ that has no value.
  if (unDefined()) return TOCLAny::GetasString();
  if (!GetasMeasure()) return kPQNullText + GetExceptionMessage();
  // GetasMeasure returned a measure, so Fvalue is there. The text is the number, a blank and the
  // unit, as in "5 mg".
  return Fvalue->GetasString() + " " + GetUnits();
}

bool TPQ::_LessThan(const TRef<IOCLAny>& other) {
  if (!other) return false;
  TRef<IPQ> pq = CastOrRaise<IPQ>(other);
  // A missing measure on either side answers false here, where _LT_ answers unknown, because a
  // plain bool has no third value.
  if (!OtherMeasure(pq)) return false;
  return Compare(pq) < 0;
}

// ----------------------------------------------------------------------------------------------
// Registration

void RegisterISO21090Package() {
  TOCLClassRegistry& registry = OCLRegistry();
  // Once per registry: a second call only logs that the package is there and keeps it, and the
  // classes' slots keep the classes of this registry.
  if (registry.GetPackage(kIsoPackage)) {
    registry.RegisterPackage(kIsoPackage, {});
    return;
  }
  RegisterIsoTypesGen(registry);
  // ED's data, integrity check and XML content are elements of their own in the XML form, the
  // XML content of any type; every other property keeps the registry's options.
  if (TRef<IRTTIClass> ed = TED::RegisteredClass()) {
    const std::pair<const char*, TXML_Options> options[] = {
        {"data", {xml_Element}}, {"xml", {xml_Element, xml_anyType}}, {"integrityCheck", {xml_Element}}};
    for (const auto& [name, set] : options)
      if (TRef<IRTTIProperty> property = ed->GetPropertyByName(name)) property->SetXMLOptions(set);
  }
}

void UnregisterISO21090Package() {
  // The types are taken back even when no registry exists any more; the package is removed only
  // from one that is still there.
  UnregisterIsoTypesGen();
  if (TOCLClassRegistry* registry = OCLRegistryOrNull()) registry->UnregisterPackage(kIsoPackage);
}

namespace {
TLibraryRegistration gRegistration;
}  // namespace

void RegisterISO21090() {
  gRegistration.Register([] {
    // OCL comes first because the ISO types are built on its types. The package is handed over as
    // a function, so the registry code can run it for the registry it sets up.
    RegisterOCL();
    AddOCLRegistryPackage(&RegisterISO21090Package);
  });
}

}  // namespace halyard
